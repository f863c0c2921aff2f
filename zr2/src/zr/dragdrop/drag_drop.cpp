/*
 * Carries one drag from its start to a drop or an abandonment. startDragDrop puts a handler widget
 * on top of the root, gives it focus and capture, and from then on mouse moves and releases reach
 * the handler's onEvent, which turns them into drag events for the widget below. Those events
 * carry the handler as refObject, through which a target finds the shared DragDrop record and
 * writes the effect it accepts. That answer drives the drag image and getDropEffect. Beside this
 * event path, onProcess and a delayed message watch for a drag that lost its capture or button.
 */
#include "zr/dragdrop/drag_drop.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/input/input_state.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/platform_io.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>

namespace zr {

namespace {

constexpr ZRID kAbandonCheck = makeZRID("drag-abandon-check");
constexpr double kCheckInterval = 0.25;
constexpr double kFadeSeconds = 0.2;
constexpr float kFadedOut = 0.001f;
// The drag image's backdrop: orange at about 30 % opacity.
constexpr qk::Color kBackdrop(255, 128, 0, 77);

bool anyMouseButtonDown() {
    const InputState* input = InputState::current();
    return input != nullptr && input->mouse.anyButtonDown();
}

// False too when there is no current context state, so isAbandoned then counts the drag as lost.
bool holdsCapture(const ZRWidget* w) {
    const WidgetContextState* s = WidgetContextState::current();
    return s != nullptr && s->captured == w;
}

} // namespace

const ZRID ZRDragHandlerWidget::kEffectMove = makeZRID("drag-effect-move");
const ZRID ZRDragHandlerWidget::kEffectCopy = makeZRID("drag-effect-copy");
const ZRID ZRDragHandlerWidget::kEffectNone = makeZRID("drag-effect-none");

// ---- The record ------------------------------------------------------------------

DragDrop::DragDrop(TypedObject* object, ZRWidget* sourceWidget) : dragObject(object), source(sourceWidget) {}

void DragDrop::installWidgetHook() {
    ZRWidget::setStartDragDropHook([](ZRWidget* source, TypedObject* data, ZRWidget* image) {
        return startDragDrop(source, data, image, {0, 0}) != nullptr;
    });
    // Files dragged in from other applications run as drags of a file list.
    FileDragHooks files;
    // The new list belongs to the drag from here on. With no image the handler is 1 by 1 in size
    // and updateText has nothing to tell.
    files.start = [](ZRWidget* source, std::span<const qk::ImmutableString> paths) {
        startDragDrop(source, new DragFileList({paths.begin(), paths.end()}), nullptr, {0, 0});
    };
    files.isHandler = [](const ZRWidget* w) { return typedCast<ZRDragHandlerWidget>(w) != nullptr; };
    // This hook and those below cast without a check, so h must be a widget that isHandler
    // accepted.
    files.move = [](ZRWidget* h, qk::Vec2T<int> p) { static_cast<ZRDragHandlerWidget*>(h)->invokeDragMove(p); };
    files.drop = [](ZRWidget* h, qk::Vec2T<int> p) { static_cast<ZRDragHandlerWidget*>(h)->invokeDrop(p); };
    files.refuse = [](ZRWidget* h, qk::Vec2T<int> p, std::string_view why) {
        auto* handler = static_cast<ZRDragHandlerWidget*>(h);
        // The reason is stored before the drop is sent, so the target can already read it through
        // getFileRefusal while it handles DragDrop.
        if (auto* list = typedCast<DragFileList>(handler->getDragDrop().getDragObject())) list->refusal = why;
        handler->invokeDrop(p);
    };
    files.cancel = [](ZRWidget* h) { static_cast<ZRDragHandlerWidget*>(h)->invokeDragCancel(); };
    files.dropEffect = [](ZRWidget* h) { return static_cast<ZRDragHandlerWidget*>(h)->getDragDrop().getDropEffect(); };
    PlatformIO::setFileDragHooks(files);
}

namespace {

// Installs the widget hook as soon as this library is part of a program.
const bool widgetHookInstalled = (DragDrop::installWidgetHook(), true);

} // namespace

DragDropEffect DragDrop::modifierKeysToDropEffect(ModifierKeys modifiers) {
    return (modifiers & modifier::kSuper) != 0 ? DropCopy : DropMove;
}

DragDrop* DragDrop::fromEvent(const WidgetEvent& event) {
    if (!isDragEventType(event.type)) return nullptr;
    auto* handler = typedCast<ZRDragHandlerWidget>(event.refObject);
    return handler != nullptr ? &handler->getDragDrop() : nullptr;
}

const std::vector<qk::ImmutableString>* DragDrop::getFileList() const {
    const auto* files = typedCast<DragFileList>(dragObject);
    return files != nullptr ? &files->paths : nullptr;
}

std::string_view DragDrop::getFileRefusal() const {
    const auto* files = typedCast<DragFileList>(dragObject);
    return files != nullptr ? std::string_view(files->refusal) : std::string_view();
}

const qk::ImmutableString* DragDrop::getString() const {
    const auto* s = typedCast<DragString>(dragObject);
    return s != nullptr ? &s->text : nullptr;
}

uint32_t DragDrop::getDropEffect() const {
    // With allowed at its initial DropMove (2), an accepted 3 gives 2 here. An accepted DropCopy
    // (1) shares no bit with it, so the result falls through to the target's own choice, DropCopy.
    if (const uint32_t both = acceptedDropEffect & allowedDropEffects) return both;
    if (acceptedDropEffect & DropMove) return DropMove;
    if (acceptedDropEffect & DropCopy) return DropCopy;
    return DropNone;
}

// Owns dragObject and dragImage from the call on, and deletes both when it fails. A source for
// which getParentRoot gives null serves as the root itself, so a null source is what makes this
// return null.
ZRDragHandlerWidget* DragDrop::startDragDrop(ZRWidget* source, TypedObject* dragObject, ZRWidget* dragImage,
                                             qk::Vec2T<int> offset) {
    ZRWidget* root = source != nullptr ? source->getParentRoot() : nullptr;
    if (root == nullptr) root = source;
    if (root == nullptr) {
        delete dragObject;
        delete dragImage;
        return nullptr;
    }
    auto* handler = new ZRDragHandlerWidget(dragObject, source);
    handler->grabOffset = offset;
    handler->setIgnoreInput(true); // hit tests find the widgets beneath
    root->addChildRelative(handler, WidgetZRel::After, root->getLastChild());
    handler->invalidateLayout(3, true);
    handler->postCheck(kCheckInterval);

    qk::Vec2T<int> size(1, 1);
    if (dragImage != nullptr) {
        // The image may still sit in another widget; it must leave that parent before the handler
        // adopts it.
        if (ZRWidget* parent = dragImage->getParent()) parent->removeChild(dragImage);
        handler->addChildRelative(dragImage, WidgetZRel::After, nullptr);
        const PreferredSize pref = dragImage->getPreferredSize(SizeConstraints{});
        dragImage->setRect(0, 0, pref.prefWidth, pref.prefHeight);
        size = {std::max(1, pref.prefWidth), std::max(1, pref.prefHeight)};
    }
    const qk::Vec2T<int> at = ZRWidget::getMouseMoveRootPos();
    handler->setRect(at.x + offset.x, at.y + offset.y, size.x, size.y);
    ZRWidget::setFocusedWidget(handler, 0);
    // isAbandoned treats a handler without capture as a lost drag, so without this the next check
    // would end it.
    if (!holdsCapture(handler)) ZRWidget::setCapturedWidget(handler, MouseButton::Left, false);
    return handler;
}

// ---- The handler -------------------------------------------------------------------

ZRDragHandlerWidget::ZRDragHandlerWidget(TypedObject* dragObject, ZRWidget* source) : dragDrop(dragObject, source) {
    // Remembered once at the start: a drag begun with no button down must not be ended later
    // because no button is down.
    mouseDriven = anyMouseButtonDown();
    setIsFocusable(true);
    setFlag(wflag::kNoDefaultFocus, true);
}

// The position arrives in root coordinates and is converted to those of the receiver, so a target
// can use targetX and targetY directly.
void ZRDragHandlerWidget::send(EventType type, ZRWidget* to, qk::Vec2T<int> rootPosition) {
    WidgetEvent event(type);
    event.target = to;
    const qk::Vec2T<int> p = to->convertFromRoot(rootPosition);
    event.targetX = p.x;
    event.targetY = p.y;
    event.refObject = this;
    to->invokeEvent(event);
}

// Moving from widget A to B sends DragLeave to A, then DragEnter to B; the next move within B
// sends DragOver. Over no widget, just the leave is sent and target stays null.
void ZRDragHandlerWidget::invokeDragMove(qk::Vec2T<int> rootPosition) {
    ZRWidget* root = getParentRoot();
    ZRWidget* hit = root != nullptr ? root->findWidgetAtPointInViewports(rootPosition, this) : nullptr;
    EventType type = EventType::DragOver;
    if (target != nullptr && hit != target) {
        send(EventType::DragLeave, target, rootPosition);
        target = nullptr;
    }
    if (target == nullptr && hit != nullptr) {
        dragDrop.setAcceptedDropEffect(DropNone); // each target starts undecided
        target = hit;
        type = EventType::DragEnter;
    }
    if (hit != nullptr) send(type, hit, rootPosition);
    setRect(rootPosition.x + grabOffset.x, rootPosition.y + grabOffset.y, rect.w, rect.h);
    // Must follow the events above, since the target sets its accepted effect while handling them.
    updateText();
}

void ZRDragHandlerWidget::updateText() {
    ZRWidget* image = getFirstChild();
    if (image == nullptr) return;
    const uint32_t accepted = dragDrop.getAcceptedDropEffect();
    const uint32_t both = accepted & dragDrop.getAllowedDropEffects();
    ZRID id;
    // Follows the same choice as getDropEffect: accepted 1 with allowed 2 has no common bit and
    // shows copy, accepted 3 with allowed 2 shows move. If both bits remain in common, the image
    // keeps what it last showed.
    if (accepted != 0 && both == 0)
        id = (accepted & DropMove) ? kEffectMove : (accepted & DropCopy) ? kEffectCopy : kEffectNone;
    else if (both <= DropMove)
        id = both == DropMove ? kEffectMove : both == DropCopy ? kEffectCopy : kEffectNone;
    else
        return;
    WidgetEvent event(EventType::Custom);
    event.target = image;
    event.value = int32_t(uint32_t(id));
    image->invokeEvent(event);
}

void ZRDragHandlerWidget::invokeDrop(qk::Vec2T<int> rootPosition) {
    // Brings target up to date for the drop point, which may differ from the last move; a target
    // entered here gets its DragEnter before the DragDrop.
    invokeDragMove(rootPosition);
    if (ZRWidget* t = target) {
        t->setFocusClosestParent(0);
        // Changing the focus can run other code, so target is read again instead of relying on t.
        if (ZRWidget* still = target) send(EventType::DragDrop, still, rootPosition);
        // Cleared before die(), so that onDie does not send a DragLeave after the drop.
        target = nullptr;
    } else {
        // Dropped where nothing takes it.
        dragDrop.setAcceptedDropEffect(DropNone);
    }
    die();
}

void ZRDragHandlerWidget::onDie() {
    // A target is still set here when the drag ends without a drop, as with Esc or a cancel. It is
    // cleared before the event goes out, so code run by the event finds no target, and the event
    // carries no position.
    if (ZRWidget* t = target) {
        WidgetEvent event(EventType::DragLeave);
        event.target = t;
        event.refObject = this;
        target = nullptr;
        t->invokeEvent(event);
    }
}

// Returns false with nothing started when there is no animation manager or it is blocked.
static bool fade(ZRDragHandlerWidget* handler, float from, float to, bool deleteWhenDone) {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked()) return false;
    manager->startAnimation(new WidgetAnimationOpacity(handler, from, to, deleteWhenDone), qk::Easing::SmoothStep,
                            kFadeSeconds, AnimationTimeStart::FirstUpdate);
    return true;
}

