// Bitmap storage, erase, subsets and configuration conversion.
#include "sgl/SglBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Stores bitmaps and converts them between pixel configurations. A bitmap either points at
// external memory or shares a reference-counted SglPixelRef, whose pixels are reachable while it
// is locked. Locks are counted at two levels: a bitmap takes one lock on its store however often
// it is locked itself, and the store produces its pixels for the first lock it receives. Copies
// and subsets share the store at a byte offset, while copyTo() allocates new memory. The shape
// must be set before pixels are attached, because setConfig() drops them.
SglColorTable::SglColorTable(const SglPMColor colors[], int count)
    : m_count(std::max(0, std::min(count, 256)))
{
    // The count has been clamped to 0 to 256, so the copy fits the array. Entries not copied stay
    // zero.
    if (colors)
        std::memcpy(m_colors, colors, m_count * sizeof(SglPMColor));
}

void* SglPixelRef::lockPixels(SglColorTable** colorTable)
{
    // Nested locks reuse the first result. A null result is counted too, so a failed lock still
    // needs its unlock and is not retried until the count returns to zero.
    if (m_lockCount++ == 0)
        m_pixels = onLockPixels(&m_colorTable);
    if (colorTable)
        *colorTable = m_colorTable;
    return m_pixels;
}

void SglPixelRef::unlockPixels()
{
    if (m_lockCount <= 0)
        return;
    if (--m_lockCount == 0) {
        // The subclass is told before the cached pointers are cleared; those pointers are
        // borrowed, so nothing is released here.
        onUnlockPixels();
        m_pixels = nullptr;
        m_colorTable = nullptr;
    }
}

void SglPixelRef::setURI(const char* uri)
{
    std::free(m_uri);
    m_uri = uri ? strdup(uri) : nullptr;
}

SglPixelRef::~SglPixelRef() { std::free(m_uri); }

// Takes over storage and adds a reference to the colour table. This m_colorTable is the class's
// own field, separate from the private one in the base, which is set just while the store is
// locked.
SglMallocPixelRef::SglMallocPixelRef(void* storage, size_t size, SglColorTable* colorTable)
    : m_storage(storage)
    , m_size(size)
    , m_colorTable(colorTable)
{
    if (m_colorTable)
        m_colorTable->ref();
}

SglMallocPixelRef::~SglMallocPixelRef()
{
    std::free(m_storage);
    SglSafeUnref(m_colorTable);
}

// The memory exists for the whole life of the store, so locking merely hands it out and unlocking
// needs no override.
void* SglMallocPixelRef::onLockPixels(SglColorTable** colorTable)
{
    *colorTable = m_colorTable;
    return m_storage;
}

// The member initialisers have already cleared the fields, so the reset() inside the assignment
// finds nothing to release.
SglBitmap::SglBitmap(const SglBitmap& other) { *this = other; }

SglBitmap& SglBitmap::operator=(const SglBitmap& other)
{
    // Without this test, reset() would wipe the source before it is read.
    if (this == &other)
        return *this;
    reset();
    m_config = other.m_config;
    m_width = other.m_width;
    m_height = other.m_height;
    m_rowBytes = other.m_rowBytes;
    m_opaque = other.m_opaque;
    SglRefCntSet(m_pixelRef, other.m_pixelRef);
    // Must be set before the lock below, which adds it to the store's base address. A source
    // locked three times still gives the copy a single lock.
    m_pixelRefOffset = other.m_pixelRefOffset;
    if (m_pixelRef) {
        // A copy of a locked bitmap holds its own lock, so its pixels stay valid while it lives.
        if (other.m_lockCount > 0)
            lockPixels();
    } else {
        // External pixels have no owner here, so the memory must outlive both bitmaps.
        m_pixels = other.m_pixels;
        SglRefCntSet(m_colorTable, other.m_colorTable);
    }
    return *this;
}

SglBitmap::~SglBitmap() { reset(); }

void SglBitmap::reset()
{
    // Unlocking goes through m_pixelRef, so it has to happen before that reference is dropped;
    // otherwise the store would stay locked for its other users.
    while (m_lockCount > 0)
        unlockPixels();
    SglSafeUnref(m_pixelRef);
    m_pixelRef = nullptr;
    m_pixelRefOffset = 0;
    SglSafeUnref(m_colorTable);
    m_colorTable = nullptr;
    m_pixels = nullptr;
    m_config = kNo_Config;
    m_width = m_height = 0;
    m_rowBytes = 0;
    m_opaque = false;
}

int SglBitmap::BytesPerPixel(Config config)
{
    switch (config) {
    case kA8_Config:
    case kIndex8_Config:
        return 1;
    case kRGB_565_Config:
    case kARGB_4444_Config:
        return 2;
    case kARGB_8888_Config:
        return 4;
    default:
        return 0;
    }
}

