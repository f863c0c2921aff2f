/*
 * Blends a style's background pictures, or its gradient stops, with its background colour on the
 * CPU and caches the results. For pictures, a hash of the style is looked up in the fragment
 * manager; on a miss the layers are read, blended bottom to top, given one of sixteen slots and
 * uploaded as a new fragment. Slots are recycled by least recent use, but not while a draw list
 * pins them or when they were used in the current frame. Gradients take a separate path through a
 * small ring of finished stop lists. All of this state sits in unlocked statics, so calls must not
 * overlap.
 */
#include "zr/styling/css_paint/css_background_blend.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_gradient_painter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zr::css {

namespace {

// Must not exceed 16, because a draw list records its pins as one bit per slot in a 16-bit mask.
constexpr int kSlotCount = 16;
constexpr int kCompositeMax = 512;
constexpr BitmapLoadTarget kOwnTexture = 2;

// Bookkeeping for one cached composite; the pixels belong to the manager's fragment of the same
// key. A higher stamp means more recent use, and frame is the last frame that asked for it.
struct CompositeSlot {
    uint32_t key = 0;
    const BitmapFragmentManager* manager = nullptr;
    uint32_t stamp = 0; // 0: free
    uint32_t frame = 0;
};

// A composite that failed to build for this manager. It is not tried again until
// forgetBlendFailures drops the entry or a later failure overwrites it.
struct Unbuildable {
    uint32_t key = 0;
    const BitmapFragmentManager* manager = nullptr;
};

struct BlendedStops {
    uint32_t key = 0;
    uint8_t count = 0; // 0: empty
    // Room for at most 127 steps plus the closing stop.
    GradientStop stops[128];
};

CompositeSlot s_slots[kSlotCount];
// Pin counts live outside CompositeSlot so that resetting a slot leaves them alone: draw lists
// that still hold a pin will give it back later.
uint16_t s_pins[kSlotCount];
uint32_t s_stampCounter = 0;
Unbuildable s_unbuildable[16];
int s_unbuildableCount = 0;
BlendedStops s_stopCache[16];
int s_stopCursor = 0;

uint32_t currentFrame() {
    return uint32_t(ZRSystem::getFrameId());
}

// Skips 0 when the counter wraps, since a stamp of 0 marks a free slot.
uint32_t nextStamp() {
    s_stampCounter = s_stampCounter == 0xFFFFFFFFu ? 1 : s_stampCounter + 1;
    return s_stampCounter;
}

uint32_t hashCombine(uint32_t h, uint32_t v) {
    return h ^ (v + (h << 6) + (h >> 2) + 0x9E3779B9u);
}

uint32_t hashStart(qk::Color background) {
    return (background.value + 0x05A6126Au) ^ 0x811C9DC5u;
}

// Each layer has four bits, the lowest four for layer 0: packed 0x21 gives Multiply for layer 0
// and Screen for layer 1. Layers past 7 have no bits left, and shifting by 32 or more would be
// undefined, so they are Normal.
BackgroundBlend layerMode(uint32_t packed, int layer) {
    return layer > 7 ? BackgroundBlend::Normal : BackgroundBlend((packed >> (4 * layer)) & 15);
}

int findSlot(uint32_t key, const BitmapFragmentManager* manager) {
    for (int i = 0; i < kSlotCount; ++i)
        if (s_slots[i].stamp != 0 && s_slots[i].key == key && s_slots[i].manager == manager) return i;
    return -1;
}

// A slot that was reset can still be busy, because its pins outlive its contents.
bool slotBusy(int i, uint32_t frame) {
    return s_pins[i] != 0 || (s_slots[i].stamp != 0 && s_slots[i].frame == frame);
}

void pinCompositeInto(uint32_t key, const BitmapFragmentManager* manager, DrawList* list) {
    if (!list) return;
    const int i = findSlot(key, manager);
    // The bit in the list's mask ensures that a list counts once per slot however often it draws
    // the composite, which matches the single decrement in releaseCompositePins.
    if (i < 0 || (list->compositePins >> i) & 1) return;
    list->compositePins = uint16_t(list->compositePins | (1u << i));
    ++s_pins[i];
}

// Claims a slot for the key, preferring a free one and otherwise evicting the lowest stamp among
// those neither pinned nor used this frame. Returns false if there is no such slot. It runs before
// the fragment exists, so a caller whose upload fails must call releaseCompositeSlot.
bool registerComposite(uint32_t key, BitmapFragmentManager& manager) {
    const uint32_t frame = currentFrame();
    int chosen = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        if (s_pins[i] != 0) continue;
        if (s_slots[i].stamp == 0) {
            chosen = i;
            break;
        }
        if (s_slots[i].frame == frame) continue;
        if (chosen < 0 || s_slots[i].stamp < s_slots[chosen].stamp) chosen = i;
    }
    if (chosen < 0) return false;
    CompositeSlot& slot = s_slots[chosen];
    // The evicted fragment is freed only when it belongs to the manager at hand; the slot is then
    // overwritten, so its old key has to be used first.
    if (slot.stamp != 0 && slot.manager == &manager)
        if (BitmapFragment* old = manager.getFragmentOrLoad(slot.key)) manager.freeFragment(old);
    slot = {key, &manager, nextStamp(), frame};
    return true;
}

