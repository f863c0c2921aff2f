/*
 * Chooses a decoder for a picture and hands its result code back to the caller. A load from a path
 * may first try to use a texture file in place; otherwise it reads the whole file into a temporary
 * buffer and joins the path taken by in-memory data. There the content is tested before the name,
 * so the name only decides between SVG and the raster decoder.
 */
#include "zr/graphics/image/bitmap_loader.h"

#include "qk/memory/temp_buffer.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader_nano_svg.h"
#include "zr/graphics/image/bitmap_loader_stbi.h"
#include "zr/graphics/image/texture_compression.h"

namespace zr {

namespace {

// Matches the plain callback that resetBorrowed takes, so the bitmap can delete the file without
// knowing its type.
void deleteFile(void* file) {
    delete static_cast<FileSystemFileI*>(file);
}

// Texture files held in memory are used where they lie; the bitmap keeps the
// file open until it lets go of the blocks.
int borrowTextureFile(std::string_view path, BitmapData& out, bool& borrowed) {
    // kOk with borrowed still false means the file opened but can't be used in place, and the
    // caller should load it the normal way.
    borrowed = false;
    FileSystemFileI* file = VirtualFileSystem::instance().openRead(path);
    if (file == nullptr) return BitmapLoader::kReadFailed;
    const auto [bytes, length] = file->getMemoryFileData();
    unsigned width = 0;
    unsigned height = 0;
    const unsigned char* blocks =
        bytes != nullptr ? texcomp::textureFileBlocks(bytes, static_cast<size_t>(length), width, height) : nullptr;
    if (blocks == nullptr) {
        delete file;
        return BitmapLoader::kOk;
    }
    out.resetBorrowed({static_cast<int>(width), static_cast<int>(height)}, blocks, BitmapData::Compressed, file,
                      deleteFile);
    borrowed = true;
    return BitmapLoader::kOk;
}

} // namespace

bool BitmapLoader::fileHasExtension(std::string_view path, std::string_view extension) {
    // Only the last dot counts: "a.svg.png" yields ".png", and "a.SVG" does not match ".svg".
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && path.substr(dot) == extension;
}

bool BitmapLoader::isScalableFormat(std::string_view path) {
    return fileHasExtension(path, ".svg");
}

int BitmapLoader::loadFromFile(std::string_view path, unsigned short dpi, BitmapData& out, qk::Vec2T<int> maxSize,
                               bool keepCompressed) {
    if (keepCompressed) {
        bool borrowed = false;
        const int result = borrowTextureFile(path, out, borrowed);
        // A failed open ends here; a file that merely can't be borrowed falls through and is
        // opened again below.
        if (result != kOk || borrowed) return result;
    }
    qk::TempBuffer buffer;
    if (!buffer.appendFile(path)) return kReadFailed;
    return loadFromMemory(reinterpret_cast<const unsigned char*>(buffer.view().data()),
                          static_cast<int>(buffer.view().size()), dpi, path, out, maxSize, keepCompressed);
}

int BitmapLoader::loadFromMemory(const unsigned char* data, int size, unsigned short dpi, std::string_view name,
                                 BitmapData& out, qk::Vec2T<int> maxSize, bool keepCompressed) {
    if (data == nullptr || size < 1) return kUndecodable;
    if (texcomp::isTextureFile(data, static_cast<size_t>(size)))
        return texcomp::loadTextureFile(data, static_cast<size_t>(size), keepCompressed, out) ? kOk : kUndecodable;
    if (isScalableFormat(name)) return BitmapLoaderNanoSVG::loadFromMemory(data, size, dpi, out, maxSize);
    // Both decoders use 0 and 2 with the same meaning as kOk and kUndecodable, so their results
    // pass through unchanged.
    return BitmapLoaderSTBI::loadFromMemory(data, size, out);
}

} // namespace zr
