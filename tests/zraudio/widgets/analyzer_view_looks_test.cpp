/*
 * Tests how the analyzer view turns its controls into ANLV records and back, as looks for one mode
 * and as settings for the whole view, and how user looks live as files in one folder per mode.
 * Small byte writers build expected and damaged data, and most tests compare states by encoding
 * them again. In a mode's list the built-in looks come first and the user's follow, so the first
 * user look has index 7 for the spectrum and 14 for the oscilloscope. Each test gets its own view
 * and temporary folder, but the view knows the folder only after useFolder.
 */
#include "widget_fixture.h"
#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zr/controls/zr_button.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/widgets/analyzer_looks.h"
#include "zraudio/widgets/anlv_data.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_look_name_field.h"
#include "zraudio/widgets/zr_look_picker.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

namespace a = analyzer;
namespace fs = std::filesystem;
using Mode = ZRAnalyzerView::Mode;
using Bytes = std::vector<uint8_t>;

// Little-endian pieces of ANLV data, written independently of the codec.
void le16(Bytes& out, uint16_t v) {
    // Low byte first: 0x1234 goes out as 34 12.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void le32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void f32(Bytes& out, float v) {
    uint32_t bits;
    // Copies the bit pattern; a cast would convert the number, and reading it through another
    // pointer type is undefined.
    std::memcpy(&bits, &v, 4);
    le32(out, bits);
}
// A record is a 16-bit id, a 16-bit data size and the data. A value carries a double, so it takes
// 4 + 8 = 12 bytes.
void valueRecord(Bytes& out, uint16_t id, double v) {
    le16(out, id);
    le16(out, 8);
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}
// The same frame with four bytes of data. The size is what separates a colour from a value under
// the same id.
void colourRecord(Bytes& out, uint16_t id, uint32_t argb) {
    le16(out, id);
    le16(out, 4);
    le32(out, argb);
}
// Eight bytes, four letters and a 32-bit version, which is the shortest data the view accepts.
Bytes header(uint32_t version = 1) {
    Bytes out = {'A', 'N', 'L', 'V'};
    le32(out, version);
    return out;
}

struct AnalyzerLooksTest : WidgetFixture {
    void SetUp() override {
        WidgetFixture::SetUp();
        // Registered before the view exists, so that the view's look files go through it to the
        // disk.
        VirtualFileSystem::instance().registerFileSystem(files, VirtualFileSystem::kPlatformId);
        view = std::make_unique<ZRAnalyzerView>();
    }
    void TearDown() override {
        // The view goes first, while its file system is still registered. The fixture owns files
        // through a plain pointer, so it is unregistered and then deleted here.
        view.reset();
        VirtualFileSystem::instance().unregisterFileSystem(files);
        delete files;
        WidgetFixture::TearDown();
    }
    // Holds only what a look of this mode stores; settings() below covers the whole view.
    Bytes encoded(Mode m) const {
        Bytes out;
        view->encode(out, m);
        return out;
    }
    Bytes settings() const {
        Bytes out;
        view->saveSettings(out);
        return out;
    }
    // Left to each test, because without a folder the view saves no looks and hides the picker's
    // buttons.
    void useFolder() { view->setLookFolder(qk::ImmutableString(looks.path())); }
    std::string folderOf(const char* mode) const { return looks / mode; }

    PlatformFileSystem* files = new PlatformFileSystem("./");
    TempDir looks;
    std::unique_ptr<ZRAnalyzerView> view;
};

TEST_F(AnalyzerLooksTest, EveryBuiltInLookRoundTripsThroughItsData) {
    for (Mode m : {ZRAnalyzerView::kSpectrum, ZRAnalyzerView::kOscilloscope}) {
        const int n = ZRAnalyzerView::builtInLookCount(m);
        ASSERT_EQ(view->lookCount(m), n);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(view->lookName(m, i));
            view->applyBuiltInLook(m, i);
            const Bytes look = encoded(m);
            // Moves the controls away from the look first; otherwise a decode that changes nothing
            // would pass. The modulo makes the first look the last one's neighbour.
            view->applyBuiltInLook(m, (i + 1) % n);
            ASSERT_NE(encoded(m), look) << "neighbouring looks differ";
            ASSERT_TRUE(view->decode(look.data(), look.size(), m));
            EXPECT_EQ(encoded(m), look);
        }
    }
    EXPECT_EQ(ZRAnalyzerView::builtInLookCount(ZRAnalyzerView::kSpectrum), 7);
    EXPECT_EQ(ZRAnalyzerView::builtInLookCount(ZRAnalyzerView::kOscilloscope), 14);
    EXPECT_EQ(ZRAnalyzerView::builtInLookCount(ZRAnalyzerView::kSpectrogram), 0);
}

