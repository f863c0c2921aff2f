/*
 * Keeps each unit function type in `entry` beside a wrapper of the same name in `call`. The
 * wrapper takes the AudioUnit where the entry type takes `self`, and the remaining parameters
 * agree in type and order, so a change to one side has to be made to the other and to the
 * definition. A unit's lookup hands its functions over as untyped pointers, which means the
 * compiler cannot check them against these types; they have to match exactly.
 */
#pragma once

// The entry-point signatures of each selector and the calls that reach an
// opened unit through them, as a host (or a unit rendering its source) makes
// them. A selector the unit does not offer answers kBadSelector.

#include "zra/formats/auv2/au_types.h"

namespace zra::au {

namespace err {
// The literal lies above the int32_t maximum, so the cast wraps it to a negative status:
// 0x80008002 is 2147516418, and less 2^32 that is -2147450878. Compare with this constant rather
// than with the unsigned literal.
constexpr OSStatus kBadSelector = int32_t(0x80008002u);
}

namespace entry {
using Initialize = OSStatus (*)(void* self);
using Uninitialize = OSStatus (*)(void* self);
using GetPropertyInfo = OSStatus (*)(void* self, PropertyId id, Scope scope, Element element, uint32_t* outSize, uint8_t* outWritable);
using GetProperty = OSStatus (*)(void* self, PropertyId id, Scope scope, Element element, void* data, uint32_t* ioSize);
using SetProperty = OSStatus (*)(void* self, PropertyId id, Scope scope, Element element, const void* data, uint32_t size);
using GetParameter = OSStatus (*)(void* self, ParameterId id, Scope scope, Element element, float* value);
using SetParameter = OSStatus (*)(void* self, ParameterId id, Scope scope, Element element, float value, uint32_t bufferOffset);
using Reset = OSStatus (*)(void* self, Scope scope, Element element);
using AddPropertyListener = OSStatus (*)(void* self, PropertyId id, PropertyListenerProc procedure, void* user);
using RemovePropertyListener = OSStatus (*)(void* self, PropertyId id, PropertyListenerProc procedure);
using Render = OSStatus (*)(void* self, uint32_t* ioActionFlags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames, AudioBufferList* data);
using AddRenderNotify = OSStatus (*)(void* self, RenderCallback procedure, void* refCon);
using RemoveRenderNotify = OSStatus (*)(void* self, RenderCallback procedure, void* refCon);
using ScheduleParameters = OSStatus (*)(void* self, const AudioUnitParameterEvent* events, uint32_t count);
using RemovePropertyListenerWithUserData = OSStatus (*)(void* self, PropertyId id, PropertyListenerProc procedure, void* user);
using MidiEvent = OSStatus (*)(void* self, uint32_t status, uint32_t data1, uint32_t data2, uint32_t sampleOffset);
using SysEx = OSStatus (*)(void* self, const uint8_t* bytes, uint32_t length);
using StartNote = OSStatus (*)(void* self, uint32_t instrument, uint32_t group, uint32_t* noteIdOut, uint32_t sampleOffset, const MusicDeviceNoteParams* params);
using StopNote = OSStatus (*)(void* self, uint32_t group, uint32_t noteId, uint32_t sampleOffset);
} // namespace entry

namespace call {
OSStatus initialize(AudioUnit unit);
OSStatus uninitialize(AudioUnit unit);
// Tells the size to provide before getProperty is called for a property whose size is not fixed.
OSStatus getPropertyInfo(AudioUnit unit, PropertyId id, Scope scope, Element element, uint32_t* outSize, uint8_t* outWritable);
// `ioSize` goes both ways: set it to the room at `data` before the call, and read it afterwards
// for the size the unit wrote.
OSStatus getProperty(AudioUnit unit, PropertyId id, Scope scope, Element element, void* data, uint32_t* ioSize);
OSStatus setProperty(AudioUnit unit, PropertyId id, Scope scope, Element element, const void* data, uint32_t size);
OSStatus getParameter(AudioUnit unit, ParameterId id, Scope scope, Element element, float* value);
// `bufferOffset` counts frames into the next rendered block; 0 applies the value from its start.
OSStatus setParameter(AudioUnit unit, ParameterId id, Scope scope, Element element, float value, uint32_t bufferOffset);
OSStatus reset(AudioUnit unit, Scope scope, Element element);
OSStatus addPropertyListener(AudioUnit unit, PropertyId id, PropertyListenerProc procedure, void* user);
OSStatus removePropertyListener(AudioUnit unit, PropertyId id, PropertyListenerProc procedure);
// `ioActionFlags` and `data` are passed by pointer, so the unit can change both during the call.
OSStatus render(AudioUnit unit, uint32_t* ioActionFlags, const AudioTimeStamp* timeStamp, uint32_t bus, uint32_t frames, AudioBufferList* data);
OSStatus addRenderNotify(AudioUnit unit, RenderCallback procedure, void* refCon);
OSStatus removeRenderNotify(AudioUnit unit, RenderCallback procedure, void* refCon);
OSStatus scheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events, uint32_t count);
// Takes the same procedure and user pointer as addPropertyListener did.
OSStatus removePropertyListenerWithUserData(AudioUnit unit, PropertyId id, PropertyListenerProc procedure, void* user);
OSStatus midiEvent(AudioUnit unit, uint32_t status, uint32_t data1, uint32_t data2, uint32_t sampleOffset);
OSStatus sysEx(AudioUnit unit, const uint8_t* bytes, uint32_t length);
OSStatus startNote(AudioUnit unit, uint32_t instrument, uint32_t group, uint32_t* noteIdOut, uint32_t sampleOffset, const MusicDeviceNoteParams* params);
// The group comes before the note id here, and the id is the one startNote wrote to noteIdOut.
OSStatus stopNote(AudioUnit unit, uint32_t group, uint32_t noteId, uint32_t sampleOffset);
} // namespace call

} // namespace zra::au
