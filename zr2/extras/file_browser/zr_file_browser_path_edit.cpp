/*
 * Shows the group's path without its trailing slash and, when the text changes, broadcasts it with
 * the slash added; updateGroupWidgets leaves out the sender, so the typed text stays.
 */
#include "file_browser/zr_file_browser_path_edit.h"

#include "file_browser/zr_file_browser.h"
#include "zr/file/file_path.h"

namespace zr {

void ZRFileBrowserPathEdit::setText(const qk::ImmutableString& text) {
    FilePath path(text.view());
    path.removeTrailingSlash();
    ZREditField::setText(path.stringWithPreferredSeparator(), CaretPosBegin);
}

void ZRFileBrowserPathEdit::onChange() {
    ZREditFieldCustom::onChange();
    FilePath path(getText().view());
    path.addTrailingSlash();
    ZRFileBrowser::updateGroupWidgets(path.view(), this);
}

} // namespace zr
