/*
 * Chooses the MIDI output to link to unasked: the server's list is walked in its own order, and
 * the first port that passes the ownership, program and loop-back tests wins. Those tests compare
 * names cut down by the string helpers.
 */
#include "zradevice/jack_midi_sources.h"

#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_port_links.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zr {

namespace {

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string withoutSuffix(std::string name, std::string const& suffix) {
    // Strictly longer, so a name that is nothing but the suffix stays whole rather than becoming
    // empty.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

// "name-01" and "name-2" are a server's names for a second "name".
std::string withoutCounter(std::string name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    // "synth-01" becomes "synth"; "synth2" has no dash and "-2" nothing before it, so both stay.
    if (end < name.size() && end > 1 && name[end - 1] == '-') name.resize(end - 1);
    return name;
}

std::string programOf(std::string const& client) {
    // The counter goes first, since it stands last: "synth MIDI-01" becomes "synth MIDI", then
    // "synth".
    return withoutSuffix(withoutCounter(client), " MIDI");
}

std::string clientOf(std::string const& port) {
    size_t const colon = port.find(':');
    return colon == std::string::npos ? port : port.substr(0, colon);
}

} // namespace

bool isMidiThrough(std::vector<std::string> const& names) {
    return std::any_of(names.begin(), names.end(), [](std::string const& name) {
        std::string const text = lowered(name);
        return text.find("midi through") != std::string::npos || text.find("midi-through") != std::string::npos ||
               text.find("midi_through") != std::string::npos;
    });
}

bool isSameProgram(std::string const& client, std::string const& other) {
    return programOf(client) == programOf(other);
}

std::string firstForeignMidiSource(jack_client_t* client) {
    std::string const own = jack_get_client_name(client);
    JackCallName named("jack_get_ports");
    char const** sources = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    std::string found;
    for (size_t i = 0; sources && sources[i] && found.empty(); ++i) {
        // Null if the port went since the list was made.
        jack_port_t* port = jack_port_by_name(client, sources[i]);
        if (!port || jack_port_is_mine(client, port) || isSameProgram(clientOf(sources[i]), own)) continue;
        // Aliases count too: the loop-back may be recognisable only by one of them.
        if (!isMidiThrough(JackPortLinks::namesOf(port))) found = sources[i];
    }
    if (sources) jack_free(sources);
    return found;
}

} // namespace zr
