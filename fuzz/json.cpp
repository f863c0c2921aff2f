// Feeds arbitrary text to the JSON reader and walks everything it finds.
// Every span must stay inside the text and every conversion inside its
// buffer; the sanitizers catch reads past the exact-size copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "qk/string/json.h"

namespace {

// Holds the bounds of the current input, set before parsing, so that checkSpan can test a value at
// any depth. visit recurses from the parsed root through array elements and two member lookups,
// and aborts when a span, length or count disagrees.
const char* gBegin;
const char* gEnd;

void checkSpan(const qk::JsonValue& v) {
    if (v.kind == qk::JsonValue::kNone) {
        if (v.begin || v.end) abort();
        return;
    }
    if (v.begin < gBegin || v.end > gEnd || v.begin > v.end) abort();
}

void visit(const qk::JsonValue& v, int depth) {
    checkSpan(v);
    char text[64];
    // The capacity cycles from 1 to 9 with depth: depth 8 gives 9, depth 9 gives 1. A result n
    // must leave room for the terminator at text[n].
    const int n = qk::Json::toString(v, text, static_cast<int>(depth % 9) + 1);
    if (n >= 0 && (n >= static_cast<int>(depth % 9) + 1 || text[n] != '\0')) abort();
    char large[256];
    qk::Json::toString(v, large, sizeof large);
    (void)qk::Json::toNumber(v, 0);
    (void)qk::Json::toBool(v, false);
    (void)qk::Json::stringEquals(v, "a");
    float floats[4];
    int ints[4];
    if (qk::Json::readFloats(v, floats, 4) > 4 || qk::Json::readInts(v, ints, 4) > 4) abort();
    // Bounds the recursion: a value at depth 33 is still checked, but not entered.
    if (depth > 32) return;

    const int count = qk::Json::count(v);
    if (v.kind == qk::JsonValue::kArray) {
        int seen = 0;
        qk::JsonValue e;
        for (bool more = qk::Json::firstElement(v, e); more; more = qk::Json::nextElement(v, e)) {
            visit(e, depth + 1);
            ++seen;
        }
        if (seen != count) abort();
        // One past the last index: the result must be an empty kNone or still lie inside the text.
        checkSpan(qk::Json::element(v, count));
    } else if (v.kind == qk::JsonValue::kObject) {
        visit(qk::Json::member(v, "a"), depth + 1);
        visit(qk::Json::member(v, ""), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No terminator is added, so a read at gEnd leaves the allocation unless the input is empty.
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    if (size) memcpy(copy.get(), data, size);
    gBegin = copy.get();
    gEnd = copy.get() + size;
    visit(qk::Json::parse(copy.get(), size), 0);
    (void)qk::skipValue(gBegin, gEnd);
    (void)qk::parseNumberSpan(gBegin, gEnd);
    return 0;
}
