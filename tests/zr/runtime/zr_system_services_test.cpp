/*
 * Checks the ZRSystem services that take a context or go to the platform backend. Clipboard images
 * are read from the backend in the process environment, user scale and signals from the context
 * passed or, without one, from the current context. A second context, not the current one, shows
 * which of the two a call has reached. With a null context the services decline, return defaults
 * or do nothing.
 */
#include "support/runtime_fixture.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

// Offers a clipboard image and counts what the facade asks for.
class ClipboardBackend : public FakeBackend {
public:
    bool appHasClipboardImage() override {
        // Both queries share one counter, so a test can tell whether a single call asks the
        // backend twice.
        ++asked;
        return !image.empty();
    }
    ClipboardImage appGetClipboardImage() override {
        ++asked;
        return ClipboardImage{image};
    }
    std::vector<uint8_t> image;
    int asked = 0;
};

class ZRSystemServicesTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The second context is there so that an explicit form acting on the current context by
        // mistake would be noticed.
        other = ZRSystem::createContext(nullptr);
        ASSERT_NE(other, nullptr);
        ZRSystem::setCurrentContext(context);
    }
    void TearDown() override {
        // Destroyed first, while the runtime that the base class takes down is still up.
        ZRSystem::destroyContext(other);
        RuntimeFixture::TearDown();
    }
    Context* other = nullptr;
};

TEST_F(ZRSystemServicesTest, ClipboardImageComesFromTheBackend) {
    EXPECT_FALSE(ZRSystem::hasClipboardImage()) << "the default backend offers none";
    EXPECT_TRUE(ZRSystem::getClipboardImage().empty());

    ClipboardBackend clipboard;
    clipboard.image = {0x89, 'P', 'N', 'G'};
    // The environment keeps a plain pointer to a local object, so the fixture's backend has to be
    // put back before the test ends.
    ProcessEnv::ms_processEnv.backend = &clipboard;
    EXPECT_TRUE(ZRSystem::hasClipboardImage());
    EXPECT_EQ(ZRSystem::getClipboardImage().png, clipboard.image);
    // One question each: fetching the image does not first ask whether there is one.
    EXPECT_EQ(clipboard.asked, 2);
    clipboard.image.clear();
    EXPECT_FALSE(ZRSystem::hasClipboardImage());

    // With no backend at all the answers are the same as from one that offers nothing.
    ProcessEnv::ms_processEnv.backend = nullptr;
    EXPECT_FALSE(ZRSystem::hasClipboardImage());
    EXPECT_TRUE(ZRSystem::getClipboardImage().empty());
    ProcessEnv::ms_processEnv.backend = &backend;
}

TEST_F(ZRSystemServicesTest, ExplicitContextFormsReachTheGivenContextOnly) {
    ZRSystem::setUserScale(other, 2.0f);
    EXPECT_EQ(ZRSystem::getUserScale(other), 2.0f);
    EXPECT_EQ(ZRSystem::getUserScale(), 1.0f) << "the current context keeps its scale";
    // The form without a context writes to the current one: it goes from 1 to 3 while the other
    // keeps its 2.
    ZRSystem::setUserScale(3.0f);
    EXPECT_EQ(ZRSystem::getUserScale(context), 3.0f);
    EXPECT_EQ(ZRSystem::getUserScale(other), 2.0f);

    EXPECT_EQ(&ZRSystem::getContextSignals(other), &other->signals);
    EXPECT_EQ(&ZRSystem::getContextSignals(), &context->signals);
}

TEST_F(ZRSystemServicesTest, WithoutAContextServicesAnswerAsUnoffered) {
    // Starts with a kind other than 0 and a non-null handle, so the checks below prove that a
    // failed load resets both fields.
    MouseCursor cursor{3, &cursor};
    EXPECT_FALSE(ZRSystem::loadCustomMouseCursor(nullptr, cursor, "/x.png"));
    EXPECT_EQ(cursor.kind, 0);
    EXPECT_EQ(cursor.customHandle, nullptr);
    EXPECT_FALSE(ZRSystem::setApplicationIcon(nullptr, "/icon.png"));
    EXPECT_FALSE(ZRSystem::openFileDialog(nullptr, FileDialog{}));
    EXPECT_FALSE(ZRSystem::startFileDrag(nullptr, {}, nullptr));
    EXPECT_EQ(ZRSystem::getUserScale(nullptr), 1.0f);
    // These two have nothing to return; the test is that they accept null.
    ZRSystem::setUserScale(nullptr, 4.0f);
    ZRSystem::cancelWindowClose(nullptr, nullptr);

    std::vector<MessageBoxButton> answers;
    // The callback runs before the call returns, with None as the answer, so a caller waiting for
    // a reply still gets one. The next call passes an empty callback, which must be left alone,
    // hence a single entry in the list.
    ZRSystem::showMessageBox(nullptr, MessageBox{}, nullptr, [&](MessageBoxButton b) { answers.push_back(b); });
    ZRSystem::showMessageBox(nullptr, MessageBox{}, nullptr, {});
    EXPECT_EQ(answers, std::vector<MessageBoxButton>{MessageBoxButton::None});
}

} // namespace
} // namespace zr::test
