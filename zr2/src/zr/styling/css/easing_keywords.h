#pragma once

#include "zr/styling/css/css_tokenizer.h"
#include "zr/styling/css/css_value.h"
#include "zr/styling/css/style_sheet.h"

#include <array>
#include <cstdint>
#include <string_view>

// Timing-function keywords and arguments shared by the transition and
// animation grammars, and the words those grammars recognise.

namespace zr::css {

enum EasingKind : uint8_t {
    kEasingPreset = 0,
    kEasingCubicBezier = 1,
    kEasingStepStart = 2,
    kEasingStepEnd = 3,
    kEasingSteps = 4,
};
enum StepsPosition : uint8_t { kJumpStart = 0, kJumpEnd = 1, kJumpNone = 2, kJumpBoth = 3 };
// qk::Easing::Linear, the preset of "linear" and unknown words.
constexpr uint8_t kLinearEasingPreset = 2;

inline constexpr std::array<std::string_view, 7> kEasingKeywords = {
    "linear", "ease", "ease-in", "ease-out", "ease-in-out", "step-start", "step-end"};
inline constexpr std::array<std::string_view, 4> kAnimDirectionKeywords = {"normal", "reverse", "alternate",
                                                                           "alternate-reverse"};
inline constexpr std::array<std::string_view, 4> kAnimFillModeKeywords = {"none", "forwards", "backwards",
                                                                          "both"};
inline constexpr std::array<std::string_view, 2> kPlayStateKeywords = {"running", "paused"};
inline constexpr std::array<std::string_view, 6> kReservedAnimWords = {"none",    "infinite", "initial",
                                                                       "inherit", "unset",    "revert"};
inline constexpr std::array<std::string_view, 1> kAllName = {"all"};

struct TransitionShorthand {
    std::string_view name;
    uint8_t count;
    PropertyID ids[8];
};
extern const TransitionShorthand kTransitionShorthands[9];

bool isEasingKeyword(std::string_view name);
void applyEasingKeyword(TransitionSpec& spec, std::string_view name);
void applyEasingKeyword(AnimationSpec& spec, std::string_view name);
// After "cubic-bezier(" or "steps(": false (spec unchanged) when a required
// number is missing.
bool parseCubicBezierArgs(CSSTokenizer& tokenizer, TransitionSpec& spec);
bool parseCubicBezierArgs(CSSTokenizer& tokenizer, AnimationSpec& spec);
bool parseStepsArgs(CSSTokenizer& tokenizer, TransitionSpec& spec);
bool parseStepsArgs(CSSTokenizer& tokenizer, AnimationSpec& spec);
StepsPosition stepsPositionForKeyword(std::string_view name);

// The first word the value stands for: a keyword value through its keyword
// row, otherwise a name value by the hash of the word as listed.
std::string_view matchIdentValue(const CSSValue& value, const std::string_view* words, size_t count);
template <size_t N>
std::string_view matchIdentValue(const CSSValue& value, const std::array<std::string_view, N>& words) {
    return matchIdentValue(value, words.data(), N);
}

std::string_view transitionPropertyName(const CSSValue& value);
const TransitionShorthand* findTransitionShorthand(std::string_view name);
bool isReservedAnimationName(std::string_view name);
bool isReservedAnimationNameValue(const CSSValue& value);

// The default transition entry: every property, no time, the ease curve.
TransitionSpec defaultTransitionSpec();

} // namespace zr::css
