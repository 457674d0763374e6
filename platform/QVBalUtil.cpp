/*
 * Lists through the utility service (group 31), the handset language (group 15), the system
 * font table, module-wide values and the zoom gesture state.
 */
#include "platform/QVBalUtil.h"

#include "krt/KrtLanguageService.h"
#include "platform/QVBalService.h"

#include <string.h>

static const KrtUtilityService* qvbalUtility(void)
{
    return (const KrtUtilityService*)QVBalGetGroup(KRT_GROUP_UTILITY);
}

/* Returns the number of items of a platform list. */
int QVBalListGetCount(const QVBalList* list)
{
    const KrtUtilityService* u = qvbalUtility();
    return u ? u->ListGetCount(list) : 0;
}

/* Returns the item at index, or null. */
void* QVBalListGetAt(const QVBalList* list, int index)
{
    const KrtUtilityService* u = qvbalUtility();
    return u ? u->ListGetAt(list, index) : 0;
}

/* Appends an item; returns nonzero on success. */
int QVBalListAppend(QVBalList* list, void* item)
{
    const KrtUtilityService* u = qvbalUtility();
    return u ? u->ListAppend(list, item, __FILE__, __LINE__) : 0;
}

/* Frees a list's storage; the items stay the caller's. */
void QVBalListFree(QVBalList* list)
{
    const KrtUtilityService* u = qvbalUtility();
    if (u)
        u->ListFree(list);
}

/* Returns the language service's key of the handset language. */
int QVBalGetLanguageKey(void)
{
    return KRT_LANGUAGE_KEY;
}

/* Returns the handset language. */
int QVBalGetLanguage(void)
{
    const KrtLanguageService* l = (const KrtLanguageService*)QVBalGetGroup(KRT_GROUP_LANGUAGE);
    return l ? l->LangGetValue(QVBalGetLanguageKey()) : 0;
}

/* Alias lists, told apart by which list an entry points at. The default family answers for
 * "helvetica" and sans-serif names; the fallback family is the Arabic-capable face. */
static const char* const kQVBalDefaultFontNames[] = { "helvetica", "sans-serif", "arial", "verdana", "dejavu sans", 0 };
static const char* const kQVBalSerifFontNames[] = { "serif", "times", "times new roman", "georgia", "dejavu serif", 0 };
static const char* const kQVBalMonospaceFontNames[] = { "monospace", "courier", "courier new", "dejavu sans mono", 0 };
static const char* const kQVBalFallbackFontNames[] = { "kacstone", "kacst one", 0 };

/* An entry with aliases starts a family; the entries after it add its other styles. */
#define QVBAL_SYSTEM_FONTS                                                                                               \
    { "HelveM_EUCJK.ttf", kQVBalDefaultFontNames }, { "DejaVuSans-Bold.ttf", 0 }, { "DejaVuSans-Oblique.ttf", 0 },       \
        { "DejaVuSans-BoldOblique.ttf", 0 }, { "DejaVuSerif.ttf", kQVBalSerifFontNames }, { "DejaVuSerif-Bold.ttf", 0 }, \
        { "DejaVuSerif-Italic.ttf", 0 }, { "DejaVuSerif-BoldItalic.ttf", 0 },                                            \
        { "DejaVuSansMono.ttf", kQVBalMonospaceFontNames }, { "DejaVuSansMono-Bold.ttf", 0 },                            \
        { "DejaVuSansMono-Oblique.ttf", 0 }, { "DejaVuSansMono-BoldOblique.ttf", 0 },                                    \
        { "KacstOne.ttf", kQVBalFallbackFontNames }, { "KacstOne-Bold.ttf", 0 }

static const SystemFontEntry kQVBalFontTableLanguage0[QVBAL_SYSTEM_FONT_COUNT] = { QVBAL_SYSTEM_FONTS };
static const SystemFontEntry kQVBalFontTableLanguage1[QVBAL_SYSTEM_FONT_COUNT] = { QVBAL_SYSTEM_FONTS };
static const SystemFontEntry kQVBalFontTableLanguage2[QVBAL_SYSTEM_FONT_COUNT] = { QVBAL_SYSTEM_FONTS };
static const SystemFontEntry kQVBalFontTableDefault[QVBAL_SYSTEM_FONT_COUNT] = { QVBAL_SYSTEM_FONTS };

static unsigned int s_qvbalFallbackFontIds[QVBAL_FALLBACK_FONT_ID_COUNT + 1];

/* Returns the system font table of the handset language and stores its length. */
const SystemFontEntry* QVBalGetSystemFontTable(int* count)
{
    const SystemFontEntry* table;
    switch (QVBalGetLanguage()) {
    case 0:
        table = kQVBalFontTableLanguage0;
        break;
    case 1:
        table = kQVBalFontTableLanguage1;
        break;
    case 2:
        table = kQVBalFontTableLanguage2;
        break;
    default:
        table = kQVBalFontTableDefault;
        break;
    }
    if (count)
        *count = QVBAL_SYSTEM_FONT_COUNT;
    return table;
}

/* Returns the directory of the system fonts. */
const char* QVBalGetSystemFontDir(void)
{
    return "/System/Font/";
}

/* Returns 1 when the alias list is the default one. */
int QVBalIsDefaultFontNames(const char* const* aliases)
{
    return aliases == kQVBalDefaultFontNames;
}

/* Returns the module-wide array of fallback font ids. */
unsigned int* QVBalGetFallbackFontIDs(void)
{
    return s_qvbalFallbackFontIds;
}

/* Returns the alias list that marks fallback fonts. */
const char* const* QVBalGetFallbackFontNames(void)
{
    return kQVBalFallbackFontNames;
}

/* Returns the resource directory. */
const char* QVBalGetResourceDir(void)
{
    return "/User/Br/Rsrc/";
}

/* Returns the file name of the missing-image picture. */
const char* QVBalGetMissingImageName(void)
{
    return "missingImage.gif";
}

/* Returns the file name of the missing-plug-in picture. */
const char* QVBalGetMissingPluginImageName(void)
{
    return "qvb_missing_flash.png";
}

/* Returns 1: the script heap takes its blocks from the platform's block service. */
int QVBalUseVMBlocks(void)
{
    return 1;
}

static QVBalZoomState s_qvbalZoomState;

/* Clears the zoom value and position; returns the state record. */
QVBalZoomState* QVBalZoomResetState(void)
{
    s_qvbalZoomState.value = 0.0f;
    s_qvbalZoomState.position = 0;
    return &s_qvbalZoomState;
}

/* Returns the state record as it stands. */
QVBalZoomState* QVBalZoomGetState(void)
{
    return &s_qvbalZoomState;
}

/* Forgets the six overlay bitmaps without freeing them. */
void QVBalZoomResetBitmaps(void)
{
    memset(s_qvbalZoomState.bitmaps, 0, sizeof(s_qvbalZoomState.bitmaps));
}

/* Returns the zoom value, 0.0 when no gesture runs. */
float QVBalZoomGetValue(void)
{
    return s_qvbalZoomState.value;
}

/* Copies the zoom bar rectangle. */
void QVBalZoomGetBarRect(int rect[4])
{
    if (rect)
        memcpy(rect, s_qvbalZoomState.barRect, sizeof(s_qvbalZoomState.barRect));
}
