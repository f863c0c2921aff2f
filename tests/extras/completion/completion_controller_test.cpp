/*
 * Checks how a CompletionController opens, refilters, restarts and closes a session as text is
 * typed into a document. Scripted providers record each request and answer either at once or when
 * the test tells them to, which lets a test hold a session between question and answer. Results
 * are read from the controller, from the host's view (its visibility, rows and selection) and from
 * the document text after an item is accepted. A request's cancellation token shows whether the
 * session that sent it has ended.
 */
#include "completion_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr::test {
namespace {

using Labels = std::vector<std::string>;

// Inheriting the host gives test bodies direct use of controller, doc, view and type(). Tests that
// loop over cases build their own host or controller for each, so that no session, text or ranking
// carries over.
class CompletionControllerTest : public ::testing::Test, public CompletionHost {};

TEST_F(CompletionControllerTest, TypingAWordOpensASessionAndASpaceClosesIt) {
    ScriptedProvider words({"alpha", "alps", "bet"});
    controller.addProvider(&words, 0);
    type("a");
    ASSERT_TRUE(controller.isActive());
    ASSERT_EQ(words.requests.size(), 1u);
    const CompletionRequest& r = words.requests[0];
    EXPECT_EQ(r.triggerKind, CompletionTriggerKind::Typing);
    EXPECT_EQ(r.caretOffset, 1);
    EXPECT_EQ(r.wordStart, 0);
    EXPECT_EQ(r.wordEnd, 1);
    EXPECT_EQ(r.document, &doc);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.rows, (Labels{"alpha", "alps"}));
    // The query is now "alpa". Its letters occur in order in "alpha", though not side by side,
    // while "alps" has no second "a" and drops out.
    type("lpa");
    EXPECT_EQ(view.rows, (Labels{"alpha"})) << "the session refilters, it does not ask again";
    EXPECT_EQ(words.requests.size(), 1u);
    type(" ");
    EXPECT_FALSE(controller.isActive());
    EXPECT_FALSE(view.visible);
    EXPECT_TRUE(words.requests[0].token.isCancelled());
}

