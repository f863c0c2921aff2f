#include "zra/core/state_blob.h"

#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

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

void applyParamEntries(PluginInstance& inst, const unsigned char* entries, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const int index = inst.params.indexOfId(readU32(entries + 8 * k));
        if (index < 0) continue;
        if (!saved(inst.descriptor->params[index])) continue;
        if (inst.lockedCount != 0 && inst.locked[index]) continue;
        inst.params.setPlain(unsigned(index), readF32(entries + 8 * k + 4));
    }
}

// Fields that earlier writers left out: each is read only when present.
void applyTail(PluginInstance& inst, const unsigned char* data, uint64_t pos, uint64_t size) {
    auto has = [&](uint64_t bytes) { return size - pos >= bytes; };
    if (has(4)) {
        inst.outputGainDb = readF32(data + pos);
        pos += 4;
    }
    if (has(4)) {
        const uint64_t m = readU32(data + pos);
        pos += 4;
        for (unsigned i = 0; i < inst.numParams(); ++i)
            inst.setCcForParam(i, -1);
        const uint64_t end = pos + 8 * m;
        for (; pos + 8 <= end && has(8); pos += 8) {
            const int index = inst.params.indexOfId(readU32(data + pos));
            if (index >= 0) inst.setCcForParam(unsigned(index), int32_t(readU32(data + pos + 4)));
        }
        pos = end < size ? end : size;
    }
    inst.presetRow = -1;
    if (has(4)) {
        inst.presetRow = int32_t(readU32(data + pos));
        pos += 4;
    }
    if (!has(4)) {
        inst.loadEditorState(nullptr, 0);
        return;
    }
    const uint64_t e = readU32(data + pos);
    pos += 4;
    if (has(e)) {
        inst.loadEditorState(data + pos, (unsigned long)e);
    } else {
        inst.loadEditorState(nullptr, 0);
    }
}

} // namespace

bool loadState(PluginInstance& inst, const unsigned char* data, unsigned long size) {
    if (inst.descriptor == nullptr || inst.processor == nullptr || data == nullptr) return false;
    if (size < 16 || readU32(data) != kStateMagic || readU32(data + 4) != kStateFormatVersion || size < 20)
        return false;
    const uint32_t version = readU32(data + 8);
    const uint64_t n = readU32(data + 12);
    if (n > (size - 20) / 8) return false;
    const uint64_t sPos = 16 + 8 * n;
    const uint64_t s = readU32(data + sPos);
    // Checked before anything is applied, so that a cut-off blob changes nothing.
    if (s > size - sPos - 4) return false;
    applyParamEntries(inst, data + 16, uint32_t(n));
    const bool result = inst.processor->loadExtraState(data + sPos + 4, s, version);
    inst.patchLoadCount += 1;
    inst.processor->patchLoaded();
    applyTail(inst, data, sPos + 4 + s, size);
    return result;
}

} // namespace zra
