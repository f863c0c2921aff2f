/*
 * Keeps a list of editor entries for each supported property kind, plus list 0 for flag items, and
 * finds the entry that fits a tree row best. Registration appends, so order within a list settles
 * ties between equally strong matches. findBestMatch returns a pointer into a list, which a later
 * registration in that list may invalidate; createEditor then runs the entry's factory.
 */
#include "zr/model/property/property_editor_db.h"

namespace zr {

namespace {

// Shifts kinds 0 to 9 to lists 1 to 10, since list 0 is taken; kind 3 goes to list 4. Other kinds
// give -1: registration ignores them and the search finds nothing.
int listOfKind(PropertyKind kind) {
    const int k = int(kind);
    return k >= 0 && k <= 9 ? k + 1 : -1;
}

bool nameMatches(const PropertyEditorDb::Entry& entry, const PropertyBase& property) {
    return entry.name.view() == property.keyword.view();
}

} // namespace

void PropertyEditorDb::registerEditorForMapped(PropertyKind kind, const qk::ImmutableString& name, uint32_t hint,
                                               Factory factory, const void* editorType) {
    const int list = listOfKind(kind);
    if (list < 0) return;
    lists[size_t(list)].push_back(Entry{kind, hint, name, std::move(factory), editorType});
}

void PropertyEditorDb::registerEditorForFlag(const qk::ImmutableString& name, uint32_t hint, Factory factory,
                                             const void* editorType) {
    lists[kFlagItemList].push_back(Entry{PropertyKind::Flags, hint, name, std::move(factory), editorType});
}

const PropertyEditorDb::Entry* PropertyEditorDb::findBestMatch(const PropertyTreeNode& row) const {
    if (!row.isValid()) return nullptr;
    const PropertyTreeData& data = row.data();
    const PropertyBase* property = data.context.property;
    // Arrays are edited item by item.
    if (property == nullptr || data.isArrayHeader()) return nullptr;
    const int list = property->kind == PropertyKind::Flags && data.isFlagItem ? kFlagItemList
                                                                               : listOfKind(property->kind);
    if (list < 0) return nullptr;
    const Entry* best = nullptr;
    auto bestIsGeneric = [&] { return best->name.empty() && best->hint == 0; };
    for (const Entry& entry : lists[size_t(list)]) {
        if (entry.kind != property->kind) continue;
        const bool hasName = !entry.name.empty();
        // A hint of 0 fits any property. Otherwise the whole word must be equal, not just share
        // bits: hint 4 does not fit a property whose hints are 6.
        if (entry.hint != 0 && entry.hint != property->hints) continue;
        if (!hasName) {
            // Once a hinted entry is held, best is no longer generic, so later nameless entries
            // cannot replace it.
            if (best == nullptr || (entry.hint != 0 && bestIsGeneric())) best = &entry;
            continue;
        }
        if (!nameMatches(entry, *property)) continue;
        // Without a hint, a keyword entry replaces only a nameless one, so it cannot push out an
        // earlier keyword match.
        if (entry.hint != 0 || best == nullptr || best->name.empty()) best = &entry;
    }
    return best;
}

PropertyEditorBase* PropertyEditorDb::createEditor(const PropertyTreeNode& row, const Entry* entry) const {
    if (entry == nullptr || !entry->factory || !row.isValid()) return nullptr;
    const PropertyTreeData& data = row.data();
    return entry->factory(data.context.property, data.context);
}

} // namespace zr
