#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// A host built on declarations of the VST 3 interfaces other than the
// shell's hands the bundle objects of its own classes: laid out slot for
// slot as the shell's interfaces, yet no kin of them by type. The sanitizer
// tree makes UndefinedBehaviorSanitizer's checks fatal, and its check of a
// member call's dynamic type would stop a sanitized bundle at its first call
// into such an object.

namespace zra::test {
namespace {

using namespace vst3;

// The host's own declarations: the slots of the shell's FUnknown, IRunLoop
// and IBStream in their order, under other names and hidden, as a host's
// classes are to the bundle.
namespace elsewhere {

class __attribute__((visibility("hidden"))) Unknown {
public:
    virtual int32_t queryInterface(const char* iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

class __attribute__((visibility("hidden"))) Loop : public Unknown {
public:
    virtual int32_t registerEventHandler(void* handler, int fd) = 0;
    virtual int32_t unregisterEventHandler(void* handler) = 0;
    virtual int32_t registerTimer(void* handler, uint64_t ms) = 0;
    virtual int32_t unregisterTimer(void* handler) = 0;
};

class __attribute__((visibility("hidden"))) Stream : public Unknown {
public:
    virtual int32_t read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual int32_t write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual int32_t seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual int32_t tell(int64_t* pos) = 0;
};

} // namespace elsewhere

class HostLoop final : public elsewhere::Loop {
public:
    int32_t queryInterface(const char* id, void** obj) override {
        *obj = nullptr;
        if (!sameUid(id, iid::FUnknown) && !sameUid(id, iid::IRunLoop)) return result::kNoInterface;
        *obj = static_cast<elsewhere::Loop*>(this);
        addRef();
        return result::kOk;
    }
    uint32_t addRef() override { return uint32_t(++refs); }
    uint32_t release() override { return uint32_t(--refs); }
    int32_t registerEventHandler(void*, int) override { return result::kOk; }
    int32_t unregisterEventHandler(void*) override { return result::kOk; }
    int32_t registerTimer(void* handler, uint64_t) override {
        timers.push_back(handler);
        return result::kOk;
    }
    int32_t unregisterTimer(void* handler) override {
        std::erase(timers, handler);
        return result::kOk;
    }

    int refs = 1;
    std::vector<void*> timers;
};

// The host's application context: it offers its run loop.
class HostContext final : public elsewhere::Unknown {
public:
    explicit HostContext(HostLoop& loop) : loop(loop) {}
    int32_t queryInterface(const char* id, void** obj) override {
        if (sameUid(id, iid::IRunLoop)) return loop.queryInterface(id, obj);
        *obj = sameUid(id, iid::FUnknown) ? static_cast<elsewhere::Unknown*>(this) : nullptr;
        return *obj ? result::kOk : result::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    HostLoop& loop;
};

class HostStream final : public elsewhere::Stream {
public:
    int32_t queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return result::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t read(void* buffer, int32_t n, int32_t* got) override {
        const int64_t take = std::clamp<int64_t>(int64_t(bytes.size()) - pos, 0, n);
        if (take > 0) std::memcpy(buffer, bytes.data() + pos, size_t(take));
        pos += take;
        if (got) *got = int32_t(take);
        return result::kOk;
    }
    int32_t write(void* buffer, int32_t n, int32_t* put) override {
        const auto* from = static_cast<const unsigned char*>(buffer);
        bytes.resize(size_t(pos));
        bytes.insert(bytes.end(), from, from + n);
        pos += n;
        if (put) *put = n;
        return result::kOk;
    }
    int32_t seek(int64_t to, int32_t mode, int64_t* out) override {
        const int64_t end = int64_t(bytes.size());
        const int64_t base = mode == IBStream::kIBSeekSet ? 0 : mode == IBStream::kIBSeekCur ? pos : end;
        if (base + to < 0) return result::kInvalidArgument;
        pos = base + to;
        if (out) *out = pos;
        return result::kOk;
    }
    int32_t tell(int64_t* p) override {
        if (p) *p = pos;
        return result::kOk;
    }

    std::vector<unsigned char> bytes;
    int64_t pos = 0;
};

// What the host's objects are to the bundle: the shell's interfaces.
FUnknown* asShellContext(HostContext& context) {
    return reinterpret_cast<FUnknown*>(static_cast<elsewhere::Unknown*>(&context));
}
IBStream* asShellStream(HostStream& stream) {
    return reinterpret_cast<IBStream*>(static_cast<elsewhere::Stream*>(&stream));
}

TEST(Vst3ForeignHost, BundleCallsIntoObjectsOfTheHostsOwnClasses) {
    HostLoop loop;
    HostContext context(loop);
    {
        Bundle bundle;
        ASSERT_TRUE(bundle.loaded()) << bundlePath();
        HostedPlugin plugin(bundle, asShellContext(context));
        ASSERT_TRUE(plugin.ok());
        // The shell took the host's run loop for its timer.
        EXPECT_EQ(loop.timers.size(), 1u);

        HostStream stream;
        ASSERT_EQ(plugin.component->getState(asShellStream(stream)), result::kOk);
        EXPECT_FALSE(stream.bytes.empty());
        stream.pos = 0;
        EXPECT_EQ(plugin.component->setState(asShellStream(stream)), result::kOk);
        EXPECT_EQ(plugin.state(), stream.bytes);
    }
    // Terminated, the shell gave the loop back.
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.refs, 1);
}

} // namespace
} // namespace zra::test
