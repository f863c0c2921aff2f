#pragma once

#include <cstdint>
#include <string>

#include "detached/linux/app_i.h"

namespace detached {

using AppMain = int (*)(int argc, char** argv, const AppInitArgs& args);

// The app thread's body: sets up the input state, runs appMain, clears the
// current directory text and drops the input state; answers appMain's result.
int main(int argc, char** argv, const AppInitArgs& args, AppMain appMain);

// How the app thread's loop spent its time: each pass takes one batch of
// records (or none) after waiting as long as it was allowed; a pass that
// waited and got nothing timed out (or was woken without a record). An idle
// application makes few passes.
struct LoopCounters {
    uint64_t passes = 0;
    uint64_t timeouts = 0;
};
// The counts so far. App thread.
LoopCounters loopCounters();

// What the app thread does when the X server has gone away, before its
// loop ends as at the exit record: a program that ends at once saves what
// needs no display there and never returns. Null for nothing. App thread.
using DisplayLostHandler = void (*)(void* data);
void setDisplayLostHandler(DisplayLostHandler handler, void* data);

// The serial of the last drag record that asked for an answer and was
// taken (0 before any). App thread.
uint32_t takenDragSerial();
// The number of the last left press taken (0 before any). App thread.
uint32_t takenPress();
// The number of the left press taken and not yet seen released, 0 while
// the left button is up. App thread.
uint32_t heldPress();

// A directory the application works in; null stores an empty text. App thread.
void setCurrentDir(const char* path);
const std::string& getCurrentDir();

} // namespace detached
