/*
 * Declares the piano roll as one widget whose data is all in public fields, shared by painting,
 * input, commands and the owner. Ticks and keys become pixels in tickToX and rowTop, through the
 * scroll and scale fields of the view. Setters repaint where it matters, but a direct write to an
 * option needs optionsChanged after it, and a direct model edit needs afterModelChange. A pointer
 * edit lives in gesture from press to release and is also advanced by onFrame, while onChange
 * waits until the model's own gesture is closed.
 */
#pragma once

#include "qk/container/function.h"
#include "qk/container/signal.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/widgets/notes/piano_roll_gesture_state.h"
#include "zraudio/widgets/notes/piano_roll_style.h"
#include "zraudio/widgets/widget_color_cache.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zr {

// Only declared here, while the menu source lists below hold unique_ptrs to it. Destroying those
// needs the full type, so the widget's destructor has to stay out of line, in a file that includes
// the menu header.
class MenuItemSource;
class ZREditField;
class ZRPianoRollPanel;

// The piano-roll note editor: toolbar, overview bar, ruler, keyboard, note
// grid, scroll bars, event lane, colour tab and ghost panel in one widget
// over a PianoRollModel. It edits an embedded model until the owner binds
// another; the owner feeds it data through setters and hears it through the
// callbacks. UI thread only.
class ZRPianoRoll : public ZRWidget {
    ZR_TYPED_OBJECT(ZRPianoRoll, ZRWidget)

public:
    using Tick = seq::Tick;
    using Rect = qk::RectT<int>;
    using Cmd = uint16_t;
    using Menu = int;
    using Request = int;
    using Drag = PianoRollDrag;
    using PanelKind = int;

    enum Tool : uint8_t { Draw, Paint, PaintDrum, Delete, Mute, Interpolate, Slice, Select, Zoom, Playback };
    // Tools run from 0 (Draw) to 9 (Playback) without gaps, and setTool accepts whatever is below
    // this count. A tool added to the enum is refused until the count is raised too.
    static constexpr int kToolCount = 10;

    enum Snap : uint8_t {
        SnapMain, SnapLine, SnapCell, SnapNone, SnapSixthStep, SnapQuarterStep, SnapThirdStep, SnapHalfStep,
        SnapStep, SnapSixthBeat, SnapQuarterBeat, SnapThirdBeat, SnapHalfBeat, SnapBeat, SnapBar, SnapEvents,
        SnapMarkers
    };
    // Must match the enum above, which runs from SnapMain at 0 to SnapMarkers at 16, since setSnap
    // uses it as its only upper limit.
    static constexpr int kSnapCount = 17;

    // These plain enums put their names straight into the class, so Region, Tool and Snap share
    // one set of names: a second None or Select in another of them would not compile.
    enum Region : int {
        None, Toolbar, ColorTab, HScroll, VZoom, Ruler, Keys, Grid, VScroll, Separator, LaneHeader, Lane,
        LaneZoom, GhostPanel
    };

    static constexpr int kKeyCount = seq::kRollKeyCount;
    // The highest key has the topmost row, so key numbers fall as y grows.
    static constexpr int kTopKey = kKeyCount - 1;
    // A 24th of a sixteenth: the step where no snap applies.
    static constexpr Tick kFineTicks = 0x00800000;
    // Lane targets from here on name automation lanes.
    static constexpr int kLaneTargetAutomation = 100;
    // Commands run from 1 to kLastCommand; 0 is no command.
    static constexpr Cmd kLastCommand = 179;
    // Menu rows: commands at kMenuItemBase + command, choices at
    // kMenuItemBase | group << 16 | value.
    static constexpr uint32_t kMenuItemBase = 0x5A000000u;

    // The name is held in the struct, not pointed to, so setChannels copies a whole entry and the
    // owner's list may go away afterwards. It has room for 31 bytes and the terminator.
    struct Channel {
        char name[32] = {};
        // Zero marks an empty channel, which stepChannel can skip and locateChannel moves away
        // from. Any other value counts as filled there, but locateChannel only moves to a channel
        // whose value is exactly 1.
        uint8_t hasNotes = 0;
        uint8_t reserved = 0;
    };
    struct KeyLabel {
        char text[24] = {};
    };
    struct Script {
        char name[40] = {};
        qk::Function<void(seq::PianoRollModel&, void*)> callback;
        // Kept as given and not freed by addScript or the destructor, so it must stay valid for as
        // long as the script can run.
        void* user = nullptr;
    };
    struct ToolbarItem {
        Cmd command = 0;
        uint8_t icon = 0;
        Rect rect;
    };