void releaseCompositeSlot(uint32_t key, const BitmapFragmentManager* manager) {
    const int i = findSlot(key, manager);
    if (i >= 0) s_slots[i] = {};
}

bool isUnbuildable(uint32_t key, const BitmapFragmentManager* manager) {
    for (int i = 0; i < s_unbuildableCount; ++i)
        if (s_unbuildable[i].key == key && s_unbuildable[i].manager == manager) return true;
    return false;
}

void rememberUnbuildable(uint32_t key, const BitmapFragmentManager* manager) {
    if (isUnbuildable(key, manager)) return;
    // Once the table is full, the low four bits of the key choose which entry to replace; the lost
    // one may simply be tried and fail again.
    if (s_unbuildableCount < 16)
        s_unbuildable[s_unbuildableCount++] = {key, manager};
    else
        s_unbuildable[key & 15] = {key, manager};
}

uint32_t compositeKey(const ComputedStyle& s) {
    uint32_t h = hashStart(s.backgroundColor);
    h = hashCombine(h, s.backgroundImage);
    h = hashCombine(h, s.backgroundBlendMode);
    h = hashCombine(h, s.backgroundRepeat);
    h = hashCombine(h, s.backgroundSizeMode);
    // Only the signs of the sizes matter to the composite, as they help decide between tiling and
    // stretching. Sizes of -1 and 20 add 1, two negative sizes add 3, so a change from 20 to 30
    // keeps the same key.
    h = hashCombine(h, uint32_t(s.backgroundSizeX < 0 ? 1 : 0) + uint32_t(s.backgroundSizeY < 0 ? 2 : 0));
    for (uint8_t i = 0; i < s.backgroundLayerCount && s.backgroundLayers; ++i)
        h = hashCombine(h, s.backgroundLayers[i].image);
    return h;
}

// One picture read back from the manager, with the mode that blends it onto everything below it.
struct StackEntry {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    BackgroundBlend mode = BackgroundBlend::Normal;
};

float lum(const float c[3]) {
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// Shifts all channels equally to reach luminance l, then pulls any that left 0..1 back towards the
// grey of that luminance. The pull scales the distances from L, so the extreme channel lands on 0
// or 1 while hue and luminance hold.
void setLum(float c[3], float l) {
    const float d = l - lum(c);
    for (int i = 0; i < 3; ++i)
        c[i] += d;
    const float L = lum(c);
    const float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    if (n < 0)
        for (int i = 0; i < 3; ++i)
            c[i] = L + (c[i] - L) * L / (L - n);
    if (x > 1)
        for (int i = 0; i < 3; ++i)
            c[i] = L + (c[i] - L) * (1 - L) / (x - L);
}

float sat(const float c[3]) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Stretches the channels so that the lowest becomes 0 and the highest s, with the middle one in
// proportion: (0.2, 0.5, 0.8) with s = 0.3 gives (0, 0.15, 0.3). A grey has no spread to scale and
// becomes all zero.
void setSat(float c[3], float s) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [c](int a, int b) { return c[a] < c[b]; });
    const float lo = c[order[0]], mid = c[order[1]], hi = c[order[2]];
    if (hi > lo) {
        c[order[1]] = (mid - lo) * s / (hi - lo);
        c[order[2]] = s;
    } else {
        c[order[1]] = c[order[2]] = 0;
    }
    c[order[0]] = 0;
}