// What counts is the word left before the caret. "alq" less one character is "al", which fits
// alpha and alps but not beta; "x a" less one character leaves no word at all, so the session
// closes.
TEST_F(CompletionControllerTest, TheTypedWordDecidesWhenTheSessionEnds) {
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        int backspaces;
        bool active;
        Labels rows;
    } const cases[] = {
        {"backspace inside the word refilters", "", "alq", 1, true, {"alpha", "alps"}},
        {"backspace past the word start closes", "x ", "a", 1, false, {}},
        {"a query that matches nothing closes", "", "aq", 0, false, {}},
        {"a multi-byte character is no word character", "", "al\xC3\xA9", 0, false, {}},
        {"a digit keeps the word going", "", "al9", 1, true, {"alpha", "alps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionHost host;
        ScriptedProvider words({"alpha", "alps", "beta"});
        host.controller.addProvider(&words, 0);
        host.doc.text = c.before;
        // The caret is an offset in bytes, not characters, which is why the size of the string
        // serves as the end of the text.
        host.doc.caret = int64_t(c.before.size());
        host.type(c.typed);
        for (int i = 0; i < c.backspaces; ++i)
            host.backspace();
        EXPECT_EQ(host.controller.isActive(), c.active);
        EXPECT_EQ(host.view.visible, c.active);
        if (c.active) {
            EXPECT_EQ(host.view.rows, c.rows);
        }
    }
}

TEST_F(CompletionControllerTest, TriggerCharactersRestartTheSessionUnlessTheyAreWordCharacters) {
    ScriptedProvider members({"size", "style"}, ".");
    ScriptedProvider dashes({"sub-item"}, "-.");
    controller.addProvider(&members, 0);
    controller.addProvider(&dashes, 0);
    // A null provider must be ignored: the trigger checks and requests that follow run with it
    // registered.
    controller.addProvider(nullptr, 0);
    EXPECT_TRUE(controller.isTriggerChar('.'));
    EXPECT_TRUE(controller.isTriggerChar('-'));
    EXPECT_FALSE(controller.isTriggerChar(0));

    type(".");
    ASSERT_TRUE(controller.isActive()) << "a trigger at the very start of the text";
    EXPECT_EQ(members.requests.back().triggerKind, CompletionTriggerKind::TriggerCharacter);
    EXPECT_EQ(members.requests.back().triggerChar, '.');
    type("s");
    EXPECT_EQ(members.requests.size(), 1u);
    type(".");
    EXPECT_EQ(members.requests.size(), 2u) << "a new session at the new caret";
    // The text is ".s." and the caret stands at 3, after the second dot, so the new word starts
    // there. The request of the first session is cancelled, the new one is live.
    EXPECT_EQ(controller.getAnchorStart(), 3);
    EXPECT_TRUE(members.requests[0].token.isCancelled());
    EXPECT_FALSE(members.requests[1].token.isCancelled());
    // One provider lists '-' as a trigger, but being a word character takes precedence. The query
    // becomes "su-", which leaves only "sub-item".
    type("su-");
    EXPECT_EQ(members.requests.size(), 2u) << "'-' is a word character: it only refilters";
    EXPECT_EQ(view.rows, (Labels{"sub-item"}));
}

TEST_F(CompletionControllerTest, GroupsAreAskedInAscendingPriorityUntilOneHasItems) {
    struct Case {
        const char* name;
        Labels first;
        size_t laterAsked;
        Labels rows;
    } const cases[] = {
        {"an empty first group passes on", {}, 1, {"fallback"}},
        {"a first group with items ends the search", {"found"}, 0, {"found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionHost host;
        ScriptedProvider late({"fallback"});
        // The last argument makes a provider hold its answer until answer() is called, so the
        // group can be watched half answered.
        ScriptedProvider early(c.first, "", true);
        ScriptedProvider early2({}, "", true);
        // The fallback is registered first but with the higher number, so it is priority and not
        // order of registration that makes it wait.
        host.controller.addProvider(&late, 5);
        host.controller.addProvider(&early, 0);
        host.controller.addProvider(&early2, 0);
        host.controller.triggerManual();
        EXPECT_EQ(host.controller.getPendingRequests(), 2);
        EXPECT_EQ(late.requests.size(), 0u);
        // One empty answer does not settle the group, since its other member could still have
        // items.
        early2.answer(0);
        EXPECT_EQ(late.requests.size(), 0u) << "the group is still answering";
        early.answer(0);
        // The fallback answers at once when asked, so its rows are in and nothing is pending by
        // the time of the next checks.
        EXPECT_EQ(late.requests.size(), c.laterAsked);
        EXPECT_EQ(host.view.rows, c.rows);
        EXPECT_EQ(host.controller.getPendingRequests(), 0);
    }
    // With no providers there is no group to start from, and firstGroup() reports that by
    // returning false.
    int32_t g = 0;
    CompletionController none;
    EXPECT_FALSE(none.firstGroup(g));
}

TEST_F(CompletionControllerTest, ManualRequestWithoutItemsStaysOpenAndHiddenUntilTheAnswersSettleIt) {
    controller.triggerManual();
    EXPECT_TRUE(controller.isActive()) << "open even without providers";
    EXPECT_FALSE(view.visible);
    type("x");
    EXPECT_FALSE(controller.isActive()) << "the next keystroke decides";

    // With a request pending, the manual session stays open but hidden. The empty answer then
    // closes it without a keystroke.
    CompletionHost host;
    ScriptedProvider nothing({}, "", true);
    host.controller.addProvider(&nothing, 0);
    host.controller.triggerManual();
    EXPECT_EQ(nothing.requests[0].triggerKind, CompletionTriggerKind::Manual);
    EXPECT_TRUE(host.controller.isActive());
    EXPECT_FALSE(host.view.visible);
    nothing.answer(0);
    EXPECT_FALSE(host.controller.isActive()) << "every answer in and nothing to show";
}

TEST_F(CompletionControllerTest, LateAndCancelledAnswersAreDropped) {
    ScriptedProvider slow({"alpha"}, "", true);
    controller.addProvider(&slow, 0);
    type("a");
    EXPECT_TRUE(controller.isActive()) << "a pending request keeps the session";
    // The space ends the first session and the "a" after it opens another, so request 0 now
    // belongs to a closed session and request 1 to the open one.
    type(" a");
    ASSERT_EQ(slow.requests.size(), 2u);
    slow.answer(0);
    EXPECT_TRUE(view.rows.empty()) << "the first session's answer is gone";
    slow.answer(1);
    EXPECT_EQ(view.rows, (Labels{"alpha"}));

    auto gone = std::make_unique<CompletionHost>();
    ScriptedProvider orphan({"alpha"}, "", true);
    gone->controller.addProvider(&orphan, 0);
    gone->type("a");
    // The provider outlives the host here and still holds the request with its callback, so
    // answering it afterwards reaches for a controller that no longer exists. The token must stay
    // readable as well.
    gone.reset();
    orphan.answer(0); // must not touch the dead controller
    EXPECT_TRUE(orphan.requests[0].token.isCancelled());
}

TEST_F(CompletionControllerTest, SelectionWrapsWhenMovedAndClampsWhenSet) {
    ScriptedProvider five({"a1", "a2", "a3", "a4", "a5"});
    controller.addProvider(&five, 0);
    type("a");
    // The steps run in sequence on five rows, each starting from the row the last one left; a move
    // of 0 means that set is used instead. From row 0, -1 wraps to 4 and +1 wraps back to 0, 99
    // clamps to 4 and -3 to 0, and 7 steps go once round to 2.
    struct Step {
        int move;
        int set;
        int want;
    } const steps[] = {{-1, 0, 4}, {1, 0, 0}, {0, 99, 4}, {0, -3, 0}, {7, 0, 2}};
    for (const Step& s : steps) {
        if (s.move != 0)
            controller.moveSelection(s.move);
        else
            controller.setSelectedIndex(s.set);
        EXPECT_EQ(controller.getSelectedIndex(), s.want);
        EXPECT_EQ(view.selection, s.want);
    }
}

TEST_F(CompletionControllerTest, AcceptingReplacesTheWordAndRanksTheItemHigherNextTime) {
    struct Case {
        const char* name;
        bool wholeWord;
        int64_t replaceStart, replaceEnd;
        std::string want;
    } const cases[] = {
        {"up to the end of the word", true, -1, -1, "x = valueLength;"},
        {"an explicit range", true, 0, 1, "valueLength = vaLen;"},
        {"a reversed range falls back to the word", true, 3, 1, "x = valueLength;"},
    };
    for (const Case& c : cases) {
        // The word "vaLen" spans offsets 4 to 9, and accepting replaces all of it although the
        // caret is at 6. The range 0 to 1 replaces the "x" instead. A range of -1 to -1, or one
        // whose start lies after its end, is not used and the word is replaced.
        SCOPED_TRACE(c.name);
        StringDocument doc;
        doc.text = "x = vaLen;";
        doc.caret = 6; // after "va"
        struct Fixed : CompletionProvider {
            CompletionItem item;
            // The answer arrives inside the request itself, so the item can be accepted as soon as
            // triggerManual() returns.
            void provideCompletions(const CompletionRequest& r) override { r.callback(CompletionList{{item}, 0}); }
        } provider;
        provider.item.label = qk::ImmutableString("valueLength");
        provider.item.replaceStart = c.replaceStart;
        provider.item.replaceEnd = c.replaceEnd;
        CompletionController controller;
        controller.setDocument(&doc);
        controller.addProvider(&provider, 0);
        controller.triggerManual();
        EXPECT_EQ(controller.getAnchorStart(), 4) << "the anchor is the start of the word around the caret";
        ASSERT_TRUE(controller.acceptSelected());
        EXPECT_EQ(doc.text, c.want);
        EXPECT_FALSE(controller.isActive());
        // The score is kept under the id of the label. It is 1 because each case has a new
        // controller that has accepted one item.
        EXPECT_EQ(controller.getRecencyTable().score(makeZRID("valueLength")), 1u);
        EXPECT_FALSE(controller.acceptSelected()) << "nothing to accept once closed";
    }
}

TEST_F(CompletionControllerTest, RecentlyAcceptedLabelsLeadLaterSessions) {
    ScriptedProvider words({"beta", "bet"});
    controller.addProvider(&words, 0);
    type("b");
    EXPECT_EQ(view.rows, (Labels{"bet", "beta"}));
    // Moves from "bet" on row 0 to "beta" on row 1, so that the item accepted is the one that did
    // not lead.
    controller.moveSelection(1);
    ASSERT_TRUE(controller.acceptSelected());
    EXPECT_EQ(doc.text, "beta");
    // The space is needed: without it the "b" would extend "beta" rather than start a new word.
    type(" b");
    EXPECT_EQ(view.rows, (Labels{"beta", "bet"}));
}

TEST_F(CompletionControllerTest, ACommitCharacterInsertsTheItemFirst) {
    ScriptedProvider words({"print"});
    words.commit = "(";
    controller.addProvider(&words, 0);
    // At "(" the pending "pr" is first replaced by "print", and the character then follows it. The
    // ";" typed later is not in the provider's commit set, so that "pr" stays as typed.
    type("pr(");
    EXPECT_EQ(doc.text, "print(");
    EXPECT_FALSE(controller.isActive());
    type(" pr;");
    EXPECT_EQ(doc.text, "print( pr;") << "other characters are not commit characters";
}

TEST_F(CompletionControllerTest, CaretMovesAndCancelCloseAndNothingRunsWithoutADocument) {
    ScriptedProvider words({"alpha"});
    controller.addProvider(&words, 0);
    type("a");
    controller.reposition();
    EXPECT_EQ(view.repositions, 1);
    controller.onCaretMoved();
    EXPECT_FALSE(controller.isActive());
    // Without a session the call does not reach the view, so the count stays at 1.
    controller.reposition();
    EXPECT_EQ(view.repositions, 1);
    type("l");
    controller.cancel();
    EXPECT_FALSE(view.visible);

    CompletionController bare;
    bare.addProvider(&words, 0);
    bare.triggerManual();
    bare.afterTextChanged();
    EXPECT_FALSE(bare.isActive());
    // The two requests come from typing "a" and "l" above; the controller without a document has
    // sent none to the same provider.
    EXPECT_EQ(words.requests.size(), 2u);
}

} // namespace
} // namespace zr::test