    ZRPianoRoll();
    ~ZRPianoRoll() override;

    // ---- Owner interface ----
    void setModel(seq::PianoRollModel* outside);
    void setTool(int value);
    void setSnap(int value);
    void setScale(int root, int scale);
    void setLaneTarget(int target);
    void setPlayheadTick(Tick tick);
    void setChannels(const Channel* list, int count, int current);
    // With notify false the owner can pass on its own selection without being called back for it.
    // An index out of range, or the current one, does nothing in either case.
    void setChannel(int index, bool notify);
    void stepChannel(int delta, bool withNotes);
    void locateChannel();
    void setNoteColors(const qk::Color* colors);
    void setBackgroundWaveform(const float* pairs, int count, Tick ticks);
    void setKeyLabel(int key, const char* text);
    // Never null: a key without a label, or one out of range, gives an empty string. Otherwise the
    // pointer leads into the label table, so a later setKeyLabel for that key changes the text
    // behind it.
    const char* keyLabel(int key) const;
    void setToolScore(int index, const seq::RollNote* notes, int count, Tick ticks);
    // A bad index gives an empty list and 0 ticks. A valid one gives the stored list itself, whose
    // elements last only until the next setToolScore for that slot.
    const std::vector<seq::RollNote>& toolScore(int index, Tick* ticks = nullptr) const;
    void addScript(const char* name, qk::Function<void(seq::PianoRollModel&, void*)> callback, void* user);
    int selectionChord(char* buffer, int size) const;
    bool isPanelOpen() const { return panel != nullptr; }
    // Opens the tool panel of a kind over the grid, closing an open one
    // without applying it; closePanel keeps (commit) or undoes its preview.
    void openPanel(PanelKind kind);
    void closePanel(bool commit);
    void runScript(int index);
    // Call it after writing option fields directly. The layout is redone before the view is
    // clamped, so the limits come from the new rectangles.
    void optionsChanged();
    // Call it after editing the model directly: outside a drag onFrame does not ask for changes,
    // so the edit would otherwise wait unreported.
    void afterModelChange();

    // ---- Layout and view ----
    void updateLayout();
    // Belongs after a write to the scroll fields or a change of layout; setPlayheadTick counts on
    // it after jumping to a bar.
    void clampView();
    Region regionAt(int x, int y) const;
    Rect toolbarButtonRect(Cmd command) const;
    Tick xToTick(double x) const;
    int keyAtY(double y) const;
    Tick viewTicks() const;
    Tick contentTicks() const;
    Tick minNoteTicks() const;
    void scrollToTick(Tick tick, int key);
    void zoomToRange(Tick a, Tick b);
    void zoomToFit();
    void zoomHorizontal(double factor, double x);
    void zoomVertical(double factor, double y);
    void doQuickZoom(int kind);
    // The x of a tick and the top of a key's row, in widget pixels.
    double tickToX(double tick) const { return gridRect.x + (tick - scrollTick) * pxPerTick; }
    // Counted down from the top key, then moved up by scrollY. With the grid at y 100, rows of 16
    // pixels and no scroll, the top key starts at 100 and the key 12 below it at 100 + 12 * 16 =
    // 292.
    double rowTop(int key) const { return gridRect.y + double(kTopKey - key) * rowHeight - scrollY; }

    // ---- Markers and the inline text edit ----
    void addMarkerAt(Tick tick, int kind, const char* name, bool openEditor);
    // Kind 1 edits the name of the marker at index target, kind 2 the label of key target. A field
    // already open is committed first, so its text is kept and at most one is open.
    void startTextEdit(int kind, int target, const Rect& rect, const char* text);
    // With apply false the text is dropped, but the field still closes and focus still returns to
    // the roll.
    void commitTextEdit(bool apply);

    // ---- Snapping ----
    int effectiveSnap() const { return snap == SnapMain ? mainSnap : snap; }
    Tick gridTicksAt(Tick tick) const;
    Tick resolveSnapTicks(int value, Tick tick) const;
    Tick snapUnit(Tick tick) const;
    Tick snapTick(Tick tick, bool floor, bool bypass) const;
    uint16_t scaleMaskAt(Tick tick, int* rootOut = nullptr) const;
    int snapKey(int key, int direction) const;
    int snapIncoming(int key) const;
    Tick pasteTick() const;

