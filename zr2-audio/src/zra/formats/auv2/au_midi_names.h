#pragma once

// The MIDI name document a unit offers for its note names: written on every
// request to a file of the user's own (the runtime directory, else a 0700
// folder of ours in the temporary directory) and handed out as a file URL.

#include "zra/formats/auv2/cf_value.h"

#include <string>

namespace zra {

class PluginInstance;

bool hasNoteNames(const PluginInstance& instance);
// The document's path: per unit (named by `owner`) when the processor names
// notes, shared by the product otherwise. False when none can be formed.
bool midiNameDocumentPath(const PluginInstance& instance, const void* owner, char* buffer, unsigned long size);
std::string createMidiNameDocument(const PluginInstance& instance);
// Writes the document and returns its URL, or null on any failure.
cf::Ref createMidiNameDocumentUrl(const PluginInstance& instance, const void* owner);

namespace au_note_names {
void appendEscaped(std::string& out, const char* text);
}

} // namespace zra
