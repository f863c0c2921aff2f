#include "library_fixture.h"

#include "support/fake_backend.h"
#include "zr/controls/zr_button.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zra/presets/preset_field.h"
#include "zra/presets/preset_bank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zra::test {
namespace {

constexpr unsigned kPower = 41, kOversample = 42, kTune = 3;
using Op = zr::test::FaultyFileSystem::Op;

bool keptByEditor(unsigned p) {
    return p == kPower || p == kOversample;
}

// The selector configured as the instrument's editor does, over the
// fixture's preset folder and the real instrument.
class PresetBankTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        bank.instance = instance.get();
        bank.extension = ".orvanepreset";
        bank.folderDepth = 6;
        bank.keepFilter = keptByEditor;
        bank.editIgnoreFilter = keptByEditor;
    }
    // A user preset file holding the instance's current sound.
    void putPreset(const std::string& rel) { put(rel + ".orvanepreset", stateBlob()); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& n : bank.userNameList()) out.emplace_back(n.view());
        return out;
    }
    std::vector<std::string> groups() const {
        std::vector<std::string> out;
        for (const auto& g : bank.userGroupList()) out.emplace_back(g.view());
        return out;
    }
    int factory() const { return int(instance->descriptor->numPresets); }
    // The instance as a plug-in without factory programs, with one user
    // preset; the real descriptor comes back when the test ends.
    void onlyUserPreset(const std::string& name) {
        instance->presetRow = -1; // the file must not name a factory row
        putPreset(name);
        noFactory = *instance->descriptor;
        noFactory.numPresets = 0;
        realDescriptor = instance->descriptor;
        instance->descriptor = &noFactory;
        bank.scanUserPresets();
    }
    void TearDown() override {
        if (realDescriptor != nullptr) instance->descriptor = realDescriptor;
        LibraryTest::TearDown();
    }

    PresetBank bank;
    PluginDescriptor noFactory;
    const PluginDescriptor* realDescriptor = nullptr;
};

TEST_F(PresetBankTest, PreviousAndNextWrapAcrossFactoryAndUserPresets) {
    putPreset("Alpha");
    putPreset("Beta");
    bank.scanUserPresets();
    const int f = factory();
    ASSERT_GT(f, 1);
    ASSERT_EQ(bank.total(), f + 2);
    struct Step {
        int delta;
        int expected;
        const char* name; // null: a factory program's own name
    };
    const Step steps[] = {
        {-1, f + 1, "Beta"}, // before the first preset: the last user preset
        {-1, f, "Alpha"},
        {-1, f - 1, nullptr},
        {+1, f, "Alpha"},
        {+1, f + 1, "Beta"},
        {+1, 0, nullptr}, // after the last: the first factory program
    };
    bank.apply(0);
    for (const Step& s : steps) {
        bank.apply(bank.current() + s.delta);
        SCOPED_TRACE(testing::Message() << "step " << s.delta << " to " << s.expected);
        EXPECT_EQ(bank.current(), s.expected);
        EXPECT_EQ(bank.loaded(), s.expected);
        EXPECT_EQ(instance->presetRow, s.expected);
        const std::string expectedName = s.name ? s.name : instance->descriptor->presets[s.expected].name;
        EXPECT_EQ(std::string(bank.presetName(bank.current()).view()), expectedName);
        EXPECT_FALSE(bank.edited());
    }
}

TEST_F(PresetBankTest, EditMarksThePresetAndChangingBackClearsIt) {
    bank.apply(1);
    const float loaded = instance->params.plainValue(kTune);
    const float other = loaded > 0.5f ? 0.1f : 0.9f;
    instance->setParamFromUi(kTune, other);
    bank.poll();
    EXPECT_TRUE(bank.edited());
    EXPECT_TRUE(bank.isEdited());
    instance->setParamFromUi(kTune, loaded);
    bank.poll();
    EXPECT_FALSE(bank.edited());
    // Power and Oversample never count as edits.
    instance->setParamFromUi(kPower, instance->params.plainValue(kPower) > 0.5f ? 0.0f : 1.0f);
    instance->setParamFromUi(kOversample, 2.0f);
    bank.poll();
    EXPECT_FALSE(bank.edited());
}

