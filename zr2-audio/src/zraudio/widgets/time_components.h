#pragma once

#include <cstdint>

namespace zr {

// The formats of a time display, from hours and minutes down to a count of
// milliseconds.
enum class TimeFormat : int32_t { HM = 0, HMS, HMSms, M, MS, MSms, S, Sms, ms };

// A time in seconds split into whole parts; milliseconds are truncated.
struct TimeComponents {
    int32_t hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    bool negative = false;

    static TimeComponents split(double seconds);
    // The text of the format, cut to 63 characters; empty for an unknown one.
    void format(char (&out)[64], TimeFormat format) const;
    // Whether the parts the format shows are the same in both.
    bool sameShown(const TimeComponents& other, TimeFormat format) const;
};

} // namespace zr