    // ---- Style ----
    void resolveStyle(const PaintProps& props);
    void defaultNoteColors(const PaintProps& props);

    // ---- Painting helpers ----
    void drawText(DrawList* list, float x, float y, const char* text, qk::Color color, bool centred, bool middle);
    float textWidth(const char* text);
    static int keyName(int key, char* buffer, int size);
    static bool isBlackKey(int key);
    void drawIcon(DrawList* list, int icon, const qk::RectT<float>& rect, qk::Color color) const;

    // ---- Commands ----
    // The command's menu text; empty for 0 and past the last command.
    static const char* commandName(Cmd command);
    // False without a shortcut.
    static bool commandShortcut(Cmd command, Key& key, ModifierKeys& modifiers);
    // The command's shortcut is this key with exactly these modifiers.
    static bool commandMatchesKey(Cmd command, Key key, ModifierKeys modifiers);
    // The shortcut as a menu shows it ("Ctrl+Shift+M"); empty without one.
    static void commandShortcutText(Cmd command, char* buffer, int size);
    bool execute(Cmd command);
    bool commandEnabled(Cmd command) const;
    // Whether an option command is on or a choice command is current.
    bool commandChecked(Cmd command) const;
    void showMenu(Menu menu, qk::Vec2T<int> at);
    // The commands of a menu in menu order, for owners that mirror it.
    void menuCommands(Menu menu, std::vector<Cmd>& out);
    void request(Request what);
    // Commands and choices share one number range. Command 179 is 0x5A0000B3, while group 2 with
    // value 5 is 0x5A020005, so the bits above the low 16 tell them apart.
    bool handleMenuPick(uint32_t id);

    // ---- Input ----
    bool onEvent(const WidgetEvent& e) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    MouseCursor onGetMouseCursor() override;
    bool getTooltip(TooltipContent* content) const override;
    bool handleShortcut(const WidgetEvent& e);
    void previewOn(int key, int velocity, int channel, bool force);
    void previewOff();
    bool modKeyDown(Key key) const;
    ModifierKeys heldMods() const;
    void hint(const char* text);
    void noteHint(int note);
    int hitNote(int x, int y) const;
    int hitGhost(int x, int y, int* noteOut = nullptr) const;
    int noteEdge(int note, int x) const;
    bool stretchHandleRect(Rect& out);
    int markerAtX(int x);
    float laneValueAt(int y) const;
    void selectWithGroups(int note, bool add, bool toggle);
    ToolCursor toolCursor();
    // The tool cursor's pointer, loaded on first use; no custom handle when it cannot be.
    MouseCursor loadedToolCursor(ToolCursor which);

