#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace zr {

// One entry of an enum's keyword table.
struct EnumInfoEntry {
    enum Flags : uint64_t {
        Hidden = 0x01,      // editors do not offer it
        NeverWritten = 0x02, // accepted when reading, never produced
        WrittenSecond = 0x04,
        WrittenFirst = 0x08,
        NotRead = 0x10,
    };
    uint64_t flags;
    int64_t value;
    std::string_view keyword;
};

// The keyword table of E, specialised next to each enum:
//   template <> struct EnumInfoDef<E> {
//       static constexpr EnumInfoEntry kInfo[] = {...};
//       static constexpr bool kIsFlags = false;
//       static constexpr int kUnderlying = 6;
//   };
template <class E> struct EnumInfoDef;

template <class E>
concept HasEnumInfo = requires { EnumInfoDef<E>::kInfo; };

// Keyword tables as plain spans, the form both the static and the run-time
// look-ups share.
struct EnumTable {
    const EnumInfoEntry* entries;
    int count;
    bool isFlags;

    int indexFromValue(long long value) const;
    int indexFromKeyword(std::string_view keyword) const;
    std::string_view keywordFromValue(long long value) const;
    // A single keyword, or for flag sets words joined by spaces; found tells
    // whether any word matched.
    long long fromString(std::string_view text, long long fallback, bool& found) const;
    // The keyword, or for flag sets the words of the set bits joined by
    // separator (an empty text for 0).
    void toString(long long value, qk::ImmutableString& out, std::string_view separator) const;
    int visibleCount() const;
};

template <class E> constexpr EnumTable enumTableOf() {
    return EnumTable{EnumInfoDef<E>::kInfo, int(std::size(EnumInfoDef<E>::kInfo)), EnumInfoDef<E>::kIsFlags};
}

// Look-ups between values, keywords and positions of E.
template <class E> struct EnumInfo {
    static int getIndexFromValue(E value) { return enumTableOf<E>().indexFromValue((long long)value); }
    static int getIndexFromKeyword(std::string_view keyword) { return enumTableOf<E>().indexFromKeyword(keyword); }
    static std::string_view getKeywordFromValue(E value) {
        return enumTableOf<E>().keywordFromValue((long long)value);
    }
    static void toString(E value, qk::ImmutableString& out, std::string_view separator) {
        enumTableOf<E>().toString((long long)value, out, separator);
    }
    static E fromString(std::string_view text, E fallback, bool& found) {
        return E(enumTableOf<E>().fromString(text, (long long)fallback, found));
    }
};

// The same look-ups for code that does not know the enum type.
class VirtualEnumInfoI {
public:
    virtual ~VirtualEnumInfoI() = default;
    virtual int count() const = 0;
    virtual bool isFlags() const = 0;
    virtual long long getValueFromIndex(int i) const = 0;
    virtual std::string_view getKeywordFromIndex(int i) const = 0;
    virtual bool getShowInEditor(int i) const = 0;
    virtual int getVisibleCount() const = 0;
    virtual int getIndexFromValue(long long value) const = 0;
    virtual int getIndexFromKeyword(std::string_view keyword) const = 0;
    virtual long long getValueFromKeyword(std::string_view keyword, long long fallback) const = 0;
    virtual std::string_view getKeywordFromValue(long long value) const = 0;
    virtual int getUnderlying() const = 0;
    virtual void toString(long long value, qk::ImmutableString& out, std::string_view separator) const = 0;
    virtual qk::ImmutableString getString(long long value, std::string_view separator) const = 0;
    virtual long long fromString(std::string_view text, long long fallback) const = 0;
    virtual void construct(void* place) const = 0;
    virtual void destruct(void* place) const = 0;
    virtual const void* typeIdentity() const = 0;
};

template <class E> class VirtualEnumInfoT : public VirtualEnumInfoI {
public:
    static const VirtualEnumInfoT& instance() {
        static const VirtualEnumInfoT info;
        return info;
    }

    int count() const override { return table().count; }
    bool isFlags() const override { return table().isFlags; }
    long long getValueFromIndex(int i) const override { return narrow(table().entries[i].value); }
    std::string_view getKeywordFromIndex(int i) const override { return table().entries[i].keyword; }
    bool getShowInEditor(int i) const override { return (table().entries[i].flags & EnumInfoEntry::Hidden) == 0; }
    int getVisibleCount() const override { return table().visibleCount(); }
    int getIndexFromValue(long long value) const override { return table().indexFromValue(narrow(value)); }
    int getIndexFromKeyword(std::string_view keyword) const override { return table().indexFromKeyword(keyword); }
    long long getValueFromKeyword(std::string_view keyword, long long fallback) const override {
        int i = table().indexFromKeyword(keyword);
        return narrow(i >= 0 ? table().entries[i].value : fallback);
    }
    std::string_view getKeywordFromValue(long long value) const override {
        return table().keywordFromValue(narrow(value));
    }
    int getUnderlying() const override { return EnumInfoDef<E>::kUnderlying; }
    void toString(long long value, qk::ImmutableString& out, std::string_view separator) const override {
        table().toString(narrow(value), out, separator);
    }
    qk::ImmutableString getString(long long value, std::string_view separator) const override {
        qk::ImmutableString out;
        table().toString(narrow(value), out, separator);
        return out;
    }
    long long fromString(std::string_view text, long long fallback) const override {
        bool found = false;
        return narrow(table().fromString(text, narrow(fallback), found));
    }
    void construct(void* place) const override { new (place) VirtualEnumInfoT(); }
    void destruct(void*) const override {}
    const void* typeIdentity() const override { return &kIdentity; }

private:
    static constexpr EnumTable table() { return enumTableOf<E>(); }
    // Values travel as 64 bits but mean what E's width holds: the low bits,
    // widened back by E's signedness (for an 8-bit enum 256 is 0).
    static long long narrow(long long value) {
        if constexpr (std::is_enum_v<E>)
            return (long long)static_cast<std::underlying_type_t<E>>(value);
        else
            return value;
    }
    static constexpr char kIdentity = 0;
};

} // namespace zr
