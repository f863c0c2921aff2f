#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/damage_tracker.h"
#include "vg/vg_context.h"
#include "vg_test_support.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

// Two frames of marked drawing replayed one after the other, as a window
// that keeps its target sees them: the part the second one must draw again.

namespace {

using vgtest::ContextFixture;

// One marked stretch: a rectangle in a colour, filled with a gradient or a
// picture when asked, optionally inside an off-screen layer; `changed` is
// what the widget would say of itself. Marks nested inside it are drawn
// after its rectangle; a second, flat stretch of its own (the upper half of
// its rectangle in `laterColor`) comes before inside[laterAt] when laterAt
// is in [0, inside.size()]. A bare one draws nothing of its own.
struct Shape {
    uint64_t id;
    float x, y, w, h;
    uint32_t color = 0xFF808080u;
    bool gradient = false;
    bool picture = false;
    bool inLayer = false;
    bool changed = false;
    std::vector<Shape> inside = {};
    int laterAt = -1;
    uint32_t laterColor = 0xFF404040u;
    bool bare = false;
};
using Scene = std::vector<Shape>;

vg::Context* g_layerContext = nullptr;

bool acquireLayer(void*, uint16_t, uint16_t, uint32_t, uint64_t, uint16_t* target, uint16_t* image,
                  bool* reused) {
    *target = 1;
    *image = vg::getAtlasImage(g_layerContext);
    *reused = false;
    return true;
}

class DamageFrames : public ::testing::Test {
protected:
    DamageFrames() : f(config()) {
        g_layerContext = f.ctx;
        picture = vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr);
        list = vg::createCommandList(f.ctx, 0);
    }
    ~DamageFrames() override { vg::destroyCommandList(f.ctx, list); }

    static const vg::ContextConfig* config() {
        static vg::ContextConfig c;
        c.layerAcquire = acquireLayer;
        return &c;
    }

    // Records the scene afresh (as a paint does), replays it and answers
    // the part to draw of a target that holds the last frame when `kept`.
    vg::PixelRect frame(const Scene& scene, bool kept = true) {
        vg::resetCommandList(f.ctx, list);
        ++stamp;
        for (const Shape& p : scene)
            record(p);
        f.begin(kSize, kSize);
        vg::submitCommandList(f.ctx, list);
        vg::finishMarks(f.ctx);
        const vg::PixelRect drawn = tracker.frame(f.ctx, stamp, kSize, kSize, kept);
        f.end();
        return drawn;
    }

    void fillRect(float x, float y, float w, float h, uint32_t color, bool gradient) {
        vg::clBeginPath(f.ctx, list);
        vg::clRect(f.ctx, list, x, y, w, h);
        if (gradient)
            vg::clFillPath(f.ctx, list,
                           vg::clCreateLinearGradient(f.ctx, list, x, 0, x + w, 0, color, 0xFF000000u), 0);
        else
            vg::clFillPath(f.ctx, list, color, 0);
    }

    void record(const Shape& p) {
        // A widget with a layer of its own: its drawing opens the layer,
        // what lies inside is another's.
        if (p.inLayer) {
            vg::clBeginMark(f.ctx, list, p.id + 1000, stamp, 0);
            vg::LayerDesc desc;
            desc.rect[0] = p.x, desc.rect[1] = p.y, desc.rect[2] = p.w, desc.rect[3] = p.h;
            desc.opacity = 0.5f;
            vg::clBeginLayer(f.ctx, list, desc);
        }
        vg::clBeginMark(f.ctx, list, p.id, stamp, p.changed ? vg::MarkFlags::Changed : 0);
        if (p.bare) {
        } else if (p.picture) {
            vg::clTexImageStretch(f.ctx, list, picture, p.x, p.y, p.w, p.h, p.color, 0);
        } else {
            fillRect(p.x, p.y, p.w, p.h, p.color, p.gradient);
        }
        for (size_t i = 0; i <= p.inside.size(); ++i) {
            if (p.laterAt == int(i))
                fillRect(p.x, p.y, p.w, std::max(1.0f, std::floor(p.h / 2)), p.laterColor, false);
            if (i < p.inside.size()) record(p.inside[i]);
        }
        vg::clEndMark(f.ctx, list);
        if (p.inLayer) {
            vg::clEndLayer(f.ctx, list);
            vg::clEndMark(f.ctx, list);
        }
    }

