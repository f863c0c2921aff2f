#pragma once

#include "vg/util/skyline_bin_packer.h"

#include <cstdint>

// Global names, as the font code that bakes glyphs into the atlas expects.

using FONSatlasRectHandle = uint16_t;
inline constexpr FONSatlasRectHandle kInvalidAtlasRect = 0xFFFF;

enum FONSatlasRectKind : uint16_t {
    FONS_RECT_NONE = 0,
    FONS_RECT_PERSISTENT = 1, // kept by a repack; bitmap fragments, shared images
    FONS_RECT_TRANSIENT = 2,  // dropped by every repack; glyphs
};

// Where one image sits. Its padding surrounds (x, y, w, h), and its space
// in the packer is one column wider and one row taller than image + padding.
struct FONSatlasRect {
    int16_t x, y, w, h;
    uint16_t resetId; // generation of the last placement
    uint16_t padKind; // bits 0-13 padding, bits 14-15 kind

    int padding() const { return static_cast<int16_t>(static_cast<uint16_t>(padKind << 2)) >> 2; }
    int kind() const { return padKind >> 14; }
};

// The renderer's texture atlas: one A8 or RGBA8 image in main memory into
// which glyphs and small images are packed. Rectangles are addressed by
// 16-bit handles into a fixed table held in the object; a generation number
// (resetId) changes whenever rectangles may have moved, so holders keep it
// next to the handle to tell whether the remembered place still holds.
// Only the thread that renders with the owning context touches it.
struct FonsAtlas {
    enum TexFormat : uint32_t { A8 = 0, RGBA8 = 1 };
    enum InputFormat : uint32_t { InA8 = 0, InRGB8 = 1, InRGBA8 = 2, InBGRA8 = 3 };
    enum AllocRetry : uint32_t { None = 0, Repack = 1, Expand = 2, RepackExpand = 3 };

    static constexpr uint16_t kHandleCapacity = 32768;
    // A failed allocation repacks at the same size, instead of growing,
    // once the freed rects cover a quarter of the atlas (one in this many).
    static constexpr int64_t kReclaimShare = 4;

    unsigned char* data = nullptr;
    unsigned char* inactiveData = nullptr; // the buffer before the last repack
    TexFormat format = A8;
    int inactiveWidth = 0;
    int inactiveHeight = 0;
    uint16_t inactiveResetId = 0;
    float invWidth = 1.0f;
    float invHeight = 1.0f;
    int maxSize = 4096;
    int dirtyMinX = 0, dirtyMinY = 0, dirtyMaxX = 0, dirtyMaxY = 0; // max exclusive
    uint16_t freedCount = 0;
    // The footprint of the rects freed since the last repack, in pixels.
    int64_t freedArea = 0;
    uint16_t untrackedCount = 0;
    uint16_t transientCount = 0;
    uint16_t persistentCount = 0;
    uint16_t resetId = 1; // set by the constructor, unique in the process
    // Which atlas of the process this is; never reused, so what was placed
    // in an atlas that is gone can be told from this one's.
    uint32_t serial = 0;
    uint16_t inactiveFrames = 0;
    bool keepInactive = true;
    bool persistentFirst = true;
    bool inPlaceRepack = true;
    int16_t lastKind = 1;
    vg::SkylineBinPacker packer; // its width and height are the atlas size
    uint16_t liveCount = 0;
    uint16_t handleCapacity = kHandleCapacity;
    uint16_t liveHandles[kHandleCapacity];
    uint16_t handlePos[kHandleCapacity];
    FONSatlasRect rects[kHandleCapacity];

    // A buffer that cannot be allocated leaves data null and the packer
    // without room, so every allocation fails.
    FonsAtlas(int width, int height, int nodeCapacity, TexFormat texFormat);
    FonsAtlas(const FonsAtlas&) = delete;
    FonsAtlas& operator=(const FonsAtlas&) = delete;
    ~FonsAtlas();

    int width() const { return packer.width; }
    int height() const { return packer.height; }
    int bytesPerPixel() const { return format == RGBA8 ? 4 : 1; }
    static const char* formatName(TexFormat texFormat) { return texFormat == RGBA8 ? "RGBA8" : "A8"; }

