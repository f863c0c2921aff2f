#pragma once

#include "zra/core/param_def.h"

#include <atomic>
#include <cstdint>

namespace zra {

struct PluginDescriptor;

// Live values of a plug-in's parameters, each kept as a plain value in the
// parameter's unit and as a normalized value in 0..1. No lock: the two forms
// of one parameter share one 64-bit atomic word, written whole, so writers
// on the UI, host and audio threads at once can never leave a plain value
// of one with the normalized value of another. Conversions and texts are
// pure and run on any thread. Callers pass indices below numParams.
class ParamStore {
public:
    ParamStore() = default;
    ParamStore(const ParamStore&) = delete;
    ParamStore& operator=(const ParamStore&) = delete;
    ~ParamStore() { shutdown(); }

    bool init(const PluginDescriptor& descriptor);
    void shutdown();

    unsigned count() const;
    const ParamDef& def(unsigned index) const;

    struct Value {
        float plain;
        float normalized;
    };
    // Both forms as one writer stored them.
    Value value(unsigned index) const;
    float plainValue(unsigned index) const { return value(index).plain; }
    float normalizedValue(unsigned index) const { return value(index).normalized; }
    // Stores both forms; plainValue must already be clamped.
    void setValue(unsigned index, float plainValue, float normalizedValue);
    // Stores a clamped plain value and its normalized form.
    void setPlain(unsigned index, float plainValue);

    float toNormalized(unsigned index, float plainValue) const;
    float toPlain(unsigned index, float normalizedValue) const;
    float clamp(unsigned index, float plainValue) const;

    int formatValue(unsigned index, float plainValue, char* buffer, unsigned long size) const;
    bool parseValue(unsigned index, const char* text, float& plainValue) const;
    int indexOfId(unsigned id) const;

    struct IdEntry {
        uint32_t id;
        uint32_t index;
    };

    const PluginDescriptor* descriptor = nullptr;
    std::atomic<uint64_t>* values = nullptr; // plain bits low, normalized bits high
    IdEntry* idIndex = nullptr;

private:
    float snapToSteps(const ParamDef& p, float value) const;
    bool parseChoice(unsigned index, const char* text, float& plainValue) const;
};

} // namespace zra
