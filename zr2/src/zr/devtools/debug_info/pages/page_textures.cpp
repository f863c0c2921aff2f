#include "zr/devtools/debug_info/pages/page_textures.h"

#include "qk/string/format.h"
#include "vg/util/fons_atlas.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_slider.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/animation/scroller.h"
#include "zr/devtools/debug_info/pages/first_selected_index.h"
#include "zr/devtools/debug_info/pages/texture_background_button.h"
#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/containers/message_dialog.h"
#include "zr/file/replace_file.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/list/zr_list_view.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/zr_system.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Textures\n"
                                 "\tposition 180 100\n"
                                 "\tsize 900 700\n"
                                 "ZRBoxLayout\n"
                                 "\taxis x\n"
                                 "\talign left\n"
                                 "\tgravity all\n"
                                 "\tid tabcontainer\n"
                                 "\tvalue 0\n"
                                 "\tdistribution gravity\n"
                                 "\tdrag-resize adaptive\n"
                                 "\tcss-class container-layout\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tcss-class container-layout\n"
                                 "\t\tcross-axis-size available\n"
                                 "\t\tgravity left top bottom\n"
                                 "\t\tZRListView\n"
                                 "\t\t\tid tree\n"
                                 "\t\t\tgravity left top bottom\n"
                                 "\t\t\tshow-header 1\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tpref-width 260\n"
                                 "\t\tZRLabel\n"
                                 "\t\t\tid textfield_total\n"
                                 "\t\t\ttext-align left\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tcss-class toolbar\n"
                                 "\t\t\tZRButton\n"
                                 "\t\t\t\tid refresh_list_button\n"
                                 "\t\t\t\ttext Refresh\n"
                                 "\t\t\tZRButton\n"
                                 "\t\t\t\tid save_atlas_button\n"
                                 "\t\t\t\ttext: \"Save Atlas\"\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tgravity all\n"
                                 "\t\tdistribution available\n"
                                 "\t\tcss-class container-layout\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tgravity left right bottom\n"
                                 "\t\t\tdistribution available\n"
                                 "\t\t\tZRWidget\n"
                                 "\t\t\t\tcss-class media-background\n"
                                 "\t\t\t\tgravity all\n"
                                 "\t\t\t\tTextureScrollContainer\n"
                                 "\t\t\t\t\tid scroll_container\n"
                                 "\t\t\t\t\tgravity all\n"
                                 "\t\t\t\t\tscroll-axis-x\n"
                                 "\t\t\t\t\t\tscrollbar auto\n"
                                 "\t\t\t\t\t\talign center\n"
                                 "\t\t\t\t\tscroll-axis-y\n"
                                 "\t\t\t\t\t\tscrollbar auto\n"
                                 "\t\t\t\t\t\talign center\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tcss-class status-bar\n"
                                 "\t\t\tmain-axis-align start\n"
                                 "\t\t\tdistribution gravity\n"
                                 "\t\t\tZRLabel\n"
                                 "\t\t\t\tid textfield_size\n"
                                 "\t\t\t\ttext: \"Size 540 x 50\"\n"
                                 "\t\t\t\ttext-align left\n"
                                 "\t\t\t\tlp\n"
                                 "\t\t\t\t\twidth 120\n"
                                 "\t\t\tZRWidget\n"
                                 "\t\t\t\tgravity left right\n"
                                 "\t\t\tZRBoxLayout\n"
                                 "\t\t\t\tid background_select\n"
                                 "\t\t\tZRSlider\n"
                                 "\t\t\t\tid slider_zoom\n"
                                 "\t\t\t\tlp\n"
                                 "\t\t\t\t\tpref-width 200\n"
                                 "\t\t\t\t\tmin-width 50\n";

} // namespace

PageTextures::PageTextures() {
    frameSlot.setCallback(this, &PageTextures::onFrame);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    scroll = findWidget<TextureScrollContainer>(makeZRID("scroll_container"));
    list = findWidget<ZRListView>(makeZRID("tree"));
    sizeLabel = findWidget<ZRLabel>(makeZRID("textfield_size"));
    totalLabel = findWidget<ZRLabel>(makeZRID("textfield_total"));
    zoomSlider = findWidget<ZRSlider>(makeZRID("slider_zoom"));
    if (list != nullptr) list->setSource(source);
    if (zoomSlider != nullptr && scroll != nullptr)
        zoomSlider->setValueDouble(scroll->getZoomInfo().x.zoomToSlider(1.0));
    if (auto* holder = findWidget<ZRWidget>(makeZRID("background_select"))) {
        backgroundButton = new TextureBackgroundButton();
        holder->addChildRelative(backgroundButton, WidgetZRel::Before, nullptr);
    }
    gestures.setTargetWidget(scroll);
    gestures.onPinchEnd = [this] { pinchZoomEnded(); };
}

