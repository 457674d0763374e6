#pragma once

#include "engine/wtf/AtomicString.h"
#include "engine/wtf/HashMap.h"

namespace WebCore {

// Header fields by case-insensitive name.
class HTTPHeaderMap : public HashMap<String, String, CaseFoldingHash, CaseFoldingEqual> {
public:
    String get(const String& name) const
    {
        auto it = find(name);
        return it == end() ? String() : it->second;
    }
    void set(const String& name, const String& value) { (*this)[name] = value; }
    // Adds a value to a field already present, comma-separated, as repeated fields combine.
    void add(const String& name, const String& value)
    {
        auto it = find(name);
        if (it == end()) {
            set(name, value);
            return;
        }
        it->second = it->second + ", " + value;
    }
    bool contains(const String& name) const { return find(name) != end(); }
    void remove(const String& name) { erase(name); }
};

} // namespace WebCore
