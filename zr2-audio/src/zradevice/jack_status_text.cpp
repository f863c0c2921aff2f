/*
 * Walks a table of status bits, whose order is the order of the words: 0xc gives "the name is
 * taken, a server was started; status 0xc".
 */
#include "zradevice/jack_status_text.h"

#include <cstdio>

namespace zr {

std::string jackStatusText(jack_status_t status) {
    static constexpr struct {
        unsigned bit;
        char const* words;
    } kBits[] = {
        {JackFailure, "failed"},
        {JackInvalidOption, "an option is not supported"},
        {JackNameNotUnique, "the name is taken"},
        {JackServerStarted, "a server was started"},
        {JackServerFailed, "could not connect to a server"},
        {JackServerError, "lost touch with the server"},
        {JackNoSuchClient, "no such client"},
        {JackLoadFailure, "could not load the internal client"},
        {JackInitFailure, "could not set the client up"},
        {JackShmFailure, "could not reach the shared memory"},
        {JackVersionError, "the server's protocol differs"},
        {JackBackendError, "the server's back end failed"},
        {JackClientZombie, "the client was dropped as a zombie"},
    };
    std::string text;
    for (auto const& b : kBits) {
        // A bit with no entry in the table adds no words and shows only in the hexadecimal word at
        // the end.
        if ((unsigned(status) & b.bit) == 0) continue;
        if (!text.empty()) text += ", ";
        text += b.words;
    }
    char word[24];
    std::snprintf(word, sizeof word, "status 0x%x", unsigned(status));
    // With no known bit set, zero included, the text is the number alone: "status 0x0".
    return text.empty() ? word : text + "; " + word;
}

} // namespace zr
