#pragma once

#include "window_manager/zr_window_manager.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/zr_label.h"
#include "zr/input/input_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation_manager.h"

#include <memory>
#include <optional>
#include <string>

namespace zr::test {

// A manager over the viewport's root with two window types, animations
// finishing at once, and the in-app dialogs it asks its questions with.
class LayoutsUiFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        blocker.emplace(true);
        manager = std::make_unique<WindowManager>(vp->root);
        for (const char* name : {"Alpha", "Beta"}) {
            manager->getRegistry().registerInternal(name, []() -> ZRWindow* { return new ZRDockWindow(); }, nullptr,
                                                    {});
        }
    }
    void TearDown() override {
        manager.reset();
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
    std::string dialogTitle() const {
        ZRMessageDialog* d = shownDialog();
        if (d == nullptr) return {};
        auto* title = d->findWidget<ZRLabel>(ZRMessageDialog::kTitleFieldId);
        return title != nullptr ? title->getText().toString() : std::string();
    }

    std::optional<AnimationBlocker> blocker;
    std::unique_ptr<WindowManager> manager;
};

} // namespace zr::test