size_t SglBitmap::ComputeRowBytes(Config config, int width)
{
    if (width <= 0)
        return 0;
    uint64_t bytes = (uint64_t)width * BytesPerPixel(config);
    // Rounds up to a multiple of four: three 565 pixels take 6 bytes and get a stride of 8.
    return (size_t)((bytes + 3) & ~(uint64_t)3);
}

void SglBitmap::setConfig(Config config, int width, int height, size_t rowBytes)
{
    reset();
    if (width < 0 || height < 0)
        width = height = 0;
    m_config = config;
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes ? rowBytes : ComputeRowBytes(config, width);
}

bool SglBitmap::allocPixels(SglColorTable* colorTable)
{
    // Copied first because setConfig() resets the fields before storing the shape again. The
    // opaque flag is lost on the way.
    Config config = m_config;
    int width = m_width, height = m_height;
    size_t rowBytes = m_rowBytes;
    setConfig(config, width, height, rowBytes);
    if (config == kNo_Config)
        return false;
    uint64_t size = getSize64();
    // Keep every byte offset representable in the index types the drawing code uses.
    if (size > (uint64_t)INT32_MAX || size > SIZE_MAX)
        return false;
    // malloc(0) may return null, which would look like a failure, so an empty bitmap asks for one
    // byte.
    void* storage = std::malloc(size ? (size_t)size : 1);
    if (!storage)
        return false;
    SglPixelRef* ref = new SglMallocPixelRef(storage, (size_t)size, colorTable);
    setPixelRef(ref, 0);
    // setPixelRef() took its own reference; this drops the one from creation, leaving the bitmap
    // as sole owner.
    ref->unref();
    // Leaves the new bitmap locked, so its pixels can be used at once.
    lockPixels();
    return true;
}

void SglBitmap::setPixels(void* pixels, SglColorTable* colorTable)
{
    // The old store is still attached here and so receives its unlock. Afterwards, locking this
    // bitmap just counts, since external pixels stay available.
    while (m_lockCount > 0)
        unlockPixels();
    SglSafeUnref(m_pixelRef);
    m_pixelRef = nullptr;
    m_pixelRefOffset = 0;
    m_pixels = pixels;
    SglRefCntSet(m_colorTable, colorTable);
}

void SglBitmap::setPixelRef(SglPixelRef* ref, size_t offset)
{
    while (m_lockCount > 0)
        unlockPixels();
    // The pixels stay null until lockPixels() is called, even if the bitmap was locked before.
    m_pixels = nullptr;
    SglSafeUnref(m_colorTable);
    m_colorTable = nullptr;
    SglRefCntSet(m_pixelRef, ref);
    m_pixelRefOffset = offset;
}

void SglBitmap::lockPixels() const
{
    ++m_lockCount;
    if (!m_pixelRef || m_lockCount > 1)
        return;
    SglColorTable* table = nullptr;
    void* base = m_pixelRef->lockPixels(&table);
    auto self = const_cast<SglBitmap*>(this);
    // A null base must stay null: adding the offset would turn a failed lock into a pointer that
    // looks usable.
    self->m_pixels = base ? (char*)base + m_pixelRefOffset : nullptr;
    SglRefCntSet(self->m_colorTable, table);
}

void SglBitmap::unlockPixels() const
{
    if (m_lockCount <= 0)
        return;
    if (--m_lockCount || !m_pixelRef)
        return;
    m_pixelRef->unlockPixels();
    auto self = const_cast<SglBitmap*>(this);
    self->m_pixels = nullptr;
    SglSafeUnref(self->m_colorTable);
    self->m_colorTable = nullptr;
}

bool SglBitmap::isOpaque() const
{
    switch (m_config) {
    case kRGB_565_Config:
        return true;
    case kIndex8_Config:
        // The table of a shared store is present just while locked, so an unlocked indexed bitmap
        // reports false.
        return m_colorTable && m_colorTable->isOpaque();
    default:
        return m_opaque;
    }
}

SglPMColor SglBitmap::getPMColor(int x, int y) const
{
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    switch (m_config) {
    case kA8_Config:
        return (SglPMColor)*getAddr8(x, y) << 24;
    case kIndex8_Config:
        return m_colorTable ? (*m_colorTable)[*getAddr8(x, y)] : 0;
    case kRGB_565_Config:
        return SglPixel16ToPixel32(*getAddr16(x, y));
    case kARGB_4444_Config:
        return SglPixel4444ToPixel32(*getAddr16(x, y));
    case kARGB_8888_Config:
        return *getAddr32(x, y);
    default:
        return 0;
    }
}

