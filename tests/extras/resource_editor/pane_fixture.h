/*
 * Gives pane tests a document, a frame to put panes in and ways to compare the document's text
 * before and after a change. SetUp builds the frame first, then the blocker, the widget
 * registrations, the file system and the document; TearDown starts with the panes, because they
 * were built on the document and must go before it. A test loads a file, adds panes, runs frames
 * and compares text(). LoggedPane wraps a pane type so that a test can also see which
 * notifications reached it, and from whom.
 */
#pragma once

#include "resource_editor/resource_editor_data.h"
#include "resource_editor/res_edit_window_base.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/frame_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zr::test {

// What one pane heard from the document: "hook(origin)" with origin "self",
// "none" or "other".
class PaneLog {
public:
    void note(const char* hook, const ResEditWindowBase* self, const ResEditWindowBase* origin) {
        // Null is tested first, so a missing origin reads "none" and is never taken for another
        // pane. A pane hearing of its own selection change logs "selected(self)".
        entries.push_back(std::string(hook) + "(" + (origin == nullptr ? "none" : origin == self ? "self" : "other") +
                          ")");
    }
    std::vector<std::string> entries;
};

// A pane of type P that also logs the notifications it gets.
template <class P> class LoggedPane : public P {
public:
    explicit LoggedPane(ResourceEditorData& doc) : P(doc) {}
    void onSelectedWidgetChanged(ResEditWindowBase* origin) override {
        // Noted before the pane's own handler runs, so anything that handler sets off in turn is
        // logged after its cause.
        log.note("selected", this, origin);
        P::onSelectedWidgetChanged(origin);
    }
    void onStructureChanged(ResEditWindowBase* origin) override {
        log.note("structure", this, origin);
        P::onStructureChanged(origin);
    }
    PaneLog log;
};

// A document over a real resource file of the tree, with panes added to the
// frame's root (which runs their onInit). Animations end at once.
class PaneFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        blocker.emplace(true);
        registerDefaultWidgets();
        // Registered by address, so TearDown has to unregister it before the fixture and its disk
        // member go away.
        VirtualFileSystem::instance().registerFileSystem(&disk, VirtualFileSystem::kPlatformId);
        doc = std::make_unique<ResourceEditorData>();
    }
    void TearDown() override {
        // The frame's children are deleted here, so a pane given to addPane must come from new and
        // must not be deleted by the test. The last child is asked for again on each turn because
        // removal changes the list.
        for (ZRWidget* c = root->getLastChild(); c != nullptr; c = root->getLastChild()) {
            root->removeChild(c);
            delete c;
        }
        doc.reset();
        VirtualFileSystem::instance().unregisterFileSystem(&disk);
        blocker.reset();
        FrameFixture::TearDown();
    }

    static std::string sourcePath(const std::string& relative) { return std::string(ZR_SOURCE_ROOT) + "/" + relative; }
    static std::string fileText(const std::string& relative) {
        // Binary mode keeps the line endings as they are on disk, which exact comparisons need. A
        // file that can't be opened gives an empty string.
        std::ifstream in(sourcePath(relative), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A failed assertion here leaves only this helper; the caller carries on.
    void load(const std::string& relative) { ASSERT_TRUE(doc->loadFile(sourcePath(relative))) << relative; }

    template <class P> P* addPane(P* pane) {
        // Set before the pane is added, so that onInit already finds a rect.
        pane->setRect({0, 0, 300, 280});
        root->addChildRelative(pane, WidgetZRel::Before, nullptr);
        return pane;
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            runFrame();
    }

    // The document's text, checked against what the source pane would show.
    std::string text() const {
        qk::ImmutableString shown;
        doc->getText(shown);
        EXPECT_EQ(shown.view(), doc->getSource().view()) << "the text engine shows another text";
        return doc->getSource().toString();
    }
    ZRNode* node(std::string_view path) { return doc->getRoot().getNode(path); }
    ZRWidget* widget(std::string_view path) { return doc->getWidgetFromNode(node(path)); }

    // The lines of a text that differ from another's, as "line: before | after".
    static std::vector<std::string> changedLines(const std::string& a, const std::string& b) {
        std::vector<std::string> la = split(a), lb = split(b), out;
        for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
            const std::string x = i < la.size() ? la[i] : "<none>", y = i < lb.size() ? lb[i] : "<none>";
            if (x != y) out.push_back(std::to_string(i + 1) + ": " + x + " | " + y);
        }
        return out;
    }
    static std::vector<std::string> split(const std::string& s) {
        std::vector<std::string> out;
        std::stringstream in(s);
        // A newline at the end adds no empty last line: "a\nb\n" gives two entries.
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    PlatformFileSystem disk{"./"};
    std::optional<AnimationBlocker> blocker;
    std::unique_ptr<ResourceEditorData> doc;
};

} // namespace zr::test