    static constexpr int kSize = 200;
    ContextFixture f;
    vg::ImageHandle picture = vg::kInvalidImage;
    vg::CommandListHandle list = vg::kInvalidHandle;
    vg::DamageTracker tracker;
    uint32_t stamp = 0;
};

// Whether the rectangle covers [x0, x1) by [y0, y1) and reaches at most a
// couple of pixels beyond it.
::testing::AssertionResult covers(const vg::PixelRect& r, int x0, int y0, int x1, int y1) {
    const bool inside = r.x0 <= x0 && r.y0 <= y0 && r.x1 >= x1 && r.y1 >= y1;
    const bool tight = r.x0 >= x0 - 2 && r.y0 >= y0 - 2 && r.x1 <= x1 + 2 && r.y1 <= y1 + 2;
    if (inside && tight) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1
                                         << " for " << x0 << "," << y0 << " - " << x1 << "," << y1;
}

const Shape kBack{1, 0, 0, 200, 200, 0xFF202020u};
const Shape kLeft{2, 10, 10, 30, 20};
const Shape kRight{3, 100, 10, 40, 20};

TEST_F(DamageFrames, AChangeDrawsWhereItWasAndWhereItIs) {
    struct Case {
        const char* name;
        Scene before, after;
        int x0, y0, x1, y1; // the part the second frame must draw
    };
    Shape recoloured = kLeft;
    recoloured.color = 0xFF00FF00u;
    Shape moved = kLeft;
    moved.x = 50;
    Shape shaded = kLeft;
    shaded.gradient = true;
    Shape shadedRight = kRight;
    shadedRight.gradient = true;
    Shape again = kLeft;
    again.x = 60;
    const Case cases[] = {
        {"its colour", {kBack, kLeft, kRight}, {kBack, recoloured, kRight}, 10, 10, 40, 30},
        {"its place", {kBack, kLeft, kRight}, {kBack, moved, kRight}, 10, 10, 80, 30},
        {"it goes", {kBack, kLeft, kRight}, {kBack, kRight}, 10, 10, 40, 30},
        {"it comes", {kBack, kRight}, {kBack, kLeft, kRight}, 10, 10, 40, 30},
        // The later gradient's list-local number moves on by one, not its look.
        {"a gradient before another",
         {kBack, kLeft, shadedRight},
         {kBack, shaded, shadedRight},
         10,
         10,
         40,
         30},
        // One widget painted twice, as a sticky header over its rows.
        {"it is drawn a second time", {kBack, kLeft, kRight}, {kBack, kLeft, kRight, again}, 10, 10, 90, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.forget();
        EXPECT_EQ(frame(c.before).area(), int64_t(kSize) * kSize) << "a first frame draws everything";
        EXPECT_TRUE(frame(c.before).empty()) << "the same frame again draws nothing";
        EXPECT_TRUE(covers(frame(c.after), c.x0, c.y0, c.x1, c.y1));
    }
}

TEST_F(DamageFrames, PicturesAndLayersAndLostFramesDrawMoreThanTheirHashesTell) {
    Shape picture = kLeft;
    picture.picture = true;
    Shape repainted = picture;
    repainted.changed = true;
    frame({kBack, picture, kRight});
    EXPECT_TRUE(frame({kBack, picture, kRight}).empty());
    // Painted again over the same pixels, as a hover repaints a widget.
    EXPECT_TRUE(frame({kBack, repainted, kRight}).empty());
    // New pixels under the same handle, the commands and vertices the same.
    const std::vector<uint8_t> pixels(8 * 8 * 4, 0x7F);
    ASSERT_TRUE(vg::updateImage(f.ctx, this->picture, 0, 0, 8, 8, pixels.data(), 0));
    EXPECT_TRUE(covers(frame({kBack, picture, kRight}), 10, 10, 40, 30));
    EXPECT_TRUE(frame({kBack, picture, kRight}).empty());
    // A picture the context does not fill (a render target's): only the
    // widget knows its pixels changed.
    static int outsideTexture = 0;
    const vg::ImageHandle own = this->picture;
    this->picture = vg::createImageFromTexture(f.ctx, 0, vg::ImageFormat::RGBA8, &outsideTexture);
    frame({kBack, picture, kRight});
    EXPECT_TRUE(frame({kBack, picture, kRight}).empty());
    EXPECT_TRUE(covers(frame({kBack, repainted, kRight}), 10, 10, 40, 30));
    vg::destroyImage(f.ctx, this->picture);
    this->picture = own;
    // A widget that says it changed but draws the same plain rectangle.
    Shape said = kRight;
    said.changed = true;
    frame({kBack, kLeft, kRight});
    EXPECT_TRUE(frame({kBack, kLeft, said}).empty());

    Shape layered = kLeft;
    layered.inLayer = true;
    Shape layeredRecoloured = layered;
    layeredRecoloured.color = 0xFF0000FFu;
    frame({kBack, layered, kRight});
    EXPECT_TRUE(frame({kBack, layered, kRight}).empty());
    EXPECT_EQ(frame({kBack, layeredRecoloured, kRight}).area(), int64_t(kSize) * kSize)
        << "boxes inside a layer are not the target's";

    frame({kBack, kLeft, kRight});
    EXPECT_EQ(frame({kBack, kLeft, kRight}, false).area(), int64_t(kSize) * kSize)
        << "a target that does not hold the last frame";
}

// The part to draw covers `must` and reaches at most a couple of pixels
// beyond `may`.
struct Box {
    int x0, y0, x1, y1;
};
::testing::AssertionResult drawsBetween(const vg::PixelRect& r, const Box& must, const Box& may) {
    const bool inside = r.x0 <= must.x0 && r.y0 <= must.y0 && r.x1 >= must.x1 && r.y1 >= must.y1;
    const bool tight = r.x0 >= may.x0 - 2 && r.y0 >= may.y0 - 2 && r.x1 <= may.x1 + 2 && r.y1 <= may.y1 + 2;
    if (inside && tight) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drawn " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1 << " for at least " << must.x0
           << "," << must.y0 << " - " << must.x1 << "," << must.y1 << " and at most " << may.x0 << ","
           << may.y0 << " - " << may.x1 << "," << may.y1;
}

Shape with(Shape p, std::vector<Shape> inside, int laterAt = -1) {
    p.inside = std::move(inside);
    p.laterAt = laterAt;
    return p;
}

TEST_F(DamageFrames, AMarkThatLiesElsewhereInTheOrderDrawsWhereItWasAndIs) {
    struct Case {
        const char* name;
        Scene before, after;
        Box must; // where the pixels of the two frames differ
        Box may;  // where the marks that moved lie
    };
    const Shape x{10, 5, 5, 10, 10, 0xFFFF0000u}, b{11, 8, 8, 10, 10, 0xFF0000FFu};
    // Each with a list of one or none.
    const Shape a2{12, 30, 40, 20, 20, 0xFF00FF00u}, b2{13, 40, 40, 30, 30, 0xFF00FFFFu},
        x2{14, 45, 45, 10, 10, 0xFFFF00FFu};
    const Shape p{20, 0, 100, 100, 100, 0xFF303030u}, c1{21, 10, 110, 40, 40, 0xFFA00000u},
        c2{22, 30, 120, 40, 40, 0xFF00A000u}, c3{23, 50, 130, 40, 40, 0xFF0000A0u}, n{24, 60, 60, 20, 20};
    Shape overlapping = kLeft;
    overlapping.x = 120;
    const Case cases[] = {
        {"from the top into the mark drawn after it", {x, b}, {with(b, {x})}, {8, 8, 15, 15}, {5, 5, 15, 15}},
        {"out of a mark to the top beneath it", {with(b, {x})}, {x, b}, {8, 8, 15, 15}, {5, 5, 15, 15}},
        {"from one sibling into the next",
         {with(a2, {x2}), b2},
         {a2, with(b2, {x2})},
         {45, 45, 55, 55},
         {45, 45, 55, 55}},
        {"back into the first sibling",
         {a2, with(b2, {x2})},
         {with(a2, {x2}), b2},
         {45, 45, 55, 55},
         {45, 45, 55, 55}},
        {"the last of three children lowered beneath the others",
         {with(p, {c1, c2, c3})},
         {with(p, {c3, c1, c2})},
         {50, 130, 70, 160},
         {50, 130, 90, 170}},
        // Nothing of either changed but which lies on top.
        {"two that overlap swap",
         {kBack, overlapping, kRight},
         {kBack, kRight, overlapping},
         {120, 10, 140, 30},
         {100, 10, 150, 30}},
        {"a mark comes before two",
         {kBack, kLeft, kRight},
         {kBack, n, kLeft, kRight},
         {60, 60, 80, 80},
         {60, 60, 80, 80}},
        {"a mark before two goes",
         {kBack, n, kLeft, kRight},
         {kBack, kLeft, kRight},
         {60, 60, 80, 80},
         {60, 60, 80, 80}},
        {"a child comes between two",
         {with(p, {c1, c3})},
         {with(p, {c1, c2, c3})},
         {30, 120, 70, 160},
         {30, 120, 70, 160}},
        {"a child between two goes",
         {with(p, {c1, c2, c3})},
         {with(p, {c1, c3})},
         {30, 120, 70, 160},
         {30, 120, 70, 160}},
        // The parent's own drawing is the same, split otherwise around it.
        {"the parent's later drawing comes before its child",
         {with(p, {c1}, 1)},
         {with(p, {c1}, 0)},
         {10, 110, 50, 150},
         {0, 100, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.forget();
        EXPECT_EQ(frame(c.before).area(), int64_t(kSize) * kSize) << "a first frame draws everything";
        EXPECT_TRUE(frame(c.before).empty()) << "the same frame again draws nothing";
        EXPECT_TRUE(drawsBetween(frame(c.after), c.must, c.may));
        EXPECT_TRUE(frame(c.after).empty()) << "nor after the move";
    }
}

// What the marks of a scene show, each a flat colour painted over what was
// drawn before it.
class Raster {
public:
    explicit Raster(int size) : size(size), pixels(size_t(size) * size, 0) {}
    void paint(const Scene& scene) {
        for (const Shape& p : scene)
            paint(p);
    }
    // Takes the pixels of `other` in r.
    void copy(const Raster& other, const vg::PixelRect& r) {
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                at(x, y) = other.at(x, y);
    }
    // How many pixels differ from `other`, and the first of them.
    int64_t unlike(const Raster& other, int* firstX, int* firstY) const {
        int64_t count = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (at(x, y) == other.at(x, y)) continue;
                if (count++ == 0) *firstX = x, *firstY = y;
            }
        }
        return count;
    }

private:
    uint32_t& at(int x, int y) { return pixels[size_t(y) * size + x]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size + x]; }
    void fill(float fx, float fy, float fw, float fh, uint32_t color) {
        const int x0 = std::max(0, int(fx)), y0 = std::max(0, int(fy));
        const int x1 = std::min(size, int(fx + fw)), y1 = std::min(size, int(fy + fh));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                at(x, y) = color;
    }
    void paint(const Shape& p) {
        if (!p.bare) fill(p.x, p.y, p.w, p.h, p.color);
        for (size_t i = 0; i <= p.inside.size(); ++i) {
            if (p.laterAt == int(i)) fill(p.x, p.y, p.w, std::max(1.0f, std::floor(p.h / 2)), p.laterColor);
            if (i < p.inside.size()) paint(p.inside[i]);
        }
    }

    int size;
    std::vector<uint32_t> pixels;
};

