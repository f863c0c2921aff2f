#pragma once

#include "qk/math/vec2.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/param_menu_request.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {
class MenuItemSource;
class ZRWidget;
class WidgetEvent;
} // namespace zr

namespace zra {

class Editor;
class PluginInstance;

// Connects editor widgets to one instance's parameters: presses become
// gestures, value changes clamped edits; once per frame every change of the
// store (host, preset, MIDI) reaches the bound widgets and the editor. It
// also owns the parameter context menu. UI thread only.
class ParamBinder {
public:
    static constexpr uint32_t kOwnIdBase = 0xFFFF0000;
    static constexpr uint32_t kSetToDefault = ParamMenuRequest::kSetToDefault;
    static constexpr uint32_t kLearnMidiCc = ParamMenuRequest::kLearnMidiCc;
    static constexpr uint32_t kForgetMidiCc = ParamMenuRequest::kForgetMidiCc;
    static constexpr uint32_t kMaxEditorItems = 28;
    // While edits overflow the instance's ring, frames come this often
    // (milliseconds): the hosts' timers drain it at 30 Hz.
    static constexpr int32_t kPendingEditsRetryMs = 33;
    // The id of the binder's own menu window.
    static constexpr const char* kMenuWidgetId = "zra-param-menu";

    // One bound widget.
    class Slot : public zr::WidgetListener {
    public:
        Slot(ParamBinder& binder, zr::ZRWidget* widget, uint32_t index, float last);

        bool onWidgetInvokeEvent(zr::ZRWidget* widget, const zr::WidgetEvent& event) override;
        // A widget that dies mid-gesture ends its gesture at once.
        void onWidgetDelete(zr::ZRWidget* widget) override;
        void detach();

        ParamBinder* binder;
        zr::ZRWidget* widget;
        uint32_t index;
        float last;
        bool gesture = false;
    };

    ParamBinder();
    ~ParamBinder();
    ParamBinder(const ParamBinder&) = delete;
    ParamBinder& operator=(const ParamBinder&) = delete;

    void init(PluginInstance* instance);
    void setEditor(Editor* e) { editor = e; }
    void bind(zr::ZRWidget* widget, uint32_t index);
    void unbind(zr::ZRWidget* widget);
    void unbindAll();
    void attachContent(zr::ZRWidget* widget);
    void update();
    void shutdown();

    Slot* slotFor(const zr::ZRWidget* widget) const;
    uint32_t paramMenuItems(uint32_t index, ParamMenuItem* items) const;
    bool openParamMenu(Slot& slot, const zr::WidgetEvent& event);
    void showOwnParamMenu(const ParamMenuRequest& request, qk::Vec2T<int> point);
    void chooseParamMenuItem(uint32_t index, uint32_t id);

    // Knob mapping and tooltip functions; user is the Slot.
    static double slotToNormalized(void* slot, double value);
    static double slotFromNormalized(void* slot, double value);
    static void formatSlotTooltip(void* slot, double value, char* buffer, unsigned long size);

    PluginInstance* getInstance() const { return instance; }
    Editor* getEditor() const { return editor; }
    bool isBusy() const { return busy; }
    const std::vector<std::unique_ptr<Slot>>& getSlots() const { return slots; }
    zr::MenuItemSource& ownMenuItems() { return *menuItems; }
    uint32_t ownMenuParam() const { return menuParam; }

    // Offer "Set to Default" and the MIDI learn items (on from the start).
    bool learnItems = true;

private:
    friend class Slot;
    bool onSlotEvent(Slot& slot, const zr::WidgetEvent& event);
    void endSlot(Slot& slot);
    void prepareWidget(Slot& slot);
    void writeWidget(zr::ZRWidget* widget, double value);
    bool onContentEvent(zr::ZRWidget* widget, const zr::WidgetEvent& event);
    void detachContent();
    uint32_t paramCount() const;

    PluginInstance* instance = nullptr;
    Editor* editor = nullptr;
    std::vector<std::unique_ptr<Slot>> slots;
    std::unique_ptr<float[]> lastSeen;
    bool busy = false;
    zr::WidgetSafePtr content;
    std::unique_ptr<zr::MenuItemSource> menuItems;
    uint32_t menuParam = 0;
};

} // namespace zra
