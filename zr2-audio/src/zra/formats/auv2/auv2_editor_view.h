#pragma once

// What the unit's editor view does besides Cocoa (the view classes are not
// built on this platform): it reaches the instance through the private
// property, opens the framework's editor window inside the host's parent
// window, and on each 30 Hz tick hands the editor's edits to the host as
// gestures and values and passes on pending notifications. Every call runs
// on the host's main thread; the host's run loop drives `tick`.

#include "zra/core/plugin_instance.h"
#include "zra/formats/auv2/au_types.h"

#include <memory>

namespace zra {

// The plug-in build's editor windows: X11 child windows of the host's.
const EditorWindowOps& auEditorWindowOps();

class Auv2EditorView {
public:
    static constexpr double kTickSeconds = 1.0 / 30.0;
    static constexpr uint32_t kAutoresizeWidthHeight = 18;

    // Null when the unit gives no instance or no editor window opens.
    static std::unique_ptr<Auv2EditorView> create(au::AudioUnit unit, void* parentWindow);
    ~Auv2EditorView();

    // Runs the tick when `nowSeconds` has reached the next one (the timer).
    void tick(double nowSeconds);
    void drainEditQueue();
    void deliverHostNotifications();
    void notifyPropertyChanged(uint32_t id);
    void teardown();
    void setFrameSize(double width, double height);
    void viewWillMoveToWindow(void* window);

    PluginInstance* m_instance = nullptr;
    au::AudioUnit m_audioUnit = nullptr;
    bool m_timer = false;
    double nextTickSeconds = 0.0;
    int frameWidth = 0;
    int frameHeight = 0;
    uint32_t autoresizingMask = 0;
};

} // namespace zra
