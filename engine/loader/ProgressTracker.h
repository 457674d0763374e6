#pragma once

#include "engine/wtf/HashMap.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Frame;
class ResourceResponse;

// The progress of a page load over all its frames, as an estimate from 0 to 1, reported to the
// loader client of the frame that started it.
class ProgressTracker {
    WTF_MAKE_FAST_ALLOCATED;

public:
    static constexpr double initialProgressValue = 0.1;
    static constexpr double finalProgressValue = 0.9;

    double estimatedProgress() const { return m_progressValue; }
    void progressStarted(Frame*);
    void progressCompleted(Frame*);
    void incrementProgress(unsigned long identifier, const ResourceResponse&);
    void incrementProgress(unsigned long identifier, const char*, int length);
    void completeProgress(unsigned long identifier);
    long long totalPageAndResourceBytesToLoad() const { return m_totalPageAndResourceBytesToLoad; }
    long long totalBytesReceived() const { return m_totalBytesReceived; }
    bool isLoading() const { return m_numProgressTrackedFrames; }
    // True while the last step of a messaging client's page load runs.
    bool isCompleting() const { return m_completing; }

private:
    struct Item {
        long long bytesReceived { 0 };
        long long estimatedLength { 0 };
    };
    void reset();
    void finalProgressComplete();
    void completeLoad(Frame*);
    void update();

    RefPtr<Frame> m_originatingProgressFrame;
    HashMap<unsigned long, Item> m_items;
    long long m_totalPageAndResourceBytesToLoad { 0 };
    long long m_totalBytesReceived { 0 };
    double m_progressValue { 0 };
    int m_numProgressTrackedFrames { 0 };
    bool m_completing { false };
};

} // namespace WebCore
