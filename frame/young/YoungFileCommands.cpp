/*
 * Runs the young-pupil frame's file commands on its single document. OnYoungFileCommand picks the
 * step; New, Open and Close all pass through CloseDocument, which settles unsaved changes before
 * anything is dropped. IDCANCEL from it stops the command, and IDOK means the old document has
 * been closed. Saving, exporting and printing are handed to the shared frame functions.
 */
#include "frame/young/YoungFileCommands.h"

#include "frame/KpNotice.h"
#include "frame/commands/FileCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(youngFilesLog, "kp.frame.young.files")

namespace kp::young {

using kp::frame::CommandFrame;
using kp::frame::IDCANCEL;
using kp::frame::IDNO;
using kp::frame::IDOK;
using kp::frame::IDYES;
using kp::frame::MB_OK;
using kp::frame::MB_YESNOCANCEL;

namespace {

// A null presentation or a failed query counts as unchanged, so no save question appears for it.
bool isDirty(IKpPresentation* presentation) {
    VARIANT_BOOL dirty = VARIANT_FALSE;
    return presentation && SUCCEEDED(presentation->IsDirty(&dirty)) && dirty == VARIANT_TRUE;
}

int open(CommandFrame& frame, const ForgetDocumentParts& forget) {
    // The save question comes before the file dialog, so by the time a path is chosen the old
    // document has already been closed.
    if (CloseDocument(frame, forget) == IDCANCEL) return IDCANCEL;
    const auto path = frame.openFileDialog(QStringLiteral("(*.tev)|*.tev||"));
    if (!path) return IDCANCEL;
    // Asked for only after CloseDocument, which has run FileClose on the presentation that was
    // current before.
    IKpPresentation* current = frame.currentPresentation();
    // Preset to a failure, so an open that never ran is not taken for a success.
    HRESULT hr = E_FAIL;
    frame.runWithProgress([&] { hr = frame.FileOpen(current, *path); });
    if (FAILED(hr)) {
        // A cancelled open is the teacher's choice, not a damaged file.
        if (!frame.progressCancelled()) {
            qCWarning(youngFilesLog) << "opening" << *path << "failed" << Qt::hex << uint32_t(hr);
            frame.question(kp::frame::commandText(28687), MB_OK);
        }
        // The damaged lesson goes; the pupil gets a new, empty lesson with a page to write on.
        frame.FileClose(current, false);
        frame.FileNew(current);
        // The answer is IDOK although the open failed, because the frame holds a new lesson and
        // can go on.
        return IDOK;
    }
    frame.setDocumentTitle(*path);
    frame.returnToWritingPanel();
    return IDOK;
}

} // namespace

// The item is let go before the bars are hidden, and bars that are not visible are left alone.
void ForgetItemToolbars(CommandFrame& frame) {
    frame.setToolbarItem(nullptr);
    for (int32_t bar : {kp::frame::kPictureToolBar, kp::frame::kAudioToolBar, kp::frame::kVideoToolBar,
                        kp::frame::kFlashToolBar, kp::frame::kTextToolBar, kp::frame::kTableToolBar})
        if (frame.isToolBarVisible(bar)) frame.showToolBar(bar, false);
}

// The order keeps a cancel harmless: until the question and any save are settled nothing is
// dropped, so each IDCANCEL leaves the document and its toolbars as they were.
int CloseDocument(CommandFrame& frame, const ForgetDocumentParts& forget) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return IDCANCEL;
    if (isDirty(current)) {
        switch (frame.question(kp::frame::commandText(29182), MB_YESNOCANCEL)) {
        case IDYES:
            // A cancelled Save as and a failed save (already reported) keep
            // the document open with its changes.
            if (kp::frame::SaveDocument(frame) != IDOK) return IDCANCEL;
            break;
        case IDNO: break;
        // An answer other than yes or no, such as a dismissed question, keeps the document open.
        default: return IDCANCEL;
        }
    }
    // The callback is optional, and calling an empty std::function throws. It runs before
    // FileClose, while the presentation is still open.
    if (forget) forget();
    ForgetItemToolbars(frame);
    frame.FileClose(current, false);
    frame.setDocumentTitle(QString());
    return IDOK;
}

// These ids must match the cases of OnYoungFileCommand: a command added only there would stay
// greyed, and one added only here would be enabled and do nothing.
bool YoungFileCommandServed(int32_t id) {
    switch (id) {
    case 35353: case 35354: case 35355: case 35356: case 35357: case 35358: case 35359: case 35360: case 35361:
    case 35366: case 35367: case 35369: case 35371: case 35373:
        return true;
    default:
        return false;
    }
}

int OnYoungFileCommand(CommandFrame& frame, int32_t id, const ForgetDocumentParts& forget) {
    if (!frame.currentPresentation()) return IDOK;
    switch (id) {
    case 35353: {
        const int answer = CloseDocument(frame, forget);
        if (answer == IDCANCEL) return IDCANCEL;
        // The presentation is fetched again here, since the close has come between.
        frame.FileNew(frame.currentPresentation());
        frame.returnToWritingPanel();
        return answer;
    }
    case 35354: return kp::frame::SaveDocument(frame);
    case 35355: return kp::frame::SaveDocumentAs(frame);
    case 35356: return open(frame, forget);
    case 35357: frame.firePluginNotify(pluginExecute, QStringLiteral("ID_PI_IMPORT_DOCUMENT")); return IDOK;
    case 35358: return kp::frame::ExportSlides(frame, 1);
    case 35359: return kp::frame::ExportSlides(frame, 2);
    case 35360: return kp::frame::ExportSlides(frame, 3);
    case 35361: return kp::frame::ExportSlides(frame, 4);
    case 35373: return kp::frame::ExportSlides(frame, 5);
    case 35366: return kp::frame::PrintSlideRange(frame);
    case 35367: return kp::frame::ShowPrintPreview(frame);
    case 35369: return CloseDocument(frame, forget);
    case 35371: return kp::frame::PrintSlidePart(frame);
    default: return IDOK;
    }
}

} // namespace kp::young
