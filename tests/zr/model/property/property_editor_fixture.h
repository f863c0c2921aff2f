/*
 * Stages property editors for tests: it owns the tree source, listens to its value-set signal and
 * offers helpers that feed events straight into a widget. Call show() first, then fetch a row's
 * widget with cell() or editor(). Controls that take text also need prepare(), and usually
 * focusOn(), before typing.
 */
#pragma once

#include "edit_field_fixture.h"
#include "property_fixture.h"
#include "zr/model/property/property_editor_base.h"

#include <memory>
#include <string>
#include <vector>

namespace zr::test {

// Editors the property tree builds for the rows of a Panel, placed in the
// edit field fixture's panel; the tree's value-set signal is counted as
// intermediate and final writes.
class PropertyEditorFixture : public EditFieldFixture {
protected:
    using GroupBy = PropertyTreeItemSource::GroupBy;

    void SetUp() override {
        EditFieldFixture::SetUp();
        source = std::make_unique<PropertyTreeItemSource>();
        counter.source = this;
        slot.setCallback(&counter, &Counter::onSet);
        slot.connect(source->valueSet);
    }
    // The order matters: the editors go first because they refer to the source, then the slot lets
    // go of the signal that lives inside the source, and only then is the source destroyed.
    void TearDown() override {
        panel->deleteAllChildren();
        slot.disconnect();
        source.reset();
        EditFieldFixture::TearDown();
    }
    // The source receives the address of the list, so the list must stay alive while rows are
    // looked up.
    void show(const PropertyList& list, Panel& target) {
        source->setPropertyList(&list, PropertyContext(static_cast<TypedObject*>(&target), nullptr, 0), GroupBy::Flat);
    }
    ItemIndex find(std::string_view name) { return findRow(*source, name); }
    // The Value cell of a row, as the view would ask for it.
    ZRWidget* cell(std::string_view row, ZRWidget* reuse = nullptr) {
        int span = 1;
        ZRWidget* w = source->createItemWidget(find(row), 1, reuse, nullptr, span);
        // A new widget has no parent yet and goes into the panel, which TearDown empties. A reused
        // one keeps its place.
        if (w != nullptr && w != reuse && w->getParent() == nullptr) {
            panel->addChildRelative(w, WidgetZRel::Before, nullptr);
            w->setRect(10, 60, 300, 30);
        }
        return w;
    }
    // Passes no widget to reuse, so a second call for the same row doesn't return the first
    // editor. A wrong type is only an expectation failure: callers that go on to dereference need
    // their own assert.
    template <class E> E* editor(std::string_view row) {
        E* e = typedCast<E>(cell(row));
        EXPECT_NE(e, nullptr) << row;
        return e;
    }
    // Prepares a text control inside an editor the way a frame would.
    static void prepare(ZREditFieldCustom& f) {
        FontSpec spec;
        spec.setFontFamily("DejaVu Sans");
        spec.setSize(16.0f);
        f.setFontSpec(spec);
        f.setRect(0, 0, 200, 30);
        settle(&f);
    }
    static bool sendTo(ZRWidget& w, WidgetEvent e) { return w.invokeEvent(e); }
    static void typeInto(ZRWidget& w, std::string_view utf8) {
        // One event per byte, so the text has to be ASCII.
        for (char c : utf8) {
            WidgetEvent e(EventType::KeyChar);
            e.character = c;
            sendTo(w, e);
        }
    }
    static void clickOn(ZRWidget& w) {
        WidgetEvent e(EventType::Click);
        e.button = MouseButton::Left;
        sendTo(w, e);
    }
    static void keyTo(ZRWidget& w, Key k, ModifierKeys m = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.modifierKeys = m;
        sendTo(w, e);
    }
    static void shortcutTo(ZRWidget& w, const char* id) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(id));
        sendTo(w, e);
    }
    void focusOn(ZRWidget* w) {
        ZRWidget::setFocusedWidget(w, 0x02);
        // Runs whatever the focus change has queued, so that its effects are there when the caller
        // checks.
        runMessages();
    }

    struct Counter {
        PropertyEditorFixture* source = nullptr;
        void onSet(PropertyTreeNode, bool intermediate) { ++(intermediate ? source->intermediateWrites : source->finalWrites); }
    };

    PanelProps& props = PanelProps::get();
    std::unique_ptr<PropertyTreeItemSource> source;
    Counter counter;
    qk::Slot<PropertyTreeNode, bool> slot;
    int intermediateWrites = 0;
    int finalWrites = 0;
    Panel target;
};

} // namespace zr::test
