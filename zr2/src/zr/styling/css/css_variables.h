#pragma once

#include "zr/styling/css/css_value.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zr::css {

// Custom properties and @define-color names of a sheet or a style context.
// Entries keep their writing order until ensureSorted orders them by name
// for bisection; lookups by name go through an index of the last entry
// written for each name, so a parse that defines and reads many variables
// in turn stays linear.
class CSSVariables {
public:
    struct Entry {
        uint32_t name = 0;
        CSSValue value;
        // Which sheet of a style context wrote the entry (counted from 1);
        // always 0 inside a sheet.
        uint16_t source = 0;
        uint16_t media = 0;
    };

    void set(uint32_t nameId, CSSValue value, uint16_t media);
    // Stable sort by name; of entries with the same name and media only the
    // last written stays.
    void ensureSorted();
    // The last entry written for a name, or null.
    const Entry* find(uint32_t nameId) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool holdsReferences() const { return holdsReferences_; }
    void clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<uint32_t, uint32_t> lastByName_;
    bool sorted_ = true;
    bool holdsReferences_ = false;
};

} // namespace zr::css
