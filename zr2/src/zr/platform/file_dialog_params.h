#pragma once

#include <cstdint>
#include <vector>

#include "qk/string/immutable_string.h"

// The native layer's own dialog records, apart from the UI context's
// records of the same names.
namespace zr::platform {

enum class FileDialogKind : int32_t { OpenFile = 0, OpenFiles = 1, SaveFile = 2, ChooseFolder = 3 };

// A named group of file-name extensions ("png", without the dot).
struct FileDialogFilter {
    qk::ImmutableString name;
    std::vector<qk::ImmutableString> extensions;
};

// What an open, save or folder dialog shows; empty texts take the defaults.
struct FileDialogParams {
    qk::ImmutableString title;
    FileDialogKind kind = FileDialogKind::OpenFile;
    qk::ImmutableString folder;
    qk::ImmutableString fileName;  // proposed name, save dialogs only
    std::vector<FileDialogFilter> filters;
};

// The chosen paths, UTF-8.
struct FileDialogResult {
    std::vector<qk::ImmutableString> paths;
};

enum class DialogStatus : int32_t { NotShown = 0, Accepted = 1, Cancelled = 2 };

} // namespace zr::platform
