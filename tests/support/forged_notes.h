#pragma once

#include "support/shared_folders.h"
#include "zr/file/entry_identity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::test {

// A note another member of a shared folder forges: a hard link of the
// musician's own group-writable file (so by its owner the note is the
// musician's), holding note text of the forms the program wrote before,
// claim included, that names entries of the musician's with the identities
// stat tells anyone. Of three kinds: a link note that would unlink Warm, an
// entries note that would move the musician's private bank into the other
// member's folder, a folder-claim note that would remove an empty folder of
// the musician's.
struct ForgedNote {
    const char* folder; // of the note, below the shared folder ("" for itself)
    const char* kind;
    const char* to;
    const char* from;
    const char* linked; // the musician's file the note is a link of
};

inline constexpr ForgedNote kForgedNotes[] = {
    {"Pads", "link", "Cold.orvanepreset", "Warm.orvanepreset", "Pads/Junk.orvanepreset"},
    {"", "entries", "Private", "Mine", "Loose.orvanepreset"},
    {"", "folder", "Empty", "Mine", "Spare.orvanepreset"},
};

// As the other member does it: what it plants, or why it could not.
inline std::string forgeNote(const std::string& shared, const ForgedNote& n) {
    const std::string folder = shared + (n.folder[0] != '\0' ? "/" + std::string(n.folder) : "");
    const std::string note = folder + "/." + n.to + ".1-0-0-0.moving";
    zr::EntryIdentity from, to;
    if (!zr::identityAt(AT_FDCWD, (folder + "/" + n.from).c_str(), from) ||
        !zr::identityAt(AT_FDCWD, (folder + "/" + n.to).c_str(), to))
        return std::string("no stat: ") + std::strerror(errno);
    if (::link((shared + "/" + n.linked).c_str(), note.c_str()) != 0)
        return std::string("no link: ") + std::strerror(errno);
    std::ofstream(note, std::ios::binary | std::ios::trunc)
        << "zr move 2\n" << n.kind << "\n" << n.to << "\n" << n.from << "\n" << from.device << " " << from.inode
        << "\nclaimed " << zr::identityText(to) << "\n";
    return "planted";
}

// Every note of kForgedNotes forged by the other member: "planted", else
// which could not be and why.
inline std::string plantForgedNotes(const std::string& shared) {
    return runAsUser(kOtherUser, kSharedGroup, [&] {
        for (const ForgedNote& note : kForgedNotes)
            if (const std::string done = forgeNote(shared, note); done != "planted")
                return std::string(note.kind) + ": " + done;
        return std::string("planted");
    });
}

// The musician's presets and banks in a shared folder of `mode` (root's
// and the group's; made where missing), beside the other member's own open
// folder Mine. False where a part could not be made.
inline bool fillSharedPresetFolder(const std::string& shared, mode_t mode, uid_t musician = kMusician) {
    using Shared = SharedFolders;
    ::mkdir(shared.c_str(), 0700);
    bool ok = ::chown(shared.c_str(), 0, kSharedGroup) == 0 && ::chmod(shared.c_str(), mode) == 0 &&
              Shared::makeFolder(shared + "/Pads", mode, musician, kSharedGroup) &&
              Shared::makeFolder(shared + "/Private", 0755, musician, kSharedGroup) &&
              Shared::makeFolder(shared + "/Empty", 0755, musician, kSharedGroup) &&
              Shared::makeFolder(shared + "/Mine", 02777, kOtherUser, kSharedGroup);
    for (const char* name : {"Pads/Warm", "Pads/Cold", "Pads/Junk", "Loose", "Spare"})
        ok = ok && Shared::putFile(shared + "/" + name + ".orvanepreset", name, 0664, musician, kSharedGroup);
    for (const char* name : {"Private/One", "Private/Two"})
        ok = ok && Shared::putFile(shared + "/" + name + ".orvanepreset", name, 0644, musician, kSharedGroup);
    return ok;
}

} // namespace zr::test
