/*
 * Checks the image widget from the placement arithmetic up to files, drops, animations and
 * resources. The table test calls placeImage() alone; the other tests use a widget in the
 * fixture's panel, with placeholder textures running while it lives. Pictures come from blank
 * bitmaps held in memory or from small PNG and GIF files written into the fixture's directory.
 * drag() sends one drag event at a time and keeps the accepted effect for the test to read
 * afterwards.
 */
#include "controls_fixture.h"
#include "image_fixtures.h"
#include "placeholder_textures.h"
#include "support/property_table.h"
#include "zr/controls/zr_image_widget.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/dragdrop/drag_objects.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::test {
namespace {

TEST(ImagePlacementTable, EachFitPlacesThePicture) {
    using R = qk::RectT<int>;
    struct Case {
        const char* name;
        ImageFit fit;
        R padding;
        qk::Vec2T<int> size;
        R filled, pattern;
    };
    // filled is the area that gets painted, pattern the rectangle the whole picture covers.
    // Fitting 200 x 100 into 100 x 100 halves it to 100 x 50 and centres it 25 down. Filling keeps
    // it at 200 x 100, shifted 50 to the left, while filled stays at the box. The tall picture is
    // doubled to 100 x 200 when filling, so its top goes to 10 - 50 = -40. None ignores the
    // padding box and starts at 0, 0.
    const Case cases[] = {
        {"fit wide", ImageFit::Fit, {0, 0, 100, 100}, {200, 100}, {0, 25, 100, 50}, {0, 25, 100, 50}},
        {"fill wide", ImageFit::Fill, {0, 0, 100, 100}, {200, 100}, {0, 0, 100, 100}, {-50, 0, 200, 100}},
        {"fit tall", ImageFit::Fit, {10, 10, 100, 100}, {50, 100}, {35, 10, 50, 100}, {35, 10, 50, 100}},
        {"fill tall", ImageFit::Fill, {10, 10, 100, 100}, {50, 100}, {10, 10, 100, 100}, {10, -40, 100, 200}},
        {"fit same aspect", ImageFit::Fit, {0, 0, 40, 20}, {200, 100}, {0, 0, 40, 20}, {0, 0, 40, 20}},
        {"stretch", ImageFit::Stretch, {5, 6, 70, 30}, {200, 100}, {5, 6, 70, 30}, {5, 6, 70, 30}},
        {"none", ImageFit::None, {5, 6, 70, 30}, {200, 100}, {0, 0, 200, 100}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        const ImagePlacement p = placeImage(c.fit, c.padding, c.size);
        EXPECT_EQ(p.filled, c.filled) << c.name;
        EXPECT_EQ(p.pattern, c.pattern) << c.name;
    }
}

class ImageWidgetTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The textures are started before the widget exists, and TearDown() stops them after the
        // widgets are gone.
        textures.start();
        image = place(new ZRImageWidget(), {0, 0, 100, 100});
    }
    void TearDown() override {
        // The image widgets can hold pictures, so they are deleted while the textures are still
        // running.
        panel->deleteAllChildren();
        textures.stop();
        ControlsFixture::TearDown();
    }
    Image picture(const char* name, int w, int h) {
        BitmapData bitmap({w, h});
        // The tests look only at the size of these pictures, so blank pixels are enough.
        bitmap.clearPixels();
        return ZRSystem::getImageManager().loadImageFromBitmap(name, bitmap, 96);
    }
    std::string writePng(const char* name, int w, int h) {
        const std::string path = dir.path(name);
        // Four bytes a pixel; the cast makes the whole product a size_t instead of an int.
        std::vector<unsigned char> pixels(size_t(w) * h * 4, 200);
        EXPECT_TRUE(writePngFile(path.c_str(), pixels.data(), w, h, PngSpeed::Fast));
        return path;
    }
    std::string writeGif(const char* name) {
        // Two frames of 3 x 1 pixels, the first wholly in palette entry 0 and the second in entry
        // 1, so the file is a real animation. GIF delays count hundredths of a second, so each
        // frame lasts a tenth.
        std::vector<GifFrame> frames(2);
        for (int i = 0; i < 2; ++i) {
            frames[i].w = 3;
            frames[i].delayCs = 10;
            frames[i].indices = {uint8_t(i), uint8_t(i), uint8_t(i)};
        }
        const std::string path = dir.path(name);
        EXPECT_TRUE(writeFile(path, makeGif(3, 1, {0xFF0000, 0x00FF00}, frames)));
        return path;
    }
    // A drag event carrying the files, as the drag handler sends it.
    bool drag(EventType type, std::vector<qk::ImmutableString> files) {
        // A new handler for each event means that no accepted effect carries over from the event
        // before.
        auto* handler = new ZRDragHandlerWidget(new DragFileList(std::move(files)), nullptr);
        WidgetEvent e(type);
        e.refObject = handler;
        e.target = image;
        const bool handled = image->onEvent(e);
        // The effect is copied out before the handler is deleted, because it is stored in the
        // handler's drag operation.
        effect = handler->getDragDrop().getAcceptedDropEffect();
        delete handler;
        return handled;
    }
    PlaceholderTextures textures;
    ZRImageWidget* image = nullptr;
    FixtureDir dir;
    uint32_t effect = 0;
};

