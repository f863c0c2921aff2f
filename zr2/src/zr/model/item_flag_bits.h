#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

enum class ItemCheckKind : uint8_t { None = 0, Checkmark = 1, Radio = 2 };

template <> struct EnumInfoDef<ItemCheckKind> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "checkmark"}, {0, 2, "radio"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// The state bits string and menu items share, with their accessors. The
// values are the row flags sources report.
struct ItemFlagBits {
    enum Flags : uint32_t {
        NotSelectable = 0x01,
        Separator = 0x02,
        Checked = 0x04,
        Checkable = 0x08,
        Radio = 0x10,
        Disabled = 0x20,
        Hidden = 0x40,
        NoValueChange = 0x80,
    };

    bool getFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }
    void setIsSelectable(bool on) { setFlag(NotSelectable, !on); }
    bool isSelectable() const { return !getFlag(NotSelectable); }
    void setIsChecked(bool on) { setFlag(Checked, on); }
    bool isChecked() const { return getFlag(Checked); }
    void setIsDisabled(bool on) { setFlag(Disabled, on); }
    bool isDisabled() const { return getFlag(Disabled); }
    // A radio mark is a check mark of the radio shape: both bits are set.
    ItemCheckKind getCheckKind() const {
        if (!getFlag(Checkable)) return ItemCheckKind::None;
        return getFlag(Radio) ? ItemCheckKind::Radio : ItemCheckKind::Checkmark;
    }
    void setCheckKind(ItemCheckKind kind) {
        setFlag(Checkable, kind == ItemCheckKind::Checkmark || kind == ItemCheckKind::Radio);
        setFlag(Radio, kind == ItemCheckKind::Radio);
    }

    uint32_t flags = 0;
};

} // namespace zr