TEST_F(AnalyzerLooksTest, ALookIsEncodedByteForByte) {
    view->applyBuiltInLook(ZRAnalyzerView::kSpectrum, 2); // OCEAN
    // The order of the records is part of the check, and it is not by id: 27 comes last, after 91.
    Bytes want = header();
    valueRecord(want, 16, 1); // FILL
    valueRecord(want, 17, 1); // LINE
    valueRecord(want, 18, 2); // WIDTH
    colourRecord(want, 24, 0xFF40A8FF);
    le16(want, 25); // RAMP: three stops
    // A 16-bit count and 12 bytes a stop, two floats and a colour: 2 + 3 * 12 = 38.
    le16(want, 2 + 3 * 12);
    le16(want, 3);
    for (auto [pos, argb] : {std::pair{0.0f, 0xA040A8FFu}, {0.6f, 0x40104080u}, {1.0f, 0x00082040u}}) {
        f32(want, pos);
        f32(want, 0.5f);
        le32(want, argb);
    }
    valueRecord(want, 26, 0);   // RAMP BY
    valueRecord(want, 29, 60);  // DEPTH
    valueRecord(want, 43, 0.5); // STRETCH
    valueRecord(want, 91, 0.5); // EVEN
    colourRecord(want, 27, 0x90C0E8FF);
    EXPECT_EQ(encoded(ZRAnalyzerView::kSpectrum), want);

    // Colours go out blue first.
    const Bytes got = encoded(ZRAnalyzerView::kSpectrum);
    // Spelled out without the helpers, so an error in their byte order cannot hide: id 24, size 4,
    // then 0xFF40A8FF from its low byte up.
    const Bytes colour = {24, 0, 4, 0, 0xFF, 0xA8, 0x40, 0xFF};
    EXPECT_NE(std::search(got.begin(), got.end(), colour.begin(), colour.end()), got.end());
}

TEST_F(AnalyzerLooksTest, BuiltInLooksSetTheirTableValues) {
    view->applyBuiltInLook(ZRAnalyzerView::kSpectrum, 3); // HEAT
    EXPECT_EQ(view->controlValue(a::SpecRampBy), 1);
    EXPECT_EQ(view->controlColour(a::SpecColor), anlv::fromArgb(0xC0FFFFFF));
    EXPECT_TRUE(view->rampIsCustom());
    EXPECT_EQ(typedCast<ZRGradientButton>(view->controlOf(a::SpecRamp))->getGradient().count(), 4);
    view->applyBuiltInLook(ZRAnalyzerView::kSpectrum, 0); // THEME: no stops, the ramp follows the colour
    EXPECT_FALSE(view->rampIsCustom());

    view->applyBuiltInLook(ZRAnalyzerView::kOscilloscope, 9); // P7 RADAR
    EXPECT_NEAR(a::persistenceSeconds(view->controlValue(a::ScopePersist)), 0.25, 1e-9);
    EXPECT_EQ(view->controlColour(a::ScopeFace), anlv::fromArgb(0xFF06090A)) << "the face is opaque";
    EXPECT_EQ(view->controlColour(a::ScopeGrid), anlv::fromArgb(0x28A0C060));
    const PlotLayerPhosphor& beam = view->parts().scope->phosphor;
    // The phosphor has two trace gradients, and the look has to replace both.
    EXPECT_TRUE(beam.customGradient[0] && beam.customGradient[1]);
    EXPECT_EQ(beam.traceGradient[0].stops[2].color, anlv::fromArgb(0xFFB8E03A));
    EXPECT_EQ(view->changeCount(), 0) << "the view's own writes count nothing";
}

