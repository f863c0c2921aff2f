/*
 * Picks the highlight term for one paint and pushes it with a generation number onto the shared
 * stack; push's result tells pop whether there is an entry to remove, so the two calls must stay
 * paired.
 */
#include "zr/list/item_highlight_context.h"

#include "zr/model/proxy_source_filter_sort.h"
#include "zr/runtime/context_highlight_source.h"

namespace zr {

bool ItemHighlightContext::setOverride(const qk::ImmutableString& text) {
    if (text.view() == overrideTerm.view()) return false;
    overrideTerm = text;
    return true;
}

bool ItemHighlightContext::push(ItemSource* source) {
    qk::ImmutableString candidate;
    if (!overrideTerm.empty()) {
        candidate = overrideTerm;
    } else if (auto* proxy = typedCast<ProxySourceFilterSort>(source); proxy != nullptr) {
        candidate = proxy->getFilterString();
    }
    if (candidate.empty()) {
        term = {};
        return false;
    }
    // "ab", then nothing, then "ab" raises the generation twice, because the empty step cleared
    // the term.
    if (candidate.view() != term.view()) {
        term = candidate;
        ++generation;
    }
    ContextHighlightSource::contextState().push_back({term, generation});
    return true;
}

void ItemHighlightContext::pop(bool pushed) {
    auto& stack = ContextHighlightSource::contextState();
    if (pushed && !stack.empty()) stack.pop_back();
}

} // namespace zr
