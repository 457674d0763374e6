// Regions over pixman's 32-bit regions; path rasterisation through cairo.
#include "sgl/SglRegion.h"

#include "sgl/SglRasterPriv.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <pixman.h>

// Implements a set of pixels as a pixman region living in a fixed byte array inside the object,
// which the assertion checks is large enough. The constructors initialise that storage, the
// destructor releases it, and the other methods cast it and pass it to pixman. Paths come in
// through setPath, which rasterises within the clip's bounds and then intersects with the clip
// itself. They go out through getBoundaryPath, which traces the rectangles' outline. The modifying
// methods that return a bool use it for whether the region has pixels.
static_assert(sizeof(pixman_region32_t) <= 48, "region storage");

#define REG(r) (reinterpret_cast<pixman_region32_t*>((r).storage))
// The const view is cast back to non-const where it is passed to pixman functions that take plain
// pointers for regions they only read.
#define CREG(r) (reinterpret_cast<const pixman_region32_t*>((r).storage))

SglRegion::SglRegion()
{
    pixman_region32_init(REG(m_region));
}

// pixman may keep the boxes in a separate allocation, so copying the bytes would make two objects
// free the same block. The destination is initialised first because the copy inspects and may
// release its old contents.
SglRegion::SglRegion(const SglRegion& other)
{
    pixman_region32_init(REG(m_region));
    pixman_region32_copy(REG(m_region), const_cast<pixman_region32_t*>(CREG(other.m_region)));
}

SglRegion::SglRegion(const SglIRect& r)
{
    // setRect finalises the old region before building the new one, so the storage must already be
    // valid here.
    pixman_region32_init(REG(m_region));
    setRect(r);
}

SglRegion& SglRegion::operator=(const SglRegion& other)
{
    if (this != &other)
        pixman_region32_copy(REG(m_region), const_cast<pixman_region32_t*>(CREG(other.m_region)));
    return *this;
}

SglRegion::~SglRegion() { pixman_region32_fini(REG(m_region)); }

bool SglRegion::setEmpty()
{
    pixman_region32_clear(REG(m_region));
    return false;
}

// Edges are half-open: the right column and bottom row are not part of the region.
bool SglRegion::setRect(const SglIRect& r)
{
    if (r.isEmpty())
        return setEmpty();
    pixman_box32_t box = { r.fLeft, r.fTop, r.fRight, r.fBottom };
    // The init call overwrites the storage without freeing it, so the old boxes are released
    // first. If it fails, a plain init leaves a valid empty region for later calls and the
    // destructor.
    pixman_region32_fini(REG(m_region));
    if (!pixman_region32_init_rects(REG(m_region), &box, 1))
        pixman_region32_init(REG(m_region));
    return true;
}

// The input may overlap and come in any order, because pixman sorts and merges the boxes into
// bands. Empty rectangles are dropped first; if none remain, the region becomes empty.
bool SglRegion::setRects(const SglIRect rects[], int count)
{
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!rects[i].isEmpty())
            boxes.push_back({ rects[i].fLeft, rects[i].fTop, rects[i].fRight, rects[i].fBottom });
    }
    pixman_region32_fini(REG(m_region));
    if (!pixman_region32_init_rects(REG(m_region), boxes.data(), (int)boxes.size()))
        pixman_region32_init(REG(m_region));
    return !isEmpty();
}

bool SglRegion::setPath(const SglPath& path, const SglRegion& clip)
{
    SglIRect bounds = clip.getBounds();
    if (bounds.isEmpty())
        return setEmpty();
    // A normal path cannot cover pixels beyond its own bounds, so the mask shrinks to the overlap,
    // with one spare column and row at the right and bottom. An inverse path covers the outside
    // too, so it needs the clip's full bounds.
    if (!path.isInverseFillType()) {
        SglIRect pathBounds;
        path.getBounds().roundOut(&pathBounds);
        pathBounds.fRight += 1;
        pathBounds.fBottom += 1;
        if (!bounds.intersect(pathBounds))
            return setEmpty();
    }
    std::vector<SglIRect> rects;
    if (!sglRasterizePathToRects(path, bounds, &rects))
        return setEmpty();
    // This overwrites the region before the clip is read again, so `clip` must be a different
    // object. The intersection is needed because only the clip's bounding box has limited the
    // result so far.
    setRects(rects.data(), (int)rects.size());
    return op(clip, kIntersect_Op);
}

