/*
 * The browser control as hosts see it: the root interface through which every object handed
 * to the host is given back, the control's two interfaces (objects and listeners; loading,
 * painting and window handling), its settings store and the policy decision sender. Slots are
 * declared in their interface order; a slot that answers WEBCONTROL_NOT_SUPPORTED does nothing.
 * Values that may carry a pointer are intptr_t.
 */
#ifndef QVB_WEBCONTROL_H
#define QVB_WEBCONTROL_H

#include <stddef.h>
#include <stdint.h>

namespace WebControl {

enum Result : int32_t {
    WEBCONTROL_OK = 1,
    WEBCONTROL_NOT_SUPPORTED = -1,
    WEBCONTROL_NO_MEMORY = -2, // memory or a caller buffer is short
    WEBCONTROL_NULL_POINTER = -3, // a null out pointer, a duplicate or missing listener
    WEBCONTROL_BAD_ARGUMENT = -4, // a bad argument or a key that is not stored
    WEBCONTROL_MISSING = -6, // the object or state needed is missing
};

// Kinds of control, from the kind string given at creation.
enum ControlKind : uint8_t {
    CONTROL_KIND_BROWSER = 0,
    CONTROL_KIND_WIDGET = 1,
    CONTROL_KIND_MESSENGER = 2,
    CONTROL_KIND_OTHER = 3,
};

// Notification codes of IControlListener::notify.
enum NotifyCode : int32_t {
    NOTIFY_LOAD_STARTED = 1,
    NOTIFY_PROGRESS = 2,
    NOTIFY_LOAD_FINISHED = 4,
    NOTIFY_SECURE = 5,
    NOTIFY_MIXED_CONTENT = 6,
    NOTIFY_RM_EVENT_6 = 7,
    NOTIFY_RM_EVENT_7 = 8,
    NOTIFY_ICON_KNOWN = 9, // the page's site icon has its file (IPageInfo::getIconFilePath)
};

// Error codes of IControlListener::reportError the control itself gives.
enum ErrorCode : int32_t {
    ERROR_CANNOT_SHOW = 42,
    ERROR_OUT_OF_MEMORY = 206,
    ERROR_MEMORY_OTHER = 208,
};

// Handset keys of INavigation::KeyPressed; the digit keys are their characters '0' to '9'.
enum KeyCode : int32_t {
    KEY_LEFT = 193,
    KEY_UP = 194,
    KEY_DOWN = 195,
    KEY_RIGHT = 196,
    KEY_BACK = 1227,
    KEY_SELECT = 1233,
    KEY_SOFT1 = 1482,
    KEY_SOFT2 = 1483,
};

// Navigation modes of IContents::setNavigationMode.
enum NavigationMode : int32_t {
    NAVIGATION_MODE_SCROLL = 1,
    NAVIGATION_MODE_VIRTUAL_CURSOR = 2,
    NAVIGATION_MODE_FOUR_WAY = 4,
};

// Largest URL text the control copies into a caller's buffer (the buffer holds one more byte).
const size_t WEBCONTROL_URL_MAX = 1024;

class IControlListener;
class IPolicyListener;
class IDownloadListener;
class IFeatures;
class INavigation;
class IImageViewer;
class ICert;
class IPropertyMap;
class IPageInfo;
class IImage;
class ITextEditor;
class IContentsSender;

// The root of every object the control hands out.
class IUnknown {
public:
    virtual ~IUnknown() { } // slots 0 and 1
    // 2: gives the object back (destroys and frees it).
    virtual void release() = 0;
};

// The certificate of the secure page shown, field by field (a CertificateRecord of the platform's
// HTTP stack). Each getter writes a pointer to the terminated text inside the object's own copy
// and answers 1, or writes null and answers 0 without a certificate. The control owns the object.
class ICert {
public:
    virtual int32_t getCertiSerialNumber(const char** out) = 0; // 0
    virtual int32_t getCertiSigAlgorithm(const char** out) = 0; // 1
    virtual int32_t getCertiValidityFrom(const char** out) = 0; // 2
    virtual int32_t getCertiValidityTo(const char** out) = 0; // 3
    virtual int32_t getCertiSubject(const char** out) = 0; // 4
    virtual int32_t getCertiIssuer(const char** out) = 0; // 5
    virtual int32_t getCertiPublicKey(const char** out) = 0; // 6
    virtual int32_t getCertiFingerPrint(const char** out) = 0; // 7
    virtual int32_t getCertiTitle(const char** out) = 0; // 8
    // 9: replaces the record read (copied; null: none); 1.
    virtual int32_t setCurrentCertiInfo(const void* record) = 0;

protected:
    ~ICert() = default;
};

// Keys of IPropertyMap::getValue.
enum PropertyKey : int32_t {
    PROPERTY_NODE = 1,
    PROPERTY_LINK_ELEMENT = 2,
    IMAGE_KEY = 3,
    PROPERTY_INNER_NODE = 4,
};

// What lies under a point of the page; each object it gives out is the caller's to release.
class IPropertyMap : public IUnknown {
public:
    // 3: 1 with the object of the key; -6 without one, -1 for an unknown key.
    virtual int32_t getValue(int32_t key, IUnknown** out) = 0;
};

// A node of the page. Text getters copy the text with its terminator, or answer -2 when it does
// not fit in size bytes.
class IDOMNode : public IUnknown {
public:
    virtual int32_t getValue(char* buffer, int32_t size) = 0; // 3
    virtual int32_t getName(char* buffer, int32_t size) = 0; // 4
    virtual int32_t getNodeType() = 0; // 5: 1 to 12, 0 for any other
    virtual int32_t hasAttributes() = 0; // 6
};

class IDOMElement : public IDOMNode {
public:
    virtual int32_t getTagName(char* buffer, int32_t size) = 0; // 7
    virtual int32_t getText(char* buffer, int32_t size) = 0; // 8
    virtual int32_t getAttribute(char* buffer, int32_t size, const char* name) = 0; // 9
    virtual int32_t reservedElement10() = 0;
    // 11: every attribute as name ";&:; " value "\r\n", then "\r\n".
    virtual int32_t getAttributes(char* buffer, int32_t size) = 0;
};

class IDOMHtmlDocument;

class IDOMDocument : public IDOMNode {
public:
    virtual int32_t reservedDocument7() = 0;
    // 8: the HTML document interface of the same object (released with it); -6 for another
    // kind of document.
    virtual int32_t queryHtmlDocument(IDOMHtmlDocument** out) = 0;
};

// The second interface of the wrapper of an HTML document.
class IDOMHtmlDocument {
public:
    virtual int32_t getTitle(char* buffer, int32_t size) = 0; // 0
    virtual int32_t getURL(char* buffer, int32_t size) = 0; // 1
    virtual int32_t getLastModified(char* buffer, int32_t size) = 0; // 2

protected:
    ~IDOMHtmlDocument() = default;
};

// The current page. Text getters copy at most size - 1 bytes and always terminate the buffer.
class IPageInfo : public IUnknown {
public:
    virtual int32_t getTitle(char* buffer, int32_t size) = 0; // 3
    virtual int32_t getURL(char* buffer, int32_t size) = 0; // 4
    virtual int32_t getMainResourceSize(int32_t* out) = 0; // 5
    virtual int32_t getLastModified(char* buffer, int32_t size) = 0; // 6
    virtual int32_t getMimeType(char* buffer, int32_t size) = 0; // 7
    virtual int32_t getIconFilePath(char* buffer, int32_t size) = 0; // 8
};

// One image of the page (property IMAGE_KEY of a property map).
class IImage : public IUnknown {
public:
    virtual int32_t getCodecType(int32_t* out) = 0; // 3
    virtual int32_t getURL(char* buffer, int32_t size) = 0; // 4
    virtual int32_t getRawData(char* buffer, int32_t size) = 0; // 5
    virtual int32_t getRawDataSize(int32_t* out) = 0; // 6
    virtual int32_t getImageRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0; // 7
    virtual int32_t getImageSize(int32_t* width, int32_t* height) = 0; // 8
};

// One image of the page as the image viewer lists it. The texts, the record and the array come
// from the platform's memory and are the host's to free; the bytes stay the page's.
struct ImageRecord {
    char* address; // the absolute source address, the key of showImageByName
    char* fileName; // a file name for the image, or null
    char* codecName; // "gif", "png", "wbmp", "jpg" or "bmp"
    const uint8_t* data; // the encoded bytes, valid while the page keeps the image
    int32_t length;
    int32_t imageType; // the platform's image type code of the bytes
};

// The page's images for a gallery.
class IImageViewer : public IUnknown {
public:
    // 3: the images of at least 50 x 50 pixels in frame and document order; with checkOnly
    // set no records are made. 1, 0 when the memory left refuses an image (the records before
    // it are listed), -6 when no image is loaded (no array).
    virtual int32_t getImageList(int32_t checkOnly, ImageRecord*** list, int32_t* count) = 0;
    // 4: focuses the first image of that address and scrolls it into view.
    virtual void showImageByName(const char* address) = 0;
    virtual int32_t getLoadedImageCount(int32_t* count) = 0; // 5
    // 6: whether the memory left holds the decoded image.
    virtual int32_t canDecodeImage(const uint8_t* data, int32_t length) = 0;
};

// Keys below 4000 hold 32-bit integers, keys from 4000 up hold UTF-8 strings.
class ISetting;

class ISettingListener {
public:
    // 0: a value of the store changed.
    virtual void settingChanged(ISetting*, int32_t key) = 0;

protected:
    ~ISettingListener() = default;
};

class ISetting {
public:
    // 0: stores the value (an int32_t* for integer keys, a const char* for string keys).
    virtual int32_t setValue(int32_t key, const void* value) = 0;
    // 1: writes the value: an int32_t for integer keys, the terminated text for string keys;
    // -4 when the key is not stored, -2 when the buffer is too small.
    virtual int32_t getValue(int32_t key, void* out, size_t outSize) = 0;
    // 2, 3: -3 for a duplicate or a listener that is not registered.
    virtual int32_t addListener(ISettingListener*) = 0;
    virtual int32_t removeListener(ISettingListener*) = 0;

protected:
    ~ISetting() = default;
};

enum SettingKey : int32_t {
    SETTING_PLUGIN_AUDIO = 805,
    SETTING_LOAD_IMAGES = 859,
    SETTING_JAVASCRIPT = 860,
    SETTING_PLUGINS = 863,
    SETTING_PORT_FLAG_2 = 864,
    SETTING_AD_BLOCK = 865,
    SETTING_PORT_FLAG_4 = 866,
    SETTING_MINIMUM_FONT_SIZE = 1301,
    SETTING_MINIMUM_LOGICAL_FONT_SIZE = 1302,
    SETTING_DEFAULT_FONT_SIZE = 1303,
    SETTING_DEFAULT_FIXED_FONT_SIZE = 1304,
    SETTING_NAVIGATION_MODE = 1501,
    SETTING_STRING_KEYS = 4000,
    SETTING_USER_AGENT = 4807,
    SETTING_STANDARD_FONT = 5301,
    SETTING_FIXED_FONT = 5302,
    SETTING_SERIF_FONT = 5303,
    SETTING_SANS_SERIF_FONT = 5304,
    SETTING_DEFAULT_ENCODING = 5400,
};

// One answer to a policy question; the sender frees itself after it.
class IDecisionSender {
public:
    virtual void download() = 0; // 0
    virtual void ignore() = 0; // 1
    virtual void use() = 0; // 2

protected:
    ~IDecisionSender() = default;
};

// Confirmation types of IContentsSender::confirm.
enum ConfirmType : int32_t {
    CONFIRM_WLAN_FAILURE = 166,
    CONFIRM_CERTIFICATE = 301,
    CONFIRM_PDP_OTHERUSE = 302,
};

// The host's answer to one question of the control (IControlListener::authenticate,
// confirmRedirect, confirmCookie, confirm). The first answer counts; later answers, and answers
// after the control is gone, do nothing. The control frees the object.
class IContentsSender {
public:
    // 0: decision 0 sends the user id and password, any other value abandons.
    virtual int32_t auth(int32_t decision, const char* userId, const char* password) = 0;
    // 1: 1 when the redirect is followed.
    virtual int32_t redirect(int32_t accept) = 0;
    virtual int32_t cookie(int32_t accept, const char* value) = 0; // 2
    virtual int32_t reserved3() = 0;
    virtual int32_t reserved4() = 0;
    virtual int32_t reserved5() = 0;
    virtual int32_t reserved6() = 0;
    virtual int32_t reserved7() = 0;
    virtual int32_t reserved8() = 0;
    virtual int32_t confirm(int32_t type, int32_t accept) = 0; // 9
    virtual int32_t reserved10() = 0;
    virtual int32_t reserved11() = 0;

protected:
    ~IContentsSender() = default;
};

// Loading, painting, window handling and platform flags of a control.
class IContents {
public:
    virtual int32_t setNetworkInfo(int32_t value) = 0; // 0
    virtual int32_t setLcdDimmingMode(int32_t mode) = 0; // 1
    virtual int32_t setHostData(intptr_t value) = 0; // 2
    virtual intptr_t getHostData() = 0; // 3
    virtual int32_t BrowsingWindowHide() = 0; // 4
    virtual int32_t Expose() = 0; // 5
    virtual const char* getRequestedUrl() = 0; // 6
    virtual int32_t reserved7() = 0;
    virtual int32_t reserved8() = 0;
    // 9: buffer holds WEBCONTROL_URL_MAX + 1 bytes.
    virtual int32_t getContentTypeAtPoint(int32_t x, int32_t y, char* urlBuffer, int32_t* kind, int32_t* barX, int32_t* barY) = 0;
    virtual int32_t setShortLinger() = 0; // 10
    virtual int32_t reserved11() = 0;
    virtual int32_t reserved12() = 0;
    virtual int32_t abort() = 0; // 13
    virtual int32_t reserved14() = 0;
    virtual int32_t reserved15() = 0;
    virtual int32_t loadURL(const char* url) = 0; // 16
    // 17: the main document's URL, valid until the next call; null without a document.
    virtual const char* getURL() = 0;
    virtual int32_t loadData(const char* url, const char* data, int32_t length, const char* mimeType, const char* encoding) = 0; // 18
    virtual int32_t reserved19() = 0;
    virtual int32_t GetCertiData(intptr_t* out) = 0; // 20
    virtual int32_t setWiFiFlag(int32_t flag) = 0; // 21
    virtual int32_t setCertiID(int32_t id) = 0; // 22
    virtual int32_t setIgnoreStop(int32_t flag) = 0; // 23
    virtual int32_t stopAllRequests(int32_t client) = 0; // 24
    virtual int32_t reload() = 0; // 25
    virtual int32_t getContentsSize(int32_t* width, int32_t* height) = 0; // 26
    virtual int32_t paintScreen(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 27
    virtual int32_t paintScreenTo(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 28
    virtual int32_t resizeScreen(int32_t width, int32_t height) = 0; // 29
    virtual int32_t rotateScreen(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 30
    virtual int32_t showScreen(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 31
    virtual int32_t showScreenTo(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 32
    virtual int32_t setViewRect(int32_t x, int32_t y, int32_t a, int32_t b, int32_t c, int32_t d) = 0; // 33
    virtual int32_t getWindowGC(int32_t* out) = 0; // 34
    virtual int32_t getBackingStoreGC(int32_t* out) = 0; // 35
    virtual int32_t recalcDocumentStyle() = 0; // 36
    virtual int32_t setScrollbarsVisible(int32_t visible) = 0; // 37
    virtual int32_t updateBackingStore() = 0; // 38
    virtual int32_t resetBackingStore() = 0; // 39
    virtual int32_t activateNavigation() = 0; // 40
    virtual int32_t setNavigationMode(int32_t mode) = 0; // 41
    virtual int32_t setUserString(const char* text) = 0; // 42
    virtual int32_t setUserValue(uint8_t value) = 0; // 43
    virtual int32_t cancelLingerTimer() = 0; // 44
    virtual int32_t InstanceExit() = 0; // 45
    virtual int32_t setIgnoreSettingChanges(int32_t flag) = 0; // 46
    virtual int32_t resumeTimers() = 0; // 47
    // 48: buffer holds WEBCONTROL_URL_MAX + 1 bytes; the text is always terminated.
    virtual int32_t getNormalizedURL(const char* url, char* buffer) = 0;
    virtual int32_t getOwnerId() = 0; // 49
    // 50: starts an automation run (mode 1) or stops it (0): depth 0 runs the URL list, -1
    // crawls without limit, n crawls n levels of links; startURL may be null, or "relaunch"
    // to continue the run of a control the host replaced.
    virtual int32_t setAutomationMode(int32_t mode, int32_t depth, const char* startURL) = 0;
    virtual int32_t getAutomationMode() = 0; // 51
    // 52: appends an entry of the kind to the automation result file; 1 written, 0 not.
    virtual int32_t writeAutomationResult(const char* text, int32_t kind) = 0;
    virtual int32_t setInstanceFlag(uint8_t flag) = 0; // 53
    // 54: writes the main frame's render-tree dump, terminated, into buffer; *length (when
    // given) gets the dump's length without the terminator. -3 for a null buffer, -2 when
    // size does not hold the dump and its terminator (nothing written, *length still set),
    // -6 without a document.
    virtual int32_t renderTreeAsText(char* buffer, size_t size, size_t* length) = 0;
    // 55: the highest and the current platform bytes of the control's allocator instance.
    virtual int32_t memoryStatistics(size_t* peakBytes, size_t* currentBytes) = 0;
    // 56: shows the page in the normal (1) or the small-screen (2) rendering mode; before the
    // first page the mode is kept for it (the result is then -6).
    virtual int32_t setPageRenderingMode(int32_t mode) = 0;
    // 57: with 0 the small-screen mode only restyles the page (its sheet and smaller text);
    // with 1 (the default) it also lays the page out for the screen.
    virtual int32_t setSmallScreenLayout(int32_t enabled) = 0;

protected:
    ~IContents() = default;
};

// The host's keys and pen input for a control: keys go to the page's navigation mode, pen
// points (view coordinates) are hit-tested and delivered as pointer events.
class INavigation {
public:
    virtual int32_t KeyPressed(int32_t key) = 0; // 0
    virtual int32_t KeyRepeated(int32_t key) = 0; // 1
    virtual int32_t KeyReleased(int32_t key) = 0; // 2
    virtual int32_t reservedNavigation3() = 0;
    virtual int32_t TouchPressed(int32_t x, int32_t y) = 0; // 4
    virtual int32_t TouchReleased(int32_t x, int32_t y, int32_t checkScroll, int32_t notify) = 0; // 5
    virtual int32_t TouchLongPressed(int32_t x, int32_t y) = 0; // 6
    virtual int32_t sendPointerEvent(int32_t x, int32_t y) = 0; // 7
    virtual int32_t scrollPane(int32_t dx, int32_t dy) = 0; // 8
    virtual int32_t selectRectAtPoint(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 9
    virtual int32_t flickScrollPane(int32_t vx, int32_t vy) = 0; // 10
    virtual int32_t setSuspendMode(int32_t mode) = 0; // 11
    virtual int32_t getSuspendMode() = 0; // 12
    virtual int32_t getSmartTouch() = 0; // 13
    virtual int32_t setSmartTouch(int32_t on) = 0; // 14
    virtual int32_t setNavigationValue(int32_t radius) = 0; // 15
    virtual int32_t isZoomMode() = 0; // 16
    virtual int32_t setZoomMode(int32_t mode) = 0; // 17
    virtual int32_t reservedNavigation18() = 0;
    virtual int32_t isPointOnImage(int32_t x, int32_t y) = 0; // 19
    virtual int32_t reservedNavigation20() = 0;
    virtual int32_t reservedNavigation21() = 0;
    virtual int32_t isSameFormElementAtPoint(int32_t x, int32_t y) = 0; // 22
    virtual int32_t isFormElementAtPoint(int32_t x, int32_t y) = 0; // 23
    virtual int32_t scrollBackingStoreTo(int32_t y) = 0; // 24
    virtual int32_t scrollToFocusedElement() = 0; // 25

protected:
    ~INavigation() = default;
};

// One feed a page links to (IFeatures::getRssLinks); the strings belong to the features object.
struct FeedLink {
    char* title; // null when the link has none
    char* url;
    char* mimeType;
};

// The control's page features: plug-in visibility, history, site icons, feeds, find in page,
// cache and cookie maintenance, WML softkeys, the rendering mode, zoom and scripts. Operations
// work on the main frame. Text getters with a size copy the text with its terminator, or answer
// -2 and leave the buffer as it was when it does not fit; a history index out of range answers
// -4. Texts the object hands out stay valid until the next call that makes them, or until
// clearRssLinks for the feed list.
class IFeatures {
public:
    virtual int32_t reservedFeatures0() = 0;
    virtual int32_t reservedFeatures1() = 0;
    virtual int32_t hidePlugins() = 0; // 2
    virtual int32_t showPlugins() = 0; // 3
    virtual int32_t hasFocusedPlugin() = 0; // 4
    virtual int32_t getBackListCount() = 0; // 5
    virtual int32_t getHistoryCount() = 0; // 6
    virtual int32_t getHistoryItemURL(int32_t index, char* buffer, int32_t size) = 0; // 7
    virtual int32_t getHistoryItemTitle(int32_t index, char* buffer, int32_t size) = 0; // 8
    virtual int32_t goToHistoryItem(int32_t index) = 0; // 9
    // 10: the local file of the entry's site icon, cut at size - 1 bytes; 0 when there is none.
    virtual int32_t getFaviconPath(int32_t index, char* buffer, int32_t size) = 0;
    virtual int32_t setFileUploadPath(const char* path) = 0; // 11
    virtual int32_t getPageFlag() = 0; // 12
    virtual int32_t reservedFeatures13() = 0;
    virtual int32_t reservedFeatures14() = 0;
    virtual int32_t reservedFeatures15() = 0;
    virtual int32_t reservedFeatures16() = 0;
    virtual int32_t reservedFeatures17() = 0;
    virtual int32_t reservedFeatures18() = 0;
    virtual int32_t reservedFeatures19() = 0;
    virtual int32_t reservedFeatures20() = 0;
    // 21: each buffer holds WEBCONTROL_URL_MAX + 1 bytes.
    virtual int32_t isFeedPage(char* fileBuffer, char* urlBuffer) = 0;
    virtual int32_t getFeedXmlType() = 0; // 22
    virtual int32_t hasRssLinks() = 0; // 23
    // 24: the feeds the page links to (and, with anchors, its anchors naming "rss") and the
    // page title; collected once until clearRssLinks.
    virtual int32_t getRssLinks(FeedLink** list, int32_t* count, char** title, int32_t withAnchors) = 0;
    virtual int32_t clearRssLinks() = 0; // 25
    virtual int32_t loadURLWithRequestMark(const char* url) = 0; // 26
    virtual int32_t getFindState() = 0; // 27
    virtual int32_t setFindState(int32_t flag) = 0; // 28
    virtual int32_t reservedFeatures29() = 0;
    virtual int32_t reservedFeatures30() = 0;
    virtual int32_t findNext(const char* text) = 0; // 31: 1 when a match was found
    virtual int32_t markAllMatches(const char* text, int32_t* count) = 0; // 32
    virtual int32_t unmarkAllMatches() = 0; // 33
    virtual int32_t findPrevious(const char* text) = 0; // 34
    virtual int32_t goBack() = 0; // 35
    // 36, 37: buffer holds WEBCONTROL_URL_MAX + 1 bytes; the text is always terminated.
    virtual int32_t getBackURL(char* buffer) = 0;
    virtual int32_t getHistoryURLAt(int32_t offset, char* buffer) = 0;
    virtual int32_t goForward() = 0; // 38
    virtual int32_t canGoBack() = 0; // 39
    virtual int32_t canGoForward() = 0; // 40
    virtual int32_t reservedFeatures41() = 0;
    virtual int32_t clearCache() = 0; // 42
    virtual int32_t loadCache() = 0; // 43
    virtual int32_t reservedFeatures44() = 0;
    virtual int32_t getDocumentValue(int32_t* out, int32_t a, int32_t b) = 0; // 45
    // 46: the label of softkey index (from 0) of a WML page; -6 on another page.
    virtual int32_t getWmlSoftkeyLabel(int32_t index, char* buffer, int32_t size) = 0;
    // 47: runs the task of softkey index (from 0) of a WML page.
    virtual int32_t executeWmlSoftkey(int32_t index) = 0;
    virtual int32_t emptyCookie() = 0; // 48
    // 49: saves the page shown as the folder path under "/User/Br/SavedPage/"; 1 saved, 0 not
    // (or a path the control refuses), -2 short of memory.
    virtual int32_t savePage(const char* path) = 0;
    virtual int32_t addVisitedLink(const char* url) = 0; // 50
    virtual int32_t setCookieEnable(int32_t flag) = 0; // 51
    virtual int32_t reservedFeatures52() = 0;
    virtual int32_t reservedFeatures53() = 0;
    virtual int32_t reservedFeatures54() = 0;
    // 55: 1 normal, 2 small screen.
    virtual int32_t setPageRenderingMode(int32_t mode) = 0;
    virtual int32_t getPageRenderingMode(int32_t* out) = 0; // 56
    virtual int32_t setZoomPercent(int32_t percent) = 0; // 57
    virtual int32_t zooming(int32_t percent) = 0; // 58
    virtual int32_t getZoomPercent(int32_t* out) = 0; // 59
    virtual int32_t setControlValue(int32_t value) = 0; // 60
    virtual int32_t setLargeBackingStore(int32_t flag) = 0; // 61
    virtual int32_t setMaximumZoom(float zoom) = 0; // 62
    virtual int32_t setMinimumZoom(float zoom) = 0; // 63
    // 64: scrolls to the named element later, from the engine's event queue (the name is
    // copied; a later call replaces an earlier one that has not run yet).
    virtual int32_t postFeatureCall(const char* name) = 0;
    virtual int32_t hasElementNamed(const char* name) = 0; // 65
    virtual int32_t setFitZoom(float zoom) = 0; // 66
    virtual int32_t setLayoutScale(float scale) = 0; // 67
    virtual int32_t getViewRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0; // 68
    // 69, 70: the script's value as UTF-8 text (empty for none); null without a main frame.
    virtual int32_t evaluateScript(const char** text, const char* script) = 0;
    virtual int32_t evaluateScriptInFrame(const char** text, const char* script) = 0;
    virtual int32_t setFocusedFrameValue(int32_t value) = 0; // 71
    virtual int32_t setFeatureValue(int32_t value) = 0; // 72
    virtual int32_t scrollToElementNamed(const char* name) = 0; // 73

protected:
    ~IFeatures() = default;
};

// Objects and listeners of a control; IContents is the second interface of the same object.
class IControl : public IUnknown, public IContents {
public:
    virtual int32_t getLoadGroup() = 0; // 3
    virtual int32_t setLoadGroup(int32_t handle) = 0; // 4
    // 5: the certificate of the page shown, read when asked; the control keeps the object (one per
    // control, refreshed by each call) and its texts stay valid until the next call.
    virtual int32_t getICertificate(ICert** out) = 0;
    virtual int32_t getSetting(ISetting** out) = 0; // 6
    virtual int32_t setSetting(ISetting*) = 0; // 7
    virtual IFeatures* getFeatures() = 0; // 8
    virtual INavigation* getNavigation() = 0; // 9
    virtual int32_t getImageViewer(IImageViewer** out) = 0; // 10
    virtual int32_t setControlListener(IControlListener*) = 0; // 11
    virtual int32_t getControlListener(IControlListener** out) = 0; // 12
    virtual int32_t setDownloadListener(IDownloadListener*) = 0; // 13
    virtual int32_t setPolicyListener(IPolicyListener*) = 0; // 14
    virtual int32_t reservedControl15() = 0;
    virtual int32_t setReservedListener(void*) = 0; // 16
    virtual int32_t reservedControl17() = 0;
    virtual int32_t getCurrentImageInfo(IImage** out) = 0; // 18
    virtual int32_t getCurrentImageInfoByPoint(IImage** out, int32_t x, int32_t y) = 0; // 19
    virtual int32_t getPageInfo(IPageInfo** out) = 0; // 20
    virtual int32_t getElementByPoint(IPropertyMap** out, int32_t x, int32_t y) = 0; // 21
    virtual int32_t getElementByFocus(IPropertyMap** out) = 0; // 22
    virtual int32_t setZoomPopup(int32_t mode) = 0; // 23
    virtual int32_t isZoomPopup() = 0; // 24
    virtual int32_t getWindow(int32_t* out) = 0; // 25
    virtual ITextEditor* getFocusedTextEditor() = 0; // 26
    virtual void reservedControl27() = 0;
    virtual int32_t setReservedHandle(int32_t handle) = 0; // 28
    virtual int32_t setPageSettingFlag(int32_t on) = 0; // 29
    virtual int32_t activateFocusedTextEditor(int32_t x, int32_t y) = 0; // 30

protected:
    ~IControl() override = default;
};

} // namespace WebControl

#endif
