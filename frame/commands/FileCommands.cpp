/*
 * Carries out the file, recording, Office document and print commands of a frame by numeric id,
 * working on the presentation the frame reports as current. OnFileCommand hands most ids to a
 * helper that asks the user through the frame, does the work and answers with a dialog result;
 * IDCANCEL from a save stops a close that depends on it. The frame is the shared state: active
 * document, title, tab texts and button states. The record button doubles as the sign of a running
 * recording, so that sign has to be read before resetRecordState enables the button again.
 * Printing turns page and slide sizes into one transform, and PrintSlides paints through it.
 */
#include "frame/commands/FileCommands.h"

#include "frame/KpNotice.h"
#include "frame/commands/CommandAccess.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpOfficeDocOperating.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

Q_LOGGING_CATEGORY(lcFileCommands, "kp.frame.files")

namespace kp::frame {

namespace {

// The numbers serve twice: OnRecordCommand switches on all of them except kPlaybackToolbar as
// command ids, and the UI manager enables or disables controls under the same values.
constexpr int32_t kRecordPlayPre = 37726, kRecordRecord = 37727, kRecordStop = 37728, kRecordSave = 37729,
                  kPlaybackToolbar = 13023, kRecorderStart = 37740, kRecorderStop = 37741;

// Label and pattern alternate, separated by a bar, and a double bar closes the list. The first
// pair shows both kinds together.
const QString kDocumentFilter = QStringLiteral("(*.tev;*.dpb)|*.tev;*.dpb|(*.tev)|*.tev|(*.dpb)|*.dpb||");

// Puts the buttons in the idle state, where a recording can be started but not stopped, played or
// saved. Afterwards recordingRuns answers false whatever the recorder is doing, so ask it
// beforehand.
void resetRecordState(CommandFrame& frame) {
    CUIManager& ui = frame.uiManager();
    ui.Enable(kRecordRecord, true);
    ui.Enable(kRecordStop, false);
    ui.Enable(kRecordPlayPre, false);
    ui.Enable(kRecordSave, false);
}

// Null for a null presentation and also when the interface cannot be had; callers test the result
// before using it.
kp::ComPtr<IKpCommandsRecordingAndPlay> recordingOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpCommandsRecordingAndPlay> recording;
    if (presentation && FAILED(presentation->GetRecordingAndPlayInterface(recording.put()))) recording = nullptr;
    return recording;
}

// There is no separate flag. Command 37727 disables the record button when it starts a recording
// and 37728 enables it again, so a disabled button means one is running.
bool recordingRuns(CommandFrame& frame) { return !frame.uiManager().GetEnable(kRecordRecord); }

void stopRunningRecording(CommandFrame& frame) {
    if (auto recording = recordingOf(frame.currentPresentation()))
        if (recordingRuns(frame)) recording->StopDpbRecord();
}

// A null presentation gives an empty path, the same answer as a document without a file. save and
// saveAll take an empty path as the reason to ask for a name.
QString pathNameOf(IKpPresentation* presentation) {
    QString path;
    if (presentation) presentation->get_PathName(&path);
    return path;
}

// A null presentation or a failed query counts as unchanged. In close that means closing without
// the save question.
bool isDirty(IKpPresentation* presentation) {
    VARIANT_BOOL dirty = VARIANT_FALSE;
    return presentation && SUCCEEDED(presentation->IsDirty(&dirty)) && dirty == VARIANT_TRUE;
}

// The title takes the full path, the tab just the file name. open compares tab texts with the file
// name to find a document that is already open, so the two must keep the same form.
void setTitleFromPath(CommandFrame& frame, const QString& path) {
    frame.setDocumentTitle(path);
    if (frame.multiDocument()) frame.setActiveDocumentTabText(QFileInfo(path).fileName());
}

// A save that did not reach the disk: the document stays open with its
// changes, and the teacher hears of it.
int reportFailedSave(CommandFrame& frame, const QString& path, HRESULT hr) {
    // A save the teacher cancelled is no failure to report: the file stays as it was.
    if (frame.progressCancelled()) return IDCANCEL;
    // The cast to unsigned makes the code readable in hex: E_FAIL is logged as 80004005 and not as
    // a negative number.
    qCWarning(lcFileCommands) << "saving" << path << "failed" << Qt::hex << uint32_t(hr);
    frame.question(commandText(29300), MB_OK | MB_ICONWARNING);
    // The same answer as a cancelled dialog, because close and CloseAllDocuments give up closing
    // on IDCANCEL.
    return IDCANCEL;
}

// Takes the presentation before the dialog opens, so the file is written from the document that
// was current when the command came. The title and tab change after a successful save and not
// before.
int saveAs(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    const QString proposed = TimeStampedName(frame.now(), QStringLiteral(".tev"));
    frame.aidSide = false;
    if (frame.dualBoard()) frame.enableMainUI(false);
    const auto choice = frame.saveFileDialog(QStringLiteral("(*.tev)|*.tev||"), QStringLiteral("*.tev"), proposed);
    // Enabled again before the choice is looked at, so the early return for a cancelled dialog
    // cannot leave the main window disabled.
    if (frame.dualBoard()) frame.enableMainUI(true);
    if (!choice || choice->path.isEmpty()) return IDCANCEL;
    // Starts as a failure, so a progress run that ends without calling the work is not taken for a
    // finished save.
    HRESULT hr = E_FAIL;
    // The work writes to a local by reference and the result is read on the next line, so
    // runWithProgress must not return before the work has ended.
    frame.runWithProgress([&] { hr = frame.FileSaveAs(current, choice->path); });
    if (FAILED(hr)) return reportFailedSave(frame, choice->path, hr);
    setTitleFromPath(frame, choice->path);
    frame.returnToWritingPanel();
    return IDOK;
}

// Writes to the document's own path, or falls back to saveAs when it has none. The title is left
// alone here, since the path does not change.
int save(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    const QString path = pathNameOf(current);
    if (path.isEmpty()) return saveAs(frame);
    HRESULT hr = E_FAIL;
    frame.runWithProgress([&] { hr = frame.FileSave(current, path); });
    if (FAILED(hr)) return reportFailedSave(frame, path, hr);
    frame.returnToWritingPanel();
    return IDOK;
}

// Each document is activated in turn because currentPresentation and saveAs follow the active one.
// A cancelled or failed save does not end the loop; the remaining documents still get their turn.
// A single-document frame answers IDOK at once.
int saveAll(CommandFrame& frame) {
    if (!frame.multiDocument()) return IDOK;
    // Kept so that the user returns to the document that was in front before the loop.
    const int remembered = frame.activeDocument();
    int result = IDOK;
    for (int i = 0; i < frame.documentCount(); ++i) {
        frame.activateDocument(i);
        IKpPresentation* current = frame.currentPresentation();
        const QString path = pathNameOf(current);
        if (path.isEmpty()) {
            result = saveAs(frame);
            continue;
        }
        HRESULT hr = E_FAIL;
        frame.runWithProgress([&] { hr = frame.FileSave(current, path); });
        if (FAILED(hr)) result = reportFailedSave(frame, path, hr);
    }
    frame.activateDocument(remembered);
    return result;
}

// Common end of both ways through open. A dpb file, in upper or lower case, also switches the
// frame to playback, after the record buttons have been set to idle.
void openedDocument(CommandFrame& frame, const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("dpb"), Qt::CaseInsensitive) == 0) {
        resetRecordState(frame);
        frame.enterRecordingPlayback(true);
    }
    setTitleFromPath(frame, path);
    frame.returnToWritingPanel();
}

