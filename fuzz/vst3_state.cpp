// Host state is outside input: feeds arbitrary bytes to the VST 3 object's
// setState and checks that a refused stream changes nothing and an accepted
// one saves back to a state that loads again to the same bytes.
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace zra::vst3;

// In-memory stream meant to live on the stack: the reference count is a constant 1, so a release
// never destroys it.
class Stream final : public IBStream {
public:
    std::vector<unsigned char> bytes;
    int64_t pos = 0;
    // Makes a seek to the end answer kFalse and leave pos as it was, so the reader has to cope
    // without learning the length.
    bool sizeUnknown = false;
    tresult queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return result::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult read(void* buffer, int32_t n, int32_t* got) override {
        const int64_t left = static_cast<int64_t>(bytes.size()) - pos;
        // With 10 bytes and pos 8, a request for 4 takes 2; a pos beyond the end makes left
        // negative and takes 0. Short reads still return kOk, so only got tells the caller.
        const int32_t take = static_cast<int32_t>(left < n ? (left > 0 ? left : 0) : n);
        if (take) std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(take));
        pos += take;
        if (got) *got = take;
        return result::kOk;
    }
    tresult write(void* buffer, int32_t n, int32_t* put) override {
        // Appends whatever pos is and does not move it, which suits save, where each stream starts
        // out empty.
        bytes.insert(bytes.end(), static_cast<unsigned char*>(buffer),
                     static_cast<unsigned char*>(buffer) + n);
        if (put) *put = n;
        return result::kOk;
    }
    tresult seek(int64_t to, int32_t mode, int64_t* out) override {
        if (mode == kIBSeekEnd && sizeUnknown) return result::kFalse;
        pos = (mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? pos : static_cast<int64_t>(bytes.size())) + to;
        if (out) *out = pos;
        return result::kOk;
    }
    tresult tell(int64_t* p) override {
        *p = pos;
        return result::kOk;
    }
};

std::vector<unsigned char> save(zra::Vst3Plugin& p) {
    Stream s;
    if (p.getState(&s) != result::kOk) std::abort();
    return s.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept for the whole process, so state accepted from one input is still there
    // for the next; hence before is taken anew each time.
    static zra::Vst3Plugin* plugin = [] {
        auto* p = new zra::Vst3Plugin;
        if (p->initialize(nullptr) != result::kOk) std::abort();
        return p;
    }();
    const std::vector<unsigned char> before = save(*plugin);
    Stream in;
    in.bytes.assign(data, data + size);
    // The low bit of the first byte picks the mode, yet that byte also stays in the stream as
    // state data.
    in.sizeUnknown = size > 0 && (data[0] & 1);
    if (plugin->setState(&in) != result::kOk) {
        if (save(*plugin) != before) std::abort();
        return 0;
    }
    const std::vector<unsigned char> after = save(*plugin);
    Stream again;
    again.bytes = after;
    // Compared with after rather than with the input, since an accepted stream may be saved back
    // in a different form.
    if (plugin->setState(&again) != result::kOk || save(*plugin) != after) std::abort();
    return 0;
}
