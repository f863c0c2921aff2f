/*
 * Parses a sheet text once and lets several style contexts use the result. install asks find for a
 * fitting entry: a hit gains a reference and has its images replayed by attach, while a miss
 * parses the text and stores a new entry, unless the result depends on the context. Each reference
 * install takes is matched by a record in the context, which gives it back through release.
 */
#include "zr/styling/css/shared_sheet_cache.h"

#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <unordered_set>

namespace zr::css {

SharedSheetCache::~SharedSheetCache() = default;

// Runs the resolver again for the stored imports, so a changed import misses even when key and
// text are equal. The returned pointer survives growth of entries_, because each entry is its own
// heap object.
SharedSheetCache::Entry* SharedSheetCache::find(std::string_view key, std::string_view text,
                                                ImportResolver resolver, void* userData) const {
    for (const auto& entry : entries_) {
        if (entry->key.view() != key || entry->text.view() != text) continue;
        bool importsMatch = true;
        for (const CSSParseImport& import : entry->imports) {
            if (resolver == nullptr) {
                // With no resolver, an entry fits only if its imports were unresolved and empty as
                // well.
                importsMatch = !import.resolved && import.text.empty();
            } else {
                qk::ImmutableString fresh;
                const bool resolved = resolver(userData, import.url.view(), fresh);
                importsMatch = resolved == import.resolved && fresh.view() == import.text.view();
            }
            if (!importsMatch) break;
        }
        if (importsMatch) return entry.get();
    }
    return nullptr;
}

// Registers all images with their targets and raster sizes before the first load starts.
void SharedSheetCache::attach(StyleContext* context, const Entry& entry) {
    for (const Image& image : entry.images) {
        context->registerImage(image.url.view(), image.url.view(), image.target, false, true);
        if (image.rasterSize > 0)
            context->setBackgroundImageRasterSize(cssId(image.url.view()), image.rasterSize);
    }
    for (const Image& image : entry.images)
        context->loadRegisteredImage(cssId(image.url.view()));
}

bool SharedSheetCache::install(StyleContext* context, std::string_view key, std::string_view text,
                               int priority, ImportResolver resolver, void* userData) {
    if (context == nullptr || text.empty()) return false;
    if (Entry* hit = find(key, text, resolver, userData)) {
        // A repeat install into the same context takes no second reference and keeps the priority
        // given first.
        if (context->hasSharedProvider(hit->sheet.get())) return true;
        ++hit->refs;
        attach(context, *hit);
        context->addSharedProvider(hit->sheet.get(), priority, this);
        return true;
    }
    auto sheet = std::make_unique<StyleSheet>();
    CSSParseInfo info;
    CSSParser::parse(text, *sheet, context, resolver, userData, false, &info);
    // The context becomes the owner of this sheet, and no entry is stored.
    if (info.usesContextVariables) {
        context->addProvider(sheet.release(), priority, true);
        return true;
    }
    auto entry = std::make_unique<Entry>();
    entry->key = qk::ImmutableString(key);
    entry->text = qk::ImmutableString(text);
    entry->imports = std::move(info.imports);
    entry->sheet = std::move(sheet);
    entry->refs = 1;
    // The views point into info.urls, which outlives the set.
    std::unordered_set<std::string_view> listed;
    for (const qk::ImmutableString& url : info.urls) {
        if (!listed.insert(url.view()).second) continue;
        const uint32_t id = cssId(url.view());
        entry->images.push_back({url, context->getImageTarget(id), context->getImageRasterSize(id)});
    }
    StyleSheet* shared = entry->sheet.get();
    entries_.push_back(std::move(entry));
    context->addSharedProvider(shared, priority, this);
    return true;
}

void SharedSheetCache::release(StyleSheet* sheet) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->sheet.get() != sheet) continue;
        if (--entries_[i]->refs <= 0) {
            // Moving the last entry into the gap avoids shifting; the order of entries carries no
            // meaning.
            std::swap(entries_[i], entries_.back());
            entries_.pop_back();
        }
        return;
    }
}

int32_t SharedSheetCache::refs(const StyleSheet* sheet) const {
    for (const auto& entry : entries_)
        if (entry->sheet.get() == sheet) return entry->refs;
    return 0;
}

} // namespace zr::css
