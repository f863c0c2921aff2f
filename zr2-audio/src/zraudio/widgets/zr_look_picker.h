#pragma once

#include "zr/layout/zr_box_layout.h"

namespace zr {

class ZRAnalyzerView;
class ZRButton;
class ZRLookNameField;
class ZRValueChip;

// One mode's look chooser in the analyzer view: the chip listing the looks,
// a name field shown while a look is being saved, and SAVE and DEL.
class ZRLookPicker : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRLookPicker, ZRBoxLayout)

public:
    ZRLookPicker(ZRAnalyzerView* view, int mode);
    ~ZRLookPicker() override;

    std::string_view cssTypeName() const override { return "ZRLookPicker"; }
    bool onEvent(const WidgetEvent& event) override;

    void beginNaming();
    void endNaming(bool commit);
    void syncButtons();
    ZRButton* makeAction(const char* text, const char* tooltip);
    bool isNaming() const;

    ZRValueChip* chip = nullptr;
    ZRLookNameField* field = nullptr;
    ZRButton* save = nullptr;
    ZRButton* del = nullptr;

private:
    void relayout();

    ZRAnalyzerView* view;
    int mode;
};

} // namespace zr
