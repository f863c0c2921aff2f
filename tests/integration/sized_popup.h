#pragma once

#include "zr/containers/zr_popup_window.h"

namespace e2e {

// A plain popup that asks for 120 x 80 pixels, whatever it holds.
class SizedPopup : public zr::ZRPopupWindow {
public:
    explicit SizedPopup(zr::ZRWidget* target) : ZRPopupWindow(target, 0) {}
    zr::PreferredSize onCalculatePreferredSize(zr::SizeConstraints) override {
        zr::PreferredSize s;
        s.prefWidth = 120, s.prefHeight = 80;
        return s;
    }
};

} // namespace e2e
