#pragma once

#include <memory>

namespace WebCore {

// What a port keeps with a history item about how its page was shown.
class HistoryItemViewState {
public:
    virtual ~HistoryItemViewState() = default;
    virtual std::unique_ptr<HistoryItemViewState> clone() const = 0;
};

} // namespace WebCore
