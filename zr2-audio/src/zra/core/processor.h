#pragma once

#include <cstddef>
#include <cstdint>

namespace zra {

class PluginInstance;
class ParamStore;
struct ProcessSetup;
struct ProcessContext;

// DSP side of a plug-in; the PluginInstance owns it. attached, prepare,
// reset and the other non-real-time hooks come from the owner's thread and
// never overlap a block. process, processDouble, paramChanged and
// audioWorkgroupChanged are real-time callbacks: no allocation, locking or
// waiting in them.
class Processor {
public:
    virtual ~Processor();

    virtual void attached(PluginInstance&) {}
    virtual void prepare(const ProcessSetup& setup) = 0;
    virtual void reset() = 0;
    virtual void process(ProcessContext& context) = 0;
    virtual bool supportsDoublePrecision() const { return false; }
    virtual void processDouble(ProcessContext&) {}
    virtual void paramChanged(unsigned /*index*/, float /*plainValue*/) {}
    virtual unsigned latencySamples() const { return 0; }
    virtual float tailSeconds() const { return 0.0f; }
    virtual void audioWorkgroupChanged(void* /*workgroup*/) {}
    virtual bool hasNoteNames() const { return false; }
    virtual bool noteName(int /*note*/, char* /*buffer*/, size_t /*size*/) const { return false; }
    virtual void controlTick(PluginInstance&) {}
    virtual bool isParamLocked(unsigned /*index*/, const ParamStore&) const { return false; }
    virtual void prepareToSaveState() {}
    virtual size_t extraStateSize() const { return 0; }
    virtual size_t saveExtraState(uint8_t* /*buffer*/, size_t /*capacity*/) { return 0; }
    virtual bool loadExtraState(const uint8_t* /*data*/, size_t /*size*/, unsigned /*version*/) { return true; }
    virtual void patchLoaded() {}
};

// The application's processor factory; never returns null for this program.
Processor* createProcessor();

} // namespace zra