TEST_F(PresetBankTest, ChangesWithinTheToleranceKeepThePresetUnedited) {
    struct Case {
        unsigned param;
        float loaded, now;
        bool edited;
    };
    const Case cases[] = {
        {kTune, 0.5f, 0.50009f, false}, {kTune, 0.5f, 0.5002f, true},   {kTune, 0.0f, 0.00009f, false},
        {kTune, 1.0f, 0.9998f, true},   {kTune, 1.0f, 0.99991f, false},
    };
    for (const Case& c : cases) {
        // A newly reported loaded row makes the selector take its snapshot.
        instance->params.setPlain(c.param, c.loaded);
        instance->presetRow = bank.loaded() == 0 ? 1 : 0;
        bank.poll();
        ASSERT_FALSE(bank.isEdited());
        instance->params.setPlain(c.param, c.now);
        SCOPED_TRACE(testing::Message() << "param " << c.param << " " << c.loaded << " -> " << c.now);
        EXPECT_EQ(bank.isEdited(), c.edited);
    }
}

TEST_F(PresetBankTest, LoadingAUserPresetKeepsPowerAndOversample) {
    instance->setParamFromUi(kOversample, 0.0f);
    putPreset("Plain");
    bank.scanUserPresets();
    instance->setParamFromUi(kOversample, 2.0f);
    ASSERT_TRUE(bank.loadPath(bank.userPathList().front().view()));
    EXPECT_EQ(instance->params.plainValue(kOversample), 2.0f);
    EXPECT_EQ(bank.current(), factory());
    instance->setParamFromUi(kPower, 0.0f);
    bank.poll();
    EXPECT_FALSE(bank.edited());
}

TEST_F(PresetBankTest, UserFilesSortNaturallyUnlessOrdered) {
    for (const char* n : {"b10", "b9", "a"}) putPreset(n);
    bank.scanUserPresets();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b9", "b10"}));
    bank.order = [](std::string_view path) { return path.ends_with("/b10.orvanepreset") ? 1 : 1 << 30; };
    bank.scanUserPresets();
    EXPECT_EQ(names(), (std::vector<std::string>{"b10", "a", "b9"}));
}

TEST_F(PresetBankTest, SubFoldersComeBeforeLooseFilesAndOwnFilesBeforeDeeperOnes) {
    putPreset("Loose");
    putPreset("Pads/Warm");
    putPreset("Pads/Soft/Airy");
    putPreset("Bass/Deep");
    putPreset(".hidden/Ghost");
    bank.scanUserPresets();
    EXPECT_EQ(names(), (std::vector<std::string>{"Deep", "Warm", "Airy", "Loose"}));
    EXPECT_EQ(groups(), (std::vector<std::string>{"Bass", "Pads", "Pads/Soft", "User"}));
    bank.folderDepth = 0;
    bank.scanUserPresets();
    EXPECT_EQ(names(), (std::vector<std::string>{"Loose"}));
}

TEST(PresetBankNames, StemsOfThreePartsGoUnderTheirFirstTwo) {
    struct Case {
        const char* stem;
        const char* group;
        const char* name;
    };
    const Case cases[] = {
        {"Pads - Warm - Velvet", "Pads/Warm", "Velvet"},
        {"Keys - Epiano - Mellow", "Keys/Epiano", "Mellow"},
        {"Bass - Deep", "User", "Bass - Deep"},
        {" - Lead - Saw", "User", " - Lead - Saw"}, // a separator at the start does not count
        {"A - B - C - D", "A/B", "C - D"},
        {"Plain", "User", "Plain"},
    };
    for (const Case& c : cases) {
        qk::ImmutableString group, name;
        PresetBank::splitUserName(c.stem, "User", group, name);
        EXPECT_EQ(std::string(group.view()), c.group) << c.stem;
        EXPECT_EQ(std::string(name.view()), c.name) << c.stem;
    }
}

TEST_F(PresetBankTest, FollowsAPresetTheHostLoaded) {
    bank.apply(0);
    ASSERT_TRUE(instance->loadPresetFromHost(3));
    bank.poll();
    EXPECT_EQ(bank.current(), 3);
    EXPECT_FALSE(bank.edited());
    instance->presetRow = -1;
    bank.poll();
    EXPECT_EQ(bank.current(), 0);
    EXPECT_FALSE(bank.isEdited()); // no snapshot, nothing to differ from
}

