/*
 * Builds the piano roll's menus as trees of rows and carries out the picked row. showMenu makes a
 * fresh source and buildMenu fills it, mostly through buildSub, with addCmd and addChoice adding
 * the rows; checks and disabled states are therefore those of the moment of building. A row's id
 * holds its group and value, and handleMenuPick takes the id apart again, sending commands to
 * execute and the other groups to pickChoice. The numbers in the tables and switches tie rows to
 * picks, so both sides must change together.
 */
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/seq/roll_stamps.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>

// The piano roll's menus: built from commands and choice rows on every
// showing, and what a picked row does.

namespace zr {

namespace {

using Cmd = ZRPianoRoll::Cmd;

// Choice groups of the menu rows.
enum Group : int {
    // Must stay 0, because addCmd forms its ids without a group.
    CommandGroup,
    SnapGroup,
    LengthGroup,
    RootGroup,
    ScaleGroup,
    StampGroup,
    ColorGroup,
    ChannelGroup,
    LaneGroup,
    SegmentGroup,
    ScriptGroup,
    GhostGroup,
    MarkerRootGroup,
    // Must stay last, because handleMenuPick refuses higher group numbers.
    MarkerScaleGroup
};

// The index is the value stored in snap; the separators in buildSub also go by it.
constexpr const char* kSnapLabels[ZRPianoRoll::kSnapCount] = {
    "Main",     "Line",     "Cell",     "(none)",   "1/6 step", "1/4 step", "1/3 step", "1/2 step", "Step",
    "1/6 beat", "1/4 beat", "1/3 beat", "1/2 beat", "Beat",     "Bar",      "Events",   "Markers"};

// Pen lengths of the default-length menu, as n / d quarter notes.
struct Fraction {
    int n, d;
};
// Paired by index with the labels below. A step is a quarter of a beat, so 1/16 of a quarter note
// is "1/4 step".
constexpr Fraction kPenLengths[] = {{1, 16}, {1, 12}, {1, 8}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {4, 1}};
constexpr const char* kPenLengthLabels[] = {"1/4 step", "1/3 step", "1/2 step", "Step", "1/3 beat",
                                            "1/2 beat", "Beat",     "2 beats",  "Bar"};
// Rows carry the index, timeSegments the number found here: index 3 means 4 bars.
constexpr int kSegmentValues[] = {0, 1, 2, 4, 8, 16};

// Lets command lists mix rows and separators; command 0 can therefore never be a row of its own.
constexpr Cmd kSeparator = 0;

} // namespace

// ---- Sources ----

void ZRPianoRoll::rotateMenuSources() {
    // The last menu's sources live on for one more rotation, so pointers to them stay valid
    // meanwhile; those from two rotations ago are destroyed here. menuCommands rotates too and
    // counts as one.
    oldMenuSources = std::move(menuSources);
    menuSources.clear();
}

MenuItemSource* ZRPianoRoll::newSource() {
    // The pointer stays valid when the vector grows, since the vector holds only the unique_ptr.
    // Callers must not delete it.
    return menuSources.emplace_back(std::make_unique<MenuItemSource>()).get();
}

MenuItemSource* ZRPianoRoll::addSub(MenuItemSource* source, const char* title) {
    MenuItemSource* sub = newSource();
    source->addMenuItem(new MenuItem(qk::ImmutableString(title), sub));
    return sub;
}

void ZRPianoRoll::addCmd(MenuItemSource* source, Cmd command, const char* text) {
    if (command == kSeparator) {
        source->addMenuItem(MenuItem::createSeparator());
        return;
    }
    // Collected for menuCommands; separators and choice rows are left out.
    menuCommandList.push_back(command);
    char shortcut[32];
    commandShortcutText(command, shortcut, int(sizeof shortcut));
    auto* item = new MenuItem(qk::ImmutableString(text != nullptr ? text : commandName(command)),
                              ZRID(kMenuItemBase + command), qk::ImmutableString(shortcut), 0);
    if (commandChecked(command)) {
        item->setCheckKind(ItemCheckKind::Checkmark);
        item->setIsChecked(true);
    }
    item->setIsDisabled(!commandEnabled(command));
    source->addMenuItem(item);
}

void ZRPianoRoll::addChoice(MenuItemSource* source, int group, int value, const char* text, bool checked,
                            bool radio, bool disabled) {
    // The group sits in bits 16 to 23, the value in the low 16: value 2 of ScaleGroup (4) adds
    // 0x40002 to the base. A value of -1 becomes 0xFFFF and is turned back by handleMenuPick, so
    // 65535 itself cannot be used.
    auto* item = new MenuItem(qk::ImmutableString(text),
                              ZRID(kMenuItemBase | uint32_t(group) << 16 | (uint32_t(value) & 0xFFFFu)), 0);
    if (checked) {
        item->setCheckKind(radio ? ItemCheckKind::Radio : ItemCheckKind::Checkmark);
        item->setIsChecked(true);
    }
    item->setIsDisabled(disabled);
    source->addMenuItem(item);
}

void ZRPianoRoll::addCmds(MenuItemSource* source, std::initializer_list<Cmd> commands) {
    for (Cmd c : commands)
        addCmd(source, c);
}

// ---- Showing ----

void ZRPianoRoll::showMenu(Menu menu, qk::Vec2T<int> at) {
    rotateMenuSources();
    // menuSerial and menuId are set before the hook is asked, so they describe this menu even if
    // onMenu returns true and nothing is built here.
    ++menuSerial;
    menuId = menu;
    if (onMenu && onMenu(menu, at)) return;
    MenuItemSource* source = newSource();
    buildMenu(menu, source);
    // An id that buildMenu does not know leaves the source empty, and no window opens.
    if (source->getNumChildren(source->getRootIndex()) == 0) return;
    showWidgetMenu(new ZRMenuWindow(this, makeZRID("pianorollmenu"), 0), source, at, -1);
}

void ZRPianoRoll::menuCommands(Menu menu, std::vector<Cmd>& out) {
    // Builds the menu without showing it, only for the list addCmd leaves behind; the order is
    // that of the rows, sub-menus included.
    rotateMenuSources();
    menuCommandList.clear();
    buildMenu(menu, newSource());
    out = menuCommandList;
}

// ---- Menus ----

void ZRPianoRoll::buildMenu(Menu menu, MenuItemSource* source) {
    // Menus that are one sub-menu of the main menu, by menu id.
    static constexpr int kSubOfMenu[] = {-1, 2, 5, 15, 12, 3, 8, 16, 10, 11, -1, -1, -1, 17};
    // Menu 3, for example, is sub-menu 15, the pen lengths. Entries of -1 and ids past the table
    // go on to the switch.
    if (menu >= 0 && menu < int(std::size(kSubOfMenu)) && kSubOfMenu[menu] >= 0) {
        buildSub(kSubOfMenu[menu], source);
        return;
    }
    switch (menu) {
    case 0: {
        // The index of a title is the buildSub number of its sub-menu.
        static constexpr const char* kTitles[] = {"File", "Edit",         "Tools",          "Stamp",
                                                  "View", "Snap",         "Select",         "Group",
                                                  "Zoom", "Time markers", "Target channel", "Target control"};
        for (int i = 0; i < 12; ++i)
            buildSub(i, addSub(source, kTitles[i]));
        addCmd(source, kSeparator);
        buildSub(19, source);
        addCmds(source, {143, 157, 144});
        break;
    }
    case 10:
        buildMarkerMenu(source);
        break;
    case 11:
        addCmd(source, 120, "Add marker...");
        addCmd(source, 127, "Add time signature...");
        addCmd(source, 128);
        break;
    case 12: {
        char name[16], text[48];
        keyName(contextKey, name, int(sizeof name));
        std::snprintf(text, sizeof text, "Rename %s...", name);
        addCmd(source, 81, text);
        addCmd(source, kSeparator);
        addCmds(source, {82, 83, 84, 85, 86, kSeparator});
        buildSub(14, addSub(source, "Key labels"));
        break;
    }
    case 14:
        // The rows of sub-menu 18 stand above the whole main menu; the nested call does not come
        // back here, as it takes the branch for menu 0.
        buildSub(18, source);
        addCmd(source, kSeparator);
        buildMenu(0, source);
        break;
    default:
        break;
    }
}

void ZRPianoRoll::buildMarkerMenu(MenuItemSource* source) {
    const bool valid = contextMarker >= 0 && contextMarker < int(model->markers.size());
    // Null without a valid context marker; the menu then still gets its rows, except the one for
    // time signatures.
    const seq::RollMarker* marker = valid ? &model->markers[size_t(contextMarker)] : nullptr;
    addCmd(source, 120, "Add marker...");
    addCmd(source, 127, "Add time signature...");
    addCmd(source, kSeparator);
    addCmd(source, 131);
    addCmd(source, 130);
    if (marker != nullptr && marker->kind == seq::RollMarker::TimeSignature) addCmd(source, 139);
    addCmd(source, 132);
    addCmd(source, 133);
    addCmd(source, kSeparator);
    MenuItemSource* action = addSub(source, "Action");
    // The range runMarkerCommand maps to marker kinds 0 to 4.
    for (Cmd c = 134; c <= 138; ++c)
        addCmd(action, c);
    MenuItemSource* keyScale = addSub(source, "Key/scale");
    // For a marker of another kind no row is checked, but picking one turns it into a key and
    // scale marker, see pickChoice.
    const bool isKey = marker != nullptr && marker->kind == seq::RollMarker::KeyScale;
    MenuItemSource* root = addSub(keyScale, "Root note");
    for (int i = 0; i < 12; ++i)
        addChoice(root, MarkerRootGroup, i, seq::pitchClassName(i), isKey && marker->root == i, true);
    MenuItemSource* scale = addSub(keyScale, "Scale");
    for (int i = 0; i < seq::numRollScales(); ++i)
        addChoice(scale, MarkerScaleGroup, i, seq::rollScale(i).name, isKey && marker->scale == i, true);
}

void ZRPianoRoll::buildStampSub(MenuItemSource* source) {
    addCmd(source, 57);
    addCmd(source, kSeparator);
    for (Cmd c : {58, 59, 60})
        addCmd(source, c);
    addCmd(source, kSeparator);
    MenuItemSource* chords = addSub(source, "Melodic chords");
    MenuItemSource* scales = addSub(source, "Melodic scales");
    MenuItemSource* percussion = addSub(source, "Percussions");
    MenuItemSource* special = addSub(source, "Special");
    // Made at the first stamp that needs it, so the separator and "Advanced" do not appear without
    // advanced chords. Kinds not tested for below land among the chords.
    MenuItemSource* advanced = nullptr;
    for (int i = 0; i < seq::numRollStamps(); ++i) {
        const seq::RollStamp& s = seq::rollStamp(i);
        MenuItemSource* into = chords;
        if (s.kind == seq::RollStamp::Scale)
            into = scales;
        else if (s.kind == seq::RollStamp::Rhythm)
            into = percussion;
        else if (s.kind == seq::RollStamp::Special)
            into = special;
        else if (s.kind == seq::RollStamp::ChordAdvanced) {
            if (advanced == nullptr) {
                addCmd(chords, kSeparator);
                advanced = addSub(chords, "Advanced");
            }
            into = advanced;
        }
        addChoice(into, StampGroup, i, s.name, stamp == i, true);
    }
}

void ZRPianoRoll::buildViewSub(MenuItemSource* source) {
    MenuItemSource* grid = addSub(source, "Grid");
    addCmd(grid, 61);
    addCmds(addSub(grid, "Grid contrast"), {62, 63, 64});
    addCmd(grid, 65);
    MenuItemSource* segments = addSub(grid, "Time segments");
    static constexpr const char* kSegmentLabels[] = {"None", "Bar"};
    for (int v = 0; v < 6; ++v) {
        char text[16];
        std::snprintf(text, sizeof text, "%d bars", kSegmentValues[v]);
        addChoice(segments, SegmentGroup, v, v < 2 ? kSegmentLabels[v] : text,
                  timeSegments == kSegmentValues[v], true);
    }
    MenuItemSource* content = addSub(source, "Content");
    addCmds(content, {66, 67, 68});
    addCmds(addSub(content, "Note colors"), {151, 152, 153, kSeparator, 69});
    addCmds(addSub(source, "Time"), {70, 71, 72, 148});
    MenuItemSource* helpers = addSub(source, "Helpers");
    addCmd(helpers, 73);
    buildSub(12, addSub(helpers, "Scale highlighting"));
    addCmds(helpers, {77, 78, 79, 80});
    MenuItemSource* roll = addSub(source, "Piano roll");
    buildSub(13, addSub(roll, "Keyboard style"));
    buildSub(14, addSub(roll, "Keyboard labels"));
    addCmds(roll, {93, 94});
}

void ZRPianoRoll::buildScaleSub(MenuItemSource* source) {
    for (Cmd c : {74, 75, 76})
        addCmd(source, c);
    addCmd(source, kSeparator);
    MenuItemSource* root = addSub(source, "Root note");
    for (int i = 0; i < 12; ++i)
        addChoice(root, RootGroup, i, seq::pitchClassName(i), scaleIndex >= 0 && scaleRoot == i, true,
                  scaleIndex < 0);
    MenuItemSource* scale = addSub(source, "Scale");
    // -1 stands for no scale; the root rows above are disabled then, and pickChoice ignores them.
    addChoice(scale, ScaleGroup, -1, "(none)", scaleIndex < 0, true);
    for (int i = 0; i < seq::numRollScales(); ++i)
        addChoice(scale, ScaleGroup, i, seq::rollScale(i).name, scaleIndex == i, true);
    addCmd(source, kSeparator);
    addCmd(source, 145, "Snap notes to scale");
    addCmd(source, 150);
}

void ZRPianoRoll::buildSub(int sub, MenuItemSource* source) {
    auto range = [this, source](Cmd first, Cmd last) {
        for (Cmd c = first; c <= last; ++c)
            addCmd(source, c);
    };
    switch (sub) {
    case 0:
        addCmds(source, {1, 2, kSeparator, 3, 4, 5, 6, kSeparator, 7});
        break;
    case 1:
        addCmds(source, {8, 9, kSeparator});
        range(11, 15);
        addCmd(source, kSeparator);
        range(16, 23);
        addCmds(source, {kSeparator, 24, 25, 26, kSeparator, 27, 28, 29, kSeparator, 30, 31, 32, 33,
                         kSeparator, 34, 35});
        break;
    case 2: {
        addCmds(source,
                {36, 37, kSeparator, 38, 39, kSeparator, 40, 41, 42, kSeparator, 43, 44, 45, kSeparator});
        range(46, 52);
        addCmds(source, {kSeparator, 53, 54, kSeparator});
        MenuItemSource* script = addSub(source, "Script");
        addCmd(script, 55);
        if (!scripts.empty()) addCmd(script, kSeparator);
        for (size_t i = 0; i < scripts.size(); ++i)
            addChoice(script, ScriptGroup, int(i), scripts[i].name, false, false);
        break;
    }
    case 3:
        buildStampSub(source);
        break;
    case 4:
        buildViewSub(source);
        break;
    case 5:
        for (int v = 0; v < kSnapCount; ++v) {
            if (v == 4 || v == 9 || v == 14 || v == 15) addCmd(source, kSeparator);
            addChoice(source, SnapGroup, v, kSnapLabels[v], snap == v, true);
        }
        break;
    case 6:
        addCmds(source, {96, 97, kSeparator});
        range(98, 105);
        addCmds(source, {kSeparator, 106, 107, 108, kSeparator, 109});
        break;
    case 7:
        addCmds(source, {110, 111, kSeparator, 112});
        break;
    case 8:
        addCmds(source, {113, 114, kSeparator, 115, 116, 117, 118, 119});
        break;
    case 9:
        addCmds(source, {120, 121, 122});
        addCmds(addSub(source, "Add one every"), {123, 124, 125, 126});
        addCmds(source, {kSeparator, 127, 128, kSeparator, 129});
        break;
    case 10:
        // Carries the value -1, which pickChoice passes over.
        if (channels.empty()) addChoice(source, ChannelGroup, -1, "(no channels)", false, true);
        for (size_t i = 0; i < channels.size(); ++i) {
            char text[48];
            std::snprintf(text, sizeof text, "%s%s", channels[i].name,
                          channels[i].hasNotes != 0 ? "  *" : "");
            addChoice(source, ChannelGroup, int(i), text, currentChannel == int(i), true);
        }
        break;
    case 11:
        // One number covers both kinds of target: note properties from 0 up to Repeat, then
        // automation lanes from kLaneTargetAutomation, so lane 2 has the value
        // kLaneTargetAutomation + 2. The two ranges must not meet.
        for (int p = 0; p <= int(seq::NoteProp::Repeat); ++p)
            addChoice(source, LaneGroup, p, seq::notePropInfo(seq::NoteProp(p)).name, laneTarget == p, true);
        if (!model->lanes.empty()) addCmd(source, kSeparator);
        for (size_t i = 0; i < model->lanes.size(); ++i) {
            const int value = kLaneTargetAutomation + int(i);
            addChoice(source, LaneGroup, value, model->lanes[i].name, laneTarget == value, true);
        }
        break;
    case 12:
        buildScaleSub(source);
        break;
    case 13:
        addCmds(source, {81, kSeparator, 82, 83, 84, 85, 86});
        break;
    case 14:
        addCmds(source, {154, 155, 87, kSeparator, 88, 89, 90, 91, kSeparator, 92});
        break;
    case 15:
        // The same formula as in pickChoice, so a picked length shows as checked; with 960 ticks
        // to a quarter, "1/3 step" would be 80. A length outside the table checks no row.
        for (int v = 0; v < 9; ++v)
            addChoice(source, LengthGroup, v, kPenLengthLabels[v],
                      model->pen.len == seq::kQuarterNoteTicks * kPenLengths[v].n / kPenLengths[v].d, true);
        break;
    case 16:
        for (int v = 0; v < 16; ++v) {
            char text[48];
            std::snprintf(text, sizeof text, "Color %d  (MIDI channel %d)", v + 1, v + 1);
            addChoice(source, ColorGroup, v, text, model->pen.color == v, true);
        }
        break;
    case 17:
        addCmd(source, 78, "Show ghost channels");
        addCmds(source, {79, 179});
        if (!model->ghosts.empty()) addCmd(source, kSeparator);
        // hiddenGhosts has one bit per ghost, which is why the list ends at 64. A check means
        // shown: with the value 4, only ghost 2 is unchecked.
        for (size_t i = 0; i < std::min<size_t>(model->ghosts.size(), 64); ++i)
            addChoice(source, GhostGroup, int(i), model->ghosts[i].name, ((hiddenGhosts >> i) & 1) == 0,
                      false);
        break;
    case 18:
        range(158, 167);
        break;
    case 19:
        addCmds(source, {140, 141, 142, 146, 147, 149});
        break;
    default:
        break;
    }
}

// ---- Picks ----

bool ZRPianoRoll::handleMenuPick(uint32_t id) {
    // Works only while kMenuItemBase leaves the low 24 bits clear; an id with another top byte is
    // refused with false.
    if ((id & 0xFF000000u) != kMenuItemBase) return false;
    const int group = int((id >> 16) & 0xFF);
    if (group > MarkerScaleGroup) return false;
    const int value = (id & 0xFFFFu) == 0xFFFFu ? -1 : int(id & 0xFFFFu);
    // Commands return before the two calls below, which are made here for choice rows only.
    if (group == CommandGroup) {
        execute(Cmd(value));
        return true;
    }
    pickChoice(group, value);
    invalidate();
    afterModelChange();
    return true;
}

bool ZRPianoRoll::pickChoice(int group, int v) {
    const int scales = seq::numRollScales();
    switch (group) {
    case SnapGroup:
        if (v >= 0 && v < kSnapCount) snap = uint8_t(v);
        break;
    case LengthGroup:
        if (v >= 0 && v <= 8) model->pen.len = seq::kQuarterNoteTicks * kPenLengths[v].n / kPenLengths[v].d;
        break;
    case RootGroup:
        if (scaleIndex < 0) break;
        // The double remainder brings negative numbers into 0 to 11 as well: -1 gives 11.
        scaleRoot = ((v % 12) + 12) % 12;
        if (scaleIndex >= scales) scaleIndex = -1;
        break;
    case ScaleGroup:
        scaleRoot = ((scaleRoot % 12) + 12) % 12;
        // -1 passes through as no scale; an index past the list becomes -1 too.
        scaleIndex = v >= scales ? -1 : v;
        break;
    case StampGroup:
        stamp = v;
        // Depends on the order of the tool values: a tool after Paint gives way to Draw once a
        // stamp is picked.
        if (tool > Paint) tool = Draw;
        break;
    case ColorGroup:
        model->pen.color = uint8_t(v & 15);
        break;
    case ChannelGroup:
        if (v != -1) setChannel(v, true);
        break;
    case LaneGroup:
        // Accepts the two ranges buildSub offers; a lane that has gone since the menu was built
        // changes nothing.
        if ((v >= 0 && v <= int(seq::NoteProp::Repeat)) ||
            (v >= kLaneTargetAutomation && v < kLaneTargetAutomation + int(model->lanes.size())))
            laneTarget = v;
        break;
    case SegmentGroup:
        if (v >= 0 && v <= 5) timeSegments = uint8_t(kSegmentValues[v]);
        break;
    case ScriptGroup:
        runScript(v);
        break;
    case GhostGroup:
        // Flips the ghost's bit; the mask keeps the shift below the 64 bits of the type.
        hiddenGhosts ^= uint64_t(1) << (v & 63);
        break;
    default: {
        // Checked again, as the marker may have gone since the menu was built.
        if (contextMarker < 0 || contextMarker >= int(model->markers.size())) break;
        seq::RollMarker m = model->markers[size_t(contextMarker)];
        // A marker of another kind first takes the roll's own root and scale, then the pick
        // replaces one of them. With root 2 and no scale, picking root 7 gives root 7 and scale 0.
        if (m.kind != seq::RollMarker::KeyScale) {
            m.kind = seq::RollMarker::KeyScale;
            m.root = uint8_t(scaleRoot);
            m.scale = int16_t(std::max(scaleIndex, 0));
        }
        if (group == MarkerRootGroup)
            m.root = uint8_t(v);
        else
            m.scale = int16_t(v);
        model->setMarker(contextMarker, m);
        break;
    }
    }
    return true;
}

} // namespace zr
