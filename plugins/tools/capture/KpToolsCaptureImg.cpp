/*
 * Drives a screen capture from the tool's dialog to the written picture. A capture button hides
 * the dialog, timers give the windows time to disappear, and the screen is then grabbed through
 * replaceable functions. A whole-screen picture is saved at once, while the other two kinds open
 * an overlay that shows the frozen screen and hands back the part marked on it. Each picture is
 * written to the capture folder first, then imported or copied as the shared settings say.
 * finishCapture has to close each run, since it brings the windows back and allows the next
 * capture.
 */
#include "plugins/tools/capture/KpToolsCaptureImg.h"

#include "platform/win/KpScreenCapture.h"
#include "platform/ui/KpUiWidgets.h"

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/capture/KpCapturePicture.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "plugins/tools/shell/KpToolStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(gizmarkLog)

namespace kp::gizmark {

namespace {

// Each id serves as the text id for ToolString, as the control's object name and as the command
// passed to onCaptureCommand, so a changed number affects all three.
constexpr int kScreen = 10301, kRegion = 10302, kIrregular = 10303, kWriting = 10304, kSave = 10305, kImport = 10306,
              kImportAndSave = 10307;
constexpr int kOk = 1, kCancel = 2;
constexpr LONG kDesktopState = 35334;

// The frame answers its state as an index, in which 0 is the desktop mode;
// a frame may also answer the desktop state's own id.
bool isDesktop(LONG state) { return state == 0 || state == kDesktopState; }
constexpr uint32_t IDS_CAPTURE_UNAVAILABLE = 11801, IDS_CAPTURE_REGION_HINT = 11802, IDS_CAPTURE_OUTLINE_HINT = 11803;

// A null image is the answer for failure; startCapture then ends the run and shows a notice.
QImage grabWithQt() {
    // No client may read the screen on Wayland.
    if (QGuiApplication::platformName() == u"wayland") return {};
    return kp::win::currentScreenCapture().grabPrimaryScreen();
}

// Blocks in a nested event loop until the user decides. An empty answer means cancelled, and the
// caller then makes no copy.
QString askSaveName(QWidget* owner, const QString& name) {
    QFileDialog dialog(owner ? owner : QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Image Files(*.png)"));
    // The proposed name arrives without its extension, so the suffix is supplied here.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(name);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
}

// Returns at once, because open() does not wait for an answer. The box therefore lives on the heap
// and deletes itself when closed.
void showNotice(QWidget* owner, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, ToolString(118), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Turns a missing application and a failed call into the same empty pointer, so callers need only
// one test.
kp::ComPtr<IKpMainFrame> frameOf(IKpApplication* application) {
    kp::ComPtr<IKpMainFrame> frame;
    if (!application || FAILED(application->get_MainFrame(frame.put()))) frame.reset();
    return frame;
}

kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> p;
    if (!application || FAILED(application->get_Presentation(p.put()))) p.reset();
    return p;
}

} // namespace

// One object for the whole process, so the choices outlive the dialog when SetLocaleID deletes and
// rebuilds it.
CaptureSettings& captureSettings() {
    static CaptureSettings settings;
    return settings;
}

// The steps that depend on the screen, the clock or the user, kept replaceable. The waits are not
// listed here and take their values from the type's definition. Users of these functions test for
// an empty one before calling it.
CaptureSeams& captureSeams() {
    static CaptureSeams seams{&grabWithQt, &QDateTime::currentDateTime, &askSaveName, &showNotice};
    return seams;
}

// Assigns the whole object, so changed waits are reset together with the functions.
void resetCaptureSeams() { captureSeams() = CaptureSeams{&grabWithQt, &QDateTime::currentDateTime, &askSaveName, &showNotice}; }

// The overlay.

KpCaptureOverlay::KpCaptureOverlay(int mode, const QImage& screenshot, QRect screen, std::function<void(const QImage&)> done)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), m_mode(mode),
      m_screenshot(screenshot), m_done(std::move(done)) {
    setObjectName(QStringLiteral("Dialog119"));
    // The overlay has no parent to delete it, so it must delete itself once it has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    setGeometry(screen);
}

// Puts the corners in order, so a drag up or to the left works too. Both corner points belong to
// the result: a press at (10, 10) and a pointer at (30, 20) give 21 by 11 pixels.
QRect KpCaptureOverlay::band() const {
    if (!m_pressed) return {};
    return QRect(QPoint(std::min(m_press.x(), m_current.x()), std::min(m_press.y(), m_current.y())),
                 QPoint(std::max(m_press.x(), m_current.x()), std::max(m_press.y(), m_current.y())));
}

void KpCaptureOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_screenshot);
    // The frozen screen says what it is for (it looks like the live one).
    const QString hint = ToolString(m_mode == 1 ? IDS_CAPTURE_REGION_HINT : IDS_CAPTURE_OUTLINE_HINT);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The added size leaves 16 pixels at the left and right of the centred text and 8 above and
    // below.
    const QRect text(QPoint(0, 0), metrics.size(0, hint) + QSize(32, 16));
    const QRect hintBox = text.translated((width() - text.width()) / 2, 24);
    if (m_mode == 1 && m_pressed) {
        // The rest of the screen shaded, the rectangle in a light frame.
        const QRect r = band();
        QRegion shade(rect());
        shade -= QRegion(r);
        // The clip must apply to the shading alone; left in place, it could cut parts of the
        // frames that fall inside the band.
        painter.save();
        painter.setClipRegion(shade);
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
        painter.restore();
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.drawRect(r.adjusted(-2, -2, 1, 1));
        painter.setPen(QPen(QColor(255, 255, 255), 2));
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    // The hint gives way when the band comes within 4 pixels of it, so it does not cover what is
    // being marked. Before a press the empty band grows only to a small square in the corner,
    // ending at pixel 3, while the hint starts at 24 and is therefore drawn.
    if (!hintBox.intersects(band().adjusted(-4, -4, 4, 4))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 30, 200));
        painter.drawRoundedRect(hintBox, 6, 6);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(hintBox, Qt::AlignCenter, hint);
    }
    if (!m_pressed || m_mode == 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_points.size() > 1) {
        // The closing line, 6 pixels short of the pointer, then the stroke.
        const QPointF first = m_points.first(), last = m_points.last();
        const QPointF d = first - last;
        const double length = std::hypot(d.x(), d.y());
        // With the pointer back on the first point the length is 0, and the division below must
        // not happen.
        if (length >= 1) {
            painter.setPen(QPen(QColor(255, 96, 96), 1));
            // From a first point (0, 0) to a pointer at (30, 40) the length is 50, so the line
            // ends at (26.4, 35.2), 6 pixels before the pointer.
            painter.drawLine(first, last + d * (6 / length));
        }
        painter.setPen(QPen(QColor(0xFF, 0, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygon(QList<QPoint>(m_points)));
    }
}

void KpCaptureOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ends without a picture.
        m_done = nullptr;
        // Rejecting still emits finished, which the tool connects to finishCapture, so the windows
        // return although nothing is saved.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KpCaptureOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pointerPress(event->position().toPoint());
}
void KpCaptureOverlay::mouseMoveEvent(QMouseEvent* event) { pointerMove(event->position().toPoint()); }
void KpCaptureOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pointerRelease(event->position().toPoint());
}

