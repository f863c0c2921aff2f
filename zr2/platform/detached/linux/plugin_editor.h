#pragma once

#include <cstdint>

#include "detached/linux/app_loop.h"

namespace detached {
class HostRunLoopI;
}

// Plug-in editors inside a host's windows. The host hands over an X window
// id ("X11EmbedWindowID") and the editor becomes a child window of it. The
// first editor starts the native event loop, on the host's run loop when it
// offers one, else on a thread of its own, and the app thread all editors
// share. Both run until no editor is open and no plug-in instance remains.
// Every function here runs on the host's thread.
namespace plugin_detached {

// The framework's entry the app thread runs; set by the plug-in shell before
// the first editor opens.
void setAppMain(detached::AppMain appMain);
// The host's run loop, or null for none; taken when the native event loop
// starts with the first editor. A loop that refuses our descriptors or timer
// leaves us on our own thread.
void setHostRunLoop(detached::HostRunLoopI* runLoop);

// Answers the editor's X window id as a pointer (null when there is no X
// display). The size goes in as requested and comes out as made. A
// `hostScale` above 0 is the host's own scale for the editor's content,
// which wins over the desktop's.
void* pluginCreateEditorWindow(void* parent, int& width, int& height, double hostScale, void* userPointer);
void pluginDestroyEditorWindow(void* window);
int pluginSetSize(void* window, int width, int height);
// The host's scale for the content of the editor in that window, given
// after it opened; 0 gives it the desktop's again.
void pluginSetEditorScale(void* window, double hostScale);

// The desktop's word on an editor's size: the UI scale of its monitor (the
// user's Xft.dpi, else the monitor's density, as the standalone window
// takes it) and that monitor's rectangle on the screen, in pixels.
struct EditorDesktop {
    double scale = 1.0;
    int x = 0, y = 0, width = 0, height = 0;
};
// Where the editor in `window` lies, followed live (Xft.dpi set anew, the
// monitors changed); for a null window, the primary monitor, where a host
// is about to open one. False, leaving `desktop` alone, when there is no X
// display to ask.
bool pluginEditorDesktop(void* window, EditorDesktop& desktop);
// Whether a field of the editor in that window holds the keys (its window
// has the X focus for it): a key the host offers is then the editor's, not
// a shortcut of the host's.
bool pluginEditorTakesKeys(void* window);

// Live plug-in instances; the last release with no editor open stops the
// app thread.
void pluginAddRef();
void pluginRelease();
int32_t pluginRefCount();

// Whether the native event loop and the app thread run, and the exit code
// of the app thread that stopped last.
bool pluginAppThreadRunning();
// Whether the native event loop runs on a thread of its own.
bool pluginLoopOnOwnThread();
int32_t pluginLastExitCode();

} // namespace plugin_detached
