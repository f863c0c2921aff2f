/*
 * Provides a start call that does nothing and answers false.
 */
#include "zr/devtools/gui_driver.h"

namespace zr {

bool GUIDriver::startIfEnabled() {
    return false;
}

} // namespace zr
