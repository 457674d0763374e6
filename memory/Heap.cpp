/*
 * The heap of one allocator instance. Chunks carry boundary tags: a chunk's head word holds
 * its size, whether it is in use (CINUSE) and whether the chunk before it is (PINUSE); a free
 * chunk also repeats its size in the prev_foot word of the chunk after it, so neighbours can
 * be merged in constant time. Free chunks below 1 KB sit in 64 exact-size small bins; larger
 * ones in 32 bitwise tries ordered by size. The designated victim is the remainder of the last
 * split, used first for small requests; the top chunk borders the end of the newest segment.
 *
 * System memory comes in whole segments from the instance's SysAllocator. Each range it hands
 * out is a segment of its own (merged only with the segment holding top when it follows it
 * directly); a segment ends in a record chunk and fence posts. Top memory beyond the trim
 * threshold goes back from the end of the newest range, and segments that become wholly free
 * go back entirely.
 */
#include "memory/Heap.h"

#include "memory/SysAllocator.h"
#include "memory/WMMAssert.h"
#include "memory/WMMSanitizer.h"

#include <stdio.h>
#include <string.h>

namespace WMM {

// Laid over raw heap memory. In a used chunk the caller's bytes begin at fd and run on into the
// next chunk's prevFoot, so bookkeeping costs one word per block; fd and bk hold bin links just
// while the chunk is free.
struct Heap::Chunk {
    size_t prevFoot; // size of the previous chunk, when it is free
    size_t head; // size, in-use bits and instance id
    Chunk* fd;
    Chunk* bk;
};

// Must begin with the same four fields as Chunk, since free chunks are cast between the two. The
// extra fields fit because tree chunks are at least 1 KB. A null parent marks a chunk that hangs
// in a same-size ring without being a tree node itself.
struct Heap::TreeChunk {
    size_t prevFoot;
    size_t head;
    TreeChunk* fd;
    TreeChunk* bk;
    TreeChunk* child[2];
    TreeChunk* parent;
    uint32_t index;
};

namespace {

    typedef Heap::Chunk Chunk;
    typedef Heap::TreeChunk TreeChunk;
    typedef Heap::Segment Segment;

    const size_t kSizeTSize = sizeof(size_t);
    const size_t kSizeTBits = sizeof(size_t) * 8;
    const size_t kMaxSizeT = ~size_t(0);
    const size_t kAlignment = 2 * sizeof(void*);
    const size_t kAlignMask = kAlignment - 1;
    const size_t kChunkOverhead = kSizeTSize;
    // 32 bytes with 8-byte words: the least a free chunk needs for prevFoot, head and links. A
    // split must leave a remainder of at least this size, or the whole chunk is handed out.
    const size_t kMinChunkSize = (sizeof(Chunk) + kAlignMask) & ~kAlignMask;
    const size_t kMinRequest = kMinChunkSize - kChunkOverhead - 1;

    const size_t kPrevInUse = 1;
    const size_t kCurrentInUse = 2;
    const size_t kInUseBits = kPrevInUse | kCurrentInUse;
    const size_t kFlagBits = 7;
    const size_t kIdMask = size_t(0x3F) << Heap::s_instanceShift;
    // Sizes live below the id bits and above the three flag bits. With the id at bit 26 a chunk,
    // top included, must stay under 64 MB, or its size would spill into the instance id.
    const size_t kSizeMask = ((size_t(1) << Heap::s_instanceShift) - 1) & ~kFlagBits;
    const size_t kFencePostHead = kInUseBits | kSizeTSize;

    const unsigned kSmallBinShift = 4;
    const unsigned kSmallBinCount = 64;
    const unsigned kTreeBinShift = 10;
    static_assert(kAlignment == (size_t(1) << kSmallBinShift), "one small bin per alignment step");
    const size_t kMinLargeSize = size_t(1) << kTreeBinShift;
    const size_t kMaxSmallSize = kMinLargeSize - 1;
    const size_t kMaxSmallRequest = kMaxSmallSize - kAlignMask - kChunkOverhead;
    const unsigned kTreeBinCount = 32;

    const size_t kMaxReleaseCheckRate = 4095;
    const size_t kParameterMagic = 0x58585858;

    inline size_t alignOffset(const void* a)
    {
        size_t v = reinterpret_cast<size_t>(a);
        return (v & kAlignMask) ? ((kAlignment - (v & kAlignMask)) & kAlignMask) : 0;
    }

    // Adds the head word and rounds up to 16: 24 bytes give 32, and 25 give 48. A request near the
    // top of size_t would wrap, so callers reject oversized requests first.
    inline size_t padRequest(size_t request) { return (request + kChunkOverhead + kAlignMask) & ~kAlignMask; }
    inline size_t requestToSize(size_t request) { return request < kMinRequest ? kMinChunkSize : padRequest(request); }

    inline void* chunkToMem(const void* p) { return reinterpret_cast<char*>(const_cast<void*>(p)) + 2 * kSizeTSize; }
    inline Chunk* memToChunk(const void* mem) { return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(const_cast<void*>(mem)) - 2 * kSizeTSize); }
    inline Chunk* alignAsChunk(char* a) { return reinterpret_cast<Chunk*>(a + alignOffset(chunkToMem(a))); }

    const size_t kSegmentRecordSize = padRequest(sizeof(Segment));
    // Set aside behind top so that addSegment can later write the record chunk and fence posts
    // there, even when top itself is used up almost entirely.
    const size_t kTopFootSize = alignOffset(nullptr) + kSegmentRecordSize + kMinChunkSize;
    const size_t kSysAllocPadding = kTopFootSize + kAlignment;

    inline size_t chunkSize(const void* p) { return static_cast<const Chunk*>(p)->head & kSizeMask; }
    inline bool currentInUse(const void* p) { return static_cast<const Chunk*>(p)->head & kCurrentInUse; }
    inline bool prevInUse(const void* p) { return static_cast<const Chunk*>(p)->head & kPrevInUse; }
    // Neighbouring free chunks are merged, so the chunk before a free one is in use; PINUSE
    // without CINUSE is therefore the one pattern that means free.
    inline bool isInUse(const void* p) { return (static_cast<const Chunk*>(p)->head & kInUseBits) != kPrevInUse; }
    inline bool isFencePost(const Chunk* p) { return (p->head & ~kIdMask) == kFencePostHead; }
    inline void clearPrevInUse(Chunk* p) { p->head &= ~kPrevInUse; }

