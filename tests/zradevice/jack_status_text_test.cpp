/*
 * Checks how a JACK status word is put into text: phrases for the known bits, then the whole word
 * in hex.
 */
#include "zradevice/jack_status_text.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(JackStatusText, NamesEveryBitSetThenTheWord) {
    // 0x11 is 0x01 and 0x10, so two phrases come out, joined by a comma before the semicolon.
    struct Case {
        unsigned status;
        char const* text;
    } const cases[] = {
        {0x00, "status 0x0"},
        {0x11, "failed, could not connect to a server; status 0x11"},
        {0x21, "failed, lost touch with the server; status 0x21"},
        {0x04, "the name is taken; status 0x4"},
        {0x401, "failed, the server's protocol differs; status 0x401"},
        {0x1000, "the client was dropped as a zombie; status 0x1000"},
        {0x10000, "status 0x10000"}, // a bit libjack does not define
    };
    for (Case const& c : cases) EXPECT_EQ(jackStatusText(jack_status_t(c.status)), c.text) << c.status;
}

} // namespace
} // namespace zr
