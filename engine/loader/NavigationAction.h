/*
 * Describes a navigation by address, kind and triggering event, with the kind either given or
 * derived from the load type.
 */
#pragma once

#include "engine/dom/Event.h"
#include "engine/loader/FrameLoaderTypes.h"
#include "engine/platform/KURL.h"

namespace WebCore {

// Why a navigation happens: its kind and the event that caused it.
class NavigationAction {
public:
    NavigationAction() = default;
    NavigationAction(const KURL& url, NavigationType type, PassRefPtr<Event> event = nullptr)
        : m_URL(url)
        , m_type(type)
        , m_event(event)
    {
    }
    NavigationAction(const KURL& url, FrameLoadType loadType, bool isFormSubmission, PassRefPtr<Event> event = nullptr)
        : m_URL(url)
        , m_type(typeFor(loadType, isFormSubmission, event.get()))
        , m_event(event)
    {
    }

    bool isEmpty() const { return m_URL.isEmpty(); }
    const KURL& url() const { return m_URL; }
    NavigationType type() const { return m_type; }
    Event* event() const { return m_event.get(); }

private:
    // Form submission is tested first and outranks the load type: with a reload it gives
    // resubmitted, with a standard load submitted. The event matters only at the end, where a
    // standard load with one counts as a link click and without one as other.
    static NavigationType typeFor(FrameLoadType loadType, bool isFormSubmission, Event* event)
    {
        if (isFormSubmission)
            return isBackForwardLoadType(loadType) || loadType == FrameLoadTypeReload ? NavigationTypeFormResubmitted : NavigationTypeFormSubmitted;
        if (isBackForwardLoadType(loadType))
            return NavigationTypeBackForward;
        if (loadType == FrameLoadTypeReload)
            return NavigationTypeReload;
        return event ? NavigationTypeLinkClicked : NavigationTypeOther;
    }

    KURL m_URL;
    // Must stay declared before m_event: members initialise in this order, and copying a
    // PassRefPtr empties it, so typeFor would otherwise see no event.
    NavigationType m_type { NavigationTypeOther };
    RefPtr<Event> m_event;
};

} // namespace WebCore