    template <typename T>
    inline T* chunkPlusOffset(const void* p, size_t s)
    {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<void*>(p)) + s);
    }
    inline Chunk* chunkPlus(const void* p, size_t s) { return chunkPlusOffset<Chunk>(p, s); }
    inline Chunk* chunkMinus(const void* p, size_t s) { return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(const_cast<void*>(p)) - s); }
    inline Chunk* nextChunk(const void* p) { return chunkPlus(p, chunkSize(p)); }
    inline bool nextPrevInUse(const void* p) { return nextChunk(p)->head & kPrevInUse; }
    inline void setFoot(Chunk* p, size_t s) { chunkPlus(p, s)->prevFoot = s; }

    inline bool okNext(const void* p, const void* n) { return p < n; }
    inline bool okPrevInUse(const Chunk* p) { return prevInUse(p); }

    inline bool isSmall(size_t s) { return (s >> kSmallBinShift) < kSmallBinCount; }
    inline unsigned smallIndex(size_t s) { return static_cast<unsigned>(s >> kSmallBinShift); }
    inline size_t smallIndexToSize(unsigned i) { return size_t(i) << kSmallBinShift; }

    // Bin maps: 64 bits for the small bins, 32 for the trees.
    inline uint32_t indexToBit(unsigned i) { return uint32_t(1) << i; }
    inline uint32_t leastBit(uint32_t x) { return x & (0 - x); }
    // Gives the bits above the lowest set bit: 0b0100 yields all bits from 0b1000 upwards, that
    // is, the bins larger than the one given.
    inline uint32_t leftBits(uint32_t x) { return (x << 1) | (0 - (x << 1)); }
    inline unsigned bitToIndex(uint32_t x) { return static_cast<unsigned>(__builtin_ctz(x)); }
    inline uint64_t smallIndexToBit(unsigned i) { return uint64_t(1) << i; }
    inline uint64_t leastBit64(uint64_t x) { return x & (0 - x); }
    inline uint64_t leftBits64(uint64_t x) { return (x << 1) | (0 - (x << 1)); }
    inline unsigned bitToIndex64(uint64_t x) { return static_cast<unsigned>(__builtin_ctzll(x)); }

    // Each power of two is split into two bins by the bit below its leading one. 2048 to 3071 go
    // to bin 2 and 3072 to 4095 to bin 3: for 3072, x is 3, k is 1 and bit 10 is set, giving 2 +
    // 1.
    inline unsigned treeIndex(size_t s)
    {
        size_t x = s >> kTreeBinShift;
        if (!x)
            return 0;
        if (x > 0xFFFF)
            return kTreeBinCount - 1;
        unsigned k = 31 - static_cast<unsigned>(__builtin_clz(static_cast<unsigned>(x)));
        return (k << 1) + static_cast<unsigned>((s >> (k + (kTreeBinShift - 1))) & 1);
    }

    inline unsigned leftShiftForTreeIndex(unsigned i)
    {
        // Moves the highest bit that can differ inside the bin to the top of the word. Bin 2
        // shifts by 54, which brings bit 9 to bit 63, so 2048 to 2559 branch to child 0 and 2560
        // to 3071 to child 1.
        return i == kTreeBinCount - 1 ? 0 : static_cast<unsigned>((kSizeTBits - 1) - ((i >> 1) + kTreeBinShift - 2));
    }

    inline size_t minSizeForTreeIndex(unsigned i)
    {
        return (size_t(1) << ((i >> 1) + kTreeBinShift)) | (size_t(i & 1) << ((i >> 1) + kTreeBinShift - 1));
    }

    inline TreeChunk* leftmostChild(const TreeChunk* t) { return t->child[0] ? t->child[0] : t->child[1]; }

    inline bool segmentHolds(const Segment* s, const void* a)
    {
        const char* c = static_cast<const char*>(a);
        return c >= s->base && c < s->base + s->size;
    }

#define WMM_RTCHECK(e) __builtin_expect(!!(e), 1)

#ifndef NDEBUG
#define WMM_HEAP_CHECK(call) (void)(call)
#else
#define WMM_HEAP_CHECK(call) ((void)0)
#endif

} // namespace

// Head-word writers: every one keeps the instance id in bits 26 to 31.

void Heap::setInUse(Chunk* p, size_t s)
{
    // Keeps the PINUSE bit already in p's head, for chunks whose predecessor may be free, and
    // tells the following chunk that p is used.
    p->head = (p->head & kPrevInUse) | s | kCurrentInUse | m_headBits;
    chunkPlus(p, s)->head |= kPrevInUse;
}

void Heap::setInUseAndPrevInUse(Chunk* p, size_t s)
{
    p->head = s | kInUseBits | m_headBits;
    chunkPlus(p, s)->head |= kPrevInUse;
}

void Heap::setSizeAndPrevInUseOfInUseChunk(Chunk* p, size_t s)
{
    // Leaves the following chunk alone, so the caller must write that chunk's head, with PINUSE
    // set, itself.
    p->head = s | kInUseBits | m_headBits;
}

void Heap::setSizeAndPrevInUseOfFreeChunk(Chunk* p, size_t s)
{
    p->head = s | kPrevInUse | m_headBits;
    setFoot(p, s);
}

void Heap::setFreeWithPrevInUse(Chunk* p, size_t s, Chunk* next)
{
    clearPrevInUse(next);
    setSizeAndPrevInUseOfFreeChunk(p, s);
}

void Heap::corruptionError() const
{
    WMM_REPORT("heap chunk list corrupted");
}

void Heap::usageError(const void*) const
{
    WMM_REPORT("(((char*)(p) >= (fm)->least_addr) && ((p)->head & (((size_t)2))))");
}

void Heap::setup(InstanceId id, SysAllocator* sysAllocator, size_t granularity)
{
    // Zeroing leaves the heap without bins, top or segment; the first systemAllocate builds them.
    // The granularity must be a power of two because sizes are rounded with a mask, and 1 or 2
    // fall back to 4096.
    memset(static_cast<void*>(this), 0, sizeof(*this));
    WMM_ASSERT(granularity && !(granularity & (granularity - 1)), "((mparams.granularity & (mparams.granularity-SIZE_T_ONE)) == 0)");
    m_granularity = granularity < 4 ? 4096 : granularity;
    m_sysAllocator = sysAllocator;
    m_headBits = static_cast<size_t>(id) << s_instanceShift;
    m_magic = kParameterMagic;
}

size_t Heap::usableSize(const void* mem)
{
    // One word less than the chunk: a 20-byte request gets a 32-byte chunk with 24 usable bytes.
    const Chunk* p = memToChunk(mem);
    return isInUse(p) ? chunkSize(p) - kChunkOverhead : 0;
}

// ---- Bins ----

void Heap::initBins()
{
    for (unsigned i = 0; i < s_smallBins; ++i) {
        Chunk* bin = smallBinAt(i);
        bin->fd = bin->bk = bin;
    }
}

void Heap::insertSmallChunk(Chunk* p, size_t s)
{
    unsigned i = smallIndex(s);
    Chunk* b = smallBinAt(i);
    Chunk* f = b;
    // The map bit decides whether a bin is empty. Removing the last chunk clears just the bit and
    // leaves the bin's links pointing at it, so with the bit clear f must stay at the bin and
    // b->fd must not be followed.
    if (!(m_smallMap & smallIndexToBit(i)))
        m_smallMap |= smallIndexToBit(i);
    else if (WMM_RTCHECK(okAddress(b->fd)))
        f = b->fd;
    else {
        corruptionError();
        return;
    }
    b->fd = p;
    f->bk = p;
    p->fd = f;
    p->bk = b;
    // A binned chunk keeps only its links addressable.
    if (s > sizeof(Chunk))
        poisonMemory(reinterpret_cast<char*>(p) + sizeof(Chunk), s - sizeof(Chunk));
}

void Heap::unlinkSmallChunk(Chunk* p, size_t s)
{
    unpoisonMemory(p, s);
    Chunk* f = p->fd;
    Chunk* b = p->bk;
    unsigned i = smallIndex(s);
    Chunk* bin = smallBinAt(i);
    // Each neighbour must point back at p before the links are changed; otherwise the list stays
    // as it is and the corruption is reported.
    if (!WMM_RTCHECK(f == bin || (okAddress(f) && f->bk == p))) {
        corruptionError();
        return;
    }
    if (b == f) {
        m_smallMap &= ~smallIndexToBit(i);
        return;
    }
    if (!WMM_RTCHECK(b == bin || (okAddress(b) && b->fd == p))) {
        corruptionError();
        return;
    }
    f->bk = b;
    b->fd = f;
}

void Heap::unlinkFirstSmallChunk(Chunk* b, Chunk* p, unsigned i)
{
    unpoisonMemory(p, smallIndexToSize(i));
    Chunk* f = p->fd;
    if (b == f) {
        m_smallMap &= ~smallIndexToBit(i);
        return;
    }
    if (!WMM_RTCHECK(okAddress(f) && f->bk == p)) {
        corruptionError();
        return;
    }
    f->bk = b;
    b->fd = f;
}

void Heap::replaceDesignatedVictim(Chunk* p, size_t s)
{
    // The old victim can go straight to a small bin because callers come here after nb > m_dvSize
    // with nb below 1 KB, so the victim is below 1 KB too. A new caller must keep to that.
    if (m_dvSize)
        insertSmallChunk(m_dv, m_dvSize);
    m_dvSize = s;
    m_dv = p;
}

