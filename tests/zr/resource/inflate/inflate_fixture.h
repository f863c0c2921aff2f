#pragma once

#include "support/runtime_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <string>
#include <vector>

namespace zr::test {

// A current context with the default widgets registered, a receiving widget
// and the context's logger captured.
class InflateFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        ZRSystem::getLogger().addSink(&sink, false);
        // The context's main viewport has its root widgets from the start.
        liveAtStart = ZRWidget::getLiveWidgetCount();
        root = new ZRWidget();
    }
    void TearDown() override {
        ZRSystem::getLogger().removeSink(&sink);
        delete root;
        WidgetContextState::current()->deletePendingWidgets();
        EXPECT_EQ(ZRWidget::getLiveWidgetCount(), liveAtStart) << "widgets were leaked";
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // Registers T once per process under its class name.
    template <class T> static void registerOnce(ZRValue::Type kind) {
        WidgetRegistry& registry = WidgetRegistry::instance();
        if (!registry.isRegistered(T::staticClassName())) registry.registerWidget<T>(kind);
    }

    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const LogMsg& m : sink.messages)
            out.emplace_back(m.text.view());
        return out;
    }

    struct Sink : LogSink {
        Sink() : LogSink(LogLevel::Trace) {}
        void log(const LogMsg& message) override { messages.push_back(message); }
        std::vector<LogMsg> messages;
    } sink;
    ZRWidget* root = nullptr;
    int64_t liveAtStart = 0;
};

// The widget tree below w as "Class(child child)", children in order; the
// receiving widget itself is left out.
inline std::string shapeOf(const ZRWidget* w) {
    std::string out;
    for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (!out.empty()) out += ' ';
        out += c->className();
        if (c->getFirstChild() != nullptr) out.append("(").append(shapeOf(c)).append(")");
    }
    return out;
}

} // namespace zr::test
