#pragma once

namespace zr {

// The GUI automation driver. None is built: nothing enables it, so starting
// it never starts anything.
class GUIDriver {
public:
    static bool startIfEnabled();
};

} // namespace zr
