#pragma once

#include "zra/core/data_folders.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/state_blob.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "editor_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The whole editor over a preset folder of the test's own: each name is a
// bank (a folder) holding one preset of that name, which the metadata file
// tags with it. A derived fixture lists its names before SetUp.
class NamedBanksWindowConcurrent : public EditorWindowConcurrent {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataHome = pattern;
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome = old, hadDataHome = true;
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        presets = std::string(zra::pluginPresetDir(zra::dataFolderName(zra::pluginDescriptor())).view());
        // Before the instance below, which would leave the file system set
        // up without the application's own mounts.
        ASSERT_NO_FATAL_FAILURE(zra::test::preparePluginApp());
        zra::PluginInstance source;
        ASSERT_TRUE(source.init(zra::thisPlugin()));
        std::string blob(zra::stateSize(source), '\0');
        blob.resize(zra::saveState(source, reinterpret_cast<unsigned char*>(blob.data()), blob.size()));
        ASSERT_FALSE(blob.empty());
        std::string meta =
            "# preset metadata: tags and fields, by the preset's path under the preset folder\n";
        for (std::string_view text : names) {
            const std::string name(text), rel = name + "/" + name + ".orvanepreset";
            std::filesystem::create_directories(presets + "/" + name);
            std::ofstream(presets + "/" + rel, std::ios::binary) << blob;
            meta += "[" + rel + "]\ntags=" + name + "\n";
        }
        std::ofstream(presets + "/.library", std::ios::binary) << meta;
        windowHeight = 500; // room for the browser above the strip
        EditorWindowConcurrent::SetUp();
    }
    void TearDown() override {
        EditorWindowConcurrent::TearDown();
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        if (!dataHome.empty()) std::filesystem::remove_all(dataHome, ignored);
    }

    // Lets the panels' animations end and the frame paint.
    void settleAnimations() {
        settle(2);
        for (int i = 0; i < 40; ++i)
            step(1.0 / 60);
        settle(2);
    }
    zra::PresetManager& openBrowser() {
        if (!root->manager->isShown()) root->toggleManager();
        settleAnimations();
        return *root->manager;
    }
    int bankNamed(std::string_view name) const {
        const auto& banks = root->library.index.banks;
        for (size_t b = 0; b < banks.size(); ++b)
            if (banks[b].name == name) return int(b);
        return -1;
    }
    int presetNamed(std::string_view name) const {
        const auto& list = root->library.index.presets;
        for (size_t n = 0; n < list.size(); ++n)
            if (!list[n].path.empty() && list[n].name == name) return int(n);
        return -1;
    }
    // Loads the preset of that name; the strip shows it after a few frames.
    bool loadNamed(std::string_view name) {
        const int preset = presetNamed(name);
        if (preset < 0 || !root->presets.loadPath(root->library.index.presets[size_t(preset)].path))
            return false;
        settle(3);
        return true;
    }

    std::vector<std::string_view> names;
    std::string dataHome, oldDataHome, presets;
    bool hadDataHome = false;
};

} // namespace e2e
