/*
 * Describes why a load failed, as a plain value. A default-constructed error is null and stands
 * for no error; the constructor that takes details makes a real one.
 */
#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

class ResourceError {
public:
    ResourceError() = default;
    ResourceError(const String& domain, int errorCode, const String& failingURL, const String& localizedDescription)
        : m_domain(domain)
        , m_errorCode(errorCode)
        , m_failingURL(failingURL)
        , m_localizedDescription(localizedDescription)
        , m_isNull(false)
    {
    }

    bool isNull() const { return m_isNull; }
    const String& domain() const { return m_domain; }
    int errorCode() const { return m_errorCode; }
    const String& failingURL() const { return m_failingURL; }
    const String& localizedDescription() const { return m_localizedDescription; }
    bool isCancellation() const { return m_isCancellation; }
    void setIsCancellation(bool cancellation) { m_isCancellation = cancellation; }

private:
    String m_domain;
    int m_errorCode { 0 };
    String m_failingURL;
    String m_localizedDescription;
    // Cleared only by the constructor with details; marking a cancellation leaves it as it is.
    bool m_isNull { true };
    // Independent of the error code, so whoever cancels must set it explicitly.
    bool m_isCancellation { false };
};

} // namespace WebCore
