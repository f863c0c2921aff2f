#pragma once

#include <cstddef>
#include <cstdint>

namespace zra {

class ParamStore;

// Static description of one parameter in a descriptor's parameter table.
struct ParamDef {
    using FormatFn = int (*)(float value, char* buffer, size_t size);
    using ParseFn = bool (*)(const char* text, float& value);
    using FormatInStoreFn = int (*)(const ParamStore& store, float value, char* buffer, size_t size);
    using SnapFn = float (*)(float value);

    enum Scale : uint8_t {
        kLinear = 0,
        kSquared = 1,
        kSquareRoot = 2,
        kLog = 3,
        kPower = 4,
        kLogLinear = 5,
        kLogOffset = 6,
        kSymmetricPower = 7,
    };

    enum Flags : uint32_t {
        kAutomatable = 0x1,
        kStepped = 0x2,
        kToggle = 0x4,
        kBypass = 0x8,
        kHidden = 0x10,
        kNotSaved = 0x20,
        kRoundSteps = 0x40,
    };

    uint32_t id = 0;  // stable: saved in states and reported to hosts
    const char* name = "";
    const char* unit = "";
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    uint8_t scale = kLinear;
    uint32_t flags = 0;
    uint16_t steps = 0;  // 0: continuous; n: n + 1 values from min to max
    float smoothMs = 0.0f;
    FormatFn format = nullptr;
    ParseFn parse = nullptr;
    float exponent = 0.0f;
    FormatInStoreFn formatInStore = nullptr;  // preferred over format
    SnapFn snap = nullptr;
};

} // namespace zra
