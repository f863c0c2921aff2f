#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/input/mouse_cursor.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

class ZRWidget;

struct FileDialogFilter {
    qk::ImmutableString name;
    // Extensions separated by ";", without dots.
    qk::ImmutableString extensions;
};

enum class FileDialogKind : uint8_t { Open = 0, OpenMultiple = 1, Save = 2, Folder = 3 };

struct FileDialogParams {
    qk::ImmutableString title;
    qk::ImmutableString folder;
    qk::ImmutableString fileName;
    FileDialogKind kind = FileDialogKind::Open;
    std::vector<FileDialogFilter> filters;
};

struct FileDialogResult {
    bool accepted = false;
    std::vector<qk::ImmutableString> paths;
};

// A native file dialog request: its parameters, the widget it belongs to and
// one of three forms of answer.
struct FileDialog {
    FileDialogParams params;
    ZRWidget* owner = nullptr;
    qk::Function<void(const FileDialogResult&)> onResult;
    qk::Function<void(const qk::ImmutableString&)> onPath;
    qk::Function<void(std::span<const qk::ImmutableString>)> onPaths;
};

enum class MessageBoxButton : int { None = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4 };

struct MessageBoxParams {
    qk::ImmutableString title;
    qk::ImmutableString text;
    // Bit n set: button n + 1 of MessageBoxButton is offered.
    uint32_t buttons = 1;
};

struct MessageBox {
    MessageBoxParams params;
};

using MessageBoxCallback = qk::Function<void(MessageBoxButton)>;

} // namespace zr
