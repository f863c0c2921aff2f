/*
 * Holds the English hover texts of the panel controls, many with a Russian label in brackets, and
 * hands them out by parameter index. The table is constant and the lookup keeps no state, so calls
 * may come in any order. slotFactory asks for a text once for each widget it makes, and sets a
 * tooltip when the answer is not empty.
 */
#include "editor/slot_factory.h"

namespace orvane {

namespace {

// Position is the only link between a text and its parameter: entry 0 is TUNE 1 and entry 42 is
// Oversampling, so the order has to match the table that paramDefs() returns. Neighbouring
// literals without a comma join into one entry, as in the two-line FILTER ENVELOPE DEPTH text. A
// comma lost between two entries would therefore still compile, shift the later texts down by one
// and leave the last pointer null.
const char* const kTooltips[43] = {
    "TUNE 1 (НАСТРОЙКА 1): pitch of voice 1, about half an octave either side of the centre mark",
    "TUNE 2 (НАСТРОЙКА 2): pitch of voice 2, about half an octave either side of the centre mark",
    "TUNE 3 (НАСТРОЙКА 3): pitch of voice 3, about half an octave either side of the centre mark",
    "MASTER TUNE (ОБЩАЯ): pitch of all three voices together, about a tenth of an octave either side",
    "LFO RATE (ЧАСТОТА): speed of the vibrato / tremolo oscillator",
    "VOICE 1 LEVEL: loudness of voice 1 in the mix",
    "VOICE 2 LEVEL: loudness of voice 2 in the mix",
    "VOICE 3 LEVEL: loudness of voice 3 in the mix",
    "VIBRATO DEPTH (ГЛУБИНА ВИБРАТО): how far the LFO bends the pitch of the voices whose VIBRATO button is in",
    "TREMOLO DEPTH (ГЛУБИНА ТРЕМОЛО): how far the LFO moves the filter while the TREMOLO button is in",
    "UNISON 16': level of the 16' line when UNISON is in",
    "FILTER RANGE (ДИАПАЗОН): cutoff. Brightest at the top (0), softest at the bottom (10)",
    "FILTER SHARPNESS (ОСТРОТА): resonance. None at the top (0); at the very bottom the filter sings by itself",
    "FILTER ENVELOPE DEPTH (ГЛУБИНА): how far the filter envelope opens the filter. At 0 the three sliders beside "
    "it do nothing",
    "FILTER ATTACK (АТАКА): rise time of the filter envelope. Sharp at the top (0), soft at the bottom (10)",
    "FILTER DECAY (ЗАТУХАНИЕ): fall time of the filter envelope. Shortest at the top (0), longest at the bottom (10)",
    "FILTER LEVEL (УРОВЕНЬ): level the filter envelope falls to while a key is held. Lowest at the top (0), highest "
    "at the bottom (10)",
    "VOICE 1 REGISTER (РЕГИСТРЫ): octave of voice 1, 32' (lowest) to 2' (highest)",
    "VOICE 1 WAVEFORM (ТЕМБР): square, narrow pulse or sawtooth",
    "VOICE 1 VIBRATO: lets the LFO bend this voice's pitch",
    "VOICE 1 ON (ВКЛ.): puts voice 1 into the mix",
    "VOICE 2 REGISTER (РЕГИСТРЫ): octave of voice 2, 32' (lowest) to 2' (highest)",
    "VOICE 2 WAVEFORM (ТЕМБР): square, narrow pulse or sawtooth",
    "VOICE 2 VIBRATO: lets the LFO bend this voice's pitch",
    "VOICE 2 ON (ВКЛ.): puts voice 2 into the mix",
    "VOICE 3 REGISTER (РЕГИСТРЫ): octave of voice 3, 32' (lowest) to 2' (highest)",
    "VOICE 3 WAVEFORM (ТЕМБР): square, narrow pulse or sawtooth",
    "VOICE 3 VIBRATO: lets the LFO bend this voice's pitch",
    "VOICE 3 ON (ВКЛ.): puts voice 3 into the mix",
    "MOD 1*3 (МОД 1*3): voice 3 modulates the pitch of voice 1",
    "LFO WAVEFORM: triangle, square, rising ramp or falling ramp",
    "KEYBOARD CONTROL 1 (КОНТРОЛЬ ОТ КЛАВИАТУРЫ): the filter follows the keyboard",
    "KEYBOARD CONTROL 2 (КОНТРОЛЬ ОТ КЛАВИАТУРЫ): the filter follows the keyboard further; with both in the tone "
    "brightens up the keys",
    "TREMOLO (ТРЕМОЛО): sends the LFO to the filter, by TREMOLO DEPTH",
    "DECAY (ЗАТУХАНИЕ): in, the note stops at once on key-up and the loudness DECAY slider does nothing",
    "UNISON (УНИСОН): all three voices as narrow pulses at 2' 4' 8' 16' at once; the three voice level sliders then "
    "set 2', 4' and 8'",
    "STRINGS (СТРУННЫЕ): slowly detunes voices 2 and 3 against each other, an ensemble effect",
    "LOUDNESS ATTACK (АТАКА): rise time of the note. Sharp at the top (0), soft at the bottom (10)",
    "LOUDNESS DECAY (ЗАТУХАНИЕ): fall time of the note. Shortest at the top (0), longest at the bottom (10)",
    "LOUDNESS LEVEL (УРОВЕНЬ): level the note falls to while a key is held. Lowest at the top (0), highest at the "
    "bottom (10)",
    "VOLUME (ГРОМКОСТЬ): output level",
    "POWER (СЕТЬ): mains switch",
    "Oversampling: the circuits run at this multiple of the host's sample rate",
};

} // namespace

std::string_view paramTooltip(int paramIndex) {
    // The range test is needed because slotFactory passes on the index of a keyboard slot
    // unchecked; -1 or 43 gives an empty view, which means no tooltip. Building a view from a null
    // pointer is undefined behaviour, so the size of 43 has to go with 43 real texts. The views
    // point at string literals and stay valid for the whole run.
    return paramIndex >= 0 && paramIndex < 43 ? std::string_view(kTooltips[paramIndex]) : std::string_view();
}

} // namespace orvane