TEST_F(PresetBankTest, RescanFindsTheLoadedUserPresetAtItsNewPlace) {
    putPreset("Mid");
    bank.scanUserPresets();
    ASSERT_TRUE(bank.loadPath(bank.userPathList().front().view()));
    EXPECT_EQ(bank.current(), factory());
    putPreset("Early"); // sorts before "Mid"
    bank.rescan();
    EXPECT_EQ(bank.current(), factory() + 1);
    EXPECT_EQ(instance->presetRow, factory() + 1);
    EXPECT_EQ(std::string(bank.presetName(bank.current()).view()), "Mid");
}

TEST_F(PresetBankTest, DeletingSelectsThePresetBeforeAndTheLastDeleteLeavesNoPreset) {
    putPreset("One");
    bank.scanUserPresets();
    bank.apply(factory());
    bank.deleteCurrent();
    EXPECT_FALSE(exists("One.orvanepreset"));
    EXPECT_EQ(bank.current(), factory() - 1); // the last factory program
    // Without factory programs the last delete leaves none at all.
    onlyUserPreset("Only");
    bank.apply(0);
    ASSERT_EQ(bank.current(), 0);
    bank.deleteCurrent();
    EXPECT_EQ(bank.total(), 0);
    EXPECT_EQ(instance->presetRow, -1);
    EXPECT_EQ(bank.loaded(), -1);
    EXPECT_EQ(std::string(bank.presetName(0).view()), "--");
}

TEST_F(PresetBankTest, AVanishedUserPresetLeavesTheSelectionAndRefreshesTheList) {
    putPreset("Gone");
    bank.scanUserPresets();
    bank.apply(2);
    std::filesystem::remove(folder + "/Gone.orvanepreset");
    bank.apply(factory());
    EXPECT_EQ(bank.current(), 2);
    EXPECT_EQ(bank.total(), factory());
}

