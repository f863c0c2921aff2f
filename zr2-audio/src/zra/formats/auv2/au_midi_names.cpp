/*
 * Writes a plug-in's note names as a MIDI name document and returns a file URL to it.
 * createMidiNameDocumentUrl drives the work: it checks that names exist, picks a path in a
 * directory private to the user, builds the XML in memory, writes it to a temporary file and
 * renames that into place. Names come from the processor when it offers them, else from the
 * descriptor's list. createMidiNameDocument reads the descriptor without a check, so a direct
 * caller must make sure there is one.
 */
#include "zra/formats/auv2/au_midi_names.h"
#include "qk/string/format.h"

#include "qk/string/utf8.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zra {

namespace {

// A directory only this user can enter: not a link, ours, no group or
// other access.
bool privateDirectory(const char* path) {
    struct stat st;
    // lstat does not follow links, so a link to a directory fails S_ISDIR. The mask 077 covers all
    // group and other bits: mode 0700 passes, 0750 does not.
    return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The user's directory for the document, ending with a slash.
bool userDirectory(char* out, size_t size) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && privateDirectory(runtime)) {
        const int n = std::snprintf(out, size, "%s/", runtime);
        return n > 0 && size_t(n) < size;
    }
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || tmp[0] != '/') tmp = "/tmp";
    const int n = std::snprintf(out, size, "%s/zra-%u", tmp, unsigned(::getuid()));
    // Room is needed past the n characters for both the slash and the terminator written below,
    // hence n + 1 < size.
    if (n <= 0 || size_t(n) + 1 >= size) return false;
    // An existing directory is accepted here because the check after it decides whether its owner
    // and mode will do.
    if (::mkdir(out, 0700) != 0 && errno != EEXIST) return false;
    if (!privateDirectory(out)) return false;
    out[n] = '/';
    out[n + 1] = 0;
    return true;
}

// Makes a file name part from ASCII letters and digits, with a dash for each other byte: "My Synth
// 2" becomes "My-Synth-2". `out` needs 128 bytes; a null name gives an empty string.
void sanitise(const char* name, char* out) {
    size_t n = 0;
    for (; name && name[n] && n < 127; ++n) {
        const char c = name[n];
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out[n] = keep ? c : '-';
    }
    out[n] = 0;
}

bool processorNames(const PluginInstance& instance) {
    return instance.processor && instance.processor->hasNoteNames();
}

// The name of note n, or null when the note has none.
const char* noteNameOf(const PluginInstance& instance, int n, char* buffer, size_t size) {
    // A processor that offers names replaces the descriptor's list entirely: a note it leaves
    // unnamed does not fall back to that list.
    if (processorNames(instance)) {
        buffer[0] = 0;
        if (!instance.processor->noteName(n, buffer, size)) return nullptr;
        qk::utf8::trimCut(buffer);
        return buffer[0] ? buffer : nullptr;
    }
    const PluginDescriptor& d = *instance.descriptor;
    for (unsigned k = 0; d.noteNames && k < d.numNoteNames; ++k) {
        // The first entry for a note wins, even when its name is null, which leaves the note
        // unnamed.
        if (d.noteNames[k].note != n) continue;
        if (!d.noteNames[k].name) return nullptr;
        qk::utf8::copyWhole(d.noteNames[k].name, buffer, static_cast<int>(size));
        return buffer;
    }
    return nullptr;
}

void line(std::string& out, int indent, const char* text) {
    out.append(size_t(indent), ' ');
    out += text;
    out += '\n';
}

// Only `text` is escaped; `open` and `close` go out as markup, so they must never carry a
// plug-in's strings. `open` may end inside an attribute's quotes, as it does for patches and
// notes.
void element(std::string& out, int indent, const char* open, const char* text, const char* close) {
    out.append(size_t(indent), ' ');
    out += open;
    au_note_names::appendEscaped(out, text);
    out += close;
    out += '\n';
}

void channelLines(std::string& out, const char* format) {
    char text[96];
    for (int ch = 1; ch <= 16; ++ch) {
        qk::snPrintf(text, sizeof(text), format, ch);
        line(out, 8, text);
    }
}

std::atomic<unsigned> gTempCounter{0};

} // namespace

namespace au_note_names {

// Copies the stretches between special characters and puts entities in their place: "A&B" gives
// "A", "&amp;", "B". A stretch that is not valid UTF-8 is dropped whole while the others stay,
// which keeps the document's declared encoding true.
void appendEscaped(std::string& out, const char* text) {
    if (!text) return;
    auto flush = [&](const char* begin, const char* end) {
        const std::string_view run(begin, size_t(end - begin));
        if (cf::isUtf8(run)) out += run;
    };
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        const char* entity = *p == '"' ? "&quot;" : *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
        if (!entity) continue;
        flush(run, p);
        out += entity;
        run = p + 1;
    }
    flush(run, run + std::strlen(run));
}

} // namespace au_note_names

