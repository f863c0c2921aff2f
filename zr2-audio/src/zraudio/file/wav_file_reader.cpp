/*
 * Opens WAV and RF64 files and delivers any range of frames as planar floats. The constructor
 * walks the chunks once, noting format, sample count and data position, and then picks one of two
 * paths. PCM and float data stay in the file and are decoded piece by piece through a read window,
 * while ADPCM, MPEG and Vorbis data are decoded whole into memory. read follows the path chosen
 * then. A length of zero marks a file that gives no audio.
 */
#include "zraudio/file/wav_file_reader.h"

#include "zr/file/file.h"
#include "zraudio/file/audio_browse.h"
#include "zraudio/file/mp3_decoder.h"
#include "zraudio/file/sample_codec.h"
#include "zraudio/file/vorbis_decoder.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {

// Frames larger than this are refused, as they always were.
constexpr size_t kMaxFrameBytes = 32768;
// A "fmt " payload larger than this is read only as far as the fields go.
constexpr uint32_t kMaxFormatBytes = 1024;

// Sub-format identifiers after their data-1 value, as stored: the standard
// xxxxxxxx-0000-0010-8000-00AA00389B71 and the ambisonic B-format
// xxxxxxxx-0721-11D3-8644-C8C1CA000000.
constexpr uint8_t kStandardGuid[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                       0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint8_t kAmbisonicGuid[12] = {0x21, 0x07, 0xD3, 0x11, 0x86, 0x44,
                                        0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};

// Built byte by byte, so neither host byte order nor alignment matters: 0x44 0xAC gives 0xAC44,
// which is 44100.
uint16_t u16(uint8_t const* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t u32(uint8_t const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t u64(uint8_t const* p) {
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

bool readExact(File& file, void* out, size_t bytes) {
    return file.read(out, 1, bytes) == bytes;
}

} // namespace

// When the header is not that of a WAV file, the file position is put back to where it was, so
// that the same file can be offered to another reader.
WavFileReader::WavFileReader(File* file) : AudioFileReader(file) {
    if (file == nullptr || !file->opened()) return;
    int64_t const position = file->tell();
    if (!parseChunks()) {
        lengthInSamples = 0;
        file->seek(position, File::SeekOrigin::Begin);
    }
}

WavFileReader::~WavFileReader() {
    if (file != nullptr) file->close();
}

bool WavFileReader::readHeader(int64_t& riffEnd) {
    uint8_t head[8];
    if (!readExact(*file, head, 8)) return false;
    if (std::memcmp(head, "RIFF", 4) == 0) {
        // The stored size counts from after the size field: 1000 in a header at the start of the
        // file gives an end of 1008.
        riffEnd = file->tell() + u32(head + 4);
    } else if (std::memcmp(head, "RF64", 4) == 0) {
        isRF64 = true;
        riffEnd = 0;
    } else {
        return false;
    }
    uint8_t wave[4];
    if (!readExact(*file, wave, 4) || std::memcmp(wave, "WAVE", 4) != 0) return false;
    if (!isRF64) return true;
    int64_t const afterWave = file->tell();
    uint8_t chunk[8];
    // An RF64 file without a leading ds64 chunk is still accepted. The position goes back so that
    // parseChunks sees this chunk as an ordinary one, and riffEnd stays 0, which there means the
    // end of the file.
    if (!readExact(*file, chunk, 8) || std::memcmp(chunk, "ds64", 4) != 0)
        return file->seek(afterWave, File::SeekOrigin::Begin);
    uint32_t const size = u32(chunk + 4);
    uint8_t sizes[16];
    if (size < 28 || !readExact(*file, sizes, 16)) return false;
    // Sizes beyond the file are cut to it here, so that no offset computed
    // from them can overflow.
    int64_t const fileSize = int64_t(file->size());
    riffEnd = 8 + int64_t(std::min<uint64_t>(u64(sizes), uint64_t(fileSize)));
    dataSize = int64_t(std::min<uint64_t>(u64(sizes + 8), uint64_t(fileSize)));
    // Chunks are padded to an even length, so a size of 29 skips 30 bytes.
    return file->seek(afterWave + 8 + size + (size & 1), File::SeekOrigin::Begin);
}

bool WavFileReader::parseChunks() {
    int64_t riffEnd = 0;
    if (!readHeader(riffEnd)) return false;
    int64_t const ds64DataSize = dataSize;
    int64_t const fileSize = int64_t(file->size());
    // An end of 8 or less, as a size field of 0 gives, or one at or beyond the file's end is not
    // used, and the walk then runs to the end of the file.
    int64_t const parseEnd = (riffEnd > 8 && riffEnd < fileSize) ? riffEnd : fileSize;
    int64_t position = file->tell();
    while (position + 8 <= parseEnd && !file->atEnd()) {
        uint8_t chunk[8];
        if (!readExact(*file, chunk, 8)) break;
        uint32_t const size = u32(chunk + 4);
        int64_t const payload = position + 8;
        // Counted from the chunk's start and not from the current position, so it does not matter
        // how much of the payload a branch below reads. The loop condition keeps parseEnd at least
        // 8 bytes ahead, so each pass advances even when the chunk size is 0.
        int64_t const next = std::min(payload + int64_t(size) + (size & 1), parseEnd);
        if (std::memcmp(chunk, "fact", 4) == 0) {
            uint8_t count[4];
            if (size >= 4 && readExact(*file, count, 4)) factSampleCount = u32(count);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataOffset = payload;
            // A recorder that never finished leaves a placeholder size: only
            // the bytes the file holds are audio.
            dataSize = std::min((isRF64 && ds64DataSize > 0) ? ds64DataSize : int64_t(size),
                                std::max<int64_t>(fileSize - payload, 0));
        } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
            parseFormat(size);
        }
        if (!file->seek(next, File::SeekOrigin::Begin)) break;
        position = next;
    }
    if (dataOffset <= 0) dataSize = 0; // no data chunk: the ds64 size names nothing
    // Decided after the walk, because the fact and format chunks may also come after the data.
    if (encoding == Unsupported) {
        lengthInSamples = 0;
    } else if (encoding == Pcm) {
        // A partial frame at the end is dropped: 1003 bytes at 4 per frame make 250 frames.
        lengthInSamples = bytesPerFrame ? dataSize / bytesPerFrame : 0;
        if (lengthInSamples > 0 && bytesPerFrame <= kMaxFrameBytes)
            window_ = std::make_unique<PcmReadWindow>(*file, bytesPerFrame, dataOffset, dataOffset + dataSize);
    } else {
        decodeCompressed();
    }
    // True even for an unsupported encoding: the container was recognised, and the zero length
    // tells that it has no playable audio.
    return true;
}

void WavFileReader::parseFormat(uint32_t payloadSize) {
    uint8_t payload[kMaxFormatBytes] = {};
    uint32_t const wanted = std::min(payloadSize, kMaxFormatBytes);
    size_t const got = file->read(payload, 1, wanted);
    uint32_t const size = uint32_t(got);
    encoding = Unsupported;
    bytesPerFrame = 0;
    // The fields common to all formats take 16 bytes. With fewer, the encoding stays Unsupported.
    if (size < 16) return;
    uint16_t tag = u16(payload);
    formatTag = tag;
    numChannels = u16(payload + 2);
    sampleRate = double(u32(payload + 4));
    uint32_t const blockAlign = u16(payload + 12);
    bitsPerSample = u16(payload + 14);
    usesFloatingPointData = false;
    // Two channels of 24 bits give 6. A size such as 12 bits would round down to one byte here,
    // but the bit-size tests below refuse it.
    bytesPerFrame = numChannels * (bitsPerSample / 8);
    // The extensible format keeps its real tag in a 16-byte identifier at offset 24, hence the 40
    // bytes needed. An identifier that matches nothing leaves tag at 0, which the switch treats as
    // unsupported. formatTag still holds the stored 0xFFFE.
    if (tag == 0xFFFE) {
        tag = 0;
        if (size >= 40) {
            uint32_t const data1 = u32(payload + 24);
            uint8_t const* rest = payload + 28;
            bool const standard = std::memcmp(rest, kStandardGuid, 12) == 0;
            bool const ambisonic = std::memcmp(rest, kAmbisonicGuid, 12) == 0;
            if (data1 == 1 && (standard || ambisonic)) tag = 1;
            if (data1 == 3 && standard) tag = 3;
        }
    }
    bool const pcmBits =
        bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    bool const floatBits = bitsPerSample == 32 || bitsPerSample == 64;
    switch (tag) {
    case 1:
        if (numChannels > 0 && pcmBits) encoding = Pcm;
        break;
    case 2:
        adpcm.numChannels = numChannels;
        adpcm.blockAlign = blockAlign;
        parseAdpcmExtension(payload, size, true);
        encoding = MsAdpcm;
        break;
    case 3:
        if (numChannels > 0 && floatBits) {
            usesFloatingPointData = true;
            encoding = Pcm;
        }
        break;
    case 0x11:
        adpcm.numChannels = numChannels;
        adpcm.blockAlign = blockAlign;
        parseAdpcmExtension(payload, size, false);
        encoding = ImaAdpcm;
        break;
    case 0x55:
        encoding = Mpeg;
        break;
    case 0x674F:
        encoding = Vorbis;
        break;
    default:
        break;
    }
    // read takes a zero frame size as a sign that there is nothing to decode.
    if (encoding == Unsupported) bytesPerFrame = 0;
}

void WavFileReader::parseAdpcmExtension(uint8_t const* payload, uint32_t size, bool withCoefficients) {
    adpcm.samplesPerBlock = size >= 20 ? u16(payload + 18) : 0;
    adpcm.coef1.clear();
    adpcm.coef2.clear();
    if (!withCoefficients || size < 22) return;
    // The stored count is limited to the pairs that were really read: a payload of 50 bytes has
    // room for (50 - 22) / 4 = 7, whatever the field claims.
    uint32_t const pairs = std::min<uint32_t>(u16(payload + 20), (size - 22) / 4);
    for (uint32_t i = 0; i < pairs; ++i) {
        adpcm.coef1.push_back(int16_t(u16(payload + 22 + 4 * i)));
        adpcm.coef2.push_back(int16_t(u16(payload + 24 + 4 * i)));
    }
}

// Results are gathered in locals and reach the members only after a successful decode. On failure
// the length stays 0 and decodedToMemory stays unset, so read gives silence and returns false.
void WavFileReader::decodeCompressed() {
    lengthInSamples = 0;
    if (dataOffset <= 0 || dataSize <= 0) return;
    if (!file->seek(dataOffset, File::SeekOrigin::Begin)) return;
    int64_t const left = int64_t(file->size()) - dataOffset;
    int64_t const bytes = std::min(dataSize, left);
    if (bytes <= 0) return;
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    size_t const got = file->read(data.data(), 1, data.size());
    if (got == 0) return;
    // A short read is not an error; the decoder gets the bytes that arrived.
    data.resize(got);

    std::vector<float> samples;
    int64_t frames = 0;
    // The MPEG and Vorbis decoders replace these two with the stream's own values, which then win
    // over those in the format chunk.
    uint32_t channels = numChannels;
    double rate = sampleRate;
    if (encoding == MsAdpcm || encoding == ImaAdpcm) {
        auto const decode = encoding == MsAdpcm ? decodeMsAdpcm : decodeImaAdpcm;
        frames = decode(data.data(), data.size(), adpcm, factSampleCount, samples);
        channels = adpcm.numChannels;
    } else {
        auto const decode = encoding == Mpeg ? decodeMp3 : decodeVorbis;
        frames = decode(data.data(), data.size(), samples, channels, rate);
    }
    if (frames <= 0 || channels == 0) return;
    decoded = std::move(samples);
    numChannels = channels;
    sampleRate = rate;
    lengthInSamples = frames;
    // Not used to read the decoded floats, since read copies them before it looks at any sample
    // size.
    bitsPerSample = 16;
    usesFloatingPointData = true;
    decodedToMemory = true;
}

bool WavFileReader::read(BufferView<float>& dest, int64_t startFrame) {
    if (dest.empty()) return false;
    if (decodedToMemory) {
        copyInterleavedFloat(dest, decoded.data(), numChannels, lengthInSamples, startFrame);
        return true;
    }
    if (bytesPerFrame == 0 || startFrame < 0 || startFrame >= lengthInSamples) {
        dest.zeroFrom(0);
        // A start outside the audio is no failure as long as the file has audio: the block is
        // silent and the answer is true.
        return lengthInSamples > 0 && bytesPerFrame != 0;
    }
    // With 1000 frames in the file, a start of 900 and a block of 256, n is 100 and frames 100 to
    // 255 of the block are silenced.
    uint32_t const n = uint32_t(std::min<int64_t>(lengthInSamples - startFrame, dest.numFrames));
    dest.zeroFrom(n);
    if (!window_) {
        dest.subView(0, n).zeroFrom(0);
        return false;
    }
    // Frames that cannot be reached are silence, never the bytes at wherever
    // the file happens to stand.
    int64_t offset = dataOffset + startFrame * bytesPerFrame;
    // The window may return fewer frames than asked for, so the block is put together from several
    // parts. If a part cannot be read, the frames decoded before it stay, the rest up to n becomes
    // silence and the answer is false.
    for (uint32_t done = 0; done < n;) {
        PcmReadWindow::Frames const got = window_->frames(*file, offset, n - done);
        if (got.bytes == nullptr) {
            dest.subView(done, n - done).zeroFrom(0);
            return false;
        }
        BufferView<float> part = dest.subView(done, got.count);
        SampleDecoder::deinterleaveDecode(part, got.bytes, numChannels, bitsPerSample, usesFloatingPointData);
        done += got.count;
        offset += int64_t(got.count) * bytesPerFrame;
    }
    dest.hasData = true;
    return true;
}

} // namespace zr
