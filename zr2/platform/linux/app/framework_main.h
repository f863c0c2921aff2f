#pragma once

#include "detached/linux/app_i.h"

#include <cstdint>

namespace zr {

// The framework's entry on the app thread of a program ("zr") or of the
// plug-in libraries ("zra"): it makes the OpenGL renderer on its own X
// connection, the UI context the first window shows, the backend and the
// process environment (which creates the application object), runs frames
// until the native loop sends its exit record, and takes everything down
// again. With endsProgram, a quit request of the application, or every
// context closing, ends the native loop (a program); plug-in editors leave
// that to their host. Answers 0, or 1 when no renderer could be made.
int runFramework(int argc, char** argv, const detached::AppInitArgs& args, const char* name,
                 bool endsProgram);

// The standalone program's entry: runFramework named "zr". Answers 1 at
// once, with a line on standard error, when no application factory is
// registered.
int _main_(int argc, char** argv, const detached::AppInitArgs& args);

// The native layer's service bits in the framework's numbering
// (PlatformIO::platformFeatures).
uint32_t platformFeaturesFromNative(uint32_t native);

} // namespace zr
