#pragma once

#include "qk/string/immutable_string.h"

namespace zr {

class ItemSource;

// The highlight term a list view pushes while painting its rows: its own
// override, else the filter text of a filtering source.
class ItemHighlightContext {
public:
    bool setOverride(const qk::ImmutableString& text);
    // True when a term was pushed; pass the result to pop.
    bool push(ItemSource* source);
    static void pop(bool pushed);

    const qk::ImmutableString& getTerm() const { return term; }
    int getGeneration() const { return generation; }

private:
    qk::ImmutableString term;
    qk::ImmutableString overrideTerm;
    int generation = 0;
};

} // namespace zr