// Hue, Saturation and Color start from one colour and borrow the rest from the other, always
// ending with the backdrop's luminance. The default branch is Luminosity, which keeps the
// backdrop's colour and takes the source's luminance. Saturation must be set before luminance,
// because setSat moves the luminance.
void nonSeparable(BackgroundBlend mode, const float cb[3], const float cs[3], float out[3]) {
    std::copy(cs, cs + 3, out);
    switch (mode) {
    case BackgroundBlend::Hue:
        setSat(out, sat(cb));
        setLum(out, lum(cb));
        break;
    case BackgroundBlend::Saturation:
        std::copy(cb, cb + 3, out);
        setSat(out, sat(cs));
        setLum(out, lum(cb));
        break;
    case BackgroundBlend::Color:
        setLum(out, lum(cb));
        break;
    default:
        std::copy(cb, cb + 3, out);
        setLum(out, lum(cs));
        break;
    }
}

uint8_t toByte(float v) {
    // Written as a negation so that NaN also gives 0 and never reaches the integer cast.
    if (!(v > 0)) return 0;
    return v >= 1 ? 255 : uint8_t(v * 255.0f + 0.5f);
}

// Blends one layer over the whole buffer in place. When tiling, pixels map one to one and wrap: x
// = 70 reads column 6 of a 64 pixel layer. Otherwise the layer is stretched by nearest sample: x =
// 100 of 128 reads column 25 of 32. The layer must not be empty, since its size is used as a
// divisor.
void blendLayerInto(std::vector<uint32_t>& buffer, int width, int height, const StackEntry& layer, bool tileMode,
                    bool repeatX, bool repeatY) {
    const bool exact = layer.width == width && layer.height == height;
    const bool shortcut = layer.mode == BackgroundBlend::Normal;
    for (int y = 0; y < height; ++y) {
        int sy = y;
        if (!exact && !tileMode) sy = int(int64_t(y) * layer.height / height);
        if (!exact && tileMode) {
            if (repeatY)
                sy = y % layer.height;
            else if (y >= layer.height)
                break;
        }
        for (int x = 0; x < width; ++x) {
            int sx = x;
            if (!exact && !tileMode) sx = int(int64_t(x) * layer.width / width);
            if (!exact && tileMode) {
                if (repeatX)
                    sx = x % layer.width;
                else if (x >= layer.width)
                    break;
            }
            uint32_t& dst = buffer[size_t(y) * width + x];
            dst = blendPixel(layer.mode, qk::Color(dst), qk::Color(layer.pixels[size_t(sy) * layer.width + sx]),
                             shortcut)
                      .value;
        }
    }
}

} // namespace

float blendChannel(BackgroundBlend mode, float b, float s) {
    switch (mode) {
    case BackgroundBlend::Multiply:
        return b * s;
    case BackgroundBlend::Screen:
        return b + s - b * s;
    case BackgroundBlend::Overlay:
        return b <= 0.5f ? 2 * b * s : 2 * b + 2 * s - 1 - 2 * b * s;
    case BackgroundBlend::Darken:
        return std::min(b, s);
    case BackgroundBlend::Lighten:
        return std::max(b, s);
    case BackgroundBlend::ColorDodge:
        // The order of the tests matters: a black backdrop stays black even under a full source,
        // and only then does s = 1 return early to avoid dividing by zero. For example, b = 0.25
        // and s = 0.5 give 0.5.
        if (b <= 0) return 0;
        if (s >= 1) return 1;
        return std::min(b / (1 - s), 1.0f);
    case BackgroundBlend::ColorBurn:
        // Mirrors the dodge: a white backdrop stays white whatever the source, and the division
        // runs only for s above 0. For example, b = 0.75 and s = 0.5 give 0.5.
        if (b >= 1) return 1;
        if (s > 0) return 1 - std::min((1 - b) / s, 1.0f);
        return 0;
    case BackgroundBlend::HardLight:
        // This is Overlay with backdrop and source exchanged.
        return s <= 0.5f ? 2 * b * s : 2 * s + b - 1 - (2 * s * b - b);
    case BackgroundBlend::SoftLight: {
        if (s <= 0.5f) return b - (1 - 2 * s) * b * (1 - b);
        const float d = b > 0.25f ? std::sqrt(b) : ((16 * b - 12) * b + 4) * b;
        return b + (2 * s - 1) * (d - b);
    }
    case BackgroundBlend::Difference:
        return std::fabs(b - s);
    case BackgroundBlend::Exclusion:
        return b + s - 2 * b * s;
    default:
        return s;
    }
}