TEST_F(AnalyzerLooksTest, PersistSecondsMapOntoTheControl) {
    const struct {
        // The scale is exponential, 0.0005 * 4000^value seconds: the square root of 4000 falls at
        // 0.5, about 0.032 s. Times of 0 and 100 s lie outside the range and go to its ends.
        double seconds, value;
    } cases[] = {{0.0005, 0}, {2.0, 1}, {0, 0}, {100, 1}, {std::sqrt(4000.0) * 0.0005, 0.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(a::persistControlValue(c.seconds), c.value, 1e-12) << c.seconds;
    }
}

TEST_F(AnalyzerLooksTest, SettingsComeBackInAFreshView) {
    useFolder();
    // Changes touch all three modes, and the mode is switched too, so settings kept only for the
    // mode in view would fail.
    view->applyLook(ZRAnalyzerView::kOscilloscope, 4);
    typedCast<ZRValueChip>(view->controlOf(a::SpecFall))->setValueDouble(30);
    typedCast<ZRValueChip>(view->controlOf(a::GramFloor))->setValueDouble(-60);
    view->setMode(ZRAnalyzerView::kSpectrogram);
    const Bytes saved = settings();

    auto other = std::make_unique<ZRAnalyzerView>();
    other->setLookFolder(qk::ImmutableString(looks.path()));
    ASSERT_TRUE(other->loadSettings(saved.data(), saved.size()));
    EXPECT_EQ(other->mode(), ZRAnalyzerView::kSpectrogram);
    EXPECT_EQ(other->controlValue(a::SpecFall), 30);
    EXPECT_EQ(other->controlValue(a::GramFloor), -60);
    EXPECT_EQ(other->currentLook(ZRAnalyzerView::kOscilloscope), 4);
    EXPECT_STREQ(other->lookName(ZRAnalyzerView::kOscilloscope, 4), "AMBER TUBE");
    Bytes again;
    other->saveSettings(again);
    // Saving again must give the same bytes, which also covers the records not checked one by one
    // above.
    EXPECT_EQ(again, saved);
}

TEST_F(AnalyzerLooksTest, SettingsKeepOnlyAChosenRecordingFolder) {
    const std::string standard = looks / "takes", chosen = looks / "mine";
    view->setRecordingFolder(qk::ImmutableString(standard));
    // Taken while the recorder still uses the standard folder, so it holds no folder record.
    const Bytes plain = settings();
    view->parts().recorder->setFolder(chosen);
    const Bytes withFolder = settings();
    // Four bytes of id and size, then the path without a terminating zero.
    ASSERT_EQ(withFolder.size(), plain.size() + 4 + chosen.size()) << "one record more, at the end";
    EXPECT_EQ(std::string(withFolder.end() - long(chosen.size()), withFolder.end()), chosen);

    auto other = std::make_unique<ZRAnalyzerView>();
    other->setRecordingFolder(qk::ImmutableString(standard));
    ASSERT_TRUE(other->loadSettings(withFolder.data(), withFolder.size()));
    EXPECT_EQ(other->parts().recorder->folderPath().view(), chosen);
    // A missing folder record means the standard folder, not whatever was chosen before.
    ASSERT_TRUE(other->loadSettings(plain.data(), plain.size()));
    EXPECT_EQ(other->parts().recorder->folderPath().view(), standard) << "back to the standard folder";
}

TEST_F(AnalyzerLooksTest, ALookNamedInSettingsThatIsGoneSelectsTheFirst) {
    // Starts away from index 0, so that the fall back to the first look is visible.
    view->selectLookChip(ZRAnalyzerView::kSpectrum, 5);
    Bytes data = header();
    const std::string gone = "NO SUCH LOOK";
    // Record 4 names the spectrum's look. Looks are stored by name, so a name that matches none
    // leaves no index to select.
    le16(data, 4);
    le16(data, uint16_t(gone.size()));
    data.insert(data.end(), gone.begin(), gone.end());
    const double fall = view->controlValue(a::SpecFall);
    ASSERT_TRUE(view->loadSettings(data.data(), data.size()));
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kSpectrum), 0);
    // The data has no FALL record, so the control keeps its value.
    EXPECT_EQ(view->controlValue(a::SpecFall), fall);
}

