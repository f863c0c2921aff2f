#pragma once

#include "../../../zra/vst3/test_host.h"
#include "host_lines.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
// its answer to the editor's resizes. The host gives its own window the
// size (`resize`) and tells the view once the window has it, as hosts do;
// with `refuse` it keeps the size it has.
class EditorFrame final : public HostObject<vst3::IPlugFrame> {
public:
    EditorFrame(vst3::IRunLoop* loop, size_t index, std::function<void(int, int)> resize, bool refuse)
        : loop(loop), index(index), resize(std::move(resize)), refuse(refuse) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override {
        *obj = nullptr;
        if (vst3::sameUid(iid, vst3::iid::IRunLoop))
            return loop ? loop->queryInterface(iid, obj) : vst3::result::kNoInterface;
        if (!vst3::sameUid(iid, vst3::iid::FUnknown) && !vst3::sameUid(iid, vst3::iid::IPlugFrame))
            return vst3::result::kNoInterface;
        *obj = static_cast<vst3::IPlugFrame*>(this);
        return vst3::result::kOk;
    }
    vst3::tresult resizeView(vst3::IPlugView*, vst3::ViewRect* rect) override {
        if (!rect) return vst3::result::kInvalidArgument;
        const int w = rect->right - rect->left, h = rect->bottom - rect->top;
        say("%s %zu %d %d", refuse ? "refused" : "resized", index, w, h);
        if (refuse) return vst3::result::kFalse;
        resize(w, h);
        return vst3::result::kOk;
    }

private:
    vst3::IRunLoop* loop;
    size_t index;
    std::function<void(int, int)> resize;
    bool refuse;
};

// How a test host treats its editors, from its command line after the
// number of editors: "scale=F" gives the views a scale of the host's (the
// first before they attach, each next one on SIGUSR2), "refuse" refuses
// every resize the editors ask for, "noloop" offers them no run loop.
struct HostOptions {
    std::vector<float> scales;
    size_t nextScale = 0;
    bool refuse = false;
    bool noLoop = false;

    static HostOptions parse(int argc, char** argv) {
        HostOptions options;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.rfind("scale=", 0) == 0) options.scales.push_back(std::strtof(arg.c_str() + 6, nullptr));
            if (arg == "refuse") options.refuse = true;
            if (arg == "noloop") options.noLoop = true;
        }
        return options;
    }
};

// One editor of a test host: a plug-in instance of its own, its frame and
// its view, made again (the instance kept) each time the host reopens it.
struct EmbeddedEditor {
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<EditorFrame> frame;
    vst3::IPlugView* view = nullptr;
    size_t index = 0;
    // What the view answered before it attached.
    int width = 0, height = 0;

    // False, with the error said, when there is no instance or no view.
    bool open(const Bundle& bundle, vst3::IRunLoop& loop, size_t at, const HostOptions& options,
              std::function<void(int, int)> resize) {
        index = at;
        plugin = std::make_unique<HostedPlugin>(bundle);
        if (!plugin->ok()) return say("error: no instance"), false;
        frame = std::make_unique<EditorFrame>(options.noLoop ? nullptr : &loop, index, std::move(resize),
                                              options.refuse);
        return makeView(options.scales.empty() ? 0.0f : options.scales.front());
    }
    // A new view of the same instance, as a host makes when the user opens
    // the editor again: its frame, the host's scale (none at 0), then its size.
    bool makeView(float scale) {
        view = plugin->controller->createView("editor");
        if (!view) return say("error: no view"), false;
        view->setFrame(frame.get());
        if (scale > 0) setScale(scale);
        vst3::ViewRect rect{};
        view->getSize(&rect);
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        say("size %zu %d %d", index, width, height);
        return true;
    }
    // The host's scale, as hosts that scale their own interface give it.
    void setScale(float scale) {
        void* found = nullptr;
        if (view->queryInterface(reinterpret_cast<const char*>(vst3::iid::IPlugViewContentScaleSupport.bytes),
                                 &found) != vst3::result::kOk)
            return say("error: editor %zu takes no scale", index);
        auto* support = static_cast<vst3::IPlugViewContentScaleSupport*>(found);
        say("scale %zu %.2f %s", index, double(scale),
            support->setContentScaleFactor(scale) == vst3::result::kOk ? "taken" : "refused");
        support->release();
    }
    // Into the X window `parent`, said as the editor's.
    void attach(uintptr_t parent) {
        if (view->attached(reinterpret_cast<void*>(parent), vst3::kPlatformTypeX11EmbedWindowID) == vst3::result::kOk)
            say("attached %zu", index);
        else
            say("error: editor %zu did not attach", index);
    }
    // The host's window has the size now: the view hears it.
    void sized(int w, int h) {
        if (!view) return;
        vst3::ViewRect rect{0, 0, w, h};
        view->onSize(&rect);
        say("view %zu %d %d", index, w, h);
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
