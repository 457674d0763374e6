/*
 * Enumerations for a frame's load state, policy answers and kinds of load and navigation, with one
 * helper that groups load types.
 */
#pragma once

namespace WebCore {

enum FrameState { FrameStateProvisional,
    FrameStateCommittedPage,
    FrameStateComplete };

enum PolicyAction { PolicyUse,
    PolicyDownload,
    PolicyIgnore };

enum FrameLoadType {
    FrameLoadTypeStandard,
    FrameLoadTypeBack,
    FrameLoadTypeForward,
    FrameLoadTypeIndexedBackForward,
    FrameLoadTypeReload,
    FrameLoadTypeSame,
    FrameLoadTypeRedirectWithLockedHistory,
    FrameLoadTypeReplace,
    FrameLoadTypeReloadAllowingStaleData,
};

enum NavigationType {
    NavigationTypeLinkClicked,
    NavigationTypeFormSubmitted,
    NavigationTypeBackForward,
    NavigationTypeReload,
    NavigationTypeFormResubmitted,
    NavigationTypeOther
};

inline bool isBackForwardLoadType(FrameLoadType type)
{
    // A jump to an indexed history entry counts like back and forward; FrameLoadTypeReload and
    // FrameLoadTypeReplace give false.
    return type == FrameLoadTypeBack || type == FrameLoadTypeForward || type == FrameLoadTypeIndexedBackForward;
}

} // namespace WebCore