// The selection travels in the instance's state: an instance restored from
// it (a restart, a host's saved session) shows the same preset with the same
// changed mark, also when the user's folder gained a file that sorts first.
TEST_F(PresetBankTest, ARestoredInstanceShowsThePresetAndItsChangedMark) {
    putPreset("Mine");
    struct Case {
        const char* name;
        bool user;
        bool edit;
    };
    const Case cases[] = {
        {"factory program", false, false},
        {"factory program, edited", false, true},
        {"user preset", true, false},
        {"user preset, edited", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetBank source;
        source.instance = instance.get();
        source.extension = ".orvanepreset";
        source.scanUserPresets();
        source.poll();
        source.apply(c.user ? factory() : 2);
        const float loaded = instance->params.plainValue(kTune);
        if (c.edit) instance->setParamFromUi(kTune, loaded > 0.5f ? 0.1f : 0.9f);
        source.poll();
        ASSERT_EQ(source.edited(), c.edit);
        const std::string blob = stateBlob();
        if (c.user) putPreset("Aardvark"); // the saved row now names another file

        PluginInstance restored;
        ASSERT_TRUE(restored.init(instrumentEntry()));
        ASSERT_TRUE(loadState(restored, reinterpret_cast<const unsigned char*>(blob.data()), blob.size()));
        PresetBank bank;
        bank.instance = &restored;
        bank.extension = ".orvanepreset";
        bank.scanUserPresets();
        bank.followInstancePreset();
        bank.rescan();
        bank.poll();
        EXPECT_EQ(std::string(bank.presetName(bank.current()).view()),
                  std::string(source.presetName(source.current()).view()));
        EXPECT_EQ(bank.edited(), c.edit);
        for (unsigned p = 0; p < restored.numParams(); ++p)
            EXPECT_EQ(restored.params.plainValue(p), instance->params.plainValue(p)) << "parameter " << p;
        // Changing the edit back clears the mark against the preset's values.
        restored.setParamFromUi(kTune, loaded);
        bank.poll();
        EXPECT_FALSE(bank.edited());
        std::filesystem::remove(folder + "/Aardvark.orvanepreset");
    }
}

// The strip's controls wired to the selector, in a UI context of their own.
class PresetBankControlsTest : public PresetBankTest {
protected:
    void SetUp() override {
        PresetBankTest::SetUp();
        if (HasFatalFailure()) return;
        zr::ProcessEnv::ms_processEnv.backend = &backend;
        context = zr::ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        zr::ZRSystem::setCurrentContext(context);
        widgets = std::make_unique<Widgets>();
        widgets->remove.setText(qk::ImmutableString("DELETE"));
        bank.field = &widgets->field;
        bank.previous = &widgets->previous;
        bank.next = &widgets->next;
        bank.save = &widgets->save;
        bank.remove = &widgets->remove;
        bank.browse = &widgets->browse;
        bank.saveAction = [this](const zr::WidgetEvent&) { ++saves; };
        bank.browseAction = [this](const zr::WidgetEvent&) { ++browses; };
    }
    void TearDown() override {
        widgets.reset();
        if (context != nullptr) zr::ZRSystem::destroyContext(context);
        zr::ZRSystem::setCurrentContext(nullptr);
        zr::ProcessEnv::ms_processEnv.backend = nullptr;
        PresetBankTest::TearDown();
    }
    bool click(zr::ZRWidget* target, zr::EventType type = zr::EventType::Click) {
        zr::WidgetEvent e(type);
        e.target = target;
        return bank.handleClick(e);
    }
    static bool disabled(const zr::ZRWidget& w) { return w.hasState(zr::WidgetState::Disabled); }

    struct Widgets {
        PresetField field;
        zr::ZRWidget previous, next, save, browse, other;
        zr::ZRButton remove;
    };
    std::string removeCaption() const { return std::string(widgets->remove.getText().view()); }
    zr::test::FakeBackend backend;
    zr::Context* context = nullptr;
    std::unique_ptr<Widgets> widgets;
    int saves = 0, browses = 0;
};

TEST_F(PresetBankControlsTest, TheFiveControlsAreTakenAndOthersPassOn) {
    putPreset("Mine");
    bank.scanUserPresets();
    bank.apply(0);
    EXPECT_TRUE(click(&widgets->next));
    EXPECT_EQ(bank.current(), 1);
    EXPECT_TRUE(click(&widgets->previous));
    EXPECT_TRUE(click(&widgets->previous));
    EXPECT_EQ(bank.current(), bank.total() - 1);
    EXPECT_EQ(std::string(widgets->field.text.view()), "Mine");
    EXPECT_TRUE(click(&widgets->save));
    EXPECT_TRUE(click(&widgets->browse));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(browses, 1);
    EXPECT_FALSE(click(&widgets->other));
    EXPECT_FALSE(click(&widgets->next, zr::EventType::MouseDown));
    EXPECT_FALSE(click(nullptr));
    EXPECT_EQ(bank.current(), bank.total() - 1);
    // DELETE is for user presets only.
    EXPECT_FALSE(disabled(widgets->remove));
    click(&widgets->next);
    EXPECT_TRUE(disabled(widgets->remove));
    EXPECT_TRUE(click(&widgets->remove));
    EXPECT_TRUE(exists("Mine.orvanepreset"));
}

TEST_F(PresetBankControlsTest, DeletingTheOnlyPresetLeavesNoPresetAndEveryButtonOff) {
    onlyUserPreset("Only");
    bank.apply(0);
    EXPECT_EQ(std::string(widgets->field.text.view()), "Only");
    EXPECT_FALSE(disabled(widgets->previous));
    click(&widgets->remove);
    click(&widgets->remove);
    EXPECT_EQ(std::string(widgets->field.text.view()), "(no preset)");
    EXPECT_FALSE(widgets->field.edited);
    EXPECT_TRUE(disabled(widgets->previous));
    EXPECT_TRUE(disabled(widgets->next));
    EXPECT_TRUE(disabled(widgets->remove));
}

// The strip's DELETE asks first: one click only arms it, a second one on
// the same preset within five seconds deletes; the clock is the backend's.
TEST_F(PresetBankControlsTest, DeleteAsksSureAndOnlyASecondClickWithinFiveSecondsDeletes) {
    putPreset("Alpha");
    putPreset("Beta");
    bank.scanUserPresets();
    const int alpha = factory(), beta = factory() + 1;
    bank.apply(beta);
    click(&widgets->remove);
    EXPECT_EQ(removeCaption(), "SURE?");
    EXPECT_TRUE(exists("Beta.orvanepreset"));
    EXPECT_EQ(bank.current(), beta);

    // Too late: the click arms it again.
    backend.time += 5.5;
    click(&widgets->remove);
    EXPECT_EQ(removeCaption(), "SURE?");
    EXPECT_TRUE(exists("Beta.orvanepreset"));

    // Armed on Beta, stepping to Alpha disarms: Alpha's first click arms.
    click(&widgets->previous);
    EXPECT_EQ(bank.current(), alpha);
    EXPECT_EQ(removeCaption(), "DELETE");
    click(&widgets->remove);
    EXPECT_TRUE(exists("Alpha.orvanepreset"));
    EXPECT_TRUE(exists("Beta.orvanepreset"));

    backend.time += 4.5;
    click(&widgets->remove);
    EXPECT_FALSE(exists("Alpha.orvanepreset"));
    EXPECT_TRUE(exists("Beta.orvanepreset"));
    EXPECT_EQ(removeCaption(), "DELETE");
    EXPECT_EQ(bank.current(), alpha - 1) << "the preset before it";
}

// Five seconds after the first click, DELETE reads "DELETE" again: the
// next click only arms it, as the caption says.
TEST_F(PresetBankControlsTest, DeletesArmingRunsOutWithItsCaption) {
    putPreset("Alpha");
    bank.scanUserPresets();
    bank.apply(factory());
    click(&widgets->remove);
    struct Case {
        double after;
        const char* caption;
    };
    const Case cases[] = {{4.9, "SURE?"}, {5.0, "DELETE"}};
    const double armed = backend.time;
    for (const Case& c : cases) {
        backend.time = armed + c.after;
        bank.poll();
        EXPECT_EQ(removeCaption(), c.caption) << c.after << " s after the click";
    }
    click(&widgets->remove);
    EXPECT_EQ(removeCaption(), "SURE?");
    EXPECT_TRUE(exists("Alpha.orvanepreset"));
}

// Whatever lies in a bank under a preset's name, NEXT and PREVIOUS get past
// it. A file that cannot be loaded is stepped over and told with its
// reason; what is no regular file is no preset, neither in the strip nor
// in the library. Nothing is opened that could wait for a writer (a pipe),
// never end (a device) or is larger than a preset can be.
TEST_F(PresetBankControlsTest, NextAndPreviousStepOverWhatCannotBeLoaded) {
    const std::string bad = folder + "/Pads/B.orvanepreset";
    struct Case {
        const char* kind;
        Stranger stranger;
        const char* reason; // null: not listed
        bool mayOpen;
    };
    const Case cases[] = {
        {"zero-length", Stranger::Empty, "empty", true},
        {"truncated", Stranger::Truncated, "not a preset this version can load", true},
        {"foreign", Stranger::Foreign, "not a preset this version can load", true},
        {"100 MB", Stranger::Huge, "larger than 67108864 bytes (104857600)", false},
        {"folder", Stranger::Folder, nullptr, false},
        {"dangling link", Stranger::DanglingLink, nullptr, false},
        {"FIFO", Stranger::Fifo, nullptr, false},
        {"link to /dev/zero", Stranger::DeviceLink, nullptr, false},
    };
    std::vector<std::string> problems;
    bank.onProblem = [&](const std::string& problem) { problems.push_back(problem); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(folder + "/Pads");
        putPreset("Pads/A");
        putStranger("Pads/B.orvanepreset", c.stranger);
        putPreset("Pads/C");
        bool opened = false;
        // Refused when it must not be opened, so that a fault fails the
        // test instead of hanging it.
        fs->fails = [&](Op op, std::string_view path) {
            if (op != Op::OpenRead || path != bad) return false;
            opened = true;
            return !c.mayOpen;
        };
        problems.clear();
        configureInstrument(library);
        EXPECT_EQ(namesIn("Pads"), c.reason != nullptr ? (std::vector<std::string>{"A", "B", "C"})
                                                       : (std::vector<std::string>{"A", "C"}));
        bank.scanUserPresets();
        ASSERT_TRUE(bank.loadPath(folder + "/Pads/A.orvanepreset"));
        click(&widgets->next);
        EXPECT_EQ(std::string(widgets->field.text.view()), "C");
        click(&widgets->previous);
        EXPECT_EQ(std::string(widgets->field.text.view()), "A");
        const std::vector<std::string> told =
            c.reason != nullptr ? std::vector<std::string>(2, bad + ": skipped, " + c.reason) : std::vector<std::string>{};
        EXPECT_EQ(problems, told);
        if (!c.mayOpen) {
            EXPECT_FALSE(opened) << "opened";
        }
        fs->fails = nullptr;
    }
}

// Picked from the menu, a file that cannot be loaded leaves the loaded
// preset in place and says why.
TEST_F(PresetBankControlsTest, APickedFileThatCannotBeLoadedLeavesTheSelectionAndSaysWhy) {
    putPreset("Pads/A");
    put("Pads/B.orvanepreset", "");
    std::vector<std::string> problems;
    bank.onProblem = [&](const std::string& problem) { problems.push_back(problem); };
    bank.scanUserPresets();
    ASSERT_TRUE(bank.loadPath(folder + "/Pads/A.orvanepreset"));
    bank.apply(factory() + 1);
    EXPECT_EQ(std::string(widgets->field.text.view()), "A");
    EXPECT_EQ(bank.current(), factory());
    EXPECT_EQ(problems, std::vector<std::string>{folder + "/Pads/B.orvanepreset: not loaded, empty"});
}

// The browser renamed the loaded file or the folder it is in, through the
// library wired as the editor wires it: the strip shows the new place with
// its changed mark, DELETE still on. The library's own rescan, which runs
// right after the move, must not lose it.
TEST_F(PresetBankControlsTest, TheLoadedPresetFollowsARenameOfItsFileOrItsBank) {
    struct Case {
        bool wholeBank;
        const char* path; // the loaded file's place afterwards
        const char* shown;
    };
    const Case cases[] = {{false, "/Pads/After.orvanepreset", "After"}, {true, "/Keys/Before.orvanepreset", "Before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wholeBank ? "bank" : "file");
        std::filesystem::remove_all(folder);
        putPreset("Pads/Before");
        putPreset("Pads/Other");
        configureInstrument(library);
        library.onChanged = [this] { bank.rescan(); };
        library.onMoved = [this](const std::string& from, const std::string& to) { bank.followRename(from, to); };
        bank.scanUserPresets();
        ASSERT_TRUE(bank.loadPath(folder + "/Pads/Before.orvanepreset"));
        instance->setParamFromUi(kTune, instance->params.plainValue(kTune) > 0.5f ? 0.1f : 0.9f);
        bank.poll();
        ASSERT_TRUE(widgets->field.edited);

        std::string err;
        ASSERT_TRUE(c.wholeBank ? library.renameBank(LibraryTest::bank("Pads"), "Keys", err)
                                : library.rename(preset("Pads", "Before"), "After", err, nullptr))
            << err;
        bank.poll();
        EXPECT_EQ(std::string(widgets->field.text.view()), c.shown);
        EXPECT_TRUE(widgets->field.edited);
        EXPECT_FALSE(disabled(widgets->remove));
        qk::ImmutableString path;
        bank.loadedEntry(path);
        EXPECT_EQ(std::string(path.view()), folder + c.path);
    }
    // A move that is not of the loaded preset leaves the selection alone.
    bank.followRename(folder + "/Keys/Other.orvanepreset", folder + "/Keys/Else.orvanepreset");
    bank.followRename(folder + "/Ke", folder + "/Ko");
    qk::ImmutableString path;
    bank.loadedEntry(path);
    EXPECT_EQ(std::string(path.view()), folder + "/Keys/Before.orvanepreset");
}

TEST_F(PresetBankControlsTest, TheFieldCarriesTheEditedMark) {
    bank.apply(0);
    instance->setParamFromUi(kTune, instance->params.plainValue(kTune) > 0.5f ? 0.1f : 0.9f);
    bank.poll();
    EXPECT_TRUE(widgets->field.edited);
    EXPECT_EQ(std::string(widgets->field.text.view()), std::string(bank.presetName(0).view()));
}

} // namespace
} // namespace zra::test
