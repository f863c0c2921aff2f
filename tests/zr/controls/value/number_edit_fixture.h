#pragma once

#include "edit_field_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <string>
#include <vector>

namespace zr::test {

// Number edits in the edit field fixture's panel, with the Changed events
// each sends itself kept as "step" (in progress) or "final".
class NumberEditFixture : public EditFieldFixture {
protected:
    template <class E> E* makeEdit(qk::RectT<int> r = {10, 60, 200, 30}) {
        E* e = makeField<E>(r);
        e->addEventHandler(
            [this, e](ZRWidget*, const WidgetEvent& ev) {
                if (ev.target == e && ev.type == EventType::Changed) changes.push_back(ev.inProgress ? "step" : "final");
                return false;
            },
            8);
        events.clear();
        return e;
    }
    static std::string textOf(const ZREditFieldCustom* e) { return e->getText().toString(); }
    // Types the text as a whole and commits it as Enter in edit mode does.
    template <class E> static void typeAndCommit(E* e, const char* text) {
        e->setReadOnly(false);
        e->setText(qk::ImmutableString(text));
        e->commitText(true);
    }
    // Resource text read into a new holder widget in the panel; null when
    // the reader refuses it.
    ZRWidget* loadResource(const std::string& text, qk::RectT<int> r = {0, 200, 300, 100}) {
        registerDefaultWidgets();
        registerValueWidgets();
        auto* holder = new ZRWidget();
        holder->setRect(r);
        panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
        return ZRSystem::getWidgetsReader()->loadStringData(holder, text) ? holder : nullptr;
    }
    void frameInput() {
        ZRSystem::getIO().frame();
        ZRSystem::setCurrentContext(context);
        runMessages();
    }

    std::vector<std::string> changes;
};

} // namespace zr::test
