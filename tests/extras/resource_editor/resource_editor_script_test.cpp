/*
 * Drives a ResourceEditorData with repeatable random commands and checks it between steps. Each
 * source text is run with four seeds, up to 60 commands a run. A step first verifies the document,
 * then selects one of the widgets found and picks a command; afterwards the undo stack is emptied
 * and the text compared with the input. The verification supplies the widget list the next command
 * draws from, so checking and driving share one walk of the tree.
 */
#include "resource_editor/resource_editor_data.h"

#include "support/runtime_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zr {
namespace {

// Random scripts of structural commands, property writes, undo and redo:
// after every step the engine shows the source, every widget in the design
// tree has its node, every widget node has its widget, and undoing
// everything gives back the bytes that were loaded.
class ResourceEditorScript : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
    }
    void TearDown() override {
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // Lists widgets parent first, going through the content root, where child widgets hang. A
    // widget without a node is counted and still descended into, so mapped widgets below it are
    // not lost.
    void collect(ZRWidget* parent, std::vector<ZRWidget*>& out, int& unmapped) {
        for (ZRWidget* w = parent->getContentRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
            if (doc->getNodeFromWidget(w) == nullptr) ++unmapped;
            else out.push_back(w);
            collect(w, out, unmapped);
        }
    }
    // Stops at a node that is no registered widget, so nothing below it counts. A ZRWidget holding
    // one ZRLabel gives 1 + (1 + 0) = 2.
    static int widgetNodes(const ZRNode* node) {
        int n = 0;
        for (const ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (isRegisteredWidgetNode(c)) n += 1 + widgetNodes(c);
        return n;
    }
    // Uses EXPECT throughout because ASSERT needs a function returning void. A failure is
    // recorded, the list still comes back, and run() stops on HasFailure().
    std::vector<ZRWidget*> checkedWidgets(const std::string& step) {
        qk::ImmutableString shown;
        doc->getText(shown);
        EXPECT_EQ(shown.view(), doc->getSource().view()) << step;
        std::vector<ZRWidget*> widgets;
        int unmapped = 0;
        collect(&doc->getBuildContainer(), widgets, unmapped);
        EXPECT_EQ(unmapped, 0) << step;
        // Parsing the source anew gives a node count that does not depend on the document's own
        // tree.
        ZRNode fresh;
        EXPECT_TRUE(fresh.readStringData(doc->getSource().view(), NodeReadFlags::None)) << step;
        EXPECT_EQ(int(widgets.size()), widgetNodes(&fresh)) << step << "\n" << doc->getSource().view();
        return widgets;
    }
    void run(std::string_view text, unsigned seed) {
        doc->loadFromString(text);
        std::mt19937 random(seed);
        // Gives 0 to n - 1, so n must be above zero. The sequence of mt19937 is fixed by the
        // standard, so a seed replays the same script.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        std::string log;
        // HasFailure() covers the whole test, so after one failure later runs skip their commands
        // too.
        for (int i = 0; i < 60 && !HasFailure(); ++i) {
            // Collected again at each step, as the last command may have deleted widgets from the
            // previous list.
            std::vector<ZRWidget*> widgets = checkedWidgets(log);
            if (!widgets.empty()) doc->setSelectedWidget(widgets[size_t(pick(int(widgets.size())))], nullptr, false);
            const int command = pick(9);
            log += std::to_string(command) + " ";
            switch (command) {
            case 0: doc->cmdDelete(nullptr); break;
            case 1: doc->cmdDuplicate(nullptr); break;
            case 2: doc->cmdCopy(); doc->cmdPaste(nullptr); break;
            case 3: doc->cmdCut(nullptr); break;
            case 4:
            case 5: doc->cmdUndo(nullptr); break;
            case 6: doc->cmdRedo(nullptr); break;
            case 7:
                if (ZRWidget* w = doc->getPrimarySelectedWidget()) {
                    // The widget changes first and the document then records it. A pick of 37
                    // gives 0.37.
                    w->setOpacity(float(pick(100)) / 100.0f);
                    doc->writeChangedProperty("opacity", PropertyContext(w, nullptr, 0), nullptr, false);
                }
                break;
            default:
                if (widgets.size() > 1) {
                    // The two picks are independent: the target may be the moved node itself or
                    // lie inside it, and the checks must hold then too.
                    ZRNode* moved = doc->getNodeFromWidget(widgets[size_t(pick(int(widgets.size())))]);
                    ZRNode* into = doc->getNodeFromWidget(widgets[size_t(pick(int(widgets.size())))]);
                    doc->dropNodes({moved}, into, nullptr, pick(2) == 0);
                }
                break;
            }
        }
        checkedWidgets(log);
        // Ends only if each undo shortens the stack.
        while (!doc->undoRedo.undos.empty())
            doc->cmdUndo(nullptr);
        EXPECT_EQ(doc->getSource().view(), text) << "undoing everything after " << log;
        checkedWidgets(log + "undone");
    }

    std::unique_ptr<ResourceEditorData> doc;
};

TEST_F(ResourceEditorScript, EveryStepKeepsTextTreeAndWidgetsInStep) {
    // The texts vary what a byte-exact undo must preserve: mixed line ends, a missing last one,
    // properties on the widget's line, uneven indents, conditionals and a continued string.
    const char* const texts[] = {
        "# a panel\n"
        "ZRWidget\n"
        "\tid top\n"
        "\topacity 0.5\n"
        "\tZRWidget\n"
        "\t\tid left\n"
        "\t\tZRLabel\n"
        "\t\t\ttext one\n"
        "\t\tZRLabel\n"
        "\t\t\ttext two\n"
        "\t# the right side\n"
        "\tZRWidget\n"
        "\t\tlp: width: 10, height: 20\n"
        "\t\tZRLabel\n"
        "\t\t\ttext three\n"
        "ZRLabel\n"
        "\ttext last\n",
        "ZRWidget\r\n\tid top\r\n\tZRLabel\r\n\t\ttext a\r\n\tZRWidget\r\n\t\tZRLabel\r\n",
        "ZRWidget\n\tZRLabel\n\t\ttext no last line end",
        "ZRWidget: id: a, opacity: 0.5\n\tZRLabel: text: 'x', id: b\nZRLabel\n",
        "ZRWidget\r\tZRLabel\n\tZRWidget\r\n",
        "ZRWidget\n\t\tZRLabel\n\tZRLabel\n  ZRWidget\n",
        "@if x\nZRWidget\n@else\nZRLabel\n",
        "ZRWidget\n\tZRWidget\n\t\tZRWidget\n\t\t\tZRLabel\n\t\t\t\ttext 'a\\\n\t\t\t\tb'\n",
    };
    for (const char* text : texts)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(text) + " seed " + std::to_string(seed));
            run(text, seed);
        }
}

} // namespace
} // namespace zr
