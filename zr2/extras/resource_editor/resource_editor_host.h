#pragma once

namespace zr {

class ResEditWindowBase;
class WindowManager;

// What the document asks of the window that owns it: the file commands its
// shortcuts reach, and the window manager that holds the open panes.
class ResourceEditorHost {
public:
    virtual ~ResourceEditorHost() = default;

    virtual ResEditWindowBase* hostWindow() = 0;
    virtual WindowManager* getWindowManager() = 0;
    virtual void fileSave() = 0;
    virtual void fileSaveAs() = 0;
    // New file and open file, each behind the unsaved-changes prompt.
    virtual void checkSaveNewFile() = 0;
    virtual void checkSaveOpenFile() = 0;
    // The open pane of that class, or null.
    virtual ResEditWindowBase* findOpenPane(const char* className) = 0;
};

} // namespace zr
