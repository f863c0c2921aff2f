#include "resource_editor/build_container.h"

namespace zr {

BuildContainer::BuildContainer() {
    setIgnoreInput(true);
    setIsFocusable(false);
}

} // namespace zr
