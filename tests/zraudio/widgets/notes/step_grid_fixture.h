#pragma once

#include "gesture_fixture.h"
#include "zraudio/widgets/notes/zr_step_grid.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zr::test {

using Cells = std::vector<std::pair<int, int>>;

// A step grid of 16 steps of 24 pixels by 4 rows of 16 at the viewport's
// origin over its own model; input goes through the platform entry points.
class StepGridFixture : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        model.numSteps = 16;
        model.numRows = 4;
        grid = new ZRStepGrid();
        grid->model = &model;
        grid->setRect(0, 0, 384, 64);
        panel->addChildRelative(grid, WidgetZRel::Before, nullptr);
    }
    // The centre of a cell in the viewport.
    static qk::Vec2T<int> cell(int step, int row) { return {step * 24 + 12, row * 16 + 8}; }
    // The occupied (step, row) pairs, in step order.
    Cells cells() const {
        Cells out;
        for (const seq::EditStep& c : model.cells)
            out.emplace_back(c.step, c.row);
        std::sort(out.begin(), out.end());
        return out;
    }
    // A cell made outside any gesture, not counted as an edit.
    void put(int step, int row, int velocity = 50) {
        model.addStep(step, row, velocity, false);
        model.changed = false;
    }

    seq::StepEditModel model;
    ZRStepGrid* grid = nullptr;
};

} // namespace zr::test
