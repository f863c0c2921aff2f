#pragma once

struct _XDisplay;

// The end of an X connection of ours: the server went away (a logout, a
// crashed Xwayland, a dropped remote session) or the socket broke. Xlib's
// own answer ends the whole process from inside whichever call found it,
// while the other threads still run. Xlib keeps one handler for such an end
// per process and one follow-up per connection: a connection opened here
// gets ours, every other connection of the process (a plug-in host's) keeps
// the handler it had before.
namespace detached {

// Runs on the thread whose Xlib call found the end, outside every lock of
// Xlib's, once per connection. Afterwards every call on that connection
// fails at once; closeWatchedDisplay still frees it.
using DisplayLost = void (*)(void* data);

// XOpenDisplay for a connection whose end `lost(data)` hears of; any thread.
// Null when it does not open, and when the server goes away while it opens
// (that connection is left behind, as Xlib has no way back from inside the
// open). Xlib says nothing of its own about a watched connection's end.
_XDisplay* openWatchedDisplay(const char* name, DisplayLost lost, void* data);
// Closes a connection opened above; an end that the close itself finds stays
// quiet. The last one gone, the handler the process had before comes back,
// so that none of ours is left behind in a library that is unloaded.
void closeWatchedDisplay(_XDisplay* display);

} // namespace detached
