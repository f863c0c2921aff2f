#include "zra/formats/standalone/link_settings.h"

#include "support/scoped_config_home.h"
#include "zra/core/plugin_vfs.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zra {
namespace {

std::vector<zr::PortLink> someLinks() {
    return {{"midi_in", {"a2j:Keys [24] (capture): Keys MIDI 1"}},
            {"out_1", {"system:playback_1", "alsa_pcm:Card/playback_1", "alsa_pcm:Card/out"}},
            {"out_2", {"rec:in_2"}}};
}

TEST(LinkSettings, TheLinksComeBackAsSavedAndAnyRecordCutShortIsRefused) {
    std::vector<unsigned char> const bytes = encodeLinkSettings(someLinks());
    EXPECT_EQ(bytes[0], 'L');
    EXPECT_EQ(bytes[3], 'Z');
    std::vector<zr::PortLink> read;
    ASSERT_TRUE(decodeLinkSettings(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, someLinks());
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<zr::PortLink> cut{{"kept", {"as it was"}}};
        EXPECT_FALSE(decodeLinkSettings(bytes.data(), size, cut)) << size << " bytes";
        EXPECT_EQ(cut.size(), 1u) << "a refused record changes nothing";
    }
    std::vector<unsigned char> other = bytes;
    other[4] = 2; // another version
    EXPECT_FALSE(decodeLinkSettings(other.data(), other.size(), read));
}

TEST(LinkSettings, AtMostThreeNamesAPeerAndTheCountLimitIsKept) {
    std::vector<zr::PortLink> many(kMaxSavedLinks + 5, zr::PortLink{"midi_in", {"a", "b", "c", "d"}});
    std::vector<unsigned char> const bytes = encodeLinkSettings(many);
    std::vector<zr::PortLink> read;
    ASSERT_TRUE(decodeLinkSettings(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.size(), kMaxSavedLinks);
    EXPECT_EQ(read[0].peer, (std::vector<std::string>{"a", "b", "c"}));
}

// Each copy's links under its client's name, a port the user left empty
// among them; a record of the first version holds the first copy's.
TEST(LinkSettings, EachClientsLinksComeBackUnderItsNameAndAnOldRecordIsTheFirstCopys) {
    std::vector<zr::ClientLinks> const clients{{"KQ-Orvane", someLinks()},
                                               {"KQ-Orvane-01", {{"out_1", {"rec:in_1"}}, {"midi_in", {}}}}};
    std::vector<unsigned char> const bytes = encodeLinkBook(clients);
    std::vector<zr::ClientLinks> read;
    ASSERT_TRUE(decodeLinkBook(bytes.data(), bytes.size(), "KQ-Orvane", read));
    EXPECT_EQ(read, clients);
    EXPECT_EQ(zr::linksOfClient(read, "KQ-Orvane-01"), clients[1].links);
    EXPECT_TRUE(zr::linksOfClient(read, "KQ-Orvane-02").empty());
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<zr::ClientLinks> cut{{"kept", {}}};
        EXPECT_FALSE(decodeLinkBook(bytes.data(), size, "KQ-Orvane", cut)) << size << " bytes";
        EXPECT_EQ(cut.size(), 1u) << "a refused record changes nothing";
    }

    std::vector<unsigned char> const old = encodeLinkSettings(someLinks());
    ASSERT_TRUE(decodeLinkBook(old.data(), old.size(), "KQ-Orvane", read));
    EXPECT_EQ(read, (std::vector<zr::ClientLinks>{{"KQ-Orvane", someLinks()}}));
    std::vector<unsigned char> other = bytes;
    other[4] = 3; // a later version
    EXPECT_FALSE(decodeLinkBook(other.data(), other.size(), "KQ-Orvane", read));
    // The first version has no empty ports: a link without names is left out.
    std::vector<zr::PortLink> links;
    std::vector<unsigned char> const first = encodeLinkSettings({{"midi_in", {}}, {"out_1", {"rec:in_1"}}});
    ASSERT_TRUE(decodeLinkSettings(first.data(), first.size(), links));
    EXPECT_EQ(links, (std::vector<zr::PortLink>{{"out_1", {"rec:in_1"}}}));
}

using Bytes = std::vector<unsigned char>;

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The real disk through the program's file system, in a settings folder
// of the test's own.
class LinkSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ensureFallbackFileSystem();
        ASSERT_TRUE(home.ok());
        path = linkSettingsPath("Orvane Test").view();
    }
    void TearDown() override { releaseFallbackFileSystem(); }
    zr::test::ScopedConfigHome home;
    std::string path;
};

