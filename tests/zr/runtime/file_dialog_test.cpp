/*
 * Tests the file dialog object: how a default path is split, which callbacks hear an outcome, and
 * what a failed open leaves behind. Outcomes are fed in through invokeCallback, so no platform
 * dialog takes part.
 */
#include "support/runtime_fixture.h"
#include "zr/runtime/context_services.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Paths = std::vector<std::string>;

class FileDialogTest : public RuntimeFixture {};

TEST_F(FileDialogTest, DefaultPathSplitsIntoFolderAndFileName) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "file_dialog_start";
    // Created so that the first case names a real folder, which is kept whole with an empty file
    // name. The folder in the last case does not exist and is split off all the same, giving
    // "missing" below the start folder and take.wav.
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    struct Case {
        std::string path;
        std::string folder;
        std::string fileName;
    } const cases[] = {
        {d, d, ""},
        {d + "/", d, ""},
        {d + "/song.wav", d, "song.wav"},
        {d + "/missing/take.wav", d + "/missing", "take.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileDialog dialog(FileDialogKind::Save);
        dialog.setDefaultPath(qk::ImmutableString(c.path));
        EXPECT_EQ(std::string(dialog.params.folder.view()), c.folder);
        EXPECT_EQ(std::string(dialog.params.fileName.view()), c.fileName);
    }
}

TEST_F(FileDialogTest, EachCallbackFormHearsWhatItAsksFor) {
    struct Case {
        const char* name;
        bool accepted;
        Paths paths;
        bool ownerGone;
        Paths heard; // "result:<accepted>:<count>", "path:<p>", "paths:<count>"
    } const cases[] = {
        {"one path: the first of several", true, {"/a", "/b"}, false, {"result:1:2", "path:/a", "paths:2"}},
        {"confirmed with no paths: only the result form", true, {}, false, {"result:1:0"}},
        {"cancelled: only the result form", false, {"/a"}, false, {"result:0:1"}},
        {"owner gone: nobody", true, {"/a"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paths heard;
        auto* owner = new ZRWidget();
        FileDialog dialog(FileDialogKind::OpenMultiple);
        dialog.owner = owner;
        // Records that an owner was given, which matters once the widget is deleted: the last case
        // then expects silence from all three callbacks.
        dialog.hasOwner = true;
        // All three callback forms are set at once, so the cases also fix their order: result,
        // path, paths. While the owner lives, the result form hears each outcome, the other two
        // only an accepted one with at least one path.
        dialog.onResult = [&](const FileDialogResult& r) {
            EXPECT_EQ(r.kind, FileDialogKind::OpenMultiple);
            heard.push_back("result:" + std::to_string(r.accepted) + ":" + std::to_string(r.paths.size()));
        };
        dialog.onPath = [&](const qk::ImmutableString& p) { heard.push_back("path:" + std::string(p.view())); };
        dialog.onPaths = [&](std::span<const qk::ImmutableString> p) {
            heard.push_back("paths:" + std::to_string(p.size()));
        };
        // The owner goes before the callback in this case and after it in the others, so it is
        // deleted once either way.
        if (c.ownerGone) delete owner;
        std::vector<qk::ImmutableString> paths;
        for (const std::string& p : c.paths) paths.emplace_back(p);
        dialog.invokeCallback(c.accepted, paths);
        EXPECT_EQ(heard, c.heard);
        if (!c.ownerGone) delete owner;
    }
}

TEST_F(FileDialogTest, OpeningWithoutAnOwnerKeepsNothing) {
    FileDialog dialog(FileDialogKind::Open);
    bool called = false;
    // Without an owner the open fails, and neither the callback nor the owner flag may stay in the
    // dialog.
    EXPECT_FALSE(dialog.open(nullptr, qk::Function<void(const qk::ImmutableString&)>(
                                          [&](const qk::ImmutableString&) { called = true; })));
    EXPECT_FALSE(dialog.onPath);
    EXPECT_FALSE(dialog.hasOwner);
    const qk::ImmutableString filters[] = {qk::ImmutableString("wav"), qk::ImmutableString("aiff")};
    // The extensions are joined with semicolons, so two of them still make one filter.
    dialog.addFilter(qk::ImmutableString("Audio"), filters);
    ASSERT_EQ(dialog.params.filters.size(), 1u);
    EXPECT_EQ(std::string(dialog.params.filters[0].extensions.view()), "wav;aiff");
}

} // namespace
} // namespace zr::test
