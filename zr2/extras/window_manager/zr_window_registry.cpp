/*
 * Keeps window types in slots numbered by the handles of idMap, which index entries and typeKeys
 * alike. Lookups go by name hash through the map or by type key through a scan, and names of
 * unregistered ids sit in a separate list. The grouped order is derived on demand and cached.
 */
#include "window_manager/zr_window_registry.h"

#include <algorithm>

namespace zr {

// When the map refuses the id, no slot is written and the caller gets kInvalid.
WindowRegistry::Handle WindowRegistry::registerInternal(std::string_view name, const Factory& factory,
                                                        WindowTypeId typeId, const WndowRegistrationParams& params) {
    const ZRID id = makeZRID(name);
    const Handle h = idMap.insert(id);
    if (h == kInvalid) return kInvalid;
    Entry& entry = entries[h];
    entry.factory = factory;
    entry.params = params;
    entry.id = id;
    entry.name = qk::ImmutableString(name);
    typeKeys[h] = typeId;
    return h;
}

// If several names share a type key, the one registered first is returned.
WindowRegistry::Handle WindowRegistry::findHandle(WindowTypeId typeId) const {
    for (int i = 0; i < getCount(); ++i) {
        const Handle h = getHandleAt(i);
        if (typeKeys[h] == typeId) return h;
    }
    return kInvalid;
}

// The pointer goes into a vector, so a later addUnknownId may invalidate it.
const WindowRegistry::UnknownId* WindowRegistry::findUnknownId(ZRID id) const {
    for (const UnknownId& unknown : unknownIds) {
        if (unknown.id == id) return &unknown;
    }
    return nullptr;
}

qk::ImmutableString WindowRegistry::findName(ZRID id) const {
    if (const Handle h = getHandle(id); h != kInvalid) return entries[h].name;
    if (const UnknownId* unknown = findUnknownId(id)) return unknown->name;
    return {};
}

void WindowRegistry::addUnknownId(ZRID id, const qk::ImmutableString& name) {
    if (findUnknownId(id) == nullptr) unknownIds.push_back({name, id});
}

// Rebuilt when the number of types differs from the cached one; the initial -1 forces a first
// build even with no types.
const WindowRegistry::Grouped& WindowRegistry::getGroupedHandles() const {
    if (groupedCount == getCount()) return grouped;
    groupedCount = getCount();
    grouped.handles.clear();
    for (int i = 0; i < groupedCount; ++i) grouped.handles.push_back(getHandleAt(i));
    std::stable_sort(grouped.handles.begin(), grouped.handles.end(),
                     [&](Handle a, Handle b) { return entries[a].params.group < entries[b].params.group; });
    grouped.groupStarts.clear();
    for (size_t i = 0; i < grouped.handles.size(); ++i) {
        if (i == 0 || entries[grouped.handles[i]].params.group != entries[grouped.handles[i - 1]].params.group)
            grouped.groupStarts.push_back(int(i));
    }
    // The closing entry lets a group end where the next begins: groups 5, 1, 5 sort to 1, 5, 5
    // with starts 0, 1, 3.
    grouped.groupStarts.push_back(int(grouped.handles.size()));
    return grouped;
}

} // namespace zr
