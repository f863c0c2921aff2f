/*
 * Keeps at most one armed button with its saved caption and deadline, which confirm and poll both
 * let go through disarm.
 */
#include "zra/presets/confirm_click.h"

#include "zr/runtime/process_frame_state.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zra {

bool ConfirmClick::confirm(zr::ZRWidget* button, double now) {
    const bool confirmed = button == button_ && now < until_;
    // Must come before getText: a button clicked again after its time may still read "SURE?",
    // which would be saved as its caption.
    disarm();
    if (confirmed) return true;
    caption_ = button->getText();
    button_ = button;
    until_ = now + kSeconds;
    button->setText(qk::ImmutableString("SURE?"));
    return false;
}

void ConfirmClick::poll(double now) {
    if (button_ == nullptr) return;
    if (now >= until_) {
        disarm();
        return;
    }
    zr::ProcessFrameState::instance().wakeWithin(int32_t(std::ceil((until_ - now) * 1000.0)));
}

void ConfirmClick::disarm() {
    if (button_ != nullptr) button_->setText(caption_);
    button_ = nullptr;
}

} // namespace zra