// A scene that a seeded generator changes a little each frame: marks move
// into other marks or to the top, change places among their siblings, come,
// go, change colour or place, or the scene stays as it was.
class SceneWalk {
public:
    explicit SceneWalk(uint32_t seed) : rng(seed) {
        for (int i = 0; i < 8; ++i)
            insert();
    }
    const Scene& scene() const { return top; }
    // Changes the scene; false when it left it as it was.
    bool step() {
        const int marks = count(top);
        const int op = marks > 30 ? 4 : marks < 4 ? 3 : pick(9);
        switch (op) {
        case 0:
        case 1:
            moveToAnotherList();
            break;
        case 2:
            moveWithinItsList();
            break;
        case 3:
            insert();
            break;
        case 4:
            remove();
            break;
        case 5:
            shape().color = colour();
            break;
        case 6:
            shape().x = float(std::clamp(int(shape().x) + pick(21) - 10, 0, 160));
            break;
        case 7: {
            Shape& p = shape();
            p.laterAt = pick(int(p.inside.size()) + 2) - 1;
            break;
        }
        default:
            return false;
        }
        return true;
    }

private:
    int pick(int n) { return int(rng() % uint32_t(n)); }
    uint32_t colour() { return 0xFF000000u | (rng() & 0xFFFFFFu); }
    static int count(const Scene& s) {
        int n = int(s.size());
        for (const Shape& p : s)
            n += count(p.inside);
        return n;
    }
    static void listsOf(Scene& s, std::vector<Scene*>& out) {
        out.push_back(&s);
        for (Shape& p : s)
            listsOf(p.inside, out);
    }
    Scene& anyList() {
        std::vector<Scene*> lists;
        listsOf(top, lists);
        return *lists[size_t(pick(int(lists.size())))];
    }
    // A list that holds a shape, and its place in it.
    std::pair<Scene*, size_t> anyShape() {
        std::vector<Scene*> lists;
        listsOf(top, lists);
        std::vector<std::pair<Scene*, size_t>> shapes;
        for (Scene* list : lists)
            for (size_t i = 0; i < list->size(); ++i)
                shapes.emplace_back(list, i);
        return shapes[size_t(pick(int(shapes.size())))];
    }
    Shape& shape() {
        const auto [list, i] = anyShape();
        return (*list)[i];
    }
    void put(Shape p) {
        Scene& list = anyList();
        list.insert(list.begin() + pick(int(list.size()) + 1), std::move(p));
    }
    void insert() {
        Shape p{nextId++, float(pick(130)), float(pick(130)), float(4 + pick(40)), float(4 + pick(40)),
                colour()};
        p.bare = pick(8) == 0;
        p.laterAt = pick(3) == 0 ? 0 : -1;
        p.laterColor = colour();
        put(std::move(p));
    }
    void remove() {
        const auto [list, i] = anyShape();
        Shape gone = std::move((*list)[i]);
        list->erase(list->begin() + std::ptrdiff_t(i));
        // Now and then what lay inside it stays, where it was.
        if (pick(2) == 0)
            list->insert(list->begin() + std::ptrdiff_t(i), gone.inside.begin(), gone.inside.end());
    }
    void moveToAnotherList() {
        const auto [list, i] = anyShape();
        Shape moving = std::move((*list)[i]);
        list->erase(list->begin() + std::ptrdiff_t(i));
        put(std::move(moving)); // never into itself: it is out of the scene
    }
    void moveWithinItsList() {
        const auto [list, i] = anyShape();
        Shape moving = std::move((*list)[i]);
        list->erase(list->begin() + std::ptrdiff_t(i));
        list->insert(list->begin() + pick(int(list->size()) + 1), std::move(moving));
    }

    std::mt19937 rng;
    Scene top;
    uint64_t nextId = 1;
};

TEST_F(DamageFrames, AKeptPictureWithItsDamageRepaintedIsAWholeRepaint) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        tracker.forget();
        SceneWalk walk(seed);
        Raster kept(kSize);
        for (int i = 0; i < 300; ++i) {
            const bool changed = i == 0 || walk.step();
            const vg::PixelRect drawn = frame(walk.scene());
            Raster whole(kSize);
            whole.paint(walk.scene());
            kept.copy(whole, drawn);
            int x = 0, y = 0;
            const int64_t unlike = kept.unlike(whole, &x, &y);
            ASSERT_EQ(unlike, 0) << "frame " << i << ": the first at " << x << "," << y << "; drawn "
                                 << drawn.x0 << "," << drawn.y0 << " - " << drawn.x1 << "," << drawn.y1;
            if (!changed) {
                EXPECT_TRUE(drawn.empty()) << "frame " << i << " changed nothing";
            }
        }
    }
}

} // namespace