void SglBitmap::eraseARGB(unsigned a, unsigned r, unsigned g, unsigned b) const
{
    if (!m_pixels || empty() || m_config == kIndex8_Config)
        return;
    SglPMColor pm = SglPreMultiplyColor(SglColorSetARGB(a, r, g, b));
    // Works row by row because the stride may be wider than the row; in a subset those extra bytes
    // are pixels of the parent.
    for (int y = 0; y < m_height; ++y) {
        switch (m_config) {
        case kA8_Config:
            std::memset(getAddr8(0, y), a, m_width);
            break;
        case kRGB_565_Config:
            std::fill_n(getAddr16(0, y), m_width, SglPixel32ToPixel16(pm));
            break;
        case kARGB_4444_Config:
            std::fill_n(getAddr16(0, y), m_width, SglPixel32ToPixel4444(pm));
            break;
        case kARGB_8888_Config:
            std::fill_n(getAddr32(0, y), m_width, pm);
            break;
        default:
            return;
        }
    }
}

bool SglBitmap::extractSubset(SglBitmap* dst, const SglIRect& subset) const
{
    SglIRect r = subset;
    if (m_config == kNo_Config || !r.intersect(SglIRect::MakeWH(m_width, m_height)))
        return false;
    // For 565 with a stride of 200, left 3 and top 2 give 2 * 200 + 3 * 2 = 406 bytes. A subset of
    // a subset adds this to the offset it already has.
    size_t offset = (size_t)r.fTop * m_rowBytes + (size_t)r.fLeft * bytesPerPixel();
    SglBitmap result;
    // Keeps the parent's stride, since the rows still lie that far apart in the shared memory.
    result.setConfig(m_config, r.width(), r.height(), m_rowBytes);
    result.m_opaque = m_opaque;
    if (m_pixelRef) {
        result.setPixelRef(m_pixelRef, m_pixelRefOffset + offset);
        result.lockPixels();
    } else if (m_pixels) {
        result.setPixels((char*)m_pixels + offset, m_colorTable);
    }
    // Swapped in at the end, so dst may be this bitmap, and its former pixels are released with
    // result.
    dst->swap(result);
    return true;
}

bool SglBitmap::canCopyTo(Config config) const
{
    switch (config) {
    case kA8_Config:
    case kRGB_565_Config:
    case kARGB_4444_Config:
    case kARGB_8888_Config:
        return m_config != kNo_Config;
    case kIndex8_Config:
        // No palette is built from direct colours, so an indexed result needs an indexed source.
        return m_config == kIndex8_Config;
    default:
        return false;
    }
}

bool SglBitmap::copyTo(SglBitmap* dst, Config config) const
{
    if (!canCopyTo(config) || !readyToDraw())
        return false;
    SglBitmap result;
    result.setConfig(config, m_width, m_height);
    if (!result.allocPixels(config == kIndex8_Config ? m_colorTable : nullptr))
        return false;
    for (int y = 0; y < m_height; ++y) {
        if (config == m_config) {
            // The strides can differ, so rows are copied one at a time. getAddr8() suits any
            // configuration here because x is 0.
            std::memcpy(result.getAddr8(0, y), getAddr8(0, y), (size_t)m_width * bytesPerPixel());
            continue;
        }
        for (int x = 0; x < m_width; ++x) {
            SglPMColor c = getPMColor(x, y);
            switch (config) {
            case kA8_Config:
                *result.getAddr8(x, y) = (uint8_t)SglColorGetA(c);
                break;
            case kRGB_565_Config:
                *result.getAddr16(x, y) = SglPixel32ToPixel16(c);
                break;
            case kARGB_4444_Config:
                *result.getAddr16(x, y) = SglPixel32ToPixel4444(c);
                break;
            case kARGB_8888_Config:
                *result.getAddr32(x, y) = c;
                break;
            default:
                break;
            }
        }
    }
    // Set after allocPixels(), which clears the flag.
    result.m_opaque = isOpaque();
    dst->swap(result);
    return true;
}

// The lock count moves along with the store and pointer it belongs to, so no lock is taken or
// released.
void SglBitmap::swap(SglBitmap& other)
{
    std::swap(m_config, other.m_config);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_rowBytes, other.m_rowBytes);
    std::swap(m_pixels, other.m_pixels);
    std::swap(m_pixelRef, other.m_pixelRef);
    std::swap(m_pixelRefOffset, other.m_pixelRefOffset);
    std::swap(m_colorTable, other.m_colorTable);
    std::swap(m_lockCount, other.m_lockCount);
    std::swap(m_opaque, other.m_opaque);
}
