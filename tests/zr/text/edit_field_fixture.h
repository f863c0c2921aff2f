/*
 * Builds a context with one laid-out edit field on a fake backend and drives it by handing events
 * straight to the widget, without a platform key path. The helpers act on `field`, while the
 * handler that makeField installs appends to `events`, which every field made through it shares.
 * Time stands still unless runMessages moves it, so delayed work runs only when a test asks for
 * it. SetUp has to run before any helper, since the field, panel and viewport pointers are null
 * until then.
 */
#pragma once

#include "input_fixture.h"
#include "platform_fonts.h"
#include "qk/string/utf8.h"
#include "zr/text/zr_edit_field.h"

#include <string>
#include <vector>

namespace zr::test {

// An edit field 200 x 30 in the content panel of a context's main
// viewport, with a 16 px DejaVu Sans, the events it sends itself kept in
// order as "Changed" or the Edit event's reference name.
class EditFieldFixture : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        // The backend is in place before the context is created and is taken away only after the
        // context is destroyed.
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        ZRSystem::setCurrentContext(context);
        ViewportMgr* mgr = ViewportMgr::current();
        vp = mgr->getMainViewport();
        vp->size = vp->framebufferSize = {400, 300};
        vp->root->setRect(0, 0, 400, 300);
        mgr->setMainViewport(vp->handle);
        panel = vp->root->getContentRoot();
        panel->setRect(0, 0, 400, 300);
        field = makeField({10, 10, 200, 30});
    }
    void TearDown() override {
        ZREditFieldCustom::setShowMenuHook(nullptr);
        // The panel owns the field, so the pointer is dropped before deleteAllChildren frees what
        // it points to.
        field = nullptr;
        panel->deleteAllChildren();
        ZRSystem::getIO().setInputBufferingEnabled(true);
        ZRSystem::destroyContext(context);
        ZRSystem::setCurrentContext(nullptr);
        ProcessEnv::ms_processEnv.backend = nullptr;
        PlatformFontFixture::TearDown();
    }

    // The panel takes ownership of the new widget. The handler is added after the field is
    // settled, so events sent directly during that setup are not recorded.
    template <class F = ZREditField> F* makeField(qk::RectT<int> r) {
        auto* f = new F();
        FontSpec spec;
        spec.setFontFamily("DejaVu Sans");
        spec.setSize(16.0f);
        f->setFontSpec(spec);
        panel->addChildRelative(f, WidgetZRel::Before, nullptr);
        f->setRect(r);
        settle(f);
        f->addEventHandler(
            [this, f](ZRWidget*, const WidgetEvent& e) {
                if (e.target != f) return false;
                // Event values are signed while the ids are compared unsigned, hence the cast.
                // Edit events with other ids leave no entry.
                if (e.type == EventType::Changed) events.push_back("Changed");
                else if (e.type == EventType::Edit && uint32_t(e.value) == ZREditFieldCustom::kCaretChangedId)
                    events.push_back("caret");
                else if (e.type == EventType::Edit && uint32_t(e.value) == ZREditFieldCustom::kSelectionChangedId)
                    events.push_back("selection");
                return false;
            },
            7);
        return f;
    }

    // What a frame does before painting: fonts resolved, the field laid out.
    static void settle(ZREditFieldCustom* f) {
        f->invokeFontUpdates();
        f->layoutTextArea();
    }
    bool send(WidgetEvent e) { return field->invokeEvent(e); }
    bool key(Key k, ModifierKeys m = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.modifierKeys = m;
        return send(e);
    }
    // Sends one KeyChar per code point and no KeyDown: "e" with a combining acute, three bytes,
    // arrives as two events.
    void type(std::string_view utf8) {
        int pos = 0;
        while (pos < int(utf8.size())) {
            WidgetEvent e(EventType::KeyChar);
            e.character = int(qk::utf8::decodeNext(utf8.data(), &pos, int(utf8.size())));
            send(e);
        }
    }
    bool command(const char* id) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(id));
        return send(e);
    }
    void focus(FocusReason reason = 0x02) {
        ZRWidget::setFocusedWidget(field, reason);
        runMessages();
    }
    // The clock moves before the messages are processed; with 0 seconds they are processed at the
    // current time.
    void runMessages(double seconds = 0) {
        backend.time += seconds;
        MessageHandlerPrivate::current()->processMessages();
    }
    std::string text() const { return field->getText().toString(); }
    int caret() const { return field->engine().caretGetGlobalOfs(); }
    std::pair<int, int> selection() const {
        // Both ends start at -1, so a call that writes nothing reads as {-1, -1}.
        int a = -1, b = -1;
        field->textSelectGet(a, b);
        return {a, b};
    }
    int lineHeight() const { return field->lineHeight(); }

    FakeBackend backend;
    Context* context = nullptr;
    Viewport* vp = nullptr;
    ZRWidget* panel = nullptr;
    ZREditField* field = nullptr;
    std::vector<std::string> events;
};

} // namespace zr::test
