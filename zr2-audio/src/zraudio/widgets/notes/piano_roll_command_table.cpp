/*
 * Answers questions about a command from one constant table in which the command number is the row
 * position. Name, shortcut and key lookups go through entry(), which rejects numbers outside the
 * table, and the shortcut text is built on commandShortcut and keyText. Nothing here keeps state,
 * so calls may come in any order. The code that runs commands switches on the same numbers, so a
 * row put in the middle renumbers everything after it and breaks those cases.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <cstdio>

// The piano roll's command table: every command's menu text and shortcut,
// and the shortcut as a menu row shows it.

namespace zr {

namespace {

// One row of the table. The name is display text and not an identity: "Delete" stands in rows 15,
// 129, 131 and 161, which are four different commands, so code has to tell commands apart by
// number.
struct CommandEntry {
    const char* name;
    Key key;
    ModifierKeys modifiers;
};

// Rows join these with |, so S | H means both must be held. A plain 0 means the key is pressed
// with no modifier.
constexpr ModifierKeys S = modifier::kSuper, H = modifier::kShift, A = modifier::kAlt;
// Marks a command without a shortcut. Such a command still has a name and can still be run by
// number.
constexpr Key none = Key::None;

// Indexed by command; entry 0 is no command.
constexpr CommandEntry kCommands[] = {
    {"", none, 0},
    {"Open score...", none, 0},
    {"Save score as...", none, 0},
    {"Import MIDI file...", Key::M, S},
    {"Export as MIDI file...", Key::M, S | H},
    {"Paste from MIDI clipboard...", Key::V, S | H},
    {"Copy to MIDI clipboard...", none, 0},
    {"Export as score sheet...", none, 0},
    {"Undo / redo last edit", Key::Z, S},
    {"Undo step by step", Key::Z, S | A},
    {"Redo", none, 0},
    {"Cut", Key::X, S},
    {"Copy", Key::C, S},
    {"Paste", Key::V, S},
    {"Duplicate", Key::B, S},
    {"Delete", Key::Delete, 0},
    {"Shift left", Key::Left, H},
    {"Shift right", Key::Right, H},
    {"Rotate left", Key::Left, S | H},
    {"Rotate right", Key::Right, S | H},
    {"Transpose up", Key::Up, H},
    {"Transpose down", Key::Down, H},
    {"Transpose one octave up", Key::Up, S},
    {"Transpose one octave down", Key::Down, S},
    {"Discard lengths", Key::D, H},
    {"Allow resizing from left", Key::Home, S | A},
    {"Nudge notes with mouse wheel", none, 0},
    {"Change color", Key::C, A},
    {"Mute", Key::M, A},
    {"Unmute", Key::M, H | A},
    {"Insert space", Key::Insert, S},
    {"Slice & insert space", Key::Insert, S | A},
    {"Delete space", Key::Delete, S},
    {"Trim selection", none, 0},
    {"Insert current controller value", Key::I, S},
    {"Turn into automation clip", none, 0},
    {"Riff machine...", Key::E, A},
    {"Generate chord progression...", Key::P, A},
    {"Quick legato", Key::L, S},
    {"Articulate...", Key::L, A},
    {"Quick quantize", Key::Q, S | A},
    {"Quick quantize start times", Key::Q, H},
    {"Quantize...", Key::Q, A},
    {"Quick chop", Key::U, S},
    {"Chop...", Key::U, A},
    {"Glue", Key::G, S},
    {"Arpeggiate...", Key::A, A},
    {"Strum...", Key::S, A},
    {"Flam...", Key::F, A},
    {"Claw machine...", Key::W, A},
    {"Limit...", Key::K, A},
    {"Flip...", Key::Y, A},
    {"Randomize...", Key::R, A},
    {"Scale levels...", Key::X, A},
    {"LFO...", Key::O, A},
    {"Run last script again", Key::Y, S | A},
    {"Note properties...", none, 0},
    {"Only one", none, 0},
    {"(none)", none, 0},
    {"Automatic chord (top-down)", none, 0},
    {"Automatic chord (bottom-up)", none, 0},
    {"Grid color...", Key::G, S | A},
    {"High", none, 0},
    {"Medium", none, 0},
    {"Low", none, 0},
    {"Invert grid", none, 0},
    {"Keep labels on screen", none, 0},
    {"Shadow", none, 0},
    {"Rounded", none, 0},
    {"Reset note colors", none, 0},
    {"Incremental scrolling", none, 0},
    {"Precise time indicator", none, 0},
    {"Mini piano roll preview", none, 0},
    {"Note grid highlights", Key::B, A},
    {"Default", none, 0},
    {"Black notes", none, 0},
    {"Automatic", none, 0},
    {"Note length in properties", none, 0},
    {"Ghost channels", Key::V, A},
    {"Editable ghosts", Key::V, S | A},
    {"Background waveform", Key::N, A},
    {"Rename...", none, 0},
    {"Classic", none, 0},
    {"Modern", none, 0},
    {"Flat", none, 0},
    {"Dark", none, 0},
    {"List", none, 0},
    {"Reset", none, 0},
    {"None", none, 0},
    {"All notes", none, 0},
    {"Root notes", none, 0},
    {"Highlighted notes", none, 0},
    {"White notes only", none, 0},
    {"Swap panels", none, 0},
    {"Flip separator", Key::Enter, H},
    {"Keyboard view mode", Key::M, 0},
    {"Deselect", Key::D, S},
    {"Select all", Key::A, S},
    {"Select one at random", Key::R, H},
    {"Select more at random", Key::M, H},
    {"Select by color", Key::C, H},
    {"Select odd", Key::O, H},
    {"Select muted", none, 0},
    {"Select overlapping notes", none, 0},
    {"Select stacked notes", none, 0},
    {"Invert selection", Key::I, H},
    {"Select time around selection", Key::Enter, S},
    {"Select previous time", Key::Left, S},
    {"Select next time", Key::Right, S},
    {"Magic lasso", none, 0},
    {"Group", Key::G, H},
    {"Ungroup", Key::G, A},
    {"Note grouping", none, 0},
    {"Zoom in", Key::PageUp, 0},
    {"Zoom out", Key::PageDown, 0},
    {"Quick-zoom 1", Key::Digit1, H},
    {"Quick-zoom 2", Key::Digit2, H},
    {"Quick-zoom 3", Key::Digit3, H},
    {"Zoom out far", Key::Digit4, H},
    {"On selection", Key::Digit5, H},
    {"Add one", Key::T, A},
    {"Add auto", Key::T, S},
    {"Add two", none, 0},
    {"Bar", none, 0},
    {"2 bars", none, 0},
    {"4 bars", none, 0},
    {"8 bars", none, 0},
    {"Add time signature change...", Key::T, H | A},
    {"Add key marker", none, 0},
    {"Delete", none, 0},
    {"Rename...", none, 0},
    {"Delete", none, 0},
    {"Move content left", none, 0},
    {"Move content right", none, 0},
    {"None", none, 0},
    {"Pattern length", none, 0},
    {"Time signature", none, 0},
    {"Start recording", none, 0},
    {"Stop recording", none, 0},
    {"Set time signature...", none, 0},
    {"Auto locate channel", none, 0},
    {"Auto smoothing", none, 0},
    {"Preview notes during playback", none, 0},
    {"Center", Key::Digit0, H},
    {"Detached", none, 0},
    {"Snap to scale", none, 0},
    {"Monophonic painting", none, 0},
    {"Click-and-hold functions", none, 0},
    {"Auto scroll", none, 0},
    {"Alternate undo mode", none, 0},
    {"Snap incoming MIDI", none, 0},
    {"Edit palette...", none, 0},
    {"Save preset as...", none, 0},
    {"Browse presets...", none, 0},
    {"Save preset as...", none, 0},
    {"Browse presets...", none, 0},
    {"Tool selector", Key(uint32_t(Key::F1) + 2), 0},
    {"Zoom to fit", none, 0},
    {"Draw", Key::P, 0},
    {"Paint", Key::B, 0},
    {"Paint drum sequencer mode", Key::N, 0},
    {"Delete", Key::D, 0},
    {"Mute", Key::T, 0},
    {"Interpolate", Key::I, 0},
    {"Slice", Key::C, 0},
    {"Select", Key::E, 0},
    {"Zoom to selection", Key::Z, 0},
    {"Play selected", Key::Y, 0},
    {"Portamento", Key::O, 0},
    {"Slide", Key::S, 0},
    {"Show next property", Key::F, 0},
    {"Cycle through note properties", Key::F, H},
    {"Select the channel above", Key::G, 0},
    {"Select the channel below", Key::K, 0},
    {"Select the channel above with notes", Key::H, 0},
    {"Select the channel below with notes", Key::J, 0},
    {"Play / pause", Key::Space, 0},
    {"Stop", none, 0},
    {"Toggle snap", Key::Backspace, 0},
    {"Ghost channel panel", none, 0},
};
// The array takes its size from its rows, so this is what catches a row added or dropped without
// kLastCommand following. It cannot catch two rows that changed places, because the count stays
// the same.
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == ZRPianoRoll::kLastCommand + 1);

// Command 0 has a row only to keep the indices aligned, so it gets null here just as a negative or
// too large number does. Callers must test for null before they read the row.
const CommandEntry* entry(ZRPianoRoll::Cmd command) {
    return command >= 1 && command <= ZRPianoRoll::kLastCommand ? &kCommands[command] : nullptr;
}

// What a menu shows for a key; null for keys that show nothing.
const char* keyText(Key key, char* letter) {
    // The arithmetic needs the letter codes to be consecutive in Key: Key::C lies two past Key::A
    // and gives 'C'. The result points into the caller's buffer, so it lasts only as long as that
    // buffer does, unlike the literals returned below.
    if (key >= Key::A && key <= Key::Z) {
        letter[0] = char('A' + (int(key) - int(Key::A)));
        return letter;
    }
    if (key >= Key::Digit0 && key <= Key::Digit9) {
        letter[0] = char('0' + (int(key) - int(Key::Digit0)));
        return letter;
    }
    switch (key) {
    case Key::Enter:
        return "Enter";
    case Key::Space:
        return "Space";
    case Key::Backspace:
        return "Backspace";
    case Key::Up:
        return "Up";
    case Key::Down:
        return "Down";
    case Key::Left:
        return "Left";
    case Key::Right:
        return "Right";
    case Key::Insert:
        return "Ins";
    case Key::Delete:
        return "Del";
    case Key::Home:
        return "Home";
    case Key::PageUp:
        return "PgUp";
    case Key::PageDown:
        return "PgDn";
    // Of the keys used in the table only that of command 156 ends up here. Its shortcut works for
    // matching but its text comes out empty.
    default:
        return nullptr;
    }
}

} // namespace

// An unknown command gives an empty string and not null, so the result can be printed without a
// test.
const char* ZRPianoRoll::commandName(Cmd command) {
    const CommandEntry* e = entry(command);
    return e != nullptr ? e->name : "";
}

bool ZRPianoRoll::commandShortcut(Cmd command, Key& key, ModifierKeys& modifiers) {
    const CommandEntry* e = entry(command);
    // On false neither key nor modifiers has been written, so callers may read them only after a
    // true result.
    if (e == nullptr || e->key == Key::None) return false;
    key = e->key;
    modifiers = e->modifiers;
    return true;
}

// The modifiers must be equal, not merely included: Z with S is command 8, while Z with S | A is
// command 9 and does not match 8. No key and modifier pair occurs twice in the table, so one key
// press matches at most one command.
bool ZRPianoRoll::commandMatchesKey(Cmd command, Key key, ModifierKeys modifiers) {
    const CommandEntry* e = entry(command);
    return e != nullptr && e->key != Key::None && e->key == key && e->modifiers == modifiers;
}

// The command key (Super) reads "Ctrl" on this system.
void ZRPianoRoll::commandShortcutText(Cmd command, char* buffer, int size) {
    if (size <= 0) return;
    // Ends the string before the early return below, so a command without a shortcut leaves an
    // empty text and not whatever the buffer held.
    buffer[0] = 0;
    Key key;
    ModifierKeys mods;
    if (!commandShortcut(command, key, mods)) return;
    // Two zeroed chars, of which keyText fills only the first, so the second stays as the
    // terminator.
    char letter[2] = {};
    const char* k = keyText(key, letter);
    // The prefixes come in a fixed order whatever order the row names them in: command 4 reads
    // "Ctrl+Shift+M" and command 31 "Ctrl+Alt+Ins". A buffer that is too small gets a shortened
    // text that is still terminated.
    std::snprintf(buffer, size_t(size), "%s%s%s%s", (mods & modifier::kSuper) != 0 ? "Ctrl+" : "",
                  (mods & modifier::kShift) != 0 ? "Shift+" : "", (mods & modifier::kAlt) != 0 ? "Alt+" : "",
                  k != nullptr ? k : "");
}

} // namespace zr