// A file this version cannot read goes aside whole, under a name that
// keeps every earlier one, and the user is told where; the save that
// follows writes this copy's links beside nothing else. Another such file
// (here of the same size) goes aside beside it. A file it reads is
// rewritten with every other copy's links kept.
TEST_F(LinkSettingsFile, AFileThisVersionCannotReadIsSetAsideNeverWrittenOver) {
    const std::vector<zr::ClientLinks> book{{"KQ-Orvane", someLinks()}, {"KQ-Orvane-01", {{"out_1", {"rec:in_1"}}}}};
    const Bytes whole = encodeLinkBook(book);
    Bytes later = whole;
    later[4] = 3;
    const Bytes cut(whole.begin(), whole.end() - 5);
    const Bytes large(kMaxLinkSettingsBytes + 1, 0x5A);
    struct Case {
        const char* what;
        const Bytes& bytes;
    };
    const Case cases[] = {{"a later version", later}, {"a record cut short", cut}, {"too large", large}};
    const zr::ClientLinks own{"KQ-Orvane", {{"out_2", {"rec:in_2"}}}};
    int asides = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        std::string problem;
        EXPECT_TRUE(loadLinkSettingsFile("Orvane Test", "KQ-Orvane", &problem).empty());
        const std::string aside = path + ".unreadable" + (asides++ ? std::to_string(asides) : "");
        EXPECT_EQ(problem.rfind(path + ": ", 0), 0u) << problem;
        EXPECT_NE(problem.find("set aside as " + aside), std::string::npos) << problem;
        EXPECT_EQ(readBytes(aside), c.bytes) << "set aside whole";
        EXPECT_FALSE(std::filesystem::exists(path));

        // One that comes while the program runs goes aside at the save.
        Bytes other = c.bytes;
        other.back() ^= 1;
        writeBytes(path, other);
        ASSERT_TRUE(saveLinkSettingsFile("Orvane Test", "KQ-Orvane", own, &problem)) << problem;
        const std::string second = path + ".unreadable" + std::to_string(++asides);
        EXPECT_NE(problem.find("set aside as " + second), std::string::npos) << problem;
        EXPECT_EQ(readBytes(second), other);
        EXPECT_EQ(readBytes(aside), c.bytes) << "the earlier one is kept";
        EXPECT_EQ(loadLinkSettingsFile("Orvane Test", "KQ-Orvane", &problem), std::vector<zr::ClientLinks>{own});
        EXPECT_EQ(problem, "");
        std::filesystem::remove(path);
    }

    writeBytes(path, whole);
    std::string problem = "stale";
    ASSERT_TRUE(saveLinkSettingsFile("Orvane Test", "KQ-Orvane", own, &problem));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(loadLinkSettingsFile("Orvane Test", "KQ-Orvane"), (std::vector<zr::ClientLinks>{own, book[1]}));
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable" + std::to_string(asides + 1)));
}

// A later version's file that the other version writes again before each
// start: the first start sets it aside, each later one finds the same
// bytes set aside already and keeps them once, and every start saves its
// links. A file of other bytes (the same size) still goes aside beside it.
TEST_F(LinkSettingsFile, TheSameUnreadableFileAtEachStartIsSetAsideOnce) {
    Bytes later = encodeLinkBook({{"KQ-Orvane", someLinks()}});
    later[4] = 3;
    const zr::ClientLinks own{"KQ-Orvane", {{"out_2", {"rec:in_2"}}}};
    const std::string aside = path + ".unreadable";
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        writeBytes(path, later);
        std::string problem;
        EXPECT_TRUE(loadLinkSettingsFile("Orvane Test", "KQ-Orvane", &problem).empty());
        const std::string said = start == 1 ? "; set aside as " + aside : "; the same file was set aside before, as " + aside;
        EXPECT_NE(problem.find(said), std::string::npos) << problem;
        ASSERT_TRUE(saveLinkSettingsFile("Orvane Test", "KQ-Orvane", own, &problem)) << problem;
    }
    EXPECT_EQ(readBytes(aside), later);
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable2")) << "set aside more than once";

    Bytes other = later;
    other.back() ^= 1;
    writeBytes(path, other);
    std::string problem;
    EXPECT_TRUE(loadLinkSettingsFile("Orvane Test", "KQ-Orvane", &problem).empty());
    EXPECT_NE(problem.find("; set aside as " + path + ".unreadable2"), std::string::npos) << problem;
    EXPECT_EQ(readBytes(path + ".unreadable2"), other);
    EXPECT_EQ(readBytes(aside), later);
}

// Every name up to ".unreadable999" holds a file set aside before (other
// bytes than the new one, one of the same size, a link that points
// nowhere among them): the unreadable file still goes aside, under the
// next free number, nothing set aside before is touched, and the links
// are saved.
TEST_F(LinkSettingsFile, AFullSetOfSetAsideNamesStillSavesTheLinks) {
    Bytes later = encodeLinkBook({{"KQ-Orvane", someLinks()}});
    later[4] = 3;
    writeBytes(path, later);
    Bytes sameSize = later;
    sameSize.back() ^= 1;
    writeBytes(path + ".unreadable", sameSize);
    std::filesystem::create_symlink(path + ".nowhere", path + ".unreadable2");
    for (int n = 3; n <= 999; ++n) writeBytes(path + ".unreadable" + std::to_string(n), {uint8_t(n)});
    const zr::ClientLinks own{"KQ-Orvane", {{"out_2", {"rec:in_2"}}}};
    std::string problem;
    ASSERT_TRUE(saveLinkSettingsFile("Orvane Test", "KQ-Orvane", own, &problem)) << problem;
    const std::string aside = path + ".unreadable1000";
    EXPECT_NE(problem.find("set aside as " + aside), std::string::npos) << problem;
    EXPECT_EQ(readBytes(aside), later);
    EXPECT_EQ(loadLinkSettingsFile("Orvane Test", "KQ-Orvane"), std::vector<zr::ClientLinks>{own});
    EXPECT_EQ(readBytes(path + ".unreadable"), sameSize);
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".unreadable2"));
    for (int n = 3; n <= 999; ++n) EXPECT_EQ(readBytes(path + ".unreadable" + std::to_string(n)), Bytes{uint8_t(n)}) << n;
}

} // namespace
} // namespace zra
