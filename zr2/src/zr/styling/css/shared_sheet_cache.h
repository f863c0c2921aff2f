#pragma once

#include "qk/string/immutable_string.h"
#include "zr/styling/css/css_parse_info.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zr::css {

class StyleContext;
class StyleSheet;

// Compiled sheets shared between the style contexts of one process: the same
// key, text and import results give one sheet, parsed once. A sheet whose
// parse read a context's own variables is never shared. UI thread only.
class SharedSheetCache {
public:
    struct Image {
        qk::ImmutableString url;
        int target = 0;
        float rasterSize = 0;
    };

    struct Entry {
        qk::ImmutableString key;
        qk::ImmutableString text;
        std::vector<CSSParseImport> imports;
        std::unique_ptr<StyleSheet> sheet;
        int32_t refs = 0;
        std::vector<Image> images;
    };

    SharedSheetCache() = default;
    ~SharedSheetCache();
    SharedSheetCache(const SharedSheetCache&) = delete;
    SharedSheetCache& operator=(const SharedSheetCache&) = delete;

    // False (nothing done) for a null context or an empty text.
    bool install(StyleContext* context, std::string_view key, std::string_view text, int priority,
                 ImportResolver resolver, void* userData);
    Entry* find(std::string_view key, std::string_view text, ImportResolver resolver, void* userData) const;
    void attach(StyleContext* context, const Entry& entry);
    // One reference fewer; at zero the sheet and its entry go. Sheets the
    // cache does not hold are ignored.
    void release(StyleSheet* sheet);
    int32_t refs(const StyleSheet* sheet) const;
    size_t size() const { return entries_.size(); }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace zr::css
