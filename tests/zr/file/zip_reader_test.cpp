/*
 * Checks the zip reader directly on byte buffers, with no file system in between. Archives come
 * from ZipWriter, some with false sizes or CRCs, and helpers patch bytes or records of finished
 * ones. Two kinds of failure are kept apart: a damaged end record, a name holding a NUL,
 * overlapping streams or an oversized total make open fail and leave no entries, while a fault
 * confined to one entry shows when that entry is extracted. The last test reads archives written
 * by the zip command.
 */
#include "temp_dir.h"
#include "zip_writer.h"
#include "zr/file/zip_reader.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zr::ZipReader;
using zr::test::ZipWriter;

// Sizes the buffer from stat and lets extractTo fill it. Failures come back as marker texts, so
// one EXPECT_EQ covers both content and refusal. The claimed size is allocated before extraction
// can reject it: a claim of 0x7FFFFFF0 would cost about 2 GB, so such entries are checked with
// sizeIsPlausible instead.
std::string extract(ZipReader const& reader, uint32_t index) {
    ZipReader::EntryStat stat;
    if (!reader.stat(index, stat)) return "<no stat>";
    std::string out(stat.uncompressedSize, '\0');
    if (!reader.extractTo(index, out.data(), out.size())) return "<failed>";
    return out;
}

// Yields a, h, o, v, c and so on: i = 4 gives 28 % 26 = 2, hence 'c'. The pattern recurs every 26
// characters, so it compresses well, and a second call reproduces it for comparison.
std::string repeated(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (i * 7) % 26));
    return s;
}

TEST(ZipReader, ReadsStoredDeflatedAndDirectoryEntriesInBothFormats) {
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "classic");
        ZipWriter writer;
        writer.setZip64(zip64);
        writer.add("plain.txt", "hello", ZipWriter::Method::Stored);
        writer.add("dir/packed.bin", repeated(5000), ZipWriter::Method::Deflated);
        writer.addDirectory("dir/");
        writer.add("empty", "", ZipWriter::Method::Deflated);
        writer.add("\xC3\xA9t\xC3\xA9.txt", "summer", ZipWriter::Method::Stored);
        // The comment follows the end record, so the record no longer sits in the last 22 bytes
        // and open has to search for it.
        writer.setComment("archive comment");
        std::vector<uint8_t> bytes = writer.build();

        ZipReader reader;
        ASSERT_TRUE(reader.open(bytes.data(), bytes.size()));
        ASSERT_EQ(reader.entryCount(), 5u);
        ZipReader::EntryStat stat;
        ASSERT_TRUE(reader.stat(1, stat));
        EXPECT_EQ(stat.name, "dir/packed.bin");
        EXPECT_EQ(stat.uncompressedSize, 5000u);
        EXPECT_LT(stat.compressedSize, 5000u);
        EXPECT_FALSE(stat.isDirectory);
        ASSERT_TRUE(reader.stat(2, stat));
        EXPECT_TRUE(stat.isDirectory);
        EXPECT_FALSE(reader.stat(5, stat));

        EXPECT_EQ(extract(reader, 0), "hello");
        EXPECT_EQ(extract(reader, 1), repeated(5000));
        EXPECT_EQ(extract(reader, 3), "");
        EXPECT_EQ(extract(reader, 4), "summer");
    }
}

TEST(ZipReader, ExtractionChecksCrcSizeAndBuffer) {
    ZipWriter writer;
    // Entries 0 to 4 are each bad in their own way, yet open has to succeed: the faults must not
    // keep entry 5 from being read.
    ZipWriter::Entry badCrc{"bad.txt", repeated(300), ZipWriter::Method::Deflated, true, 0, 0};
    writer.add(badCrc);
    ZipWriter::Entry badStoredCrc{"bad-stored.txt", "abc", ZipWriter::Method::Stored, true, 0, 0};
    writer.add(badStoredCrc);
    // Claims one byte more than the stream holds: the stream ends early.
    ZipWriter::Entry longer{"longer.txt", repeated(300), ZipWriter::Method::Deflated, false, 301, 0};
    writer.add(longer);
    // Claims fewer bytes than the stream produces.
    ZipWriter::Entry shorter{"shorter.txt", repeated(300), ZipWriter::Method::Deflated, false, 200, 0};
    writer.add(shorter);
    ZipWriter::Entry encrypted{"secret.txt", "abc", ZipWriter::Method::Stored, false, 0, 1};
    writer.add(encrypted);
    writer.add("good.txt", "fine");
    std::vector<uint8_t> bytes = writer.build();

    ZipReader reader;
    ASSERT_TRUE(reader.open(bytes.data(), bytes.size()));
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(extract(reader, i), "<failed>") << i;
    EXPECT_EQ(extract(reader, 5), "fine");
    std::string small(3, '\0');
    EXPECT_FALSE(reader.extractTo(5, small.data(), small.size()));
}