int open(CommandFrame& frame) {
    if (!frame.multiDocument()) {
        // The frame has one presentation to load into, so it is closed first, with its save
        // question. IDCANCEL there ends the command before the file dialog appears.
        if (CloseAllDocuments(frame, false, false) == IDCANCEL) return IDCANCEL;
        const auto path = frame.openFileDialog(kDocumentFilter);
        if (path) {
            IKpPresentation* current = frame.currentPresentation();
            HRESULT hr = E_FAIL;
            frame.runWithProgress([&] { hr = frame.FileOpen(current, *path); });
            if (FAILED(hr)) {
                if (!frame.progressCancelled()) frame.question(commandText(28687), MB_OK);
                frame.FileClose(current, false);
            } else {
                openedDocument(frame, *path);
            }
        }
        frame.showFirstToggleToolbar();
        // Tells whether a file was chosen, not whether it loaded; a failed load has already been
        // reported above, unless the user cancelled it.
        return path ? IDOK : IDCANCEL;
    }
    // Must come before resetRecordState, which enables the record button and so hides that a
    // recording was running.
    stopRunningRecording(frame);
    resetRecordState(frame);
    const auto path = frame.openFileDialog(kDocumentFilter);
    if (!path) {
        frame.showFirstToggleToolbar();
        return IDCANCEL;
    }
    const QString name = QFileInfo(*path).fileName();
    for (int i = 0; i < frame.documentCount(); ++i) {
        // Tabs carry file names without folders, so the comparison is by name. A match is brought
        // to the front and answered with 0, which is neither IDOK nor IDCANCEL.
        if (frame.documentTabText(i) == name) {
            frame.activateDocument(i);
            return 0;
        }
    }
    if (!frame.createDocumentChild()) return IDOK;
    // Asked for after createDocumentChild, because the file has to load into the new document and
    // not into the one that was current before.
    IKpPresentation* child = frame.currentPresentation();
    HRESULT hr = E_FAIL;
    frame.runWithProgress([&] { hr = frame.FileOpen(child, *path); });
    if (FAILED(hr)) {
        if (!frame.progressCancelled()) frame.question(commandText(28687), MB_OK);
        // The new document goes away through the ordinary close command, so the rules for the last
        // remaining document hold here too.
        OnFileCommand(frame, 35369);
    } else {
        openedDocument(frame, *path);
    }
    frame.showFirstToggleToolbar();
    return IDOK;
}

