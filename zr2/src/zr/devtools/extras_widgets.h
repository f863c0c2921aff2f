#pragma once

namespace zr {

// Registers the optional extras widget classes (file browser, rulers). None
// is built yet, so there is nothing to register.
void registerExtrasWidgets();

// The resource editor is not reachable in any deliverable: registering it
// does nothing.
class ResourceEditor {
public:
    static void registerEditor();
};

} // namespace zr