// Once a release has been taken the overlay accepts no new press, since the save dialog may still
// be running its own event loop from within pointerRelease.
void KpCaptureOverlay::pointerPress(QPoint p) {
    if (m_released) return;
    m_pressed = true;
    m_press = m_current = p;
    if (m_mode == 2) m_points = {p};
    update();
}

// Moves also arrive without a button held, so they count only between press and release. Repeated
// points may be added here; ComposeFreeFormCapture drops them.
void KpCaptureOverlay::pointerMove(QPoint p) {
    if (!m_pressed || m_released) return;
    m_current = p;
    if (m_mode == 2) m_points << p;
    update();
}

// Makes the picture, hands it over and closes the overlay. A press at (100, 50) released at (102,
// 53) spans 2 by 3 pixels, which CutCaptureRegion answers with a null image: nothing is saved, yet
// the overlay still closes and the capture ends normally.
void KpCaptureOverlay::pointerRelease(QPoint p) {
    if (!m_pressed || m_released) return; // a release without a press
    m_released = true;
    QImage picture;
    if (m_mode == 1) {
        picture = CutCaptureRegion(m_screenshot, m_press, p);
    } else {
        m_points << p;
        picture = ComposeFreeFormCapture(m_screenshot, m_points);
    }
    m_pressed = false;
    // Moved out of the member before the call, so the callback can run only once.
    std::function<void(const QImage&)> done = std::move(m_done);
    m_done = nullptr;
    // Must come before accept(): the overlay is the owner of the save dialog opened in here, and
    // finishing would bring the application's windows back too early.
    if (done && !picture.isNull()) done(picture);
    accept();
}

