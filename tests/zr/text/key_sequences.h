#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Support for random key sequences checked against a model of what the
// user meant: the numbers of each sequence, texts shown as C literals, and
// the run over many sequences that a variable narrows to one, traced.

namespace zr::test {

// The same numbers for a seed on every machine.
class Xorshift {
public:
    explicit Xorshift(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

// One key of a sequence: op 0 types piece `piece`, the others are keys.
template <typename Op> struct KeyStep {
    Op op;
    int piece = 0;
};

// `length` steps from `seed`: of every `rolls` rolls, `typing` type one of
// `pieceCount` pieces, the rest press one of the keys up to Op::Count.
template <typename Op>
std::vector<KeyStep<Op>> randomKeySteps(uint32_t seed, int length, uint32_t rolls, uint32_t typing, int pieceCount) {
    Xorshift random(seed);
    std::vector<KeyStep<Op>> steps;
    for (int i = 0; i < length; ++i) {
        const uint32_t roll = random.next() % rolls;
        KeyStep<Op> s{roll < typing ? Op(0) : Op(1 + roll % (int(Op::Count) - 1))};
        if (roll < typing) s.piece = int(random.next() % uint32_t(pieceCount));
        steps.push_back(s);
    }
    return steps;
}

inline std::string shownBytes(std::string_view text) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) out << char(c);
        else out << "\\x" << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
    }
    out << '"';
    return out.str();
}

// Runs sequences 0 to count - 1 through run(number, trace), which answers
// what went wrong (nothing when the field followed the model), reporting at
// most three; with `variable` set in the environment, only the sequence it
// names, with its trace printed.
template <typename Run> void runKeySequences(const char* variable, uint32_t count, Run run) {
    if (const char* only = std::getenv(variable)) {
        const std::string result = run(uint32_t(std::strtoul(only, nullptr, 10)), true);
        std::printf("%s\n", result.c_str());
        EXPECT_EQ(result.find("meant:"), std::string::npos);
        return;
    }
    int failed = 0;
    for (uint32_t n = 0; n < count && failed < 3; ++n) {
        const std::string failure = run(n, false);
        if (failure.empty()) continue;
        ADD_FAILURE() << failure;
        ++failed;
    }
}

} // namespace zr::test
