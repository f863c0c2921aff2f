/*
 * Supports a file browser and sample preview: it classifies names by suffix, lists one folder
 * level, and copies interleaved samples into planar buffers. The listing appends to vectors the
 * caller may already have filled, and remembers their old sizes so that sorting leaves earlier
 * entries where they were.
 */
#include "zraudio/file/audio_browse.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_path.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {

// Bytes outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters must match
// exactly.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool endsWithCI(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    std::string_view const tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (foldAscii(tail[i]) != foldAscii(suffix[i])) return false;
    return true;
}

bool endsWithAny(std::string_view name, std::initializer_list<std::string_view> suffixes) {
    // A shortcut that holds because each suffix passed in has at least four characters; a shorter
    // one would never match a name of its own length.
    if (name.size() < 4) return false;
    for (std::string_view suffix : suffixes)
        if (endsWithCI(name, suffix)) return true;
    return false;
}

bool byteLess(qk::ImmutableString const& a, qk::ImmutableString const& b) {
    std::string_view const x = a.view(), y = b.view();
    size_t const shorter = std::min(x.size(), y.size());
    // memcmp compares unsigned bytes, so upper case sorts before lower case. Equal prefixes fall
    // back to length, which puts "ab" before "abc".
    int const order = shorter ? std::memcmp(x.data(), y.data(), shorter) : 0;
    return order != 0 ? order < 0 : x.size() < y.size();
}

// Stable insertion sort of the elements from `first` on.
void sortAppended(std::vector<qk::ImmutableString>& list, size_t first) {
    // byteLess is strict, so equal entries never swap and keep their order. The cost grows with
    // the square of the appended count.
    for (size_t i = first + 1; i < list.size(); ++i)
        for (size_t j = i; j > first && byteLess(list[j], list[j - 1]); --j)
            std::swap(list[j], list[j - 1]);
}

} // namespace

bool isAudioFileName(std::string_view name) {
    return endsWithAny(name, {".wav", ".aif", ".aiff", ".mp3", ".ogg", ".flac"});
}

bool isImageFileName(std::string_view name) {
    return endsWithAny(name, {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tga", ".psd"});
}

void listAudioFolder(char const* folder, std::vector<qk::ImmutableString>& folders,
                     std::vector<qk::ImmutableString>& files, uint32_t flags) {
    if (folder == nullptr) return;
    size_t const foldersBefore = folders.size();
    size_t const filesBefore = files.size();
    for (DirectoryIterator it{FilePath(folder)}; it; ++it) {
        std::string_view const name = it->getFileNameView();
        if (name == "." || name == "..") continue;
        FileInfo const info = it.getFileInfo();
        // Directories are listed whatever the flags say; flags of 0 therefore yield folders alone.
        if (info.type == FileInfo::Directory) {
            folders.push_back(it->text());
            continue;
        }
        bool const audio = (flags & list_audio_folder::kAudioFiles) && isAudioFileName(name);
        bool const image = (flags & list_audio_folder::kImageFiles) && isImageFileName(name);
        if (audio || image) files.push_back(it->text());
    }
    sortAppended(folders, foldersBefore);
    sortAppended(files, filesBefore);
}

void copyInterleavedFloat(BufferView<float>& dest, float const* samples, uint32_t numChannels,
                          int64_t totalFrames, int64_t startFrame) {
    if (dest.empty()) return;
    // n stays 0 for a null source, no channels or a start outside the source, so the zeroFrom at
    // the end then clears the whole view.
    int64_t n = 0;
    if (samples != nullptr && numChannels != 0 && startFrame >= 0 && startFrame < totalFrames)
        n = std::min<int64_t>(totalFrames - startFrame, dest.numFrames);
    for (uint32_t c = 0; c < dest.numChannels && c < 2; ++c) {
        float* out = dest.channels[c];
        if (out == nullptr) continue;
        uint32_t const source = std::min(c, numChannels ? numChannels - 1 : 0);
        if (n > 0) {
            // With a stereo source, startFrame 10 and channel 1 the first sample is at 10 * 2 + 1
            // = 21, the next at 23. A mono source feeds both outputs from channel 0.
            float const* in = samples + startFrame * numChannels + source;
            for (int64_t i = 0; i < n; ++i)
                out[i] = in[i * numChannels];
        }
    }
    dest.zeroFrom(uint32_t(n));
}

} // namespace zr