PageTextures::~PageTextures() {
    frameSlot.disconnect();
    if (list != nullptr) list->setSource(nullptr);
}

void PageTextures::onVisibilityChanged() {
    if (getVisibility() != Visibility::Visible || getOpacity() <= 0) {
        frameSlot.disconnect();
        return;
    }
    if (Context* context = ZRSystem::getCurrentContext())
        frameSlot.connect(ZRSystem::getContextSignals(context).beforeProcess);
    updateSource();
}

void PageTextures::updateSource() {
    const bool blocked = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    if (source.update()) {
        if (totalLabel != nullptr)
            totalLabel->setText(qk::sPrintf("%d textures, %s", int(source.size()),
                                            formatKilobytes(source.getTotalBytes()).c_str()));
        const ItemIndex shown = source.findTexture(shownTexture);
        if (list != nullptr && shown.isValid()) {
            list->selectIndex(shown, ZRListView::SelectReason::Unknown, ZRListView::Select::Single);
            setTexture(shownTexture);
        } else if (list != nullptr) {
            list->selectFirstIndex(ZRListView::SelectReason::Unknown);
            setTexture(source.getTexture(source.getIndexFirstChild(source.getRootIndex())));
        }
    }
    setFlag(wflag::kEventsSuspended, blocked);
}

void PageTextures::setTexture(uint16_t handle) {
    shownTexture = handle;
    if (scroll != nullptr) scroll->getViewer()->setTexture(handle);
    if (sizeLabel == nullptr) return;
    const qk::Vec2T<int> size = ZRSystem::getTextureSize(handle);
    sizeLabel->setText(ZRSystem::isTextureValid(handle) ? qk::sPrintf("Size %d x %d", size.x, size.y)
                                                        : qk::ImmutableString());
}

void PageTextures::selectShownTexture() {
    if (list == nullptr) return;
    const bool blocked = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    list->selectIndex(source.findTexture(shownTexture), ZRListView::SelectReason::Unknown, ZRListView::Select::Single);
    setFlag(wflag::kEventsSuspended, blocked);
}

bool PageTextures::saveAtlas(std::string_view path, std::string* whyNot) {
    auto fail = [whyNot](std::string reason) {
        if (whyNot != nullptr) *whyNot = std::move(reason);
        return false;
    };
    const FonsAtlas* atlas = ZRSystem::getTextureAtlas();
    if (atlas == nullptr || atlas->data == nullptr || atlas->width() <= 0 || atlas->height() <= 0)
        return fail("there is no texture atlas");
    const int channels = atlas->format == FonsAtlas::RGBA8 ? 4 : 1;
    std::vector<char> png;
    if (!encodePng(atlas->data, atlas->width(), atlas->height(), channels, png, PngSpeed::Default))
        return fail("the atlas could not be encoded");
    // Saved beside the old file and renamed over it: a full disk must not
    // leave a cut-off picture where a whole one was.
    const ReplaceFileResult saved = replaceFile(path, std::string_view(png.data(), png.size()));
    return saved ? true : fail(saved.reason());
}

void PageTextures::saveAtlasAndReport(std::string_view path) {
    std::string whyNot;
    if (saveAtlas(path, &whyNot)) return;
    MessageDialog dialog(MessageDialogKind::Ok);
    dialog.title = qk::ImmutableString("Save Atlas Texture");
    dialog.message = qk::formatImmutable("Could not save the atlas to '{}': {}", path, whyNot);
    dialog.show(this);
}

void PageTextures::openSaveAtlasDialog() {
    FileDialog dialog(FileDialogKind::Save);
    dialog.setTitle(qk::ImmutableString("Save Atlas Texture"));
    dialog.addFilter(FileDialogFilter{qk::ImmutableString("Png files"), qk::ImmutableString("png")});
    WidgetSafePtr self(this);
    dialog.open(this, qk::Function<void(const qk::ImmutableString&)>([self](const qk::ImmutableString& path) {
                    if (auto* page = typedCast<PageTextures>(self.get())) page->saveAtlasAndReport(path.view());
                    else saveAtlas(path.view());
                }));
}

