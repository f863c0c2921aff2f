/*
 * Provides a registration call with an empty body.
 */
#include "zr/devtools/extras_widgets.h"

namespace zr {

void ResourceEditor::registerEditor() {}

} // namespace zr
