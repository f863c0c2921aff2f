/*
 * Fetches faces and families through a PlatformFontList over a fixed set of font files and checks
 * the lists, their registration with the font manager and the signals around each change. A fetch
 * may list families alone or with their faces. A later scan measures glyph widths and raises
 * proportional families to quasi-monospace, its results being settled on the thread that runs the
 * event loop. Other tests feed hand-made data straight into the sorting, scan-result and
 * system-change steps, and check how fontconfig's property values are converted.
 */
#include "platform_fonts.h"
#include "qk/container/signal.h"
#include "zr/async/event_loop.h"
#include "zr/graphics/font/font_list_fontconfig.h"
#include "zr/graphics/font/platform_font_list.h"

#include <algorithm>
#include <thread>

namespace zr {
namespace {

using test::FontFixture;
using test::PlatformFontFixture;
using Face = PlatformFontListData::FaceDescriptor;
using Family = PlatformFontListData::FamilyDescriptor;

// Records the list's signals with what the list held at the time.
struct Listener {
    // The slots keep a pointer to this object, so a Listener must stay where it was built. Tests
    // declare it after the list, so it is destroyed first and its reference never dangles.
    explicit Listener(PlatformFontList& l) : list(l) {
        changing.setCallback(this, &Listener::onChanging);
        changed.setCallback(this, &Listener::onChanged);
        changing.connect(list.onListChanging);
        changed.connect(list.onListChanged);
    }
    // Logs the family count, which shows whether the signal came before the new data was stored.
    void onChanging() { log.push_back("changing " + std::to_string(list.data.families.size())); }
    // Logs the state as a number, which shows whether it was already updated when the signal came.
    void onChanged() { log.push_back("changed " + std::to_string(list.state)); }

    PlatformFontList& list;
    qk::Slot<> changing, changed;
    std::vector<std::string> log;
};

// An unknown family is reported as a failure, so the Proportional returned for it cannot let a
// test pass by accident.
MonospaceClass classOf(const PlatformFontList& list, std::string_view family) {
    for (const Family& f : list.data.families)
        if (f.name.view() == family) return f.monospace;
    ADD_FAILURE() << "no family " << family;
    return MonospaceClass::Proportional;
}

TEST_F(PlatformFontFixture, AFaceFetchListsSortedFacesAndFamiliesAndRegistersThem) {
    PlatformFontList list;
    list.fetchFacesSync();
    EXPECT_EQ(list.state, PlatformFontList::FetchedWithFaces);
    // The fixture configures nine font files, and each yields one face in a family of its own.
    ASSERT_EQ(list.data.faces.size(), 9u);
    EXPECT_TRUE(
        std::is_sorted(list.data.faces.begin(), list.data.faces.end(), [](const Face& a, const Face& b) {
            return fontNameLess(a.familyName, b.familyName);
        }));
    std::vector<std::string> names;
    for (const Family& f : list.data.families)
        names.push_back(std::string(f.name.view()));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "DejaVu Sans", "DejaVu Sans Mono", "Fira Code", "Noto Color Emoji", "Noto Sans",
                         "Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans Hebrew", "Noto Sans Mono"}));
    EXPECT_EQ(classOf(list, "DejaVu Sans Mono"), MonospaceClass::Monospace);
    EXPECT_EQ(classOf(list, "Noto Sans"), MonospaceClass::Proportional);
    // The fetch must also have filled the manager: its family carries the same class as the list
    // and a face with the path of the file.
    FontFamily* mono = manager().getFontFamily(qk::ImmutableString("DejaVu Sans Mono"));
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->monospace, MonospaceClass::Monospace);
    ASSERT_EQ(mono->faces.size(), 1u);
    EXPECT_EQ(mono->faces[0].path, test::kDejaVuSansMono);
    const Face& any = list.data.faces.front();
    EXPECT_FALSE(any.postScriptName.empty());
    EXPECT_EQ(any.properties.weight(), FontWeight::Normal);
    EXPECT_EQ(any.properties.style(), FontStyle::Normal);
    EXPECT_EQ(any.properties.stretch(), FontStretch::Normal);
    // A second fetch after one that found faces changes nothing.
    list.data.families.clear();
    // The families were emptied by hand, so a fetch that really ran would fill them again.
    list.fetchFamiliesSync();
    EXPECT_TRUE(list.data.families.empty());
}

// Gives the test that runs worker threads a suite name of its own, by which a gtest filter can
// select or leave it out.
class PlatformFontListConcurrent : public PlatformFontFixture {};

