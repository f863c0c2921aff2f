/*
 * Keeps widgets and plugin parameters in step in both directions. Widget events reach a Slot and
 * become gestures and edits on the instance; update, run each UI frame, carries changed values
 * back to the editor and the bound widgets. The shared busy flag marks the binder's own writes, so
 * the Changed events they cause are not taken for user edits. init must come before bind, which
 * rejects every index while there is no instance. A handler on the content root opens parameter
 * menus and receives their clicks.
 */
#include "zra/widgets/param_binder.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/zr_slider.h"
#include "zr/model/menu_item.h"
#include "zr/object/typed_object.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/param_combo_box.h"
#include "zraudio/widgets/widget_menu.h"
#include "zraudio/widgets/zr_knob.h"

#include <cstdio>
#include <cstring>

namespace zra {

namespace {

// Knobs count steps by positions; longer step lists read better as a sweep.
constexpr uint16_t kMaxKnobSteps = 23;

bool isPress(zr::EventType t) {
    return t == zr::EventType::MouseDown || t == zr::EventType::TouchDown;
}

// A cancelled touch counts as a release, so an interrupted drag still ends its gesture.
bool isRelease(zr::EventType t) {
    return t == zr::EventType::MouseUp || t == zr::EventType::TouchUp || t == zr::EventType::TouchCancel;
}

// RAII for the flag that tells the slots the binder itself is writing.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag(flag), before(flag) { flag = true; }
    // Restores the earlier value instead of clearing it, so a scope nested in another, such as a
    // bind made from within paramChanged, does not end the outer one early.
    ~BusyScope() { flag = before; }

private:
    bool& flag;
    bool before;
};

void setItem(ParamMenuItem& item, const char* text, uint32_t id, uint32_t flags) {
    // Text too long for the field is cut and still terminated; going through "%s" keeps a percent
    // sign in the text literal.
    std::snprintf(item.text, sizeof(item.text), "%s", text);
    item.id = id;
    item.flags = flags;
}

// The result is above zero even without a root, so callers may divide by it.
float rootScale(const zr::ZRWidget* widget) {
    const zr::ZRWidget* root = widget->getParentRoot();
    const float scale = root != nullptr ? root->childUIScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

} // namespace

// ---- Slot ---------------------------------------------------------------------------

ParamBinder::Slot::Slot(ParamBinder& b, zr::ZRWidget* w, uint32_t i, float value)
    : binder(&b), widget(w), index(i), last(value) {}

bool ParamBinder::Slot::onWidgetInvokeEvent(zr::ZRWidget* w, const zr::WidgetEvent& event) {
    if (w != widget || binder == nullptr) return false;
    return binder->onSlotEvent(*this, event);
}

void ParamBinder::Slot::onWidgetDelete(zr::ZRWidget*) {
    // The widget is half destroyed: only the gesture is ended, it is not touched.
    if (gesture && binder != nullptr && binder->instance != nullptr) binder->instance->endGestureFromUi(index);
    gesture = false;
    // The emptied slot stays in the list: update skips it and lookups by widget no longer match
    // it.
    widget = nullptr;
    stopListening();
}

void ParamBinder::Slot::detach() {
    if (widget != nullptr) widget->removeListener(this);
    widget = nullptr;
    stopListening();
}

// ---- Binding ------------------------------------------------------------------------

ParamBinder::ParamBinder() : menuItems(std::make_unique<zr::MenuItemSource>()) {}

ParamBinder::~ParamBinder() {
    // The instance may be gone already: only the links to widgets are undone.
    detachContent();
    for (auto& slot : slots) slot->detach();
}

// Answers 0 without an instance, so the callers' index checks also guard their later use of the
// instance.
uint32_t ParamBinder::paramCount() const {
    return instance != nullptr ? instance->numParams() : 0;
}

void ParamBinder::init(PluginInstance* inst) {
    instance = inst;
    const uint32_t n = paramCount();
    lastSeen.reset(n > 0 ? new float[n] : nullptr);
    // Seeding with the current values keeps the first update from reporting every parameter as
    // changed.
    for (uint32_t i = 0; i < n; ++i) lastSeen[i] = instance->params.plainValue(i);
}

void ParamBinder::bind(zr::ZRWidget* widget, uint32_t index) {
    if (widget == nullptr || index >= paramCount()) return;
    const float value = instance->params.plainValue(index);
    auto slot = std::make_unique<Slot>(*this, widget, index, value);
    {
        BusyScope scope(busy);
        // The range and mapping go in before the value, so the widget takes it under the
        // parameter's own limits and not its former ones.
        prepareWidget(*slot);
        widget->setValueDouble(value);
    }
    widget->addListener(slot.get());
    // Only the pointer moves into the list. The Slot keeps its address, which the widget's
    // listener and the knob callbacks hold.
    slots.push_back(std::move(slot));
}

void ParamBinder::prepareWidget(Slot& slot) {
    const ParamStore& store = instance->params;
    const ParamDef& def = store.def(slot.index);
    if (auto* knob = zr::typedCast<zr::ZRKnob>(slot.widget)) {
        knob->setValueRange({def.minValue, def.maxValue});
        knob->setTaperMapping(&slotToNormalized, &slotFromNormalized, &slot);
        knob->setValueFormatter(&formatSlotTooltip, &slot);
        knob->defaultValue = def.defaultValue;
        knob->resetToDefault = true;
        // Steps are the gaps between positions: a def with 3 steps gives the knob 4 positions. A
        // step count the knob already has is kept.
        if (def.steps >= 1 && def.steps <= kMaxKnobSteps && knob->stepCount() == 0) knob->setStepCount(def.steps + 1);
        // The callback copies the function pointer, so it depends on neither the slot nor the def.
        if (ParamDef::SnapFn snap = def.snap)
            knob->setSnapCallback([snap](double v) { return double(snap(float(v))); });
    } else if (auto* combo = zr::typedCast<ParamComboBox>(slot.widget)) {
        combo->configure(&store, slot.index);
    } else if (auto* slider = zr::typedCast<zr::ZRSlider>(slot.widget)) {
        slider->setRange({def.minValue, def.maxValue});
        // A power curve needs a positive exponent and a range that does not go below zero. A range
        // starting at -12 gets exponent 1.0 even when the def asks for a power scale.
        const bool power = def.scale == ParamDef::kPower && def.exponent > 0.0f && def.minValue >= 0.0f;
        slider->setPower(power ? def.exponent : 1.0);
    }
}

// The callbacks must be cleared before detach, which forgets the widget they are set on.
void ParamBinder::endSlot(Slot& slot) {
    if (slot.gesture && instance != nullptr) instance->endGestureFromUi(slot.index);
    slot.gesture = false;
    // A knob that outlives its slot must not call back into it.
    if (auto* knob = zr::typedCast<zr::ZRKnob>(slot.widget)) {
        knob->setTaperMapping(nullptr, nullptr, nullptr);
        knob->setValueFormatter(nullptr, nullptr);
        knob->setSnapCallback({});
    }
    slot.detach();
}

void ParamBinder::unbind(zr::ZRWidget* widget) {
    if (widget == nullptr) return;
    // The index stays put after an erase because the next slot has moved into its place. The loop
    // runs to the end since bind allows several slots on one widget.
    for (size_t i = 0; i < slots.size();) {
        if (slots[i]->widget == widget) {
            endSlot(*slots[i]);
            slots.erase(slots.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void ParamBinder::unbindAll() {
    for (auto& slot : slots) endSlot(*slot);
    slots.clear();
}

ParamBinder::Slot* ParamBinder::slotFor(const zr::ZRWidget* widget) const {
    // Climbing from the event's target finds the nearest bound widget, so a click on a part inside
    // a knob still leads to the knob's slot. The content root is itself checked before the climb
    // stops there.
    for (const zr::ZRWidget* w = widget; w != nullptr; w = w->getParent()) {
        for (const auto& slot : slots)
            if (slot->widget == w) return slot.get();
        if (w == content.get()) break;
    }
    return nullptr;
}

void ParamBinder::shutdown() {
    detachContent();
    menuItems->deleteAllItems();
    // Must run while the instance is still set, or gestures still open would not be ended on it.
    unbindAll();
    lastSeen.reset();
    instance = nullptr;
    editor = nullptr;
}

// ---- Widget events ------------------------------------------------------------------

bool ParamBinder::onSlotEvent(Slot& slot, const zr::WidgetEvent& event) {
    // Events from child widgets are ignored, except that a release from any target ends an open
    // gesture; otherwise the parameter would stay held when the pointer is let go elsewhere.
    const bool counts = event.target == slot.widget || (isRelease(event.type) && slot.gesture);
    if (!counts || busy || instance == nullptr) return false;
    if (isPress(event.type)) {
        // A second press during a gesture, such as another finger, does not begin it twice, which
        // keeps begin and end calls paired.
        if (!slot.gesture) instance->beginGestureFromUi(slot.index);
        slot.gesture = true;
    } else if (isRelease(event.type)) {
        if (slot.gesture) instance->endGestureFromUi(slot.index);
        slot.gesture = false;
    } else if (event.type == zr::EventType::Changed && !event.pending) {
        const float v = float(slot.widget->getValueDouble());
        const float d = instance->params.clamp(slot.index, v);
        // Recording the value here keeps update from sending this edit back to the editor or to
        // this widget. Another widget on the same parameter has its own last value and is still
        // brought up to date.
        lastSeen[slot.index] = d;
        slot.last = d;
        if (slot.gesture) {
            instance->setParamFromUi(slot.index, v);
        } else {
            // A change without a press, for example from a wheel or key, gets a gesture of its own
            // around the single edit.
            instance->beginGestureFromUi(slot.index);
            instance->setParamFromUi(slot.index, v);
            instance->endGestureFromUi(slot.index);
        }
        // When the clamp altered the value, the widget is moved to the result so that it does not
        // show one the parameter cannot have.
        if (d != v) writeWidget(slot.widget, d);
    }
    return false;
}

void ParamBinder::writeWidget(zr::ZRWidget* widget, double value) {
    BusyScope scope(busy);
    widget->setValueDouble(value);
}

// ---- Frames -------------------------------------------------------------------------

void ParamBinder::update() {
    if (instance == nullptr) return;
    instance->flushPendingEdits();
    // Edits the full ring could not take wait for the host's timer to drain
    // it; the frame that hands them on must come without input.
    if (instance->edits.pendingSize() > 0) zr::ProcessFrameState::instance().wakeWithin(kPendingEditsRetryMs);
    unsigned choiceIndex = 0, choiceId = 0;
    if (instance->takeParamMenuChoice(choiceIndex, choiceId)) chooseParamMenuItem(choiceIndex, choiceId);
    ParamMenuRequest declined;
    if (instance->takeDeclinedParamMenu(declined) && content) {
        const float scale = rootScale(content.get());
        // Undoes the division by scale in openParamMenu. Root x 151 at scale 1.5 travels as about
        // 100.67 and returns as 151; the added half keeps a small float error from cutting it to
        // 150.
        const qk::Vec2T<int> rootPoint{int(declined.x * scale + 0.5f), int(declined.y * scale + 0.5f)};
        showOwnParamMenu(declined, content->convertFromRoot(rootPoint));
        // The instance is null if shutdown ran while the menu was being shown, and the loops below
        // need it.
        if (instance == nullptr) return;
    }
    const uint32_t n = paramCount();
    for (uint32_t i = 0; i < n; ++i) {
        const float v = instance->params.plainValue(i);
        if (v == lastSeen[i]) continue;
        lastSeen[i] = v;
        if (editor != nullptr) {
            // Widgets the editor changes in response must not come back as user edits.
            BusyScope scope(busy);
            editor->paramChanged(i, v);
        }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = *slots[i];
        if (slot.widget == nullptr) continue;
        const float v = instance->params.plainValue(slot.index);
        if (v == slot.last) continue;
        // Stored before the write, so a value the widget rounds is not written again on each
        // frame.
        slot.last = v;
        writeWidget(slot.widget, v);
    }
}

// ---- Context menu -------------------------------------------------------------------

uint32_t ParamBinder::paramMenuItems(uint32_t index, ParamMenuItem* items) const {
    if (index >= paramCount()) return 0;
    uint32_t n = 0;
    if (editor != nullptr) {
        n = editor->paramMenu(index, items, kMaxEditorItems);
        // Limits the count an editor reports, as the binder adds up to four entries after it:
        // separator, default, learn and forget. The caller's array needs room for kMaxEditorItems
        // plus these.
        if (n > kMaxEditorItems) n = kMaxEditorItems;
    }
    if (!learnItems) return n;
    if (n > 0) setItem(items[n++], "", 0, ParamMenuItem::Separator);
    setItem(items[n++], "Set to Default", kSetToDefault, 0);
    const bool learning = instance->ccLearnParam.load() == int32_t(index);
    setItem(items[n++], "Learn MIDI CC", kLearnMidiCc, learning ? uint32_t(ParamMenuItem::Checked) : 0u);
    const int cc = instance->ccForParam(index);
    // A negative number means no controller is assigned, so there is nothing to forget.
    if (cc >= 0) {
        char text[sizeof(ParamMenuItem::text)];
        std::snprintf(text, sizeof(text), "Forget MIDI CC %d", cc);
        setItem(items[n++], text, kForgetMidiCc, 0);
    }
    return n;
}

bool ParamBinder::openParamMenu(Slot& slot, const zr::WidgetEvent& event) {
    if (instance == nullptr || slot.widget == nullptr) return false;
    ParamMenuRequest request;
    request.paramIndex = slot.index;
    request.itemCount = paramMenuItems(slot.index, request.items);
    const zr::ZRWidget* at = event.target != nullptr ? event.target : slot.widget;
    // The event's position is relative to its target, which may be a child of the bound widget, so
    // the conversion starts from the target.
    const qk::Vec2T<int> rootPoint = at->convertToRoot(qk::Vec2T<int>{event.targetX, event.targetY});
    // With a host menu available the request only goes out here, in unscaled coordinates. If the
    // host declines it, a later update shows the binder's own menu at the same spot.
    if (instance->hostMenuAvailable.load(std::memory_order_acquire) != 0) {
        const float scale = rootScale(at);
        request.x = float(rootPoint.x) / scale;
        request.y = float(rootPoint.y) / scale;
        instance->requestHostParamMenu(request);
        return true;
    }
    if (!content) return false;
    showOwnParamMenu(request, content->convertFromRoot(rootPoint));
    return true;
}

void ParamBinder::showOwnParamMenu(const ParamMenuRequest& request, qk::Vec2T<int> point) {
    if (request.itemCount == 0 || !content) return;
    menuItems->deleteAllItems();
    const uint32_t count = request.itemCount < ParamMenuRequest::kMaxItems ? request.itemCount
                                                                           : ParamMenuRequest::kMaxItems;
    for (uint32_t i = 0; i < count; ++i) {
        const ParamMenuItem& from = request.items[i];
        if (from.flags & ParamMenuItem::Separator) {
            menuItems->addMenuItem(zr::MenuItem::createSeparator());
            continue;
        }
        // One zeroed byte more than the field, so text that fills it completely is still
        // terminated.
        char text[sizeof(from.text) + 1] = {};
        std::memcpy(text, from.text, sizeof(from.text));
        auto* item = new zr::MenuItem(qk::ImmutableString(text), zr::ZRID(from.id), 0);
        if (from.flags & ParamMenuItem::Checked) {
            item->setCheckKind(zr::ItemCheckKind::Checkmark);
            item->setIsChecked(true);
        }
        item->setIsDisabled((from.flags & ParamMenuItem::Disabled) != 0);
        menuItems->addMenuItem(item);
    }
    // A click on the menu reports only the item's id, so the parameter is remembered here for
    // onContentEvent.
    menuParam = request.paramIndex;
    zr::showWidgetMenu(new zr::ZRMenuWindow(content.get(), zr::makeZRID(kMenuWidgetId), 0), menuItems.get(),
                       point, -1);
}

void ParamBinder::chooseParamMenuItem(uint32_t index, uint32_t id) {
    if (index >= paramCount()) return;
    // Ids below the base belong to the editor and go to it unchanged; the binder's own entries
    // start at the base.
    if (id < kOwnIdBase) {
        if (editor != nullptr) editor->paramMenuChosen(index, id);
        return;
    }
    switch (id & 0xFFFFu) {
    case kSetToDefault & 0xFFFFu:
        // The reset is wrapped in a gesture so that it arrives as one complete edit, as from a
        // widget.
        instance->beginGestureFromUi(index);
        instance->setParamFromUi(index, instance->params.def(index).defaultValue);
        instance->endGestureFromUi(index);
        break;
    case kLearnMidiCc & 0xFFFFu: {
        // Choosing the entry again for the learning parameter stores -1 and stops learning. With
        // parameter 3 learning, choosing it on 5 moves learning to 5.
        const int32_t target = instance->ccLearnParam.load() == int32_t(index) ? -1 : int32_t(index);
        instance->ccLearnParam.store(target);
        break;
    }
    case kForgetMidiCc & 0xFFFFu: instance->setCcForParam(index, -1); break;
    default: break;
    }
}

// ---- Content handler ----------------------------------------------------------------

void ParamBinder::attachContent(zr::ZRWidget* widget) {
    // Takes the handler off the former content first, so attaching twice does not leave two
    // handlers.
    detachContent();
    content = widget;
    if (!content) return;
    // The binder's address is the handler's key; detachContent must pass the same one to remove
    // it.
    content->addEventHandler([this](zr::ZRWidget* w, const zr::WidgetEvent& e) { return onContentEvent(w, e); },
                             reinterpret_cast<uint64_t>(this));
}

void ParamBinder::detachContent() {
    if (content) content->removeEventHandler(reinterpret_cast<uint64_t>(this));
    content = nullptr;
}

bool ParamBinder::onContentEvent(zr::ZRWidget*, const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::ContextMenu) {
        Slot* slot = slotFor(event.target);
        return slot != nullptr && openParamMenu(*slot, event);
    }
    // The id tells clicks of the binder's own menu from the content's other clicks, which are
    // passed on unhandled.
    if (event.type == zr::EventType::Click && event.targetId() == zr::makeZRID(kMenuWidgetId)) {
        chooseParamMenuItem(menuParam, uint32_t(zr::menuClickItemId(event)));
        return true;
    }
    return false;
}

double ParamBinder::slotToNormalized(void* user, double value) {
    auto* slot = static_cast<Slot*>(user);
    const PluginInstance* inst = slot->binder->instance;
    // The slot is the user pointer set in prepareWidget. Without an instance the value passes
    // through unchanged.
    return inst != nullptr ? double(inst->params.toNormalized(slot->index, float(value))) : value;
}

double ParamBinder::slotFromNormalized(void* user, double value) {
    auto* slot = static_cast<Slot*>(user);
    const PluginInstance* inst = slot->binder->instance;
    return inst != nullptr ? double(inst->params.toPlain(slot->index, float(value))) : value;
}

void ParamBinder::formatSlotTooltip(void* user, double value, char* buffer, unsigned long size) {
    auto* slot = static_cast<Slot*>(user);
    const PluginInstance* inst = slot->binder->instance;
    // Without an instance the text is empty, and a buffer of size 0 is not touched.
    if (inst != nullptr) inst->params.formatValue(slot->index, float(value), buffer, size);
    else if (size > 0) buffer[0] = 0;
}

} // namespace zra
