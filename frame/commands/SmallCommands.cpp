/*
 * Handles a few independent tool and pane commands, and shows, hides and places the
 * resource-library strip. The pen commands go through SwitchAllPens on the current presentation.
 * The strip's window and last folder live in a state object owned by the caller, which has to be
 * the same one on each call for the folder to be remembered.
 */
#include "frame/commands/SmallCommands.h"

#include "frame/commands/CommandAccess.h"
#include "frame/commands/PenCommands.h"
#include "interfaces/KpBoardLink.h"

namespace kp::frame {

void SelectTextTool(CommandFrame& frame) {
    if (SwitchAllPens(frame.currentPresentation(), 9, 0)) frame.refreshPenState();
}

bool InsertTableFromSelector(CommandFrame& frame, int columns, int rows) {
    return SwitchAllPens(frame.currentPresentation(), 28, 0, QStringLiteral("%1,%2").arg(columns).arg(rows));
}

void ToggleThumbnailMultiSelect(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return;
    if (!frame.hasFramePane(QStringLiteral("ID_TABS_THUMBNAIL"))) return;
    auto slides = slidesOf(current);
    if (!slides) return;
    // The main UI is disabled only around the mode change, and every early return comes before it,
    // so it cannot stay disabled.
    frame.enableMainUI(false);
    slides->ChangeMultiSelectMode(VARIANT_FALSE);
    frame.enableMainUI(true);
    frame.recalcLayout();
}

void OnElectromagneticPenStyle(CommandFrame& frame, int32_t id) {
    static const struct { int32_t id; uint32_t module; const char16_t* parameter; } styles[] = {
        {38695, 1, u"FHZTA"}, {38696, 2, u"FHZTB"}, {38697, 3, u"FHZTC"},
    };
    for (const auto& style : styles) {
        if (style.id != id) continue;
        frame.sendDeviceCommand(kp::boardlink::kRequestRover, id == 38696 ? 1 : 0);
        if (id == 38696) frame.sendDeviceCommand(kp::boardlink::kRequestRoverByService, 0);
        SwitchAllPens(frame.currentPresentation(), style.module, 0, QString::fromUtf16(style.parameter));
        // Exactly one of the three style buttons ends up checked.
        for (const auto& other : styles) frame.uiManager().SetCheck(other.id, other.id == id);
    }
}

QRect ResourceStripGeometry(const QRect& parent, const ResourceLibraryStrip& strip) {
    const QSize item = strip.itemSize(), margin = strip.itemMargin();
    // With a parent 1000 wide, a margin of 20 and items 100 wide, 980 / 100 gives 9 columns. The
    // test for a positive width avoids a division by zero.
    const int columns = item.width() > 0 ? std::max(1, (parent.width() - margin.width()) / item.width()) : 1;
    const QSize client = strip.neededSize(columns, 1);
    const QSize window = client + strip.frameExtra();
    const int left = parent.left() + (parent.width() - window.width()) / 2;
    const int top = parent.top() + parent.height() - window.height();
    return QRect(left, top, window.width(), window.height());
}

void ShowResourceLibraryStrip(ResourceStripState& state, int mode, const QString& folder, const QRect& parent,
                              const std::function<std::unique_ptr<ResourceLibraryStrip>()>& create,
                              const QString& annotationFolder) {
    if (!state.strip) {
        if (mode == 0) return;
        state.strip = create ? create() : nullptr;
        if (!state.strip) return;
        // A strip just made is always shown, even if the call was a toggle.
        mode = 1;
    }
    bool show = mode > 0;
    if (mode < 0) show = !state.strip->isVisible();
    if (!show) {
        // Read before hiding, because hideStrip empties the view.
        state.folder = state.strip->currentFolder().isEmpty() ? state.folder : state.strip->currentFolder();
        state.strip->hideStrip();
        state.shownByFrame = false;
        return;
    }
    // A strip already visible keeps its place and only changes folder.
    if (!state.strip->isVisible()) state.strip->showAt(ResourceStripGeometry(parent, *state.strip));
    // The requested folder wins, then the remembered one, then the annotation folder.
    if (!folder.isEmpty()) state.folder = folder;
    else if (state.folder.isEmpty()) state.folder = annotationFolder;
    state.shownByFrame = true;
    state.strip->navigate(state.folder);
}

} // namespace kp::frame