TEST_F(PlatformFontListConcurrent, FetchesSignalAroundTheChangeAndAFamilyFetchMayBeFollowedByAFaceFetch) {
    async::EventLoop::init(); // this thread settles the workers' promises
    PlatformFontList list;
    Listener listener(list);
    list.fetchFamiliesSync();
    EXPECT_EQ(list.state, PlatformFontList::FetchedNoFaces);
    EXPECT_TRUE(list.data.faces.empty());
    EXPECT_EQ(list.data.families.size(), 9u);
    // A listener was connected, so the scan started at once instead of on a timer.
    EXPECT_EQ(list.quasiMonoTimerId, 0u);
    // The list was still empty at the first signal and already held its new state at the second; 2
    // is the numeric value of the state.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"changing 0", "changed 2"}));
    // The scan's result arrives only while this thread ticks its loop, so waiting without ticking
    // would never end. The bound turns a lost result into a failure at the assertion below instead
    // of a hang.
    for (int i = 0; i < 2000000 && !list.quasiMonoScanned; ++i) {
        async::EventLoop::current().tick();
        std::this_thread::yield();
    }
    ASSERT_TRUE(list.quasiMonoScanned);
    EXPECT_EQ(classOf(list, "Fira Code"), MonospaceClass::Monospace); // declared so, not measured
    EXPECT_EQ(classOf(list, "DejaVu Sans Mono"), MonospaceClass::Monospace);
    EXPECT_EQ(classOf(list, "Noto Sans"), MonospaceClass::Proportional);
    // Without listeners the next scan waits on a timer (no task outlives the test); the
    // list's destructor cancels it.
    listener.changing.disconnect();
    listener.changed.disconnect();
    const size_t heard = listener.log.size();
    // FetchedNoFaces does not block this call: a fetch that brought only families can still be
    // completed with faces.
    list.fetchFacesSync();
    EXPECT_EQ(list.state, PlatformFontList::FetchedWithFaces);
    EXPECT_NE(list.quasiMonoTimerId, 0u);
    // Both slots are disconnected, so the face fetch must leave the log as it was.
    EXPECT_EQ(listener.log.size(), heard);
}

TEST(PlatformFontList, FamiliesTakeTheLargestClassOfTheirFacesAndSortByBytes) {
    PlatformFontListData d;
    auto face = [](const char* family, MonospaceClass m) {
        Face f;
        f.familyName = qk::ImmutableString(family);
        f.path = qk::ImmutableString("/x");
        f.monospace = m;
        return f;
    };
    // Family "b" occurs twice with different classes and not side by side, so the faces must be
    // sorted before equal names can be joined into one family.
    d.faces = {face("b", MonospaceClass::Proportional), face("B", MonospaceClass::Proportional),
               face("b", MonospaceClass::Monospace), face("ab", MonospaceClass::Proportional),
               face("a", MonospaceClass::Proportional)};
    PlatformFontList::sortAndExtractFamilies(d);
    std::vector<std::string> names;
    for (const Family& f : d.families)
        names.push_back(std::string(f.name.view()));
    // Names compare by byte, so the capital "B" precedes "a", and "a" precedes the longer "ab".
    // The two "b" faces give one family, which takes Monospace, the larger of their classes.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b"}));
    EXPECT_EQ(d.families.back().monospace, MonospaceClass::Monospace);
}

TEST_F(FontFixture, QuasiMonospaceResultsMarkOnlyProportionalFamiliesAndSignalOnlyOnChange) {
    PlatformFontList list;
    Listener listener(list);
    list.data.families = {{qk::ImmutableString("A"), MonospaceClass::Proportional},
                          {qk::ImmutableString("M"), MonospaceClass::Monospace}};
    // The manager needs its own "A", since a result must update the class there as well as in the
    // list.
    manager().ensureFontFamily("A");
    // "M" is already Monospace and must not be lowered, and "Z" is not in the list. Nothing
    // changes, so neither signal is sent.
    list.applyQuasiMonoResults({qk::ImmutableString("M"), qk::ImmutableString("Z")});
    EXPECT_TRUE(listener.log.empty());
    list.applyQuasiMonoResults({qk::ImmutableString("A")});
    EXPECT_EQ(list.data.families[0].monospace, MonospaceClass::QuasiMonospace);
    EXPECT_EQ(manager().getFontFamily(qk::ImmutableString("A"))->monospace, MonospaceClass::QuasiMonospace);
    // One signal before the change and one after it.
    EXPECT_EQ(listener.log.size(), 2u);
}