// Does nothing unless the option reads 1 and the current presentation has a slide list.
void fitSlideRange(CommandFrame& frame) {
    if (frame.queryOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet")).compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
        if (auto slides = slidesOf(frame.currentPresentation())) slides->put_SlideRatioSize(-10000.0f);
}

// Closing the active document of the multi-document frame; the last one is
// never removed: it is emptied and keeps one white slide.
void closeActive(CommandFrame& frame, bool saved, bool stopRecording) {
    if (frame.documentCount() > 1) {
        // Taken before destroyActiveDocument, because afterwards currentPresentation answers for
        // another document while FileClose still needs this one.
        kp::ComPtr<IKpPresentation> closing(frame.currentPresentation());
        frame.destroyActiveDocument();
        // For a saved or unchanged document, close has sent this notice already, before calling
        // here.
        if (!saved) frame.fireChangeActivePresentation(QStringLiteral("DualBoardMDIFileClose"));
        frame.FileClose(closing.get(), false);
        frame.setDocumentTitle(pathNameOf(frame.currentPresentation()));
    } else {
        kp::ComPtr<IKpPresentation> closing(frame.currentPresentation());
        // The caller passes this in because the record button has been reset by now and can no
        // longer tell.
        if (stopRecording)
            if (auto recording = recordingOf(closing.get())) recording->StopDpbRecord();
        frame.setActiveDocumentTabText(commandText(14800) + QStringLiteral("1"));
        frame.activateDocument(frame.activeDocument());
        frame.fireChangeActivePresentation(QStringLiteral("DualBoardLastFileBeforePresentationNew"));
        if (saved) frame.FileClose(closing.get(), false);
        else frame.FileCloseLast(closing.get());
        // The same presentation is used on after its FileClose: it lends its path to the title and
        // receives the new slide.
        frame.setDocumentTitle(pathNameOf(closing.get()));
        if (auto slides = slidesOf(closing.get())) {
            kp::ComPtr<IKpSlide> added;
            slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFF, QString(), added.put());
        }
        frame.fireChangeActivePresentation(QStringLiteral("DualBoardLastFileAfterPresentationNew"));
    }
    fitSlideRange(frame);
}

int close(CommandFrame& frame) {
    frame.setToolbarItem(nullptr);
    // Read before the reset on the next line, which would turn the answer to false.
    const bool recording = recordingRuns(frame);
    resetRecordState(frame);
    if (!frame.multiDocument()) return CloseAllDocuments(frame, false, false);
    if (!isDirty(frame.currentPresentation())) {
        frame.fireChangeActivePresentation(QStringLiteral("DualBoardMDIFileClose"));
        closeActive(frame, true, false);
        return IDOK;
    }
    // Yes closes after a save that did not answer IDCANCEL. No closes without saving and returns
    // IDNO, so the caller can tell the two apart. Any other answer leaves the document open.
    switch (frame.question(commandText(29182), MB_YESNOCANCEL)) {
    case IDYES:
        if (save(frame) == IDCANCEL) return IDCANCEL;
        frame.fireChangeActivePresentation(QStringLiteral("DualBoardMDIFileClose"));
        closeActive(frame, true, false);
        return IDOK;
    case IDNO: closeActive(frame, false, recording); return IDNO;
    default: return IDCANCEL;
    }
}

// Used by export and mail when FileExport answers E_NOTIMPL, so the user hears that the format is
// missing and not that writing failed.
void showNotAvailable(CommandFrame& frame, int32_t format) {
    qCWarning(lcFileCommands) << "export format" << format << "is not available";
    frame.question(commandText(29301), MB_OK | MB_ICONINFORMATION);
}

