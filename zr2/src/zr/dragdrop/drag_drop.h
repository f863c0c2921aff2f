#pragma once

#include "zr/dragdrop/drag_objects.h"
#include "zr/runtime/message_handler.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <vector>

namespace zr {

// What a drop does: a bit set.
enum DragDropEffect : uint32_t { DropNone = 0, DropCopy = 1, DropMove = 2 };

// One drag: the dragged object (owned), the widget it came from, and the
// effects the source allows and the current target accepts.
class DragDrop {
public:
    DragDrop(TypedObject* dragObject, ZRWidget* source);
    ~DragDrop() { delete dragObject; }
    DragDrop(const DragDrop&) = delete;
    DragDrop& operator=(const DragDrop&) = delete;

    // Starts a drag from source, taking dragObject and dragImage (may be
    // null); the image follows the pointer offset by offset. Returns the
    // handler, or null when source is not in a tree.
    static class ZRDragHandlerWidget* startDragDrop(ZRWidget* source, TypedObject* dragObject, ZRWidget* dragImage,
                                                    qk::Vec2T<int> offset);
    // Lets ZRWidget::startDragDrop reach startDragDrop. Done when this
    // library is loaded; a program may call it again at start.
    static void installWidgetHook();
    // Copy while the Super (command) key is held, else move.
    static DragDropEffect modifierKeysToDropEffect(ModifierKeys modifiers);
    // The record carried by a drag event, null for other events.
    static DragDrop* fromEvent(const WidgetEvent& event);

    const std::vector<qk::ImmutableString>* getFileList() const;
    const qk::ImmutableString* getString() const;
    // Why a file drop from another program brought no files; empty when
    // it brought them or for other drags.
    std::string_view getFileRefusal() const;
    TypedObject* getDragObject() const { return dragObject; }
    ZRWidget* getSourceWidget() const { return source; }

    // Called by a drop target, normally on DragEnter or DragOver.
    void setAcceptedDropEffect(uint32_t effect) { acceptedDropEffect = effect; }
    uint32_t getAcceptedDropEffect() const { return acceptedDropEffect; }
    uint32_t getAllowedDropEffects() const { return allowedDropEffects; }
    // What the drop will do: what both sides agree on, else what the target
    // accepts (move before copy).
    uint32_t getDropEffect() const;

private:
    TypedObject* dragObject;
    WidgetSafePtrT<ZRWidget> source;
    uint32_t acceptedDropEffect = DropNone;
    uint32_t allowedDropEffects = DropMove;
};

// Runs one drag: it sits on top of the root where the drag started, holds
// the pointer capture and the focus, follows the pointer with the drag
// image, sends drag events to the widget under the pointer, and ends with a
// drop, Esc, a cancel, or when the capture or the mouse button is lost
// (checked every frame and every 0.25 s).
class ZRDragHandlerWidget : public ZRWidget, public MessageHandler {
    ZR_TYPED_OBJECT(ZRDragHandlerWidget, ZRWidget)

public:
    ZRDragHandlerWidget(TypedObject* dragObject, ZRWidget* source);

    void invokeDragMove(qk::Vec2T<int> rootPosition);
    void invokeDrop(qk::Vec2T<int> rootPosition);
    void invokeDragCancel() { die(); }
    // Tells the drag image the effect the drop would have.
    void updateText();
    bool isAbandoned() const;

    DragDrop& getDragDrop() { return dragDrop; }
    ZRWidget* getTarget() const { return target; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onDie() override;
    // Fades in when added and out when dying, unless animations are blocked.
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    ZRWidget* getEventDestination() const override;
    void onMessageReceived(Message* message) override;

    // The ids of the Custom event that tells the drag image the effect.
    static const ZRID kEffectMove, kEffectCopy, kEffectNone;

    qk::Vec2T<int> grabOffset;
    bool mouseDriven = false;

private:
    friend class DragDrop;
    void send(EventType type, ZRWidget* to, qk::Vec2T<int> rootPosition);
    void postCheck(double delay);

    WidgetSafePtrT<ZRWidget> target;
    DragDrop dragDrop;
    bool checkPending = false;
};

} // namespace zr
