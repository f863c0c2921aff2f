#pragma once

#include <string>

#include "detached/linux/app_i.h"

namespace detached {

using AppMain = int (*)(int argc, char** argv, const AppInitArgs& args);

// The app thread's body: sets up the input state, runs appMain, clears the
// current directory text and drops the input state; answers appMain's result.
int main(int argc, char** argv, const AppInitArgs& args, AppMain appMain);

// A directory the application works in; null stores an empty text. App thread.
void setCurrentDir(const char* path);
const std::string& getCurrentDir();

} // namespace detached
