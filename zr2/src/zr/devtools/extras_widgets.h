#pragma once

namespace zr {

// The resource editor is not reachable in any deliverable: registering it
// does nothing.
class ResourceEditor {
public:
    static void registerEditor();
};

} // namespace zr