// The result may be the same object as `a` or `b`, which is how the one-argument overloads in the
// class use it.
bool SglRegion::op(const SglRegion& a, const SglRegion& b, Op op)
{
    pixman_region32_t* dst = REG(m_region);
    auto pa = const_cast<pixman_region32_t*>(CREG(a.m_region));
    auto pb = const_cast<pixman_region32_t*>(CREG(b.m_region));
    switch (op) {
    case kDifference_Op:
        pixman_region32_subtract(dst, pa, pb);
        break;
    case kIntersect_Op:
        pixman_region32_intersect(dst, pa, pb);
        break;
    case kUnion_Op:
        pixman_region32_union(dst, pa, pb);
        break;
    // Both differences are built in temporaries, since writing the first into dst could destroy an
    // operand the second still needs. For spans [0, 4) and [2, 6) they are [0, 2) and [4, 6), and
    // their union is the result.
    case kXOR_Op: {
        pixman_region32_t ab, ba;
        pixman_region32_init(&ab);
        pixman_region32_init(&ba);
        pixman_region32_subtract(&ab, pa, pb);
        pixman_region32_subtract(&ba, pb, pa);
        pixman_region32_union(dst, &ab, &ba);
        pixman_region32_fini(&ab);
        pixman_region32_fini(&ba);
        break;
    }
    case kReverseDifference_Op:
        pixman_region32_subtract(dst, pb, pa);
        break;
    // The first operand plays no part in a replace.
    case kReplace_Op:
        pixman_region32_copy(dst, pb);
        break;
    }
    return !isEmpty();
}

bool SglRegion::isEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(CREG(m_region))); }

bool SglRegion::isRect() const { return pixman_region32_n_rects(const_cast<pixman_region32_t*>(CREG(m_region))) == 1; }

// An empty region reports a zero rectangle rather than whatever extents pixman holds.
SglIRect SglRegion::getBounds() const
{
    if (isEmpty())
        return SglIRect::MakeLTRB(0, 0, 0, 0);
    const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(CREG(m_region)));
    return SglIRect::MakeLTRB(e->x1, e->y1, e->x2, e->y2);
}

bool SglRegion::contains(int32_t x, int32_t y) const
{
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(CREG(m_region)), x, y, nullptr);
}

// True only if the whole rectangle lies inside. For a region of (0, 0, 10, 10), the rectangle (5,
// 5, 15, 15) is a partial hit, so this returns false while intersects returns true.
bool SglRegion::contains(const SglIRect& r) const
{
    if (r.isEmpty())
        return false;
    pixman_box32_t box = { r.fLeft, r.fTop, r.fRight, r.fBottom };
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(CREG(m_region)), &box) == PIXMAN_REGION_IN;
}

// Full and partial overlap both count. An empty rectangle never intersects, so quickReject is true
// for it.
bool SglRegion::intersects(const SglIRect& r) const
{
    if (r.isEmpty())
        return false;
    pixman_box32_t box = { r.fLeft, r.fTop, r.fRight, r.fBottom };
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(CREG(m_region)), &box) != PIXMAN_REGION_OUT;
}

void SglRegion::translate(int32_t dx, int32_t dy) { pixman_region32_translate(REG(m_region), dx, dy); }

// The box array belongs to the region and may change with it, so the caller gets a copy.
std::vector<SglIRect> SglRegion::rects() const
{
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(CREG(m_region)), &n);
    std::vector<SglIRect> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(SglIRect::MakeLTRB(boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2));
    return out;
}

// pixman keeps its bands in a canonical form, so equal pixel sets compare equal however they were
// built.
bool SglRegion::operator==(const SglRegion& other) const
{
    return pixman_region32_equal(const_cast<pixman_region32_t*>(CREG(m_region)), const_cast<pixman_region32_t*>(CREG(other.m_region)));
}