TEST_F(ImageWidgetTest, PropertyTableWithTheFileMarkAndAnEmptyBlendMode) {
    expectPropertyTable(ZRImageWidget::staticTypeProperties(), ZRWidget::staticTypeProperties(),
                        {{"filepath", "File Path", "Image file path.", PropertyKind::String, HintFile},
                         {"fit", "Fit", "Image fitting mode within the widget.", PropertyKind::Enum},
                         {"accept-drop", "Accept Drop", "Accept file drops.", PropertyKind::Bool},
                         {"blend-mode", "Blend Mode", "", PropertyKind::Enum}},
                        "ZRImageWidget");
    // This local hides the fixture's pointer of the same name, so the checks below run on a widget
    // with default settings.
    ZRImageWidget image;
    const PropertyBase* blend = ZRImageWidget::staticTypeProperties().ownProps.getProp("blend-mode");
    const PropertyContext ctx(static_cast<ZRWidget*>(&image), blend, 0);
    // With no blend mode set the property counts as empty and reads as empty text, not as "None".
    EXPECT_TRUE(blend->isValueEmpty(ctx));
    EXPECT_TRUE(blend->getString(ctx, false).empty());
    image.setBlendMode(BlendMode::Screen);
    EXPECT_EQ(blend->getString(ctx, false).view(), "Screen");
}

TEST_F(ImageWidgetTest, PreferredSizeFollowsTheFitAndConstraints) {
    image->setImage(picture("pref", 200, 100));
    ASSERT_EQ(image->imageSize(), (qk::Vec2T<int>{200, 100}));
    struct Case {
        ImageFit fit;
        SizeConstraints constraints;
        int prefW, prefH, minW, maxW;
    };
    // The picture is 2:1, so under Fit a width of 300 asks for a height of 150, and under Fill a
    // height of 50 asks for a width of 100. None and Stretch both prefer the picture's own size
    // whatever the constraints, but only None also fixes the width by setting minimum and maximum
    // to 200.
    const Case cases[] = {
        {ImageFit::Fit, {300, SizeConstraints::kNone}, 300, 150, 0, 10000},
        {ImageFit::Fill, {SizeConstraints::kNone, 50}, 100, 50, 0, 10000},
        {ImageFit::Fit, {SizeConstraints::kNone, SizeConstraints::kNone}, 200, 100, 0, 10000},
        {ImageFit::None, {50, 50}, 200, 100, 200, 200},
        {ImageFit::Stretch, {50, 50}, 200, 100, 0, 10000},
    };
    for (const Case& c : cases) {
        image->setFit(c.fit);
        const PreferredSize s = image->onCalculatePreferredContentSize(c.constraints);
        EXPECT_EQ(s.prefWidth, c.prefW) << int(c.fit);
        EXPECT_EQ(s.prefHeight, c.prefH) << int(c.fit);
        EXPECT_EQ(s.minWidth, c.minW) << int(c.fit);
        EXPECT_EQ(s.maxWidth, c.maxW) << int(c.fit);
    }
}

