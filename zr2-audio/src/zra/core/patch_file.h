#pragma once

#include "zraudio/file/user_data_files.h"

#include <string>
#include <string_view>
#include <vector>

namespace zra {

class PluginInstance;

// State blobs as files through the virtual file system: preset files
// (".orvanepreset") and the standalone program's state file. Paths are
// virtual-file-system paths. Failure is reported by false; a failed save
// leaves the file it would have replaced untouched.

bool savePatchFile(PluginInstance& instance, std::string_view path);
// The same, with the step and errno of a failure; NewName takes the name
// only when it is free (EEXIST otherwise). An instance without state fails
// at the Write step with ENODATA.
zr::ReplaceFileResult savePatchFile(PluginInstance& instance, std::string_view path, zr::SaveMode mode);
// A file that is not a regular one, is empty or larger than a state can be
// is refused before it is read; `reason` then says why, as it does for a
// blob the instance does not take (cut short, or not this program's).
bool loadPatchFile(PluginInstance& instance, std::string_view path, std::string* reason = nullptr);
// The whole-file helpers live with the audio files, below this layer.
using zr::deletePatchFile;
using zr::flushUserData;
using zr::listPatchFiles;
using zr::loadBlobFile;
using zr::saveBlobFile;
using zr::saveUserFile;

} // namespace zra