// An empty region returns false and leaves `path` as it was; otherwise the old contents of `path`
// are replaced.
bool SglRegion::getBoundaryPath(SglPath* path) const
{
    if (isEmpty())
        return false;
    // Compress the region onto the grid of its distinct edge coordinates, then collect every
    // cell edge that separates an inside cell from an outside one, directed so the inside lies
    // on its right, and chain those edges into closed contours.
    std::vector<SglIRect> all = rects();
    std::vector<int32_t> xs, ys;
    for (const SglIRect& r : all) {
        xs.push_back(r.fLeft);
        xs.push_back(r.fRight);
        ys.push_back(r.fTop);
        ys.push_back(r.fBottom);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    int nx = (int)xs.size() - 1, ny = (int)ys.size() - 1;
    // No rectangle edge passes through the interior of a grid cell, so testing its top-left pixel
    // settles the whole cell. Rectangles (0, 0, 4, 2) and (0, 2, 2, 4) give xs and ys of 0, 2, 4
    // and four cells, with only the bottom right one outside.
    std::vector<uint8_t> inside((size_t)nx * ny, 0);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i)
            inside[(size_t)j * nx + i] = contains(xs[i], ys[j]);
    }
    // Cells beyond the grid count as outside, so the loops below can run one step past each side
    // and still find the outer edges.
    auto in = [&](int i, int j) { return i >= 0 && j >= 0 && i < nx && j < ny && inside[(size_t)j * nx + i]; };
    // Directed edges between grid vertices (i, j), keyed by their start vertex.
    std::multimap<std::pair<int, int>, std::pair<int, int>> edges;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            bool above = in(i, j - 1), below = in(i, j);
            if (above == below)
                continue;
            if (below)
                edges.insert({ { i, j }, { i + 1, j } }); // top edge of a filled cell runs right
            else
                edges.insert({ { i + 1, j }, { i, j } }); // bottom edge runs left
        }
    }
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            bool left = in(i - 1, j), right = in(i, j);
            if (left == right)
                continue;
            if (right)
                edges.insert({ { i, j + 1 }, { i, j } }); // left edge of a filled cell runs up
            else
                edges.insert({ { i, j }, { i, j + 1 } }); // right edge runs down
        }
    }
    path->reset();
    while (!edges.empty()) {
        // The smallest remaining key is the topmost vertex of the leftmost column in use. No
        // remaining edge leads left or up from it, so the contour turns there and the start is a
        // true corner.
        auto it = edges.begin();
        std::pair<int, int> start = it->first, cur = it->second;
        std::pair<int, int> dir = { cur.first - start.first, cur.second - start.second };
        edges.erase(it);
        std::vector<std::pair<int, int>> corners = { start };
        // Each step erases the edge it follows, so no edge is used twice and the walk must end.
        while (cur != start) {
            auto range = edges.equal_range(cur);
            auto pick = range.first;
            // At a vertex shared by two contours, turn right first so that contours stay apart.
            for (auto e = range.first; e != range.second; ++e) {
                std::pair<int, int> d = { e->second.first - cur.first, e->second.second - cur.second };
                // With y pointing down, a positive cross product is a right turn: heading right
                // (1, 0) and then down (0, 1) gives 1. Without a right turn, the first edge in the
                // range is taken.
                if (dir.first * d.second - dir.second * d.first > 0) {
                    pick = e;
                    break;
                }
            }
            if (pick == range.second)
                break;
            std::pair<int, int> next = pick->second;
            std::pair<int, int> d = { next.first - cur.first, next.second - cur.second };
            // Only changes of direction are recorded, so collinear cell edges merge into one line.
            // The two-rectangle example above gives six corners: (0, 0), (4, 0), (4, 2), (2, 2),
            // (2, 4) and (0, 4).
            if (d != dir)
                corners.push_back(cur);
            dir = d;
            cur = next;
            edges.erase(pick);
        }
        // Corners are grid indices, so they are looked up in xs and ys to get pixel coordinates.
        // The last side comes from close().
        path->moveTo((SglScalar)xs[corners[0].first], (SglScalar)ys[corners[0].second]);
        for (size_t k = 1; k < corners.size(); ++k)
            path->lineTo((SglScalar)xs[corners[k].first], (SglScalar)ys[corners[k].second]);
        path->close();
    }
    return true;
}
