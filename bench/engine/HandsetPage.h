// A handset-style news page of about the given size: links, headlines, short stories with
// thumbnails, prices, lists, small tables and a search form now and then.
#pragma once

#include <string>

// Builds the page by adding whole numbered items until the text reaches the given size, then
// closes body and html. The size is tested only before an item, so the result runs over by up to
// one item plus the closing tags, and a size of 0 still gives the head and the navigation links.
// Nothing is random: the same size gives the same text in every run.
inline std::string handsetPage(size_t bytes)
{
    std::string page = "<html><head><title>News</title><style>.nav a { margin-right: 4px } .item { border-bottom: 1px solid #ccc; padding: 2px }"
                       " .price { color: #a00; font-weight: bold } td { padding: 1px }</style></head><body>"
                       "<div class=nav><a href=/>Home</a><a href=/news>News</a><a href=/sport>Sport</a><a href=/mail>Mail</a></div>";
    for (int i = 0; page.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        page += "<h3>Headline number " + n + "</h3><div class=item><img src=t" + n + ".png width=40 height=30 alt=thumb style='float:left'>"
                                                                                     "<p>Short story text about item "
            + n + " with a <a href=/story/" + n + ">link to the story</a>, some <b>bold</b> and <i>italic</i> words"
                                                  " that wrap over several lines on a narrow handset screen.</p><span class=price>"
            + n + ".99</span></div>"
                  "<ul><li>First point "
            + n + "</li><li>Second point</li></ul>"
                  "<table><tr><td>Key</td><td>Value "
            + n + "</td></tr></table>";
        // Items 0, 10, 20 and so on get a form, so a page with any item has at least one.
        if (i % 10 == 0)
            page += "<form action=/search><input name=q size=12><input type=submit value=Go></form>";
    }
    return page + "</body></html>";
}
