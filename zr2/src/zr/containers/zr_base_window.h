#pragma once

#include "qk/container/function.h"
#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/containers/close_request.h"
#include "zr/containers/window_settings.h"
#include "zr/widget/base_activating_widget.h"

#include <vector>

namespace zr {

struct Viewport;
struct WindowOpenConfig;

// The base of windows: the settings word, an optional platform window of
// its own, the windows it owns, fitting to content, fades and the close
// protocol (ask, then die, veto or wait).
class ZRBaseWindow : public ZRBaseActivatingWidget {
    ZR_TYPED_OBJECT(ZRBaseWindow, ZRBaseActivatingWidget)

public:
    static constexpr uint16_t kNoViewport = 0xFFFF;

    ZRBaseWindow() = default;
    ~ZRBaseWindow() override;
    ZRBaseWindow(const ZRBaseWindow&) = delete;
    ZRBaseWindow& operator=(const ZRBaseWindow&) = delete;

    void setText(const qk::ImmutableString& text) override { title = text; }
    qk::ImmutableString getText() const override { return title; }

    void setCanActivate(bool on) override { setWindowSetting(window_setting::kCanActivate, on); }
    bool canActivate() const override { return hasWindowSetting(window_setting::kCanActivate); }
    bool isRestoredWindow() const override { return !hasWindowSetting(window_setting::kDocked); }
    bool isMaximizedWindow() const override { return hasWindowSetting(window_setting::kMaximized); }

    WindowSettings getWindowSettings() const { return settings; }
    void setWindowSettings(WindowSettings value);
    void setWindowSetting(WindowSettings bits, bool on) { setWindowSettings(on ? settings | bits : settings & ~bits); }
    bool hasWindowSetting(WindowSettings bits) const { return (settings & bits) == bits; }
    virtual void onWindowSettingsChanged(WindowSettings previous) { (void)previous; }
    bool isResizeable() const;

    // The viewport this window fills, kNoViewport for none.
    uint16_t getViewportHandle() const { return ownedViewport; }
    void setViewportHandle(uint16_t handle) { ownedViewport = handle; }
    Viewport* getOwnedViewport() const;

    // Owner links; a window refuses an owner it owns, directly or not.
    void setOwner(ZRBaseWindow* newOwner);
    ZRBaseWindow* getOwner() const { return owner; }
    // The owned windows, the most recently owned first.
    std::vector<ZRBaseWindow*> getOwnedWindows() const;
    void deleteOwnedWindows();
    void closeOwnedWindows();
    void dieOwnedWindows();
    // Moves the owned windows that fill platform windows of their own into
    // parent, their own owned windows first.
    void collapseOwnedWindowViewports(ZRWidget* parent);

    qk::RectT<int> getResizeToFitContentRect(WindowResizeFit fit);
    qk::RectT<int> getResizeToFitContentRect(int fit) { return getResizeToFitContentRect(WindowResizeFit(fit)); }
    void resizeToFitContent(WindowResizeFit fit) { setOuterRect(getResizeToFitContentRect(fit)); }

    // To the top of the siblings, below any visible window that stays on
    // top; the owned windows that rise with it go right above it.
    void setZAsActiveWindow();
    void applyStayOnTop(bool on);

    // Asks onCloseRequest, then dies, cancels the close in progress, or
    // waits for a deferred answer.
    void close();
    bool isClosing() const { return closing; }
    void setOnCloseRequest(qk::Function<void(CloseRequest&)> callback) { closeRequestCallback = std::move(callback); }
    virtual void onCloseRequest(CloseRequest& request);
    virtual void onClose() { die(); }

    // Opens the window in-app or in a platform window of its own; the
    // result is its own viewport, or null.
    Viewport* openAsWindow(const WindowOpenConfig& config);
    void setPlatformWindowPos(qk::Vec2T<int> position);
    void setPlatformWindowSize(qk::Vec2T<int> size);

    void addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                 InvokeInfo info = InvokeInfo::Normal) override;
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    void onDie() override;

protected:
    // Takes a new settings word without telling onWindowSettingsChanged.
    void storeWindowSettings(WindowSettings value) { settings = value; }
    void raiseAsActive() override { setZAsActiveWindow(); }
    void raiseIfFree() override;

private:
    void unlinkFromOwner();

    qk::ImmutableString title;
    WindowSettings settings = 0;
    uint16_t ownedViewport = kNoViewport;
    ZRBaseWindow* owner = nullptr;
    ZRBaseWindow* firstOwned = nullptr;
    ZRBaseWindow* nextOwned = nullptr;
    qk::Function<void(CloseRequest&)> closeRequestCallback;
    bool closing = false;
};

// The smallest activating widget: a panel inside a window that holds the
// active state but is never raised.
class ZRWindowPanel : public ZRBaseActivatingWidget {
    ZR_TYPED_OBJECT(ZRWindowPanel, ZRBaseActivatingWidget)

public:
    void setCanActivate(bool on) override { activatable = on; }
    bool canActivate() const override { return activatable; }

private:
    bool activatable = true;
};

} // namespace zr
