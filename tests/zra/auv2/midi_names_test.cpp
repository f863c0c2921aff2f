/*
 * Tests the MIDI note name document that a unit writes to disk and hands to the host as a file
 * URL. Names from the descriptor's table go into one file per product, which is shared and stays;
 * names from the processor go into a file per unit, which is removed with it. The file is placed
 * in XDG_RUNTIME_DIR or, when that is unset, in a per-user folder under TMPDIR. The fixture points
 * the runtime directory at a temporary folder and restores the environment afterwards.
 */
#include "test_host.h"

#include "zra/formats/auv2/au_midi_names.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zra::test {
namespace {

using namespace au;

// A file that cannot be opened gives an empty string, so a check that some text is absent needs
// another that text is present beside it.
std::string readFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat looks at the path itself, so a link counts as existing even if its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

// Runs every case in a private folder set as the runtime directory.
class Auv2MidiNames : public testing::Test {
protected:
    Auv2MidiNames() {
        // mkdtemp writes the final name into this array, so it cannot be a literal. It creates the
        // folder with mode 0700, which the runtime directory must have to be accepted.
        char pattern[] = "/tmp/zra-midnam-XXXXXX";
        dir = ::mkdtemp(pattern);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied at once, because a later setenv may invalidate the pointer. The separate flag
        // tells an unset variable from an empty one.
        savedRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        const char* tmp = std::getenv("TMPDIR");
        savedTmp = tmp ? tmp : "";
        hadTmp = tmp != nullptr;
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        plugin.descriptor.auType = fourCc("aumu");
        plugin.descriptor.name = "KQ-Orvane";
        plugin.descriptor.vendor = "Kay \"Q\" & Co";
        plugin.descriptor.numNoteNames = 3;
        plugin.descriptor.noteNames = names;
        plugin.entry();
    }
    ~Auv2MidiNames() override {
        if (hadRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        if (hadTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else ::unsetenv("TMPDIR");
        // Closing a unit leaves the shared document in place, so the folder has to be removed with
        // its contents.
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Returns an empty string when the unit gives no URL. The reference received belongs to the
    // caller, so it is released once the path has been copied out.
    std::string urlOf(Unit& u, Scope scope = scope::kGlobal) {
        cf::Ref url = nullptr;
        if (u.get(prop::kMidiXmlNames, scope, 0, url) != err::kOk) return {};
        std::string path(cf::urlPath(url));
        cf::release(url);
        return path;
    }

    // Declared before the plugin, whose descriptor points at it, so it is destroyed later. Note 36
    // appears twice to show which record is kept.
    const NoteName names[3] = {{36, "Kick & <Snare>"}, {40, "It's \"hat\""}, {36, "second Kick"}};
    TestPlugin plugin;
    std::string dir, savedRuntime, savedTmp;
    bool hadRuntime = false, hadTmp = false;
};

TEST_F(Auv2MidiNames, DescriptorTableGivesOneSharedWellFormedDocument) {
    Unit u(probeComponent());
    uint32_t size = 0;
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kMidiXmlNames, scope::kGlobal, 0, &size, nullptr), err::kOk);
    // The property's value is a reference to a URL, so its size is that of a pointer and not of
    // the document.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kMidiXmlNames, scope::kOutput, 0, &size, nullptr), err::kInvalidScope);
    const std::string path = urlOf(u, scope::kOutput); // any scope for the value itself
    EXPECT_EQ(path, dir + "/KQ-Orvane.midnam");
    const std::string doc = readFile(path);
    EXPECT_NE(doc.find("      <Note Number=\"36\" Name=\"Kick &amp; &lt;Snare&gt;\"/>\n"), std::string::npos);
    EXPECT_NE(doc.find("<Note Number=\"40\" Name=\"It's &quot;hat&quot;\"/>"), std::string::npos);
    EXPECT_EQ(doc.find("second Kick"), std::string::npos); // the first record of a note wins
    EXPECT_NE(doc.find("    <Manufacturer>Kay &quot;Q&quot; &amp; Co</Manufacturer>\n"), std::string::npos);
    EXPECT_NE(doc.find("        <AvailableChannel Channel=\"16\" Available=\"true\"/>\n"), std::string::npos);
    // The closing tag and its newline are 20 characters, so nothing may follow them.
    EXPECT_EQ(doc.rfind("</MIDINameDocument>\n"), doc.size() - 20);
    // Needs xmllint on the machine: without it the shell returns an error and the test fails.
    const std::string lint = "xmllint --noout --nonet '" + path + "' 2>&1";
    EXPECT_EQ(std::system(lint.c_str()), 0) << lint;
    { Unit other(probeComponent()); EXPECT_EQ(urlOf(other), path); }
    EXPECT_TRUE(exists(path)); // the shared file stays
}

TEST_F(Auv2MidiNames, ProductNamesAreSanitisedIntoFileNames) {
    struct Case {
        const char* product;
        // Replacement works byte by byte: an accented letter takes two bytes in UTF-8 and becomes
        // two dashes, so the three-letter name turns into five characters.
        const char* file;
    } cases[] = {{"KQ-Orvane", "KQ-Orvane.midnam"}, {"My Synth.v2", "My-Synth-v2.midnam"}, {"\xC3\xA9t\xC3\xA9", "--t--.midnam"}};
    for (const Case& c : cases) {
        plugin.descriptor.name = c.product;
        Unit u(probeComponent());
        EXPECT_EQ(urlOf(u), dir + "/" + c.file) << c.product;
    }
}

TEST_F(Auv2MidiNames, EscapingDropsRunsThatAreNotUtf8) {
    std::string out;
    au_note_names::appendEscaped(out, "a\xFF<b>\"'&");
    // A run is the text between escaped characters. The valid a shares its run with the bad byte
    // and is dropped too, while b stands in a run of its own and stays. The apostrophe is not
    // escaped.
    EXPECT_EQ(out, "&lt;b&gt;&quot;'&amp;");
    out.clear();
    au_note_names::appendEscaped(out, nullptr);
    EXPECT_EQ(out, "");
}

TEST_F(Auv2MidiNames, ProcessorNamesAreWrittenPerUnitAndRemovedWithIt) {
    // Held by pointer so that this unit can be closed while b stays open.
    auto a = std::make_unique<Unit>(namingProbeComponent());
    Unit b(namingProbeComponent());
    const std::string pathA = urlOf(*a);
    const std::string pathB = urlOf(b);
    ASSERT_FALSE(pathA.empty());
    EXPECT_NE(pathA, pathB);
    char expectedName[128];
    // The process id separates processes and the object's address separates units within one, so
    // no two open units share a file.
    std::snprintf(expectedName, sizeof(expectedName), "/KQ-Orvane-%d-%p.midnam", int(::getpid()),
                  static_cast<void*>(a->shell()));
    EXPECT_EQ(pathA, dir + expectedName);
    const std::string doc = readFile(pathA);
    EXPECT_NE(doc.find("Name=\"Kick &amp; &lt;Snare&gt;\""), std::string::npos);
    EXPECT_EQ(doc.find("Number=\"38\""), std::string::npos); // an empty name is left out
    EXPECT_EQ(doc.find("Number=\"40\""), std::string::npos); // the processor's names replace the table
    a.reset();
    EXPECT_FALSE(exists(pathA));
    EXPECT_TRUE(exists(pathB));
}

TEST_F(Auv2MidiNames, ALinkAtThePathIsReplacedNotFollowed) {
    const std::string victim = dir + "/victim";
    { std::ofstream(victim) << "keep"; }
    const std::string path = dir + "/KQ-Orvane.midnam";
    // The link stands where the document will go; opening that path for plain writing would
    // overwrite the file it points to.
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    Unit u(probeComponent());
    EXPECT_EQ(urlOf(u), path);
    EXPECT_EQ(readFile(victim), "keep");
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(Auv2MidiNames, WithoutARuntimeDirectoryAPrivateFolderIsUsed) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.c_str(), 1);
    Unit u(probeComponent());
    // The user id in the name keeps users who share a temporary directory apart.
    const std::string folder = dir + "/zra-" + std::to_string(::getuid());
    EXPECT_EQ(urlOf(u), folder + "/KQ-Orvane.midnam");
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder others can enter is not ours to write in.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    cf::Ref url = nullptr;
    // The same unit delivered a URL a moment ago, so the folder is checked again on each request.
    EXPECT_EQ(u.get(prop::kMidiXmlNames, scope::kGlobal, 0, url), err::kInvalidProperty);
    // Nor is a runtime directory that others can enter.
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    EXPECT_EQ(u.get(prop::kMidiXmlNames, scope::kGlobal, 0, url), err::kInvalidProperty);
}

TEST_F(Auv2MidiNames, TheInstrumentHasNoNoteNames) {
    Unit u(instrumentComponent());
    cf::Ref url = nullptr;
    // Info is refused as well as the value, so a host that only asks whether the property exists
    // gets the same answer.
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kMidiXmlNames, scope::kGlobal, 0, nullptr, nullptr), err::kInvalidProperty);
    EXPECT_EQ(u.get(prop::kMidiXmlNames, scope::kGlobal, 0, url), err::kInvalidProperty);
}

} // namespace
} // namespace zra::test
