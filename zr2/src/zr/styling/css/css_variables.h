#pragma once

#include "qk/math/color.h"
#include "zr/styling/css/css_value.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zr::css {

class StyleContext;
class StyleSheet;

// Custom properties and @define-color names of a sheet or a style context,
// keyed by the hash of the whole name. Entries keep their writing order
// until ensureSorted orders them by name; lookups by name go through an
// index of the last entry written for each name, so a parse that defines
// and reads many variables in turn stays linear.
class CSSVariables {
public:
    struct Entry {
        uint32_t nameHash = 0;
        CSSValue value;
        // 1 + the position in sheets() of the sheet that declared the value
        // (a context's table); 0 inside a sheet.
        uint16_t sheetIndex = 0;
        // Media condition word the value was declared under; 0 always.
        uint16_t media = 0;
    };

    void set(uint32_t nameId, CSSValue value, uint16_t media);
    // Stable sort by name; of entries with the same name and media only the
    // last written stays.
    // Logically constant: the order is a cache.
    void ensureSorted() const;
    // The last entry written for a name, or null.
    const Entry* find(uint32_t nameId) const;

    // The fallback of a var() reference, read from the sheet it came from;
    // invalid when there is none.
    CSSValue fallbackOf(CSSValue ref, uint16_t sheetIndex) const;
    // Adds the entries of another table whose names are not here yet; an
    // entry under a media condition joins only while the condition holds
    // for the context.
    void mergeMissingFrom(const CSSVariables& from, const StyleSheet* sheet, const StyleContext& ctx);
    // Replaces var() references by what they lead to; cycles, dead ends and
    // chains longer than 16 become invalid.
    void flatten();

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<const StyleSheet*>& sheets() const { return sheets_; }
    bool holdsReferences() const { return holdsReferences_; }
    void clear();

private:
    mutable std::vector<Entry> entries_;
    std::vector<const StyleSheet*> sheets_;
    mutable std::unordered_map<uint32_t, uint32_t> lastByName_;
    mutable bool sorted_ = true;
    bool holdsReferences_ = false;
};

// Typed reads of a context's variables; a null context means the process's
// default one. The fallback comes back when the name is missing or holds
// another kind of value.
qk::Color varColor(const StyleContext* ctx, uint32_t nameHash, qk::Color fallback);
float varFloat(const StyleContext* ctx, uint32_t nameHash, float fallback);

} // namespace zr::css