bool isNonSeparableBlend(BackgroundBlend mode) {
    // Relies on Hue to Luminosity being the last four enumerators, 12 to 15.
    return uint8_t(mode) >= 12 && uint8_t(mode) <= 15;
}

qk::Color blendPixel(BackgroundBlend mode, qk::Color backdrop, qk::Color source, bool shortcut) {
    // An opaque Normal source hides the backdrop completely, so the full formula would only return
    // the same colour.
    if (source.a() == 255 && (mode == BackgroundBlend::Normal || shortcut)) return source;
    const float cb[3] = {backdrop.r() / 255.0f, backdrop.g() / 255.0f, backdrop.b() / 255.0f};
    const float cs[3] = {source.r() / 255.0f, source.g() / 255.0f, source.b() / 255.0f};
    float blended[3];
    if (isNonSeparableBlend(mode))
        nonSeparable(mode, cb, cs, blended);
    else
        for (int i = 0; i < 3; ++i)
            blended[i] = mode == BackgroundBlend::Normal ? cs[i] : blendChannel(mode, cb[i], cs[i]);
    const float as = source.a() / 255.0f, ab = backdrop.a() / 255.0f;
    const float ao = as + ab * (1 - as);
    // Both colours are fully transparent; leaving here also avoids the division by ao below.
    if (ao <= 0) return qk::Color(0u);
    uint8_t out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = toByte((as * ((1 - ab) * cs[i] + ab * blended[i]) + (1 - as) * ab * cb[i]) / ao);
    return qk::Color(out[0], out[1], out[2], toByte(ao));
}

int boundedCommonMultiple(int a, int b, int limit) {
    if (a <= 0 || b <= 0 || limit <= 0 || a > limit || b > limit) return 0;
    // Divides before multiplying, in 64 bits, so the product cannot overflow. With a limit of 512,
    // 64 and 48 give 192, while 300 and 200 give 600 and therefore 0.
    const int64_t m = int64_t(a) / std::gcd(a, b) * b;
    return m <= limit ? int(m) : 0;
}

bool compositeBackgroundStack(const ComputedStyle* style, BitmapFragmentManager& manager,
                              std::vector<uint32_t>& pixels, qk::Vec2T<int>& size) {
    if (!style || style->backgroundBlendMode == 0 || style->backgroundImage == 0) return false;
    const ComputedStyle& s = *style;
    std::vector<StackEntry> stack;
    auto read = [&](uint32_t image, BackgroundBlend mode) {
        StackEntry e;
        qk::Vec2T<int> layerSize;
        if (!manager.readPixels(image, e.pixels, layerSize)) return false;
        e.width = layerSize.x, e.height = layerSize.y, e.mode = mode;
        stack.push_back(std::move(e));
        return true;
    };
    // Walks from the last layer to the first so that the stack runs bottom to top. backgroundImage
    // is the topmost picture and owns mode 0, hence i + 1 here; a layer without an image is
    // skipped but still uses up its mode number.
    for (int i = int(s.backgroundLayerCount) - 1; i >= 0 && s.backgroundLayers; --i) {
        if (s.backgroundLayers[i].image == 0) continue;
        if (!read(s.backgroundLayers[i].image, layerMode(s.backgroundBlendMode, i + 1))) return false;
    }
    if (!read(s.backgroundImage, layerMode(s.backgroundBlendMode, 0))) return false;
    int maxW = 0, maxH = 0;
    for (const StackEntry& e : stack)
        maxW = std::max(maxW, e.width), maxH = std::max(maxH, e.height);
    const uint32_t rep = s.backgroundRepeat;
    const bool repeatX = rep == kKwRepeat || rep == kKwRepeatX, repeatY = rep == kKwRepeat || rep == kKwRepeatY;
    // Tiling needs both sizes unset (negative) and a repeat value other than none or stretch.
    // Otherwise the layers are stretched over a common area.
    bool tileMode = s.backgroundSizeMode != kKwCover && s.backgroundSizeMode != kKwContain &&
                    !(s.backgroundSizeX >= 0) && !(s.backgroundSizeY >= 0) && rep != kKwNone && rep != kKwStretch;
    int width = 0, height = 0;
    if (tileMode) {
        // A repeating axis starts at 1, the neutral value for a common multiple, and grows until
        // every layer's tile fits a whole number of times. Once a multiple passes the limit it
        // becomes 0, and boundedCommonMultiple keeps it at 0 for the remaining layers.
        width = repeatX ? 1 : maxW;
        height = repeatY ? 1 : maxH;
        for (const StackEntry& e : stack) {
            if (e.width <= 0 || e.height <= 0) continue;
            if (repeatX) width = boundedCommonMultiple(width, e.width, kCompositeMax);
            if (repeatY) height = boundedCommonMultiple(height, e.height, kCompositeMax);
        }
        // If either axis has no usable size, tiling is given up and the stretched form below takes
        // over, with the largest layer size cut to the limit.
        tileMode = width >= 1 && width <= kCompositeMax && height >= 1 && height <= kCompositeMax;
    }
    if (!tileMode) {
        width = std::clamp(maxW, 1, kCompositeMax);
        height = std::clamp(maxH, 1, kCompositeMax);
    }
    pixels.assign(size_t(width) * height, s.backgroundColor.value);
    for (const StackEntry& e : stack)
        if (e.width > 0 && e.height > 0) blendLayerInto(pixels, width, height, e, tileMode, repeatX, repeatY);
    size = {width, height};
    return true;
}

