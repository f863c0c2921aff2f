#pragma once

#include <memory>
#include <string>

namespace zra {
class PresetLibrary;
}

namespace zra::test {

// The commands of a program over a shared preset folder, run on a library:
// another process (LibraryPeer) runs them on its own, a test on libraries of
// its own process. One command a line, each answered by one line:
//   started                      "started"
//   fav|unfav <key>              marks the preset of that metadata key; "ok" or the reason the write failed
//   tag|untag <key> <tag>        adds (made when new) or takes away a tag
//   field <key> <field> <value>  sets a field (the value runs to the end of the line)
//   write                        writes the metadata file
//   save <bank> <name>           "saved <key>" or "refused <message>"
//   saveover <bank> <name>       the same, over a preset of that name where there is one
//   rename <key> <name>          "ok" or the message
//   remove <key>                 how many were deleted, then the reason for the rest, if any
//   replace <key>                puts another file with the same bytes in place of the preset's, as a tool
//                                other than the library does; "ok" or the reason
//   erase <key>                  deletes the file of that key (not of the list's preset: by its name now)
//                                as a tool other than the library does (a file manager); "ok" or the reason
//   takein                       scans the folder again, as after a change the watcher reported; "ok"
//   renamebank <bank> <name>     "ok" or the message
//   move|drag <key> <bank>       moves the preset into the bank, as a paste or a drop onto the bank does (move)
//                                or a drop onto the top of its list (drag); how many were placed, then the
//                                message, if any
//   import <path>                "imported <bank>" or "refused <message>", then the message
//   hold <path>                  makes a file (path under the preset folder) and locks it as a save does
//   lockfolder|unlockfolder      takes or gives back the preset folder's lock, as a write does
//   lockasreader                 takes what locks a user who may only read the folder can: "folder locked"
//                                or the reason, then for each of read, write and both the lock file's
//                                open error, "lock file locked" or "lock file busy"
//   stopat <step> <n>            from now on, the nth time a rename of several steps (zr/file/move_note.h)
//                                reaches the step (noted, claimed, entry, moved), makes <sync>/stopped and
//                                waits to be killed; "ok"
//   cutmoves                     what the scans said of renames a kill cut short ("; " between), or "none"
//   ready <name>                 makes the file <sync>/<name>
//   wait <name>                  waits for the file <sync>/<name>
// A <key> or <bank> with blanks is written in double quotes; `sync` is the
// folder of the ready and wait files. A <key> names the preset the
// library's list shows under that bank and name (a user's pick; the library
// follows another program's renames and moves into its list as it takes
// them in), then the preset of that key, or of the key the library's moves
// took it to (a row the user saw before the list followed a rename).
class LibraryScript {
public:
    LibraryScript(PresetLibrary& lib, std::string sync = {});
    ~LibraryScript();
    LibraryScript(const LibraryScript&) = delete;
    LibraryScript& operator=(const LibraryScript&) = delete;
    // The command's answer.
    std::string run(const std::string& line);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zra::test
