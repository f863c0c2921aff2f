#include "resource_editor/main_window/resource_editor.h"

#include "resource_editor/window_designer.h"

// The panes are built in separate places; each joins the editor once its
// header is part of the tree.
#if __has_include("resource_editor/window_source_editor.h")
#include "resource_editor/window_source_editor.h"
#define ZR_HAS_SOURCE_PANE 1
#endif
#if __has_include("resource_editor/window_structure.h")
#include "resource_editor/window_structure.h"
#define ZR_HAS_STRUCTURE_PANE 1
#endif
#if __has_include("resource_editor/window_document_structure.h")
#include "resource_editor/window_document_structure.h"
#define ZR_HAS_DOCUMENT_PANE 1
#endif
#if __has_include("resource_editor/window_properties.h")
#include "resource_editor/window_properties.h"
#define ZR_HAS_PROPERTIES_PANE 1
#endif
#if __has_include("resource_editor/window_registered_widgets.h")
#include "resource_editor/window_registered_widgets.h"
#define ZR_HAS_PALETTE_PANE 1
#endif

namespace zr {

void ResourceEditor::registerPaneClasses() {
    registerPaneClass<WindowDesigner>("WindowDesigner");
#ifdef ZR_HAS_SOURCE_PANE
    registerPaneClass<WindowSourceEditor>("WindowSourceEditor");
#endif
#ifdef ZR_HAS_STRUCTURE_PANE
    registerPaneClass<WindowStructure>("WindowStructure");
#endif
#ifdef ZR_HAS_DOCUMENT_PANE
    registerPaneClass<WindowDocumentStructure>("WindowDocumentStructure");
#endif
#ifdef ZR_HAS_PROPERTIES_PANE
    registerPaneClass<WindowProperties>("WindowProperties");
#endif
#ifdef ZR_HAS_PALETTE_PANE
    registerPaneClass<WindowRegisteredWidgets>("WindowRegisteredWidgets");
#endif
}

} // namespace zr
