#pragma once

#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/zr_label.h"
#include "zr/input/input_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation_manager.h"

#include <optional>
#include <string>

namespace zr::test {

// The input fixture with animations that end at once, and the in-app
// message dialogs its tests read and answer.
class DialogFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        blocker.emplace(true);
    }
    void TearDown() override {
        blocker.reset();
        InputFixture::TearDown();
    }

    // Lets the (blocked, so instant) animations end and the dead go.
    void settle() {
        AnimationManager::current().update();
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->deletePendingWidgets();
    }
    ZRMessageDialog* shownDialog() const {
        for (ZRWidget* c = vp->root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* d = typedCast<ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
    // Answers the dialog on top, typing `input` first when given.
    void answer(ZRID button, std::optional<std::string> input = std::nullopt) {
        ZRMessageDialog* d = shownDialog();
        ASSERT_NE(d, nullptr);
        if (input) {
            auto* field = d->findWidget<ZRWidget>(ZRMessageDialog::kInputFieldId);
            ASSERT_NE(field, nullptr);
            field->setText(qk::ImmutableString(*input));
        }
        d->invokeCallback(button);
        if (d == shownDialog()) d->die();
    }
    // The text of a label of the dialog on top: its title, its message.
    std::string dialogText(ZRID labelId) const {
        ZRMessageDialog* d = shownDialog();
        auto* label = d != nullptr ? d->findWidget<ZRLabel>(labelId) : nullptr;
        return label != nullptr ? label->getText().toString() : std::string();
    }
    std::string dialogTitle() const { return dialogText(ZRMessageDialog::kTitleFieldId); }

    std::optional<AnimationBlocker> blocker;
};

} // namespace zr::test
