/*
 * Parses transition and animation values into lists of specs that the sheet stores, while the
 * declarations hold only a list index. A shorthand builds complete entries, one comma-separated
 * part at a time, and points all its longhands at one list. A longhand builds a list of its own in
 * which just the member it stands for is filled in. A var() is resolved while parsing; if its
 * value does not fit, the rest is drained and an empty list is stored instead. An unknown easing
 * word in a longhand is stricter: it reports an error and adds no declaration at all.
 */
#include "qk/math/saturate.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/easing_keywords.h"
#include "zr/styling/css/parse_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// transition and animation, their longhands, into lists of specs stored in
// the sheet; every longhand a declaration sets refers to the list.

namespace zr::css {

namespace {

// Limit on the entries of a transition longhand's list.
constexpr size_t kMaxTransitionEntries = 255;
constexpr PropertyID kTransitionIds[4] = {kTransitionProperty, kTransitionDuration, kTransitionTimingFunction,
                                          kTransitionDelay};
constexpr PropertyID kAnimationIds[8] = {
    kAnimationName,           kAnimationDuration,  kAnimationTimingFunction, kAnimationDelay,
    kAnimationIterationCount, kAnimationDirection, kAnimationFillMode,       kAnimationPlayState};

// Milliseconds: the unit "s" is seconds, any other unit (or none) is taken
// as milliseconds.
int32_t timeMs(const Token& t) {
    const std::string_view unit = trailingLetters(t.view());
    // "0.25s" gives 250 and "250ms" gives 250. The product is formed in double and saturated, so a
    // huge time ends at the int limit instead of overflowing.
    const double ms = equalsIgnoreCase(unit, "s") ? double(t.number) * 1000.0 : double(t.number);
    return qk::saturateToInt(ms);
}

// No unit is looked at, so the value has to be in milliseconds already. Callers check isNumeric()
// first.
int32_t timeMs(const CSSValue& v) {
    return v.kind == ValueKind::Integer ? v.asInt() : qk::saturateToInt(double(v.asFloat()));
}

// Fixed point with 8 fraction bits, rounded to nearest: 2.5 becomes 640. Zero, negative numbers
// and NaN give 0, which is why the test is written as a negation.
uint32_t iterationCount(float n) {
    if (!(n > 0)) return 0;
    // The cap is applied in double, before the cast, since converting a value out of range to
    // uint32_t is undefined.
    const double fixed = std::min(double(n) * 256.0 + 0.5, 4294967294.0);
    return uint32_t(fixed);
}

// Lets the animation shorthand tell a time from a dimension with some other unit, which it reads
// as an iteration count.
bool isSecondsOrMs(const Token& t) {
    const std::string_view unit = trailingLetters(t.view());
    return equalsIgnoreCase(unit, "s") || equalsIgnoreCase(unit, "ms");
}

// The position found is what the spec stores, so the order of the keyword tables matters and must
// agree with the numbers the animation shorthand writes directly, such as 3 for "both". The
// comparison is case-sensitive.
template <size_t N> int indexOfExact(std::string_view word, const std::array<std::string_view, N>& list) {
    for (size_t i = 0; i < N; ++i)
        if (word == list[i]) return int(i);
    return -1;
}

// Applies a resolved var() value to an animation entry; false when the
// value means nothing here.
bool applyAnimIdentValue(const CSSValue& v, AnimationSpec& spec) {
    // Keywords are tried before the name, so a word with a fixed meaning does not end up as an
    // animation name. When nothing fits, the spec is left untouched.
    if (auto w = matchIdentValue(v, kEasingKeywords); !w.empty()) {
        applyEasingKeyword(spec, w);
    } else if (!matchIdentValue(v, std::array<std::string_view, 1>{"infinite"}).empty()) {
        spec.iterationCount = kInfiniteIterations;
    } else if (auto d = matchIdentValue(v, kAnimDirectionKeywords); !d.empty()) {
        spec.direction = uint8_t(indexOfExact(d, kAnimDirectionKeywords));
    } else if (auto f = matchIdentValue(v, kAnimFillModeKeywords); !f.empty()) {
        spec.fillMode = uint8_t(indexOfExact(f, kAnimFillModeKeywords));
    } else if (auto p = matchIdentValue(v, kPlayStateKeywords); !p.empty()) {
        spec.playState = p == "paused" ? 1 : 0;
    } else if (v.kind == ValueKind::Name && !isReservedAnimationNameValue(v)) {
        spec.name = v.payload;
    } else if (v.isKeyword(kKwNone)) {
        spec.name = 0;
    } else {
        return false;
    }
    return true;
}

// The time a token stands for, or for "-" followed by a number, the negated
// one; false when the tokens are no time.
template <class Next, class Peek> bool readSignedTime(Next next, Peek peek, int32_t& ms) {
    if (isNumberLike(peek())) {
        ms = timeMs(next());
        return true;
    }
    if (peek().kind != TokenType::Minus) return false;
    // Taken before the number is checked, so "-" followed by something else still moves the caller
    // on.
    next();
    if (!isNumberLike(peek())) return false;
    // Negated in 64 bits: the most negative time has no positive twin.
    ms = int32_t(std::min<int64_t>(-int64_t(timeMs(next())), INT32_MAX));
    return true;
}

} // namespace

// Adds one list and gives every id the same index; each longhand is expected to read its own
// member from the shared entries.
bool CSSParser::storeTransitions(std::span<const TransitionSpec> list,
                                 std::initializer_list<PropertyID> ids) {
    const uint16_t index = sheet_.addTransitionList(list);
    for (PropertyID id : ids)
        addDecl(id, CSSValue::integer(index));
    return finishDeclaration();
}

// The same scheme as storeTransitions, for animation specs.
bool CSSParser::storeAnimations(std::span<const AnimationSpec> list, std::initializer_list<PropertyID> ids) {
    const uint16_t index = sheet_.addAnimationList(list);
    for (PropertyID id : ids)
        addDecl(id, CSSValue::integer(index));
    return finishDeclaration();
}

// Reads one entry per comma-separated part; within a part the words may come in any order, apart
// from the two times. "opacity 0.2s 0.1s" gives one entry with duration 200 and delay 100.
bool CSSParser::parseTransitionShorthand() {
    const auto allIds = {kTransitionProperty, kTransitionDuration, kTransitionTimingFunction,
                         kTransitionDelay};
    if (consumeInherit()) {
        for (PropertyID id : kTransitionIds)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    // Only a leading "none" empties the list; inside a part the word is passed over.
    if (peek().isIdent("none")) {
        next();
        return storeTransitions({}, allIds);
    }
    qk::SmallVector<TransitionSpec, 4> list;
    while (!peek().isValueEnd()) {
        TransitionSpec entry;
        bool propertyGiven = false, timeGiven = false, invalid = false;
        int times = 0;
        // Set when the name stands for several properties. Expansion waits until the part is read,
        // because times and easing may follow the name.
        const TransitionShorthand* group = nullptr;
        // The first time is the duration, the next the delay; a third would replace the delay.
        auto addTime = [&](int32_t ms) {
            (times++ == 0 ? entry.durationMs : entry.delayMs) = ms;
            timeGiven = true;
        };
        // Returns false for an unknown name and changes nothing, which lets the caller decide
        // whether the part is lost.
        auto setProperty = [&](std::string_view name) {
            if (const TransitionShorthand* g = findTransitionShorthand(name)) {
                group = g;
                propertyGiven = true;
            } else if (PropertyID id = lookupProperty(name); id != kPropertyCount) {
                entry.property = id;
                propertyGiven = true;
            } else if (equalsIgnoreCase(name, "all")) {
                entry.property = kAll;
                propertyGiven = true;
            } else {
                return false;
            }
            return true;
        };
        while (!peek().isValueEnd() && !peekIs(TokenType::Comma)) {
            const Token t = next();
            if (isNumberLike(t)) {
                addTime(timeMs(t));
            } else if (t.kind == TokenType::Ident) {
                const std::string_view word = t.view();
                // Easing words are tried before property names. An unknown word spoils the part
                // only when no property came before it: "bogus 1s" is dropped, "opacity bogus 1s"
                // stays.
                if (isEasingKeyword(word))
                    applyEasingKeyword(entry, word);
                else if (t.isIdent("none"))
                    continue;
                else if (!setProperty(word) && !propertyGiven)
                    invalid = true;
            } else if (t.isFunction("steps") || t.isFunction("cubic-bezier")) {
                const bool ok =
                    t.isFunction("steps") ? parseStepsArgs(tok_, entry) : parseCubicBezierArgs(tok_, entry);
                // A failed read can stop in the middle of the arguments; skipping the rest keeps
                // them from being taken as words of this part. The entry itself is not discarded.
                if (!ok) skipToCloseParen();
            } else if (isVarFunction(t)) {
                const CSSValue v = resolveVarEager(parseFunctionValue(t.view()));
                if (v.isNumeric()) {
                    // A numeric variable counts as a time in turn, just like a literal one.
                    addTime(timeMs(v));
                } else if (auto easing = matchIdentValue(v, kEasingKeywords); !easing.empty()) {
                    applyEasingKeyword(entry, easing);
                } else if (auto name = transitionPropertyName(v); !name.empty()) {
                    setProperty(name);
                } else {
                    // A variable that is no time, easing or property voids the whole declaration,
                    // including the parts already read.
                    drainValue();
                    return storeTransitions({}, allIds);
                }
            } else if (t.kind == TokenType::Function) {
                skipToCloseParen();
            }
        }
        // An invalid part is left out on its own; its neighbours are kept.
        if (!invalid) {
            if (group != nullptr) {
                // A group of four properties becomes four entries with the same times and easing.
                for (uint8_t i = 0; i < group->count; ++i) {
                    entry.property = group->ids[i];
                    list.push_back(entry);
                }
            } else if (propertyGiven || timeGiven) {
                list.push_back(entry);
            }
        }
        if (!peekIs(TokenType::Comma)) break;
        // After a trailing comma the outer loop ends at once, so no empty entry is added.
        next();
    }
    return storeTransitions({list.data(), list.size()}, allIds);
}

// Fills one member per entry and leaves the others at their defaults. Only the given id refers to
// the resulting list, so the other longhands keep theirs.
bool CSSParser::parseTransitionLonghand(PropertyID id) {
    if (consumeInherit()) {
        addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    // "none" is stored as kNoIndex, without adding a list to the sheet.
    if (id == kTransitionProperty && peek().isIdent("none")) {
        next();
        addDecl(id, CSSValue::integer(kNoIndex));
        return finishDeclaration();
    }
    qk::SmallVector<TransitionSpec, 4> list;
    bool errored = false;
    // A value beyond the cap changes the last entry instead of adding one.
    auto entry = [&list]() -> TransitionSpec& {
        if (list.size() < kMaxTransitionEntries) list.push_back(defaultTransitionSpec());
        return list.back();
    };
    // A group name adds one entry per property in it; an unknown name adds none.
    auto addProperty = [&](std::string_view name) {
        if (equalsIgnoreCase(name, "all")) {
            entry().property = kAll;
        } else if (const TransitionShorthand* g = findTransitionShorthand(name)) {
            for (uint8_t i = 0; i < g->count; ++i)
                entry().property = g->ids[i];
        } else if (PropertyID p = lookupProperty(name); p != kPropertyCount) {
            entry().property = p;
        }
    };
    // Ends the declaration after a variable that does not fit. The remaining tokens are drained
    // first so that parsing resumes behind this value; after an earlier error no list is stored.
    auto giveUp = [&]() {
        drainValue();
        if (errored) return finishDeclaration();
        return storeTransitions({}, {id});
    };
    while (!peek().isValueEnd()) {
        const Token t = next();
        // Commas only separate here: two in a row add nothing, and values without one between them
        // still become separate entries.
        if (t.kind == TokenType::Comma) continue;
        if (isVarFunction(t)) {
            const CSSValue v = resolveVarEager(parseFunctionValue(t.view()));
            if (id == kTransitionProperty) {
                auto name = transitionPropertyName(v);
                if (name.empty()) return giveUp();
                addProperty(name);
            } else if (id == kTransitionTimingFunction) {
                auto easing = matchIdentValue(v, kEasingKeywords);
                if (easing.empty()) return giveUp();
                applyEasingKeyword(entry(), easing);
            } else {
                if (!v.isNumeric()) return giveUp();
                (id == kTransitionDuration ? entry().durationMs : entry().delayMs) = timeMs(v);
            }
            continue;
        }
        switch (id) {
        case kTransitionProperty:
            if (t.kind == TokenType::Ident) addProperty(t.view());
            break;
        case kTransitionDuration:
        case kTransitionDelay:
            // The conditional evaluates a single branch, so entry() runs once and one value adds
            // one entry.
            if (isNumberLike(t))
                (id == kTransitionDuration ? entry().durationMs : entry().delayMs) = timeMs(t);
            break;
        default:
            if (t.kind == TokenType::Ident) {
                if (isEasingKeyword(t.view())) {
                    applyEasingKeyword(entry(), t.view());
                } else {
                    // Reading goes on after the error to use up the value; the flag then keeps the
                    // list from being stored.
                    error("Unknown transition-timing-function keyword");
                    errored = true;
                }
            } else if (t.kind == TokenType::Function) {
                // The reference holds only until entry() is called again, since growing the list
                // can move its elements. An unknown function keeps this entry too, with the
                // default easing.
                TransitionSpec& e = entry();
                bool ok = false;
                if (t.isFunction("steps")) ok = parseStepsArgs(tok_, e);
                if (t.isFunction("cubic-bezier")) ok = parseCubicBezierArgs(tok_, e);
                if (!ok) skipToCloseParen();
            }
            break;
        }
    }
    // Finishes without a declaration, so the bad value overrides nothing.
    if (errored) return finishDeclaration();
    return storeTransitions({list.data(), list.size()}, {id});
}

// Reads one entry per comma-separated part and sorts the words by what they match. "fade 2s 1s 3
// both" gives the name fade, duration 2000, delay 1000, iteration count 768 (3 in fixed point) and
// fill mode 3.
bool CSSParser::parseAnimationShorthand() {
    const auto allIds = {kAnimationName,     kAnimationDuration,       kAnimationTimingFunction,
                         kAnimationDelay,    kAnimationIterationCount, kAnimationDirection,
                         kAnimationFillMode, kAnimationPlayState};
    if (consumeInherit()) {
        for (PropertyID id : kAnimationIds)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    if (peek().isIdent("none")) {
        next();
        return storeAnimations({}, allIds);
    }
    qk::SmallVector<AnimationSpec, 2> list;
    while (!peek().isValueEnd()) {
        AnimationSpec entry;
        int times = 0;
        // A negative duration becomes 0, but a negative delay is kept.
        auto addTime = [&](int32_t ms) {
            if (times++ == 0)
                entry.durationMs = std::max(ms, 0);
            else
                entry.delayMs = ms;
        };
        while (!peek().isValueEnd() && !peekIs(TokenType::Comma)) {
            // Only peeked at, because readSignedTime has to see the "-" itself.
            const Token t = peek();
            if (t.kind == TokenType::Minus) {
                int32_t ms = 0;
                if (readSignedTime([this] { return next(); }, [this]() -> const Token& { return peek(); },
                                   ms))
                    addTime(ms);
                // Safe to loop even when no time was read: the "-" has been taken by then.
                continue;
            }
            next();
            if (t.kind == TokenType::Ident) {
                const std::string_view w = t.view();
                // The tests go from fixed words to free ones, and the name comes last. A plain
                // "none" is taken as the fill mode and does not clear a name given earlier in the
                // part; of several free words the last one becomes the name.
                if (isEasingKeyword(w))
                    applyEasingKeyword(entry, w);
                else if (w == "none" || w == "both")
                    entry.fillMode = w == "both" ? 3 : 0;
                else if (w == "normal")
                    entry.direction = 0;
                else if (w == "reverse")
                    entry.direction = 1;
                else if (t.isIdent("infinite"))
                    entry.iterationCount = kInfiniteIterations;
                else if (w == "forwards")
                    entry.fillMode = 1;
                else if (w == "alternate")
                    entry.direction = 2;
                else if (w == "backwards")
                    entry.fillMode = 2;
                else if (w == "alternate-reverse")
                    entry.direction = 3;
                else if (t.isIdent("paused") || t.isIdent("running"))
                    entry.playState = t.isIdent("paused") ? 1 : 0;
                else if (t.isIdent("none"))
                    entry.name = 0;
                else if (!isReservedAnimationName(w))
                    entry.name = cssId(w);
            } else if (t.kind == TokenType::Number) {
                // A bare number is an iteration count, so "0" without a unit does not set a time.
                entry.iterationCount = iterationCount(t.number);
            } else if (t.kind == TokenType::Dimension) {
                if (isSecondsOrMs(t))
                    addTime(timeMs(t));
                else
                    entry.iterationCount = iterationCount(t.number);
            } else if (t.isFunction("steps") || t.isFunction("cubic-bezier")) {
                const bool ok =
                    t.isFunction("steps") ? parseStepsArgs(tok_, entry) : parseCubicBezierArgs(tok_, entry);
                if (!ok) skipToCloseParen();
            } else if (isVarFunction(t)) {
                const CSSValue v = resolveVarEager(parseFunctionValue(t.view()));
                if (v.isNumeric()) {
                    // Unlike a bare literal number, a numeric variable is taken as a time, not as
                    // an iteration count.
                    addTime(timeMs(v));
                } else if (!applyAnimIdentValue(v, entry)) {
                    // One unusable variable empties the whole list, not just its own part.
                    drainValue();
                    return storeAnimations({}, allIds);
                }
            } else if (t.kind == TokenType::Function) {
                skipToCloseParen();
            }
        }
        // Every part adds an entry, even one without a name, in contrast to the transition
        // shorthand, which drops parts that say nothing.
        list.push_back(entry);
        if (!peekIs(TokenType::Comma)) break;
        next();
    }
    return storeAnimations({list.data(), list.size()}, allIds);
}

// Builds a fresh entry on each turn and stores it only when the token gave a value for this
// property; other tokens are passed over until one does.
bool CSSParser::parseAnimationLonghand(PropertyID id) {
    if (consumeInherit()) {
        addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    qk::SmallVector<AnimationSpec, 2> list;
    bool errored = false;
    while (!peek().isValueEnd()) {
        const Token t = peek();
        AnimationSpec entry;
        bool added = false;
        if (isVarFunction(t)) {
            next();
            const CSSValue v = resolveVarEager(parseFunctionValue(t.view()));
            bool ok = true;
            switch (id) {
            case kAnimationName:
                // A reserved word is refused as a name, while "none" is accepted and stored as 0.
                ok = (v.kind == ValueKind::Name && !isReservedAnimationNameValue(v)) || v.isKeyword(kKwNone);
                entry.name = v.kind == ValueKind::Name ? v.payload : 0;
                break;
            case kAnimationDuration:
            case kAnimationDelay:
                ok = v.isNumeric();
                if (ok) (id == kAnimationDuration ? entry.durationMs : entry.delayMs) = timeMs(v);
                // Matches the literal path below: durations stop at 0, delays may be negative.
                if (id == kAnimationDuration) entry.durationMs = std::max(entry.durationMs, 0);
                break;
            case kAnimationTimingFunction:
                if (auto e = matchIdentValue(v, kEasingKeywords); !e.empty())
                    applyEasingKeyword(entry, e);
                else
                    ok = false;
                break;
            case kAnimationIterationCount:
                if (!matchIdentValue(v, std::array<std::string_view, 1>{"infinite"}).empty())
                    entry.iterationCount = kInfiniteIterations;
                else if (v.isNumeric())
                    entry.iterationCount = iterationCount(v.numeric());
                else
                    ok = false;
                break;
            case kAnimationDirection:
                ok = !matchIdentValue(v, kAnimDirectionKeywords).empty();
                if (ok)
                    entry.direction = uint8_t(
                        indexOfExact(matchIdentValue(v, kAnimDirectionKeywords), kAnimDirectionKeywords));
                break;
            case kAnimationFillMode:
                ok = !matchIdentValue(v, kAnimFillModeKeywords).empty();
                if (ok)
                    entry.fillMode = uint8_t(
                        indexOfExact(matchIdentValue(v, kAnimFillModeKeywords), kAnimFillModeKeywords));
                break;
            default:
                ok = !matchIdentValue(v, kPlayStateKeywords).empty();
                entry.playState = matchIdentValue(v, kPlayStateKeywords) == "paused" ? 1 : 0;
                break;
            }
            if (!ok) {
                // As in the transition longhand, a variable that does not fit gives an empty list,
                // or no declaration when an error came first.
                drainValue();
                if (errored) return finishDeclaration();
                return storeAnimations({}, {id});
            }
            added = true;
        } else if (id == kAnimationDuration || id == kAnimationDelay) {
            int32_t ms = 0;
            // "-" followed by 200ms gives -200 as a delay but 0 as a duration.
            if (readSignedTime([this] { return next(); }, [this]() -> const Token& { return peek(); }, ms)) {
                (id == kAnimationDuration ? entry.durationMs : entry.delayMs) =
                    id == kAnimationDuration ? std::max(ms, 0) : ms;
                added = true;
            } else if (!peekIs(TokenType::Comma)) {
                next();
            }
        } else {
            next();
            const std::string_view w = t.view();
            switch (id) {
            case kAnimationName:
                if (t.kind == TokenType::Ident) {
                    // "none" and reserved words still add an entry, with name 0, so the names
                    // after them keep their places in the list.
                    entry.name = (t.isIdent("none") || isReservedAnimationName(w)) ? 0 : cssId(w);
                    added = true;
                }
                break;
            case kAnimationTimingFunction:
                if (t.kind == TokenType::Ident) {
                    if (isEasingKeyword(w)) {
                        applyEasingKeyword(entry, w);
                        added = true;
                    } else {
                        error("Unknown animation-timing-function keyword");
                        errored = true;
                    }
                } else if (t.kind == TokenType::Function) {
                    // Stays false for any other function, whose arguments are then skipped; an
                    // entry is added either way and holds its place.
                    bool ok = false;
                    if (t.isFunction("steps")) ok = parseStepsArgs(tok_, entry);
                    if (t.isFunction("cubic-bezier")) ok = parseCubicBezierArgs(tok_, entry);
                    if (!ok) skipToCloseParen();
                    added = true;
                }
                break;
            case kAnimationIterationCount:
                // Only a plain number counts here, whereas the shorthand also accepts one with a
                // unit that is no time.
                if (t.kind == TokenType::Number) {
                    entry.iterationCount = iterationCount(t.number);
                    added = true;
                } else if (t.isIdent("infinite")) {
                    entry.iterationCount = kInfiniteIterations;
                    added = true;
                }
                break;
            case kAnimationDirection:
                if (t.kind == TokenType::Ident) {
                    // An unknown word gives index -1, raised to 0, the first direction in the
                    // table; the entry still takes its place.
                    entry.direction = uint8_t(std::max(indexOfExact(w, kAnimDirectionKeywords), 0));
                    added = true;
                }
                break;
            case kAnimationFillMode:
                if (t.kind == TokenType::Ident) {
                    const int fill = indexOfExact(w, kAnimFillModeKeywords);
                    // Same rule as for the direction: an unknown word falls back to 0.
                    entry.fillMode = uint8_t(fill < 0 ? 0 : fill);
                    added = true;
                }
                break;
            default:
                if (t.kind == TokenType::Ident) {
                    // Any word other than "paused" means running.
                    entry.playState = t.isIdent("paused") ? 1 : 0;
                    added = true;
                }
                break;
            }
        }
        if (added) list.push_back(entry);
        // After a stored value a comma must follow, or the list ends there: "2s 3s" keeps only
        // 2000. When nothing was stored, the next token gets its chance.
        if (!peekIs(TokenType::Comma)) {
            if (added) break;
            continue;
        }
        next();
    }
    // An error anywhere in the list discards the good entries as well.
    if (errored) return finishDeclaration();
    return storeAnimations({list.data(), list.size()}, {id});
}

} // namespace zr::css