void PageTextures::setZoomFromSlider(double position, qk::Vec2T<int> anchor) {
    const double zoom = scroll->getZoomInfo().x.sliderToZoom(position);
    scroll->setZoom({zoom, zoom}, anchor, false);
}

void PageTextures::doubleTap() {
    if (scroll == nullptr) return;
    TextureViewer* viewer = scroll->getViewer();
    const qk::RectT<int> part = viewer->getPart();
    if (part.w <= 0 || part.h <= 0) return;
    const double current = viewer->getZoom();
    double target = 1.0;
    if (std::abs(current - 1.0) < 0.001) {
        const ZRWidget* root = scroll->getScrollRoot();
        const qk::RectT<int> view = root != nullptr ? root->getRect() : scroll->getRect();
        target = std::min(double(std::max(view.w, 1)) / std::max(part.w, 1),
                          double(std::max(view.h, 1)) / std::max(part.h, 1));
    }
    if (target == current) return;
    if (Scroller* scroller = getScroller(scroll)) scroller->stop();
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->abortAnimations(scroll, WidgetAnimationCallback::staticTypeId());
    const ZoomInfo::Axis axis = scroll->getZoomInfo().x;
    const double from = axis.zoomToSlider(current), to = axis.zoomToSlider(target);
    auto* animation = new WidgetAnimationCallback(scroll, [this, from, to](WidgetAnimationCallback*, double t) {
        const double position = from + (to - from) * t;
        if (zoomSlider != nullptr) {
            const bool blocked = getFlag(wflag::kEventsSuspended);
            setFlag(wflag::kEventsSuspended, true);
            zoomSlider->setValueDouble(position);
            setFlag(wflag::kEventsSuspended, blocked);
        }
        setZoomFromSlider(position, {0, 0});
    });
    AnimationManager::current().startAnimation(animation, qk::Easing::EaseOutExpo, 0.5,
                                               AnimationTimeStart::FirstUpdate);
}

void PageTextures::pinchZoomEnded() {
    if (scroll == nullptr) return;
    Scroller* scroller = getReadyScroller(scroll, true, true, false);
    if (scroller == nullptr) scroller = getOrCreateScroller(scroll);
    if (scroller == nullptr) return;
    if (scroller->getState() != ScrollerState::Panning) scroller->startPan();
    scroller->onPanReleased(0.8);
}

bool PageTextures::onEvent(const WidgetEvent& event) {
    if (gestures.handleEvent(event)) {
        setCancelClick(true);
        return true;
    }
    const uint32_t id = event.targetId();
    if (event.type == EventType::MouseDown && event.count % 2 == 0 && scroll != nullptr &&
        scroll->getScrollRoot() != nullptr && event.target != nullptr &&
        (event.target == scroll->getScrollRoot() || scroll->getScrollRoot()->isAncestorOf(event.target))) {
        doubleTap();
        return true;
    }
    if (event.type == EventType::Changed && id == makeZRID("slider_zoom") && scroll != nullptr) {
        const qk::RectT<int> page = scroll->getScrollRoot() != nullptr ? scroll->getScrollRoot()->getPaddingRect()
                                                                       : qk::RectT<int>();
        setZoomFromSlider(event.target->getValueDouble(), {page.x + page.w / 2, page.y + page.h / 2});
        return true;
    }
    if (event.type == EventType::Custom && uint32_t(event.value) == makeZRID("background_changed") &&
        scroll != nullptr) {
        if (auto* button = typedCast<TextureBackgroundButton>(event.target)) {
            scroll->getViewer()->setBackground(button->getBackground(), button->getCustomColour());
            return true;
        }
    }
    if (event.type == EventType::Changed && id == makeZRID("tree") && list != nullptr) {
        setTexture(source.getTexture(firstSelectedIndex(*list)));
        return true;
    }
    if (event.type != EventType::Click) return ZRWindowPanel::onEvent(event);
    if (id == makeZRID("refresh_list_button")) {
        updateSource();
        return true;
    }
    if (id == makeZRID("save_atlas_button")) {
        openSaveAtlasDialog();
        return true;
    }
    if (list != nullptr && event.target != nullptr && list->getHeader().isAncestorOf(event.target)) {
        const bool handled = ZRWindowPanel::onEvent(event);
        selectShownTexture();
        return handled;
    }
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
