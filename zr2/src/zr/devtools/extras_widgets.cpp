#include "zr/devtools/extras_widgets.h"

namespace zr {

void registerExtrasWidgets() {}

void ResourceEditor::registerEditor() {}

} // namespace zr