void Heap::insertLargeChunk(TreeChunk* x, size_t s)
{
    poisonMemory(reinterpret_cast<char*>(x) + sizeof(TreeChunk), s - sizeof(TreeChunk));
    unsigned i = treeIndex(s);
    TreeChunk** h = treeBinAt(i);
    x->index = i;
    x->child[0] = x->child[1] = nullptr;
    if (!(m_treeMap & indexToBit(i))) {
        m_treeMap |= indexToBit(i);
        *h = x;
        // The root's parent points at the bin slot itself, since a null parent would mark it as a
        // mere ring member and make unlinkLargeChunk skip the tree repair.
        x->parent = reinterpret_cast<TreeChunk*>(h);
        x->fd = x->bk = x;
        return;
    }
    TreeChunk* t = *h;
    size_t k = s << leftShiftForTreeIndex(i);
    for (;;) {
        // Each level uses up one more bit of the size to choose the child, so a node's own size
        // does not order it against its descendants; what holds is that all sizes under child 0
        // are smaller than all sizes under child 1.
        if (chunkSize(t) != s) {
            TreeChunk** c = &t->child[(k >> (kSizeTBits - 1)) & 1];
            k <<= 1;
            if (*c)
                t = *c;
            else if (WMM_RTCHECK(okAddress(c))) {
                *c = x;
                x->parent = t;
                x->fd = x->bk = x;
                return;
            } else {
                corruptionError();
                return;
            }
        } else {
            TreeChunk* f = t->fd;
            if (!WMM_RTCHECK(okAddress(t) && okAddress(f))) {
                corruptionError();
                return;
            }
            // Same size as t: x joins t's ring between t and f and gets no place in the tree,
            // which keeps one node per size.
            t->fd = f->bk = x;
            x->fd = f;
            x->bk = t;
            x->parent = nullptr;
            return;
        }
    }
}

void Heap::unlinkLargeChunk(TreeChunk* x)
{
    unpoisonMemory(x, chunkSize(x));
    TreeChunk* xp = x->parent;
    TreeChunk* r;
    // With others of the same size in the ring, a ring member takes x's place. Otherwise any leaf
    // below x may do so, since it shares the size bits that led to x; the loop follows child 1
    // first and rp remembers the slot to clear.
    if (x->bk != x) {
        TreeChunk* f = x->fd;
        r = x->bk;
        if (!WMM_RTCHECK(okAddress(f) && f->bk == x && r->fd == x)) {
            corruptionError();
            return;
        }
        f->bk = r;
        r->fd = f;
    } else {
        TreeChunk** rp;
        if ((r = *(rp = &x->child[1])) || (r = *(rp = &x->child[0]))) {
            TreeChunk** cp;
            while (*(cp = &r->child[1]) || *(cp = &r->child[0]))
                r = *(rp = cp);
            if (!WMM_RTCHECK(okAddress(rp))) {
                corruptionError();
                return;
            }
            *rp = nullptr;
        }
    }
    if (!xp)
        return;
    TreeChunk** h = treeBinAt(x->index);
    if (x == *h) {
        if (!(*h = r))
            m_treeMap &= ~indexToBit(x->index);
    } else if (WMM_RTCHECK(okAddress(xp))) {
        if (xp->child[0] == x)
            xp->child[0] = r;
        else
            xp->child[1] = r;
    } else {
        corruptionError();
        return;
    }
    if (!r)
        return;
    if (!WMM_RTCHECK(okAddress(r))) {
        corruptionError();
        return;
    }
    r->parent = xp;
    // If the leaf r was a direct child of x, clearing *rp has emptied that slot already, so r is
    // never made its own child.
    if (TreeChunk* c0 = x->child[0]) {
        if (!WMM_RTCHECK(okAddress(c0))) {
            corruptionError();
            return;
        }
        r->child[0] = c0;
        c0->parent = r;
    }
    if (TreeChunk* c1 = x->child[1]) {
        if (!WMM_RTCHECK(okAddress(c1))) {
            corruptionError();
            return;
        }
        r->child[1] = c1;
        c1->parent = r;
    }
}

void Heap::insertChunk(Chunk* p, size_t s)
{
    if (isSmall(s))
        insertSmallChunk(p, s);
    else
        insertLargeChunk(reinterpret_cast<TreeChunk*>(p), s);
}

void Heap::unlinkChunk(Chunk* p, size_t s)
{
    if (isSmall(s))
        unlinkSmallChunk(p, s);
    else
        unlinkLargeChunk(reinterpret_cast<TreeChunk*>(p));
}

// ---- Segments and system memory ----

char* Heap::moreCore(ptrdiff_t bytes)
{
    // Positive values fetch new memory, zero asks for the end of the newest range and negative
    // values cut bytes off that end. After a cut the returned end shows whether memory really went
    // back.
    if (bytes > 0)
        return static_cast<char*>(m_sysAllocator->allocate(static_cast<size_t>(bytes), true));
    char* end = static_cast<char*>(m_sysAllocator->currentEnd());
    if (!bytes)
        return end;
    size_t release = static_cast<size_t>(-bytes);
    m_sysAllocator->release(end - release, release, true);
    return static_cast<char*>(m_sysAllocator->currentEnd());
}

void Heap::initTop(Chunk* p, size_t psize)
{
    size_t offset = alignOffset(chunkToMem(p));
    p = chunkPlus(p, offset);
    psize -= offset;
    m_top = p;
    m_topSize = psize;
    p->head = psize | kPrevInUse | m_headBits;
    // The foot behind top carries a size but neither in-use bit: PINUSE is clear because top is
    // free. The trim check is set to one granularity again here, which also re-arms trimming after
    // trim has switched it off.
    chunkPlus(p, psize)->head = kTopFootSize | m_headBits;
    m_trimCheck = m_granularity;
}

Segment* Heap::segmentHolding(const char* address)
{
    for (Segment* sp = &m_seg; sp; sp = sp->next) {
        if (segmentHolds(sp, address))
            return sp;
    }
    return nullptr;
}

const Segment* Heap::segmentHolding(const char* address) const
{
    return const_cast<Heap*>(this)->segmentHolding(address);
}

// Starts a new segment for top; the old top's tail becomes the old segment's record chunk
// and fence posts, and the rest of the old top goes to a bin.
void Heap::addSegment(char* base, size_t size)
{
    char* oldTop = reinterpret_cast<char*>(m_top);
    Segment* oldSegment = segmentHolding(oldTop);
    char* oldEnd = oldSegment->base + oldSegment->size;
    char* rawRecord = oldEnd - (kSegmentRecordSize + 4 * kSizeTSize + kAlignMask);
    char* alignedRecord = rawRecord + alignOffset(chunkToMem(rawRecord));
    // If less than a minimum chunk of the old top would be left before the record, the record
    // starts at the old top itself, because a smaller leftover could not be binned.
    char* recordChunk = alignedRecord < oldTop + kMinChunkSize ? oldTop : alignedRecord;
    Chunk* sp = reinterpret_cast<Chunk*>(recordChunk);
    Segment* ss = static_cast<Segment*>(chunkToMem(sp));
    Chunk* p = chunkPlus(sp, kSegmentRecordSize);

    initTop(reinterpret_cast<Chunk*>(base), size - kTopFootSize);

    setSizeAndPrevInUseOfInUseChunk(sp, kSegmentRecordSize);
    *ss = m_seg;
    // m_seg describes the newest segment, so its former contents were just saved in the record
    // chunk at the end of the older memory, and next links to that copy. The list thus runs from
    // newest to oldest.
    m_seg.base = base;
    m_seg.size = size;
    m_seg.next = ss;

    int fences = 0;
    // Writes one-word chunks marked in use up to the end of the segment. They stop merging from
    // running past it and end the heap walks.
    for (;;) {
        Chunk* next = chunkPlus(p, kSizeTSize);
        p->head = kFencePostHead | m_headBits;
        ++fences;
        if (reinterpret_cast<char*>(&next->head) < oldEnd)
            p = next;
        else
            break;
    }
    WMM_ASSERT(fences >= 2, "nfences >= 2");

    if (recordChunk != oldTop) {
        Chunk* q = reinterpret_cast<Chunk*>(oldTop);
        size_t psize = static_cast<size_t>(recordChunk - oldTop);
        Chunk* tn = chunkPlus(q, psize);
        setFreeWithPrevInUse(q, psize, tn);
        insertChunk(q, psize);
    }
}

