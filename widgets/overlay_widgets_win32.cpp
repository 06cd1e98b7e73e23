#include "widgets/overlay_widgets_win32.h"

#include "resources/resource_ids.h"
#include "screen/pointer_logic.h"
#include "shell/draw_helpers_win32.h"
#include "widgets/screen_labels.h"

namespace zel {

bool SourceOutline::visible() const {
    return settings_ && settings_->magnifierSnap != 0 && panel_.hovered() == kNoToolButton;
}

void SourceOutline::draw(HDC dc) {
    const Rect black = magnifier_.geometry.sourceOutlineBlack();
    const Rect white = magnifier_.geometry.sourceOutlineWhite();
    // The black outline lies inside the white one, so testing the white area covers both.
    if (!OverlayWidget::AreaVisible(dc, white)) return;
    FrameRectColor(dc, black.left, black.top, black.width(), black.height(), RGB(0, 0, 0));
    FrameRectColor(dc, white.left, white.top, white.width(), white.height(), RGB(255, 255, 255));
}

void OverlayWidgets::init(ScreenView& view, const Settings& settings, HINSTANCE instance) {
    view_ = &view;
    settings_ = &settings;
    LOGFONTA font;
    InitLogFont(&font, "MS UI Gothic", 12);
    labelFont_.reset(CreateFontIndirectA(&font));
    menu_.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MENU)));
    const OverlayOwner owner = OwnerOf(view);

    magnifier.place(owner);
    magnifier.init(&view.selection, settings);

    toolPanel.place(owner);
    toolPanel.loadIconStrip(instance);
    toolPanel.init(&view.selection, settings);

    pointerLabel.place(owner);
    pointerLabel.init(kPointerLabelInset, &settings, labelFont(), settings.drawShadow != 0);
    noticeLabel.place(owner);
    noticeLabel.init(kNoticeLabelInset, &settings, labelFont(), settings.drawShadow != 0);

    // Built once, from the command menu (sub-menu 0 of menu 125); hidden until a right click.
    menuPanel.place(owner);
    menuPanel.build(GetSubMenu(menu(), 0));
    menuPanel.setShadow(settings.drawShadow != 0);

    for (UnlessFixed* gate : {&magnifierDrawn_, &noticeDrawn_, &pointerLabelDrawn_, &menuPanelDrawn_})
        gate->link(&view.fixed);
    sourceOutline_.link(&settings);
}

void OverlayWidgets::releaseMenuAndFont() {
    labelFont_.reset();
    menu_.reset();
}

void OverlayWidgets::applySettings(const Settings& settings) {
    magnifier.applySettings(settings);
    toolPanel.setShadow(settings.drawShadow != 0);
    // The button flags may have changed, and the panel's width depends on how many buttons are
    // shown.
    toolPanel.layout();
    toolPanel.setVisible(settings.toolPanelShown != 0);
    pointerLabel.setShadow(settings.drawShadow != 0);
    noticeLabel.setShadow(settings.drawShadow != 0);
    menuPanel.setShadow(settings.drawShadow != 0);
}

void OverlayWidgets::attach(ScreenView& view) {
    // The tool panel and the source outline go in without a gate, so fixed mode does not hide
    // them. The casts give the braced list the single element type it needs.
    for (Overlay* o : {static_cast<Overlay*>(&toolPanel), static_cast<Overlay*>(&magnifierDrawn_),
                       static_cast<Overlay*>(&noticeDrawn_), static_cast<Overlay*>(&sourceOutline_),
                       static_cast<Overlay*>(&pointerLabelDrawn_), static_cast<Overlay*>(&menuPanelDrawn_)})
        view.overlays().add(*o);
}

void OverlayWidgets::fitScreen(const ScreenView& view) {
    const int w = view.screenWidth(), h = view.screenHeight();
    auto fit = [&](auto& widget) {
        widget.setScreenSize(w, h);
        widget.geometry.setScreenSize(w, h);
    };
    fit(magnifier);
    fit(toolPanel);
    fit(pointerLabel);
    fit(noticeLabel);
    fit(menuPanel);
    menuPanel.setScreenSizeWithSubmenus(w, h);
}

void OverlayWidgets::positionMagnifier(int px, int py, bool dragging, bool keyboard, bool overToolPanel) {
    if (!view_ || !settings_) return;
    MagnifierFacts facts;
    facts.menuPanelShown = menuPanel.visible();
    facts.overToolPanel = overToolPanel;
    facts.fixed = view_->fixed;
    facts.snap = settings_->magnifierSnap != 0;
    magnifier.geometry.position(view_->selection, facts, px, py, dragging, keyboard);
}

void OverlayWidgets::showLabel(InfoLabel& label, int x, int y, bool centred, std::string_view text, bool restart) {
    label.show(x, y, centred, text, restart);
}

void OverlayWidgets::showToolName(bool show, int px, int py) {
    GdiTextMeasurer measuring = pointerLabel.measurer();
    // Before init the missing settings count as magnifierShown off, so hiding the label then
    // leaves the magnifier as it is.
    ShowToolName(pointerLabel.geometry, magnifier.geometry, toolPanel.geometry, show, px, py,
                 settings_ && settings_->magnifierShown != 0, measuring);
}

void OverlayWidgets::showNotice(std::string_view text) {
    if (!view_) return;
    GdiTextMeasurer measuring = noticeLabel.measurer();
    ShowNotice(noticeLabel.geometry, view_->selection, text, measuring);
}

void OverlayWidgets::tick() {
    // Works on the geometries and not through the gates, so fixed mode does not stop the
    // countdowns here.
    TickLabels(pointerLabel.geometry, noticeLabel.geometry, magnifier.geometry,
               settings_ && settings_->magnifierShown != 0);
}

}  // namespace zel
