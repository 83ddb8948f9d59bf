/*
 * Gives the frame's commands their default behaviour: picking the lesson to act on, working on its
 * slides, passing file calls to it and asking the user through Qt dialogs. Slide commands reach
 * their objects through the helpers of CommandAccess.h and do nothing when one of those is
 * missing. The dialogs share one owner window, and the file dialogs start beside the current
 * lesson. Long work runs through runWithProgress, which installs a runner that moves each long
 * step to a worker thread while the GUI thread keeps turning events. The last part keeps the
 * toolbar's item and drops it once it is on no active slide.
 */
#include "frame/commands/CommandFrame.h"
#include "frame/library/print/KpPrintPreviewDialog.h"
#include "frame/young/dialogs/SlideSettingsDlg.h"

#include "frame/KpNotice.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/LessonFolderHiding.h"
#include "frame/commands/PrintDialogs.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/KpLongSteps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QInputDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QRegularExpression>
#include <QScreen>

#include <atomic>
#include <thread>

namespace kp::frame {

// The table is built on the first call. An id that is not in it gives an empty string, not an
// error. Texts with %1 or %2 come back unfilled, so the caller must supply the arguments, as
// printProgress does for 29310.
QString commandText(int32_t stringId) {
    static const QHash<int32_t, QString> texts = {
        {14800, QStringLiteral("New")},
        {28685, QStringLiteral("E-mail sending error")},
        {28687, QStringLiteral("The file has been damaged or does not exist, can not be opened!")},
        {29182, QStringLiteral("Do you want to save changes to the file?")},
        {29244, QStringLiteral("Do you want to embed the handwriting into the PPT file?")},
        {29251, QStringLiteral("Keep what was written on the pages during the slide show?")},
        {29300, QStringLiteral("The document could not be saved. It stays open with its changes.")},
        {29301, QStringLiteral("This export is not available.")},
        {29302, QStringLiteral("The slides could not be exported. Check that the folder can be written to; the "
                               "application's log gives the reason.")},
        {29304, QStringLiteral("Screen recording is not available: the recorder program (ffmpeg) is not installed. "
                               "Install ffmpeg or name the recorder program in the setting ScreenRecorderProgram.")},
        {29305, QStringLiteral("Screen recording needs an X display; this session has none.")},
        {29306, QStringLiteral("The screen recorder could not be started.")},
        {29307, QStringLiteral("The recording could not be saved.")},
        {29308, QStringLiteral("The slides could not be printed. Check the printer; the application's log gives "
                               "the reason.")},
        {29309, QStringLiteral("Printing")},
        {29311, QStringLiteral("The page was kept as a slide template in %1")},
        {29312, QStringLiteral("The page was deleted - Undo (Ctrl+Z) brings it back")},
        {29310, QStringLiteral("Printing page %1 of %2")},
        {29303, QStringLiteral("LibreOffice is not installed. Exporting to this older Office format needs it; "
                               "install LibreOffice or choose another format.")},
    };
    return texts.value(stringId);
}

// With two boards, targetPresentation is asked first and the current lesson serves only when it
// answers null. The aid flag is required by that call, but its value is not used here.
IKpPresentation* CommandFrame::target() {
    if (dualBoard()) {
        bool aid = false;
        if (IKpPresentation* p = targetPresentation(&aid)) return p;
    }
    return currentPresentation();
}

namespace {

// The result code is not looked at, so callers must test the returned pointer; null sends
// copySlides and cutSlides to the active slide.
kp::ComPtr<IKpSlideRange> currentRange(IKpSlides* slides) {
    kp::ComPtr<IKpSlideRange> range;
    if (slides) slides->ToSlideRange(KpVariant(QString()), range.put());
    return range;
}

} // namespace

void CommandFrame::showSlide(IKpPresentation* presentation, int32_t showId) {
    if (auto slides = slidesOf(presentation)) {
        kp::ComPtr<IKpSlide> shown;
        slides->SlideChangeShow(showId, shown.put());
    }
}

// The slides chosen in the thumbnails, or the page shown when the lesson
// offers no range of them.
void CommandFrame::copySlides(IKpPresentation* presentation) {
    // The temporary from slidesOf lives until the call to currentRange has returned, which is long
    // enough for the raw pointer; the range then holds its own reference.
    if (auto range = currentRange(slidesOf(presentation).get())) range->Copy();
    else if (auto active = activeSlideOf(presentation)) active->Copy();
}

void CommandFrame::cutSlides(IKpPresentation* presentation) {
    if (auto range = currentRange(slidesOf(presentation).get())) range->Cut();
    else if (auto active = activeSlideOf(presentation)) active->Cut();
}

void CommandFrame::pasteSlides(IKpPresentation* presentation) {
    if (auto slides = slidesOf(presentation)) {
        // Starts at 0 so that a failed count still passes a defined position to Paste. In a lesson
        // of 5 slides the position passed is 5.
        LONG count = 0;
        slides->get_SlideCount(&count);
        kp::ComPtr<IKpSlideRange> pasted;
        slides->Paste(count, pasted.put());
    }
}

void CommandFrame::deleteSlides(IKpPresentation* presentation) {
    auto slides = slidesOf(presentation);
    if (!slides) return;
    LONG multi = 0;
    // In multi-select mode the marked slides go in one call, and the function returns without a
    // notice. Otherwise the active slide goes, and the Undo notice appears only when its Delete
    // succeeded.
    if (SUCCEEDED(slides->get_MultiSelectMode(&multi)) && multi) {
        slides->DeleteMultiSelectSlides();
        return;
    }
    kp::ComPtr<IKpSlide> active;
    if (SUCCEEDED(slides->get_ActiveSlide(active.put())) && active && SUCCEEDED(active->Delete()))
        showStatusNotice(commandText(29312)); // it is not asked: it can be undone
}

// These wrappers answer E_POINTER for a null lesson and otherwise hand back the lesson's own
// result. FileSave takes a path only to fit its signature and leaves it unused.
HRESULT CommandFrame::FileNew(IKpPresentation* p) { return p ? p->FileNew() : E_POINTER; }
HRESULT CommandFrame::FileOpen(IKpPresentation* p, const QString& path) { return p ? p->FileOpen(path) : E_POINTER; }
HRESULT CommandFrame::FileSave(IKpPresentation* p, const QString&) { return p ? p->FileSave() : E_POINTER; }
HRESULT CommandFrame::FileSaveAs(IKpPresentation* p, const QString& path) { return p ? p->FileSaveAs(path) : E_POINTER; }
HRESULT CommandFrame::FileClose(IKpPresentation* p, bool closeFlag) {
    if (!p) return E_POINTER;
    // A frame with several documents, or a caller that sets closeFlag, closes the lesson outright;
    // a single-document frame takes the FileCloseLast way. The result of either call is dropped.
    if (multiDocument() || closeFlag) p->FileClose();
    else p->FileCloseLast();
    // 1 is not negative, so SUCCEEDED holds for it, but a comparison with S_OK fails.
    return 1; // the frame's close answers 1
}
HRESULT CommandFrame::FileCloseLast(IKpPresentation* p) { return p ? p->FileCloseLast() : E_POINTER; }

QWidget* CommandFrame::dialogOwner() const {
    QWidget* frame = frameWindow();
    // A hidden frame is not used as owner; the active window takes its place. That may be null
    // too, and the dialog then opens without a parent.
    return frame && frame->isVisible() ? frame : QApplication::activeWindow();
}

int CommandFrame::question(const QString& text, uint32_t buttons) {
    return ShowNotice(nullptr, dialogOwner(), text, QString(), buttons);
}

namespace {
// Empty for a null lesson, which makes startFolderOf choose the documents folder.
QString lessonPathOf(IKpPresentation* presentation) {
    QString path;
    if (presentation) presentation->get_PathName(&path);
    return path;
}
} // namespace

// Turns a "label|patterns|label|patterns" filter into Qt's form. For example "Lesson
// (*.tev)|*.tev|Pictures|*.gif;*.bmp||" becomes "Lesson (*.tev);;Pictures (*.gif *.bmp)".
QString qtFilterOf(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Labels and patterns are read in pairs, so a last label without patterns is dropped. The
    // empty label left by a closing "||" ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A label that already shows its patterns ("(*.tev)") is the name as it stands.
        const QString label = parts[i].trimmed();
        // The patterns shown in the label are cut off and the real ones put in their place, so
        // they do not appear twice. A label that is nothing but "(*.tev)" leaves an empty name and
        // gets no leading space.
        if (label.endsWith(QLatin1Char(')')) && label.contains(QLatin1Char('('))) {
            out << label.left(label.lastIndexOf(QLatin1Char('('))).trimmed() +
                       (label.startsWith(QLatin1Char('(')) ? QString() : QStringLiteral(" ")) +
                       QStringLiteral("(%1)").arg(patterns);
            continue;
        }
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString startFolderOf(const QString& lessonPath) {
    const QFileInfo lesson(lessonPath);
    // Only the folder has to exist, not the lesson file itself. When the folder is gone the
    // documents folder is tried, then the home folder.
    if (!lessonPath.isEmpty() && lesson.absoluteDir().exists()) return lesson.absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

std::optional<FileChoice> CommandFrame::saveFileDialog(const QString& filter, const QString& defaultExtension,
                                                       const QString& proposedName) {
    QFileDialog dialog(dialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    HideLessonWorkingFolders(&dialog);
    dialog.setNameFilter(qtFilterOf(filter));
    QString suffix = defaultExtension;
    // Qt wants the bare suffix, so "*.tev" becomes "tev"; a suffix given without "*." passes
    // unchanged.
    suffix.remove(QStringLiteral("*."));
    dialog.setDefaultSuffix(suffix);
    // Beside the lesson shown, else in the user's documents.
    dialog.setDirectory(startFolderOf(lessonPathOf(currentPresentation())));
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The filter is converted again so that the list holds the same strings the dialog was given.
    // The index is counted from 1: choosing the second filter gives 2, and a filter not found
    // gives -1 + 1 = 0.
    const QStringList names = qtFilterOf(filter).split(QStringLiteral(";;"));
    FileChoice choice{dialog.selectedFiles().first(), int(names.indexOf(dialog.selectedNameFilter())) + 1};
    return choice;
}

std::optional<QString> CommandFrame::openFileDialog(const QString& filter) {
    const QString path = ChooseExistingFile(dialogOwner(), QString(),
                                            startFolderOf(lessonPathOf(currentPresentation())), qtFilterOf(filter));
    // An empty path means nothing was chosen, so callers see nullopt and never an empty file name.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<uint32_t> CommandFrame::colorDialog(uint32_t initial) {
    // Colours are packed with red in the lowest byte: 0x336699 is red 0x99, green 0x66, blue 0x33.
    // The result is packed the same way, with the top byte zero whatever the initial value had
    // there.
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, dialogOwner());
    if (!chosen.isValid()) return std::nullopt;
    return uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
}

std::optional<std::pair<QString, QString>> CommandFrame::slideSizeDialog(IKpSlides* slides) {
    kp::young::TevSlideSettingsDlg dialog(slides, dialogOwner());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The width and height are returned as the text typed; turning them into numbers is left to
    // the caller.
    return std::pair(dialog.widthText(), dialog.heightText());
}

std::optional<PrintChoice> CommandFrame::printDialog(QPrinter& printer, int minPage, int maxPage) {
    QPrintDialog dialog(&printer, dialogOwner());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setMinMax(minPage, maxPage);
    dialog.setFromTo(minPage, maxPage);
    // The dialog opens on a page range, already filled with the whole span from minPage to
    // maxPage.
    printer.setPrintRange(QPrinter::PageRange);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintChoice choice;
    choice.allPages = printer.printRange() == QPrinter::AllPages;
    // QPrinter answers 0 for a page that is not set, as can happen when all pages are chosen. The
    // limits then stand in: with 1 to 12 allowed, 0 and 0 give 1 and 12, so the caller always has
    // a usable range.
    choice.fromPage = printer.fromPage() ? printer.fromPage() : minPage;
    choice.toPage = printer.toPage() ? printer.toPage() : maxPage;
    choice.copies = printer.copyCount();
    return choice;
}

void CommandFrame::printPreviewDialog(IKpSlides* slides) {
    QSize screen = screenSize();
    // The primary screen's size takes precedence; the answer of screenSize stands only when there
    // is no such screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry().size();
    kp::print::KpPrintPreviewDialog dialog(slides, screen, dialogOwner());
    dialog.exec();
}

bool CommandFrame::startScreenRecorder() {
    question(commandText(29304), MB_OK);
    return false;
}

// Defined here, where QProgressDialog is a complete type, because destroying m_printProgress needs
// its destructor.
CommandFrame::CommandFrame() = default;
CommandFrame::~CommandFrame() = default;

namespace {

// The busy window: Escape and the window's close button cancel the step
// running (nothing while no step runs); the window itself goes only when
// the work ends.
class BusyProgress : public QProgressDialog {
public:
    explicit BusyProgress(QWidget* parent) : QProgressDialog(parent) {
        m_cancel = new QPushButton(QProgressDialog::tr("Cancel"));
        m_cancel->setObjectName(QStringLiteral("KpBusyCancel"));
        // Stays disabled until BusyStepRunner::Run has a step that can be cancelled, and is
        // disabled again afterwards.
        m_cancel->setEnabled(false);
        setCancelButton(m_cancel); // the window owns it
        // The window's own Escape shortcuts (one per cancel button it was
        // given, so two by now) stand in each other's way; Escape is
        // served by keyPressEvent instead.
        for (QShortcut* shortcut : findChildren<QShortcut*>()) delete shortcut;
        // A Cancel asks the step to stop; the window stays up until it has.
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape is accepted even while Cancel is disabled. Passed on, it would reach the dialog's
        // own handling and close the window during the work.
        if (event->key() == Qt::Key_Escape) {
            if (m_cancel->isEnabled()) m_cancel->click();
            event->accept();
            return;
        }
        QProgressDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // Closing counts as pressing Cancel, and ignoring the event keeps the window on screen.
        if (m_cancel->isEnabled()) m_cancel->click();
        event->ignore();
    }

private:
    QPushButton* m_cancel;
};

// Runs each long step on a worker thread while this thread turns the
// window's event loop: the bar moves, and the window's Cancel sets the
// step's flag. Steps that come while one runs run where they are asked.
class BusyStepRunner final : public kp::long_steps::Runner {
public:
    explicit BusyStepRunner(BusyProgress* window) : m_window(window) {}
    // Stays true once a step was cancelled, even if later steps finish. The runner does not refuse
    // those later steps; stopping the work is up to the work itself.
    bool cancelled() const { return m_cancelled; }

    bool Run(const kp::long_steps::Step& step) override {
        // A step asked for while another runs, or after the window has gone, runs at once on the
        // calling thread with a flag that is never set, so it cannot be cancelled by itself.
        if (m_running || !m_window) {
            const std::atomic<bool> never{false};
            return step(never);
        }
        // Set before the worker starts and cleared after it is joined, so a nested request from
        // either thread reads a settled value.
        m_running = true;
        std::atomic<bool> cancel{false};
        bool ok = false;
        QEventLoop loop;
        // One Cancel per step is enough, so the button is disabled as soon as the flag is set. The
        // window is checked because it may be destroyed while the loop turns.
        const QMetaObject::Connection asked = QObject::connect(m_window.data(), &QProgressDialog::canceled, &loop, [&] {
            cancel.store(true);
            if (m_window) m_window->cancelButton()->setEnabled(false);
        });
        m_window->cancelButton()->setEnabled(true);
        std::thread worker([&] {
            ok = step(cancel);
            // The quit is queued to the loop's thread. A very quick step may end before exec
            // starts; the queued call then waits and ends the loop, where a direct quit would be
            // lost and exec would wait forever.
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        // The worker uses cancel, ok and loop by reference, so it must have ended before they
        // leave scope. The join also makes its write to ok visible here.
        worker.join();
        QObject::disconnect(asked);
        if (m_window) m_window->cancelButton()->setEnabled(false);
        m_running = false;
        // A step that ended its work before it saw the Cancel did its work.
        if (cancel.load() && !ok) m_cancelled = true;
        return ok;
    }

private:
    QPointer<BusyProgress> m_window;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace

void CommandFrame::runWithProgress(const std::function<void()>& work) {
    // A call made inside another one shares the window already shown, and without a GUI
    // application there is none to show. Both run the work directly and leave m_progressCancelled
    // as it was.
    if (m_busyWindow || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        work();
        return;
    }
    m_progressCancelled = false;
    // The work runs on this thread, so the window is painted before it
    // starts; its long steps turn the window's events while they run. The
    // window the work started over may go with the work (a closed
    // document), and the progress window with it.
    QPointer<BusyProgress> window = new BusyProgress(dialogOwner());
    window->setObjectName(QStringLiteral("KpBusyProgress"));
    window->setWindowTitle(ProductName(nullptr));
    // A range of 0 to 0 makes the bar show activity without a percentage.
    window->setRange(0, 0);
    window->setMinimumDuration(0);
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // Lets the window appear, while user input is held back so that no other command can start
    // before the work does.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_busyWindow = window.data();
    BusyStepRunner runner(window.data());
    // Cleans up when the work returns or throws. The cancel state is copied before the window is
    // deleted, and the QPointer makes the delete harmless if the window has already gone with its
    // owner.
    struct End {
        QPointer<BusyProgress>& window;
        QPointer<QProgressDialog>& busy;
        const BusyStepRunner& runner;
        bool& cancelled;
        ~End() {
            busy = nullptr;
            cancelled = runner.cancelled();
            delete window.data();
        }
    } end{window, m_busyWindow, runner, m_progressCancelled};
    // Declared after the guard and therefore destroyed before it: the scope ends while the window
    // and the runner still exist.
    kp::long_steps::Scope steps(&runner);
    work();
}

void CommandFrame::printProgress(int done, int total) {
    // Once done reaches the total, the window goes. With 3 pages, done = 0 shows "Printing page 1
    // of 3" and done = 3 closes it; a job of one page never opens it.
    if (done >= total) {
        m_printProgress.reset();
    } else if (total > 1 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!m_printProgress) {
            // No cancel button: the printer takes the pages as they come.
            m_printProgress = std::make_unique<QProgressDialog>();
            m_printProgress->setWindowTitle(commandText(29309));
            m_printProgress->setCancelButton(nullptr);
            m_printProgress->setWindowModality(Qt::ApplicationModal);
            m_printProgress->setMinimumDuration(0);
            m_printProgress->setAutoClose(false);
            m_printProgress->setAutoReset(false);
        }
        m_printProgress->setRange(0, total);
        m_printProgress->setValue(done);
        m_printProgress->setLabelText(commandText(29310).arg(done + 1).arg(total));
        m_printProgress->show();
    }
    // Printing holds this thread, so the window is repainted only when events are turned here.
    // User input stays excluded so that no command starts in the middle of the job.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QSize CommandFrame::screenSize() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
    // A fixed size for a session without any screen, so callers never get an empty one.
    return {1024, 768};
}

// The item is held until another is set or toolbarItem finds it on no active slide.
void CommandFrame::setToolbarItem(IKpPrimitiveItem* item) { m_toolbarItem = kp::ComPtr<IKpPrimitiveItem>(item); }

namespace {
// Whether the item is one of the items of the presentation's active slide.
bool onActiveSlide(IKpPresentation* presentation, IKpPrimitiveItem* item) {
    kp::ComPtr<IKpSlide> slide = activeSlideOf(presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    ULONG count = 0;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items || FAILED(items->get_Count(&count)))
        return false;
    // Two interface pointers to one COM object may differ, but its IUnknown pointer is the same
    // each time, so identity is compared through that.
    kp::ComPtr<IUnknown> wanted;
    item->QueryInterface(kp::iidOf<IUnknown>(), wanted.putVoid());
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> other;
        // An item that cannot be fetched is skipped, and the search goes on with the next.
        if (FAILED(items->Item(KpVariant::fromI4(int32_t(i)), other.put())) || !other) continue;
        kp::ComPtr<IUnknown> identity;
        other->QueryInterface(kp::iidOf<IUnknown>(), identity.putVoid());
        // The null test keeps two failed queries from counting as a match.
        if (identity && identity.get() == wanted.get()) return true;
    }
    return false;
}
} // namespace

IKpPrimitiveItem* CommandFrame::toolbarItem() {
    if (!m_toolbarItem) return nullptr;
    // The item may have left the slide (undo, a peer, another slide): the
    // bars then act on nothing rather than on an item no one shows.
    IKpPresentation* current = currentPresentation();
    // The second lesson counts only with two boards; an item on the active slide of either lesson
    // is kept.
    IKpPresentation* aid = dualBoard() ? aidPresentation() : nullptr;
    // Dropping is final: returning to the item's slide does not bring it back until setToolbarItem
    // is called again.
    if (!onActiveSlide(current, m_toolbarItem.get()) && !(aid && onActiveSlide(aid, m_toolbarItem.get())))
        m_toolbarItem.reset();
    // The pointer is borrowed from m_toolbarItem, and a later call here or to setToolbarItem may
    // release it. A caller that keeps it longer needs its own reference.
    return m_toolbarItem.get();
}

} // namespace kp::frame
