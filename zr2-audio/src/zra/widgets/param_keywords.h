#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

struct PluginDescriptor;

// The keywords resources use for one descriptor's parameters. Entry 0 is
// "none" (value -1); entries 1..N follow the parameter table, each valued
// with the parameter's id.
struct ParamEnumTable {
    std::vector<qk::ImmutableString> keywords;
    std::vector<int64_t> values;
    std::vector<bool> shown;

    int count() const { return int(keywords.size()); }
    int indexOfKeyword(std::string_view keyword) const;
    int indexOfValue(int64_t value) const;
    int visibleCount() const;
};

// A parameter name's keyword: letters and digits kept (lower case), every
// other run of bytes between two kept characters one "-".
std::string paramKeyword(std::string_view name);

// Makes descriptor the current one for keyword look-ups until the scope
// ends; scopes nest. UI thread only.
class ScopedParamDescriptor {
public:
    explicit ScopedParamDescriptor(const PluginDescriptor* descriptor);
    ~ScopedParamDescriptor();
    ScopedParamDescriptor(const ScopedParamDescriptor&) = delete;
    ScopedParamDescriptor& operator=(const ScopedParamDescriptor&) = delete;

private:
    const PluginDescriptor* previous;
};

// The descriptor used when no scope is open.
void setDefaultParamDescriptor(const PluginDescriptor* descriptor);
const PluginDescriptor* currentParamDescriptor();

// The descriptor's table, built on first request and kept.
const ParamEnumTable& paramEnumTableFor(const PluginDescriptor& descriptor);
// The current descriptor's table, else the default's, else one with only "none".
const ParamEnumTable& paramEnumTable();

// The id of the parameter with exactly that keyword, or -1 ("none" too).
int64_t paramIdFromKeyword(const PluginDescriptor& descriptor, std::string_view keyword);
// The table position of the first parameter with that id, or -1.
int paramIndexFromId(const PluginDescriptor& descriptor, int64_t id);

} // namespace zra
