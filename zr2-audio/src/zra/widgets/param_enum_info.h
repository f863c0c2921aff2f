#pragma once

#include "zr/resource/property/enum_info.h"

namespace zra {

// The current keyword table as the property system's run-time enumeration,
// so that a "param" property reads, writes and lists keywords.
class ParamEnumInfo : public zr::VirtualEnumInfoI {
public:
    int count() const override;
    bool isFlags() const override { return false; }
    long long getValueFromIndex(int i) const override;
    std::string_view getKeywordFromIndex(int i) const override;
    bool getShowInEditor(int i) const override;
    int getVisibleCount() const override;
    int getIndexFromValue(long long value) const override;
    int getIndexFromKeyword(std::string_view keyword) const override;
    long long getValueFromKeyword(std::string_view keyword, long long fallback) const override;
    std::string_view getKeywordFromValue(long long value) const override;
    // The property system's code for 64-bit signed values.
    int getUnderlying() const override { return 3; }
    void toString(long long value, qk::ImmutableString& out, std::string_view separator) const override;
    qk::ImmutableString getString(long long value, std::string_view separator) const override;
    long long fromString(std::string_view text, long long fallback) const override;
    void construct(void* place) const override;
    void destruct(void* place) const override;
    const void* typeIdentity() const override;
};

const ParamEnumInfo& paramEnumInfo();

} // namespace zra
