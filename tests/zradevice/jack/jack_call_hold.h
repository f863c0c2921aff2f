#pragma once

// Holds the call of libjack's function `name` when the test's hold file
// asks for it (jack_call_hold.cpp); returns at once otherwise.
void zrtestHoldCall(const char* name);