// The tool.

const kp::DispatchTable<CKpToolsCaptureImg>& CKpToolsCaptureImg::dispatchTable() {
    static const kp::DispatchTable<CKpToolsCaptureImg> table;
    return table;
}

// Looks a control up by its decimal id as object name. Null when there is no dialog or no such
// control, which callers must test.
QAbstractButton* CKpToolsCaptureImg::control(int id) const {
    QDialog* d = dialog();
    return d ? d->findChild<QAbstractButton*>(QString::number(id)) : nullptr;
}

void CKpToolsCaptureImg::buildDialog(QWidget* owner) {
    auto* d = new QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d->setObjectName(QStringLiteral("Dialog118"));
    d->setWindowTitle(ToolString(118));
    auto* grid = new QGridLayout(d);
    auto button = [&](int id, int row) {
        auto* b = new QPushButton(ToolString(uint32_t(id)), d);
        b->setObjectName(QString::number(id));
        // Otherwise Enter in the dialog could start a capture.
        b->setAutoDefault(false);
        grid->addWidget(b, row, 0);
        QObject::connect(b, &QPushButton::clicked, d, [this, id] { onCaptureCommand(id); });
    };
    button(kScreen, 0);
    button(kRegion, 1);
    button(kIrregular, 2);
    auto* writing = new QCheckBox(ToolString(kWriting), d);
    writing->setObjectName(QString::number(kWriting));
    grid->addWidget(writing, 0, 1);
    // Connected to clicked, not toggled, so that setChecked in loadSettings and restrictToSave
    // does not come back as a user's command.
    QObject::connect(writing, &QCheckBox::clicked, d, [this] { onCaptureCommand(kWriting); });
    int row = 1;
    // These share one parent, so Qt keeps them exclusive without a button group.
    for (int id : {kImport, kSave, kImportAndSave}) {
        auto* r = new QRadioButton(ToolString(uint32_t(id)), d);
        r->setObjectName(QString::number(id));
        grid->addWidget(r, row++, 1);
        QObject::connect(r, &QRadioButton::clicked, d, [this, id] { onCaptureCommand(id); });
    }
    // Closing the dialog by its title bar or with Escape arrives here, so m_state is set to hidden
    // as well.
    QObject::connect(d, &QDialog::rejected, d, [this] { onCaptureCommand(kCancel); });
    d->adjustSize();
    m_window = d;
}

