#pragma once

#include "qk/string/immutable_string.h"

namespace zr {
class ZRWidget;
}

namespace zra {

// The second click that a destructive button asks for. The first click arms
// the button for kSeconds and makes it read "SURE?"; only a second click on
// the same button within that time confirms. Arming another button, or the
// time running out, gives the armed one its caption back (a late click arms
// it anew). The buttons must outlive their arming. UI thread only.
class ConfirmClick {
public:
    static constexpr double kSeconds = 5.0;

    // True for the confirming click, with the caption back; false when
    // this click armed the button.
    bool confirm(zr::ZRWidget* button, double now);
    // Gives an armed button its caption back.
    void disarm();
    // The owner's per-frame call: disarms once the time is out, and until
    // then asks for a frame by then, so an idle window still shows it.
    void poll(double now);
    zr::ZRWidget* armed() const { return button_; }

private:
    zr::ZRWidget* button_ = nullptr;
    qk::ImmutableString caption_;
    double until_ = 0;
};

} // namespace zra
