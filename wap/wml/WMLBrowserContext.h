#pragma once

#include "engine/platform/KURL.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/String.h"

namespace WebCore {

class Frame;
class Page;

// What a frame's WML support tells its owner: softkeys offered and withdrawn, and load messages
// such as "Access denied". Without one, the frame-loader client is told.
class WMLBrowserContextClient {
public:
    virtual ~WMLBrowserContextClient() = default;
    // Softkey number now offers label; a null label withdraws the number.
    virtual void updateWmlSoftkeys(int number, const String& label) = 0;
    virtual void showLoadMessage(const String& message) = 0;
    // WMLScript dialogs: each answers whether the dialog was shown (a refused one ends the
    // call). Confirm and prompt may set answered with the answer ("true" or "false", the text
    // typed); otherwise the call waits for WMLScriptInterface::answerDialog.
    virtual bool wmlsAlert(const String&) { return false; }
    virtual bool wmlsConfirm(const String& /*message*/, const String& /*ok*/, const String& /*cancel*/, String& /*answer*/, bool& /*answered*/) { return false; }
    virtual bool wmlsPrompt(const String& /*message*/, const String& /*defaultInput*/, String& /*answer*/, bool& /*answered*/) { return false; }
};

// The WML state of one frame that outlives a deck: variables, the access-control domain and
// path and the last access result, and the history steps WML asks for. A frame gets one with its
// first deck (ensure) and destroys it with itself; one made directly is its maker's to delete.
class WMLBrowserContext {
    WTF_MAKE_FAST_ALLOCATED;

public:
    enum Conversion : unsigned char { NoConversion = 0,
        Escape = 1,
        Unescape = 2,
        NoEscape = 3 };

    struct Variable {
        String value;
        Conversion conversion { NoConversion };
    };
    typedef HashMap<String, Variable> VariableMap;

    WMLBrowserContext(Frame*, Page*);
    // The frame's context, made (and owned by the frame) when it has none.
    static WMLBrowserContext* ensure(Frame*);
    ~WMLBrowserContext();
    WMLBrowserContext(const WMLBrowserContext&) = delete;
    WMLBrowserContext& operator=(const WMLBrowserContext&) = delete;
    void init() { }

    Frame* frame() const { return m_frame; }
    Page* page() const { return m_page; }
    WMLBrowserContextClient* client() const { return m_client; }
    void setClient(WMLBrowserContextClient* client) { m_client = client; }

    static bool isValidVariableName(const String&);
    void addVariable(const String& name, const String& value, Conversion = NoConversion);
    void setVariable(const String& name, const String& value);
    String variable(const String& name) const;
    bool hasVariable(const String& name) const { return m_variables.find(name) != m_variables.end(); }
    const VariableMap& variables() const { return m_variables; }
    void clearVariables();
    // A name no deck can write (it starts with '@'), different on every call.
    String generateVariableName();

    // History: newcontext empties the list but for the current item and drops the variables.
    void clearHistory();
    void newContext();
    void historyBack(int steps);
    void historyForward(int steps);
    void addHistoryEntry(const KURL&);

    // Access control of the current deck.
    void setAccessDomain(const String&);
    void setAccessPath(const String&);
    const KURL& accessControlURL() const { return m_accessURL; }
    // True when a deck reached from referrer may be shown: the referring host ends with the
    // access domain by whole labels (any case), its directory path begins with the access path
    // by whole segments.
    bool checkAccess(const KURL& referrer) const;
    bool accessAllowed() const { return m_accessAllowed; }
    void setAccessAllowed(bool allowed) { m_accessAllowed = allowed; }

private:
    Frame* m_frame;
    Page* m_page;
    WMLBrowserContextClient* m_client { nullptr };
    VariableMap m_variables;
    KURL m_accessURL;
    unsigned long m_nameCounter { 0 };
    bool m_accessAllowed { true };
};

// Text with its WML variable references replaced ($name, $(name), $(name:escape|unesc|noesc)
// and the short suffixes :e :u :n, "$$" for a dollar); null for a null text. The frame's
// context gives the values; without one every variable is empty.
String substituteVariables(Frame*, const String& text, WMLBrowserContext::Conversion defaultConversion);
String substituteVariables(const WMLBrowserContext*, const String& text, WMLBrowserContext::Conversion defaultConversion);

} // namespace WebCore
