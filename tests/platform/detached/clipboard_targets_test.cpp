#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>

#include <clocale>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/clipboard_offer.h"
#include "main_loop_thread.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Our clipboard as other X programs ask for it: each text target through
// xclip, MULTIPLE through a requester of our own, each beside a GTK 3 entry
// that copied the same text.

namespace detached {
namespace {

using Answers = std::map<std::string, std::optional<std::string>>;

const char* const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "COMPOUND_TEXT",
                                    "text/plain"};

// A requester of its own on the test's server.
class Requester {
public:
    Requester() : display(XOpenDisplay(test::XServer::shared().display())) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
    }
    ~Requester() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    std::string name(Atom a) {
        if (a == 0) return "None";
        char* text = XGetAtomName(display, a);
        std::string copy = text;
        XFree(text);
        return copy;
    }
    // The clipboard's owner window, 0 for none.
    Window owner() { return XGetSelectionOwner(display, atom("CLIPBOARD")); }
    // Asks for MULTIPLE with the given (target, property) pairs; answers each
    // pair as "target=bytes" or "target refused", in order.
    std::vector<std::string> multiple(const std::vector<std::pair<const char*, const char*>>& asked) {
        std::vector<Atom> pairs;
        for (const auto& [target, property] : asked) pairs.insert(pairs.end(), {atom(target), atom(property)});
        const Atom list = atom("ZR_TEST_PAIRS");
        XChangeProperty(display, window, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs.data()), int(pairs.size()));
        XConvertSelection(display, atom("CLIPBOARD"), atom("MULTIPLE"), list, window, CurrentTime);
        XEvent event;
        // The owner answers soon; only a broken one leaves this waiting.
        if (!waitFor(SelectionNotify, event) || event.xselection.property != list) return {"refused"};
        std::vector<Atom> answered = readAtoms(list);
        std::vector<std::string> result;
        for (size_t i = 0; i + 1 < answered.size(); i += 2)
            result.push_back(answered[i + 1] == 0 ? name(answered[i]) + " refused"
                                                  : name(answered[i]) + "=" + readBytes(answered[i + 1]));
        return result;
    }

    // The type the clipboard's answer for the target is written with,
    // "refused" when none comes.
    std::string typeOf(const char* target) {
        const Atom property = atom("ZR_TEST_TYPED");
        XConvertSelection(display, atom("CLIPBOARD"), atom(target), property, window, CurrentTime);
        XEvent event;
        if (!waitFor(SelectionNotify, event) || event.xselection.property != property) return "refused";
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(display, window, property, 0, 0, True, AnyPropertyType, &type, &format, &count, &after,
                           &value);
        if (value != nullptr) XFree(value);
        XDeleteProperty(display, window, property);
        return name(type);
    }

    // The clipboard's TIMESTAMP: the INTEGER it names, nothing when refused.
    std::optional<unsigned long> timestamp() {
        const Atom property = atom("ZR_TEST_STAMP");
        XConvertSelection(display, atom("CLIPBOARD"), atom("TIMESTAMP"), property, window, CurrentTime);
        XEvent event;
        if (!waitFor(SelectionNotify, event) || event.xselection.property != property) return std::nullopt;
        const std::vector<Atom> values = readAtoms(property);
        if (values.size() != 1) return std::nullopt;
        return values.front();
    }

private:
    bool waitFor(int type, XEvent& event) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        for (;;) {
            if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
            if (::poll(&connection, 1, 20000) <= 0) return false;
        }
    }
    std::vector<Atom> readAtoms(Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(display, window, property, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                           &after, &value);
        std::vector<Atom> atoms;
        if (value != nullptr && format == 32)
            atoms.assign(reinterpret_cast<Atom*>(value), reinterpret_cast<Atom*>(value) + count);
        if (value != nullptr) XFree(value);
        return atoms;
    }
    std::string readBytes(Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &value);
        std::string bytes = value != nullptr && format == 8 ? std::string(reinterpret_cast<char*>(value), count) : "";
        if (value != nullptr) XFree(value);
        return bytes;
    }

    Display* display;
    Window window;
};

class ClipboardTargetsConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        char folderTemplate[] = "/tmp/zr-clipboard-targets-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
        // The program's characters are UTF-8, as they are in GTK's entry
        // (compound text is written in the locale's terms).
        std::setlocale(LC_CTYPE, "C.UTF-8");
        mainLoop = std::make_unique<test::MainLoopThread>();
    }
    void TearDown() override {
        gtk.reset();
        mainLoop.reset();
        std::setlocale(LC_CTYPE, "C");
        std::system(("rm -rf " + folder).c_str());
    }

    // Our clipboard owns the text once the main loop has run the change.
    void ourText(const std::string& text) {
        ASSERT_TRUE(clipboardSetText(text.c_str()));
        mainLoop->settle();
        ASSERT_NE(requester.owner(), 0ul);
    }
    // A GTK 3 entry copied the text; waits until it owns the clipboard.
    void gtkText(const std::string& text) {
        const std::string path = folder + "/entry";
        std::ofstream(path, std::ios::binary) << text;
        const Window before = requester.owner();
        gtk = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"env", "LC_ALL=C.UTF-8", GTK_ENTRY_COPY, path});
        ASSERT_TRUE(gtk->isRunning());
        // GTK takes the clipboard once it has started; a failed start alone
        // makes this wait long.
        for (int i = 0; i < 4000 && requester.owner() == before; ++i) ::poll(nullptr, 0, 5);
        ASSERT_NE(requester.owner(), before) << "the GTK entry did not take the clipboard";
    }
    // What xclip reads as each text target; nothing for a refused one.
    static Answers readTargets() {
        Answers answers;
        for (const char* target : kTextTargets) {
            int status = -1;
            std::string bytes = test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", target},
                                                            &status);
            answers[target] = status == 0 ? std::optional<std::string>(bytes) : std::nullopt;
        }
        return answers;
    }
    static std::vector<std::string> targetList() {
        std::istringstream lines(test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);) names.push_back(line);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder;
    std::unique_ptr<test::MainLoopThread> mainLoop;
    std::unique_ptr<test::ChildProcess> gtk;
    Requester requester;
};

