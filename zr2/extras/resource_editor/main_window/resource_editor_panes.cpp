#include "resource_editor/main_window/resource_editor.h"

#include "resource_editor/window_designer.h"
#include "resource_editor/window_document_structure.h"
#include "resource_editor/window_properties.h"
#include "resource_editor/window_registered_widgets.h"
#include "resource_editor/window_source_editor.h"
#include "resource_editor/window_structure.h"

namespace zr {

void ResourceEditor::registerPaneClasses() {
    registerPaneClass<WindowDesigner>("WindowDesigner");
    registerPaneClass<WindowSourceEditor>("WindowSourceEditor");
    registerPaneClass<WindowStructure>("WindowStructure");
    registerPaneClass<WindowDocumentStructure>("WindowDocumentStructure");
    registerPaneClass<WindowProperties>("WindowProperties");
    registerPaneClass<WindowRegisteredWidgets>("WindowRegisteredWidgets");
}

} // namespace zr