    // ---- Widget overrides ----
    std::string_view cssTypeName() const override { return "ZRPianoRoll"; }
    void onPaint(DrawList* list, PaintProps& props, const Rect& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onUIScaleChanged(float scale) override;
    bool wantsKeyInput() const override { return true; }

    // Design units to pixels, rounded to the nearest pixel.
    int units(int n) const { return dimConv().scaleInt(n); }
    // Unrounded, for drawing between pixels: at a UI scale of 1.25, units(5) is 6 and unitsF(5) is
    // 6.25.
    float unitsF(float n) const { return dimConv().scaleFloat(n); }

    // ---- Model binding ----
    seq::PianoRollModel ownModel;
    // Not null as long as it is changed through setModel, which puts ownModel in place of null;
    // methods use it without a test. An outside model is not owned and must outlive its binding.
    seq::PianoRollModel* model = &ownModel;

    // ---- Callbacks ----
    qk::Function<void(int, int, int, bool)> onPreviewNote;
    // Raised from notifyIfChanged only, when the model is marked as changed and has no gesture
    // open. A change made during a gesture is therefore reported after it closes.
    qk::Function<void()> onChange;
    qk::Function<void(Tick)> onSeek;
    qk::Function<void(Tick, bool)> onScrub;
    qk::Function<void(bool)> onTransport;
    // Called after currentChannel has its new value. stepChannel and locateChannel call it on a
    // move, setChannel only when asked to, and setChannels not at all.
    qk::Function<void(int)> onChannelSelect;
    qk::Function<void(Request)> onRequest;
    qk::Function<bool(Menu, qk::Vec2T<int>)> onMenu;
    qk::Function<void(const char*)> onHint;
    qk::Function<float(uint32_t)> controllerValue;

    // ---- Options ----
    uint8_t allowResizeFromLeft = 0;
    // The switches are uint8_t throughout, so optionOf can return a pointer to one of them as a
    // single type.
    uint8_t nudgeWithWheel = 0;
    uint8_t keepLabelsOnScreen = 1;
    uint8_t noteShadow = 0;
    uint8_t roundedNotes = 1;
    uint8_t incrementalScrolling = 0;
    uint8_t preciseTimeIndicator = 1;
    uint8_t miniPreview = 1;
    uint8_t noteGridHighlights = 1;
    uint8_t lengthInProperties = 0;
    uint8_t showGhosts = 1;
    uint8_t editableGhosts = 0;
    uint8_t showWaveform = 1;
    uint8_t whiteNotesOnly = 0;
    uint8_t swapPanels = 0;
    uint8_t laneVisible = 1;
    uint8_t autoSmoothing = 0;
    uint8_t previewDuringPlayback = 1;
    uint8_t noteGrouping = 1;
    uint8_t magicLasso = 0;
    uint8_t snapToScale = 0;
    uint8_t stampOnlyOne = 0;
    uint8_t invertGrid = 1;
    uint8_t monophonicPainting = 0;
    uint8_t clickAndHold = 1;
    // Works together with playing: when either is off, setPlayheadTick still moves the playhead
    // but leaves the view where it is.
    uint8_t autoScroll = 1;
    uint8_t alternateUndo = 0;
    uint8_t snapIncomingMidi = 0;
    uint8_t autoLocateChannel = 1;
    uint8_t ghostPanelVisible = 0;
    float holdDelay = 0.45f;
    uint8_t timeSegments = 4;
    uint8_t keyboardStyle = 0;
    uint8_t keyLabelMode = 2;
    uint8_t scaleHighlight = 0;
    uint8_t gridContrast = 1;

    // ---- Style ----
    PianoRollStyle style;
    qk::Color noteColors[16] = {};
    // Follows the last setNoteColors call: true for a table of 16 colours, false for null. Null
    // does not itself reset noteColors.
    bool customNoteColors = false;
    // Emptied by setNoteColors, so that a style resolved with the earlier colours no longer counts
    // as current.
    WidgetColorCache styleKey;

    // ---- Layout ----
    Rect toolbarRect, colorTabRect, hScrollRect, vZoomRect, rulerRect, keysRect, gridRect, vScrollRect,
        separatorRect, laneHeaderRect, laneRect, laneZoomRect, ghostPanelRect;
    std::vector<ToolbarItem> toolbarItems;
    Rect titleRect, hintRect, penColorRect, portaButtonRect, slideButtonRect;

    // ---- View ----
    double pxPerTick = 0;
    // The tick at the grid's left edge: tickToX of it is gridRect.x. Being a double, it can rest
    // between two ticks.
    double scrollTick = 0;
    // In pixels down from the top key's row, unlike scrollTick, which is in ticks and so keeps its
    // place when the horizontal zoom changes.
    double scrollY = 0;
    int rowHeight = 0;
    int laneHeight = 0;
    // Doubles beside the int sizes above: 4 percent more than 10 pixels is 10.4, a gain that an
    // int would lose at every small step.
    double rowHeightExact = 0, laneHeightExact = 0;
    bool viewReady = false;
    // The UI scale the view's sizes were last converted for.
    float viewUIScale = 1.0f;

    // ---- Editing state ----
    uint8_t tool = Draw;
    uint8_t snap = SnapLine;
    // Stands in when snap is SnapMain. effectiveSnap looks it up only once, so this must be a real
    // snap value and not SnapMain again.
    uint8_t mainSnap = SnapLine;
    // Kept from 0 to 11 by setScale.
    int scaleRoot = 0;
    // -1 means no scale. A key-scale marker cannot carry that, so addMarkerAt stores 0 in its
    // place.
    int scaleIndex = -1;
    int detectedRoot = -1, detectedScale = -1;
    int32_t detectedAtCount = 0;
    int stamp = -1;
    // One number for two kinds of target: from 0 up to the Repeat property it names a note
    // property, and from 100 on an automation lane, so 102 is lane 2. setLaneTarget ignores the
    // values between and lanes that do not exist.
    int laneTarget = 1;
    // Negative means no position: setPlayheadTick stores it but does not scroll to it.
    Tick playheadTick = -1;
    bool playing = false;
    double tempo = 120.0;
    uint32_t randomState = 1;
    int lastPreviewKey = 60;
    int lastScript = -1;
    Tick contextTick = -1;

    // ---- Owner-supplied data ----
    std::vector<Channel> channels;
    // setChannels stores it unchecked, so it may lie outside the list and has to be tested before
    // it is used as an index, as locateChannel does.
    int currentChannel = 0;
    uint64_t hiddenGhosts = 0;
    // Either empty or kKeyCount long, never in between. The label methods rely on this and index
    // by key after testing only for empty.
    std::vector<KeyLabel> keyLabels;
    // Two floats for each pair, so the size is always even.
    std::vector<float> waveform;
    Tick waveformTicks = 0;
    // addScript appends, so earlier scripts keep their index, but growth may move the entries: do
    // not hold a pointer to one across a call.
    std::vector<Script> scripts;
    std::vector<seq::RollNote> toolScores[3];
    // Shares its index with toolScores; setToolScore writes both together.
    Tick toolScoreTicks[3] = {};

    // ---- Menus, panel and text edit ----
    std::vector<std::unique_ptr<MenuItemSource>> menuSources, oldMenuSources;
    std::vector<Cmd> menuCommandList;
    int menuSerial = 0;
    Menu menuId = -1;
    // Non-null exactly while a panel counts as open. The destructor finishes it without applying,
    // so that its preview does not stay in the model.
    ZRPianoRollPanel* panel = nullptr;
    // Hidden widgets waiting to be deleted by the next onFrame. Each may be queued only once, as
    // every entry is deleted.
    std::vector<ZRWidget*> deadWidgets;
    // Null when no text is being edited. commitTextEdit clears it before the field is retired, so
    // the same field cannot be queued twice.
    ZREditField* textEdit = nullptr;
    int textEditKind = 0;
    // A marker index or a key, depending on textEditKind. It is checked again on commit, because
    // markers may have gone while the field was open.
    int textEditTarget = 0;
    int contextMarker = -1;
    int contextKey = -1;
    char hintText[96] = {};
    bool undoToggled = false;
    qk::Slot<> frameSlot;

    // ---- Gesture state ----
    PianoRollGestureState gesture;
    // The roll owns these handles and frees them in its destructor, so a cursor passed out must
    // not be used after that.
    MouseCursor toolCursors[kToolCursorCount];
    bool toolCursorTried[kToolCursorCount] = {};

private:
    // Presses, releases, wheel and keys.
    bool handleMouseDown(const WidgetEvent& e);
    bool handleMouseMove(const WidgetEvent& e);
    void handleMouseUp(const WidgetEvent& e);
    bool handleWheel(const WidgetEvent& e);
    bool wheelOnNote(const WidgetEvent& e, int dir);
    bool handleKeyDown(const WidgetEvent& e);
    bool handleContextMenu(const WidgetEvent& e);
    bool toolbarMouseDown(const WidgetEvent& e, bool right, bool middle);
    bool rulerMouseDown(const WidgetEvent& e, bool right);
    bool keysMouseDown(const WidgetEvent& e, bool right, bool middle);
    bool gridMouseDown(const WidgetEvent& e, bool right);
    bool gridRightDown(const WidgetEvent& e, int key, Tick tick, int hit);
    bool gridLeftDown(const WidgetEvent& e, int key, Tick tick, int hit);
    void gridToolDown(const WidgetEvent& e, int key, Tick tick, int hit);
    void gridNoteDown(const WidgetEvent& e, int hit);
    void placeStamp(int key, Tick tick, bool bypass);
    bool laneMouseDown(const WidgetEvent& e, bool right);
    void hScrollDown(int x);
    void vScrollDown(int y);
    void hoverMove(const WidgetEvent& e);
    void hoverLasso(const WidgetEvent& e);
    void cancelDrag();
    void startDrag(Drag kind);
    void openGesture(const char* name);
    bool pickGhostChannel(int x, int y, bool onlyVisible);
    std::vector<int32_t> selectedIds() const;
    void selectIds(std::vector<int32_t> ids);

    // Gesture updates and ends.
    void beginNoteDrag(int note, Drag kind, const WidgetEvent& e);
    void addNoteAt(int key, Tick tick, bool bypass, bool drag, Tick length);
    void eraseAt(int key, Tick tick);
    void paintStroke(int key, Tick tick, bool follow, bool half);
    void laneApplyAt(int x, int y, bool hold, bool reset);
    void laneDragMove(const WidgetEvent& e);
    void laneLine(int x, int y);
    void gridDragMove(const WidgetEvent& e);
    void moveDrag(const WidgetEvent& e, int key, Tick tick);
    void resizeDrag(const WidgetEvent& e, Tick tick);
    void stretchDrag(const WidgetEvent& e, Tick tick);
    void strokeDrag(const WidgetEvent& e);
    void viewDragMove(const WidgetEvent& e, int dx, int dy);
    void marqueeApply(int x, int y);
    void finishDrag(const WidgetEvent& e, bool cancel);
    void finishLasso();
    void finishSlice(const WidgetEvent& e);
    void finishZoomRect(const WidgetEvent& e);
    void finishLaneEdit(const WidgetEvent& e, Drag kind);
    void smoothLaneStroke(int lane, Tick a, Tick b);
    // Runs on each frame of a drag, so the view can go on scrolling while the pointer rests and
    // sends no events.
    void autoScrollDrag();
    void clickAndHoldStep();
    void auditionHeldNote(int key);
    qk::Vec2T<int> reprojectedPress() const;
    double keyValueAtY(double y) const;
    int laneIndex() const;

    void onFrame();
    void notifyIfChanged();
    void centreKeyRange();
    // Use this instead of delete for a child that may still be handling an event: it vanishes at
    // once but stays in memory until the next frame.
    void retire(ZRWidget* widget);

    // Commands, by family.
    void runEditCommand(Cmd command, Tick unit, Tick t0);
    void runViewCommand(Cmd command);
    void runSelectCommand(Cmd command);
    void runMarkerCommand(Cmd command);
    void runToolCommand(Cmd command);
    bool toggleOption(Cmd command);
    uint8_t* optionOf(Cmd command);
    const uint8_t* optionOf(Cmd command) const;
    bool choiceCurrent(Cmd command) const;
    Tick markerCommandTick(bool withTimeSelection) const;
    void addMarkersEvery(int bars);
    void setContextMarkerKind(int kind);
    void insertControllerValue();
    void cycleLaneTarget();

    // Menu builders.
    void rotateMenuSources();
    MenuItemSource* newSource();
    MenuItemSource* addSub(MenuItemSource* source, const char* title);
    void addCmd(MenuItemSource* source, Cmd command, const char* text = nullptr);
    void addCmds(MenuItemSource* source, std::initializer_list<Cmd> commands);
    // Group and value are packed into one id, so a value must fit in 16 bits. Group 0 with a value
    // from 1 to 179 would read as a command.
    void addChoice(MenuItemSource* source, int group, int value, const char* text, bool checked, bool radio,
                   bool disabled = false);
    void buildMenu(Menu menu, MenuItemSource* source);
    void buildSub(int sub, MenuItemSource* source);
    void buildStampSub(MenuItemSource* source);
    void buildViewSub(MenuItemSource* source);
    void buildScaleSub(MenuItemSource* source);
    void buildMarkerMenu(MenuItemSource* source);
    bool pickChoice(int group, int value);

    // Painting, by region.
    void paintGrid(DrawList* list);
    void paintRowShading(DrawList* list, double x0, double x1, Tick at);
    void paintGridLines(DrawList* list);
    void paintWaveform(DrawList* list);
    void paintGhosts(DrawList* list);
    void paintNotes(DrawList* list);
    void paintNote(DrawList* list, const seq::RollNote& note, bool rounded, bool detail, bool labels, bool bars);
    void paintGridOverlays(DrawList* list);
    void paintKeys(DrawList* list);
    void paintKeyLabel(DrawList* list, int key, double y, uint16_t mask, int root);
    void paintLane(DrawList* list);
    void paintLaneHeader(DrawList* list);
    void paintLaneAutomation(DrawList* list, const seq::RollEventLane& lane, double base, double bottom, double range);
    void paintLaneNotes(DrawList* list, double base, double bottom, double range);
    void paintRuler(DrawList* list);
    void paintRulerBars(DrawList* list);
    void paintMarkers(DrawList* list);
    void paintHScroll(DrawList* list);
    void paintVScroll(DrawList* list);
    void paintColorTab(DrawList* list);
    void paintToolbar(DrawList* list);
    void paintGhostPanel(DrawList* list);
    void paintSeparator(DrawList* list);
    bool laneTargetCentred() const;
};

} // namespace zr
