#pragma once

#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/tree/tree_expand_anim.h"

namespace zr::test {

// A tree view whose expand animations run on a clock the test moves: a
// linear easing and the system duration unless a test sets another.
class TreeExpandFixture : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        savedDuration = ZRSystem::getOptions().treeViewExpandAnimDuration;
    }
    void TearDown() override {
        ZRSystem::getOptions().treeViewExpandAnimDuration = savedDuration;
        TreeViewFixture::TearDown();
    }
    // Call once the source is filled.
    void startAnimating() {
        bind();
        frames();
        view->setEnableExpandAnim(true);
        view->setExpandAnimEasing(qk::Easing::Linear);
        start = context->renderTime;
    }
    // Moves the animation clock to `t` seconds after the start and runs
    // one update of the animations.
    void at(double t) {
        context->renderTime = start + t;
        AnimationManager::current().update();
    }
    // The same, then a build of the rows for that moment.
    void builtAt(double t) {
        at(t);
        view->validateList();
    }
    // The rows the item's band shows; -1 once it no longer animates.
    double revealOf(const ItemIndex& i) {
        const ListviewTreeState::Node node = view->getTreeState().findNode(i);
        if (view->getTreeState().isNone(node)) return -1;
        const float r = view->getTreeState().data(node).reveal;
        return r == ListviewTreeNodeState::kNotAnimating ? -1 : r;
    }

    double savedDuration = 0;
    double start = 0;
};

} // namespace zr::test
