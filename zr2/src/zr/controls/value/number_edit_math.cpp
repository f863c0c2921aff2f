/*
 * Turns numbers into ints without overflow and into text through printf. Conversions saturate at
 * the int limits, and a caller's format string reaches printf only after isValueFormat has
 * accepted it for that argument type; otherwise a built-in format is used.
 */
#include "zr/controls/value/number_edit_math.h"

#include <climits>
#include <string>

namespace zr::number_edit {

int truncateToInt(double v, int nanValue) {
    // NaN would pass both range checks below, and casting it to int is undefined.
    if (std::isnan(v)) return nanValue;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
int roundToInt(double v) { return truncateToInt(std::round(v), 0); }

int saturatingAdd(int a, int b) {
    // Added in the wider type, as an int sum could overflow before it is compared.
    const long long sum = (long long)a + b;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : int(sum));
}

// Accepts exactly one conversion that fits the argument: for an int "%d%%" passes, while "50%%"
// has none and "%s" the wrong kind. A star or a length modifier fails too, as printf would then
// expect other arguments.
bool isValueFormat(std::string_view format, bool forInt) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
        // Limits how long the printed text can get.
        if (width > 100) return false;
        if (i < format.size() && format[i] == '.') {
            int precision = 0;
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                precision = precision * 10 + (format[i++] - '0');
            if (precision > 100) return false;
        }
        if (i >= format.size()) return false;
        const std::string_view kinds = forInt ? "di" : "fFeEgGaA";
        if (kinds.find(format[i]) == std::string_view::npos) return false;
        ++conversions;
    }
    return conversions == 1;
}

namespace {

// The format is checked by isValueFormat before it reaches printf.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T> int printChecked(qk::CharBufTarget target, const std::string& format, T v) {
    return qk::sPrintf(target, format.c_str(), v);
}
#pragma GCC diagnostic pop

} // namespace

int formatValue(qk::CharBufTarget target, int v, std::string_view format, int) {
    // The copy supplies the terminating zero that printf needs and a string_view need not have.
    if (!format.empty() && isValueFormat(format, true)) return printChecked(target, std::string(format), v);
    return qk::sPrintf(target, "%d", v);
}

int formatValue(qk::CharBufTarget target, double v, std::string_view format, int digits) {
    if (!format.empty() && isValueFormat(format, false)) return printChecked(target, std::string(format), v);
    // A usable format wins over digits; negative digits mean the short %g form, and more than 100
    // are cut to 100.
    if (digits >= 0) return qk::sPrintf(target, "%.*f", digits > 100 ? 100 : digits, v);
    return qk::sPrintf(target, "%g", v);
}

} // namespace zr::number_edit
