/*
 * Keeps a texture atlas in main memory: images are packed into one A8 or RGBA8 buffer, named by
 * 16-bit handles, and changed areas gather in one dirty rectangle. Placing a rect takes packer
 * space first and then a handle; when either runs out, the retry state machine repacks or enlarges
 * the atlas and placing starts again. A repack drops transient rects, moves or keeps the
 * persistent ones and stamps a new generation, by which holders notice stale coordinates. The
 * replaced buffer may stay as an inactive copy from which dropped rects can be brought back.
 */
#include "vg/util/fons_atlas.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Side of the square set aside for the white block. addWhiteRect allocates it and repackInPlace
// reserves it again by this size, so both have to use the same constant.
constexpr int kWhiteFootprint = 3;
constexpr uint32_t kAlphaMask = 0xFF000000u;

// Goes through memcpy because a byte pointer into the atlas carries no alignment or aliasing
// guarantee for a 32-bit read.
uint32_t load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(unsigned char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Packs red into the lowest byte, so on a little-endian machine store32 writes the bytes in the
// order R, G, B, A.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Relies on the enum order: each value up to InBGRA8 has a conversion in copyData8 and copyData32.
// Later values make those functions return with the pixels untouched.
bool convertsTo32(FonsAtlas::InputFormat input) {
    return input <= FonsAtlas::InBGRA8;
}

// The result is strictly greater than n: 100 gives 128, but 128 gives 256. It stops at 1 << 30, so
// the shift cannot overflow an int.
int smallestPowerOfTwoAbove(int n) {
    int p = 1;
    while (p <= n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Generations come from one counter for every atlas of the process: a
// handle remembered from an atlas that is gone (a closed window's) never
// matches the generation of a later atlas, whose table holds other things.
uint16_t nextGeneration() {
    static std::atomic<uint16_t> last{0};
    // Relaxed order is enough, since the callers need distinct numbers and no ordering of other
    // memory. At the wrap, a stored 65535 yields 65536, which the cast turns into 0; the loop then
    // draws again and gets 1.
    uint16_t next = static_cast<uint16_t>(last.fetch_add(1, std::memory_order_relaxed) + 1);
    // 0 stands for "never placed" with the holders.
    while (next == 0) next = static_cast<uint16_t>(last.fetch_add(1, std::memory_order_relaxed) + 1);
    return next;
}

uint32_t nextSerial() {
    static std::atomic<uint32_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// The packer is set up before the inverse size and the dirty rectangle, because both are computed
// from the atlas size. The white block comes last: it needs the buffer and must be the first
// allocation of the empty packer.
FonsAtlas::FonsAtlas(int width, int height, int nodeCapacity, TexFormat texFormat) : format(texFormat) {
    resetId = nextGeneration();
    serial = nextSerial();
    resetHandles();
    std::memset(rects, 0, sizeof(rects));
    data = static_cast<unsigned char*>(
        std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel()));
    packer.init(width, height, nodeCapacity);
    if (data == nullptr) packer.count = 0;
    renewInverseSize();
    resetDirtyRect();
    addWhiteRect();
}

FonsAtlas::~FonsAtlas() {
    std::free(data);
    std::free(inactiveData);
}

// liveHandles and handlePos are inverse permutations of each other, and the first liveCount
// entries of liveHandles are the live handles. Starting from the identity, handles are given out
// as 0, 1, 2 and so on.
void FonsAtlas::resetHandles() {
    liveCount = 0;
    for (uint32_t i = 0; i < kHandleCapacity; ++i)
        liveHandles[i] = handlePos[i] = static_cast<uint16_t>(i);
}

// The caller must have checked that liveCount is below handleCapacity. The most recently released
// handle sits right at liveCount, so it is the first to be given out again.
FONSatlasRectHandle FonsAtlas::takeHandle() {
    const uint16_t handle = liveHandles[liveCount];
    handlePos[handle] = liveCount;
    ++liveCount;
    return handle;
}

// Swaps the handle with the last live one and shortens the live part, in constant time. With live
// handles 0, 1, 2, releasing 0 leaves 2, 1 live and 0 behind them. The handle must be live. Its
// entry in rects is not cleared, which tryCopyInactiveRect depends on.
void FonsAtlas::releaseHandle(FONSatlasRectHandle handle) {
    const uint16_t position = handlePos[handle];
    const uint16_t last = static_cast<uint16_t>(liveCount - 1);
    const uint16_t moved = liveHandles[last];
    liveHandles[position] = moved;
    handlePos[moved] = position;
    liveHandles[last] = handle;
    handlePos[handle] = last;
    --liveCount;
}

// True means that the handle lies in the live part now. Whether it still names the placement a
// holder remembers is a matter of comparing generations.
bool FonsAtlas::isValid(FONSatlasRectHandle handle) const {
    return (handle & 0x8000) == 0 && handle < handleCapacity && handlePos[handle] < liveCount &&
           liveHandles[handlePos[handle]] == handle;
}

// Tracks whether the persistent rects were all placed before anything else. Persistent,
// persistent, transient keeps persistentFirst; a persistent rect after a transient one clears it,
// and the next repack then compacts instead of leaving the rects where they are.
void FonsAtlas::countPlacedKind(int kind) {
    if (kind == FONS_RECT_PERSISTENT) {
        ++persistentCount;
        if (lastKind != FONS_RECT_PERSISTENT) persistentFirst = false;
    } else if (kind == FONS_RECT_TRANSIENT) {
        ++transientCount;
    }
    lastKind = static_cast<int16_t>(kind);
}

// Places an image of w by h with padding on all sides, plus the gap added once per axis: 10 pixels
// with padding 1 take 12 plus the gap. The returned x and y are the corner of the image, inside
// the padding. The rect gets no pixels here.
FONSatlasRectHandle FonsAtlas::allocRect(int w, int h, int padding, FONSatlasRectKind kind, int* x, int* y,
                                         AllocRetry retry) {
    int fx = 0;
    int fy = 0;
    const int fw = w + 2 * padding + rectGap();
    const int fh = h + 2 * padding + rectGap();
    // The handle count is tested first, so no packer space is taken that would then lack a handle.
    // Each failure moves retry one step on, until handleFailedAlloc gives up.
    while (liveCount >= handleCapacity || !packer.allocRect(fw, fh, &fx, &fy)) {
        if (!handleFailedAlloc(retry)) return kInvalidAtlasRect;
    }
    *x = fx + padding;
    *y = fy + padding;
    const FONSatlasRectHandle handle = takeHandle();
    // padKind holds the padding in its low 14 bits and the kind in the top two: padding 1 with
    // kind value 2 is stored as 0x8001.
    rects[handle] = FONSatlasRect{static_cast<int16_t>(*x),
                                  static_cast<int16_t>(*y),
                                  static_cast<int16_t>(w),
                                  static_cast<int16_t>(h),
                                  resetId,
                                  static_cast<uint16_t>((padding & 0x3FFF) | (kind << 14))};
    countPlacedKind(kind);
    return handle;
}

// Takes space without a handle and without any retry. Nothing records the position, so a repack
// neither moves nor reserves it, and the pixels may be overwritten from then on.
bool FonsAtlas::allocRectUntracked(int w, int h, int padding, int* x, int* y) {
    int fx = 0;
    int fy = 0;
    if (!packer.allocRect(w + 2 * padding + rectGap(), h + 2 * padding + rectGap(), &fx, &fy)) return false;
    *x = fx + padding;
    *y = fy + padding;
    ++untrackedCount;
    return true;
}

// The packer is not told about the freed area; its space comes back with a repack or reset. Until
// then the area is summed up in freedArea. An invalid handle is ignored.
void FonsAtlas::freeRect(FONSatlasRectHandle handle) {
    if (!isValid(handle)) return;
    releaseHandle(handle);
    FONSatlasRect& rect = rects[handle];
    const int kind = rect.kind();
    // A rect that lost its kind was already taken out of the persistent count and added to
    // freedCount when repackCompact demoted it, so here it gives back no more than its handle.
    if (kind == FONS_RECT_NONE) return;
    if (kind == FONS_RECT_PERSISTENT) --persistentCount;
    if (kind == FONS_RECT_TRANSIENT) --transientCount;
    // Both sides grow by the same amount as in allocRect. A 10 by 20 image with padding 1 and no
    // gap counts as 12 * 22 = 264 pixels.
    const int side = 2 * rect.padding() + rectGap();
    freedArea += int64_t(rect.w + side) * int64_t(rect.h + side);
    rect.padKind &= 0x3FFF;
    ++freedCount;
}

// Pixel copies.

void FonsAtlas::copyData(FONSatlasRectHandle handle, int stride, const unsigned char* source, InputFormat input,
                         bool sourceIncludesPadding) {
    if (!isValid(handle)) return;
    const FONSatlasRect& r = rects[handle];
    const int p = r.padding();
    // When the source brings its own padding, its first pixel belongs to the outer corner of the
    // padding, so the copy starts p pixels up and to the left.
    if (sourceIncludesPadding || p <= 0) {
        copyData(r.x - p, r.y - p, r.w + 2 * p, r.h + 2 * p, stride, source, input);
    } else if (format == RGBA8) {
        copyDataPadded32(r.x, r.y, r.w, r.h, p, stride, source, input);
    } else {
        copyDataPadded8(r.x, r.y, r.w, r.h, p, stride, source, input);
    }
    addDirtyRect(r.x - p, r.y - p, r.w + 2 * p, r.h + 2 * p);
}

// Unlike the overload taking a handle, this one does not mark the area dirty; whoever calls it
// directly has to call addDirtyRect too. The stride is in bytes.
void FonsAtlas::copyData(int x, int y, int w, int h, int stride, const unsigned char* source,
                         InputFormat input) {
    if (format == RGBA8) {
        copyData32(x, y, w, h, stride, source, input);
    } else {
        copyData8(x, y, w, h, stride, source, input);
    }
}

// Keeps the coverage alone. RGB input has no alpha and becomes fully opaque without its source
// being read; the four-byte formats both carry alpha in byte 3.
void FonsAtlas::copyData8(int x, int y, int w, int h, int stride, const unsigned char* source,
                          InputFormat input) {
    if (!convertsTo32(input)) return;
    const int atlasWidth = width();
    for (int row = 0; row < h; ++row) {
        unsigned char* dst = data + static_cast<size_t>(y + row) * atlasWidth + x;
        if (input == InRGB8) {
            std::memset(dst, 255, static_cast<size_t>(w));
            continue;
        }
        const unsigned char* src = source + static_cast<size_t>(row) * stride;
        if (input == InA8) {
            std::memcpy(dst, src, static_cast<size_t>(w));
            continue;
        }
        for (int col = 0; col < w; ++col)
            dst[col] = src[col * 4 + 3];
    }
}

// RGBA rows already have the atlas layout and are copied whole. Coverage becomes white with that
// alpha, RGB gets alpha 255, and BGRA has its red and blue swapped.
void FonsAtlas::copyData32(int x, int y, int w, int h, int stride, const unsigned char* source,
                           InputFormat input) {
    if (!convertsTo32(input)) return;
    const int atlasWidth = width();
    for (int row = 0; row < h; ++row) {
        unsigned char* dst = data + (static_cast<size_t>(y + row) * atlasWidth + x) * 4;
        const unsigned char* src = source + static_cast<size_t>(row) * stride;
        if (input == InRGBA8) {
            std::memcpy(dst, src, static_cast<size_t>(w) * 4);
            continue;
        }
        for (int col = 0; col < w; ++col) {
            uint32_t word = 0;
            if (input == InA8) {
                word = rgba(255, 255, 255, src[col]);
            } else if (input == InRGB8) {
                word = rgba(src[col * 3], src[col * 3 + 1], src[col * 3 + 2], 255);
            } else {
                word = rgba(src[col * 4 + 2], src[col * 4 + 1], src[col * 4], src[col * 4 + 3]);
            }
            store32(dst + col * 4, word);
        }
    }
}

void FonsAtlas::copyDataPadded8(int x, int y, int w, int h, int, int stride, const unsigned char* source,
                                InputFormat input) {
    if (!convertsTo32(input)) return;
    copyData8(x, y, w, h, stride, source, input);
    makePaddingBorder8(x, y, w, h, 1);
}

// Writes a frame one pixel wide whatever the rect's padding. Colour images get their edge colours
// with zero alpha, coverage images white with zero alpha, so that blending neighbouring texels at
// the edge fades the alpha without darkening the colour.
void FonsAtlas::copyDataPadded32(int x, int y, int w, int h, int, int stride, const unsigned char* source,
                                 InputFormat input) {
    if (!convertsTo32(input)) return;
    copyData32(x, y, w, h, stride, source, input);
    if (input != InA8) {
        makePaddingBorder32(x, y, w, h, 1);
        return;
    }
    // Coverage images get a transparent white frame.
    const uint32_t clearWhite = rgba(255, 255, 255, 0);
    for (int row = y - 1; row <= y + h; ++row) {
        for (int col = x - 1; col <= x + w; ++col) {
            if (row >= y && row < y + h && col >= x && col < x + w) continue;
            store32(data + (static_cast<size_t>(row) * width() + col) * 4, clearWhite);
        }
    }
}

void FonsAtlas::makePaddingBorder(int x, int y, int w, int h, int padding) {
    if (format == RGBA8) {
        makePaddingBorder32(x, y, w, h, padding);
    } else {
        makePaddingBorder8(x, y, w, h, padding);
    }
}

// Clears whole lines above and below the image, and just the left and right strips beside it, so
// the image itself is untouched.
void FonsAtlas::makePaddingBorder8(int x, int y, int w, int h, int padding) {
    if (padding <= 0) return;
    for (int row = y - padding; row < y + h + padding; ++row) {
        unsigned char* line = data + static_cast<size_t>(row) * width();
        if (row < y || row >= y + h) {
            std::memset(line + x - padding, 0, static_cast<size_t>(w + 2 * padding));
            continue;
        }
        std::memset(line + x - padding, 0, static_cast<size_t>(padding));
        std::memset(line + x + w, 0, static_cast<size_t>(padding));
    }
}

void FonsAtlas::makePaddingBorder32(int x, int y, int w, int h, int padding) {
    // An empty image has no nearest pixel, and std::clamp would get an upper bound below its lower
    // one, which is undefined.
    if (padding <= 0 || w <= 0 || h <= 0) return;
    const int atlasWidth = width();
    // Each ring pixel repeats the nearest image pixel, fully transparent.
    for (int row = y - padding; row < y + h + padding; ++row) {
        const int nearRow = std::clamp(row, y, y + h - 1);
        for (int col = x - padding; col < x + w + padding; ++col) {
            if (row >= y && row < y + h && col >= x && col < x + w) {
                // Jumps over the image: the loop's increment moves on to x + w, the first ring
                // pixel to its right.
                col = x + w - 1;
                continue;
            }
            const int nearCol = std::clamp(col, x, x + w - 1);
            const uint32_t nearest = load32(data + (static_cast<size_t>(nearRow) * atlasWidth + nearCol) * 4);
            store32(data + (static_cast<size_t>(row) * atlasWidth + col) * 4, nearest & ~kAlphaMask);
        }
    }
}

// Writes without marking the area dirty. An A8 atlas takes the top byte of the color, its alpha.
void FonsAtlas::fillRectColor(int x, int y, int w, int h, uint32_t color) {
    for (int row = y; row < y + h; ++row) {
        if (format == A8) {
            std::memset(data + static_cast<size_t>(row) * width() + x, static_cast<int>(color >> 24),
                        static_cast<size_t>(w));
            continue;
        }
        unsigned char* line = data + (static_cast<size_t>(row) * width() + x) * 4;
        for (int col = 0; col < w; ++col)
            store32(line + col * 4, color);
    }
}

// Colour channels are mixed by the alpha of the new color, with the division rounding down: 200 at
// alpha 128 over 100 gives (25600 + 12700) / 255 = 150. Alpha takes the larger of the two values,
// so overlapping draws do not add up. The area is not marked dirty.
void FonsAtlas::blendRectColor(int x, int y, int w, int h, uint32_t color) {
    const uint32_t a = color >> 24;
    for (int row = y; row < y + h; ++row) {
        if (format == A8) {
            unsigned char* line = data + static_cast<size_t>(row) * width() + x;
            for (int col = 0; col < w; ++col)
                line[col] = static_cast<unsigned char>(std::max<uint32_t>(line[col], a));
            continue;
        }
        unsigned char* line = data + (static_cast<size_t>(row) * width() + x) * 4;
        for (int col = 0; col < w; ++col) {
            unsigned char* px = line + col * 4;
            for (int channel = 0; channel < 3; ++channel) {
                const uint32_t c = (color >> (channel * 8)) & 0xFF;
                px[channel] = static_cast<unsigned char>((c * a + px[channel] * (255 - a)) / 255);
            }
            px[3] = static_cast<unsigned char>(std::max<uint32_t>(px[3], a));
        }
    }
}

// Fills the whole footprint: white in the top left square of whiteRectSize, zero in the remaining
// pixels, which part the white from its neighbours.
void FonsAtlas::writeWhiteBlock(int x, int y) {
    for (int row = 0; row < kWhiteFootprint; ++row) {
        for (int col = 0; col < kWhiteFootprint; ++col) {
            const bool white = row < whiteRectSize() && col < whiteRectSize();
            const size_t index = static_cast<size_t>(y + row) * width() + x + col;
            if (format == RGBA8) {
                store32(data + index * 4, white ? 0xFFFFFFFFu : 0u);
            } else {
                data[index] = white ? 0xFF : 0;
            }
        }
    }
}

// Has to be the first allocation after the packer is emptied, since repackInPlace reserves the
// block at 0, 0 without looking up where it was placed. Returns false when there is no buffer or
// no room.
bool FonsAtlas::addWhiteRect() {
    int x = 0;
    int y = 0;
    if (data == nullptr || !packer.allocRect(kWhiteFootprint, kWhiteFootprint, &x, &y)) return false;
    writeWhiteBlock(x, y);
    addDirtyRect(x, y, kWhiteFootprint, kWhiteFootprint);
    return true;
}

// The pointer is good until the buffer is replaced, which expand, repack and reset can all do.
unsigned char* FonsAtlas::getPixel8(int x, int y) {
    if (format != A8 || x < 0 || y < 0 || x >= width() || y >= height()) return nullptr;
    return data + static_cast<size_t>(y) * width() + x;
}

uint32_t* FonsAtlas::getPixel32(int x, int y) {
    if (format != RGBA8 || x < 0 || y < 0 || x >= width() || y >= height()) return nullptr;
    return reinterpret_cast<uint32_t*>(data + (static_cast<size_t>(y) * width() + x) * 4);
}

// px and py count from the corner of the image, so the padding cannot be reached through this
// function.
unsigned char* FonsAtlas::getRectPixel8(FONSatlasRectHandle handle, int px, int py) {
    if (!isValid(handle)) return nullptr;
    const FONSatlasRect& r = rects[handle];
    if (px < 0 || py < 0 || px >= r.w || py >= r.h) return nullptr;
    return getPixel8(r.x + px, r.y + py);
}

uint32_t* FonsAtlas::getRectPixel32(FONSatlasRectHandle handle, int px, int py) {
    if (!isValid(handle)) return nullptr;
    const FONSatlasRect& r = rects[handle];
    if (px < 0 || py < 0 || px >= r.w || py >= r.h) return nullptr;
    return getPixel32(r.x + px, r.y + py);
}

// Widens the one bounding box, so two small changes in opposite corners mark nearly the whole
// atlas. The maximum edges are exclusive.
void FonsAtlas::addDirtyRect(int x, int y, int w, int h) {
    dirtyMinX = std::min(dirtyMinX, x);
    dirtyMinY = std::min(dirtyMinY, y);
    dirtyMaxX = std::max(dirtyMaxX, x + w);
    dirtyMaxY = std::max(dirtyMaxY, y + h);
}

// The empty state is inside out, minimum at the atlas size and maximum at 0, so the first
// addDirtyRect sets all four edges exactly. It must run after the packer has its new size.
void FonsAtlas::resetDirtyRect() {
    dirtyMinX = width();
    dirtyMinY = height();
    dirtyMaxX = 0;
    dirtyMaxY = 0;
}

void FonsAtlas::bumpResetId() {
    resetId = nextGeneration();
}

void FonsAtlas::renewInverseSize() {
    invWidth = width() > 0 ? 1.0f / static_cast<float>(width()) : 1.0f;
    invHeight = height() > 0 ? 1.0f / static_cast<float>(height()) : 1.0f;
}

// Growing.

void FonsAtlas::nextAtlasSize(int* outWidth, int* outHeight) const {
    int w = width();
    int h = height();
    if (w < h) {
        w *= 2;
    } else {
        h *= 2;
    }
    if (w > maxSize || h > maxSize) w = h = maxSize;
    *outWidth = std::max(w, width());
    *outHeight = std::max(h, height());
}

// Picks a size for one given rect. A side that already exceeds the need stays, otherwise it
// becomes the next power of two: with a width of 512, a need of 600 gives 1024. If neither side
// has to change, the plain doubling applies. The result equals the current size once no growth is
// left, which ends the loop in repackCompact.
void FonsAtlas::nextAtlasSize(int w, int h, int padding, int* outWidth, int* outHeight) const {
    const int needW = w + 2 * padding;
    const int needH = h + 2 * padding;
    int newW = width() > needW ? width() : smallestPowerOfTwoAbove(needW);
    int newH = height() > needH ? height() : smallestPowerOfTwoAbove(needH);
    if (newW == width() && newH == height()) {
        nextAtlasSize(outWidth, outHeight);
        return;
    }
    if (newW > maxSize || newH > maxSize) newW = newH = maxSize;
    *outWidth = std::max(newW, width());
    *outHeight = std::max(newH, height());
}

bool FonsAtlas::canRepackOrExpand(AllocRetry retry) const {
    switch (retry) {
    case Repack:
        return canRepack();
    case Expand:
        return canExpand();
    case RepackExpand:
        return canRepack() || canExpand();
    default:
        return false;
    }
}

// Returns true if the allocation is worth another attempt and leaves the following step in retry.
// RepackExpand does one repack and becomes Expand, which repeats while the atlas can grow; None
// ends the sequence.
bool FonsAtlas::handleFailedAlloc(AllocRetry& retry) {
    int nextW = 0;
    int nextH = 0;
    nextAtlasSize(&nextW, &nextH);
    if (liveCount >= handleCapacity) {
        // Only a repack frees handles, by dropping the transient rects.
        if ((retry != Repack && retry != RepackExpand) || !canRepack()) {
            retry = None;
            return false;
        }
        const bool grow = retry == RepackExpand;
        // A repack can succeed and still free no handle, when all live rects are kept. Another
        // attempt would then fail the same way, so the count is checked as well.
        const bool freed = (grow ? repack(nextW, nextH) : repack()) && liveCount < handleCapacity;
        retry = freed && grow && canExpand() ? Expand : None;
        return freed;
    }
    switch (retry) {
    case Repack:
        retry = None;
        return canRepack() && repack();
    case Expand:
        if (!canExpand() || !expand(nextW, nextH)) {
            retry = None;
            return false;
        }
        retry = canExpand() ? Expand : None;
        return true;
    case RepackExpand: {
        if (!canRepack() && !canExpand()) {
            retry = None;
            return false;
        }
        // Much of the atlas freed (the pictures of a scale no longer in use)
        // is taken back before it grows; a repack that leaves too little
        // room is followed by the growth on the next failure.
        const bool repacked = muchFreed() ? repack() : repack(nextW, nextH);
        retry = canExpand() ? Expand : None;
        return repacked;
    }
    default:
        retry = None;
        return false;
    }
}

// Copies the top rows of the source, cut to the smaller of both widths; the remainder of the new
// buffer is uninitialised. The source stays with the caller, and null means that malloc failed.
unsigned char* FonsAtlas::allocAndCopyTexData(int newWidth, int newHeight, const unsigned char* source,
                                              int sourceWidth, int, int rows) const {
    const size_t bpp = static_cast<size_t>(bytesPerPixel());
    auto* buffer = static_cast<unsigned char*>(
        std::malloc(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * bpp));
    if (buffer == nullptr || source == nullptr) return buffer;
    rows = std::min(rows, newHeight);
    if (newWidth == sourceWidth) {
        std::memcpy(buffer, source, static_cast<size_t>(rows) * newWidth * bpp);
        return buffer;
    }
    const size_t rowBytes = static_cast<size_t>(std::min(newWidth, sourceWidth)) * bpp;
    for (int row = 0; row < rows; ++row)
        std::memcpy(buffer + row * newWidth * bpp, source + row * sourceWidth * bpp, rowBytes);
    return buffer;
}

// Enlarges the buffer with all rects staying at their pixel positions, so handles and the
// generation remain good. Only the inverse size changes for texture coordinates. The atlas does
// not shrink: smaller requests are raised to the current size.
bool FonsAtlas::expand(int newWidth, int newHeight) {
    const int oldWidth = width();
    const int oldHeight = height();
    const int w = std::max(std::min(newWidth, maxSize), oldWidth);
    const int h = std::max(std::min(newHeight, maxSize), oldHeight);
    if (w == oldWidth && h == oldHeight) return true;
    // Nothing is placed below the packer's highest used row, so copying and uploading stop there.
    const int top = packer.ymax();
    unsigned char* buffer = allocAndCopyTexData(w, h, data, oldWidth, oldHeight, top);
    // Failing here leaves the old buffer and the packer as they were.
    if (buffer == nullptr) return false;
    std::free(data);
    data = buffer;
    // Makes the next repack a compact one.
    if (w > oldWidth) persistentFirst = false;
    packer.expand(w, h);
    renewInverseSize();
    addDirtyRect(0, 0, oldWidth, top);
    return true;
}

bool FonsAtlas::expandAuto() {
    int w = 0;
    int h = 0;
    nextAtlasSize(&w, &h);
    return expand(w, h);
}

// Grows by way of a repack, so transient rects are dropped and the generation changes, whereas
// expandAuto keeps every rect in place.
bool FonsAtlas::repackExpandAuto() {
    int w = 0;
    int h = 0;
    nextAtlasSize(&w, &h);
    return repack(w, h);
}

// Repacking.

void FonsAtlas::freeInactive() {
    std::free(inactiveData);
    inactiveData = nullptr;
    inactiveWidth = inactiveHeight = 0;
    inactiveResetId = 0;
    inactiveFrames = 0;
}

void FonsAtlas::setInactiveTexData(unsigned char* buffer, int bufferWidth, int bufferHeight,
                                   uint16_t generation) {
    freeInactive();
    inactiveData = buffer;
    inactiveWidth = bufferWidth;
    inactiveHeight = bufferHeight;
    inactiveResetId = generation;
}

unsigned char* FonsAtlas::takeBufferFor(int newWidth, int newHeight) {
    // Comparing areas is enough because the bytes have no fixed row length: a 256 by 1024 buffer
    // serves for 512 by 512. The pointer is cleared before freeInactive so that the buffer
    // survives it. The pixels kept for reviving rects are given up here.
    if (inactiveData != nullptr && inactiveWidth * inactiveHeight == newWidth * newHeight) {
        unsigned char* reused = inactiveData;
        inactiveData = nullptr;
        freeInactive();
        return reused;
    }
    return static_cast<unsigned char*>(
        std::malloc(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * bytesPerPixel()));
}

void FonsAtlas::copyFootprint(unsigned char* dst, int dstWidth, int dx, int dy, const unsigned char* src,
                              int srcWidth, int sx, int sy, int w, int h) const {
    const size_t bpp = static_cast<size_t>(bytesPerPixel());
    for (int row = 0; row < h; ++row) {
        std::memcpy(dst + (static_cast<size_t>(dy + row) * dstWidth + dx) * bpp,
                    src + (static_cast<size_t>(sy + row) * srcWidth + sx) * bpp, static_cast<size_t>(w) * bpp);
    }
}

// Packs the kept rects anew into a second buffer and copies their pixels from the old one. The
// packer must have been reset and the counters cleared. built is a reference because growing
// replaces the buffer; on false it still belongs to the caller, who frees it.
bool FonsAtlas::repackCompact(unsigned char*& built, const unsigned char* old, int oldWidth) {
    int builtWidth = width();
    int builtHeight = height();
    std::swap(data, built); // the white block is written into the buffer being built
    addWhiteRect();
    std::swap(data, built);
    for (uint16_t position = 0; position < liveCount;) {
        const FONSatlasRectHandle handle = liveHandles[position];
        FONSatlasRect& rect = rects[handle];
        if (rect.kind() == FONS_RECT_TRANSIENT) {
            releaseHandle(handle); // the last live handle moves here and is visited next
            continue;
        }
        const int p = rect.padding();
        const int fw = rect.w + 2 * p + rectGap();
        const int fh = rect.h + 2 * p + rectGap();
        int nx = 0;
        int ny = 0;
        bool placed = packer.allocRect(fw, fh, &nx, &ny);
        while (!placed) {
            int w = 0;
            int h = 0;
            // Grows for this particular rect until it fits or the size stops changing. Rects moved
            // earlier keep their new positions.
            nextAtlasSize(rect.w, rect.h, p, &w, &h);
            if (w == width() && h == height()) break;
            packer.expand(w, h);
            placed = packer.allocRect(fw, fh, &nx, &ny);
        }
        if (width() != builtWidth || height() != builtHeight) {
            // The packer may already reach below the old bottom edge with the rect just placed, so
            // the row count is capped to what the smaller buffer holds.
            unsigned char* grown = allocAndCopyTexData(width(), height(), built, builtWidth, builtHeight,
                                                       std::min(packer.ymax(), builtHeight));
            if (grown == nullptr) return false;
            std::free(built);
            built = grown;
            builtWidth = width();
            builtHeight = height();
        }
        // Advances for a rect without room too: it stays live with its old generation and merely
        // loses its kind.
        ++position;
        if (!placed) {
            // Demoted: holders comparing generations see it as stale.
            rect.padKind &= 0x3FFF;
            ++freedCount;
            continue;
        }
        if (rect.kind() == FONS_RECT_PERSISTENT) ++persistentCount;
        // Reads at the old position, so it has to come before rect.x and rect.y are overwritten.
        copyFootprint(built, builtWidth, nx, ny, old, oldWidth, rect.x - p, rect.y - p, fw, fh);
        rect.x = static_cast<int16_t>(nx + p);
        rect.y = static_cast<int16_t>(ny + p);
        rect.resetId = resetId;
        addDirtyRect(nx, ny, fw, fh);
    }
    return true;
}

// Leaves the kept rects at their coordinates and rebuilds the packer around their footprints and
// the white block. They take on the new generation, since their positions still hold.
void FonsAtlas::repackInPlace(unsigned char* buffer, const unsigned char* old, int oldWidth) {
    std::vector<vg::SkylineBinPacker::ExistingRect> held;
    held.reserve(static_cast<size_t>(liveCount) + 1);
    held.push_back({0, 0, kWhiteFootprint, kWhiteFootprint});
    for (uint16_t position = 0; position < liveCount;) {
        const FONSatlasRectHandle handle = liveHandles[position];
        FONSatlasRect& rect = rects[handle];
        if (rect.kind() == FONS_RECT_TRANSIENT) {
            // The position is not advanced, because releaseHandle puts the last live handle here
            // and it has yet to be looked at.
            releaseHandle(handle);
            continue;
        }
        rect.resetId = resetId;
        const int p = rect.padding();
        held.push_back({static_cast<int16_t>(rect.x - p), static_cast<int16_t>(rect.y - p),
                        static_cast<int16_t>(rect.w + 2 * p + rectGap()),
                        static_cast<int16_t>(rect.h + 2 * p + rectGap())});
        ++position;
    }
    packer.addExistingRects(held.data(), static_cast<int>(held.size()));
    const int top = packer.ymax();
    if (buffer != old) {
        // One block copy works because the width is unchanged on this path; a wider atlas goes
        // through repackCompact.
        std::memcpy(buffer, old, static_cast<size_t>(top) * oldWidth * bytesPerPixel());
    }
    addDirtyRect(0, 0, width(), top);
}

// Drops the transient rects and keeps the persistent ones, either compacted or in place,
// optionally at a larger size. All rects that stay placed carry the new generation afterwards.
bool FonsAtlas::repack(int newWidth, int newHeight) {
    const int oldWidth = width();
    const int oldHeight = height();
    const int w = std::max(std::min(newWidth, maxSize), oldWidth);
    const int h = std::max(std::min(newHeight, maxSize), oldHeight);
    const bool widthGrows = w > oldWidth;
    const bool heightGrows = h > oldHeight;
    const uint16_t kept = persistentCount;
    // In place, the freed rects' room between the kept ones stays lost.
    const bool compact = kept == 0 || !persistentFirst || widthGrows || muchFreed();
    // Compacting reads old pixels while writing new ones, so it needs two buffers. Without it a
    // second one is needed for more height, or to leave the old pixels intact as the inactive
    // copy.
    const bool newBuffer = compact || heightGrows || (!inPlaceRepack && keepInactive);

    unsigned char* const old = data;
    unsigned char* buffer = old;
    if (newBuffer) {
        buffer = takeBufferFor(w, h);
        // Nothing has been changed yet at this point, so a failure leaves the atlas usable as it
        // was.
        if (buffer == nullptr) return false;
    }
    // Kept for the inactive copy: the rects dropped now still carry this number, and
    // tryCopyInactiveRect matches on it.
    const uint16_t oldGeneration = resetId;
    packer.reset(w, h);
    bumpResetId();
    resetDirtyRect();
    freedCount = untrackedCount = transientCount = persistentCount = 0;
    freedArea = 0;
    persistentFirst = true;
    lastKind = FONS_RECT_PERSISTENT;

    if (compact) {
        if (!repackCompact(buffer, old, oldWidth)) {
            // Out of memory while growing: the rects already moved point into
            // a buffer that is gone, so start over empty on the old buffer.
            std::free(buffer);
            packer.reset(oldWidth, oldHeight);
            resetHandles();
            freedCount = untrackedCount = transientCount = persistentCount = 0;
            freedArea = 0;
            bumpResetId();
            renewInverseSize();
            resetDirtyRect();
            addWhiteRect();
            return false;
        }
    } else {
        repackInPlace(buffer, old, oldWidth);
        // repackInPlace does not count the rects it keeps, while repackCompact counts them as it
        // places them.
        persistentCount = kept;
    }

    if (buffer != old) {
        data = buffer;
        if (keepInactive) {
            setInactiveTexData(old, oldWidth, oldHeight, oldGeneration);
        } else {
            std::free(old);
        }
    }
    renewInverseSize();
    return true;
}

// Brings a rect dropped by the last repack back from the inactive buffer, sparing its holder from
// drawing it again. The holder's generation and the one in the rect must both match that buffer; a
// handle given out again in between carries a newer one and is refused. On success, generation is
// updated and the rect has new coordinates.
FONSatlasRect* FonsAtlas::tryCopyInactiveRect(FONSatlasRectHandle handle, uint16_t& generation) {
    if (handle >= kHandleCapacity || inactiveData == nullptr) return nullptr;
    FONSatlasRect& rect = rects[handle];
    if (inactiveResetId != generation || rect.resetId != inactiveResetId) return nullptr;
    if (isValid(handle) || liveCount >= handleCapacity) return nullptr;
    const int p = rect.padding();
    const int oldX = rect.x - p;
    const int oldY = rect.y - p;
    const int copyW = rect.w + 2 * p;
    const int copyH = rect.h + 2 * p;
    if (oldX < 0 || oldY < 0 || oldX + copyW > inactiveWidth || oldY + copyH > inactiveHeight) return nullptr;
    int nx = 0;
    int ny = 0;
    // A full packer is not retried here; the handle and its rect are left unchanged and the caller
    // gets null.
    if (!packer.allocRect(copyW + rectGap(), copyH + rectGap(), &nx, &ny)) return nullptr;
    rect.x = static_cast<int16_t>(nx + p);
    rect.y = static_cast<int16_t>(ny + p);
    rect.resetId = resetId;
    generation = resetId;
    // The handle moves to the end of the live part.
    const uint16_t position = handlePos[handle];
    // The handle lies somewhere behind the live part. Swapping it with the entry at liveCount and
    // then raising the count makes it live while both tables stay inverse.
    const uint16_t displaced = liveHandles[liveCount];
    liveHandles[position] = displaced;
    handlePos[displaced] = position;
    liveHandles[liveCount] = handle;
    handlePos[handle] = liveCount;
    ++liveCount;
    copyFootprint(data, width(), nx, ny, inactiveData, inactiveWidth, oldX, oldY, copyW, copyH);
    addDirtyRect(nx, ny, copyW + rectGap(), copyH + rectGap());
    countPlacedKind(rect.kind());
    return &rect;
}

// Ages the inactive buffer by one frame. The third call frees it, unless keepInactive is set and
// it has the atlas size, in which case the next repack can take it over.
void FonsAtlas::frame() {
    if (inactiveData == nullptr) return;
    ++inactiveFrames;
    const bool sameSize = inactiveWidth == width() && inactiveHeight == height();
    if (inactiveFrames < 3 || (keepInactive && sameSize)) return;
    freeInactive();
}

// Empties the atlas: all handles become free and the new generation makes remembered positions
// stale. Pixels other than the white block are left with meaningless contents.
bool FonsAtlas::reset(int newWidth, int newHeight) {
    if (newWidth != width() || newHeight != height()) {
        auto* buffer = static_cast<unsigned char*>(std::realloc(
            data, static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * bytesPerPixel()));
        // realloc leaves the old block alone when it fails, so the atlas goes on unchanged.
        if (buffer == nullptr) return false;
        data = buffer;
    }
    // The handle table starts over, so the rects of the inactive copy could no longer be told by
    // their handles.
    freeInactive();
    packer.reset(newWidth, newHeight);
    bumpResetId();
    renewInverseSize();
    resetDirtyRect();
    addWhiteRect();
    resetHandles();
    freedCount = untrackedCount = transientCount = persistentCount = 0;
    freedArea = 0;
    persistentFirst = true;
    lastKind = FONS_RECT_PERSISTENT;
    return true;
}

