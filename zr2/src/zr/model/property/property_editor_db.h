#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/model/property/property_tree.h"
#include "zr/resource/property/property_kind.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zr {

class PropertyEditorBase;

// Which editor widget edits a property row: entries by kind, limited to a
// keyword and/or an exact hint word. Stronger matches win: keyword and
// hint (the last registered), keyword (the first), hint (the first), then
// the generic entry of the kind (the first).
class PropertyEditorDb {
public:
    using Factory = qk::Function<PropertyEditorBase*(const PropertyBase*, const PropertyContext&)>;

    struct Entry {
        PropertyKind kind = PropertyKind::Void;
        uint32_t hint = 0;
        qk::ImmutableString name;
        Factory factory;
        // typeId of what the factory builds; a view reuses an editor of it.
        const void* editorType = nullptr;
    };

    void registerEditorForMapped(PropertyKind kind, const qk::ImmutableString& name, uint32_t hint,
                                 Factory factory, const void* editorType);
    void registerEditorForMapped(PropertyKind kind, Factory factory, const void* editorType) {
        registerEditorForMapped(kind, {}, 0, std::move(factory), editorType);
    }
    // The per-keyword rows under a flags property.
    void registerEditorForFlag(const qk::ImmutableString& name, uint32_t hint, Factory factory,
                               const void* editorType);
    void registerEditorForFlag(Factory factory, const void* editorType) {
        registerEditorForFlag({}, 0, std::move(factory), editorType);
    }
    // T builds itself with its default constructor; T::kEditedKind names its
    // list (T::kEditsFlagItems the flag-item list).
    template <class T> void registerEditorType(const qk::ImmutableString& name = {}, uint32_t hint = 0) {
        Factory factory = [](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* { return new T(); };
        if constexpr (T::kEditsFlagItems) registerEditorForFlag(name, hint, std::move(factory), T::staticTypeId());
        else registerEditorForMapped(T::kEditedKind, name, hint, std::move(factory), T::staticTypeId());
    }

    const Entry* findBestMatch(const PropertyTreeNode& row) const;
    PropertyEditorBase* createEditor(const PropertyTreeNode& row) const { return createEditor(row, findBestMatch(row)); }
    PropertyEditorBase* createEditor(const PropertyTreeNode& row, const Entry* entry) const;

private:
    static constexpr int kFlagItemList = 0;
    static constexpr int kListCount = 11;

    std::array<std::vector<Entry>, kListCount> lists;
};

} // namespace zr