// The format must lie in 1 to 6, since it indexes both tables at format - 1: 3 picks the pdf
// filter and extension. The two tables must keep the same order as those in ExportPath.
int exportSlides(CommandFrame& frame, int32_t format) {
    static const char16_t* filters[] = {
        u"(*.jpg;*.jpeg)|*.jpg;*.jpeg|(*.bmp)|*.bmp|(*.png)|*.png|(*.tif;*.tiff)|*.tif;*.tiff|(*.gif)|*.gif||",
        u"(*.ppt)|*.ppt||", u"(*.pdf)|*.pdf||", u"(*.htm)|*.htm||", u"(*.doc)|*.doc||", u"(*.xls)|*.xls||",
    };
    static const char16_t* extensions[] = {u"*.jpg", u"*.ppt", u"*.pdf", u"*.htm", u"*.doc", u"*.xls"};
    IKpPresentation* current = frame.currentPresentation();
    auto slides = slidesOf(current);
    LONG count = 0;
    if (!slides || FAILED(slides->get_SlideCount(&count)) || count == 0) return IDOK;
    // The lesson's name is offered for the exported file.
    const QString lessonName = QFileInfo(pathNameOf(current)).completeBaseName();
    // The mid(1) drops the star of the pattern: a lesson saved as algebra.1.tev and exported as
    // format 3 is offered as algebra.1.pdf. A document without a path gets no proposal.
    const QString proposed = lessonName.isEmpty() ? QString()
                                                  : lessonName + QString::fromUtf16(extensions[format - 1]).mid(1);
    const auto choice = frame.saveFileDialog(QString::fromUtf16(filters[format - 1]),
                                             QString::fromUtf16(extensions[format - 1]), proposed);
    if (!choice || choice->path.isEmpty()) return IDCANCEL;
    // Counted again after the dialog, so that the range given to FileExport matches the slides
    // present now.
    slides->get_SlideCount(&count);
    if (count < 1) return IDOK;
    const QString path = ExportPath(format, choice->path, choice->filterIndex);
    // The old binary Office formats are made by LibreOffice: say so before
    // any page is painted when it is not there.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Judged on the final path from ExportPath, so a name typed without extension is covered too.
    // A pptx, docx or xlsx name passes without the search. The program may be on the path under
    // either of two names.
    if ((suffix == u"ppt" || suffix == u"doc" || suffix == u"xls") &&
        QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
        QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty()) {
        frame.question(commandText(29303), MB_OK | MB_ICONINFORMATION);
        return IDOK;
    }
    HRESULT hr = S_OK;
    // The slide range is 0-based and inclusive: 12 slides are exported as 0 to 11.
    frame.runWithProgress([&] { hr = current->FileExport(format, path, 0, count - 1, VARIANT_FALSE); });
    // E_NOTIMPL is itself a failure code, so it has to be tested before the general FAILED branch.
    if (hr == E_NOTIMPL) showNotAvailable(frame, format);
    else if (FAILED(hr)) frame.question(commandText(29302), MB_OK | MB_ICONWARNING);
    return IDOK;
}

// Writes the document to a fixed name in the temp folder and hands that file to the mailer: 35363
// as tev, 35364 as ppt, any other id as pdf.
int mail(CommandFrame& frame, int32_t id) {
    if (!frame.openScreenKeyboard()) return IDCANCEL;
    const QString folder = frame.tempFolder();
    if (folder.isEmpty()) return IDCANCEL;
    IKpPresentation* current = frame.currentPresentation();
    const QString file = id == 35363 ? QStringLiteral("EMAILWithTev.tev")
                       : id == 35364 ? QStringLiteral("EMAILWithPPT.ppt") : QStringLiteral("EMAILWithPDF.pdf");
    const QString attachment = QDir(folder).filePath(file);
    if (id == 35363) {
        const QString own = pathNameOf(current);
        // The presentation carries the attachment's path during the save and gets its own back
        // afterwards. Without the second step the next save would go to the temp folder.
        current->put_PathName(attachment);
        frame.FileSaveAs(current, attachment);
        current->put_PathName(own);
    } else {
        auto slides = slidesOf(current);
        if (!slides) return IDCANCEL;
        LONG count = 0;
        slides->get_SlideCount(&count);
        // The same format numbers as in exportSlides: 2 for ppt, 3 for pdf.
        const int32_t format = id == 35364 ? 2 : 3;
        const HRESULT hr = current->FileExport(format, attachment, 0, count - 1, VARIANT_FALSE);
        if (hr == E_NOTIMPL) showNotAvailable(frame, format);
        if (hr != S_OK) return IDCANCEL;
    }
    frame.sendFileByMail(attachment);
    return IDOK;
}

// The printer could not be started or finished: the teacher is told, and
// the command answers as cancelled.
int printFailed(CommandFrame& frame) {
    frame.question(commandText(29308), MB_OK | MB_ICONWARNING);
    return IDCANCEL;
}

// Prints the chosen slides whole. Without a slide list or an active slide it answers IDOK and
// shows no dialog.
int print(CommandFrame& frame) {
    auto slides = slidesOf(frame.currentPresentation());
    kp::ComPtr<IKpSlide> active;
    if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) return IDOK;
    LONG count = 0;
    slides->get_SlideCount(&count);
    QPrinter printer(QPrinter::HighResolution);
    const auto choice = frame.printDialog(printer, 1, std::max<LONG>(1, count));
    if (!choice) return IDCANCEL;
    // The dialog counts pages from 1, PrintSlides from 0: pages 3 to 5 become 2 and 4.
    int first = choice->allPages ? 0 : choice->fromPage - 1;
    int last = choice->allPages ? int(count) - 1 : choice->toPage - 1;
    // Both ends are forced into the slides that exist, and last not below first. With 10 slides,
    // pages 3 to 99 give 2 to 9, and pages 5 to 3 give the single index 4.
    first = std::clamp(first, 0, int(count) - 1);
    last = std::clamp(last, first, int(count) - 1);
    if (!PrintSlides(slides.get(), printer, first, last, std::max(1, choice->copies),
                     PrintedSlideSize(slides.get(), frame.screenSize()), {},
                     [&](int done, int total) { frame.printProgress(done, total); }))
        return printFailed(frame);
    return IDOK;
}

