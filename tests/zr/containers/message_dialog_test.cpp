/*
 * Tests the choices behind a message dialog without showing one. A request's kind, or its own list
 * for a custom dialog, decides the buttons; the request and the availability of native alerts
 * decide whether it appears as a native box or in the app. Native answers and button ids must
 * translate into each other both ways.
 */
#include "zr/containers/message_dialog.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using namespace message_button;

// Reduces the buttons to their ids in display order, so that one comparison covers number,
// identity and order.
std::vector<ZRID> ids(const std::vector<MessageDialogButton>& buttons) {
    std::vector<ZRID> out;
    for (const MessageDialogButton& b : buttons) out.push_back(b.id);
    return out;
}

TEST(MessageDialogChoiceTest, EachKindOffersItsButtonsInOrder) {
    struct Case {
        MessageDialogKind kind;
        std::vector<ZRID> ids;
        const char* lastText;
    } cases[] = {
        {MessageDialogKind::Ok, {kOk}, "OK"},
        {MessageDialogKind::OkCancel, {kOk, kCancel}, "Cancel"},
        {MessageDialogKind::YesNo, {kYes, kNo}, "No"},
        {MessageDialogKind::SaveNoSaveCancel, {kSave, kNoSave, kCancel}, "Cancel"},
    };
    for (const Case& c : cases) {
        MessageDialogChoice request;
        request.kind = c.kind;
        const std::vector<MessageDialogButton> buttons = messageDialogButtons(request);
        EXPECT_EQ(ids(buttons), c.ids) << int(c.kind);
        // back() needs a list that is not empty, which the comparison of ids above checks for each
        // of these kinds.
        EXPECT_EQ(buttons.back().text.view(), c.lastText);
    }
    MessageDialogChoice custom;
    custom.kind = MessageDialogKind::Custom;
    EXPECT_TRUE(messageDialogButtons(custom).empty()) << "custom with no list shows no buttons";
    // For a custom dialog the caller's list comes back unchanged, texts included.
    custom.buttons = {{makeZRID("retry"), qk::ImmutableString("Retry")}};
    EXPECT_EQ(messageDialogButtons(custom), custom.buttons);
}

TEST(MessageDialogChoiceTest, NativeFormOnlyWhenAskedAndExpressible) {
    // An empty native value means that the request has no native form: it did not ask for one, its
    // buttons are custom, or it has an input field.
    struct Case {
        MessageDialogKind kind;
        bool preferNative, hasInput;
        std::optional<MessageBoxKind> native;
    } cases[] = {
        {MessageDialogKind::Ok, false, false, std::nullopt},
        {MessageDialogKind::Ok, true, false, MessageBoxKind::Ok},
        {MessageDialogKind::OkCancel, true, false, MessageBoxKind::OkCancel},
        {MessageDialogKind::YesNo, true, false, MessageBoxKind::YesNo},
        {MessageDialogKind::SaveNoSaveCancel, true, false, MessageBoxKind::SaveNoSaveCancel},
        {MessageDialogKind::Custom, true, false, std::nullopt},
        {MessageDialogKind::Ok, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << c.preferNative << c.hasInput);
        MessageDialogChoice request;
        request.kind = c.kind;
        request.preferNative = c.preferNative;
        request.hasInput = c.hasInput;
        const std::optional<MessageBoxForm> form = messageBoxFormFor(request);
        EXPECT_EQ(form.has_value(), c.native.has_value());
        // Both sides are tested before being read, so a mismatch is reported by the check above
        // and not by reading an empty optional.
        if (form && c.native) {
            EXPECT_EQ(form->kind, *c.native);
        }
        // The second argument tells whether native alerts are available. With them, the dialog is
        // shown in the app exactly when no native form exists.
        EXPECT_EQ(messageShowsInApp(request, true), !c.native.has_value());
        EXPECT_TRUE(messageShowsInApp(request, false)) << "without native alerts the dialog is shown in the app";
    }
}

TEST(MessageDialogChoiceTest, AlertAnswersMapToButtonIdsBothWays) {
    const ZRID order[] = {kOk, kCancel, kYes, kNo, kSave, kNoSave};
    // Answers are numbered from 1 and the array from 0, so answer 3 pairs with order[2], which is
    // kYes. The order of the array has to match the numbering of MessageBoxButton.
    for (int answer = 1; answer <= 6; ++answer) {
        EXPECT_EQ(messageButtonIdFor(MessageBoxButton(answer)), order[answer - 1]);
        EXPECT_EQ(messageBoxButtonFor(order[answer - 1]), MessageBoxButton(answer));
    }
    EXPECT_EQ(messageButtonIdFor(MessageBoxButton::None), 0u) << "no answer calls nothing";
    // 7 is one past the last answer and must give the id 0, as None does.
    EXPECT_EQ(messageButtonIdFor(MessageBoxButton(7)), 0u);
    EXPECT_EQ(messageBoxButtonFor(0), MessageBoxButton::None);
    EXPECT_EQ(messageBoxButtonFor(makeZRID("retry")), MessageBoxButton::None);

    MessageDialogChoice request;
    request.kind = MessageDialogKind::YesNo;
    request.preferNative = true;
    // The default is given as a button id and must arrive in the native form as the matching
    // answer, while the icon is passed on as it is.
    request.defaultButton = kNo;
    request.nativeIcon = MessageBoxIcon::Warning;
    EXPECT_EQ(messageBoxFormFor(request)->defaultButton, MessageBoxButton::No);
    EXPECT_EQ(messageBoxFormFor(request)->icon, MessageBoxIcon::Warning);
}

} // namespace
} // namespace zr
