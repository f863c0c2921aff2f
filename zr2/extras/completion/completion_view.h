#pragma once

namespace zr {

class CompletionModel;

// What the controller drives of the popup.
class ICompletionView {
public:
    virtual ~ICompletionView() = default;
    virtual void refresh(const CompletionModel& model, int selectedIndex) = 0;
    virtual void setSelection(int index) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual void reposition() = 0;
};

} // namespace zr