// Prints the area the user marks on the shown slide, enlarged to the paper. An empty area ends the
// command quietly with IDOK.
int printPart(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    if (!activeSlideOf(current)) return IDOK;
    const QRect area = frame.printPartDialog();
    if (area.isEmpty()) return IDOK;
    auto slides = slidesOf(current);
    int32_t shown = 0;
    slides->get_ShowSlideID(&shown);
    // Checked again because the active slide may have gone while the area dialog was open.
    if (!activeSlideOf(current)) return IDOK;
    QPrinter printer(QPrinter::HighResolution);
    // The shown index is 0-based, so index 4 offers page 5 to 5, the one page that can be printed.
    const auto choice = frame.printDialog(printer, shown + 1, shown + 1);
    if (!choice) return IDCANCEL;
    // The band was drawn over the canvas window; the page is printed in slide pixels.
    const QSize slideSize = PrintedSlideSize(slides.get(), frame.screenSize());
    // The band comes out in pixels of slideSize, so PrintSlides must be given the same size or the
    // clip would miss the marked area.
    const QRectF band = BandOnSlide(activeSlideOf(current).get(), slideSize, QRectF(area));
    if (!PrintSlides(slides.get(), printer, shown, shown, std::max(1, choice->copies), slideSize, band))
        return printFailed(frame);
    return IDOK;
}

// Switches to the module GetPenModuleID names before the preview opens. If that lookup fails, the
// switch is skipped and the preview still comes.
int printPreview(CommandFrame& frame) {
    IKpPresentation* current = frame.currentPresentation();
    if (auto modules = modulesOf(current)) {
        ULONG module = 0, branch = 0;
        if (SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)))
            modules->ProcessSwitchModule(module, 0, KpVariant(QString()), -1);
    }
    if (!activeSlideOf(current)) return IDOK;
    frame.printPreviewDialog(slidesOf(current).get());
    return IDOK;
}

// Yes and No both end the presentation, with 1 or 0 passed on; Cancel makes no call at all.
// Reached from the end command and from stepping forward when ShowPptNext answers 1.
void endQuestion(CommandFrame& frame, IKpOfficeDocOperating* office) {
    const int answer = frame.question(commandText(29244), MB_YESNOCANCEL);
    if (answer == IDYES) office->PptEnd(1);
    else if (answer == IDNO) office->PptEnd(0);
}

} // namespace

// The working functions have internal linkage; these wrappers are how other source files reach
// them.
int SaveDocument(CommandFrame& frame) { return save(frame); }
int SaveDocumentAs(CommandFrame& frame) { return saveAs(frame); }
int ExportSlides(CommandFrame& frame, int32_t format) { return exportSlides(frame, format); }
int PrintSlideRange(CommandFrame& frame) { return print(frame); }
int PrintSlidePart(CommandFrame& frame) { return printPart(frame); }
int ShowPrintPreview(CommandFrame& frame) { return printPreview(frame); }

// Numbers are joined by hyphens, which file names allow where colons may not be: 09:07:02 ends the
// name as 9-7-2. Two names made within the same second are equal.
QString TimeStampedName(const QDateTime& t, const QString& extension) {
    const QDate d = t.date();
    const QTime c = t.time();
    return QStringLiteral("%1-%2-%3-%4-%5-%6").arg(d.year()).arg(d.month()).arg(d.day()).arg(c.hour()).arg(c.minute())
               .arg(c.second()) + extension;
}

// A foreign extension is kept as part of the name: plan.v2 with format 3 becomes plan.v2.pdf,
// while plan.PDF stays as it is.
QString ExportPath(int32_t format, const QString& chosen, int filterIndex) {
    static const QStringList accepted[] = {
        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("png"),
         QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("gif")},
        // The office kinds write their present formats as they are, and the
        // old binary ones through LibreOffice: a name with either extension stays.
        {QStringLiteral("ppt"), QStringLiteral("pptx")}, {QStringLiteral("pdf")}, {QStringLiteral("htm")},
        {QStringLiteral("doc"), QStringLiteral("docx")}, {QStringLiteral("xls"), QStringLiteral("xlsx")},
    };
    // The first entry is not read, because format 1 returns earlier with an extension from the
    // pictures table.
    static const char* added[] = {nullptr, ".ppt", ".pdf", ".htm", ".doc", ".xls"};
    static const char* pictures[] = {".jpg", ".bmp", ".png", ".tif", ".gif"};
    // Guards the table lookups below, which use format - 1 as index.
    if (format < 1 || format > 6) return chosen;
    // The dot is searched in the file name alone, so a folder such as lessons.old does not pass
    // for an extension.
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    if (!extension.isEmpty() && accepted[format - 1].contains(extension, Qt::CaseInsensitive)) return chosen;
    // The filter index counts from 1 in the order of the picture filters: 3 adds .png. Outside 1
    // to 5 the path stays without an extension.
    if (format == 1) return filterIndex >= 1 && filterIndex <= 5 ? chosen + QLatin1String(pictures[filterIndex - 1]) : chosen;
    return chosen + QLatin1String(added[format - 1]);
}

