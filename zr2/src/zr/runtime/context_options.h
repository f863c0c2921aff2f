#pragma once

#include "qk/math/easing.h"

#include <cstdint>

namespace zr {

// A context's tuning values, changed in place by the application, the
// developer pages and the test driver. Distances are pixels at 96 DPI, times
// seconds.
struct ContextOptions {
    // Off: every widget paints straight into its viewport's list.
    bool cacheDrawLists = true;
    uint16_t maxAtlasItemSizeX = 128, maxAtlasItemSizeY = 128;
    uint16_t minAtlasSize = 256;
    uint8_t textureCompressionMode = 0;
    uint8_t pluginMode = 0;
    bool showFrameRate = false;
    int32_t frameRatePosition = 0;
    int32_t frameRateInsetX = 0, frameRateInsetY = 0;
    bool showRenderStats = false;
    // Popups and windows may become platform windows.
    bool enableViewports = false;
    int viewportDragThresholdMouse = 6;
    int viewportDragThresholdTouch = 20;
    bool arrowKeysChangeFocus = false;
    bool gamepadChangesTabFocus = false;
    // Esc leaves the focus ring on.
    bool alwaysShowFocusVisible = false;
    bool ignorePlatformFocusChange = false;
    // Multiplies the context's time step (0.01 to 10).
    double animationDurationScale = 1.0;
    double doubleClickTime = 0.4;
    int doubleClickMaxDistance = 6;
    double longClickDelay = 0.8;
    double gamepadRepeatInterval = 0.05;
    double gamepadRepeatStartDelay = 0.25;
    double touchMultiClickTime = 1.0;
    int touchDoubleClickMaxDistance = 20;
    int touchClickMaxDistance = 20;
    int pixelsPerLine = 40;
    int mousePanThreshold = 6;
    int touchPanThreshold = 20;
    double wheelSensitivity = 1.0;
    // Controls: how long and with which easing a slider's thumb moves to a
    // pressed spot (0: at once), whether new sliders take the wheel and let
    // a press anywhere on the track move the thumb, and whether a focused
    // slider takes arrow keys without first entering key editing.
    double thumbAnimationDuration = 0.15;
    qk::Easing thumbAnimationEasing = qk::Easing::EaseOutCubic;
    uint8_t sliderWheelDefault = 1;
    uint8_t sliderDragFromAnywhereDefault = 1;
    bool sliderArrowKeysDirect = false;
    // Progress spinners turn this often a second at speed 1.
    double spinnerTurnsPerSecond = 0.75;
    // Popups, tooltips among them, may get platform windows of their own.
    bool popupsUsePlatformWindows = true;
    // Tooltips: offsets, gap and hide distance in design units.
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
    // Length of both tooltip fades.
    double tooltipDieAnimDuration = 0.1;
    // 0: not configured; 1 to 3 select text pixel-snap mode 0 to 2.
    uint8_t textPixelSnap = 0;
    // How list and tree views open and close a subtree (seconds, 0 to 10).
    double listViewExpandAnimDuration = 0.3;
    qk::Easing listViewExpandAnimEasing = qk::Easing::EaseOutQuad;

