#pragma once

namespace zr {

// Images shared across contexts by name.
class SharedImageStore {
public:
    void clear() { ++clears; }

    int clears = 0;
};

} // namespace zr
