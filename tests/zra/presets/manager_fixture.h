/*
 * Writes a small preset folder with nested banks and one loose file, then connects a PresetManager
 * to a library reading it. SetUp puts the files down before the library is configured and reloads
 * the panel last, so tests start with a panel that matches the disk. The helpers then drive the
 * panel by bank path and row number, and read back what a command left in its status line and on
 * disk.
 */
#pragma once

#include "library_fixture.h"

#include "zra/presets/preset_manager.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zra::test {

using Op = zr::test::FaultyFileSystem::Op;

// The panel's commands against a real preset library in a temporary
// preset folder; every check reads the disk as well as the panel.
class PresetManagerTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        put("Pads/Warm.orvanepreset", "a");
        put("Pads/Soft/Dim.orvanepreset", "b");
        put("Pads/Slots/0 Lead.orvanepreset", "c");
        put("Slots/1 Bass.orvanepreset", "d");
        put("Loose.orvanepreset", "e");
        library.layoutFor = [this](const BankRec& b) {
            return b.path == "Slots" || b.path == "Pads/Slots" ? &layout : nullptr;
        };
        configureInstrument(library);
        manager.library = &library;
        manager.reload();
    }
    std::string statusText() const { return std::string(manager.statusLabel.getText().view()); }
    // Every file below the preset folder with its bytes.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> out;
        // Folders are recorded too, as "/", so a bank that is added or removed while empty still
        // changes the map.
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            out[e.path().string()] = e.is_regular_file() ? read(std::filesystem::relative(e.path(), folder)) : "/";
        return out;
    }
    void selectRows(const std::vector<int>& rowsToSelect) {
        manager.presetList.validateList();
        bool first = true;
        // The first row replaces the old selection and the later ones toggle, so {0, 0} would end
        // with row 0 unselected.
        for (int r : rowsToSelect) {
            using Op = zr::ItemSelectionSource::SelectOperation;
            manager.presetList.selectIndex(manager.listSource.getIndexChild(r, manager.listSource.getRootIndex()),
                                           first ? Op::Set : Op::Toggle, zr::ItemSelectReason::Unknown);
            first = false;
        }
    }
    void choose(const std::string& path) { manager.selectScope(path == "*" ? kScopeFavourites : bank(path)); }

    // layoutFor hands out this member's address, so both Slots banks share one layout object.
    BankLayout layout = digitLayout(4);
    PresetManager manager;
};

} // namespace zra::test
