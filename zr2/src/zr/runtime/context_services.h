#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/runtime/message_box_button.h"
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
    FileDialogKind kind = FileDialogKind::Open;
    bool accepted = false;
    // False: there was no dialog to show (no chooser on this system).
    bool shown = true;
    std::vector<qk::ImmutableString> paths;
};

// A native file dialog request: its parameters, the widget it belongs to and
// one of three forms of answer. The result form hears of every outcome; the
// path forms only of a confirmed choice with at least one path.
struct FileDialog {
    FileDialog() = default;
    explicit FileDialog(FileDialogKind kind) { params.kind = kind; }

    void setTitle(const qk::ImmutableString& title) { params.title = title; }
    // A folder, or a file whose folder and name become the start.
    void setDefaultPath(const qk::ImmutableString& path);
    void addFilter(const qk::ImmutableString& name, std::span<const qk::ImmutableString> patterns);
    void addFilter(const FileDialogFilter& filter) { params.filters.push_back(filter); }
    void setFilterList(std::span<const FileDialogFilter> filters) { params.filters.assign(filters.begin(), filters.end()); }

    // False without an owner or when the platform shows no dialog.
    bool open(ZRWidget* owner, qk::Function<void(const FileDialogResult&)> callback);
    bool open(ZRWidget* owner, qk::Function<void(const qk::ImmutableString&)> callback);
    bool open(ZRWidget* owner, qk::Function<void(std::span<const qk::ImmutableString>)> callback);
    // Nothing once the owner that opened it is gone.
    void invokeCallback(bool accepted, std::span<const qk::ImmutableString> paths, bool shown = true) const;

    FileDialogParams params;
    WidgetSafePtrT<ZRWidget> owner;
    // An owner was given: its loss silences the answer.
    bool hasOwner = false;
    qk::Function<void(const FileDialogResult&)> onResult;
    qk::Function<void(const qk::ImmutableString&)> onPath;
    qk::Function<void(std::span<const qk::ImmutableString>)> onPaths;

private:
    bool openWith(ZRWidget* owner);
};


struct MessageBoxParams {
    qk::ImmutableString title;
    qk::ImmutableString text;
    // Bit n set: button n + 1 of MessageBoxButton is offered.
    uint32_t buttons = 1;
};

struct MessageBox {
    MessageBoxParams params;

    // Over the viewport of owner (else the main one); the callback hears
    // the pressed button, or None when no alert could be shown.
    void show(ZRWidget* owner, qk::Function<void(MessageBoxButton)> callback) const;
};

using MessageBoxCallback = qk::Function<void(MessageBoxButton)>;

} // namespace zr
