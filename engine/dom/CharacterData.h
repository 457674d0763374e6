/*
 * Holds the string shared by text-like nodes and offers it as their node value. Script changes go
 * through setData with its notifications, while the parser's append only extends the string.
 */
#pragma once

#include "engine/dom/Node.h"

namespace WebCore {

class CharacterData : public Node {
public:
    const String& data() const { return m_data; }
    void setData(const String&);
    unsigned length() const { return m_data.length(); }
    void appendData(const String&);
    // The parser's append for text that arrives in several pieces.
    void parserAppendData(const String& data) { m_data.append(data); }
    String nodeValue() const override { return m_data; }
    void setNodeValue(const String& value, ExceptionCode&) override { setData(value); }

protected:
    CharacterData(Document* document, const String& data)
        : Node(document)
        , m_data(data.isNull() ? String("") : data)
    {
    }

    // Never null after construction or setData, since both replace null with an empty string.
    String m_data;
};

} // namespace WebCore
