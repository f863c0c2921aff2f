#pragma once

// Holds the call of libjack's function `name` when the test's hold file
// asks for it (jack_call_hold.cpp); returns at once otherwise.
void zrtestHoldCall(const char* name);

// While the file that ZRTEST_JACK_CALL_LOG names can be written, adds the
// line "DIRECTION FUNCTION CLIENT" to it: '>' as a call goes into libjack,
// '<' as it comes back (jack_call_hold.cpp).
void zrtestLogCall(char direction, const char* function, const char* client);
