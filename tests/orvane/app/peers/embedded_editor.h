#pragma once

#include "../../../zra/vst3/test_host.h"
#include "host_lines.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the test hosts of the bundle's editors share, whatever their toolkit.
namespace zra::test {

// The run loop a test host offers its editors: each registration kept with
// the toolkit's record of it (a source, a notifier), which `remove` ends.
template <typename Record> class ToolkitRunLoop : public vst3::IRunLoop {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override {
        *obj = nullptr;
        if (!vst3::sameUid(iid, vst3::iid::FUnknown) && !vst3::sameUid(iid, vst3::iid::IRunLoop))
            return vst3::result::kNoInterface;
        *obj = static_cast<vst3::IRunLoop*>(this);
        return vst3::result::kOk;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override { return drop(handler, nullptr); }
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override { return drop(nullptr, handler); }

protected:
    void keep(vst3::IEventHandler* events, vst3::ITimerHandler* timer, Record record) {
        entries.push_back({events, timer, record});
    }
    virtual void remove(Record record) = 0;

private:
    struct Entry {
        vst3::IEventHandler* events;
        vst3::ITimerHandler* timer;
        Record record;
    };
    vst3::tresult drop(vst3::IEventHandler* events, vst3::ITimerHandler* timer) {
        for (auto it = entries.begin(); it != entries.end();) {
            if ((events && it->events == events) || (timer && it->timer == timer)) {
                remove(it->record);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        return vst3::result::kOk;
    }
    std::vector<Entry> entries;
};

// The plug-in frame a test host gives each editor: the host's run loop, and
// every resize taken.
class EditorFrame final : public HostObject<vst3::IPlugFrame> {
public:
    explicit EditorFrame(vst3::IRunLoop& loop) : loop(loop) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override {
        *obj = nullptr;
        if (vst3::sameUid(iid, vst3::iid::IRunLoop)) return loop.queryInterface(iid, obj);
        if (!vst3::sameUid(iid, vst3::iid::FUnknown) && !vst3::sameUid(iid, vst3::iid::IPlugFrame))
            return vst3::result::kNoInterface;
        *obj = static_cast<vst3::IPlugFrame*>(this);
        return vst3::result::kOk;
    }
    vst3::tresult resizeView(vst3::IPlugView*, vst3::ViewRect*) override { return vst3::result::kOk; }

private:
    vst3::IRunLoop& loop;
};

// One editor of a test host: a plug-in instance of its own, its frame and
// its view.
struct EmbeddedEditor {
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<EditorFrame> frame;
    vst3::IPlugView* view = nullptr;

    // False, with the error said, when there is no instance or no view.
    bool open(const Bundle& bundle, vst3::IRunLoop& loop) {
        plugin = std::make_unique<HostedPlugin>(bundle);
        if (!plugin->ok()) return say("error: no instance"), false;
        view = plugin->controller->createView("editor");
        if (!view) return say("error: no view"), false;
        frame = std::make_unique<EditorFrame>(loop);
        view->setFrame(frame.get());
        return true;
    }
    // Into the X window `parent`, said as editor `index`'s.
    void attach(uintptr_t parent, size_t index) {
        if (view->attached(reinterpret_cast<void*>(parent), vst3::kPlatformTypeX11EmbedWindowID) == vst3::result::kOk)
            say("attached %zu", index);
        else
            say("error: editor %zu did not attach", index);
    }
    void close() {
        if (!view) return;
        view->removed();
        view->release();
        view = nullptr;
    }
    // As hosts do before their own shortcuts: the key offered to the view,
    // said with its name; true when the editor took it.
    bool offerKey(const char* name, vst3::TChar character) {
        if (!view) return false;
        const bool taken = view->onKeyDown(character, 0, 0) == vst3::result::kTrue;
        say("offered %s %s", name, taken ? "taken" : "passed");
        return taken;
    }
};

} // namespace zra::test
