/*
 * Forwards a host's calls to an opened unit. Each wrapper asks lookupSelector for the unit's
 * function behind one selector, casts the untyped pointer to the matching entry type and calls it
 * with `unit->plugin` as self, passing the other arguments and the returned status through
 * unchanged. A null unit makes lookupSelector return null, so the wrapper answers kBadSelector
 * before `unit->plugin` is read. Nothing is cached or locked here: the lookup runs again on every
 * call. The unit must come from instanceNew and not yet have gone through instanceDispose, which
 * frees the record read here.
 */
#include "zra/formats/auv2/au_calls.h"

#include "zra/formats/auv2/au_component_manager.h"

namespace zra::au::call {

OSStatus initialize(AudioUnit unit) {
    // The cast is unchecked, so the entry type and the selector constant must name the same call.
    // A mismatched pair would still compile and then call the unit with the wrong argument list.
    auto fn = reinterpret_cast<entry::Initialize>(lookupSelector(unit, selector::kInitialize));
    return fn ? fn(unit->plugin) : err::kBadSelector;
}

OSStatus uninitialize(AudioUnit unit) {
    auto fn = reinterpret_cast<entry::Uninitialize>(lookupSelector(unit, selector::kUninitialize));
    return fn ? fn(unit->plugin) : err::kBadSelector;
}

OSStatus getPropertyInfo(AudioUnit unit, PropertyId id, Scope scope, Element element, uint32_t* outSize, uint8_t* outWritable) {
    // With no function found, outSize and outWritable are not written, so a caller must look at
    // the status before it reads either.
    auto fn = reinterpret_cast<entry::GetPropertyInfo>(lookupSelector(unit, selector::kGetPropertyInfo));
    return fn ? fn(unit->plugin, id, scope, element, outSize, outWritable) : err::kBadSelector;
}

OSStatus getProperty(AudioUnit unit, PropertyId id, Scope scope, Element element, void* data, uint32_t* ioSize) {
    auto fn = reinterpret_cast<entry::GetProperty>(lookupSelector(unit, selector::kGetProperty));
    return fn ? fn(unit->plugin, id, scope, element, data, ioSize) : err::kBadSelector;
}

OSStatus setProperty(AudioUnit unit, PropertyId id, Scope scope, Element element, const void* data, uint32_t size) {
    // `data` goes to the unit as the caller's own pointer with `size` beside it; no copy is made
    // and the two are not checked against each other.
    auto fn = reinterpret_cast<entry::SetProperty>(lookupSelector(unit, selector::kSetProperty));
    return fn ? fn(unit->plugin, id, scope, element, data, size) : err::kBadSelector;
}

OSStatus getParameter(AudioUnit unit, ParameterId id, Scope scope, Element element, float* value) {
    // On kBadSelector `value` keeps what the caller had in it, which is not a reading from the
    // unit.
    auto fn = reinterpret_cast<entry::GetParameter>(lookupSelector(unit, selector::kGetParameter));
    return fn ? fn(unit->plugin, id, scope, element, value) : err::kBadSelector;
}

OSStatus setParameter(AudioUnit unit, ParameterId id, Scope scope, Element element, float value, uint32_t bufferOffset) {
    auto fn = reinterpret_cast<entry::SetParameter>(lookupSelector(unit, selector::kSetParameter));
    return fn ? fn(unit->plugin, id, scope, element, value, bufferOffset) : err::kBadSelector;
}

OSStatus reset(AudioUnit unit, Scope scope, Element element) {
    auto fn = reinterpret_cast<entry::Reset>(lookupSelector(unit, selector::kReset));
    return fn ? fn(unit->plugin, scope, element) : err::kBadSelector;
}

OSStatus addPropertyListener(AudioUnit unit, PropertyId id, PropertyListenerProc procedure, void* user) {
    auto fn = reinterpret_cast<entry::AddPropertyListener>(lookupSelector(unit, selector::kAddPropertyListener));
    return fn ? fn(unit->plugin, id, procedure, user) : err::kBadSelector;
}

OSStatus removePropertyListener(AudioUnit unit, PropertyId id, PropertyListenerProc procedure) {
    // This form carries no user pointer, so the unit cannot tell apart two registrations of one
    // procedure made with different user data. removePropertyListenerWithUserData passes that
    // pointer too.
    auto fn = reinterpret_cast<entry::RemovePropertyListener>(lookupSelector(unit, selector::kRemovePropertyListener));
    return fn ? fn(unit->plugin, id, procedure) : err::kBadSelector;
}

OSStatus render(AudioUnit unit, uint32_t* ioActionFlags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames, AudioBufferList* data) {
    // This may run on the audio thread for each block, lookup included, so neither this wrapper
    // nor lookupSelector may gain a lock or an allocation.
    auto fn = reinterpret_cast<entry::Render>(lookupSelector(unit, selector::kRender));
    return fn ? fn(unit->plugin, ioActionFlags, timeStamp, bus, frames, data) : err::kBadSelector;
}

OSStatus addRenderNotify(AudioUnit unit, RenderCallback procedure, void* refCon) {
    auto fn = reinterpret_cast<entry::AddRenderNotify>(lookupSelector(unit, selector::kAddRenderNotify));
    return fn ? fn(unit->plugin, procedure, refCon) : err::kBadSelector;
}

OSStatus removeRenderNotify(AudioUnit unit, RenderCallback procedure, void* refCon) {
    // The procedure and refCon go together, as they did in addRenderNotify; pass the same pair to
    // name that registration.
    auto fn = reinterpret_cast<entry::RemoveRenderNotify>(lookupSelector(unit, selector::kRemoveRenderNotify));
    return fn ? fn(unit->plugin, procedure, refCon) : err::kBadSelector;
}

OSStatus scheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, uint32_t count) {
    // The event array is handed over uncopied, and `count` is the number of events, not of bytes.
    auto fn = reinterpret_cast<entry::ScheduleParameters>(lookupSelector(unit, selector::kScheduleParameters));
    return fn ? fn(unit->plugin, events, count) : err::kBadSelector;
}