// Builds the dialog only if there is none; a later call moves the existing one and reloads its
// settings. Without a main frame the folder and the controls stay as they were, and the answer is
// still S_OK.
HRESULT CKpToolsCaptureImg::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_parent = parentWindow;
    QWidget* owner = findWindowWidget(parentWindow);
    // The handle may belong to a child widget, and the dialog should be owned by its top-level
    // window.
    if (owner) owner = owner->window();
    if (!m_window) buildDialog(owner);
    QDialog* d = dialog();
    // Centred in the reset range, its origin included.
    const QRect range = m_resetRange;
    // A range of 1920 by 1080 at (0, 0) and a dialog of 300 by 200 give the position (810, 440).
    d->move(range.x() + (range.width() - d->width()) / 2, range.y() + (range.height() - d->height()) / 2);
    if (nShow != 0) d->show();
    if (kp::ComPtr<IKpMainFrame> frame = frameOf(moduleApplication().get())) {
        QString folder;
        // A failed call keeps the folder known from before.
        if (SUCCEEDED(frame->GetDiverseInfo(5, &folder))) m_folder = folder;
        loadSettings();
    }
    return S_OK;
}

void CKpToolsCaptureImg::loadSettings() {
    const CaptureSettings& s = captureSettings();
    if (QAbstractButton* w = control(kWriting)) {
        w->setChecked(s.writingContent);
        w->setEnabled(true);
    }
    // A destination that is neither Import nor Save is shown as both together.
    const int checked = s.destination == CaptureDestination::Import ? kImport
                        : s.destination == CaptureDestination::Save ? kSave
                                                                    : kImportAndSave;
    if (QAbstractButton* r = control(checked)) r->setChecked(true);
}

// Overwrites the shared settings instead of setting them aside, so Save remains selected after
// ShowTool enables the controls again.
void CKpToolsCaptureImg::restrictToSave() {
    // Only saving to a file of the user's choice remains while the main window is hidden.
    captureSettings().writingContent = false;
    captureSettings().destination = CaptureDestination::Save;
    if (QAbstractButton* w = control(kWriting)) {
        w->setChecked(false);
        w->setEnabled(false);
    }
    for (int id : {kImport, kSave, kImportAndSave}) {
        if (QAbstractButton* r = control(id)) {
            // Checking Save is what clears the button chosen before, as Qt does not let the
            // checked button of an exclusive set be unchecked directly.
            r->setChecked(id == kSave);
            r->setEnabled(false);
        }
    }
}

// The base class decides first; on failure, S_FALSE or hiding, its answer is passed on and the
// controls are left alone. Otherwise the controls follow the parent window's visibility at this
// moment.
HRESULT CKpToolsCaptureImg::ShowTool(LONG nShow) {
    const HRESULT hr = IKpToolsImpl<CKpToolsCaptureImg, IKpToolsCaptureImg>::ShowTool(nShow);
    if (FAILED(hr) || hr == S_FALSE || nShow == 0) return hr;
    // A parent this program does not know counts as shown.
    const QWidget* parent = findWindowWidget(m_parent);
    if (!parent || parent->window()->isVisible()) {
        for (int id : {kWriting, kImport, kSave, kImportAndSave})
            if (QAbstractButton* c = control(id)) c->setEnabled(true);
    } else {
        restrictToSave();
    }
    return hr;
}

HRESULT CKpToolsCaptureImg::SetLocaleID(ULONG lcid) {
    IKpToolsImpl<CKpToolsCaptureImg, IKpToolsCaptureImg>::SetLocaleID(lcid);
    // The first call finds m_lcid at 0 and only records the language. A rebuild needs a different,
    // already recorded language and an existing dialog.
    if (m_lcid != 0 && m_lcid != lcid && m_window) {
        // The dialog again in the new language, hidden, with the settings loaded.
        delete m_window.data();
        // CreateTool builds a dialog only when m_window is empty, so the old one has to be deleted
        // first.
        CreateTool(m_parent, 0, nullptr);
        m_state = ToolsState_Hide;
    }
    m_lcid = lcid;
    return S_OK;
}

HRESULT CKpToolsCaptureImg::GetCapturedBitmap(LONG*) { return S_OK; }

