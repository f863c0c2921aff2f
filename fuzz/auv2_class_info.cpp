// The saved state a host restores is outside input: builds a class-info
// value from the fuzz bytes (or flips bytes of a real saved blob) and checks
// that a refused dictionary changes nothing and an accepted one saves back
// to a dictionary that restores to the same state again.
#include "auv2_fuzz_input.h"
#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_component_manager.h"
#include "zra/formats/auv2/auv2_entry.h"

#include <cstdlib>
#include <string>

namespace {

using namespace zra;
using namespace zra::au;

cf::Ref save(AudioUnit unit) {
    cf::Ref d = nullptr;
    uint32_t size = sizeof(d);
    if (call::getProperty(unit, prop::kClassInfo, 0, 0, &d, &size) != err::kOk) std::abort();
    return d;
}

std::string blobOf(cf::Ref d) {
    cf::Ref data = cf::dictionaryGet(d, "data");
    return std::string(reinterpret_cast<const char*>(cf::dataBytes(data)), cf::dataSize(data));
}

OSStatus restore(AudioUnit unit, cf::Ref d) {
    return call::setProperty(unit, prop::kClassInfo, 0, 0, &d, sizeof(d));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AudioUnit unit = [] {
        const Component* c = registerComponent({fourCc("aumu"), fourCc("orva"), fourCc("Zr2a"), 0, 0}, &ZraAuFactory);
        AudioUnit u = nullptr;
        if (instanceNew(c, &u) != err::kOk) std::abort();
        return u;
    }();
    static const std::string original = [] {
        cf::Ref d = save(unit);
        std::string b = blobOf(d);
        cf::release(d);
        return b;
    }();
    auv2fuzz::Reader r{data, size};
    cf::Ref value;
    if (size > 0 && data[0] == 0xAB) {
        // A real blob with a few bytes changed reaches the deeper checks.
        r.byte();
        std::string blob = original;
        while (r.left() >= 3 && !blob.empty()) {
            const size_t at = (size_t(r.byte()) << 8 | r.byte()) % blob.size();
            blob[at] = char(r.byte());
        }
        value = cf::makeDictionary();
        cf::Ref bytes = cf::makeData(blob.data(), blob.size());
        cf::dictionarySet(value, "data", bytes);
        cf::release(bytes);
    } else {
        value = auv2fuzz::buildValue(r, 0);
    }
    cf::Ref before = save(unit);
    const OSStatus status = restore(unit, value);
    cf::release(value);
    cf::Ref after = save(unit);
    if (status != err::kOk) {
        if (!cf::equal(before, after)) std::abort();
    } else {
        if (restore(unit, after) != err::kOk) std::abort();
        cf::Ref again = save(unit);
        if (!cf::equal(after, again)) std::abort();
        cf::release(again);
    }
    cf::release(before);
    cf::release(after);
    return 0;
}
