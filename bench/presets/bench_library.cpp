/*
 * Fills in a library's folder, preset extension, nine tags and three metadata fields, then
 * attaches the plugin instance; it scans nothing, so callers rescan afterwards.
 */
#include "bench_library.h"

#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_library.h"

#include <cstdlib>
#include <iterator>

const char* const kBenchTags[9] = {"Bass", "Brass", "Keys", "Lead", "Organ", "Pad", "Strings", "Winds", "FX"};

void configureBenchLibrary(zra::PresetLibrary& lib, zra::PluginInstance& instance, const std::string& folder) {
    zra::PresetLibrary::Config config;
    config.folder = folder;
    config.presetExt = ".orvanepreset";
    config.fields = {{"author", "Author", zra::MetaKind::Text, true},
                     {"comment", "Comment", zra::MetaKind::LongText, true},
                     {"rating", "Rating", zra::MetaKind::Rating, false}};
    config.tags.assign(std::begin(kBenchTags), std::end(kBenchTags));
    std::string err;
    if (!lib.configure(config, err)) std::abort();
    // Reached only once configure has succeeded; the library gets an address, so the instance must
    // outlive its use there.
    lib.instance = &instance;
}
