/*
 * Checks how the desktop's light or dark preference is found, from GTK's theme name and settings
 * files and from the desktop portal over D-Bus. The first two tests call plain functions, one with
 * a table of themes and settings files, the other with environment variables that decide where
 * such files are looked for. The fixture's tests run a live watcher against a portal session and
 * poll its generation and a count of its callbacks, since answers arrive in their own time. Tests
 * that depend on the environment set it before they ask, so the machine's own settings stay out of
 * the result.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "detached/linux/desktop_color_scheme.h"
#include "portal_session.h"
#include "saved_environment.h"
#include "support/bounded_wait.h"

namespace detached {
namespace {

using Preference = ColorSchemePreference;

// Text rather than the enum, so that a failed EXPECT_STREQ prints words; None and any unlisted
// value both read as "none".
const char* nameOf(Preference preference) {
    switch (preference) {
    case Preference::Dark: return "dark";
    case Preference::Light: return "light";
    default: return "none";
    }
}

// A folder of the test's own, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp rewrites the X's in place, so the name has to be a writable array. On failure
        // folder stays empty, which the tests check before they write.
        char name[] = "/tmp/zr-scheme-XXXXXX";
        if (mkdtemp(name) != nullptr)
            folder = name;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // An empty folder means none was made; the error code overload keeps a failed removal from
        // throwing out of the destructor.
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    // Writes `text` to the file at `relative`, making its folders.
    std::string write(const std::string& relative, const std::string& text) const {
        const std::string path = folder + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path) << text;
        return path;
    }
    std::string folder;
};

TEST(GtkColorScheme, ThemeVariantFirstThenTheFirstSettingsFileThatSetsThePreference) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.folder.empty());
    const std::string preferDark = scratch.write("dark.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n");
    // The same key, but behind a comment line and with blanks around the key, the equals sign and
    // the value.
    const std::string preferLight =
        scratch.write("light.ini", "# written by hand\n[Settings]\n  gtk-application-prefer-dark-theme = false \n");
    const std::string silent = scratch.write("silent.ini", "[Settings]\ngtk-theme-name=Adwaita\n");
    const std::string otherGroup = scratch.write("group.ini", "[Other]\ngtk-application-prefer-dark-theme=true\n");
    const std::string commented = scratch.write("comment.ini", "[Settings]\n#gtk-application-prefer-dark-theme=1\n");
    const std::string unreadable = scratch.write("odd.ini", "[Settings]\ngtk-application-prefer-dark-theme=maybe\n");
    const std::string missing = scratch.folder + "/missing.ini";
    // The rows with a variant after the colon pair it with a file that says the opposite, so the
    // variant has to win; "Adwaita:" has an empty one and leaves the choice to the files. In the
    // row of four files the missing and the silent one decide nothing, the third says false, and
    // the answer is light although the fourth says dark.
    struct Case {
        const char* gtkTheme;
        std::vector<std::string> files;
        Preference expected;
    } cases[] = {
        {"Adwaita:dark", {preferLight}, Preference::Dark},
        {"Adwaita:light", {preferDark}, Preference::Light},
        {"Adwaita", {preferDark}, Preference::Dark},
        {"Adwaita:", {preferLight}, Preference::Light},
        {nullptr, {missing, silent, preferLight, preferDark}, Preference::Light},
        {nullptr, {unreadable, preferDark}, Preference::Dark},
        {nullptr, {otherGroup}, Preference::None},
        {nullptr, {commented}, Preference::None},
        {nullptr, {}, Preference::None},
    };
    for (const Case& c : cases) {
        // Tells the rows apart in a failure; a null theme is spelled out because a std::string
        // can't be built from a null pointer.
        SCOPED_TRACE(std::string("GTK_THEME ") + (c.gtkTheme ? c.gtkTheme : "unset") + ", files " +
                     std::to_string(c.files.size()));
        EXPECT_STREQ(nameOf(gtkColorScheme(c.gtkTheme, c.files)), nameOf(c.expected));
    }
}

TEST(GtkColorScheme, SettingsFilesAreTheUsersThenEachSystemFolders) {
    test::SavedEnvironment saved{"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    setenv("XDG_CONFIG_HOME", "/u", 1);
    setenv("XDG_CONFIG_DIRS", "/s1:/s2", 1);
    // Within a folder gtk-3.0 comes before gtk-4.0, and the system folders keep their order in the
    // variable. The test creates none of these paths, so they are expected in the list whether or
    // not they exist.
    EXPECT_EQ(gtkSettingsFiles(), (std::vector<std::string>{"/u/gtk-3.0/settings.ini", "/u/gtk-4.0/settings.ini",
                                                            "/s1/gtk-3.0/settings.ini", "/s1/gtk-4.0/settings.ini",
                                                            "/s2/gtk-3.0/settings.ini", "/s2/gtk-4.0/settings.ini"}));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    // With both variables unset, the lists fall back to .config under HOME and to /etc/xdg.
    setenv("HOME", "/h", 1);
    EXPECT_EQ(gtkSettingsFiles(), (std::vector<std::string>{"/h/.config/gtk-3.0/settings.ini",
                                                            "/h/.config/gtk-4.0/settings.ini",
                                                            "/etc/xdg/gtk-3.0/settings.ini",
                                                            "/etc/xdg/gtk-4.0/settings.ini"}));
}

// GTK's preference is light in the test's own settings folders, and no
// GTK_THEME says otherwise, so a dark answer can only come from the portal.
class DesktopColorSchemeConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.folder.empty());
        scratch.write("config/gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=false\n");
        setenv("XDG_CONFIG_HOME", (scratch.folder + "/config").c_str(), 1);
        // The system folder is never created, so the light file written above is the one settings
        // file in reach.
        setenv("XDG_CONFIG_DIRS", (scratch.folder + "/system").c_str(), 1);
        unsetenv("GTK_THEME");
    }
    // The watcher, counting the changes it reports.
    std::unique_ptr<DesktopColorScheme> watch() {
        // The callback writes to the fixture, so a watcher must not outlive it; the tests hold
        // theirs in a local, which is destroyed first.
        return std::make_unique<DesktopColorScheme>([this] { ++changes; });
    }

    // Built before SetUp runs, while the variables still have their outside values.
    test::SavedEnvironment saved{"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "GTK_THEME", "XDG_RUNTIME_DIR"};
    ScratchFolder scratch;
    // Atomic, so that the test can poll it while the watcher's callback adds to it.
    std::atomic<int> changes{0};
};

TEST_F(DesktopColorSchemeConcurrent, FollowsThePortalFromItsFirstAnswerToEachChangeItBroadcasts) {
    test::PortalSession session;
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.answerWith(0, {}));
    // Set before the watcher starts, so that its first Read finds 1, which means dark.
    session.portal()->setColorScheme(1);
    std::unique_ptr<DesktopColorScheme> scheme = watch();
    ASSERT_TRUE(scheme->waitForFirst(std::chrono::seconds(10)));
    EXPECT_STREQ(nameOf(scheme->current()), "dark");
    EXPECT_EQ(scheme->generation(), 1u);

    // Another client's changes, broadcast or sent to us alone, come first
    // and count for nothing.
    session.portal()->broadcastColorScheme(2, 1);
    // Waits for at least 2, not exactly 2, so that a count running ahead fails a check below
    // instead of timing out here.
    ASSERT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return scheme->generation() >= 2; }));
    EXPECT_STREQ(nameOf(scheme->current()), "light");
    session.portal()->broadcastColorScheme(0, 2);
    ASSERT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return scheme->generation() >= 3; }));
    // 0 is an answer too: it gives none and does not fall back to GTK's light.
    EXPECT_STREQ(nameOf(scheme->current()), "none");
    // The first answer and two real changes make 3; the four forged signals, two for each
    // broadcast, add nothing.
    EXPECT_EQ(scheme->generation(), 3u);
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return changes.load() == 3; })) << changes.load();
    // The later values came with the signals, without a second Read.
    EXPECT_EQ(session.portal()->colorSchemeReads(), 1);
}

TEST_F(DesktopColorSchemeConcurrent, WithoutAPortalThatAnswersGtksPreferenceHolds) {
    enum class Bus { None, WithoutPortal, PortalWithoutTheSetting };
    for (Bus bus : {Bus::None, Bus::WithoutPortal, Bus::PortalWithoutTheSetting}) {
        SCOPED_TRACE(int(bus));
        test::PortalSession session;
        ASSERT_TRUE(session.isRunning());
        // With no address set, D-Bus clients commonly try a socket named bus in XDG_RUNTIME_DIR;
        // the scratch folder has none.
        if (bus == Bus::None) {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", scratch.folder.c_str(), 1);
        }
        // This portal is up but was given no color scheme, so it answers a Read with a not-found
        // error.
        if (bus == Bus::PortalWithoutTheSetting) {
            ASSERT_TRUE(session.answerWith(0, {}));
        }
        // The rounds share one fixture, so each starts its count afresh.
        changes = 0;
        std::unique_ptr<DesktopColorScheme> scheme = watch();
        ASSERT_TRUE(scheme->waitForFirst(std::chrono::seconds(10)));
        EXPECT_STREQ(nameOf(scheme->current()), "light");
        // Told after the preference is there to read.
        EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [&] { return changes.load() == 1; })) << changes.load();
        // Shows that the portal was asked and that light was not settled on without it.
        if (bus == Bus::PortalWithoutTheSetting) {
            EXPECT_EQ(session.portal()->colorSchemeReads(), 1);
        }
    }
}

} // namespace
} // namespace detached
