#pragma once

#include "zr/styling/css/css_value.h"

#include <cstdint>
#include <vector>

namespace zr::css {

// Custom properties and @define-color names of a sheet or a style context,
// sorted by name on demand so that lookups can bisect.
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
    // The last entry written for a name, or null. Sorts first when needed.
    const Entry* find(uint32_t nameId);

    const std::vector<Entry>& entries() const { return entries_; }
    bool holdsReferences() const { return holdsReferences_; }
    void clear();

private:
    std::vector<Entry> entries_;
    bool sorted_ = true;
    bool holdsReferences_ = false;
};

} // namespace zr::css
