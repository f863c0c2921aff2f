#pragma once

// The saved state of a unit as Audio Unit hosts keep it: a dictionary with
// "version", "type", "subtype", "manufacturer", "name" and the instance's
// state blob under "data".

#include "zra/formats/auv2/cf_value.h"

namespace zra {

class PluginInstance;

// A new dictionary; `presetName` (may be null) is retained into it.
cf::Ref makeClassInfo(PluginInstance& instance, cf::Ref presetName);
// True when the dictionary carries no blob or the instance took its blob
// whole; false (nothing changed) for a blob the instance refuses.
bool applyClassInfo(PluginInstance& instance, cf::Ref dictionary);

} // namespace zra
