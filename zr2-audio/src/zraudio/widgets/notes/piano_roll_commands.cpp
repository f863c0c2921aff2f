#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <utility>

// The commands the pointer and keys reach, until the full command table
// with its shortcuts and menus is built: each runs on the model or view
// directly. Menus go to the owner's onMenu alone.

namespace zr {

namespace {

constexpr uint32_t kCommandItem = 0x5A000000u;

struct Named {
    ZRPianoRoll::Cmd command;
    const char* name;
};

constexpr Named kNames[] = {
    {8, "Undo / redo last edit"},
    {10, "Redo"},
    {11, "Cut"},
    {12, "Copy"},
    {13, "Paste"},
    {94, "Flip separator"},
    {97, "Select all"},
    {118, "Zoom out far"},
    {158, "Draw"},
    {159, "Paint"},
    {160, "Paint drum sequencer mode"},
    {161, "Delete"},
    {162, "Mute"},
    {163, "Interpolate"},
    {164, "Slice"},
    {165, "Select"},
    {166, "Zoom to selection"},
    {167, "Play selected"},
    {168, "Portamento"},
    {169, "Slide"},
    {173, "Select the channel below"},
    {175, "Select the channel below with notes"},
    {177, "Stop"},
    {178, "Toggle snap"},
    {179, "Ghost channel panel"},
};

// Line with snapping off, off otherwise.
uint8_t toggledSnap(uint8_t value) {
    return value == ZRPianoRoll::SnapNone ? ZRPianoRoll::SnapLine : ZRPianoRoll::SnapNone;
}

} // namespace

const char* ZRPianoRoll::commandName(Cmd command) const {
    for (const Named& n : kNames)
        if (n.command == command) return n.name;
    return "";
}

bool ZRPianoRoll::execute(Cmd command) {
    constexpr Cmd kFirstTool = 158;
    if (command >= kFirstTool && command < kFirstTool + kToolCount) {
        setTool(command - kFirstTool);
        return true;
    }
    switch (command) {
    case 8:
        model->undo();
        break;
    case 10:
        model->redo();
        break;
    case 11:
        model->cut();
        break;
    case 12:
        model->copy();
        break;
    case 13:
        model->paste(pasteTick());
        break;
    case 94:
        laneVisible = !laneVisible;
        optionsChanged();
        break;
    case 97:
        model->selectAll();
        model->setTimeSelection(0, model->lengthTicks());
        break;
    case 118:
        doQuickZoom(4);
        break;
    case 168:
    case 169:
        model->pen.flags = uint8_t((model->pen.flags & 3) ^ (command == 168 ? 2 : 1));
        break;
    case 173:
        stepChannel(1, false);
        break;
    case 175:
        stepChannel(1, true);
        break;
    case 177:
        if (onTransport) onTransport(false);
        break;
    case 178:
        if (snap != SnapMain)
            snap = toggledSnap(snap);
        else
            mainSnap = toggledSnap(mainSnap);
        break;
    case 179:
        ghostPanelVisible = !ghostPanelVisible;
        optionsChanged();
        break;
    default:
        return false;
    }
    afterModelChange();
    return true;
}

void ZRPianoRoll::showMenu(Menu menu, qk::Vec2T<int> at) {
    if (onMenu) onMenu(menu, at);
}

void ZRPianoRoll::request(Request what) {
    if (onRequest) onRequest(what);
}

bool ZRPianoRoll::handleMenuPick(uint32_t id) {
    if ((id & 0xFFFF0000u) != kCommandItem) return false;
    return execute(Cmd(id & 0xFFFFu));
}

void ZRPianoRoll::closePanel(bool apply) {
    (void)apply;
    if (panel == nullptr) return;
    retire(std::exchange(panel, nullptr));
    afterModelChange();
}

} // namespace zr
