#pragma once

#include <cstddef>

// Value formatters, parsers and snap functions of the instrument's
// parameters. Formatters write at most size bytes (always terminated when
// size > 0) and return the length snprintf reports; parsers leave value
// unchanged when they fail. Numbers are written and read in the C form
// whatever the process's locale. Pure functions, callable from any thread.
namespace orvane {

extern const char* const kRegNames[5];
extern const char* const kWaveNames[3];
extern const char* const kOnOffNames[2];
extern const char* const kLfoWaveNames[4];
extern const char* const kUnisonNames[2];
extern const char* const kPowerNames[2];
extern const char* const kFactorNames[3];

extern const double kRangeHz[11];
extern const double kFilterAttackMs[9];
extern const double kFilterDecayMs[9];
extern const double kAmpAttackMs[9];
extern const double kAmpDecayMs[9];

// Switch position: rounded half away from zero and clamped to 0..last
// (NaN counts as 0).
int roundSwitch(float value, int last);

// Half period in seconds of the LFO's triangle for "Lfo Rate" x (0-1).
double lfoHalfPeriodSeconds(double x);

int fmtTuneVoice(float value, char* buf, size_t size);
int fmtTuneCommon(float value, char* buf, size_t size);
int fmtLfoRate(float value, char* buf, size_t size);
int fmtVoiceLevel(float value, char* buf, size_t size);
int fmtUnisonLevel(float value, char* buf, size_t size);
int fmtVolume(float value, char* buf, size_t size);
int fmtVibrato(float value, char* buf, size_t size);
int fmtTremolo(float value, char* buf, size_t size);
int fmtFilterDepth(float value, char* buf, size_t size);
int fmtSharpness(float value, char* buf, size_t size);
int fmtLevelVolts(float value, char* buf, size_t size);
int fmtRange(float value, char* buf, size_t size);
int fmtFilterAttack(float value, char* buf, size_t size);
int fmtFilterDecay(float value, char* buf, size_t size);
int fmtAmpAttack(float value, char* buf, size_t size);
int fmtAmpDecay(float value, char* buf, size_t size);
int fmtReg(float value, char* buf, size_t size);
int fmtWave(float value, char* buf, size_t size);
int fmtOnOff(float value, char* buf, size_t size);
int fmtLfoWave(float value, char* buf, size_t size);
int fmtUnison(float value, char* buf, size_t size);
int fmtPower(float value, char* buf, size_t size);
int fmtFactor(float value, char* buf, size_t size);

// Parsers of the continuous knobs: each reads what its formatter writes
// ("278 ms", "2.35 kHz", "-inf dB") and also a number in the other unit the
// formatter uses ("0.278 s", "2350 Hz") or in none, which is read in the
// smaller unit (Hz, ms) or the only one. The value is the knob position
// (0-1) that shows that number; a number beyond the knob's ends by more than
// its own rounding, a unit of another kind or any other text is refused.
bool parseTuneVoice(const char* text, float& value);
bool parseTuneCommon(const char* text, float& value);
bool parseLfoRate(const char* text, float& value);
bool parseVoiceLevel(const char* text, float& value);
bool parseUnisonLevel(const char* text, float& value);
bool parseVolume(const char* text, float& value);
bool parseVibrato(const char* text, float& value);
bool parseTremolo(const char* text, float& value);
bool parseFilterDepth(const char* text, float& value);
bool parseSharpness(const char* text, float& value);
bool parseLevelVolts(const char* text, float& value);
bool parseRange(const char* text, float& value);
bool parseFilterAttack(const char* text, float& value);
bool parseFilterDecay(const char* text, float& value);
bool parseAmpAttack(const char* text, float& value);
bool parseAmpDecay(const char* text, float& value);

// Parsers of the switches: a word of the switch's table, else a number read
// as strtof reads one in the C locale, used unchanged.
bool parseReg(const char* text, float& value);
bool parseWave(const char* text, float& value);
bool parseOnOff(const char* text, float& value);
bool parseLfoWave(const char* text, float& value);
bool parseUnison(const char* text, float& value);
bool parsePower(const char* text, float& value);
bool parseFactor(const char* text, float& value);

// The voice tune knobs' snap to whole semitones; the result never leaves
// 0..1 (a NaN stays NaN).
float snapTuneVoice(float value);

} // namespace orvane
