#pragma once

#include "zr/controls/zr_button.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {
class MenuItemSource;
}

namespace zra {

class ParamStore;

// A button showing a parameter's value as text that opens a menu of the
// parameter's steps. Menu ids from kStepIdBase up stand for steps.
class ParamComboBox : public zr::ZRButton {
    ZR_TYPED_OBJECT(ParamComboBox, zr::ZRButton)

public:
    static constexpr uint32_t kStepIdBase = 0x70000000;

    ParamComboBox();
    ~ParamComboBox() override;

    static zr::WidgetTypeProperties& staticTypeProperties();
    zr::WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ParamComboBox"; }
    zr::ZRValue::Type getSyncType() const override { return zr::ZRValue::Double; }
    void onInflate(const zr::InflateInfo& info) override;
    bool onEvent(const zr::WidgetEvent& event) override;

    // Takes the parameter's minimum and step from the store; fills an empty
    // root menu with one item per step. The binder calls it.
    void configure(const ParamStore* store, uint32_t index);
    void addItem(const qk::ImmutableString& text, uint32_t step, zr::MenuItemSource* submenu = nullptr);
    zr::MenuItemSource* addSubmenu(const qk::ImmutableString& text, zr::MenuItemSource* parent = nullptr);
    int itemCount() const;
    zr::MenuItemSource& rootItems() { return *root; }

    // Shows a value without sending a change (host changes).
    void setValueDouble(double value) override;
    double getValueDouble() const override { return value; }
    void refreshLabel();
    void openMenu();

    int64_t paramId = -1;
    const ParamStore* store = nullptr;
    uint32_t paramIndex = 0;
    float minimum = 0.0f;
    float step = 1.0f;
    double value = 0.0;

private:
    std::unique_ptr<zr::MenuItemSource> root;
    std::vector<std::unique_ptr<zr::MenuItemSource>> submenus;
};

} // namespace zra
