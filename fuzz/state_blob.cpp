// Loads arbitrary bytes as a state blob into a plug-in instance, then saves
// and reloads the result, which must round-trip exactly.
#include "zra/core/state_blob.h"

#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// An entry pairs a descriptor of six parameters with a factory for a processor whose extra state
// is a plain byte vector, so the bytes it was given come back on the next save. Each input gets a
// fresh instance and ends early if its blob is refused. An accepted blob is saved, loaded and
// saved again, and the two saves are compared with each other, not with the input.
class BlobProcessor : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup&) override {}
    void reset() override {}
    void process(zra::ProcessContext&) override {}
    size_t extraStateSize() const override { return extra.size(); }
    size_t saveExtraState(uint8_t* buffer, size_t capacity) override {
        // With too little room nothing is written, and the needed size is returned; a result above
        // capacity means no copy took place.
        if (extra.size() > capacity) return extra.size();
        for (size_t k = 0; k < extra.size(); ++k)
            buffer[k] = extra[k];
        return extra.size();
    }
    bool loadExtraState(const uint8_t* data, size_t size, unsigned) override {
        extra.assign(data, data + size);
        return true;
    }
    std::vector<uint8_t> extra;
};

zra::ParamDef gParams[6];
zra::PluginDescriptor gDescriptor;

const zra::PluginDescriptor& descriptor() {
    static bool built = false;
    if (!built) {
        for (unsigned k = 0; k < 6; ++k) {
            gParams[k].id = k + 1;
            // Index 3, with id 4, is the one stepped parameter: maximum 4 in 4 steps.
            gParams[k].maxValue = k == 3 ? 4.0f : 1.0f;
            gParams[k].steps = k == 3 ? 4 : 0;
            gParams[k].flags = k == 5 ? zra::ParamDef::kNotSaved : zra::ParamDef::kAutomatable;
            gParams[k].scale = uint8_t(k % 8);
        }
        gDescriptor.mainOutputs = 2;
        gDescriptor.numParams = 6;
        gDescriptor.params = gParams;
        gDescriptor.stateVersion = 1;
        gDescriptor.defaultPreset = -1;
        built = true;
    }
    return gDescriptor;
}

zra::Processor* create() {
    return new BlobProcessor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zra::PluginEntry entry{&descriptor, &create};
    zra::PluginInstance instance;
    if (!instance.init(entry)) std::abort();
    if (!zra::loadState(instance, data, size)) return 0;
    std::vector<unsigned char> first(zra::stateSize(instance));
    // Cut to the count saveState reports, so unused tail bytes stay out of the comparison.
    first.resize(zra::saveState(instance, first.data(), first.size()));
    if (first.empty()) std::abort();
    if (!zra::loadState(instance, first.data(), first.size())) std::abort();
    std::vector<unsigned char> second(zra::stateSize(instance));
    second.resize(zra::saveState(instance, second.data(), second.size()));
    if (second != first) std::abort();
    return 0;
}