// The smaller ratio wins, so the slide fits both ways. A 1000 by 500 slide on a 210 by 297 page
// gets min(0.21, 0.594) = 0.21, is 105 high, and lies at offsets 0 and 96.
PageFit FitSlideOnPage(const QSizeF& page, const QSize& slide) {
    PageFit fit;
    // An empty slide would divide by zero; it gets the default fit with scale 1 and no offsets.
    if (slide.width() <= 0 || slide.height() <= 0) return fit;
    fit.scale = std::min(page.width() / slide.width(), page.height() / slide.height());
    fit.offsetX = (page.width() - slide.width() * fit.scale) * 0.5;
    fit.offsetY = (page.height() - slide.height() * fit.scale) * 0.5;
    return fit;
}

namespace {
// The numbers of a parameter of texts (the slide list writes "%f"); empty when not all are numbers.
QList<double> parameterNumbers(const KpVariant& value) {
    QList<double> numbers;
    if (!value.isArray()) return numbers;
    for (const KpVariant& part : value.arrayElements()) {
        bool ok = false;
        // A part without text becomes an empty string, which fails the conversion and empties the
        // whole list. Callers can therefore judge the result by its length.
        const double n = part.toText().value_or(QString()).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n)) return {};
        numbers << n;
    }
    return numbers;
}
} // namespace

QSize PrintedSlideSize(IKpSlides* slides, const QSize& fallback) {
    KpVariant value;
    if (!slides || FAILED(slides->get_SlidesParameter(QStringLiteral("SlideSize"), &value))) return fallback;
    const QList<double> size = parameterNumbers(value);
    // A page is at least one pixel and at most what a picture of it may be.
    if (size.size() != 2 || !(size[0] >= 1 && size[0] <= 100000) || !(size[1] >= 1 && size[1] <= 100000)) {
        qCWarning(lcFileCommands) << "no usable slide size to print; the page fits" << fallback;
        return fallback;
    }
    // The limits checked above keep the rounded values at 1 or more and well inside an int; 1279.6
    // becomes 1280.
    return QSize(int(std::lround(size[0])), int(std::lround(size[1])));
}

// The parameter holds left, top, width and height of the page in the window. With 100, 50, 800,
// 600 and a slide of 1600 by 1200, both factors are 2, and a band at 300, 200 sized 400 by 100
// becomes 400, 300 sized 800 by 200.
QRectF BandOnSlide(IKpSlide* slide, const QSize& slideSize, const QRectF& band) {
    KpVariant value;
    if (!slide || FAILED(slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &value))) return band;
    const QList<double> page = parameterNumbers(value);
    // Page width and height are divisors below, so they must be above zero; otherwise the band is
    // returned unchanged.
    if (page.size() != 4 || !(page[2] > 0) || !(page[3] > 0) || slideSize.isEmpty()) return band;
    const double sx = slideSize.width() / page[2], sy = slideSize.height() / page[3];
    return QRectF((band.x() - page[0]) * sx, (band.y() - page[1]) * sy, band.width() * sx, band.height() * sy);
}

bool PrintSlides(IKpSlides* slides, QPrinter& printer, int first, int last, int copies, const QSize& slideSize,
                 const QRectF& clip, const std::function<void(int, int)>& progress) {
    if (!slides || first < 0 || last < first) return false;
    printer.setDocName(QStringLiteral("PrintGraphics"));
    // Puts the origin at the paper's edge instead of the printable area, to match the full page
    // rectangle measured on the next line.
    printer.setFullPage(true);
    // Points are 1/72 inch, turned into millimetres here: 595 by 842 points give about 210 by 297.
    const QSizeF page = printer.pageLayout().fullRectPoints().size() * (25.4 / 72.0);
    const PageFit fit = FitSlideOnPage(page, slideSize);
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcFileCommands) << "the printer could not be started";
        return false;
    }
    const double dotsPerMillimetre = printer.resolution() / 25.4;
    // Applied from left to right: slide pixels to millimetres, then the centring shift, then dots.
    // The offsets are in millimetres, so the shift must precede the last scaling. With scale 0.21
    // and offset 96, pixel row 500 lies at 201 mm, about dot 9496 at 1200 dpi.
    const QTransform transform = QTransform::fromScale(fit.scale, fit.scale) *
                                 QTransform::fromTranslate(fit.offsetX, fit.offsetY) *
                                 QTransform::fromScale(dotsPerMillimetre, dotsPerMillimetre);
    const int total = last - first + 1;
    for (int index = first; index <= last; ++index) {
        // Beginning the painter has already opened the first page, so a new one is needed just
        // between slides.
        if (index > first) printer.newPage();
        // Paired with restore below, so the clip and any painter settings left by PrintSlide do
        // not reach the next page.
        painter.save();
        painter.setWorldTransform(transform);
        // Set after the transform, because the clip is in slide pixels and would otherwise be read
        // as printer dots.
        if (!clip.isEmpty()) painter.setClipRect(clip);
        kp::ComPtr<IKpSlide> slide;
        if (SUCCEEDED(slides->get_Slide(index, slide.put())) && slide)
            for (int copy = 0; copy < copies; ++copy) slide->PrintSlide(&painter);
        painter.restore();
        // Counts within the range: slides 2 to 4 report 1, 2 and 3 of 3. A slide that could not be
        // fetched is reported as well.
        if (progress) progress(index - first + 1, total);
    }
    // A failure while finishing the job shows up here, so the result covers the end of printing as
    // well as its start.
    return painter.end();
}

