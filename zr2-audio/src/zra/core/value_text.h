#pragma once

#include <cstddef>

// Text functions that a parameter definition can place into its format and
// parse slots. Parsers return false, leaving value untouched, when no number
// can be read. Numbers are written and read in the C form whatever the
// process's locale. Pure; any thread.
namespace zra {

int formatFrequencyHz(float value, char* buffer, size_t size);
bool parseFrequencyHz(const char* text, float& value);
int formatPercent(float value, char* buffer, size_t size);
bool parsePercent(const char* text, float& value);
int formatDecibels(float value, char* buffer, size_t size);
bool parseDecibels(const char* text, float& value);
int formatMilliseconds(float value, char* buffer, size_t size);
bool parseMilliseconds(const char* text, float& value);
int formatPan(float value, char* buffer, size_t size);
bool parsePan(const char* text, float& value);

} // namespace zra