    FONSatlasRectHandle allocRect(int w, int h, int padding, FONSatlasRectKind kind, int* x, int* y,
                                  AllocRetry retry);
    bool allocRectUntracked(int w, int h, int padding, int* x, int* y);
    void freeRect(FONSatlasRectHandle handle);
    bool isValid(FONSatlasRectHandle handle) const;

    void copyData(FONSatlasRectHandle handle, int stride, const unsigned char* source, InputFormat input,
                  bool sourceIncludesPadding);
    void copyData(int x, int y, int w, int h, int stride, const unsigned char* source, InputFormat input);
    void copyData8(int x, int y, int w, int h, int stride, const unsigned char* source, InputFormat input);
    void copyData32(int x, int y, int w, int h, int stride, const unsigned char* source, InputFormat input);
    void copyDataPadded8(int x, int y, int w, int h, int padding, int stride, const unsigned char* source,
                         InputFormat input);
    void copyDataPadded32(int x, int y, int w, int h, int padding, int stride, const unsigned char* source,
                          InputFormat input);
    void makePaddingBorder(int x, int y, int w, int h, int padding);
    void makePaddingBorder8(int x, int y, int w, int h, int padding);
    void makePaddingBorder32(int x, int y, int w, int h, int padding);
    void fillRectColor(int x, int y, int w, int h, uint32_t color);
    void blendRectColor(int x, int y, int w, int h, uint32_t color);
    bool addWhiteRect();

    unsigned char* getPixel8(int x, int y);
    uint32_t* getPixel32(int x, int y);
    unsigned char* getRectPixel8(FONSatlasRectHandle handle, int px, int py);
    uint32_t* getRectPixel32(FONSatlasRectHandle handle, int px, int py);

    void addDirtyRect(int x, int y, int w, int h);
    void resetDirtyRect();
    bool hasDirtyRect() const { return dirtyMinX < dirtyMaxX && dirtyMinY < dirtyMaxY; }
    void bumpResetId();

    void nextAtlasSize(int* outWidth, int* outHeight) const;
    void nextAtlasSize(int w, int h, int padding, int* outWidth, int* outHeight) const;
    bool canRepack() const { return freedCount != 0 || untrackedCount != 0 || transientCount != 0; }
    bool canExpand() const { return width() < maxSize || height() < maxSize; }
    bool muchFreed() const { return freedArea * kReclaimShare >= int64_t(width()) * height(); }
    bool canRepackOrExpand(AllocRetry retry) const;
    bool repack(int newWidth, int newHeight);
    bool repack() { return repack(width(), height()); }
    bool repackExpandAuto();
    bool expand(int newWidth, int newHeight);
    bool expandAuto();
    bool handleFailedAlloc(AllocRetry& retry);

    // Places a rect dropped by the last repack again, copying its pixels from
    // the inactive copy; generation is the one the holder kept and becomes
    // the current one.
    FONSatlasRect* tryCopyInactiveRect(FONSatlasRectHandle handle, uint16_t& generation);
    void setInactiveTexData(unsigned char* buffer, int bufferWidth, int bufferHeight, uint16_t generation);
    unsigned char* allocAndCopyTexData(int newWidth, int newHeight, const unsigned char* source,
                                       int sourceWidth, int sourceHeight, int rows) const;

    void frame();
    bool reset(int newWidth, int newHeight);
    bool clear() { return reset(width(), height()); }

    static int whiteRectSize() { return 2; }
    static int rectGap() { return 1; }

private:
    void resetHandles();
    FONSatlasRectHandle takeHandle();
    void releaseHandle(FONSatlasRectHandle handle);
    void countPlacedKind(int kind);
    void freeInactive();
    void renewInverseSize();
    void writeWhiteBlock(int x, int y);
    void copyFootprint(unsigned char* dst, int dstWidth, int dx, int dy, const unsigned char* src,
                       int srcWidth, int sx, int sy, int w, int h) const;
    unsigned char* takeBufferFor(int newWidth, int newHeight);
    bool repackCompact(unsigned char*& built, const unsigned char* old, int oldWidth);
    void repackInPlace(unsigned char* buffer, const unsigned char* old, int oldWidth);
};

