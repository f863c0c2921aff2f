#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

// The whole process in a locale that writes a decimal comma, as a host built
// on Qt puts it (setlocale(LC_ALL, "") with LANG=de_DE.UTF-8); the previous
// locale comes back at the end of the scope. scripts/setup.sh makes the
// locale. Use ZR_ENTER_DECIMAL_COMMA_LOCALE() in a test body: where the
// locale is missing it fails the test in CI and skips it elsewhere.
class DecimalCommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    DecimalCommaLocale() {
        if (const char* old = std::setlocale(LC_ALL, nullptr)) previous_ = old;
        active_ = std::setlocale(LC_ALL, kName) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        if (!active_) restore();
    }
    ~DecimalCommaLocale() {
        if (active_) restore();
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return active_; }

    static bool inCi() {
        const char* ci = std::getenv("CI");
        return ci != nullptr && std::strcmp(ci, "true") == 0;
    }

private:
    void restore() { std::setlocale(LC_ALL, previous_.empty() ? "C" : previous_.c_str()); }

    std::string previous_;
    bool active_ = false;
};

#define ZR_ENTER_DECIMAL_COMMA_LOCALE(scope)                                                                          \
    DecimalCommaLocale scope;                                                                                          \
    if (!scope.active()) {                                                                                             \
        if (DecimalCommaLocale::inCi()) FAIL() << "the locale " << DecimalCommaLocale::kName                         \
                                                << " is missing: scripts/setup.sh makes it (localedef)";             \
        GTEST_SKIP() << "the locale " << DecimalCommaLocale::kName << " is missing; run scripts/setup.sh to make it"; \
    }
