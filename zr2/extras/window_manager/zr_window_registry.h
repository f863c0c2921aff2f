#pragma once

#include "qk/container/function.h"
#include "qk/container/handle_hash_map_alloc.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class ZRWindow;

struct WndowRegistrationParams {
    enum Flags : uint32_t {
        // Such windows are not recorded when the dock is saved as a set.
        SkipInWindowSet = 1,
        // A closed window is hidden and shown again instead of deleted.
        KeepAlive = 2,
    };
    uint64_t group = 0;
    uint32_t flags = 0;
    int32_t maxInstances = 0; // 0: no limit
};

// The window types an application offers, by name. A type's id is the hash
// of its name; ids met in window sets without a registered type keep their
// names here so that the sets write back unchanged.
class WindowRegistry {
public:
    using Handle = uint16_t;
    using WindowTypeId = const void*;
    using Factory = qk::Function<ZRWindow*()>;
    static constexpr Handle kInvalid = 0xFFFF;
    static constexpr int kMaxTypes = 64;

    struct Entry {
        qk::ImmutableString name;
        Factory factory;
        WndowRegistrationParams params;
        ZRID id = 0;
    };

    struct UnknownId {
        qk::ImmutableString name;
        ZRID id = 0;
    };

    Handle registerInternal(std::string_view name, const Factory& factory, WindowTypeId typeId,
                            const WndowRegistrationParams& params);

    Handle findHandle(WindowTypeId typeId) const;
    // The handle registered under the id, or kInvalid.
    Handle getHandle(ZRID id) const { return idMap.find(id); }
    bool isRegistered(ZRID id) const { return getHandle(id) != kInvalid; }
    bool isValidHandle(Handle h) const { return h < kMaxTypes && idMap.getHandles().isValid(h); }
    const Entry& getEntry(Handle h) const { return entries[h]; }
    int getCount() const { return idMap.getHandles().getSize(); }
    // The registered handles in registration order.
    Handle getHandleAt(int position) const { return idMap.getHandles().getLiveHandle(uint16_t(position)); }

    const UnknownId* findUnknownId(ZRID id) const;
    qk::ImmutableString findName(ZRID id) const;
    void addUnknownId(ZRID id, const qk::ImmutableString& name);

    // The handles ordered by group (stable), and where each group starts,
    // closed by the handle count.
    struct Grouped {
        std::vector<Handle> handles;
        std::vector<int> groupStarts;
    };
    const Grouped& getGroupedHandles() const;

private:
    Entry entries[kMaxTypes];
    WindowTypeId typeKeys[kMaxTypes] = {};
    qk::HandleHashMapAllocT<kMaxTypes, uint32_t> idMap;
    std::vector<UnknownId> unknownIds;
    mutable Grouped grouped;
    mutable int groupedCount = -1;
};

} // namespace zr
