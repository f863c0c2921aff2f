#pragma once

// What the standalone program's host does around the native layer: set-up
// before the first window (its answer is the instance data the first window
// carries) and clean-up after the event loop.
void* ApplicationInitialize();
void ApplicationShutdown();