TEST(ZipReader, HugeClaimedSizeIsImplausible) {
    ZipWriter writer;
    // Deflate expands by at most about 1032 to 1, so the few bytes packed from "tiny" cannot
    // produce 0x7FFFFFF0. A stored entry has to be exactly as large as its data, and 4 bytes are
    // not 1000.
    ZipWriter::Entry huge{"huge.bin", "tiny", ZipWriter::Method::Deflated, false, 0x7FFFFFF0u, 0};
    writer.add(huge);
    ZipWriter::Entry storedLie{"stored.bin", "tiny", ZipWriter::Method::Stored, false, 1000, 0};
    writer.add(storedLie);
    writer.add("ok.bin", repeated(100000));
    std::vector<uint8_t> bytes = writer.build();
    ZipReader reader;
    ASSERT_TRUE(reader.open(bytes.data(), bytes.size()));
    EXPECT_FALSE(reader.sizeIsPlausible(0));
    EXPECT_FALSE(reader.sizeIsPlausible(1));
    EXPECT_TRUE(reader.sizeIsPlausible(2));
}

TEST(ZipReader, RefusesDamagedTruncatedAndMultiDiskArchives) {
    ZipWriter writer;
    writer.add("a.txt", repeated(1000));
    writer.add("b.txt", "bee", ZipWriter::Method::Stored);
    std::vector<uint8_t> const good = writer.build();
    ZipReader reader;
    ASSERT_TRUE(reader.open(good.data(), good.size()));

    // Every truncation loses the end record or cuts the central directory.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        std::vector<uint8_t> truncated(good.begin(), good.end() - static_cast<long>(cut));
        EXPECT_FALSE(reader.open(truncated.data(), truncated.size())) << "cut " << cut;
        // The reader held two entries from the good archive; a failed open has to clear them.
        EXPECT_EQ(reader.entryCount(), 0u);
    }

    size_t const end = good.size() - 22;
    struct Case {
        char const* what;
        size_t offset;
        uint8_t value;
    };
    // In the end record, +8 and +10 hold the entry counts for this disk and in total, +12 the
    // directory's size and +16 its offset, little-endian. Writing 0x70 to the offset's second
    // byte, at +17, makes it at least 0x7000 = 28672, past the end of this small archive.
    Case const cases[] = {
        {"disk number", end + 4, 1},          {"central directory disk", end + 6, 1},
        {"entries on this disk", end + 8, 1}, {"entry count beyond directory", end + 10, 200},
        {"directory offset", end + 17, 0x70}, {"directory size", end + 13, 0x70},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = good;
        damaged[c.offset] = c.value;
        EXPECT_FALSE(reader.open(damaged.data(), damaged.size()));
    }

    std::vector<uint8_t> notZip(100, 'x');
    EXPECT_FALSE(reader.open(notZip.data(), notZip.size()));
    EXPECT_FALSE(reader.open(nullptr, 0));
}

// Combines single bytes, so the host's byte order plays no part. Callers must keep at + 3 below
// b.size().
uint32_t le32At(std::vector<uint8_t> const& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Overwrites four existing bytes, lowest first: 0x01020304 becomes 04 03 02 01. The vector is not
// grown.
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(v >> (8 * k));
}