const BitmapFragment* getOrBuildBlendedBackground(const ComputedStyle* style, BitmapFragmentManager& manager,
                                                  DrawList* list) {
    if (!style || style->backgroundBlendMode == 0 || style->backgroundImage == 0) return nullptr;
    const ComputedStyle& s = *style;
    const uint32_t key = compositeKey(s);
    const uint32_t frame = currentFrame();
    if (const BitmapFragment* existing = manager.getFragmentOrLoad(key)) {
        const int i = findSlot(key, &manager);
        if (i >= 0) {
            // Refreshing the stamp and frame keeps a composite in use from being the next one
            // evicted.
            s_slots[i].stamp = nextStamp();
            s_slots[i].frame = frame;
        }
        pinCompositeInto(key, &manager, list);
        return existing;
    }
    if (isUnbuildable(key, &manager)) return nullptr;
    // Checked before any pixels are read, so that a frame with every slot taken does not blend a
    // picture it could not keep. This is not recorded as a failure, and a later frame can try
    // again.
    bool anyFree = false;
    for (int i = 0; i < kSlotCount && !anyFree; ++i)
        anyFree = !slotBusy(i, frame);
    if (!anyFree) return nullptr;
    // A source picture that is not available yet returns null here, before the build, so it is not
    // remembered as unbuildable.
    if (!manager.getFragmentOrLoad(s.backgroundImage)) return nullptr;
    for (uint8_t i = 0; i < s.backgroundLayerCount && s.backgroundLayers; ++i)
        if (s.backgroundLayers[i].image != 0 && !manager.getFragmentOrLoad(s.backgroundLayers[i].image))
            return nullptr;
    std::vector<uint32_t> pixels;
    qk::Vec2T<int> size;
    if (!compositeBackgroundStack(style, manager, pixels, size)) {
        rememberUnbuildable(key, &manager);
        return nullptr;
    }
    if (!registerComposite(key, manager)) return nullptr;
    const BitmapFragment* made = manager.createNewFragment(
        key, size, size_t(size.x) * 4, reinterpret_cast<const unsigned char*>(pixels.data()), kOwnTexture);
    if (!made) {
        rememberUnbuildable(key, &manager);
        // Without this the slot would stay assigned to a key that has no fragment.
        releaseCompositeSlot(key, &manager);
        return nullptr;
    }
    pinCompositeInto(key, &manager, list);
    return made;
}

