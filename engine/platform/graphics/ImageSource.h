#pragma once

#include "engine/platform/graphics/IntSize.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"

#include <cstddef>

class SglBitmap;
class SglMovie;

namespace WebCore {

class SglImageSourceRec;
class SharedBuffer;

// A counted frame record the source makes (the port's bitmap record).
typedef SglImageSourceRec* NativeFrameRecord;

// Sizes, frames, durations and alpha of encoded image data (implemented by the port).
class ImageSource {
public:
    ImageSource();
    ~ImageSource();
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // Forgets the record, the movie and the data.
    void clear();
    void setData(SharedBuffer*, bool allDataReceived);
    // One complete frame over a bitmap's pixels (shared, not copied).
    void adoptBitmap(const SglBitmap&);
    // Data URLs are not kept.
    void setURL(const String&);
    const String& url() const { return m_url; }

    bool initialized() const { return m_decodedRecord; }
    bool isSizeAvailable() const { return m_decodedRecord; }
    IntSize size() const;
    IntSize frameSizeAtIndex(size_t) const;
    int repetitionCount() const { return m_repetitionCount; }
    size_t frameCount() const;
    int imageType() const { return m_imageType; }
    bool isAnimated() const { return m_movie; }

    // A new reference to the record holding frame index (composed for a movie); null when
    // there is none. Release it with releaseFrame.
    NativeFrameRecord createFrameAtIndex(size_t);
    static void releaseFrame(NativeFrameRecord);
    float frameDurationAtIndex(size_t);
    bool frameHasAlphaAtIndex(size_t);
    bool frameIsCompleteAtIndex(size_t);

private:
    bool makeMovie(SharedBuffer*, int width, int height);
    bool makeStillRecord(SharedBuffer*);
    void setUpPixels(SharedBuffer*);

    int m_imageType { 0 };
    String m_url;
    SglImageSourceRec* m_decodedRecord { nullptr };
    int m_frameCount { 0 };
    SglMovie* m_movie { nullptr };
    bool m_movieMade { false };
    int m_repetitionCount { 1 };
    RefPtr<SharedBuffer> m_data;
};

} // namespace WebCore
