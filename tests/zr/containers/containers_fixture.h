#pragma once

#include "support/runtime_fixture.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr::test {

// A widget of a fixed preferred size that, when it shrinks, takes no more
// than the constraints allow.
class SizedWidget : public ZRWidget {
public:
    SizedWidget(int w, int h, bool shrinks = true) : w(w), h(h), shrinks(shrinks) {}
    PreferredSize onCalculatePreferredSize(SizeConstraints c) override {
        PreferredSize size;
        size.minWidth = size.minHeight = 10;
        size.prefWidth = shrinks ? std::min<int>(w, c.width) : w;
        size.prefHeight = shrinks ? std::min<int>(h, c.height) : h;
        size.maxWidth = maxW;
        size.maxHeight = maxH;
        // Measured again for other constraints.
        if (shrinks) size.dependency = 3;
        return size;
    }
    int w, h;
    bool shrinks;
    int maxW = 10000, maxH = 10000;
};

// A root widget of 400 by 300 in a current context.
class ContainersFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = new ZRWidget();
        root->setRect(0, 0, 400, 300);
    }
    void TearDown() override {
        delete root;
        RuntimeFixture::TearDown();
    }
    template <typename W> W* add(W* w, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        w->setRect(r);
        (parent != nullptr ? parent : root)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }

    ZRWidget* root = nullptr;
};

} // namespace zr::test