// Answers -1 when there is no frame or the call fails. isDesktop(-1) is false, so an unknown state
// is treated as normal mode: the main window is put aside and pictures are imported.
LONG CKpToolsCaptureImg::uiState() const {
    // A frame without these states (the young pupils' one) leaves the value as it is: no state.
    LONG state = -1;
    kp::ComPtr<IKpMainFrame> frame = frameOf(moduleApplication().get());
    if (!frame || FAILED(frame->get_UIState(&state))) state = -1;
    return state;
}

void CKpToolsCaptureImg::onCaptureCommand(int id) {
    // Handled before the application is looked up, so the dialog can be closed even without one.
    if (id == kOk || id == kCancel) {
        if (QDialog* d = dialog()) d->hide();
        m_state = ToolsState_Hide;
        return;
    }
    IKpApplication* application = moduleApplication().get();
    // This also drops clicks on the settings, not only the capture buttons.
    if (!presentationOf(application) || !frameOf(application)) return; // nothing to capture for
    CaptureSettings& s = captureSettings();
    switch (id) {
    case kWriting:
        if (QAbstractButton* w = control(kWriting)) s.writingContent = w->isChecked();
        return;
    case kImport: s.destination = CaptureDestination::Import; return;
    case kSave: s.destination = CaptureDestination::Save; return;
    case kImportAndSave: s.destination = CaptureDestination::ImportAndSave; return;
    case kScreen:
    case kRegion:
    case kIrregular: startCapture(id); return;
    default: return;
    }
}

void CKpToolsCaptureImg::afterWait(int ms, std::function<void()> then) {
    // A timer, not a sleep: the hidden windows repaint away meanwhile.
    QTimer::singleShot(std::max(ms, 0), dialog(), std::move(then));
}

// Runs in two timed steps: after the first wait the main window is put aside or kept, and after
// the second the screen is grabbed. The function itself returns before either happens.
void CKpToolsCaptureImg::startCapture(int kind) {
    QDialog* d = dialog();
    if (!d || m_capturing) return;
    // Blocks another start until finishCapture clears it.
    m_capturing = true;
    // Taken before hiding, so finishCapture can put the dialog back where the user had it.
    m_dialogPlace = d->geometry();
    d->hide();
    // Copied once and passed along by value, so both the window's visibility and the length of the
    // second wait follow the same choice.
    const bool writing = captureSettings().writingContent;
    afterWait(captureSeams().firstWait, [this, kind, writing] {
        showApplicationWindow(writing);
        const CaptureSeams& seams = captureSeams();
        // With the application's content wanted in the picture nothing more has to disappear, so
        // the second wait is 0.
        const int more = writing ? 0 : kind == kScreen ? seams.hiddenWait : seams.overlayWait;
        afterWait(more, [this, kind] {
            const QImage screen = captureSeams().grabScreen ? captureSeams().grabScreen() : QImage();
            if (screen.isNull()) {
                qCInfo(gizmarkLog) << "screen capture: no picture of the screen";
                // Comes before the notice, so the dialog that owns the notice is visible again.
                finishCapture();
                if (captureSeams().notice) captureSeams().notice(dialog(), ToolString(IDS_CAPTURE_UNAVAILABLE));
                return;
            }
            if (kind == kScreen) {
                m_lastScreen = screen;
                // No overlay exists for the whole screen, so the save dialog falls back to the
                // active window as its owner. The windows return only after it has closed.
                saveCapturedPicture(screen, nullptr);
                finishCapture();
                return;
            }
            // If the screen's area is not valid, the overlay takes the screenshot's size at the
            // origin.
            const QRect area = kp::win::currentScreenInfo().primaryScreen();
            auto* overlay = new KpCaptureOverlay(kind == kRegion ? 1 : 2, screen,
                                                 area.isValid() ? area : QRect(QPoint(0, 0), screen.size()),
                                                 [this](const QImage& picture) { saveCapturedPicture(picture, m_overlay); });
            // The callback reads m_overlay only when it runs, after a pointer release, so setting
            // it here is early enough.
            m_overlay = overlay;
            // finished follows both accept() and reject(), so one connection covers a taken
            // picture and a cancelled one.
            QObject::connect(overlay, &QDialog::finished, dialog(), [this] { finishCapture(); });
            overlay->show();
            overlay->activateWindow();
        });
    });
}

