/*
 * Holds the base CSS as one raw string literal, so quotes in selectors such as ol[type="a"] need
 * no escaping, and hands it out as a plain C string. Where rules overlap, the more specific
 * selector wins whatever its place: input[type=hidden] stays hidden although a later rule makes
 * input an inline block, and a list three levels deep gets squares because three element names
 * outweigh the two that give circles. Between equally specific rules the later one wins, so moving
 * those can change pages. Margins in em follow the element's own font size: an h1 inside 16px text
 * is 32px, with margins of about 21px.
 */
#include "engine/rendering/UserAgentStyleSheet.h"

namespace WebCore {

// The default presentation of HTML elements, written after the HTML rendering rules and
// trimmed to what a handset screen needs.
static const char s_userAgentStyleSheet[] = R"CSS(
wml { display: block; margin: 5px; } card { display: block; }
p[align=center] { text-align: center; } p[align=right] { text-align: right; }
p[mode=nowrap] { white-space: nowrap; }
anchor { color: #0000EE; text-decoration: underline; cursor: pointer; }
html { display: block; }
head, script, style, title, meta, link, base, noscript, template, datalist, param, area, map { display: none; }
[hidden], input[type=hidden] { display: none; }
body { display: block; margin: 8px; }

address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
listing, main, menu, nav, ol, p, plaintext, pre, section, summary, ul, xmp { display: block; }

p, dl, multicol { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
address { font-style: italic; }
[dir=rtl] { direction: rtl; text-align: right; }
[dir=ltr] { direction: ltr; }

h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }

pre, listing, xmp, plaintext { font-family: monospace; white-space: pre; margin: 1em 0; }
code, kbd, samp, tt, var { font-family: monospace; }
b, strong, th { font-weight: bold; }
i, em, cite, dfn, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
nobr { white-space: nowrap; }
br { display: block; }

a:link, a[href] { color: #0000EE; text-decoration: underline; cursor: pointer; }

ul, menu, dir { display: block; list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
ul ul, ol ul, ul ol, ol ol, ul menu, ol menu { margin-top: 0; margin-bottom: 0; }
ol ul, ul ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
li { display: list-item; }
ol[type="a"] { list-style-type: lower-alpha; }
ol[type="A"] { list-style-type: upper-alpha; }
ol[type="i"] { list-style-type: lower-roman; }
ol[type="I"] { list-style-type: upper-roman; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
colgroup { display: table-column-group; }
col { display: table-column; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
table[border] td, table[border] th { border: 1px solid gray; }
table[border] { border: 1px outset gray; }

hr { border: 1px inset gray; margin: 0.5em auto; height: 0; }
fieldset { margin: 0 2px; padding: 0.35em 0.625em 0.75em; border: 2px groove silver; }
legend { padding: 0 2px; }

img, input, select, textarea, button, iframe, object, embed { display: inline-block; }
input, select, textarea, button { font-size: 13px; }
button { border: 2px outset silver; padding: 1px 6px; background-color: silver; }
iframe { border: 2px inset gray; }
frameset { display: block; }
frame { display: inline-block; vertical-align: top; }
)CSS";

// The text has static storage, so the pointer stays valid for the whole run and must not be freed.
// smallScreenMasterStyleSheet() copies it into a string and appends its own rules, which therefore
// win over equally specific ones here: padding-left of a ul drops from 40px to 10px and
// margin-left of a dd from 40px to 10px, while a p gets a 10px top margin but keeps its 1em bottom
// margin. A rule made more specific here would no longer be overridden that way.
const char* userAgentStyleSheet() { return s_userAgentStyleSheet; }

} // namespace WebCore