void* Heap::systemAllocate(size_t nb)
{
    // Room is added for the foot and alignment, then the sum is rounded up: with 64 KB granularity
    // a 70,000-byte chunk takes 131,072 bytes. If the sum wraps, asize comes out no larger than nb
    // and the request fails.
    size_t asize = (nb + kSysAllocPadding + m_granularity - 1) & ~(m_granularity - 1);
    if (asize <= nb)
        return nullptr;
    char* base = moreCore(static_cast<ptrdiff_t>(asize));
    if (!base)
        return nullptr;

    m_footprint += asize;
    if (m_footprint > m_maxFootprint)
        m_maxFootprint = m_footprint;

    if (!isInitialized()) {
        m_seg.base = m_leastAddr = base;
        m_seg.size = asize;
        m_releaseChecks = kMaxReleaseCheckRate;
        initBins();
        initTop(reinterpret_cast<Chunk*>(base), asize - kTopFootSize);
    } else {
        // Top can grow in place when the new range starts exactly where the segment holding top
        // ends. Adjacency to an older segment is not used, since that one already ends in a record
        // and fence posts.
        Segment* sp = &m_seg;
        while (sp && base != sp->base + sp->size)
            sp = sp->next;
        if (sp && segmentHolds(sp, m_top)) {
            sp->size += asize;
            initTop(m_top, m_topSize + asize);
        } else {
            if (base < m_leastAddr)
                m_leastAddr = base;
            addSegment(base, asize);
        }
    }

    // Equality fails too: top has to keep a non-zero size after the cut.
    if (nb >= m_topSize)
        return nullptr;
    size_t rsize = m_topSize -= nb;
    Chunk* p = m_top;
    Chunk* r = m_top = chunkPlus(p, nb);
    r->head = rsize | kPrevInUse | m_headBits;
    setSizeAndPrevInUseOfInUseChunk(p, nb);
    WMM_HEAP_CHECK(checkTopChunk(m_top));
    WMM_HEAP_CHECK(checkMallocedChunk(chunkToMem(p), nb));
    return chunkToMem(p);
}

// Gives back every segment but the newest whose whole space is one free chunk.
size_t Heap::releaseUnusedSegments()
{
    size_t released = 0;
    size_t segments = 0;
    Segment* pred = &m_seg;
    Segment* sp = pred->next;
    while (sp) {
        char* base = sp->base;
        size_t size = sp->size;
        Segment* next = sp->next;
        ++segments;
        Chunk* p = alignAsChunk(base);
        size_t psize = chunkSize(p);
        if (!isInUse(p) && reinterpret_cast<char*>(p) + psize >= base + size - kTopFootSize) {
            // The victim is in no bin, so it is dropped by clearing its fields instead of being
            // unlinked.
            if (p == m_dv) {
                m_dv = nullptr;
                m_dvSize = 0;
            } else
                unlinkLargeChunk(reinterpret_cast<TreeChunk*>(p));
            // The record of `sp` lives inside the memory being released.
            pred->next = next;
            m_sysAllocator->release(base, size, true);
            released += size;
            m_footprint -= size;
            sp = pred;
        }
        pred = sp;
        sp = next;
    }
    // Restarts the countdown that disposeChunk runs on large frees, so this scan is repeated after
    // 4095 of them, or after as many as there were segments if that is more.
    m_releaseChecks = segments > kMaxReleaseCheckRate ? segments : kMaxReleaseCheckRate;
    return released;
}

bool Heap::trim(size_t pad)
{
    if (!isLive() || !isInitialized() || pad >= s_maxRequest)
        return false;
    size_t released = 0;
    pad += kTopFootSize;
    if (m_topSize > pad) {
        size_t unit = m_granularity;
        // Whole units beyond the pad are released, less one: with a 65,536-byte unit and 200,000
        // bytes to spare, the division gives 4, so 3 units or 196,608 bytes go and 3,392 stay on
        // top of the pad. The result is below the surplus, so top cannot be emptied.
        size_t extra = ((m_topSize - pad + (unit - 1)) / unit - 1) * unit;
        Segment* sp = segmentHolding(reinterpret_cast<char*>(m_top));
        if (extra && sp) {
            char* oldBreak = moreCore(0);
            // Only the newest range can shrink from its end.
            if (oldBreak == sp->base + sp->size) {
                moreCore(-static_cast<ptrdiff_t>(extra));
                // Asks for the end again: the amount given back is measured by how far it moved,
                // so a refused release counts as nothing.
                char* newBreak = moreCore(0);
                if (newBreak < oldBreak)
                    released = static_cast<size_t>(oldBreak - newBreak);
            }
        }
        if (released) {
            sp->size -= released;
            m_footprint -= released;
            initTop(m_top, m_topSize - released);
            WMM_HEAP_CHECK(checkTopChunk(m_top));
        }
    }
    released += releaseUnusedSegments();
    // Nothing could be given back, so trimming on each free would be wasted work; the limit is
    // lifted out of reach until initTop sets it again.
    if (!released && m_topSize > m_trimCheck)
        m_trimCheck = kMaxSizeT;
    return released;
}

// ---- Allocation ----

