/*
 * Converts between a live instance and the dictionary a host stores: one direction wraps the
 * instance's state in a new dictionary, the other feeds the stored bytes back.
 */
#include "zra/formats/auv2/auv2_class_info.h"

#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"

#include <memory>
#include <new>

namespace zra {

namespace {

void setNumber(cf::Ref dictionary, const char* key, int32_t value) {
    cf::Ref n = cf::makeInt(value);
    cf::dictionarySet(dictionary, key, n);
    cf::release(n);
}

} // namespace

cf::Ref makeClassInfo(PluginInstance& instance, cf::Ref presetName) {
    cf::Ref d = cf::makeDictionary();
    const PluginDescriptor* desc = instance.descriptor;
    setNumber(d, "version", 0);
    setNumber(d, "type", desc ? int32_t(desc->auType) : 0);
    setNumber(d, "subtype", desc ? int32_t(desc->auSubtype) : 0);
    setNumber(d, "manufacturer", desc ? int32_t(desc->auManufacturer) : 0);
    // Either branch leaves one reference owned here, so the single release below balances both.
    cf::Ref name = presetName ? cf::retain(presetName) : cf::makeString("Untitled");
    cf::dictionarySet(d, "name", name);
    cf::release(name);
    const unsigned long size = stateSize(instance);
    std::unique_ptr<unsigned char[]> blob(size ? new (std::nothrow) unsigned char[size] : nullptr);
    // An empty state, a failed allocation or a failed save all give 0, and the dictionary then
    // goes out without "data", which applyClassInfo accepts without touching the instance.
    const unsigned long written = blob ? saveState(instance, blob.get(), size) : 0;
    if (written) {
        cf::Ref data = cf::makeData(blob.get(), written);
        cf::dictionarySet(d, "data", data);
        cf::release(data);
    }
    return d;
}

bool applyClassInfo(PluginInstance& instance, cf::Ref dictionary) {
    cf::Ref data = cf::dictionaryGet(dictionary, "data");
    if (!cf::isKind(data, cf::Kind::Data)) return true;
    return loadState(instance, cf::dataBytes(data), cf::dataSize(data));
}

} // namespace zra
