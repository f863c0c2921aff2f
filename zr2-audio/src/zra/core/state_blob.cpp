#include "zra/core/state_blob.h"

#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace zra {

namespace {

// Fixed words around the variable parts: magic, version, stateVersion, N,
// S, gain, M, presetRow, E.
constexpr unsigned long kFixedBytes = 36;

class Writer {
public:
    explicit Writer(unsigned char* data) : data_(data) {}
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            data_[pos_++] = (unsigned char)(v >> (8 * k));
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void bytes(const unsigned char* p, unsigned long n) {
        if (n > 0) std::memcpy(data_ + pos_, p, n);
        pos_ += n;
    }
    unsigned char* at() const { return data_ + pos_; }
    void skip(unsigned long n) { pos_ += n; }
    unsigned long pos() const { return pos_; }

private:
    unsigned char* data_;
    unsigned long pos_ = 0;
};

uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float readF32(const unsigned char* p) {
    const uint32_t bits = readU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

bool saved(const ParamDef& p) {
    return (p.flags & ParamDef::kNotSaved) == 0;
}

unsigned long savedParamCount(const PluginInstance& inst) {
    unsigned long n = 0;
    for (unsigned i = 0; i < inst.numParams(); ++i)
        n += saved(inst.descriptor->params[i]);
    return n;
}

unsigned long mappingCount(const PluginInstance& inst) {
    unsigned long n = 0;
    for (unsigned i = 0; i < inst.numParams(); ++i)
        n += inst.ccForParam(i) >= 0;
    return n;
}

} // namespace

unsigned long stateSize(const PluginInstance& inst) {
    if (inst.descriptor == nullptr || inst.processor == nullptr) return 0;
    inst.processor->prepareToSaveState();
    return kFixedBytes + 8 * savedParamCount(inst) + 8 * mappingCount(inst) +
           inst.processor->extraStateSize() + inst.editorStateSize();
}

unsigned long saveState(PluginInstance& inst, unsigned char* buffer, unsigned long capacity) {
    const unsigned long size = stateSize(inst);
    if (size == 0 || buffer == nullptr || capacity < size) return 0;
    const PluginDescriptor& d = *inst.descriptor;
    const unsigned long n = savedParamCount(inst);
    const unsigned long m = mappingCount(inst);
    Writer w(buffer);
    w.u32(kStateMagic);
    w.u32(kStateFormatVersion);
    w.u32(d.stateVersion);
    w.u32(uint32_t(n));
    for (unsigned i = 0; i < inst.numParams(); ++i) {
        if (!saved(d.params[i])) continue;
        w.u32(d.params[i].id);
        w.f32(inst.params.plainValue(i));
    }
    // The mappings are reserved too: a processor that fills everything it is
    // offered must not push them past the end of the buffer.
    const unsigned long offered = capacity - kFixedBytes - 8 * n - 8 * m;
    unsigned char* extra = w.at() + 4;
    const size_t written = inst.processor->saveExtraState(extra, offered);
    if (written > offered) return 0;
    w.u32(uint32_t(written));
    w.skip(written);
    w.f32(inst.outputGainDb);
    w.u32(uint32_t(m));
    for (unsigned i = 0; i < inst.numParams(); ++i) {
        const int cc = inst.ccForParam(i);
        if (cc < 0) continue;
        w.u32(d.params[i].id);
        w.u32(uint32_t(cc));
    }
    w.u32(uint32_t(inst.presetRow));
    std::vector<unsigned char> editor;
    inst.editorState(editor);
    const unsigned long room = capacity - w.pos() - 4;
    if (editor.size() > room) {
        w.u32(0);
    } else {
        w.u32(uint32_t(editor.size()));
        w.bytes(editor.data(), editor.size());
    }
    return w.pos();
}

namespace {

// Where each section of a blob lies. Every length is checked against the
// bytes present before anything is applied.
struct BlobLayout {
    uint32_t version = 0;
    uint64_t paramCount = 0; // entries at 16
    uint64_t extraPos = 0, extraSize = 0;
    uint64_t gainPos = 0;
    uint64_t mappingCount = 0, mappingPos = 0;
    uint64_t presetPos = 0;
    uint64_t editorPos = 0, editorSize = 0;
};

// True when the sections, read one after another, end exactly at the end of
// the blob: a cut-off blob or a changed count cannot be read shifted.
bool readLayout(const unsigned char* data, uint64_t size, BlobLayout& out) {
    if (size < 20 || readU32(data) != kStateMagic || readU32(data + 4) != kStateFormatVersion) return false;
    out.version = readU32(data + 8);
    out.paramCount = readU32(data + 12);
    uint64_t pos = 16 + 8 * out.paramCount;
    if (pos + 4 > size) return false;
    out.extraSize = readU32(data + pos);
    out.extraPos = pos + 4;
    out.gainPos = out.extraPos + out.extraSize;
    if (out.gainPos + 8 > size) return false;
    out.mappingCount = readU32(data + out.gainPos + 4);
    out.mappingPos = out.gainPos + 8;
    out.presetPos = out.mappingPos + 8 * out.mappingCount;
    if (out.presetPos + 8 > size) return false;
    out.editorSize = readU32(data + out.presetPos + 4);
    out.editorPos = out.presetPos + 8;
    return out.editorPos + out.editorSize == size;
}

// Values the instance could not hold make the whole blob bad.
bool valuesInRange(const unsigned char* data, const BlobLayout& layout) {
    for (uint64_t k = 0; k < layout.paramCount; ++k)
        if (!std::isfinite(readF32(data + 16 + 8 * k + 4))) return false;
    const float gain = readF32(data + layout.gainPos);
    if (!(gain >= kMinOutputGainDb && gain <= kMaxOutputGainDb)) return false;
    for (uint64_t k = 0; k < layout.mappingCount; ++k)
        if (readU32(data + layout.mappingPos + 8 * k + 4) > 127) return false;
    // Rows past the factory table name the user's own presets, which only
    // the editor knows; every reader of the row checks it against its list.
    return int32_t(readU32(data + layout.presetPos)) >= -1;
}

void applyParamEntries(PluginInstance& inst, const unsigned char* entries, uint64_t count) {
    for (uint64_t k = 0; k < count; ++k) {
        const int index = inst.params.indexOfId(readU32(entries + 8 * k));
        if (index < 0) continue;
        if (!saved(inst.descriptor->params[index])) continue;
        if (inst.lockedCount != 0 && inst.locked[index]) continue;
        inst.params.setPlain(unsigned(index), readF32(entries + 8 * k + 4));
    }
}

void applyTail(PluginInstance& inst, const unsigned char* data, const BlobLayout& layout) {
    inst.outputGainDb = readF32(data + layout.gainPos);
    for (unsigned i = 0; i < inst.numParams(); ++i)
        inst.setCcForParam(i, -1);
    for (uint64_t k = 0; k < layout.mappingCount; ++k) {
        const unsigned char* entry = data + layout.mappingPos + 8 * k;
        const int index = inst.params.indexOfId(readU32(entry));
        if (index >= 0) inst.setCcForParam(unsigned(index), int32_t(readU32(entry + 4)));
    }
    inst.presetRow = int32_t(readU32(data + layout.presetPos));
    inst.loadEditorState(data + layout.editorPos, (unsigned long)layout.editorSize);
}

} // namespace

bool loadState(PluginInstance& inst, const unsigned char* data, unsigned long size) {
    if (inst.descriptor == nullptr || inst.processor == nullptr || data == nullptr) return false;
    BlobLayout layout;
    if (!readLayout(data, size, layout) || !valuesInRange(data, layout)) return false;
    // The processor may still refuse its part: the parameters then go back to
    // what they were, so that a failed load leaves everything as it found it.
    std::vector<ParamStore::Value> before(inst.numParams());
    for (unsigned i = 0; i < inst.numParams(); ++i)
        before[i] = inst.params.value(i);
    applyParamEntries(inst, data + 16, layout.paramCount);
    if (!inst.processor->loadExtraState(data + layout.extraPos, layout.extraSize, layout.version)) {
        for (unsigned i = 0; i < inst.numParams(); ++i)
            inst.params.setValue(i, before[i].plain, before[i].normalized);
        return false;
    }
    inst.patchLoadCount += 1;
    inst.processor->patchLoaded();
    applyTail(inst, data, layout);
    return true;
}

} // namespace zra
