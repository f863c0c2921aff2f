#pragma once

namespace zr {

// Makes the optional extras widget classes creatable by name (the ruler so
// far); later calls do nothing.
void registerExtrasWidgets();

// The resource editor is not reachable in any deliverable: registering it
// does nothing.
class ResourceEditor {
public:
    static void registerEditor();
};

} // namespace zr