// The archive with its central directory entry `index` repeated `times` more
// times under other names, all pointing at that entry's one compressed stream
// (an archive of one classic central directory and no comment).
std::vector<uint8_t> withEntryRepeated(std::vector<uint8_t> bytes, size_t index, int times) {
    size_t const end = bytes.size() - 22;
    size_t const cdOffset = le32At(bytes, end + 16);
    size_t pos = cdOffset;
    // Central headers vary in length: 46 fixed bytes, then name, extra field and comment, whose
    // lengths stand at +28, +30 and +32. An entry is therefore reached by walking over those
    // before it.
    for (size_t k = 0; k < index; ++k)
        pos += 46 + (bytes[pos + 28] | bytes[pos + 29] << 8) + (bytes[pos + 30] | bytes[pos + 31] << 8) +
               (bytes[pos + 32] | bytes[pos + 33] << 8);
    size_t const length = 46 + (bytes[pos + 28] | bytes[pos + 29] << 8);
    std::vector<uint8_t> const header(bytes.begin() + long(pos), bytes.begin() + long(pos + length));
    std::vector<uint8_t> record(bytes.begin() + long(end), bytes.end());
    // The end record comes off so that the copies extend the directory without a gap; it goes back
    // on once its counts and size are updated.
    bytes.resize(end);
    for (int t = 0; t < times; ++t) {
        std::vector<uint8_t> copy = header;
        // Byte 46 is the first character of the name: "a.bin" becomes "A.bin", then "B.bin". The
        // rest of the copy, including the local header offset, is unchanged.
        copy[46] = uint8_t('A' + t % 26); // a name of its own
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
    // Both counts are raised alike, since open refuses an archive in which they differ. Two
    // entries and 500 copies give 502 = 0x1F6, stored as F6 01. The directory's offset stays right
    // because the directory grows at its end.
    uint16_t const count = uint16_t(record[10] | record[11] << 8) + uint16_t(times);
    record[8] = record[10] = uint8_t(count);
    record[9] = record[11] = uint8_t(count >> 8);
    putLe32(record, 12, uint32_t(bytes.size() - cdOffset));
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// One compressed stream served under many names, or sizes claimed beyond
// what an archive may expand to, is a bomb: the archive is refused whole.
TEST(ZipReader, RefusesOverlappingEntriesAndOversizedTotals) {
    ZipWriter writer;
    writer.add("a.bin", std::string(200000, 'z'));
    writer.add("b.txt", "bee", ZipWriter::Method::Stored);
    std::vector<uint8_t> const good = writer.build();
    ZipReader reader;
    ASSERT_TRUE(reader.open(good.data(), good.size()));

    // Streams that do not compress, so that expanding about 1000 times over is
    // a claim deflate could honour.
    auto noise = [](size_t n) {
        std::string s(n, '\0');
        uint32_t state = 7;
        for (char& c : s)
            c = char((state = state * 1664525u + 1013904223u) >> 24);
        return s;
    };
    ZipWriter big;
    // 200 << 10 bytes of noise claim 200 << 20, a ratio of 1024 and just under deflate's limit, so
    // the claim is plausible and enters the total.
    big.add(ZipWriter::Entry{"one.bin", noise(200 << 10), ZipWriter::Method::Deflated, false, 200u << 20, 0});
    std::vector<uint8_t> const oneLargeClaim = big.build();
    // The writer keeps its entries after build, so the second archive holds both. Together they
    // claim 300 MiB and are refused, although the 200 MiB claim alone is accepted.
    big.add(ZipWriter::Entry{"two.bin", noise(100 << 10), ZipWriter::Method::Deflated, false, 100u << 20, 0});
    std::vector<uint8_t> const twoLargeClaims = big.build();
    ZipWriter single;
    single.add(ZipWriter::Entry{"gig.bin", noise(1 << 20), ZipWriter::Method::Deflated, false, 1u << 30, 0});

    struct Case {
        char const* what;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    std::vector<uint8_t> reaching = good;
    // a.bin's compressed size grown to cover b.txt's local header.
    size_t const cd = le32At(good, good.size() - 22 + 16);
    // The compressed size stands at +20 of the central header. Ten more bytes make a.bin's data
    // run into b.txt's local header.
    putLe32(reaching, cd + 20, le32At(good, cd + 20) + 10);
    Case const cases[] = {
        {"one stream under a second name", withEntryRepeated(good, 0, 1), false},
        {"one stream under 500 names", withEntryRepeated(good, 0, 500), false},
        {"a stored entry repeated", withEntryRepeated(good, 1, 3), false},
        {"data reaching into the next entry", reaching, false},
        {"one claim within the bound", oneLargeClaim, true},
        {"implausible claims are not counted", [] {
             ZipWriter w;
             w.add(ZipWriter::Entry{"lie.bin", "tiny", ZipWriter::Method::Deflated, false, 0x7FFFFFF0u, 0});
             return w.build();
         }(), true},
        {"claims adding up past the bound", twoLargeClaims, false},
        {"one claim past the bound", single.build(), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader.open(c.bytes.data(), c.bytes.size()), c.opens);
        if (!c.opens) {
            EXPECT_EQ(reader.entryCount(), 0u);
        }
    }
}

TEST(ZipReader, RefusesNamesHoldingANul) {
    ZipWriter writer;
    // The explicit length keeps the NUL and what follows it; built from a plain char pointer, the
    // view would end after "good.txt". Code treating names as C strings would see just that part,
    // so the archive is refused whole.
    writer.add(std::string_view("good.txt\0../../nul.txt", 23), "hidden", ZipWriter::Method::Stored);
    std::vector<uint8_t> const bytes = writer.build();
    ZipReader reader;
    EXPECT_FALSE(reader.open(bytes.data(), bytes.size()));
    EXPECT_EQ(reader.entryCount(), 0u);
}

TEST(ZipReader, DamagedLocalHeaderFailsOnlyThatEntry) {
    ZipWriter writer;
    writer.add("a.txt", "first", ZipWriter::Method::Stored);
    writer.add("b.txt", "second", ZipWriter::Method::Stored);
    std::vector<uint8_t> bytes = writer.build();
    // The central directory is untouched, so open still succeeds; the broken signature counts only
    // when a.txt is extracted.
    bytes[0] = 'X'; // local signature of a.txt
    ZipReader reader;
    ASSERT_TRUE(reader.open(bytes.data(), bytes.size()));
    EXPECT_EQ(extract(reader, 0), "<failed>");
    EXPECT_EQ(extract(reader, 1), "second");
}

} // namespace

namespace {

// Archives made by the `zip` tool: real-world layouts such as Zip64 records,
// data descriptors after streamed entries and stored entries.
TEST(ZipReader, ReadsArchivesMadeByTheZipTool) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip tool not installed";
    zr::test::TempDir dir;
    dir.write("src/a.txt", repeated(20000));
    dir.write("src/sub/b.bin", "bee");
    struct Case {
        char const* what;
        std::string command;
    };
    // Running zip inside src gives entry names relative to it, such as "sub/b.bin", and ../out.zip
    // keeps the archive out of the folder being packed.
    std::string const cd = "cd '" + dir.path() + "/src' && ";
    Case const cases[] = {
        {"deflated", cd + "zip -q -r ../out.zip ."},
        {"stored", cd + "zip -q -0 -r ../out.zip ."},
        {"zip64", cd + "zip -q -fz -r ../out.zip ."},
        {"streamed", cd + "cat a.txt | zip -q ../out.zip -"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // zip adds to an archive that already exists, so entries of the previous case would
        // remain. On the first pass there is nothing to remove, and the result is ignored.
        std::remove((dir / "out.zip").c_str());
        ASSERT_EQ(std::system(c.command.c_str()), 0);
        std::string bytes = dir.read("out.zip");
        ZipReader reader;
        ASSERT_TRUE(reader.open(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size()));
        // Catches an archive that opens with no entries, for which the loop would check nothing.
        bool sawText = false;
        for (uint32_t i = 0; i < reader.entryCount(); ++i) {
            ZipReader::EntryStat stat;
            ASSERT_TRUE(reader.stat(i, stat));
            if (stat.isDirectory) continue;
            std::string content = extract(reader, i);
            // The streamed case reads a.txt from standard input, and zip names that entry "-".
            if (stat.name == "a.txt" || stat.name == "-") {
                EXPECT_EQ(content, repeated(20000));
                sawText = true;
            } else {
                EXPECT_EQ(content, "bee") << stat.name;
            }
        }
        EXPECT_TRUE(sawText);
    }
}

} // namespace
