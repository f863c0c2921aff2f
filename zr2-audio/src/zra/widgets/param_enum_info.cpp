/*
 * Answers the property system's enumeration queries from the keyword table that is current at the
 * time of the call. The object holds no data, so one shared instance serves all descriptors, and
 * the same index can name another parameter once a different descriptor becomes current.
 */
#include "zra/widgets/param_enum_info.h"

#include "zra/widgets/param_keywords.h"

namespace zra {

namespace {
// Only the address matters: it is the same for all instances, so they compare as one type.
constexpr char kIdentity = 0;
}

int ParamEnumInfo::count() const {
    return paramEnumTable().count();
}

long long ParamEnumInfo::getValueFromIndex(int i) const {
    // The index is not checked; it must lie between 0 and count() - 1, so a failed look-up's -1
    // must not be passed on.
    return paramEnumTable().values[size_t(i)];
}

std::string_view ParamEnumInfo::getKeywordFromIndex(int i) const {
    return paramEnumTable().keywords[size_t(i)].view();
}

bool ParamEnumInfo::getShowInEditor(int i) const {
    return paramEnumTable().shown[size_t(i)];
}

int ParamEnumInfo::getVisibleCount() const {
    return paramEnumTable().visibleCount();
}

int ParamEnumInfo::getIndexFromValue(long long value) const {
    return paramEnumTable().indexOfValue(value);
}

int ParamEnumInfo::getIndexFromKeyword(std::string_view keyword) const {
    return paramEnumTable().indexOfKeyword(keyword);
}

long long ParamEnumInfo::getValueFromKeyword(std::string_view keyword, long long fallback) const {
    const ParamEnumTable& table = paramEnumTable();
    const int i = table.indexOfKeyword(keyword);
    return i >= 0 ? table.values[size_t(i)] : fallback;
}

std::string_view ParamEnumInfo::getKeywordFromValue(long long value) const {
    const ParamEnumTable& table = paramEnumTable();
    const int i = table.indexOfValue(value);
    // An unknown id gives an empty view. Otherwise the view points into the table's own text.
    return i >= 0 ? table.keywords[size_t(i)].view() : std::string_view();
}

void ParamEnumInfo::toString(long long value, qk::ImmutableString& out, std::string_view) const {
    out = qk::ImmutableString(getKeywordFromValue(value));
}

qk::ImmutableString ParamEnumInfo::getString(long long value, std::string_view) const {
    return qk::ImmutableString(getKeywordFromValue(value));
}

long long ParamEnumInfo::fromString(std::string_view text, long long fallback) const {
    return getValueFromKeyword(text, fallback);
}

void ParamEnumInfo::construct(void* place) const {
    new (place) ParamEnumInfo();
}

void ParamEnumInfo::destruct(void*) const {}

const void* ParamEnumInfo::typeIdentity() const {
    return &kIdentity;
}

const ParamEnumInfo& paramEnumInfo() {
    static const ParamEnumInfo info;
    return info;
}

} // namespace zra