TEST_F(FontFixture, SystemChangesDropRemovedFamiliesWithTheirFacesAndAppendAddedOnes) {
    PlatformFontList list;
    auto face = [](const char* family, const char* path) {
        Face f;
        f.familyName = qk::ImmutableString(family);
        f.path = qk::ImmutableString(path);
        return f;
    };
    auto family = [](const char* name) {
        return Family{qk::ImmutableString(name), MonospaceClass::Proportional};
    };
    // The two faces of "B" are kept apart, so removing the family has to go through the whole face
    // list.
    list.data.faces = {face("A", "/a"), face("B", "/b1"), face("C", "/c"), face("B", "/b2")};
    list.data.families = {family("A"), family("B"), family("C")};
    // Stands for the outcome of an earlier scan. The fresh data below lists "A" as Proportional
    // again, and merging it must not undo this class.
    list.data.families[0].monospace = MonospaceClass::QuasiMonospace;
    Listener listener(list);
    PlatformFontListData same;
    same.faces = list.data.faces;
    same.families = list.data.families;
    // Merging data with the same families and faces counts as no change and stays silent.
    list.mergeSystemChange(same);
    EXPECT_TRUE(listener.log.empty());

    PlatformFontListData fresh;
    fresh.faces = {face("A", "/a"), face("AA", "/aa"), face("C", "/c")};
    fresh.families = {family("A"), family("AA"), family("C")};
    list.mergeSystemChange(fresh);
    std::vector<std::string> paths, names;
    for (const Face& f : list.data.faces)
        paths.push_back(std::string(f.path.view()));
    for (const Family& f : list.data.families)
        names.push_back(std::string(f.name.view()));
    // Both "B" faces are gone, and the new face stands at the end although "AA" sorts before "C".
    // The families, in contrast, are in name order after the merge.
    EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/c", "/aa"}));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "AA", "C"}));
    EXPECT_EQ(list.data.families[0].monospace, MonospaceClass::QuasiMonospace); // kept
    // An added family must reach the manager too, or it could not be looked up by name.
    EXPECT_NE(manager().getFontFamily(qk::ImmutableString("AA")), nullptr);
    EXPECT_EQ(listener.log.size(), 2u);
}

TEST_F(PlatformFontFixture, QuasiMonospaceMeasurementFindsEvenWidthsAndSkipsWhatItMust) {
    PlatformFontList::Families families;
    const PlatformFontList::Cancel never{false};
    // With no families given, no class is known beforehand, so fonts that declare themselves
    // monospace are measured as well.
    const auto names = FontListFontconfig::measureQuasiMono(families, never);
    std::vector<std::string> found;
    for (const auto& n : names)
        found.push_back(std::string(n.view()));
    // Sorted here so that the test does not depend on the order in which fonts are measured.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"DejaVu Sans Mono", "Fira Code", "Noto Sans Mono"}));
    // Families given with a class are not measured again.
    families.push_back({qk::ImmutableString("Fira Code"), MonospaceClass::Monospace});
    // Fira Code is now skipped, which leaves two of the three names.
    EXPECT_EQ(FontListFontconfig::measureQuasiMono(families, never).size(), 2u);
    // With the flag set beforehand both calls return an empty list. An empty result therefore does
    // not tell a cancelled run from one that found nothing; only the flag does.
    const PlatformFontList::Cancel cancelled{true};
    EXPECT_TRUE(FontListFontconfig::measureQuasiMono({}, cancelled).empty());
    EXPECT_TRUE(FontListFontconfig::getAvailableFaces(cancelled).empty());
}

// The inputs are on fontconfig's own scales, where weight 80 is Normal and 200 is Bold, unlike the
// 400 and 700 of CSS. Slants 100 and 110 both become Italic.
TEST(FontListFontconfig, PropertiesMapToTheNearestClasses) {
    const struct {
        int weight, slant, width;
        FontWeight w;
        FontStyle s;
        FontStretch t;
    } cases[] = {
        {80, 0, 100, FontWeight::Normal, FontStyle::Normal, FontStretch::Normal},
        {200, 100, 75, FontWeight::Bold, FontStyle::Italic, FontStretch::Condensed},
        {0, 110, 200, FontWeight::Thin, FontStyle::Italic, FontStretch::UltraExpanded},
        {215, 0, 50, FontWeight::ExtraBlack, FontStyle::Normal, FontStretch::UltraCondensed},
    };
    // Each check prints its own input value, so a failure names the row and the property that went
    // wrong.
    for (const auto& c : cases) {
        const FaceProperties p = FontListFontconfig::convertProperties(c.weight, c.slant, c.width);
        EXPECT_EQ(p.weight(), c.w) << c.weight;
        EXPECT_EQ(p.style(), c.s) << c.slant;
        EXPECT_EQ(p.stretch(), c.t) << c.width;
    }
}

} // namespace
} // namespace zr
