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

std::string extract(ZipReader const& reader, uint32_t index) {
    ZipReader::EntryStat stat;
    if (!reader.stat(index, stat)) return "<no stat>";
    std::string out(stat.uncompressedSize, '\0');
    if (!reader.extractTo(index, out.data(), out.size())) return "<failed>";
    return out;
}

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
        EXPECT_EQ(reader.entryCount(), 0u);
    }

    size_t const end = good.size() - 22;
    struct Case {
        char const* what;
        size_t offset;
        uint8_t value;
    };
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

TEST(ZipReader, DamagedLocalHeaderFailsOnlyThatEntry) {
    ZipWriter writer;
    writer.add("a.txt", "first", ZipWriter::Method::Stored);
    writer.add("b.txt", "second", ZipWriter::Method::Stored);
    std::vector<uint8_t> bytes = writer.build();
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
    std::string const cd = "cd '" + dir.path() + "/src' && ";
    Case const cases[] = {
        {"deflated", cd + "zip -q -r ../out.zip ."},
        {"stored", cd + "zip -q -0 -r ../out.zip ."},
        {"zip64", cd + "zip -q -fz -r ../out.zip ."},
        {"streamed", cd + "cat a.txt | zip -q ../out.zip -"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((dir / "out.zip").c_str());
        ASSERT_EQ(std::system(c.command.c_str()), 0);
        std::string bytes = dir.read("out.zip");
        ZipReader reader;
        ASSERT_TRUE(reader.open(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size()));
        bool sawText = false;
        for (uint32_t i = 0; i < reader.entryCount(); ++i) {
            ZipReader::EntryStat stat;
            ASSERT_TRUE(reader.stat(i, stat));
            if (stat.isDirectory) continue;
            std::string content = extract(reader, i);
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
