#pragma once

#include "window_app.h"

#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A debug page of type PageT under the scene of a real window, given the
// window's width and the rest of its height below the scene.
template <typename PageT>
class PageWindow : public WindowApp {
protected:
    void openWithPage(int width, int height, const char* scene, int pageHeight) {
        open(width, height, scene, "");
        if (HasFatalFailure()) return;
        page = new PageT();
        zr::LayoutParams params;
        params.setWidth(width);
        params.setHeight(pageHeight);
        page->setLayoutParams(params);
        root->addChildRelative(page, zr::WidgetZRel::Before, nullptr);
        settle();
    }

    // Clicks the middle of the widget through XTest and lets the frames run.
    void clickOn(zr::ZRWidget* w) {
        ASSERT_NE(w, nullptr);
        const qk::RectT<int> r = w->getRectInRoot(false);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }
    // A Changed event from the widget, as its own edits send.
    static void sendChanged(zr::ZRWidget* w) {
        zr::WidgetEvent changed(zr::EventType::Changed);
        w->invokeEvent(changed);
    }

    PageT* page = nullptr;
};

// A widget to pick that counts the presses, releases and clicks reaching it.
class PickTarget : public zr::ZRWidget {
public:
    bool onEvent(const zr::WidgetEvent& e) override {
        if (e.type == zr::EventType::MouseDown || e.type == zr::EventType::MouseUp || e.type == zr::EventType::Click)
            ++mouseEvents;
        return zr::ZRWidget::onEvent(e);
    }
    int mouseEvents = 0;
};

// A pick target of class "target", w x h, appended left-aligned to parent.
inline PickTarget* addPickTarget(zr::ZRWidget* parent, int w, int h) {
    auto* target = new PickTarget();
    target->setCSSClassString(qk::ImmutableString("target"));
    target->setGravity(zr::Gravity::Left);
    zr::LayoutParams params;
    params.setWidth(w);
    params.setHeight(h);
    target->setLayoutParams(params);
    parent->addChildRelative(target, zr::WidgetZRel::Before, nullptr);
    return target;
}

// A scene with nothing but a one-pixel strip.
inline constexpr const char* kEmptyScene = "ZRWidget\n\tid top\n\tlp\n\t\theight 1\n";

// The text without the terminal colour codes a sink may add.
inline std::string withoutColour(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1B') {
            out += text[i];
            continue;
        }
        while (i < text.size() && text[i] != 'm') ++i;
    }
    return out;
}

// Reads a memory sink's lines as they come.
class SinkReader {
public:
    explicit SinkReader(zr::LogSinkMemory& sink) : sink(sink) {}
    // The lines since the last call, without colour codes.
    std::vector<std::string> taken() {
        sink.drainStaged();
        std::vector<std::string> out;
        for (; seen < sink.getEntryCount(); ++seen) out.push_back(withoutColour(sink.getEntry(seen).text.view()));
        return out;
    }

private:
    zr::LogSinkMemory& sink;
    uint64_t seen = 0;
};

} // namespace e2e