TEST_F(ImageWidgetTest, DropsTakeImageFilesOnly) {
    // The capital extension lets the later drops show that case does not matter.
    const std::string png = writePng("photo.PNG", 4, 2);
    EXPECT_FALSE(drag(EventType::DragEnter, {qk::ImmutableString(png)})) << "drops are off by default";
    image->setAutoAcceptDrop(true);
    struct Case {
        std::string file;
        bool acceptable;
    };
    // Only the name is judged, so these files need not exist. "png" without a dot is a name with
    // no extension and is refused.
    const Case cases[] = {{"notes.txt", false}, {"a.JPEG", true}, {"b.svg", true}, {"c.gif", true},
                          {"png", false},       {"d.bmp", true}};
    for (const Case& c : cases) EXPECT_EQ(ZRImageWidget::isAcceptedImageName(c.file), c.acceptable) << c.file;

    // An unsuitable file is still handled, so the event returns true; the refusal shows in the
    // effect of 0 and in the missing DropTarget state.
    EXPECT_TRUE(drag(EventType::DragEnter, {qk::ImmutableString(dir.path("notes.txt"))}));
    EXPECT_EQ(effect, 0u);
    EXPECT_FALSE(image->hasState(WidgetState::DropTarget));
    EXPECT_TRUE(drag(EventType::DragDrop, {qk::ImmutableString(dir.path("notes.txt"))}));
    EXPECT_TRUE(image->getImage().empty()) << "a text file is not loaded";

    // DragOver alone is enough to mark the widget as a drop target, without a DragEnter before it.
    // Leaving clears the mark again.
    EXPECT_TRUE(drag(EventType::DragOver, {qk::ImmutableString(png)}));
    EXPECT_EQ(effect, 7u);
    EXPECT_TRUE(image->hasState(WidgetState::DropTarget));
    EXPECT_TRUE(drag(EventType::DragLeave, {qk::ImmutableString(png)}));
    EXPECT_FALSE(image->hasState(WidgetState::DropTarget));
    // The drop loads the file and records its path, also when it comes straight after a leave.
    EXPECT_TRUE(drag(EventType::DragDrop, {qk::ImmutableString(png)}));
    EXPECT_EQ(image->imageSize(), (qk::Vec2T<int>{4, 2}));
    EXPECT_EQ(image->getImageFilePath().view(), png);
    EXPECT_FALSE(image->hasState(WidgetState::DropTarget));
    WidgetEvent click(EventType::Click);
    EXPECT_FALSE(image->onEvent(click));
}

TEST_F(ImageWidgetTest, AGifAnimatesUntilAStaticImageReplacesIt) {
    image->setImageFilePath(qk::ImmutableString(writePng("first.png", 2, 2)));
    EXPECT_FALSE(image->isAnimated());
    // The capital extension is recognised as well. Once an animation is shown, the path of the
    // still picture before it is cleared, as the check on getImageFilePath() below shows.
    image->setImageFilePath(qk::ImmutableString(writeGif("moving.GIF")));
    ASSERT_TRUE(image->isAnimated());
    EXPECT_TRUE(image->getAnimatedImage()->playing);
    EXPECT_EQ(image->imageSize(), (qk::Vec2T<int>{3, 1}));
    EXPECT_TRUE(image->getImageFilePath().empty());
    image->setImageFilePath(qk::ImmutableString(writePng("second.png", 5, 4)));
    EXPECT_FALSE(image->isAnimated());
    EXPECT_EQ(image->imageSize(), (qk::Vec2T<int>{5, 4}));

    // A file named .gif that is no animation is read as a still picture.
    const std::string fake = dir.path("still.gif");
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout the call.
    ASSERT_TRUE(writePngFile(fake.c_str(), std::vector<unsigned char>(4 * 4 * 4, 9).data(), 4, 4, PngSpeed::Fast));
    image->setImageFilePath(qk::ImmutableString(fake));
    EXPECT_FALSE(image->isAnimated());
    EXPECT_EQ(image->imageSize(), (qk::Vec2T<int>{4, 4}));
    // The 4 x 4 picture from the step before must not remain when the new path cannot be read.
    image->setImageFilePath(qk::ImmutableString(dir.path("missing.png")));
    EXPECT_EQ(image->imageSize(), (qk::Vec2T<int>{0, 0})) << "an unreadable file leaves no picture";
}

TEST_F(ImageWidgetTest, ResourcesSetFitDropAndBlend) {
    registerDefaultWidgets();
    // writePng() runs while the text is being put together, so the file is there before the tree
    // is loaded.
    const std::string tree = "ZRImageWidget\n\tfilepath " + writePng("r.png", 6, 3) +
                             "\n\tfit stretch\n\taccept-drop true\n\tblend-mode Multiply\n"
                             "ZRImageWidget\n\tfit Stretch\n\tblend-mode bogus\n";
    auto* root = new ZRWidget();
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(root, tree.c_str()));
    auto* a = typedCast<ZRImageWidget>(root->getChild(0));
    auto* b = typedCast<ZRImageWidget>(root->getChild(1));
    // Both pointers are checked before use; a child that is missing or of another class stops the
    // test here.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->imageSize(), (qk::Vec2T<int>{6, 3}));
    EXPECT_EQ(a->getFit(), ImageFit::Stretch);
    EXPECT_TRUE(a->getAutoAcceptDrop());
    EXPECT_EQ(a->getBlendMode(), BlendMode::Multiply);
    EXPECT_EQ(b->getFit(), ImageFit::Fill) << "keywords are exact";
    EXPECT_EQ(b->getBlendMode(), BlendMode::None);
    delete root;
}

} // namespace
} // namespace zr::test