// The result points into s_stopCache and is overwritten by the sixteenth build after it, so it
// must not be kept for long. When null is returned, count is left untouched.
const GradientStop* getOrBuildBlendedGradientStops(const ComputedStyle* style, uint8_t& count) {
    if (!style || style->backgroundBlendMode == 0 || style->hasBackgroundGradient != 1) return nullptr;
    const ComputedStyle& s = *style;
    const BackgroundBlend mode = layerMode(s.backgroundBlendMode, 0);
    if (mode == BackgroundBlend::Normal || s.backgroundGradientStopCount == 0 || !s.backgroundGradientStops)
        return nullptr;
    uint32_t h = hashStart(s.backgroundColor);
    h = hashCombine(h, uint32_t(mode));
    h = hashCombine(h, s.backgroundGradientStopCount);
    h = hashCombine(h, s.backgroundGradientKind);
    for (uint8_t i = 0; i < s.backgroundGradientStopCount; ++i) {
        h = hashCombine(h, s.backgroundGradientStops[i].color);
        // Positions enter the key in steps of a hundredth, so stops that differ by less can share
        // an entry.
        h = hashCombine(h, uint32_t(int32_t(s.backgroundGradientStops[i].position * 100)));
    }
    for (const BlendedStops& e : s_stopCache)
        if (e.count != 0 && e.key == h) {
            count = e.count;
            return e.stops;
        }
    // Sized for the largest count a uint8_t can hold.
    static GradientStop prepared[255];
    const GradientStop* stops = s.backgroundGradientStops;
    uint8_t n = s.backgroundGradientStopCount;
    uint8_t preparedCount = 0;
    if (premultiplyGradientStops(stops, n, prepared, preparedCount)) {
        stops = prepared;
        n = preparedCount;
    }
    BlendedStops& entry = s_stopCache[s_stopCursor];
    s_stopCursor = (s_stopCursor + 1) % 16;
    entry.key = h;
    auto blend = [&](qk::Color c) { return blendPixel(mode, s.backgroundColor, c, false).value; };
    if (n == 1) {
        entry.stops[0] = {blend(qk::Color(stops[0].color)), stops[0].position};
        entry.count = 1;
    } else {
        // Blending is not linear, so blending only the end stops would give wrong colours between
        // them. Kind 0 therefore gets up to 16 samples per segment, reduced until they fit: 3
        // stops give 32 steps, 10 stops give 14 per segment, or 126. Other kinds keep one step per
        // segment.
        int k = s.backgroundGradientKind == 0 ? 16 : 1;
        while (k > 1 && k * (n - 1) > 127)
            --k;
        const int m = std::min(k * (n - 1), 127);
        for (int i = 0; i < m; ++i) {
            // Maps step i to a place among the source stops: with 3 stops and 32 steps, i = 20
            // gives 1.25, a quarter of the way from stop 1 to stop 2. The cap at n - 2 keeps stop
            // j + 1 inside the array.
            const float at = float(i) * float(n - 1) / float(m);
            const int j = std::min(int(at), n - 2);
            const float t = at - float(j);
            const qk::Color c0(stops[j].color), c1(stops[j + 1].color);
            auto ch = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) + float(b - a) * t + 0.5f); };
            const qk::Color c(ch(c0.r(), c1.r()), ch(c0.g(), c1.g()), ch(c0.b(), c1.b()), ch(c0.a(), c1.a()));
            entry.stops[i] = {blend(c), stops[j].position + (stops[j + 1].position - stops[j].position) * t};
        }
        // The last stop is written on its own, so the list ends exactly on the source's final
        // colour and position.
        entry.stops[m] = {blend(qk::Color(stops[n - 1].color)), stops[n - 1].position};
        entry.count = uint8_t(m + 1);
    }
    count = entry.count;
    return entry.stops;
}

// Clears the mask after returning the pins, so a second call with the same mask changes nothing.
void releaseCompositePins(uint16_t& mask) {
    for (int i = 0; i < kSlotCount; ++i)
        if ((mask >> i) & 1 && s_pins[i] > 0) --s_pins[i];
    mask = 0;
}

// Pins are left as they are, so a slot emptied here is not reused until the draw lists holding it
// release it. Fragments are not freed either; only the records go.
void forgetBlendFailures(const BitmapFragmentManager* manager) {
    for (CompositeSlot& slot : s_slots)
        if (slot.manager == manager) slot = {};
    // Closes the gaps in place, since isUnbuildable reads just the first s_unbuildableCount
    // entries.
    int kept = 0;
    for (int i = 0; i < s_unbuildableCount; ++i)
        if (s_unbuildable[i].manager != manager) s_unbuildable[kept++] = s_unbuildable[i];
    s_unbuildableCount = kept;
}

} // namespace zr::css
