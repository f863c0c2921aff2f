#include "zra/core/midi_stream_parser.h"

#include "zra/core/midi_conversion.h"

namespace zra {

void MidiStreamParser::reset() {
    pos = 0;
    expected = 0;
    runningStatus = 0;
    inSysex = 0;
    sysexOverflow = 0;
    realtimeReady = 0;
}

unsigned long MidiStreamParser::feed(unsigned char byte) {
    realtimeReady = 0;
    if (byte >= 0xF8) {
        // Real-time bytes may sit between the data bytes of any message.
        realtime = byte;
        realtimeReady = 1;
        return 1;
    }
    if (byte == 0xF0) {
        inSysex = 1;
        sysexOverflow = 0;
        runningStatus = 0;
        buffer[0] = 0xF0;
        pos = 1;
        return 0;
    }
    if (inSysex) {
        if (byte < 0x80 || byte == 0xF7) return feedSysex(byte);
        inSysex = 0; // another status byte abandons the SysEx
        return feedStatus(byte);
    }
    return byte < 0x80 ? feedData(byte) : feedStatus(byte);
}

unsigned long MidiStreamParser::feedSysex(unsigned char byte) {
    if (pos < kBufferSize) {
        buffer[pos++] = byte;
    } else {
        sysexOverflow = 1;
    }
    if (byte != 0xF7) return 0;
    unsigned long length = sysexOverflow ? 0 : (unsigned long)pos;
    inSysex = 0;
    pos = 0;
    return length;
}

unsigned long MidiStreamParser::feedData(unsigned char byte) {
    if (pos == 0) {
        if (runningStatus == 0) return 0;
        buffer[0] = runningStatus;
        expected = midiMessageLength(runningStatus);
        pos = 1;
    }
    // A stray data byte after a completed system message (expected 0 or 1)
    // would run past the message: drop it.
    if (expected < 2 || pos >= expected) {
        pos = 0;
        return 0;
    }
    buffer[pos++] = byte;
    if (pos < expected) return 0;
    pos = 0;
    return (unsigned long)expected;
}

unsigned long MidiStreamParser::feedStatus(unsigned char byte) {
    buffer[0] = byte;
    pos = 1;
    if (byte < 0xF0) {
        expected = midiMessageLength(byte);
        runningStatus = byte;
        return 0;
    }
    runningStatus = 0;
    switch (byte) {
    case 0xF1:
    case 0xF3:
        expected = 2;
        return 0;
    case 0xF2:
        expected = 3;
        return 0;
    case 0xF6:
        pos = 0;
        expected = 1;
        return 1;
    default: // 0xF4, 0xF5 and a lone 0xF7
        pos = 0;
        expected = 0;
        return 0;
    }
}

} // namespace zra
