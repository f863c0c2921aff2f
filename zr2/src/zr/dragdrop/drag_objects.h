#pragma once

#include "qk/string/immutable_string.h"
#include "zr/object/typed_object.h"

#include <string>
#include <utility>
#include <vector>

namespace zr {

// Files being dragged: the file browser's outgoing drags and drags that come
// in from the desktop.
class DragFileList : public TypedObject {
    ZR_TYPED_OBJECT(DragFileList, TypedObject)

public:
    DragFileList() = default;
    explicit DragFileList(std::vector<qk::ImmutableString> files) : paths(std::move(files)) {}
    std::vector<qk::ImmutableString> paths;
    // Set at a drop from another program whose files could not be had
    // (paths is then empty): why, for the user.
    std::string refusal;
};

// One string being dragged.
class DragString : public TypedObject {
    ZR_TYPED_OBJECT(DragString, TypedObject)

public:
    DragString() = default;
    explicit DragString(qk::ImmutableString s) : text(std::move(s)) {}
    qk::ImmutableString text;
};

} // namespace zr