OSStatus removePropertyListenerWithUserData(AudioUnit unit, PropertyId id, PropertyListenerProc procedure, void* user) {
    auto fn = reinterpret_cast<entry::RemovePropertyListenerWithUserData>(lookupSelector(unit, selector::kRemovePropertyListenerWithUserData));
    return fn ? fn(unit->plugin, id, procedure, user) : err::kBadSelector;
}

OSStatus midiEvent(AudioUnit unit, uint32_t status, uint32_t data1, uint32_t data2, uint32_t sampleOffset) {
    auto fn = reinterpret_cast<entry::MidiEvent>(lookupSelector(unit, selector::kMidiEvent));
    return fn ? fn(unit->plugin, status, data1, data2, sampleOffset) : err::kBadSelector;
}

OSStatus sysEx(AudioUnit unit, const uint8_t* bytes, uint32_t length) {
    auto fn = reinterpret_cast<entry::SysEx>(lookupSelector(unit, selector::kSysEx));
    return fn ? fn(unit->plugin, bytes, length) : err::kBadSelector;
}

OSStatus startNote(AudioUnit unit, uint32_t instrument, uint32_t group, uint32_t* noteIdOut, uint32_t sampleOffset, const MusicDeviceNoteParams* params) {
    // noteIdOut is filled by the unit alone; after kBadSelector it holds no note to give to
    // stopNote.
    auto fn = reinterpret_cast<entry::StartNote>(lookupSelector(unit, selector::kStartNote));
    return fn ? fn(unit->plugin, instrument, group, noteIdOut, sampleOffset, params) : err::kBadSelector;
}

OSStatus stopNote(AudioUnit unit, uint32_t group, uint32_t noteId, uint32_t sampleOffset) {
    auto fn = reinterpret_cast<entry::StopNote>(lookupSelector(unit, selector::kStopNote));
    return fn ? fn(unit->plugin, group, noteId, sampleOffset) : err::kBadSelector;
}

} // namespace zra::au::call
