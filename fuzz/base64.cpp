// Feeds arbitrary text to the Base64 decoder: accepted text must re-encode to
// bytes that decode the same way, and the size query must agree with it.

#include "qk/string/base64.h"

#include "qk/string/mutable_string.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    std::vector<unsigned char> decoded = {0xAA};
    bool const ok = qk::base64Decode(text, decoded);
    unsigned long const expectedSize = qk::base64DecodedSize(text);
    if (!ok) {
        check(decoded.empty() && expectedSize == 0);
    } else {
        check(decoded.size() == expectedSize);
        qk::MutableString encoded;
        qk::base64Encode(decoded.data(), decoded.size(), encoded);
        std::vector<unsigned char> again;
        check(qk::base64Decode(encoded.view(), again) && again == decoded);
    }

    // The input as raw bytes must round-trip through both encoders.
    std::vector<char> viaVector;
    qk::base64EncodeTo(viaVector, data, size);
    std::vector<unsigned char> back;
    check(qk::base64Decode(std::string_view(viaVector.data(), viaVector.size()), back));
    check(back.size() == size && std::equal(back.begin(), back.end(), data));
    return 0;
}
