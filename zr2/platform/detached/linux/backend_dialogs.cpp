// The UI context's dialog requests as the native layer's own records.

#include <algorithm>
#include <string_view>

#include "detached/linux/backend_detached.h"
#include "zr/runtime/context_services.h"

namespace zr {

// Copies each dialog request field by field into the matching record of the platform namespace.
// The two app entry points convert first, then return what the native call answers. The
// conversions read only their argument.
platform::FileDialogParams BackendDetached::nativeFileDialogParams(const FileDialogParams& params) {
    platform::FileDialogParams native;
    native.title = params.title;
    // The number is kept as it is, so both kind enums must give the same meaning to the same
    // value.
    native.kind = static_cast<platform::FileDialogKind>(params.kind);
    native.folder = params.folder;
    native.fileName = params.fileName;
    for (const FileDialogFilter& filter : params.filters) {
        platform::FileDialogFilter& out = native.filters.emplace_back();
        out.name = filter.name;
        std::string_view rest = filter.extensions.view();
        // One string holds extensions split by semicolons: "png;;jpg" gives "png" and "jpg", the
        // empty piece being skipped.
        while (!rest.empty()) {
            const size_t end = std::min(rest.find(';'), rest.size());
            if (end > 0)
                out.extensions.emplace_back(rest.substr(0, end));
            // The last piece has no semicolon after it, so end + 1 would pass the end, which
            // remove_prefix does not allow.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    return native;
}

platform::MessageBoxParams BackendDetached::nativeMessageBoxParams(const MessageBoxParams& params) {
    // Button values count from 1: value 3 is tested as bit 2.
    auto offers = [&](MessageBoxButton button) { return (params.buttons >> (int(button) - 1)) & 1u; };
    platform::MessageBoxParams native;
    native.title = params.title;
    native.message = params.text;
    // The first match wins, so Save or NoSave outranks Yes and No. With no match the record keeps
    // its default kind.
    if (offers(MessageBoxButton::Save) || offers(MessageBoxButton::NoSave))
        native.kind = platform::MessageBoxKind::SaveDiscardCancel;
    else if (offers(MessageBoxButton::Yes) || offers(MessageBoxButton::No))
        native.kind = offers(MessageBoxButton::Cancel) ? platform::MessageBoxKind::YesNoCancel
                                                       : platform::MessageBoxKind::YesNo;
    else if (offers(MessageBoxButton::Cancel))
        native.kind = platform::MessageBoxKind::OkCancel;
    return native;
}

bool BackendDetached::appOpenFileDialog(Viewport* vp, const FileDialogParams& params) {
    return openNativeFileDialog(vp, nativeFileDialogParams(params));
}

bool BackendDetached::appShowMessageBox(Viewport* vp, const MessageBoxParams& params) {
    return showNativeMessageBox(vp, nativeMessageBoxParams(params));
}

} // namespace zr
