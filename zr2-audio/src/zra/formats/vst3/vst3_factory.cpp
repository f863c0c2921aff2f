/*
 * Answers a host's questions about the single class on offer and builds objects of it. Identity,
 * names and version come from the shared plug-in descriptor, so the class id that getClassInfo
 * lists is the same 16 bytes that createInstance compares against. The information records are
 * zeroed before filling, so fields not set here reach the host as zeros.
 */
#include "zra/formats/vst3/vst3_factory.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstdio>
#include <cstring>

namespace zra {

using namespace vst3;

Vst3Factory& Vst3Factory::instance() {
    static Vst3Factory factory;
    return factory;
}

tresult Vst3Factory::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPluginFactory) ||
        sameUid(iid, iid::IPluginFactory2)) {
        *obj = static_cast<IPluginFactory2*>(this);
        addRef();
        return result::kOk;
    }
    *obj = nullptr;
    return result::kNoInterface;
}

// fetch_add returns the count before the change, hence the + 1. Nothing is destroyed when the
// count falls to zero, because the factory is a function-local static.
uint32_t Vst3Factory::addRef() {
    return static_cast<uint32_t>(refs.fetch_add(1) + 1);
}
uint32_t Vst3Factory::release() {
    return static_cast<uint32_t>(refs.fetch_sub(1) - 1);
}

tresult Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return result::kInvalidArgument;
    const PluginDescriptor& d = pluginDescriptor();
    std::memset(info, 0, sizeof(*info));
    copyText(d.vendor, info->vendor, sizeof(info->vendor));
    copyText(d.url ? d.url : "", info->url, sizeof(info->url));
    info->flags = PFactoryInfo::kUnicode;
    return result::kOk;
}

int32_t Vst3Factory::countClasses() {
    return 1;
}

namespace {

// Fills the part that both class records share, so the two cannot disagree. The literals 32 and 64
// must match the category and name arrays, whose sizes are lost once they arrive as pointers.
void fillClassHead(const PluginDescriptor& d, char* cid, int32_t& cardinality, char* category, char* name) {
    std::memcpy(cid, d.classId, 16);
    cardinality = PClassInfo::kManyInstances;
    copyText("Audio Module Class", category, 32);
    copyText(d.name, name, 64);
}

} // namespace

tresult Vst3Factory::getClassInfo(int32_t index, PClassInfo* info) {
    if (index != 0 || !info) return result::kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    fillClassHead(pluginDescriptor(), info->cid, info->cardinality, info->category, info->name);
    return result::kOk;
}

tresult Vst3Factory::getClassInfo2(int32_t index, PClassInfo2* info) {
    if (index != 0 || !info) return result::kInvalidArgument;
    const PluginDescriptor& d = pluginDescriptor();
    std::memset(info, 0, sizeof(*info));
    fillClassHead(d, info->cid, info->cardinality, info->category, info->name);
    info->classFlags = 0;
    copyText(d.category && d.category[0] ? d.category : "Fx", info->subCategories,
             sizeof(info->subCategories));
    copyText(d.vendor, info->vendor, sizeof(info->vendor));
    formatVst3Version(d.version, info->version, sizeof(info->version));
    copyText("VST 3.8.0", info->sdkVersion, sizeof(info->sdkVersion));
    return result::kOk;
}

tresult Vst3Factory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    *obj = nullptr;
    if (!cid || std::memcmp(cid, pluginDescriptor().classId, 16) != 0) return result::kNoInterface;
    auto* plugin = new (std::nothrow) Vst3Plugin;
    if (!plugin) return result::kOutOfMemory;
    const tresult r = plugin->queryInterface(iid, obj);
    // Drops the reference held here whether or not the query succeeded, leaving the host just the
    // one queryInterface gave it.
    plugin->release();
    return r;
}

// One byte per part: 0x00010203 becomes "1.2.3", and the top byte is ignored.
void formatVst3Version(uint32_t version, char* out, unsigned long size) {
    std::snprintf(out, size, "%u.%u.%u", (version >> 16) & 0xFFu, (version >> 8) & 0xFFu, version & 0xFFu);
}

} // namespace zra