// Without a current presentation every id is answered with IDOK and nothing happens; ids not
// listed below get the same answer.
int OnFileCommand(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    if (!current) return IDOK;
    switch (id) {
    case 35353:
        if (!frame.multiDocument()) {
            const int answer = CloseAllDocuments(frame, false, false);
            if (answer == IDCANCEL) return IDCANCEL;
            // Asked for again after CloseAllDocuments instead of using the pointer taken before
            // the close.
            frame.FileNew(frame.currentPresentation());
            frame.returnToWritingPanel();
            return answer;
        }
        stopRunningRecording(frame);
        resetRecordState(frame);
        if (frame.createDocumentChild()) frame.FileNew(frame.currentPresentation());
        return IDOK;
    case 35354: return save(frame);
    case 35355: return saveAs(frame);
    case 35356: return open(frame);
    case 35357: frame.firePluginNotify(pluginExecute, QStringLiteral("ID_PI_IMPORT_DOCUMENT")); return IDOK;
    case 35358: return exportSlides(frame, 1);
    case 35359: return exportSlides(frame, 2);
    case 35360: return exportSlides(frame, 3);
    case 35361: return exportSlides(frame, 4);
    case 35373: return exportSlides(frame, 5);
    case 35376: return exportSlides(frame, 6);
    case 35363: case 35364: case 35365: return mail(frame, id);
    case 35366: return print(frame);
    case 35367: return printPreview(frame);
    case 35369: return close(frame);
    case 35371: return printPart(frame);
    case 35375: return saveAll(frame);
    case 35377: frame.trackPopupAtCursor(35377); return IDOK;
    case 35379:
        // With an empty folder the path would be relative and point into the working directory, so
        // the removal is skipped then. The menu is rebuilt afterwards in either case.
        if (!frame.configFolder().isEmpty()) QFile::remove(QDir(frame.configFolder()).filePath(QStringLiteral("RecentUseFile.xml")));
        frame.rebuildCommandMenu(35377);
        return IDOK;
    default: return IDOK;
    }
}

// With force no question is asked and nothing is saved. fullClose has an effect just in a
// single-document frame on a dual board. The result is IDOK or that of the last save.
int CloseAllDocuments(CommandFrame& frame, bool fullClose, bool force) {
    frame.setToolbarItem(nullptr);
    if (!frame.currentPresentation()) return IDCANCEL;
    int result = IDOK;
    if (frame.multiDocument()) {
        while (frame.documentCount() > 0 && frame.currentPresentation()) {
            if (!force) {
                const int answer = frame.question(commandText(29182), MB_YESNOCANCEL);
                // Cancelling part way keeps this document and the remaining ones open; those
                // closed in earlier rounds stay closed.
                if (answer == IDCANCEL) return IDCANCEL;
                if (answer == IDYES) {
                    result = save(frame);
                    if (result == IDCANCEL) return IDCANCEL;
                }
            }
            // Taken before destroyActiveDocument changes the count, since the steps below depend
            // on it.
            const bool last = frame.documentCount() <= 1;
            kp::ComPtr<IKpPresentation> closing(frame.currentPresentation());
            if (!last) frame.destroyActiveDocument();
            frame.fireChangeActivePresentation(QStringLiteral("DualBoardMDIFileClose"));
            if (!last) frame.activateDocument(frame.activeDocument());
            frame.FileClose(closing.get(), false);
            frame.setDocumentTitle(QString());
            // The last document is closed but not destroyed, so the count stays above zero and the
            // loop would not end by its own condition.
            if (last) break;
        }
    } else {
        IKpPresentation* current = frame.currentPresentation();
        if (isDirty(current) && !force) {
            const int answer = frame.question(commandText(29182), MB_YESNOCANCEL);
            if (answer == IDCANCEL) return IDCANCEL;
            if (answer == IDYES) {
                result = save(frame);
                if (result == IDCANCEL) return IDCANCEL;
            }
        }
        frame.fireChangeActivePresentation(QStringLiteral("DualBoardMDIFileClose"));
        frame.FileClose(current, frame.dualBoard() && fullClose);
        frame.setDocumentTitle(QString());
    }
    resetRecordState(frame);
    if (slidesOf(frame.currentPresentation())) frame.votingResync();
    return result;
}