bool ZRDragHandlerWidget::startAnimationsAdded() {
    return fade(this, kFadedOut, 1.0f, false);
}

bool ZRDragHandlerWidget::startAnimationsDying() {
    // Starts from the current opacity, so a drag that ends halfway through its fade-in does not
    // jump to full opacity first.
    return fade(this, getOpacity(), kFadedOut, true);
}

bool ZRDragHandlerWidget::onEvent(const WidgetEvent& event) {
    // The handler can outlive die() while it fades out; a late MouseUp must not drop a second
    // time.
    if (isDying()) return false;
    switch (event.type) {
    case EventType::MouseUp: invokeDrop(ZRWidget::getMouseMoveRootPos()); return true;
    case EventType::KeyDown:
        if (event.key != Key::Esc) return false;
        die();
        return true;
    case EventType::MouseMove: invokeDragMove(ZRWidget::getMouseMoveRootPos()); return true;
    default: return false;
    }
}

ZRWidget* ZRDragHandlerWidget::getEventDestination() const {
    // The source is held by a safe pointer and may be gone before the drag ends; the parent then
    // takes its place.
    if (ZRWidget* source = dragDrop.getSourceWidget()) return source;
    return getParent();
}

bool ZRDragHandlerWidget::isAbandoned() const {
    // The button test catches a release whose MouseUp never reached the handler, but applies just
    // to drags that began with a button down.
    return !holdsCapture(this) || (mouseDriven && !anyMouseButtonDown());
}

