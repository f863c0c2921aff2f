#pragma once

namespace zra {

struct PluginDescriptor;

// The standalone program's set-up before the first window: the window opens
// at the editor's default size. Answers the first window's instance data
// (none).
void* standaloneApplicationInitialize(const PluginDescriptor& descriptor);
// Clean-up after the native context is gone: while a JACK call has not
// come back from libjack, or a worker the framework left behind may still
// wake, the process ends here (status 0) rather than run exit handlers that
// may wait on it or that it may reach.
void standaloneApplicationShutdown();
// Ends the process at once with `status`, its state saved by the caller:
// the streams are flushed and the GUI driver's files removed; of the exit
// handlers only those registered with at_quick_exit run.
[[noreturn]] void endStandaloneNow(int status = 0);
// Runs `end(data)` on the UI thread between two frames when the X server
// goes away; it saves what needs no display and ends the process (null:
// the UI shuts down as at a close, its windows gone). UI thread.
void onStandaloneDisplayLost(void (*end)(void* data), void* data);

} // namespace zra
