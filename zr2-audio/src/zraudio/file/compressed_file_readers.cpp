/*
 * Each constructor reads and decodes its file at once, differing only in the decoder function it
 * passes to decodeWholeFileInto. A failed read or decode is not reported here and leaves the
 * reader without samples.
 */
#include "zraudio/file/compressed_file_readers.h"

#include "zraudio/file/aiff_decoder.h"
#include "zraudio/file/flac_decoder.h"
#include "zraudio/file/mp3_decoder.h"
#include "zraudio/file/vorbis_decoder.h"

namespace zr {

AiffFileReader::AiffFileReader(File* file) : MemoryAudioFileReader(file) {
    decodeWholeFileInto(*this, decodeAiff);
}
FlacFileReader::FlacFileReader(File* file) : MemoryAudioFileReader(file) {
    decodeWholeFileInto(*this, decodeFlac);
}
Mp3FileReader::Mp3FileReader(File* file) : MemoryAudioFileReader(file) {
    decodeWholeFileInto(*this, decodeMp3);
}
VorbisFileReader::VorbisFileReader(File* file) : MemoryAudioFileReader(file) {
    decodeWholeFileInto(*this, decodeVorbis);
}

} // namespace zr
