#pragma once

#include "qk/string/immutable_string.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_base_window.h"
#include "zr/controls/zr_shape.h"
#include "zr/file/zr_id.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/message_box_button.h"

#include <string_view>

namespace zr {

// A shape that turns at two radians a second for as long as frames are
// painted: proof that painting goes on while a dialog is open.
class SpinningShape : public ZRShape {
    ZR_TYPED_OBJECT(SpinningShape, ZRShape)

public:
    float getAngle() const { return angle; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    float angle = 0;
};

// The "Dialogs" tab: opens each kind of file dialog and message box the
// platform layer offers and shows what came back.
class PageDialogs : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageDialogs, ZRWindowPanel)

public:
    // Icons of the message box buttons: none, information, warning, error,
    // question.
    enum class BoxIcon : int32_t { None = 0, Info = 1, Warning = 2, Error = 3, Question = 4 };

    PageDialogs();

    bool onEvent(const WidgetEvent& event) override;
    void openDialog(FileDialogKind kind);
    void runMessageBoxTest(MessageBoxKind kind, BoxIcon icon, bool withDetail);
    void setResultText(std::string_view text);

    static std::string_view buttonName(MessageBoxButton button);
    // The name the message dialog's answer is shown with; empty for 0.
    static std::string_view dialogButtonName(ZRID id);

    ZRWidget* getResultField() const { return result; }
    SpinningShape* getSpinner() const { return spinner; }

private:
    void runMessageDialog();

    ZRWidget* result = nullptr;
    ZRWidget* title = nullptr;
    SpinningShape* spinner = nullptr;
};

} // namespace zr
