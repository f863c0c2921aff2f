#pragma once

#include "gesture_fixture.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_binder.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/param_widgets.h"

#include <string>
#include <vector>

namespace zra::test {

// A value widget that keeps any value it is given, so the binder's clamping
// shows; userSet changes it as a user edit would.
class FreeValue : public zr::ZRWidget {
public:
    void setValueDouble(double v) override {
        value = v;
        ++writes;
        zr::WidgetEvent changed(zr::EventType::Changed);
        invokeEvent(changed);
    }
    double getValueDouble() const override { return value; }
    void userSet(double v) {
        value = v;
        zr::WidgetEvent changed(zr::EventType::Changed);
        invokeEvent(changed);
    }
    double value = 0;
    int writes = 0;
};

// Records what the binder tells it.
class RecordingEditor : public Editor {
public:
    struct Change {
        uint32_t index;
        float value;
        bool busy;
    };
    zr::ZRWidget* createContent(EditorContext&) override { return nullptr; }
    void destroyContent() override {}
    void update() override {}
    void paramChanged(uint32_t index, float value) override {
        changes.push_back({index, value, binder != nullptr && binder->isBusy()});
    }
    uint32_t paramMenu(uint32_t, ParamMenuItem* items, uint32_t maxItems) override {
        for (uint32_t i = 0; i < ownItems && i < maxItems; ++i) {
            std::snprintf(items[i].text, sizeof(items[i].text), "Editor %u", i + 1);
            items[i].id = i + 1;
        }
        return reportedItems != 0 ? reportedItems : ownItems;
    }
    void paramMenuChosen(uint32_t index, uint32_t id) override { chosen.push_back({index, float(id), false}); }

    ParamBinder* binder = nullptr;
    std::vector<Change> changes;
    std::vector<Change> chosen;
    uint32_t ownItems = 0;
    uint32_t reportedItems = 0; // answered instead of ownItems when set
};

// The instrument's instance bound to widgets in the input fixture's panel,
// which is also the binder's content.
class BinderFixture : public zr::test::GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        ASSERT_TRUE(instance.init(thisPlugin()));
        binder.init(&instance);
        editor.binder = &binder;
        binder.attachContent(panel);
        registerParamWidgets();
    }
    void TearDown() override {
        binder.shutdown();
        instance.shutdown();
        setDefaultParamDescriptor(nullptr);
        GestureFixture::TearDown();
    }

    // The edits queued for the host since the last call, as "b11", "v11=0.5", "e11".
    std::vector<std::string> edits() {
        std::vector<std::string> out;
        EditEvent e;
        while (instance.popEdit(e)) {
            const char* kinds = "bve";
            std::string text(1, kinds[e.kind]);
            text += std::to_string(e.paramIndex);
            if (e.kind == EditEvent::Value) {
                char value[32];
                std::snprintf(value, sizeof(value), "=%g", double(e.value));
                text += value;
            }
            out.push_back(text);
        }
        return out;
    }
    unsigned indexOf(const char* keyword) const {
        return unsigned(paramIndexFromId(*instance.descriptor, paramIdFromKeyword(*instance.descriptor, keyword)));
    }
    float stored(unsigned index) const { return instance.params.plainValue(index); }
    // Inflates resource text into the panel; the new top-level widgets.
    std::vector<zr::ZRWidget*> inflate(const char* text) {
        ScopedParamDescriptor scope(instance.descriptor);
        const int before = panel->getChildCount();
        zr::WidgetsReader reader;
        EXPECT_TRUE(reader.loadStringData(panel, text));
        std::vector<zr::ZRWidget*> made;
        for (int i = before; i < panel->getChildCount(); ++i) made.push_back(panel->getChild(i));
        return made;
    }
    EditorContext contextForBinding() {
        EditorContext c;
        c.instance = &instance;
        c.binder = &binder;
        return c;
    }

    PluginInstance instance;
    ParamBinder binder;
    RecordingEditor editor;
};

} // namespace zra::test
