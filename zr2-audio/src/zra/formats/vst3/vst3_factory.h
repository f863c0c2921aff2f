#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

#include <atomic>

namespace zra {

struct PluginDescriptor;

// The library's one factory: describes the single class it offers and
// creates plug-in objects for it. Lives as long as the library; the count is
// kept for the host's sake only.
class Vst3Factory final : public vst3::IPluginFactory2 {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t countClasses() override;
    vst3::tresult getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
    vst3::tresult getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;

    static Vst3Factory& instance();

private:
    std::atomic<int32_t> refs{0};
};

// "major.minor.patch" of a descriptor version word.
void formatVst3Version(uint32_t version, char* out, unsigned long size);

} // namespace zra