bool hasNoteNames(const PluginInstance& instance) {
    return processorNames(instance) ||
           (instance.descriptor && instance.descriptor->noteNames && instance.descriptor->numNoteNames > 0);
}

bool midiNameDocumentPath(const PluginInstance& instance, const void* owner, char* buffer, unsigned long size) {
    if (!instance.descriptor) return false;
    char dir[1024];
    if (!userDirectory(dir, sizeof(dir))) return false;
    char name[128];
    sanitise(instance.descriptor->name, name);
    // Processor names can differ between instances, so their path includes the process id and
    // owner, and instances do not replace each other's document. Descriptor names are the same for
    // each instance, which can then share one path.
    const int n = processorNames(instance)
                      ? std::snprintf(buffer, size, "%s%s-%d-%p.midnam", dir, name, int(::getpid()), owner)
                      : std::snprintf(buffer, size, "%s%s.midnam", dir, name);
    return n > 0 && static_cast<unsigned long>(n) < size;
}

std::string createMidiNameDocument(const PluginInstance& instance) {
    const PluginDescriptor& d = *instance.descriptor;
    std::string out;
    line(out, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line(out, 0,
         "<!DOCTYPE MIDINameDocument PUBLIC \"-//MIDI Manufacturers Association//DTD MIDINameDocument 1.0//EN\" "
         "\"http://www.midi.org/dtds/MIDINameDocument10.dtd\">");
    line(out, 0, "<MIDINameDocument>");
    line(out, 2, "<Author/>");
    line(out, 2, "<MasterDeviceNames>");
    element(out, 4, "<Manufacturer>", d.vendor, "</Manufacturer>");
    element(out, 4, "<Model>", d.name, "</Model>");
    line(out, 4, "<CustomDeviceMode Name=\"Default\">");
    line(out, 6, "<ChannelNameSetAssignments>");
    channelLines(out, "<ChannelNameSetAssign Channel=\"%d\" NameSet=\"Names\"/>");
    line(out, 6, "</ChannelNameSetAssignments>");
    line(out, 4, "</CustomDeviceMode>");
    line(out, 4, "<ChannelNameSet Name=\"Names\">");
    line(out, 6, "<AvailableForChannels>");
    channelLines(out, "<AvailableChannel Channel=\"%d\" Available=\"true\"/>");
    line(out, 6, "</AvailableForChannels>");
    line(out, 6, "<UsesNoteNameList Name=\"Notes\"/>");
    line(out, 6, "<PatchBank Name=\"Programs\">");
    line(out, 8, "<PatchNameList>");
    element(out, 10, "<Patch Number=\"0\" Name=\"", d.name, "\" ProgramChange=\"0\"/>");
    line(out, 8, "</PatchNameList>");
    line(out, 6, "</PatchBank>");
    line(out, 4, "</ChannelNameSet>");
    line(out, 4, "<NoteNameList Name=\"Notes\">");
    for (int n = 0; n < 128; ++n) {
        char name[128];
        const char* text = noteNameOf(instance, n, name, sizeof(name));
        // Notes without a name get no element, so the list may have gaps.
        if (!text) continue;
        char open[48];
        std::snprintf(open, sizeof(open), "<Note Number=\"%d\" Name=\"", n);
        element(out, 6, open, text, "\"/>");
    }
    line(out, 4, "</NoteNameList>");
    line(out, 2, "</MasterDeviceNames>");
    line(out, 0, "</MIDINameDocument>");
    return out;
}

cf::Ref createMidiNameDocumentUrl(const PluginInstance& instance, const void* owner) {
    if (!hasNoteNames(instance)) return nullptr;
    char path[1024];
    if (!midiNameDocumentPath(instance, owner, path, sizeof(path))) return nullptr;
    const std::string doc = createMidiNameDocument(instance);
    // A fresh file each time: never open (and so truncate) a name someone else made.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char temp[1024];
        // The temporary file lies beside the target because rename cannot cross file systems. The
        // process id and the counter keep concurrent writers on different names.
        const int n = std::snprintf(temp, sizeof(temp), "%s.%d.%u", path, int(::getpid()), gTempCounter.fetch_add(1));
        if (n <= 0 || size_t(n) >= sizeof(temp)) return nullptr;
        const int fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A taken name moves on to the next counter value, up to 16 tries; other errors end at
            // once.
            if (errno == EEXIST) continue;
            return nullptr;
        }
        const ssize_t written = ::write(fd, doc.data(), doc.size());
        const bool closed = ::close(fd) == 0;
        // The rename comes only after a full write and a clean close, so a reader of `path` finds
        // a complete document, old or new. A short write counts as failure, and the temporary file
        // is removed.
        if (closed && written == ssize_t(doc.size()) && ::rename(temp, path) == 0) return cf::makeFileUrl(path);
        ::unlink(temp);
        return nullptr;
    }
    return nullptr;
}

} // namespace zra
