#pragma once

#include "zr/resource/property/property_serializer.h"

#include <cstdint>

namespace zr {

class ResourceEditorData;

// The serializer of the resource editor: every range it cuts from or writes
// into the source is applied to the document's text engine as well, so the
// source pane follows at once and a property rewrite undoes in one step.
class PropertyWriter : public PropertySerializer {
public:
    PropertyWriter(qk::DimensionConverter converter, ResourceEditorData& document);

    void onContentRemoved(int start, int end) override;
    void onContentInserted(int at, std::string_view inserted) override;
    void onUpdateComplete(int kind) override;

private:
    void recordUndoStart();

    ResourceEditorData& document;
    uint32_t undoStart = 0;
    bool undoRecorded = false;
};

} // namespace zr
