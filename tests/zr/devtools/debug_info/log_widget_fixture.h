#pragma once

#include "fixed_fonts_frame_fixture.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/devtools/debug_info/zr_log_widget_search_box.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/log_msg.h"

#include <memory>
#include <string>

namespace zr::test {

// A 300 x 200 log widget over its own memory sink in a styled 400 x 300
// frame, its rows drawn in DejaVu Sans Mono from the fixed font set.
class LogWidgetFixture : public FixedFontsFrameFixture {
protected:
    void SetUp() override {
        FixedFontsFrameFixture::SetUp();
        useSheet("* { font-family: monospace; font-size: 12px; }");
        sink = std::make_unique<LogSinkMemory>(LogLevel::Trace);
        widget = new ZRLogWidget();
        widget->setRect(0, 0, 300, 200);
        root->addChildRelative(widget, WidgetZRel::Before, nullptr);
        widget->setLogSink(sink.get());
    }
    void TearDown() override {
        delete widget;
        widget = nullptr;
        FixedFontsFrameFixture::TearDown();
        sink.reset();
    }
    // Lines as the UI thread moves them in, then frames to show them.
    void append(std::initializer_list<const char*> lines, LogLevel level = LogLevel::Info) {
        for (const char* text : lines) {
            LogMsg msg;
            msg.text = qk::ImmutableString(text);
            msg.level = level;
            sink->log(msg);
        }
        sink->drainStaged();
        settle();
    }
    int rowCount() { return widget->getMemLogSource().getRowCount(); }
    LogSearcher& searcher() { return widget->getSearcher(); }

    std::unique_ptr<LogSinkMemory> sink;
    ZRLogWidget* widget = nullptr;
};

} // namespace zr::test