    // Windows ("Border mouse hit size", "Border touch hit size" in design
    // units; "Anim duration/easing Maximize" and "... Restore").
    uint16_t windowBorderMouseHitSize = 10;
    uint16_t windowBorderTouchHitSize = 40;
    double windowAnimDurationMaximize = 0.4;
    double windowAnimDurationRestore = 0.4;
    qk::Easing windowAnimEasingMaximize = qk::Easing::EaseOutExpo;
    qk::Easing windowAnimEasingRestore = qk::Easing::EaseOutExpo;
    // Docking and tabs: pointer travel before a drag starts (design units
    // where marked), tweens of docking and undocking, of the dock buttons
    // and of the drop region, the pause before a drag over overlapping
    // targets switches to the other one, and the size of a pane docked at
    // a side.
    uint16_t mouseViewportDragThreshold = 6;
    uint16_t undockMouseThreshold = 10;
    uint16_t undockTouchThreshold = 40;
    uint16_t dragMouseThreshold = 5;
    uint16_t dragTouchThreshold = 20;
    uint16_t mouseDragThreshold = 5;
    // Pointer travel before rows of a tree view start to drag.
    uint16_t itemDragThresholdMouse = 6;
    uint16_t itemDragThresholdTouch = 20;
    double windowAnimDurationUndock = 0.5;
    double windowAnimDurationDock = 0.5;
    qk::Easing windowAnimEasingUndock = qk::Easing::EaseOutExpo;
    qk::Easing windowAnimEasingDock = qk::Easing::EaseOutExpo;
    double windowDockDragSwitchDelayTime = 1.0;
    double windowAnimDurationDockButtons = 0.2;
    qk::Easing windowAnimEasingDockButtons = qk::Easing::EaseOutCubic;
    double windowAnimDurationDockRectFadeIn = 0.3;
    double windowAnimDurationDockRectFadeOut = 0.3;
    int32_t dockSideDockPreferredSize = 350;
    // Popups: the margin kept to the edges of the area, in design units, the
    // padding kept to the root's bottom edge (shown for editing only: the
    // margin above covers every edge), and where a popup lives by default
    // (1 auto, 2 platform window, 3 in the viewport).
    uint16_t popupMargin = 4;
    uint16_t popupRootBottomEdgePadding = 10;
    uint8_t defaultPopupWindowMode = 1;
    // Scrolling ("Pagesize scroll scale" 0.001..100, "Overlay scrollbar
    // fade-out (s)" 0..5, "Overlay scrollbar fade delay (ms)" 0..10000); the
    // wheel sensitivity of the scroll group is wheelSensitivity above.
    double pageSizeScrollScale = 0.125;
    double overlayScrollbarFadeOut = 0.4;
    int overlayScrollbarFadeDelayMs = 1500;
    // How wide the gap between laid-out neighbours is for the mouse and for
    // touch, in design units (box layouts and list columns).
    uint16_t layoutGapHitWidth = 9;
    uint16_t layoutGapTouchHitWidth = 40;
    // Toggle containers without their own duration or easing.
    double toggleContainerDefaultAnimationDuration = 0.35;
    qk::Easing toggleContainerDefaultEasing = qk::Easing::EaseOutQuint;
    // Controls: held buttons and scroll-bar tracks click again after the
    // delay, then at the interval ("Autoclick delay (s)", "AutoClick
    // interval (s)"); scroll-bar track clicks animate the value with the
    // thumb duration and easing of the sliders above.
    double autoClickDelay = 0.5;
    double autoClickInterval = 0.1;
    // What new scroll bars start with: track clicks page (0) or jump to the
    // pointer (1), the wheel moves them, a thumb that fills the track hides,
    // track clicks animate.
    uint8_t scrollBarTrackClickMode = 0;
    bool scrollBarWheel = true;
    bool scrollBarHideFullThumb = true;
    bool scrollBarAnimate = true;
    // Menus: the widest a menu gets in design units (0 no limit), whether
    // it grows to its widest row, and whether Down opens a menu button and
    // a menu bar's Left and Right wrap around (off when restricted).
    uint16_t menuMaxWidth = 0;
    // Hovering a row with a sub-menu opens it after the open delay; leaving
    // the row closes it after the close delay (seconds).
    double menuOpenDelay = 0.3;
    double menuCloseDelay = 0.17;
    bool menuFitContentWidth = true;
    bool menuKeyboardRestricted = false;
    // Dropdowns ("Wheel sensitivity", "Search max wait (s)", "Arrow keys
    // change focus" of the select-dropdown group).
    double dropdownWheelSensitivity = 0.5;
    double dropdownSearchMaxWait = 1.0;
    bool dropdownArrowKeysChangeFocus = false;
    // Tree views whose own expand-animation duration is 0 or whose easing
    // is Default take these.
    double treeViewExpandAnimDuration = 0.25;
    qk::Easing treeViewExpandAnimEasing = qk::Easing::EaseOutQuad;
};

} // namespace zr
