/*
 * Turns the platform's C-style calls into method calls on a unit object. The factory side
 * allocates a record, the host opens it to create the unit, asks the lookup function for one
 * handler per selector, and passes the record back as `self` with each call. Handlers hold no
 * state of their own: they fetch the unit from the record and forward the arguments. Opening must
 * succeed before any handler runs, and closing ends the life of both unit and record.
 */
#include "zra/formats/auv2/auv2_entry.h"

#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/auv2_plugin.h"

#include <cstdlib>
#include <new>

namespace zra {

using namespace au;

namespace {

// The cast works because the host's interface is the first member of the record, so both share one
// address. The unit is null until auOpen succeeds, and the handlers do not test for that.
Auv2Plugin* unitOf(void* self) {
    return static_cast<AuInterfaceRecord*>(self)->unit;
}

OSStatus auInitialize(void* self) {
    return unitOf(self)->initialize();
}

// The unit's method reports nothing, so the host is told of success in every case; the other
// handlers that return kOk work the same way.
OSStatus auUninitialize(void* self) {
    unitOf(self)->uninitialize();
    return err::kOk;
}

OSStatus auGetPropertyInfo(void* self, PropertyId id, Scope scope, Element element, uint32_t* size,
                           uint8_t* writable) {
    return unitOf(self)->getPropertyInfo(id, scope, element, size, writable);
}

OSStatus auGetProperty(void* self, PropertyId id, Scope scope, Element element, void* data, uint32_t* size) {
    return unitOf(self)->getProperty(id, scope, element, data, size);
}

OSStatus auSetProperty(void* self, PropertyId id, Scope scope, Element element, const void* data,
                       uint32_t size) {
    return unitOf(self)->setProperty(id, scope, element, data, size);
}

// The element is ignored, so the same value is returned whichever element the host names.
OSStatus auGetParameter(void* self, ParameterId id, Scope scope, Element, float* value) {
    return unitOf(self)->getParameter(id, scope, value);
}

// Element and buffer offset are both dropped here, so the unit learns no sample position on this
// path. Events with offsets come in through auScheduleParameters.
OSStatus auSetParameter(void* self, ParameterId id, Scope scope, Element, float value, uint32_t) {
    return unitOf(self)->setParameter(id, scope, value);
}

OSStatus auReset(void* self, Scope, Element) {
    unitOf(self)->reset();
    return err::kOk;
}

OSStatus auAddPropertyListener(void* self, PropertyId id, PropertyListenerProc procedure, void* user) {
    unitOf(self)->addPropertyListener(id, procedure, user);
    return err::kOk;
}

// This selector carries no user pointer, so false and null stand in its place; the variant below
// passes true with the pointer it was given.
OSStatus auRemovePropertyListener(void* self, PropertyId id, PropertyListenerProc procedure) {
    unitOf(self)->removePropertyListener(id, procedure, false, nullptr);
    return err::kOk;
}

OSStatus auRemovePropertyListenerWithUserData(void* self, PropertyId id, PropertyListenerProc procedure,
                                              void* user) {
    unitOf(self)->removePropertyListener(id, procedure, true, user);
    return err::kOk;
}

OSStatus auRender(void* self, uint32_t* flags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames,
                  AudioBufferList* buffers) {
    return unitOf(self)->render(flags, timeStamp, bus, frames, buffers);
}

OSStatus auAddRenderNotify(void* self, RenderCallback procedure, void* refCon) {
    unitOf(self)->addRenderNotify(procedure, refCon);
    return err::kOk;
}

OSStatus auRemoveRenderNotify(void* self, RenderCallback procedure, void* refCon) {
    unitOf(self)->removeRenderNotify(procedure, refCon);
    return err::kOk;
}

OSStatus auScheduleParameters(void* self, const AudioUnitParameterEvent* events, uint32_t count) {
    unitOf(self)->scheduleParameters(events, count);
    return err::kOk;
}

OSStatus auMidiEvent(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset) {
    unitOf(self)->midiEvent(status, data1, data2, offset);
    return err::kOk;
}

OSStatus auSysEx(void* self, const uint8_t* bytes, uint32_t length) {
    unitOf(self)->sysEx(bytes, length);
    return err::kOk;
}

// The unnamed argument, the instrument, is not forwarded. The unit gets `noteIdOut` to hand back
// the id that the host later gives to auStopNote.
OSStatus auStartNote(void* self, uint32_t, uint32_t group, uint32_t* noteIdOut, uint32_t offset,
                     const MusicDeviceNoteParams* params) {
    return unitOf(self)->startNote(group, noteIdOut, offset, params);
}

OSStatus auStopNote(void* self, uint32_t group, uint32_t noteId, uint32_t offset) {
    unitOf(self)->stopNote(group, noteId, offset);
    return err::kOk;
}

// Callers name the entry type explicitly, so a handler whose signature differs from it fails to
// compile. Passing the handler straight to the cast would hide such a mismatch until the host
// called it.
template <typename Fn> void* entryPoint(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

bool isMusicDevice(const PluginDescriptor& d) {
    return d.auType == fourCc("aumu") || d.auType == fourCc("aumf");
}

} // namespace

void* auLookupFor(const PluginDescriptor& d, int16_t selector) {
    using namespace selector;
    // These selectors are answered for every component type. Others leave the switch and go on to
    // the check for music devices.
    switch (selector) {
    case kInitialize: return entryPoint<entry::Initialize>(&auInitialize);
    case kUninitialize: return entryPoint<entry::Uninitialize>(&auUninitialize);
    case kGetPropertyInfo: return entryPoint<entry::GetPropertyInfo>(&auGetPropertyInfo);
    case kGetProperty: return entryPoint<entry::GetProperty>(&auGetProperty);
    case kSetProperty: return entryPoint<entry::SetProperty>(&auSetProperty);
    case kGetParameter: return entryPoint<entry::GetParameter>(&auGetParameter);
    case kSetParameter: return entryPoint<entry::SetParameter>(&auSetParameter);
    case kReset: return entryPoint<entry::Reset>(&auReset);
    case kAddPropertyListener: return entryPoint<entry::AddPropertyListener>(&auAddPropertyListener);
    case kRemovePropertyListener: return entryPoint<entry::RemovePropertyListener>(&auRemovePropertyListener);
    case kRender: return entryPoint<entry::Render>(&auRender);
    case kAddRenderNotify: return entryPoint<entry::AddRenderNotify>(&auAddRenderNotify);
    case kRemoveRenderNotify: return entryPoint<entry::RemoveRenderNotify>(&auRemoveRenderNotify);
    case kScheduleParameters: return entryPoint<entry::ScheduleParameters>(&auScheduleParameters);
    case kRemovePropertyListenerWithUserData:
        return entryPoint<entry::RemovePropertyListenerWithUserData>(&auRemovePropertyListenerWithUserData);
    default: break;
    }
    // An effect gets null for the MIDI and note selectors, which tells the host they are not
    // supported: kMidiEvent yields a handler for "aumu" but null for "aufx".
    if (!isMusicDevice(d)) return nullptr;
    switch (selector) {
    case kMidiEvent: return entryPoint<entry::MidiEvent>(&auMidiEvent);
    case kSysEx: return entryPoint<entry::SysEx>(&auSysEx);
    case kStartNote: return entryPoint<entry::StartNote>(&auStartNote);
    case kStopNote: return entryPoint<entry::StopNote>(&auStopNote);
    default: return nullptr;
    }
}

// The platform's lookup signature has no `self`, so the descriptor has to come from a global
// function and not from the record.
void* auLookup(int16_t selector) {
    return auLookupFor(pluginDescriptor(), selector);
}

AudioComponentPlugInInterface* makeAuInterface(const PluginEntry& entry, void* (*lookup)(int16_t)) {
    // Zeroed memory leaves `unit` null until the record is opened. It comes from calloc because
    // auClose gives it back with free, so the two must change together.
    auto* record = static_cast<AuInterfaceRecord*>(std::calloc(1, sizeof(AuInterfaceRecord)));
    if (!record) return nullptr;
    record->plugin.open = &auOpen;
    record->plugin.close = &auClose;
    record->plugin.lookup = lookup;
    // Only the address is kept, and auOpen reads through it later, so the entry has to outlive
    // this call.
    record->entry = &entry;
    // The host sees just the interface part, but its address is also that of the whole record.
    return &record->plugin;
}

OSStatus auOpen(void* self, AudioUnit componentInstance) {
    auto* record = static_cast<AuInterfaceRecord*>(self);
    auto* unit = new (std::nothrow) Auv2Plugin(componentInstance, *record->entry);
    if (!unit) return err::kFailedInitialization;
    // The constructor reports failure through this flag. The unit is deleted and `record->unit`
    // stays null, so a later auClose can still free the record.
    if (unit->initFailed) {
        delete unit;
        return err::kFailedInitialization;
    }
    record->unit = unit;
    return err::kOk;
}

OSStatus auClose(void* self) {
    auto* record = static_cast<AuInterfaceRecord*>(self);
    // The unit goes first because its pointer lives in the record. Deleting null does nothing,
    // which covers a record that was never opened successfully. Afterwards `self` is dangling and
    // no handler may be called with it.
    delete record->unit;
    std::free(record);
    return err::kOk;
}

} // namespace zra