// Data that is not ANLV is refused whole; a damaged record list keeps what
// came before the damage; values the chips cannot hold are brought in range.
TEST_F(AnalyzerLooksTest, BadDataIsRefusedOrReadOnlyAsFarAsItHolds) {
    Bytes truncated = header();
    valueRecord(truncated, 23, 60); // FALL
    valueRecord(truncated, 20, -90); // MIN, then cut in its data
    // The MIN record is 12 bytes long; the cut leaves 5 of its 8 data bytes. FALL before it is
    // whole and still applies.
    truncated.resize(truncated.size() - 3);
    Bytes wrongMagic = header();
    wrongMagic[3] = 'X';
    valueRecord(wrongMagic, 23, 60);
    Bytes newer = header(2);
    valueRecord(newer, 23, 60);
    Bytes outOfRange = header();
    // FALL is brought down to its top of 120, while a NaN has no nearest value and leaves MIN at
    // -120.
    valueRecord(outOfRange, 23, 1e9);
    valueRecord(outOfRange, 20, std::numeric_limits<double>::quiet_NaN());
    valueRecord(outOfRange, 12, 1); // FREEZE is never read
    // FILL expects eight bytes, so this record is passed over by its size and the control stays at
    // 1.
    colourRecord(outOfRange, 16, 0xFFFFFFFF); // FILL is no colour: size 4 is skipped
    Bytes unknown = header();
    valueRecord(unknown, 200, 1);
    valueRecord(unknown, 99, 1);

    const struct {
        const char* name;
        Bytes data;
        bool accepted;
        double fall, min;
    } cases[] = {
        {"only the header", header(), true, 0, -120},
        {"seven bytes", Bytes{'A', 'N', 'L', 'V', 1, 0, 0}, false, 0, -120},
        {"wrong magic", wrongMagic, false, 0, -120},
        {"version 2", newer, false, 0, -120},
        {"a record past the end", truncated, true, 60, -120},
        {"values out of range", outOfRange, true, 120, -120},
        {"ids of no setting", unknown, true, 0, -120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so no value carries over from the one before.
        view = std::make_unique<ZRAnalyzerView>();
        const Bytes before = settings();
        EXPECT_EQ(view->loadSettings(c.data.data(), c.data.size()), c.accepted);
        EXPECT_EQ(view->controlValue(a::SpecFall), c.fall);
        EXPECT_EQ(view->controlValue(a::SpecMin), c.min);
        EXPECT_EQ(view->controlValue(a::SpecFreeze), 0);
        EXPECT_EQ(view->controlValue(a::SpecFill), 1);
        // Refused data must change nothing at all, not only the controls read above. A bare header
        // is accepted but holds no records, so it has to leave the same state.
        if (!c.accepted || c.data.size() == 8) {
            EXPECT_EQ(settings(), before);
        }
    }
    // A null pointer is refused even when the size claims data.
    EXPECT_FALSE(view->decode(nullptr, 100, ZRAnalyzerView::kAllModes));
}

TEST_F(AnalyzerLooksTest, SavedLooksAreCleanFilesInTheModesFolder) {
    useFolder();
    // Spaces and dots are trimmed from the ends, and characters unfit for file names each become a
    // dash, so the ? and the quote after c give two. MODERN is already a built-in oscilloscope
    // look, so the file gets a 2.
    const struct {
        Mode mode;
        const char* typed;
        const char* file;
    } cases[] = {
        {ZRAnalyzerView::kSpectrum, " .my/look.", "spectrum/my-look.zralook"},
        {ZRAnalyzerView::kOscilloscope, "MODERN", "scope/MODERN 2.zralook"},
        {ZRAnalyzerView::kOscilloscope, "a:b*c?\"d<e>f|g\\h\ti", "scope/a-b-c--d-e-f-g-h-i.zralook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = view->changeCount();
        const int i = view->saveLook(c.mode, c.typed);
        ASSERT_GE(i, ZRAnalyzerView::builtInLookCount(c.mode));
        EXPECT_TRUE(fs::exists(looks / c.file));
        EXPECT_EQ(view->currentLook(c.mode), i);
        // The list entry must point at the file just written, since applying and deleting the look
        // later depend on that path.
        EXPECT_EQ(view->lookSet(c.mode)->looks[i].path, looks / c.file);
        EXPECT_TRUE(view->isUserLook(c.mode, i));
        EXPECT_EQ(view->changeCount(), before + 1);
    }
    EXPECT_EQ(view->saveLook(ZRAnalyzerView::kSpectrum, " .. "), -1) << "nothing left of the name";
    EXPECT_EQ(view->saveLook(ZRAnalyzerView::kSpectrogram, "x"), -1) << "no looks there";
}

TEST_F(AnalyzerLooksTest, AUserLookAppliesDeletesAndFailsCleanly) {
    EXPECT_EQ(view->saveLook(ZRAnalyzerView::kSpectrum, "mine"), -1) << "no folder yet";
    useFolder();
    view->applyBuiltInLook(ZRAnalyzerView::kSpectrum, 6);
    const Bytes neon = encoded(ZRAnalyzerView::kSpectrum);
    const int mine = view->saveLook(ZRAnalyzerView::kSpectrum, "mine");
    ASSERT_EQ(mine, 7);

    // Another look in between, so that getting the same bytes back shows the file was read.
    view->applyLook(ZRAnalyzerView::kSpectrum, 1);
    ASSERT_NE(encoded(ZRAnalyzerView::kSpectrum), neon);
    view->applyLook(ZRAnalyzerView::kSpectrum, mine);
    EXPECT_EQ(encoded(ZRAnalyzerView::kSpectrum), neon);
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kSpectrum), mine);

    // A spectrum look filed with the oscilloscope's holds none of its rows.
    fs::create_directories(folderOf("scope"));
    // The file is valid, but its ids belong to spectrum controls. Applying it selects the look and
    // leaves the oscilloscope's controls alone.
    fs::copy_file(looks / "spectrum/mine.zralook", looks / "scope/stray.zralook");
    view->refreshLooks(ZRAnalyzerView::kOscilloscope);
    const Bytes scope = encoded(ZRAnalyzerView::kOscilloscope);
    view->applyLook(ZRAnalyzerView::kOscilloscope, 14);
    EXPECT_EQ(encoded(ZRAnalyzerView::kOscilloscope), scope);
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kOscilloscope), 14);

    // A file that turned unreadable applies nothing and keeps the selection.
    looks.write("spectrum/broken.zralook", "not a look");
    view->refreshLooks(ZRAnalyzerView::kSpectrum);
    // The list is sorted by name, so broken takes index 7 and mine moves to 8. The selection has
    // to move with mine, although its index changed.
    ASSERT_STREQ(view->lookName(ZRAnalyzerView::kSpectrum, 7), "broken");
    view->applyLook(ZRAnalyzerView::kSpectrum, 7);
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kSpectrum), 8) << "still on mine";
    EXPECT_EQ(encoded(ZRAnalyzerView::kSpectrum), neon);

    EXPECT_FALSE(view->deleteLook(ZRAnalyzerView::kSpectrum, 3)) << "built in";
    EXPECT_FALSE(view->deleteLook(ZRAnalyzerView::kSpectrum, 9)) << "out of range";
    // Deleting the selected look selects the first without applying it, so the controls keep the
    // deleted look's values.
    EXPECT_TRUE(view->deleteLook(ZRAnalyzerView::kSpectrum, 8));
    EXPECT_FALSE(fs::exists(looks / "spectrum/mine.zralook"));
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kSpectrum), 0);
    // Seven built-in looks and broken.
    EXPECT_EQ(view->lookCount(ZRAnalyzerView::kSpectrum), 8);
    EXPECT_EQ(encoded(ZRAnalyzerView::kSpectrum), neon) << "the settings stay";

    // A save that cannot write keeps the list.
    fs::remove_all(folderOf("spectrum"));
    looks.write("spectrum", "a file where the folder should be");
    EXPECT_EQ(view->saveLook(ZRAnalyzerView::kSpectrum, "again"), -1);
    // The list still shows broken although its file is gone: a failed save does not read the
    // folder again.
    EXPECT_EQ(view->lookCount(ZRAnalyzerView::kSpectrum), 8);
    EXPECT_STREQ(view->lookName(ZRAnalyzerView::kSpectrum, 7), "broken");
}