// The suffix of the title decides whether this is a playback document; for any other title it
// answers IDCANCEL and closes nothing. In a multi-document frame a sole document stays open and
// the answer is still IDOK.
int CloseFinishedDpbDocument(CommandFrame& frame, const QString& title) {
    frame.setToolbarItem(nullptr);
    if (title.isEmpty() || QFileInfo(title).suffix().toLower() != QLatin1String("dpb")) return IDCANCEL;
    resetRecordState(frame);
    // Forced, so a finished playback closes without a save question.
    if (!frame.multiDocument()) return CloseAllDocuments(frame, false, true);
    if (!frame.currentPresentation()) return IDCANCEL;
    if (frame.documentCount() > 1) {
        kp::ComPtr<IKpPresentation> closing(frame.currentPresentation());
        frame.destroyActiveDocument();
        // Keeps the index from going negative in case no document is reported as active after the
        // removal.
        frame.activateDocument(std::max(0, frame.activeDocument()));
        frame.FileClose(closing.get(), false);
        frame.setDocumentTitle(QFileInfo(pathNameOf(frame.currentPresentation())).fileName());
    }
    return IDOK;
}

void OnRecordCommand(CommandFrame& frame, int32_t id) {
    auto recording = recordingOf(frame.currentPresentation());
    if (!recording) return;
    CUIManager& ui = frame.uiManager();
    // Sets the buttons after each step; an empty optional leaves that control as it is. Mind the
    // order record, stop, save, play, which differs from the order of the ids.
    auto states = [&](bool record, bool stop, bool save, std::optional<bool> playPre, std::optional<bool> toolbar) {
        ui.Enable(kRecordRecord, record);
        ui.Enable(kRecordStop, stop);
        ui.Enable(kRecordSave, save);
        if (playPre) ui.Enable(kRecordPlayPre, *playPre);
        if (toolbar) ui.Enable(kPlaybackToolbar, *toolbar);
    };
    switch (id) {
    case 37726:
        recording->StartPlayPreOwnFile(QString());
        frame.enterRecordingPlayback(true);
        states(true, false, true, std::nullopt, true);
        return;
    // Disabling the record button here is what makes recordingRuns answer true until the recording
    // is stopped or the buttons are reset.
    case 37727: recording->StartDpbRecord(); states(false, true, false, false, std::nullopt); return;
    case 37728: recording->StopDpbRecord(); states(true, false, true, true, std::nullopt); return;
    case 37729: {
        const auto choice = frame.saveFileDialog(QStringLiteral("(*.dpb)|*.dpb||"), QStringLiteral("*.dpb"),
                                                 TimeStampedName(frame.now(), QStringLiteral(".dpb")));
        if (choice && !choice->path.isEmpty())
            frame.runWithProgress([&] { recording->SaveOwnDefineFile(choice->path); });
        // Runs after a cancelled dialog too, so the buttons end up the same whether or not a file
        // was written.
        states(true, false, true, true, std::nullopt);
        return;
    }
    case 37730: recording->StartPlayPreOwnFile(QString()); states(true, false, true, std::nullopt, true); return;
    case 37734: recording->ResumePlayBack(); return;
    case 37735: recording->CommansdPaused(); return;
    case 37736: recording->CommandsStop(); return;
    case 37739: recording->CommandsSpeedSetting(); return;
    case 37740:
        // A recorder that did not start leaves the buttons as they were (it said why).
        if (!frame.startScreenRecorder()) return;
        ui.Enable(kRecorderStart, false);
        ui.Enable(kRecorderStop, true);
        return;
    case 37741:
        frame.stopScreenRecorder();
        ui.Enable(kRecorderStart, true);
        ui.Enable(kRecorderStop, false);
        return;
    default: return;
    }
}

// Each command needs the presentation's Office interface; if it cannot be had, the command is
// dropped without a message.
void OnDocProcessCommand(CommandFrame& frame, int32_t id) {
    IKpPresentation* current = frame.currentPresentation();
    kp::ComPtr<IKpOfficeDocOperating> office;
    if (!current || FAILED(current->GetOfficeDocOperating(office.put())) || !office) return;
    switch (id) {
    case 38619: {
        QString type;
        // Without an active slide the type stays empty and does not match, so nothing is embedded.
        if (auto active = activeSlideOf(current)) active->get_SlideType(&type);
        if (type == QLatin1String("Transparent")) office->DocEmbed();
        return;
    }
    case 38620: office->ShowPptPrevious(); return;
    case 38621:
        // An answer of 1 leads to the same question as the end command 38622; any other answer
        // needs no further step.
        if (office->ShowPptNext() == 1) endQuestion(frame, office.get());
        return;
    case 38622: endQuestion(frame, office.get()); return;
    case 38627: office->PutMouseMode(1); return;
    default: return;
    }
}

} // namespace kp::frame