void ZRDragHandlerWidget::postCheck(double delay) {
    if (delay > 0)
        postNewMessageDelayed(kAbandonCheck, nullptr, delay);
    else
        postNewMessage(kAbandonCheck, nullptr);
}

void ZRDragHandlerWidget::onProcess(const ProcessProps&) {
    if (isDying()) return;
    if (!isAbandoned()) {
        invalidateLayout(1, true); // keeps frames coming while the drag runs
        return;
    }
    // Keeps later frames from posting further checks while one is already queued.
    if (checkPending) return;
    checkPending = true;
    // Removes the timed check still waiting, so the immediate one replaces it and a single chain
    // of checks goes on.
    deleteMessagesById(kAbandonCheck);
    postCheck(0);
}

void ZRDragHandlerWidget::onMessageReceived(Message* message) {
    if (message->id != kAbandonCheck) return;
    // Tests afresh instead of trusting the state seen in onProcess: a drag that is in order again
    // by now continues, and the next timed check is posted.
    if (isAbandoned()) {
        die();
        return;
    }
    checkPending = false;
    postCheck(kCheckInterval);
}

void ZRDragHandlerWidget::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::DimensionConverter conv = dimConv();
    // One unit scaled to the output resolution: srcDpi 96 and dstDpi 192 give 2.0. A srcDpi of 0
    // gives 1.0 and avoids the division.
    const float radius = conv.srcDpi == 0 || conv.srcDpi == conv.dstDpi ? 1.0f : float(conv.dstDpi) / conv.srcDpi;
    list->beginPath();
    list->roundedRect(getPaddingRect(), radius);
    list->fillPath(kBackdrop, FillFlags(4));
}

} // namespace zr