TEST_F(AnalyzerLooksTest, ThePickerShowsItsButtonsOnlyWithAFolder) {
    const ZRLookPicker* picker = view->lookSet(ZRAnalyzerView::kSpectrum)->picker;
    EXPECT_EQ(picker->save->getVisibility(), Visibility::Gone);
    EXPECT_EQ(view->controlOf(a::SpecLook), picker->chip);
    EXPECT_EQ(picker->chip->choiceCount(), 7);
    useFolder();
    EXPECT_EQ(picker->save->getVisibility(), Visibility::Visible);
    // The first look is selected at this point. Saving selects the new look, which is what enables
    // the button below.
    EXPECT_TRUE(picker->del->hasState(WidgetState::Disabled)) << "a built-in look cannot go";
    view->saveLook(ZRAnalyzerView::kSpectrum, "mine");
    EXPECT_FALSE(picker->del->hasState(WidgetState::Disabled));
    EXPECT_EQ(picker->chip->choiceCount(), 8);

    // Choosing from the chip applies the look and counts once.
    const int before = view->changeCount();
    // Goes through the chip as a user's choice would, so the change is counted, unlike a direct
    // applyBuiltInLook. The look's control writes must not add to that one count.
    picker->chip->setValueDouble(3);
    EXPECT_EQ(view->currentLook(ZRAnalyzerView::kSpectrum), 3);
    EXPECT_EQ(view->controlValue(a::SpecRampBy), 1) << "HEAT applied";
    EXPECT_EQ(view->changeCount(), before + 1);
}

} // namespace
} // namespace zr::test
