#pragma once

#include "qk/math/easing.h"
#include "qk/string/immutable_string.h"
#include "zr/containers/zr_base_window.h"
#include "zr/resource/property/binding_list.h"

namespace zr {

class ZRListBox;
class ZRListRow;

// The "Config" tab: the current context's runtime options and two switches
// of the platform, in collapsible sections, each row editing its variable
// in place so the change shows on the next frame. Rows on one variable stay
// in step through the page's binding list.
class PageConfig : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageConfig, ZRWindowPanel)

public:
    PageConfig();

    bool onEvent(const WidgetEvent& event) override;

    // A section in the list; answers the widget its rows go into.
    ZRWidget* addSection(ZRWidget* list, const qk::ImmutableString& title);
    void addBlCheck(ZRWidget* section, const qk::ImmutableString& label, bool& variable);
    template <typename T>
    void addIntEdit(ZRWidget* section, const qk::ImmutableString& label, T& variable, int min, int max);
    void addDblEdit(ZRWidget* section, const qk::ImmutableString& label, double& variable, double min, double max);
    void addDbSlidr(ZRWidget* section, const qk::ImmutableString& label, double& variable, double min, double max);
    void addAnimEasing(ZRWidget* section, const qk::ImmutableString& label, qk::Easing& variable);
    void addTextField(ZRWidget* row, const qk::ImmutableString& text);
    ZRListRow* createRow();

    ZRListBox* getList() const { return list; }
    BindingList& getBindings() { return bindings; }

private:
    // A row with its label in the section; the control goes in next.
    ZRListRow* startRow(ZRWidget* section, const qk::ImmutableString& label);
    // The box that holds a number or easing control in its row.
    ZRWidget* controlBox(ZRListRow* row);
    void buildRows();

    BindingList bindings;
    ZRListBox* list = nullptr;
};

} // namespace zr
