#include "zr/containers/zr_message_dialog.h"

#include "zr/controls/zr_backdrop.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/platform/platform_window_props.h"
#include "zr/resource/language/language.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>
#include <string>

namespace zr {

using namespace window_setting;

namespace {

constexpr WindowSettings kDialogSettings =
    kTitleBar | kResizable | kCloseButton | kCanActivate | kDockState | kMovable | kStayOnTop;
// A modal dialog window with no decoration of the platform's own.
constexpr uint32_t kDialogViewportFlags = 0x81;
constexpr ZRID kDialogButtonClass = makeZRID("dialog-btn");
constexpr ZRID kDefaultButtonClass = makeZRID("dialog-btn-default");
constexpr ZRID kCopyCommand = makeZRID("copy");
constexpr ZRID kCloseCommand = makeZRID("close");
constexpr FocusReason kFocusForInput = 2;
constexpr double kAnimSeconds = 0.2;

ZRBoxLayout* box(LayoutAxis axis, int spacing, const char* classes = nullptr) {
    auto* b = new ZRBoxLayout(axis);
    b->setSpacing(spacing);
    if (classes != nullptr) b->setCSSClassString(qk::ImmutableString(classes));
    return b;
}

// A text field of the dialog: read-only text that takes no input.
ZRLabel* textField(ZRID id, const char* cls, Gravity gravity) {
    auto* field = new ZRLabel();
    field->setID(id);
    field->addCSSClass(makeZRID(cls));
    field->setGravity(gravity);
    field->setIgnoreInput(true);
    field->setIsFocusable(false);
    return field;
}

void showField(ZRWidget* w, bool on) {
    if (w != nullptr) w->setVisibility(on ? Visibility::Visible : Visibility::Gone);
}

bool isKeyEvent(EventType t) {
    return t == EventType::KeyDown || t == EventType::KeyUp || t == EventType::KeyPressed || t == EventType::KeyChar;
}

} // namespace

ZRMessageDialog::ZRMessageDialog(ZRWidget* ownerWidget, ZRID id) : owner(ownerWidget) {
    setWindowSettings(kDialogSettings);
    setID(id);
    setPaintNoBackground(false);
    // Keys reach the dialog even when nothing inside takes the focus.
    setIsFocusable(true);
    if (WidgetContextState* widgets = WidgetContextState::current()) {
        dyingSlot.setCallback(this, &ZRMessageDialog::onWidgetDying);
        deletedSlot.setCallback(this, &ZRMessageDialog::onWidgetDelete);
        dyingSlot.connect(widgets->widgetDying);
        deletedSlot.connect(widgets->widgetDeleted);
    }
}

ZRMessageDialog::~ZRMessageDialog() {
    dyingSlot.disconnect();
    deletedSlot.disconnect();
    if (ZRWidget* b = backdropWidget.get()) b->die();
}

// ---- Building and showing ----------------------------------------------------------

ZRWidget* ZRMessageDialog::makeInputLine() {
    // The edit field sits above this library; it is made by class name when
    // the program has it, else the line only shows its text.
    if (const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry("ZREditField"))
        if (ZRWidget* field = entry->factory()) return field;
    return new ZRLabel();
}

void ZRMessageDialog::buildLayout() {
    deleteAllChildren();
    ZRBoxLayout* main = box(LayoutAxis::Y, 20, "padding large");
    main->setID(makeZRID("main_layout"));
    main->setGravity(Gravity::All);
    main->setMainAxisDistribution(LayoutDistribution::Available);
    main->setLayoutOverflow(LayoutOverflow::Clip);

    ZRBoxLayout* content = box(LayoutAxis::X, 40, "content-layout");
    content->setID(makeZRID("content_layout"));
    content->setMainAxisDistribution(LayoutDistribution::Gravity);
    content->setCrossAxisSize(CrossAxisSize::Available);
    auto* icon = new ZRIcon();
    icon->setID(kIconId);
    icon->setGravity(Gravity(uint8_t(Gravity::Left) | uint8_t(Gravity::TopBottom)));
    icon->setVisibility(Visibility::Gone);
    content->addChildRelative(icon, WidgetZRel::Before, nullptr);

    ZRBoxLayout* column = box(LayoutAxis::Y, 10);
    ZRBoxLayout* texts = box(LayoutAxis::Y, 5);
    texts->setID(makeZRID("text_layout"));
    texts->setCrossAxisSize(CrossAxisSize::Gravity);
    texts->setPadding(qk::EdgeInset(0, 10, 0, 10));
    texts->addChildRelative(textField(kTitleFieldId, "title-text", Gravity(uint8_t(Gravity::LeftRight) |
                                                                              uint8_t(Gravity::Top))),
                            WidgetZRel::Before, nullptr);
    texts->addChildRelative(textField(kMessageFieldId, "message-text", Gravity::All), WidgetZRel::Before, nullptr);
    column->addChildRelative(texts, WidgetZRel::Before, nullptr);
    ZRWidget* input = makeInputLine();
    input->setID(kInputFieldId);
    input->setGravity(Gravity::LeftRight);
    input->setIsFocusable(true);
    LayoutParams wide;
    wide.prefWidth = dimConv().scaleInt(300);
    input->setLayoutParams(wide);
    input->setVisibility(Visibility::Gone);
    column->addChildRelative(input, WidgetZRel::Before, nullptr);
    content->addChildRelative(column, WidgetZRel::Before, nullptr);
    main->addChildRelative(content, WidgetZRel::Before, nullptr);

    ZRBoxLayout* buttons = box(LayoutAxis::X, 0, "button-layout");
    buttons->setID(kButtonLayoutId);
    buttons->setMainAxisDistribution(LayoutDistribution::Preferred);
    buttons->setMainAxisAlign(MainAxisAlign::End);
    main->addChildRelative(buttons, WidgetZRel::Before, nullptr);
    addChildRelative(main, WidgetZRel::Before, nullptr);
}

ZRWidget* ZRMessageDialog::getButtonLayout() const {
    return findWidget<ZRBoxLayout>(kButtonLayoutId);
}

bool ZRMessageDialog::show(const qk::ImmutableString& title, const qk::ImmutableString& message,
                           MessageDialog* request) {
    ZRWidget* ownerWidget = owner.get();
    if (ownerWidget == nullptr) return false;
    const MessageDialog defaults;
    const MessageDialog& r = request != nullptr ? *request : defaults;
    buildLayout();
    callback = r.callback;
    keyNavigation = r.keyNavigation;

    ZRWidget* titleField = findWidget<ZRLabel>(kTitleFieldId);
    titleField->setText(title);
    showField(titleField, !title.empty());
    ZRWidget* messageField = findWidget<ZRLabel>(kMessageFieldId);
    messageField->setText(message);
    showField(messageField, !message.empty());
    auto* icon = findWidget<ZRIcon>(kIconId);
    icon->setIconClass(r.icon);
    showField(icon, r.icon != 0);
    ZRWidget* input = findWidget<ZRWidget>(kInputFieldId);
    if (r.hasInput) {
        input->setText(r.inputText);
        inputField = input;
    }
    showField(input, r.hasInput);

    ZRWidget* buttons = getButtonLayout();
    buttons->deleteAllChildren();
    for (const MessageDialogButton& b : messageDialogButtons(r))
        addButton(b.id, b.text);
    if (!setDefaultButton(r.defaultButton) && buttons->getFirstChild() != nullptr)
        setDefaultButton(buttons->getFirstChild()->getID());

    if (r.backdrop) backdropWidget = new ZRBackdrop();
    place(ownerWidget->getParentRoot());
    activate(activation::kFocus, 0);
    if (r.hasInput) setFocusedWidget(input, kFocusForInput);
    return true;
}

void ZRMessageDialog::place(ZRWidget* root) {
    ViewportMgr* mgr = ViewportMgr::current();
    ZRWidget* shade = backdropWidget.get();
    auto cover = [root](ZRWidget* w) {
        w->setRect(root->getPaddingRect());
        root->addChildRelative(w, WidgetZRel::Before, nullptr);
    };
    if (mgr != nullptr && mgr->hasPlatformWindows() && mgr->canCreatePlatformWindows()) {
        {
            AnimationBlocker blocker(true);
            root->addChildRelative(this, WidgetZRel::Before, nullptr);
            resizeToFitContent(WindowResizeFit::Preferred);
            const qk::RectT<int> area = root->getPaddingRect();
            const qk::RectT<int> r = getRect();
            setRect(area.x + (area.w - r.w) / 2, area.y + (area.h - r.h) / 2, r.w, r.h);
            Viewport* ownerViewport = mgr->getContainingViewport(owner.get());
            if (ownerViewport == nullptr) ownerViewport = mgr->getMainViewport();
            if (Viewport* own = mgr->platformCreateWindow(this, kDialogViewportFlags, ownerViewport, nullptr,
                                                          PlatformWindowType::Dialog)) {
                PlatformWindowProps props;
                props.owner = ownerViewport;
                mgr->platformSetWindowProps(own, props);
            }
        }
        if (shade != nullptr) cover(shade);
        return;
    }
    if (shade != nullptr) cover(shade);
    root->addChildRelative(this, WidgetZRel::Before, nullptr);
    const PreferredSize ps = getPreferredSize(SizeConstraints());
    const qk::RectT<int> area = root->getPaddingRect();
    const int w = std::min(ps.prefWidth, area.w), h = std::min(ps.prefHeight, area.h);
    setRect(std::max(area.x, area.x + (area.w - w) / 2), std::max(area.y, area.y + (area.h - h) / 2), w, h);
}

void ZRMessageDialog::addButton(ZRID id, const qk::ImmutableString& text) {
    ZRWidget* buttons = getButtonLayout();
    if (buttons == nullptr) return;
    auto* b = new ZRButton();
    b->setID(id);
    b->addCSSClass(kDialogButtonClass);
    b->setText(Language::instance().getString(id, text));
    buttons->addChildRelative(b, WidgetZRel::Before, nullptr);
}

ZRButton* ZRMessageDialog::findButton(ZRID id) const {
    return id != 0 ? findWidget<ZRButton>(id) : nullptr;
}

bool ZRMessageDialog::setDefaultButton(ZRID id) {
    ZRButton* b = findButton(id);
    if (b == nullptr) return false;
    if (ZRButton* previous = findButton(defaultButtonId)) previous->removeCSSClass(kDefaultButtonClass);
    defaultButtonId = id;
    b->addCSSClass(kDefaultButtonClass);
    setFocusedWidget(b, 0);
    return true;
}

void ZRMessageDialog::copyContentToClipboard() {
    std::string text;
    for (ZRID id : {kTitleFieldId, kMessageFieldId}) {
        const ZRWidget* field = findWidget<ZRLabel>(id);
        if (field == nullptr || field->getVisibility() == Visibility::Gone) continue;
        if (!text.empty()) text += "\n";
        text += field->getText().view();
    }
    if (!text.empty()) ZRSystem::setClipboardText(text);
}

void ZRMessageDialog::invokeCallback(ZRID id) {
    MessageDialog::Callback taken = std::move(callback);
    callback = MessageDialog::Callback();
    if (taken) taken(id, this);
}

qk::ImmutableString ZRMessageDialog::getText() const {
    const ZRWidget* input = inputField.get();
    return input != nullptr ? input->getText() : qk::ImmutableString();
}

// ---- Input ----------------------------------------------------------------------------

bool ZRMessageDialog::handleButtonClick(const WidgetEvent& e) {
    auto* button = typedCast<ZRButton>(e.target);
    if (button == nullptr || !isAncestorOf(button)) return false;
    const ZRID id = button->getID();
    WidgetAliveWatch self(this);
    invokeCallback(id);
    if (!self) return true;
    if (owner.get() != nullptr) {
        // The owner hears of the press through the event destination.
        WidgetEvent click(EventType::Click);
        click.value = int32_t(id);
        invokeEvent(click);
        if (self) close();
    } else {
        close();
    }
    return true;
}

bool ZRMessageDialog::titleHoldsCapture() const {
    const ZRWidget* c = getCapturedWidget();
    return c != nullptr && (c == &const_cast<ZRMessageDialog*>(this)->getMover() ||
                            const_cast<ZRMessageDialog*>(this)->getMover().isAncestorOf(c));
}

bool ZRMessageDialog::onEvent(const WidgetEvent& e) {
    if (isDying()) return ZRWindow::onEvent(e);
    if (e.type == EventType::Click && e.target != this && handleButtonClick(e)) return true;
    if (e.type == EventType::Shortcut) {
        if (uint32_t(e.value) == uint32_t(kCopyCommand)) {
            copyContentToClipboard();
            return true;
        }
        if (uint32_t(e.value) == uint32_t(kCloseCommand)) {
            WidgetEvent click(EventType::Click);
            getCloseButton().invokeEvent(click);
            return true;
        }
    }
    if (e.type == EventType::KeyDown && e.key == Key::Enter && e.modifierKeys == 0 && defaultButtonId != 0 &&
        (e.target == nullptr || !e.target->getFlag(wflag::kClickByKey))) {
        if (ZRButton* b = findButton(defaultButtonId)) {
            WidgetEvent click(EventType::Click);
            b->invokeEvent(click);
            return true;
        }
    }
    const bool mouse = e.type == EventType::MouseDown || e.type == EventType::MouseUp || e.type == EventType::MouseMove;
    if (mouse && hasWindowSetting(kOwnPlatformWindow) && getParent() != nullptr && titleHoldsCapture()) {
        // The root of the dialog's own window drags that window.
        WidgetEvent forwarded = e;
        getParent()->invokeEvent(forwarded);
        return true;
    }
    if (ZRWindow::onEvent(e)) return true;
    if (keyNavigation && isKeyEvent(e.type)) {
        handleKeyFocusNavigation(e);
        return true;
    }
    return false;
}

// ---- Owner tracking, closing, settling and animations ---------------------------------

void ZRMessageDialog::onWidgetDying(ZRWidget* w, bool&) {
    if (isDying() || isClosing() || w == this) return;
    ZRWidget* o = owner.get();
    if (o == nullptr || w == o || w->isAncestorOf(o)) close();
}

void ZRMessageDialog::onWidgetDelete(ZRWidget* w) {
    if (w == this || isDying() || isClosing()) return;
    if (owner.get() == nullptr) close();
}

void ZRMessageDialog::onDie() {
    dyingSlot.disconnect();
    deletedSlot.disconnect();
    invokeCallback(0);
    if (ZRWidget* b = backdropWidget.get()) b->die();
    ZRWindow::onDie();
}

void ZRMessageDialog::onProcess(const ProcessProps& props) {
    ZRWindow::onProcess(props);
    if (settleFrames == 0) return;
    const qk::RectT<int> outer = getOuterRect();
    const qk::RectT<int> wanted = getResizeToFitContentRect(WindowResizeFit::Preferred);
    if (outer.w >= wanted.w && outer.h >= wanted.h) {
        --settleFrames;
        return;
    }
    settleFrames = 2;
    const int w = std::max(outer.w, wanted.w), h = std::max(outer.h, wanted.h);
    const int dx = (w - outer.w) / 2, dy = (h - outer.h) / 2;
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* vp = getOwnedViewport();
    if (!hasWindowSetting(kOwnPlatformWindow) || mgr == nullptr || vp == nullptr) {
        setOuterRect({outer.x - dx, outer.y - dy, w, h});
        return;
    }
    const qk::Vec2T<int> pos = mgr->platformGetWindowPos(vp);
    const qk::Vec2T<int> grow = vp->pixelsToPoints({dx, dy});
    mgr->platformSetWindowRect(vp, {pos.x - grow.x, pos.y - grow.y}, vp->pixelsToPoints({w, h}));
}

bool ZRMessageDialog::startAnimationsAdded() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked() || hasWindowSetting(kOwnPlatformWindow)) return false;
    manager->startAnimation(new WidgetAnimationOpacity(this, 0.001f, 1.0f, false), qk::Easing::SmoothStep,
                            kAnimSeconds, AnimationTimeStart::FirstUpdate);
    const int lift = dimConv().scaleInt(50);
    manager->startAnimation(new WidgetAnimationRect(this, {0, -lift, 0, 0}, WidgetAnimationRect::Mode::FromOffset),
                            qk::Easing::EaseOutCubic, kAnimSeconds, AnimationTimeStart::FirstUpdate);
    return true;
}

bool ZRMessageDialog::startAnimationsDying() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked()) return false;
    manager->startAnimation(new WidgetAnimationOpacity(this, getOpacity(), 0.001f, true), qk::Easing::SmoothStep,
                            kAnimSeconds, AnimationTimeStart::FirstUpdate);
    const int drop = dimConv().scaleInt(40);
    manager->startAnimation(new WidgetAnimationRect(this, {0, drop, 0, 0}, WidgetAnimationRect::Mode::ToOffset),
                            qk::Easing::SmoothStep, kAnimSeconds, AnimationTimeStart::FirstUpdate);
    return true;
}

} // namespace zr