void* Heap::mallocLargeFromTree(size_t nb)
{
    TreeChunk* v = nullptr;
    // As an unsigned value, 0 - nb exceeds any real remainder, so the first fitting chunk is
    // accepted. A chunk smaller than nb wraps to something larger still and is rejected: for nb
    // 1104 and a chunk of 1024, trem is 1024 above the starting rsize.
    size_t rsize = 0 - nb;
    TreeChunk* t;
    unsigned idx = treeIndex(nb);
    if ((t = *treeBinAt(idx))) {
        // Walk down the trie by the bits of nb, remembering the rightmost subtree not taken.
        size_t sizeBits = nb << leftShiftForTreeIndex(idx);
        TreeChunk* rst = nullptr;
        for (;;) {
            size_t trem = chunkSize(t) - nb;
            if (trem < rsize) {
                v = t;
                if (!(rsize = trem))
                    break;
            }
            TreeChunk* rt = t->child[1];
            t = t->child[(sizeBits >> (kSizeTBits - 1)) & 1];
            // Sizes in a right subtree passed over are all above nb, and the last one passed is
            // the closest to it. If the path runs out, the search goes on there.
            if (rt && rt != t)
                rst = rt;
            if (!t) {
                t = rst;
                break;
            }
            sizeBits <<= 1;
        }
    }
    // Nothing in nb's own bin fits: take the next non-empty larger bin, where every chunk is big
    // enough.
    if (!t && !v) {
        uint32_t left = leftBits(indexToBit(idx)) & m_treeMap;
        if (left)
            t = *treeBinAt(bitToIndex(leastBit(left)));
    }
    // The smallest size of a subtree lies somewhere on its leftmost path, child 0 or else child 1,
    // so comparing the nodes on that path finds the best fit.
    while (t) {
        size_t trem = chunkSize(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
        t = leftmostChild(t);
    }
    // Use the designated victim instead when it fits better.
    if (!v || rsize >= m_dvSize - nb)
        return nullptr;
    // When the victim is smaller than nb, m_dvSize - nb wraps to a huge value and the tree chunk
    // wins. Passing false sends the remainder to a bin, so the victim kept for small requests is
    // not displaced.
    return takeTreeChunk(v, nb, rsize, false);
}

void* Heap::mallocSmallFromTree(size_t nb)
{
    // The caller has checked that m_treeMap is not zero, which __builtin_ctz needs. Every tree
    // chunk is at least 1 KB and nb is below that, so the subtractions cannot wrap.
    TreeChunk* t = *treeBinAt(bitToIndex(leastBit(m_treeMap)));
    TreeChunk* v = t;
    size_t rsize = chunkSize(t) - nb;
    while ((t = leftmostChild(t))) {
        size_t trem = chunkSize(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
    }
    return takeTreeChunk(v, nb, rsize, true);
}

// Takes nb bytes from the tree chunk v, which is rsize bytes larger; a remainder that can be a
// chunk becomes the designated victim or goes back to the bins.
void* Heap::takeTreeChunk(TreeChunk* v, size_t nb, size_t rsize, bool remainderBecomesVictim)
{
    Chunk* r = chunkPlus(v, nb);
    if (!WMM_RTCHECK(okAddress(v) && okNext(v, r))) {
        corruptionError();
        return nullptr;
    }
    unlinkLargeChunk(v);
    Chunk* vc = reinterpret_cast<Chunk*>(v);
    // A remainder under 32 bytes could not hold its links, so the block gets it too: nb 1040 from
    // a 1056-byte chunk hands out all 1056.
    if (rsize < kMinChunkSize)
        setInUseAndPrevInUse(vc, rsize + nb);
    else {
        setSizeAndPrevInUseOfInUseChunk(vc, nb);
        setSizeAndPrevInUseOfFreeChunk(r, rsize);
        if (remainderBecomesVictim)
            replaceDesignatedVictim(r, rsize);
        else
            insertChunk(r, rsize);
    }
    return chunkToMem(v);
}

void* Heap::mallocChunk(size_t nb)
{
    // Small requests try a near-exact bin first and turn to larger bins and the trees when the
    // victim is too small; large ones start with the trees. What none of these can serve goes to
    // the victim, then top, then new system memory.
    if (nb <= kMaxSmallSize) {
        unsigned idx = smallIndex(nb);
        uint64_t smallBits = m_smallMap >> idx;
        // Looks at two bins at once. For nb 48 idx is 3; if bin 3 is empty but bin 4 is not,
        // ~smallBits & 1 adds one and a 64-byte chunk is used whole, as the 16 spare bytes could
        // not form a chunk.
        if (smallBits & 0x3) {
            // An exact fit, or one bin up.
            idx += ~smallBits & 1;
            Chunk* b = smallBinAt(idx);
            Chunk* p = b->fd;
            unlinkFirstSmallChunk(b, p, idx);
            setInUseAndPrevInUse(p, smallIndexToSize(idx));
            WMM_HEAP_CHECK(checkMallocedChunk(chunkToMem(p), nb));
            return chunkToMem(p);
        }
        if (nb > m_dvSize) {
            if (smallBits) {
                // The smallest non-empty larger bin; its remainder becomes the victim.
                uint64_t left = (smallBits << idx) & leftBits64(smallIndexToBit(idx));
                // smallBits is non-zero with its two lowest bits clear here, so left is not zero,
                // as __builtin_ctzll needs. For nb 48 with bins 7 and 9 filled, bin 7 gives 112
                // bytes and the remainder is 64.
                unsigned i = bitToIndex64(leastBit64(left));
                Chunk* b = smallBinAt(i);
                Chunk* p = b->fd;
                unlinkFirstSmallChunk(b, p, i);
                size_t rsize = smallIndexToSize(i) - nb;
                if (rsize < kMinChunkSize)
                    setInUseAndPrevInUse(p, smallIndexToSize(i));
                else {
                    setSizeAndPrevInUseOfInUseChunk(p, nb);
                    Chunk* r = chunkPlus(p, nb);
                    setSizeAndPrevInUseOfFreeChunk(r, rsize);
                    replaceDesignatedVictim(r, rsize);
                }
                WMM_HEAP_CHECK(checkMallocedChunk(chunkToMem(p), nb));
                return chunkToMem(p);
            }
            if (m_treeMap) {
                if (void* mem = mallocSmallFromTree(nb))
                    return mem;
            }
        }
    } else if (m_treeMap) {
        if (void* mem = mallocLargeFromTree(nb))
            return mem;
    }

    if (nb <= m_dvSize) {
        size_t rsize = m_dvSize - nb;
        Chunk* p = m_dv;
        // Cutting from the front keeps the remainder as victim, so a run of small requests is
        // served from adjacent memory.
        if (rsize >= kMinChunkSize) {
            Chunk* r = m_dv = chunkPlus(p, nb);
            m_dvSize = rsize;
            setSizeAndPrevInUseOfFreeChunk(r, rsize);
            setSizeAndPrevInUseOfInUseChunk(p, nb);
        } else {
            size_t dvs = m_dvSize;
            m_dvSize = 0;
            m_dv = nullptr;
            setInUseAndPrevInUse(p, dvs);
        }
        WMM_HEAP_CHECK(checkMallocedChunk(chunkToMem(p), nb));
        return chunkToMem(p);
    }
    if (nb < m_topSize) {
        size_t rsize = m_topSize -= nb;
        Chunk* p = m_top;
        Chunk* r = m_top = chunkPlus(p, nb);
        r->head = rsize | kPrevInUse | m_headBits;
        setSizeAndPrevInUseOfInUseChunk(p, nb);
        WMM_HEAP_CHECK(checkTopChunk(m_top));
        WMM_HEAP_CHECK(checkMallocedChunk(chunkToMem(p), nb));
        return chunkToMem(p);
    }
    return systemAllocate(nb);
}

void* Heap::allocate(size_t bytes)
{
    if (bytes >= s_maxRequest)
        return nullptr;
    size_t nb = bytes <= kMaxSmallRequest ? requestToSize(bytes) : padRequest(bytes);
    return mallocChunk(nb);
}

void* Heap::allocateZeroed(size_t count, size_t size)
{
    size_t request = 0;
    if (count) {
        // The division is skipped while both factors are below 65,536, because their product then
        // cannot overflow. A zero count leaves request at 0 and still asks for a minimum chunk.
        request = count * size;
        // An overflowing product becomes an impossible request.
        if (((count | size) & ~size_t(0xFFFF)) && request / count != size)
            request = kMaxSizeT;
    }
    void* mem = allocate(request);
    if (mem)
        memset(mem, 0, chunkSize(memToChunk(mem)) - kChunkOverhead);
    return mem;
}

void* Heap::allocateAligned(size_t alignment, size_t bytes)
{
    if (alignment <= kAlignment)
        return allocate(bytes);
    if (alignment < kMinChunkSize)
        alignment = kMinChunkSize;
    if (alignment & (alignment - 1)) {
        size_t a = kAlignment << 1;
        while (a < alignment)
            a <<= 1;
        alignment = a;
    }
    if (bytes >= s_maxRequest - alignment)
        return nullptr;
    size_t nb = requestToSize(bytes);
    // Asks for enough extra that an aligned address exists even after skipping ahead to leave a
    // leading chunk of at least 32 bytes.
    size_t request = nb + alignment + kMinChunkSize - kChunkOverhead;
    void* mem = allocate(request);
    if (!mem)
        return nullptr;
    Chunk* p = memToChunk(mem);
    if (reinterpret_cast<size_t>(mem) & (alignment - 1)) {
        // Find an aligned spot with room for a leading free chunk before it.
        size_t alignedMem = (reinterpret_cast<size_t>(mem) + alignment - 1) & (0 - alignment);
        char* br = reinterpret_cast<char*>(memToChunk(reinterpret_cast<void*>(alignedMem)));
        // The piece before the aligned spot must be able to stand as a chunk. For alignment 64 and
        // mem ending in 0x30, p ends in 0x20 and br in 0x30; a lead of 16 is too small, so pos
        // moves on by 64 to 0x70 and the block starts at 0x80.
        char* pos = static_cast<size_t>(br - reinterpret_cast<char*>(p)) >= kMinChunkSize ? br : br + alignment;
        Chunk* newp = reinterpret_cast<Chunk*>(pos);
        size_t leadSize = static_cast<size_t>(pos - reinterpret_cast<char*>(p));
        size_t newSize = chunkSize(p) - leadSize;
        // Both pieces get valid used-chunk heads first, because newp's head is still whatever lay
        // in the block and disposeChunk reads the flags of the chunk after the one it frees.
        setInUse(newp, newSize);
        setInUse(p, leadSize);
        disposeChunk(p, leadSize);
        p = newp;
    }
    size_t size = chunkSize(p);
    if (size > nb + kMinChunkSize) {
        size_t remainderSize = size - nb;
        Chunk* remainder = chunkPlus(p, nb);
        setInUse(p, nb);
        setInUse(remainder, remainderSize);
        disposeChunk(remainder, remainderSize);
    }
    WMM_HEAP_CHECK(checkInUseChunk(p));
    return chunkToMem(p);
}

// ---- Freeing ----

// Merges a chunk that is no longer used with its free neighbours and bins the result.
void Heap::disposeChunk(Chunk* p, size_t psize)
{
    Chunk* next = chunkPlus(p, psize);
    // prevFoot is valid just while PINUSE is clear. The chunk before is taken out of its bin
    // because its size, and with it its bin, changes.
    if (!prevInUse(p)) {
        size_t prevSize = p->prevFoot;
        Chunk* prev = chunkMinus(p, prevSize);
        psize += prevSize;
        p = prev;
        if (!WMM_RTCHECK(okAddress(prev))) {
            corruptionError();
            return;
        }
        if (p != m_dv)
            unlinkChunk(p, prevSize);
        else if ((next->head & kInUseBits) == kInUseBits) {
            m_dvSize = psize;
            setFreeWithPrevInUse(p, psize, next);
            return;
        }
    }
    if (!WMM_RTCHECK(okAddress(next))) {
        corruptionError();
        return;
    }
    if (!currentInUse(next)) {
        // Top absorbs the chunk and is never binned. If p is the victim here, it was merged in
        // from the front and has become part of top, so the heap has no victim left.
        if (next == m_top) {
            size_t tsize = m_topSize += psize;
            m_top = p;
            p->head = tsize | kPrevInUse | m_headBits;
            if (p == m_dv) {
                m_dv = nullptr;
                m_dvSize = 0;
            }
            return;
        }
        if (next == m_dv) {
            size_t dsize = m_dvSize += psize;
            m_dv = p;
            setSizeAndPrevInUseOfFreeChunk(p, dsize);
            return;
        }
        size_t nsize = chunkSize(next);
        psize += nsize;
        unlinkChunk(next, nsize);
        setSizeAndPrevInUseOfFreeChunk(p, psize);
        // Here the victim was merged in front and a binned chunk behind; it stays the victim and
        // out of the bins.
        if (p == m_dv) {
            m_dvSize = psize;
            return;
        }
    } else
        setFreeWithPrevInUse(p, psize, next);
    // Tried before binning, while p is in no list, so a whole segment can go back without
    // unlinking anything.
    if (!isSmall(psize) && releaseIfWholeSegment(p, psize))
        return;
    insertChunk(p, psize);
    if (!isSmall(psize) && !--m_releaseChecks)
        releaseUnusedSegments();
    WMM_HEAP_CHECK(checkFreeChunk(p));
}

// A free chunk that runs from a segment's start to its record chunk is the whole segment:
// the segment goes back to the segment allocator at once.
bool Heap::releaseIfWholeSegment(Chunk* p, size_t psize)
{
    // A chunk of record size followed by a fence post shows that p reaches the end of a segment.
    // The segment's base must also lead to p, and the record must be found in the list, before
    // anything is released.
    Chunk* record = chunkPlus(p, psize);
    if ((record->head & kSizeMask) != kSegmentRecordSize || !isFencePost(chunkPlus(record, kSegmentRecordSize)))
        return false;
    Segment* segment = static_cast<Segment*>(chunkToMem(record));
    if (alignAsChunk(segment->base) != p)
        return false;
    // The list is singly linked, so the predecessor is searched from m_seg, which itself is never
    // released here.
    Segment* pred = &m_seg;
    while (pred->next && pred->next != segment)
        pred = pred->next;
    if (pred->next != segment)
        return false;
    // The record lives inside the memory being released.
    pred->next = segment->next;
    char* base = segment->base;
    size_t size = segment->size;
    m_footprint -= size;
    m_sysAllocator->release(base, size, true);
    return true;
}

void Heap::deallocate(void* mem)
{
    if (!mem)
        return;
    Chunk* p = memToChunk(mem);
    // A block whose CINUSE bit is clear is reported and left untouched, which keeps a free chunk
    // from being linked a second time.
    if (!WMM_RTCHECK(isLive() && okAddress(p) && currentInUse(p))) {
        usageError(mem);
        return;
    }
    WMM_HEAP_CHECK(checkInUseChunk(p));
    size_t psize = chunkSize(p);
    Chunk* next = chunkPlus(p, psize);
    // The chunk after a used one must say PINUSE; if it does not, the size in p's head cannot be
    // relied on for merging.
    if (!WMM_RTCHECK(okNext(p, next) && okPrevInUse(next))) {
        usageError(mem);
        return;
    }
    disposeChunk(p, psize);
    if (m_topSize > m_trimCheck)
        trim(0);
}

// ---- Resizing ----

// Resizes a valid in-use chunk in place when it, its successor, top or the victim leave room;
// null otherwise.
Heap::Chunk* Heap::tryReallocChunk(Chunk* p, size_t nb)
{
    // A null result leaves p and its neighbours unchanged, so reallocate can still copy from it.
    size_t oldSize = chunkSize(p);
    Chunk* next = chunkPlus(p, oldSize);
    if (oldSize >= nb) {
        // Shrinking 96 to 48 frees 48 bytes, while 96 to 80 keeps all 96, as 16 bytes cannot form
        // a chunk.
        size_t rsize = oldSize - nb;
        if (rsize >= kMinChunkSize) {
            Chunk* r = chunkPlus(p, nb);
            setInUse(p, nb);
            setInUse(r, rsize);
            disposeChunk(r, rsize);
        }
        return p;
    }
    if (next == m_top) {
        // Equality fails because top must keep a non-zero size; the victim below may be used up
        // entirely, so its test allows equality.
        if (oldSize + m_topSize <= nb)
            return nullptr;
        size_t newTopSize = oldSize + m_topSize - nb;
        Chunk* newTop = chunkPlus(p, nb);
        setInUse(p, nb);
        newTop->head = newTopSize | kPrevInUse | m_headBits;
        m_top = newTop;
        m_topSize = newTopSize;
        return p;
    }
    if (next == m_dv) {
        size_t dvs = m_dvSize;
        if (oldSize + dvs < nb)
            return nullptr;
        size_t dsize = oldSize + dvs - nb;
        if (dsize >= kMinChunkSize) {
            Chunk* r = chunkPlus(p, nb);
            Chunk* n = chunkPlus(r, dsize);
            setInUse(p, nb);
            setSizeAndPrevInUseOfFreeChunk(r, dsize);
            clearPrevInUse(n);
            m_dvSize = dsize;
            m_dv = r;
        } else {
            setInUse(p, oldSize + dvs);
            m_dvSize = 0;
            m_dv = nullptr;
        }
        return p;
    }
    if (currentInUse(next))
        return nullptr;
    size_t nextSize = chunkSize(next);
    if (oldSize + nextSize < nb)
        return nullptr;
    size_t rsize = oldSize + nextSize - nb;
    unlinkChunk(next, nextSize);
    if (rsize < kMinChunkSize)
        setInUse(p, oldSize + nextSize);
    else {
        Chunk* r = chunkPlus(p, nb);
        setInUse(p, nb);
        setInUse(r, rsize);
        disposeChunk(r, rsize);
    }
    return p;
}

void* Heap::reallocate(void* mem, size_t bytes)
{
    if (!mem)
        return allocate(bytes);
    if (bytes >= s_maxRequest)
        return nullptr;
    Chunk* oldp = memToChunk(mem);
    if (!WMM_RTCHECK(isLive() && okAddress(oldp) && currentInUse(oldp))) {
        usageError(mem);
        return nullptr;
    }
    Chunk* next = nextChunk(oldp);
    if (!WMM_RTCHECK(okNext(oldp, next) && okPrevInUse(next))) {
        usageError(mem);
        return nullptr;
    }
    // A size of 0 shrinks the block to the minimum chunk instead of freeing it.
    size_t nb = requestToSize(bytes);
    if (Chunk* newp = tryReallocChunk(oldp, nb)) {
        WMM_HEAP_CHECK(checkInUseChunk(newp));
        return chunkToMem(newp);
    }
    // Moving is the last resort. On failure null is returned and the old block stays valid, so the
    // caller still owns it; it is freed after the copy.
    void* newMem = allocate(bytes);
    if (!newMem)
        return nullptr;
    size_t oldCapacity = chunkSize(oldp) - kChunkOverhead;
    memcpy(newMem, mem, oldCapacity < bytes ? oldCapacity : bytes);
    deallocate(mem);
    return newMem;
}

// ---- Queries ----

size_t Heap::freeBytes(size_t limit, size_t* largest) const
{
    if (largest)
        *largest = 0;
    if (!isLive() || !isInitialized())
        return 0;
    size_t sum = m_topSize + kTopFootSize;
    if (largest)
        *largest = m_topSize;
    // The walk stops once limit is reached, so the sum may fall short of the true total and
    // largest may miss later chunks.
    for (const Segment* s = &m_seg; s && sum < limit; s = s->next) {
        const Chunk* q = alignAsChunk(s->base);
        // Top is already in the sum, and a fence post marks the end of an older segment, so both
        // end the walk.
        while (segmentHolds(s, q) && q != m_top && !isFencePost(q) && sum < limit) {
            if (!isInUse(q)) {
                size_t size = chunkSize(q);
                sum += size;
                if (largest && size > *largest)
                    *largest = size;
            }
            q = nextChunk(q);
        }
    }
    return sum;
}

HeapInfo Heap::info() const
{
    HeapInfo result;
    memset(&result, 0, sizeof(result));
    if (!isLive() || !isInitialized())
        return result;
    size_t freeChunks = 1;
    size_t sum = m_topSize + kTopFootSize;
    for (const Segment* s = &m_seg; s; s = s->next) {
        const Chunk* q = alignAsChunk(s->base);
        while (segmentHolds(s, q) && q != m_top && !isFencePost(q)) {
            if (!isInUse(q)) {
                sum += chunkSize(q);
                ++freeChunks;
            }
            q = nextChunk(q);
        }
    }
    result.arena = m_footprint;
    result.ordblks = freeChunks;
    result.usmblks = m_maxFootprint;
    // Computed as the rest, so segment records and fence posts count as used.
    result.uordblks = m_footprint - sum;
    result.fordblks = sum;
    result.keepcost = m_topSize;
    return result;
}

void Heap::printStats() const
{
    HeapInfo i = info();
    fprintf(stderr, "max system bytes = %10lu\n", static_cast<unsigned long>(i.usmblks));
    fprintf(stderr, "system bytes     = %10lu\n", static_cast<unsigned long>(i.arena));
    fprintf(stderr, "in use bytes     = %10lu\n", static_cast<unsigned long>(i.uordblks));
}

// ---- Consistency checks ----

#define WMM_CHECK(condition, text) \
    do {                           \
        if (!(condition)) {        \
            WMM_REPORT(text);      \
            ++failures;            \
        }                          \
    } while (0)

// Each check returns its number of failures, and WMM_CHECK reports and counts without stopping, so
// one call can list several broken rules. The macro needs a local variable named failures.
unsigned Heap::checkAnyChunk(const Chunk* p) const
{
    unsigned failures = 0;
    WMM_CHECK(!alignOffset(chunkToMem(p)) || isFencePost(p), "(is_aligned(chunk2mem(p))) || (p->head == FENCEPOST_HEAD)");
    WMM_CHECK(okAddress(p), "ok_address(m, p)");
    WMM_CHECK((p->head & kIdMask) == m_headBits, "instance id of the chunk head word");
    return failures;
}

unsigned Heap::checkTopChunk(const Chunk* p) const
{
    unsigned failures = 0;
    const Segment* sp = segmentHolding(reinterpret_cast<const char*>(p));
    size_t sz = p->head & kSizeMask;
    WMM_CHECK(sp, "sp != 0");
    WMM_CHECK(!alignOffset(chunkToMem(p)), "is_aligned(chunk2mem(p))");
    WMM_CHECK(okAddress(p), "ok_address(m, p)");
    WMM_CHECK(sz == m_topSize, "sz == m->topsize");
    WMM_CHECK(sz > 0, "sz > 0");
    if (sp)
        WMM_CHECK(sz == static_cast<size_t>((sp->base + sp->size) - reinterpret_cast<const char*>(p)) - kTopFootSize, "sz == ((sp->base + sp->size) - (char*)p) - TOP_FOOT_SIZE");
    WMM_CHECK(prevInUse(p), "pinuse(p)");
    WMM_CHECK(!prevInUse(chunkPlus(p, sz)), "!pinuse(chunk_plus_offset(p, sz))");
    return failures;
}

unsigned Heap::checkInUseChunk(const Chunk* p) const
{
    unsigned failures = checkAnyChunk(p);
    WMM_CHECK(isInUse(p), "is_inuse(p)");
    WMM_CHECK(nextPrevInUse(p), "next_pinuse(p)");
    WMM_CHECK(prevInUse(p) || nextChunk(chunkMinus(p, p->prevFoot)) == p, "pinuse(p) || next_chunk(prev_chunk(p)) == p");
    return failures;
}

unsigned Heap::checkFreeChunk(const Chunk* p) const
{
    unsigned failures = checkAnyChunk(p);
    size_t sz = chunkSize(p);
    const Chunk* next = chunkPlus(p, sz);
    WMM_CHECK(!isInUse(p), "!is_inuse(p)");
    WMM_CHECK(!nextPrevInUse(p), "!next_pinuse(p)");
    if (p != m_dv && p != m_top) {
        if (sz >= kMinChunkSize) {
            WMM_CHECK(!(sz & kAlignMask), "(sz & CHUNK_ALIGN_MASK) == 0");
            WMM_CHECK(!alignOffset(chunkToMem(p)), "is_aligned(chunk2mem(p))");
            WMM_CHECK(next->prevFoot == sz, "next->prev_foot == sz");
            WMM_CHECK(prevInUse(p), "pinuse(p)");
            WMM_CHECK(next == m_top || isInUse(next), "next == m->top || is_inuse(next)");
            WMM_CHECK(p->fd->bk == p, "p->fd->bk == p");
            WMM_CHECK(p->bk->fd == p, "p->bk->fd == p");
        } else
            WMM_CHECK(sz == kSizeTSize, "sz == SIZE_T_SIZE");
    }
    return failures;
}

unsigned Heap::checkMallocedChunk(const void* mem, size_t s) const
{
    if (!mem)
        return 0;
    unsigned failures = 0;
    const Chunk* p = memToChunk(mem);
    size_t sz = p->head & kSizeMask;
    failures += checkInUseChunk(p);
    WMM_CHECK(!(sz & kAlignMask), "(sz & CHUNK_ALIGN_MASK) == 0");
    WMM_CHECK(sz >= kMinChunkSize, "sz >= MIN_CHUNK_SIZE");
    WMM_CHECK(sz >= s, "sz >= s");
    // Less than 32 bytes may be spare: a 48-byte need can be met with 64 but not with 80.
    WMM_CHECK(sz < s + kMinChunkSize, "sz < (s + MIN_CHUNK_SIZE)");
    return failures;
}

unsigned Heap::checkTree(const TreeChunk* t) const
{
    unsigned failures = 0;
    unsigned tindex = t->index;
    size_t tsize = chunkSize(t);
    WMM_CHECK(tindex == treeIndex(tsize), "tindex == idx");
    WMM_CHECK(tsize >= kMinLargeSize, "tsize >= MIN_LARGE_SIZE");
    WMM_CHECK(tsize >= minSizeForTreeIndex(tindex), "tsize >= minsize_for_tree_index(idx)");
    WMM_CHECK(tindex == kTreeBinCount - 1 || tsize < minSizeForTreeIndex(tindex + 1), "(idx == NTREEBINS-1) || (tsize < minsize_for_tree_index((idx+1)))");
    const TreeChunk* u = t;
    // The ring of equal sizes has one member with a parent, the tree node itself; head remembers
    // it, and the children are checked through it. The loop stops at the first failure, as a
    // broken ring might never lead back to t.
    const TreeChunk* head = nullptr;
    do {
        failures += checkAnyChunk(reinterpret_cast<const Chunk*>(u));
        WMM_CHECK(u->index == tindex, "u->index == tindex");
        WMM_CHECK(chunkSize(u) == tsize, "chunksize(u) == tsize");
        WMM_CHECK(!isInUse(u), "!is_inuse(u)");
        WMM_CHECK(!nextPrevInUse(u), "!next_pinuse(u)");
        WMM_CHECK(u->fd->bk == u, "u->fd->bk == u");
        WMM_CHECK(u->bk->fd == u, "u->bk->fd == u");
        if (!u->parent) {
            WMM_CHECK(!u->child[0], "u->child[0] == 0");
            WMM_CHECK(!u->child[1], "u->child[1] == 0");
        } else {
            WMM_CHECK(!head, "head == 0");
            head = u;
            WMM_CHECK(u->parent != u, "u->parent != u");
            WMM_CHECK(u->parent->child[0] == u || u->parent->child[1] == u || *reinterpret_cast<TreeChunk* const*>(u->parent) == u,
                "u->parent->child[0] == u || u->parent->child[1] == u || *((tbinptr*)(u->parent)) == u");
            for (int side = 0; side < 2; ++side) {
                if (const TreeChunk* c = u->child[side]) {
                    WMM_CHECK(c->parent == u, "u->child[i]->parent == u");
                    WMM_CHECK(c != u, "u->child[i] != u");
                    failures += checkTree(c);
                }
            }
            // All sizes under child 0 have a zero where those under child 1 have a one, so this
            // order must hold.
            if (u->child[0] && u->child[1])
                WMM_CHECK(chunkSize(u->child[0]) < chunkSize(u->child[1]), "chunksize(u->child[0]) < chunksize(u->child[1])");
        }
        u = u->fd;
    } while (u != t && !failures);
    WMM_CHECK(head, "head != 0");
    return failures;
}

unsigned Heap::checkTreeBin(unsigned i) const
{
    unsigned failures = 0;
    const TreeChunk* t = m_treeBins[i];
    bool empty = !(m_treeMap & indexToBit(i));
    if (!t)
        WMM_CHECK(empty, "empty");
    if (!empty)
        failures += checkTree(t);
    return failures;
}

unsigned Heap::checkSmallBin(unsigned i) const
{
    unsigned failures = 0;
    const Chunk* b = smallBinAt(i);
    const Chunk* p = b->bk;
    bool empty = !(m_smallMap & smallIndexToBit(i));
    if (p == b)
        WMM_CHECK(empty, "empty");
    if (empty)
        return failures;
    for (; p != b && !failures; p = p->bk) {
        size_t size = chunkSize(p);
        failures += checkFreeChunk(p);
        WMM_CHECK(smallIndex(size) == i, "small_index(size) == i");
        WMM_CHECK(p->bk == b || chunkSize(p->bk) == chunkSize(p), "p->bk == b || chunksize(p->bk) == chunksize(p)");
        const Chunk* q = nextChunk(p);
        if (!isFencePost(q))
            failures += checkInUseChunk(q);
    }
    return failures;
}

bool Heap::binFind(const Chunk* x) const
{
    // Searches by link and not by flags, so it can show both that a free chunk is binned and that
    // used chunks, the victim and top are not.
    size_t size = chunkSize(x);
    if (isSmall(size)) {
        unsigned sidx = smallIndex(size);
        const Chunk* b = smallBinAt(sidx);
        if (!(m_smallMap & smallIndexToBit(sidx)))
            return false;
        const Chunk* p = b;
        do {
            if (p == x)
                return true;
        } while ((p = p->fd) != b);
        return false;
    }
    unsigned tidx = treeIndex(size);
    if (!(m_treeMap & indexToBit(tidx)))
        return false;
    const TreeChunk* t = m_treeBins[tidx];
    // Same bits as in insertLargeChunk: a different shift would send the search down the wrong
    // branches.
    size_t sizeBits = size << leftShiftForTreeIndex(tidx);
    while (t && chunkSize(t) != size) {
        t = t->child[(sizeBits >> (kSizeTBits - 1)) & 1];
        sizeBits <<= 1;
    }
    if (!t)
        return false;
    const TreeChunk* u = t;
    do {
        if (reinterpret_cast<const Chunk*>(u) == x)
            return true;
    } while ((u = u->fd) != t);
    return false;
}

unsigned Heap::traverseAndCheck(size_t& sum) const
{
    unsigned failures = 0;
    sum = 0;
    if (!isInitialized())
        return 0;
    sum = m_topSize + kTopFootSize;
    for (const Segment* s = &m_seg; s && !failures; s = s->next) {
        const Chunk* q = alignAsChunk(s->base);
        const Chunk* lastq = nullptr;
        // Nothing precedes a segment's first chunk, so its PINUSE bit must be set; a clear bit
        // would make disposeChunk step back out of the segment.
        WMM_CHECK(prevInUse(q), "pinuse(q)");
        while (segmentHolds(s, q) && q != m_top && !isFencePost(q) && !failures) {
            sum += chunkSize(q);
            if (isInUse(q)) {
                WMM_CHECK(!binFind(q), "!bin_find(m, q)");
                failures += checkInUseChunk(q);
            } else {
                WMM_CHECK(q == m_dv || binFind(q), "q == m->dv || bin_find(m, q)");
                // Two free chunks in a row would mean a missed merge.
                WMM_CHECK(!lastq || isInUse(lastq), "lastq == 0 || is_inuse(lastq)");
                failures += checkFreeChunk(q);
            }
            lastq = q;
            q = nextChunk(q);
        }
    }
    return failures;
}

unsigned Heap::check() const
{
    if (!isLive() || !isInitialized())
        return 0;
    unsigned failures = 0;
    WMM_CHECK(m_magic == kParameterMagic, "m->magic == mparams.magic");
    for (unsigned i = 0; i < s_smallBins; ++i)
        failures += checkSmallBin(i);
    for (unsigned i = 0; i < s_treeBins; ++i)
        failures += checkTreeBin(i);
    if (m_dvSize) {
        failures += checkAnyChunk(m_dv);
        WMM_CHECK(m_dvSize == chunkSize(m_dv), "m->dvsize == chunksize(m->dv)");
        WMM_CHECK(m_dvSize >= kMinChunkSize, "m->dvsize >= MIN_CHUNK_SIZE");
        WMM_CHECK(!binFind(m_dv), "bin_find(m, m->dv) == 0");
    }
    failures += checkTopChunk(m_top);
    WMM_CHECK(!binFind(m_top), "bin_find(m, m->top) == 0");
    size_t total;
    failures += traverseAndCheck(total);
    // Fence posts are not in the total, so it may be smaller than the footprint but never larger.
    WMM_CHECK(total <= m_footprint, "total <= m->footprint");
    WMM_CHECK(m_footprint <= m_maxFootprint, "m->footprint <= m->max_footprint");
    return failures;
}

} // namespace WMM