std::string latin1(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Each text target as a GTK 3 entry answers it, with the same type: text/
// plain in ASCII with escapes for the rest and both text/plain targets with
// CR LF line breaks; STRING in Latin-1 with escapes for the rest, and
// COMPOUND_TEXT and TEXT in compound text, these three with LF line breaks
// and no other control characters than tab. We name the targets GTK names.
TEST_F(ClipboardTargetsConcurrent, EachTextTargetIsAnsweredAsAGtkEntryAnswersIt) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"ASCII", "plain words, 42"},
        {"Latin-1", "Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9"},
        {"beyond Latin-1", "snow \xE2\x98\x83 and keys \xF0\x9F\x8E\xB9"},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E and \xE2\x82\xAC"},
        {"line breaks of each kind", "one\ntwo\r\nthree\rfour\n"},
        {"line breaks beside Latin-1", "caf\xC3\xA9\nna\xC3\xAFve\r"},
        {"line breaks beyond Latin-1", "\xE2\x98\x83\r\n\xE2\x98\x83"},
        {"control characters", "tab\tbell\x07 del\x7F and \xC2\x85 end"},
    };
    const char* const typedTargets[] = {"STRING", "TEXT", "COMPOUND_TEXT"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gtkText(c.text);
        const Answers theirs = readTargets();
        const std::vector<std::string> theirTargets = targetList();
        std::map<std::string, std::string> theirTypes;
        for (const char* target : typedTargets) theirTypes[target] = requester.typeOf(target);
        gtk.reset();
        ourText(c.text);
        const Answers ours = readTargets();
        EXPECT_EQ(ours.at("UTF8_STRING"), std::optional<std::string>(c.text));
        for (const char* target : kTextTargets) {
            EXPECT_TRUE(ours.at(target).has_value()) << target << " is answered";
            EXPECT_EQ(ours.at(target), theirs.at(target)) << target;
        }
        for (const char* target : typedTargets) EXPECT_EQ(requester.typeOf(target), theirTypes[target]) << target;
        ASSERT_TRUE(ours.at("text/plain").has_value());
        EXPECT_TRUE(std::all_of(ours.at("text/plain")->begin(), ours.at("text/plain")->end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << "text/plain is ASCII";
        if (std::string(c.name) == "Latin-1") {
            EXPECT_EQ(ours.at("STRING"), latin1({'G', 'r', 0xFC, 0xDF, 'e', ',', ' ', 'c', 'a', 'f', 0xE9}));
        }
        if (std::string(c.name) == "beyond Latin-1") {
            EXPECT_EQ(ours.at("STRING"), "snow \\u2603 and keys \\U0001f3b9");
        }
        // We name the targets GTK names, ICCCM's among them, but for the
        // clipboard manager's, which we do not serve.
        std::vector<std::string> ourTargets = targetList();
        for (const char* required : {"TARGETS", "TIMESTAMP", "MULTIPLE"})
            EXPECT_TRUE(std::binary_search(ourTargets.begin(), ourTargets.end(), required)) << required;
        std::vector<std::string> expected = theirTargets;
        expected.erase(std::remove(expected.begin(), expected.end(), "SAVE_TARGETS"), expected.end());
        EXPECT_EQ(ourTargets, expected);
    }
}

// What a GTK 3 program pastes, `times` reads in a row in one program;
// nothing for a read that got no text.
std::vector<std::optional<std::string>> gtkPastes(int times) {
    int status = -1;
    const std::string output = test::ChildProcess::capture({GTK_CLIPBOARD_PASTE, std::to_string(times)}, &status,
                                                           std::chrono::seconds(120));
    std::vector<std::optional<std::string>> texts;
    size_t at = 0;
    while (status == 0 && at < output.size()) {
        const size_t end = output.find('\n', at);
        if (end == std::string::npos) break;
        const long length = std::stol(output.substr(at, end - at));
        at = end + 1;
        texts.push_back(length < 0 ? std::nullopt : std::optional<std::string>(output.substr(at, size_t(length))));
        at += size_t(std::max(length, 0L));
    }
    return texts;
}

// Copy and paste both ways between us and GTK 3 programs, with xclip
// reading between them: small and large texts (the largest in many INCR
// chunks), each read several times in a row.
TEST_F(ClipboardTargetsConcurrent, TextTravelsBetweenGtkAndUsEitherWay) {
    std::string large;
    for (int i = 0; large.size() < (3u << 20); ++i)
        large += "line " + std::to_string(i) + " caf\xC3\xA9 \xE2\x98\x83\n";
    const std::string texts[] = {"small", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB9", std::string(300000, 'm'), large};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        ourText(text);
        const std::vector<std::optional<std::string>> pasted = gtkPastes(3);
        ASSERT_EQ(pasted.size(), 3u);
        for (const std::optional<std::string>& paste : pasted) EXPECT_TRUE(paste == text) << "GTK pastes ours";
        EXPECT_TRUE(readTargets().at("UTF8_STRING") == text) << "xclip between";
        EXPECT_TRUE(gtkPastes(1).front() == text) << "GTK again";
    }
    // A GTK entry holds at most 65,535 characters.
    for (const std::string& text : {std::string("from gtk \xE2\x98\x83"), std::string(65000, 'g')}) {
        SCOPED_TRACE(text.size());
        gtkText(text);
        EXPECT_EQ(clipboardGetText(), text) << "we paste GTK's";
        EXPECT_EQ(clipboardGetText(), text) << "and again";
        gtk.reset();
    }
}

// TIMESTAMP is the time we took the clipboard: a time of the server, as
// GTK's is, and a later copy's is later.
TEST_F(ClipboardTargetsConcurrent, TimestampIsTheServerTimeOfTheCopy) {
    gtkText("gtk");
    const std::optional<unsigned long> theirs = requester.timestamp();
    gtk.reset();
    ourText("first");
    const std::optional<unsigned long> first = requester.timestamp();
    ourText("second");
    const std::optional<unsigned long> second = requester.timestamp();
    ASSERT_TRUE(theirs.has_value()) << "GTK answers TIMESTAMP";
    ASSERT_TRUE(first.has_value()) << "so do we";
    ASSERT_TRUE(second.has_value());
    EXPECT_GE(*first, *theirs) << "a copy after GTK's has a later time";
    EXPECT_GE(*second, *first);
}

// MULTIPLE answers each pair in one request; a target that cannot be given
// gets None in its pair. A GTK entry answers the same.
TEST_F(ClipboardTargetsConcurrent, MultipleAnswersEveryPairAsAGtkEntryDoes) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e";
    const std::vector<std::pair<const char*, const char*>> asked = {
        {"UTF8_STRING", "ZR_TEST_ONE"}, {"STRING", "ZR_TEST_TWO"}, {"image/png", "ZR_TEST_THREE"}};
    gtkText(text);
    const std::vector<std::string> theirs = requester.multiple(asked);
    gtk.reset();
    ourText(text);
    const std::vector<std::string> ours = requester.multiple(asked);
    EXPECT_EQ(ours, (std::vector<std::string>{"UTF8_STRING=" + text, "STRING=" + latin1({'G', 'r', 0xFC, 0xDF, 'e'}),
                                              "image/png refused"}));
    EXPECT_EQ(ours, theirs);
}

TEST(ClipboardOffer, TextThatIsNoUtf8IsHandedOnWithReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"n\xE9" "e", "n\xEF\xBF\xBD" "e"},
        {"cut \xE2\x98", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"whole \xE2\x98\x83", "whole \xE2\x98\x83"},
        {"\xEF\xBF\xBF stays", "\xEF\xBF\xBF stays"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validUtf8Of(c.bytes), c.utf8);
        const std::vector<ClipboardOffer> offers = textOffers(c.bytes);
        ASSERT_FALSE(offers.empty());
        EXPECT_EQ(*offers.front().bytes, c.utf8) << offers.front().target;
    }
}

} // namespace
} // namespace detached
