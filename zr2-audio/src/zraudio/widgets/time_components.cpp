#include "zraudio/widgets/time_components.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

TimeComponents TimeComponents::split(double t) {
    TimeComponents c;
    c.negative = t < 0;
    // Times come from files and hosts: no number, or one past the largest
    // hour count, would not fit the fields.
    constexpr double kMaxSeconds = 3600.0 * 2147483647.0;
    const double a = std::isfinite(t) ? std::min(std::fabs(t), kMaxSeconds) : 0.0;
    c.hours = int32_t(std::trunc(a / 3600.0));
    c.minutes = int32_t(int64_t(std::trunc(a / 60.0)) % 60);
    c.seconds = int32_t(int64_t(std::trunc(a)) % 60);
    // Scaled before the whole seconds are taken off, so that 10.7 s shows
    // 700 ms rather than the 699.99... of its binary fraction.
    c.milliseconds = int32_t(std::trunc(a * 1000.0 - std::floor(a) * 1000.0));
    return c;
}

void TimeComponents::format(char (&out)[64], TimeFormat f) const {
    const char* sign = negative ? "-" : "";
    const long long totalMinutes = minutes + 60LL * hours;
    const long long totalSeconds = seconds + 60LL * minutes + 3600LL * hours;
    out[0] = 0;
    switch (f) {
    case TimeFormat::HM: std::snprintf(out, sizeof out, "%s%02d:%02d", sign, hours, minutes); break;
    case TimeFormat::HMS: std::snprintf(out, sizeof out, "%s%02d:%02d:%02d", sign, hours, minutes, seconds); break;
    case TimeFormat::HMSms:
        std::snprintf(out, sizeof out, "%s%02d:%02d:%02d.%03d", sign, hours, minutes, seconds, milliseconds);
        break;
    case TimeFormat::M: std::snprintf(out, sizeof out, "%s%02lld", sign, totalMinutes); break;
    case TimeFormat::MS: std::snprintf(out, sizeof out, "%s%02lld:%02d", sign, totalMinutes, seconds); break;
    case TimeFormat::MSms:
        std::snprintf(out, sizeof out, "%s%02lld:%02d.%03d", sign, totalMinutes, seconds, milliseconds);
        break;
    case TimeFormat::S: std::snprintf(out, sizeof out, "%s%02lld", sign, totalSeconds); break;
    case TimeFormat::Sms: std::snprintf(out, sizeof out, "%s%02lld.%03d", sign, totalSeconds, milliseconds); break;
    case TimeFormat::ms: std::snprintf(out, sizeof out, "%s%03lld", sign, 1000LL * totalSeconds + milliseconds); break;
    }
}

bool TimeComponents::sameShown(const TimeComponents& o, TimeFormat f) const {
    const bool minutesHours = minutes == o.minutes && hours == o.hours;
    switch (f) {
    case TimeFormat::HM:
    case TimeFormat::M: return minutesHours;
    case TimeFormat::HMS:
    case TimeFormat::MS:
    case TimeFormat::S: return minutesHours && seconds == o.seconds;
    default: return minutesHours && seconds == o.seconds && milliseconds == o.milliseconds;
    }
}

} // namespace zr
