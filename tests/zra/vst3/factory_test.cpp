/*
 * Loads the built bundle and checks what a host meets first: the exported entry points, the
 * factory's interfaces, its description of the one class, and object creation. The class id read
 * from getClassInfo is what createInstance is then given, as a host would do. Refusals matter as
 * much as successes here: output pointers must become null, records must stay unwritten and no
 * object may be left behind. The version formatter is called directly, without the bundle.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_factory.h"

#include <cstring>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

using namespace vst3;

// The interfaces take ids as char pointers. This views the bytes in place, so the result is valid
// only as long as the Uid.
const char* iidOf(const Uid& u) {
    return reinterpret_cast<const char*>(u.bytes);
}

TEST(Vst3Factory, BundleExportsTheEntryPointsAndAnswersForItsFactory) {
    Bundle bundle;
    ASSERT_TRUE(bundle.loaded()) << bundlePath();
    // VST3 hosts call ModuleEntry and ModuleExit on Linux, bundleEntry and bundleExit on macOS;
    // the bundle exports both pairs.
    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry", "bundleExit"})
        EXPECT_NE(bundle.symbol(name), nullptr) << name;
    // Internals stay inside the library.
    for (const char* name :
         {"_ZN3zra18pluginDescriptorEv", "_ZN3zra10Vst3Plugin7processERNS_4vst311ProcessDataE"})
        EXPECT_EQ(bundle.symbol(name), nullptr) << name;
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    EXPECT_TRUE(reinterpret_cast<Entry>(bundle.symbol("ModuleEntry"))(nullptr));
    EXPECT_TRUE(reinterpret_cast<Exit>(bundle.symbol("ModuleExit"))());

    struct Case {
        const Uid* id;
        tresult expected;
    };
    const Case cases[] = {{&iid::FUnknown, result::kOk},
                          {&iid::IPluginFactory, result::kOk},
                          {&iid::IPluginFactory2, result::kOk},
                          {&iid::IComponent, result::kNoInterface},
                          {&iid::IEditController, result::kNoInterface}};
    for (const Case& c : cases) {
        // Starting from a non-null value shows that a refusal really writes null instead of
        // leaving the pointer alone.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(bundle.factory()->queryInterface(iidOf(*c.id), &obj), c.expected);
        EXPECT_EQ(obj == nullptr, c.expected != result::kOk);
        // A successful query hands out a reference, which the caller has to give back.
        if (obj) static_cast<FUnknown*>(obj)->release();
    }
}

TEST(Vst3Factory, DescribesTheOneInstrumentClass) {
    Bundle bundle;
    ASSERT_TRUE(bundle.loaded());
    IPluginFactory2* f = bundle.factory();
    PFactoryInfo fi;
    ASSERT_EQ(f->getFactoryInfo(&fi), result::kOk);
    EXPECT_STREQ(fi.vendor, pluginDescriptor().vendor);
    EXPECT_STREQ(fi.url, "");
    EXPECT_STREQ(fi.email, "");
    EXPECT_EQ(fi.flags, 16);
    EXPECT_EQ(f->countClasses(), 1);

    PClassInfo ci;
    ASSERT_EQ(f->getClassInfo(0, &ci), result::kOk);
    // The id is 16 raw bytes with no terminator, which the 16 letters fill exactly, so it is
    // compared with memcmp and not as a string.
    EXPECT_EQ(std::memcmp(ci.cid, "OrvaneInstrument", 16), 0);
    EXPECT_EQ(ci.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(ci.category, "Audio Module Class");
    EXPECT_STREQ(ci.name, "KQ-Orvane");

    PClassInfo2 c2;
    ASSERT_EQ(f->getClassInfo2(0, &c2), result::kOk);
    EXPECT_EQ(std::memcmp(c2.cid, ci.cid, 16), 0);
    EXPECT_STREQ(c2.name, "KQ-Orvane");
    EXPECT_STREQ(c2.subCategories, "Instrument|Synth");
    EXPECT_STREQ(c2.vendor, pluginDescriptor().vendor);
    EXPECT_STREQ(c2.version, "0.1.0");
    EXPECT_STREQ(c2.sdkVersion, "VST 3.8.0");
    EXPECT_EQ(c2.classFlags, 0u);
}

TEST(Vst3Factory, BadIndicesLeaveRecordsUntouched) {
    Bundle bundle;
    ASSERT_TRUE(bundle.loaded());
    for (int32_t index : {1, -1, 7}) {
        PClassInfo ci;
        // The fill pattern makes a write visible: after a refused index the sampled byte must
        // still be 0xAB.
        std::memset(&ci, 0xAB, sizeof(ci));
        EXPECT_EQ(bundle.factory()->getClassInfo(index, &ci), result::kInvalidArgument);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(&ci)[20], 0xAB);
        PClassInfo2 c2;
        std::memset(&c2, 0xAB, sizeof(c2));
        EXPECT_EQ(bundle.factory()->getClassInfo2(index, &c2), result::kInvalidArgument);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(&c2)[300], 0xAB);
    }
}

TEST(Vst3Factory, CreatesObjectsOnlyForItsClassAndOfferedInterfaces) {
    Bundle bundle;
    ASSERT_TRUE(bundle.loaded());
    PClassInfo ci;
    ASSERT_EQ(bundle.factory()->getClassInfo(0, &ci), result::kOk);
    char wrong[16];
    std::memcpy(wrong, ci.cid, 16);
    // Flipping one bit of the last byte gives an id that a comparison of fewer than 16 bytes would
    // wrongly accept.
    wrong[15] ^= 1;
    struct Case {
        const char* cid;
        const Uid* iid;
        tresult expected;
    };
    const Case cases[] = {
        {ci.cid, &iid::IComponent, result::kOk},
        {ci.cid, &iid::IEditController, result::kOk},
        {ci.cid, &iid::IAudioProcessor, result::kOk},
        {ci.cid, &iid::IPluginFactory, result::kNoInterface}, // not offered: the object must not survive
        {ci.cid, &iid::INoteExpressionController, result::kNoInterface},
        {wrong, &iid::IComponent, result::kNoInterface},
    };
    for (const Case& c : cases) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(bundle.factory()->createInstance(c.cid, iidOf(*c.iid), &obj), c.expected);
        if (c.expected != result::kOk) {
            EXPECT_EQ(obj, nullptr);
            continue;
        }
        ASSERT_NE(obj, nullptr);
        // The created object holds exactly the reference handed out.
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
    }
}

TEST(Vst3Factory, VersionTexts) {
    struct Case {
        uint32_t version;
        const char* text;
    };
    // The low three bytes are major, minor and patch: 0x00010203 reads 1.2.3, and 0x100 sets only
    // the minor byte and reads 0.1.0. With all bits set the text is still 255.255.255, so the top
    // byte plays no part.
    const Case cases[] = {{0x00010203, "1.2.3"}, {0x100, "0.1.0"}, {0, "0.0.0"}, {0xFFFFFFFF, "255.255.255"}};
    for (const Case& c : cases) {
        char text[64];
        formatVst3Version(c.version, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace
} // namespace zra::test