void CKpToolsCaptureImg::finishCapture() {
    m_capturing = false;
    // Asks for the window to be shown even if it was never put aside, so callers need not remember
    // which case they had.
    showApplicationWindow(true);
    if (QDialog* d = dialog()) {
        if (m_dialogPlace.isValid()) d->setGeometry(m_dialogPlace);
        d->show();
    }
}

// Both hides and restores, and gives up quietly when the presentation or its root window cannot be
// found. In the desktop state neither direction does anything, which keeps the two calls of one
// capture consistent.
void CKpToolsCaptureImg::showApplicationWindow(bool show) {
    if (const LONG state = uiState(); isDesktop(state)) {
        qCInfo(gizmarkLog) << "screen capture: the frame answers the desktop state" << state
                           << "- the main window stays as it is";
        return; // the main window stays as it is
    }
    kp::ComPtr<IKpPresentation> p = presentationOf(moduleApplication().get());
    LONG root = 0;
    if (!p || FAILED(p->get_RootWnd(&root))) return;
    QWidget* window = findWindowWidget(root);
    if (window) window = window->window();
    if (!window) {
        qCDebug(gizmarkLog) << "screen capture: the main window" << root << "is no window of this program";
        return;
    }
    // The window's own tool windows go and come with it (not this dialog).
    kp::ui::putWindowAside(window, !show, dialog());
}

// False only for a null picture; a file that could not be written or copied still answers true and
// shows up in the log.
bool CKpToolsCaptureImg::saveCapturedPicture(const QImage& picture, QWidget* owner) {
    if (picture.isNull()) return false;
    const QDateTime when = captureSeams().now ? captureSeams().now() : QDateTime::currentDateTime();
    const QString path = WriteCapturePicture(picture, m_folder, when);
    if (path.isEmpty()) return true; // not written: no import, no save dialog (logged)
    m_lastPicture = path;
    const CaptureDestination destination = captureSettings().destination;
    // The lowest bit of the value stands for importing, so the numbering of CaptureDestination
    // matters here. Importing comes before the save dialog and therefore happens even if the user
    // cancels that.
    if (int(destination) & 1) importPicture(path);
    if (destination == CaptureDestination::Save || destination == CaptureDestination::ImportAndSave) {
        const QString chosen = captureSeams().saveAs ? captureSeams().saveAs(owner, QFileInfo(path).completeBaseName()) : QString();
        // Choosing the capture file itself needs no copy, and going on would remove the picture
        // just written.
        if (!chosen.isEmpty() && chosen != path) {
            // Replacing what is there; a copy that fails keeps the old file.
            const QString part = chosen + QStringLiteral(".part");
            // QFile::copy does not overwrite, so a part file left from an earlier attempt would
            // make it fail.
            QFile::remove(part);
            // The tests stop at the first failure, so the old file is removed only after a full
            // copy stands beside it. It has to go before the rename, because QFile::rename does
            // not replace an existing file.
            if (!QFile::copy(path, part) || (QFile::exists(chosen) && !QFile::remove(chosen)) || !QFile::rename(part, chosen)) {
                QFile::remove(part);
                qCInfo(gizmarkLog).noquote() << "screen capture: no copy at" << chosen;
            }
        }
    }
    return true;
}

// Hands over the file's path, not the image, so the picture must already be written when this is
// called.
void CKpToolsCaptureImg::importPicture(const QString& path) {
    if (isDesktop(uiState())) return; // on the desktop nothing is placed
    kp::ComPtr<IKpPresentation> p = presentationOf(moduleApplication().get());
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    modules->ProcessSwitchModule(10, 0, KpVariant(path), -1);
}

} // namespace kp::gizmark
