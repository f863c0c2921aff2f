#pragma once

namespace zr {

// The context options that input handling reads, with their defaults.
// Distances are design units (pixels at 96 DPI), times seconds.
struct InputOptions {
    double doubleClickTime = 0.4;
    int doubleClickMaxDistance = 6;
    double touchMultiClickTime = 1.0;
    int touchDoubleClickMaxDistance = 20;
    int touchClickMaxDistance = 20;
    double longClickDelay = 0.8;
    double gamepadRepeatStartDelay = 0.25;
    double gamepadRepeatInterval = 0.05;
    bool arrowKeysChangeFocus = false;
    bool gamepadChangesTabFocus = false;
    bool alwaysShowFocusVisible = false;
    bool ignorePlatformFocusChange = false;
    bool enableViewports = true;
    int viewportDragThresholdMouse = 6;
    int viewportDragThresholdTouch = 20;
    // Tooltips.
    bool tooltipFollowMouse = true;
    int tooltipOffsetX = 20, tooltipOffsetY = 25;
    int tooltipGap = 3;
    double tooltipShowDuration = 7.0;
    double tooltipShowDelay = 1.0;
    double tooltipHideDelay = 0.15;
    double tooltipSwitchDelay = 0.01;
    double tooltipGapGraceTime = 0.4;
    int tooltipHideDistance = 50;
    int tooltipWrapChars = 60;
};

} // namespace zr
