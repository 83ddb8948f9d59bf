/*
 * Shows one file at a time in a tool dialog whose stack holds an empty page and pages for video,
 * pictures, text and PDF. The dialog's buttons go to command; open clears the last file, chooses
 * the page by the file's extension and loads it. Office documents are first turned into a PDF in a
 * temporary folder, and a callback shows it if the same file is still open. Media opens in the
 * background, so a timer polls it until it has opened or failed. A change of locale rebuilds the
 * dialog and drops the open file.
 */
#include "plugins/tools/panels/KpToolsViewer.h"

#include "helpers/KpHelperPath.h"
#include "helpers/metafile/KpMetafile.h"
#include "helpers/office/KpLibreOffice.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "plugins/tools/shell/KpToolStrings.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QVideoWidget>

namespace kp::gizmark {

namespace {

Q_LOGGING_CATEGORY(viewerLog, "kp.gizmark.viewer")

constexpr int kPageEmpty = 0, kPageVideo = 1, kPagePicture = 2, kPageText = 3, kPagePdf = 4;
// At most 8388608 bytes of a text file are read; a longer file shows its beginning only.
constexpr qsizetype kTextLimit = 8 * 1024 * 1024;

// Sets the message for a missing player only. askForFile uses the file entry when there is one and
// otherwise opens a dialog of its own.
ViewerDialogs defaultViewerDialogs() {
    ViewerDialogs d;
    d.noPlayer = [](QWidget* owner, const QString& text) {
        QMessageBox::critical(owner, QStringLiteral("WMPlayer"), text);
    };
    return d;
}

// A text view that fetches nothing: the text is set as plain text, and any
// resource it might ask for is refused.
class KpLocalTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// A picture file as the viewer shows it: no larger than `area`, smaller
// pictures at their own size; metafiles drawn from their SVG on white.
QImage readPicture(const QString& path, const QString& ext, QSize area) {
    QImage image;
    if (ext == u"wmf" || ext == u"emf") {
        QFile file(path);
        // The size is checked before readAll, so an oversized metafile is never read into memory.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kp::kMaxMetafileBytes) return {};
        const QByteArray bytes = file.readAll();
        const std::optional<QByteArray> svg = ext == u"wmf" ? kp::WmfToSvg(bytes) : kp::EmfToSvg(bytes);
        if (!svg) return {};
        QSvgRenderer renderer(*svg);
        const QSize own = renderer.defaultSize();
        if (!renderer.isValid() || own.isEmpty()) return {};
        // A drawing of 2000 x 1000 in an area of 800 x 600 becomes 800 x 400. The lower bounds of
        // one pixel keep the image from being empty: 3000 x 1 would scale to 800 x 0 and is drawn
        // as 800 x 1.
        const QSize size = own.width() > area.width() || own.height() > area.height()
                               ? own.scaled(area.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                               : own;
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        return image;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the size compared below is that of the
    // upright picture.
    reader.setAutoTransform(true);
    image = reader.read();
    if (image.isNull()) return {};
    return image.width() > area.width() || image.height() > area.height()
               ? image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)
               : image;
}

} // namespace

// Goes by the extension alone, in lower case, and never opens the file; content that does not
// match its extension shows up as a load failure in open.
ViewerTarget ViewerTargetOf(const QString& path) {
    static const QStringList media{u"avi"_qs, u"mpg"_qs, u"mov"_qs, u"mpeg"_qs, u"wmv"_qs, u"asf"_qs,
                                   u"dat"_qs, u"vob"_qs, u"mp4"_qs, u"flv"_qs, u"rm"_qs,  u"rmvb"_qs,
                                   u"mkv"_qs, u"mp3"_qs, u"wav"_qs, u"wma"_qs, u"mid"_qs};
    const QString ext = KpHelperPath::GetExtension(path).toLower();
    if (media.contains(ext)) return ViewerTarget::Player;
    if (ext == u"txt") return ViewerTarget::Text;
    if (ext == u"pdf") return ViewerTarget::Pdf;
    static const QStringList office{u"ppt"_qs, u"pptx"_qs, u"doc"_qs, u"docx"_qs, u"xls"_qs, u"xlsx"_qs};
    if (office.contains(ext)) return ViewerTarget::Office;
    // Metafiles are accepted without asking Qt for a reader, because readPicture converts them to
    // SVG itself.
    if (ext == u"emf" || ext == u"wmf") return ViewerTarget::Picture;
    static const QStringList pictures{u"jpg"_qs, u"jpeg"_qs, u"bmp"_qs, u"gif"_qs, u"png"_qs};
    // Qt reads some picture formats through plugins, so a listed extension counts only if this
    // installation can decode it.
    if (pictures.contains(ext) && QImageReader::supportedImageFormats().contains(ext.toLatin1()))
        return ViewerTarget::Picture;
    return ViewerTarget::Unsupported;
}

QString ViewerFileFilter() {
    return QStringLiteral(
        "All Support Files  (*.wmv *.avi *.mov *.mpeg *.mpg *.dat *.rm *.rmvb *.asf *.mp4 *.flv *.mkv *.vob *.swf *.mp3 "
        "*.wav *.wma *.mid *.ra *.jpg *.jpeg *.bmp *.gif *.png *.emf *.wmf *.txt *.ppt *.doc *.xls *.pptx *.xlsx);;"
        "Video Files (*.wmv;*.avi;*.mov;*.mpeg;*.mpg;*.dat;*.rm;*.rmvb;*.asf;*.mp4;*.flv;*.mkv;*.vob;*.swf) (*.wmv *.avi "
        "*.mov *.mpeg *.mpg *.dat *.rm *.rmvb *.asf *.mp4 *.flv *.mkv *.vob *.swf);;"
        "Audio Files (*.mp3;*.wav;*.wma;*.mid;*.ra) (*.mp3 *.wav *.wma *.mid *.ra);;"
        "Image Files (*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.emf;*.wmf) (*.jpg *.jpeg *.bmp *.gif *.png *.emf *.wmf);;"
        "MS Office Files (*.ppt;*.doc;*.xls;*.pptx;*.xlsx;*.txt) (*.ppt *.doc *.xls *.pptx *.xlsx *.txt);;"
        // The documents this viewer shows beyond the five lists above.
        "Documents (*.pdf;*.docx) (*.pdf *.docx)");
}

ViewerDialogs& viewerDialogs() {
    // One shared set, handed out by reference so that callers can replace single entries;
    // resetViewerDialogs puts the defaults back.
    static ViewerDialogs d = defaultViewerDialogs();
    return d;
}

void resetViewerDialogs() { viewerDialogs() = defaultViewerDialogs(); }

std::function<bool()>& CKpToolsViewer::playerAvailable() {
    // Returned by reference so that the test can be replaced. The dialog's constructor asks it
    // once, so a replacement affects only dialogs built afterwards.
    static std::function<bool()> available = [] {
        QMediaPlayer probe;
        return probe.isAvailable();
    };
    return available;
}

// ---- the dialog ----

KpViewerDialog::KpViewerDialog(QWidget* owner, CKpToolsViewer& viewer)
    : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), m_viewer(viewer) {
    setObjectName(QStringLiteral("Dialog211"));
    setWindowTitle(QString());
    setModal(false);
    const struct { int32_t id; int x, width; } buttons[] = {
        {ID_VIEWER_OPEN, 7, 47},     {ID_VIEWER_CLOSE, 58, 47},   {ID_VIEWER_MAXIMIZE, 108, 37},
        {ID_VIEWER_MINIMIZE, 148, 38}, {ID_VIEWER_RESTORE, 189, 40}, {ID_VIEWER_EXIT, 232, 38},
    };
    // Dialog units are about 1.5 pixels across; a button is never narrower
    // than its text, and the row keeps its gaps.
    int x = int(buttons[0].x * 1.5);
    for (const auto& b : buttons) {
        auto* button = new QPushButton(ToolString(uint32_t(b.id)), this);
        // button finds the buttons again by this name, and buttonsWidth depends on that.
        button->setObjectName(QStringLiteral("ctl_%1").arg(b.id));
        // Push buttons in a QDialog are auto-default unless told otherwise, and the Enter key
        // would then press one of them.
        button->setAutoDefault(false);
        // A width of 47 units gives 70 pixels; a text 60 pixels wide needs 76 with its padding, so
        // 76 is used and the buttons after it move right.
        const int width = std::max(int(b.width * 1.5), button->fontMetrics().horizontalAdvance(button->text()) + 16);
        button->setGeometry(x, 11, width, 23);
        x += width + 5;
        const int32_t id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { m_viewer.command(id); });
    }
    m_stack = new QStackedWidget(this);
    // The pages must be added in the order of the kPage constants, since setCurrentIndex is called
    // with those numbers: empty, video, picture, text, PDF.
    m_stack->addWidget(new QWidget(m_stack));
    m_video = new QVideoWidget(m_stack);
    m_stack->addWidget(m_video);
    m_picture = new QLabel(m_stack);
    m_picture->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_picture);
    m_text = new KpLocalTextBrowser(m_stack);
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    m_stack->addWidget(m_text);
    m_document = new QPdfDocument(this);
    m_pdf = new QPdfView(m_stack);
    m_pdf->setObjectName(QStringLiteral("ViewerPdf"));
    m_pdf->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdf->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdf->setDocument(m_document);
    m_stack->addWidget(m_pdf);
    // Without a usable backend no player is made. player() is then null, which build takes as the
    // sign that media cannot be played.
    if (CKpToolsViewer::playerAvailable()()) {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_video);
    }
    layoutArea();
}

QPushButton* KpViewerDialog::button(int32_t id) const {
    return findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id));
}

int KpViewerDialog::buttonsWidth() const {
    int width = 0;
    // Relies on the button ids lying between OPEN and EXIT; an id in that range without a button
    // is skipped. The gaps between the buttons are not in the sum.
    for (int32_t id = ID_VIEWER_OPEN; id <= ID_VIEWER_EXIT; ++id)
        if (QPushButton* b = button(id)) width += b->width();
    return width;
}

void KpViewerDialog::layoutArea() {
    // The area starts below the button row, which ends at 34, and leaves 10 pixels at the sides
    // and the bottom: a dialog of 600 x 450 gives 580 x 390. The test for null covers a resize
    // before the stack exists.
    if (m_stack) m_stack->setGeometry(10, 50, std::max(0, width() - 20), std::max(0, height() - 60));
}

void KpViewerDialog::resizeEvent(QResizeEvent*) {
    // Up to 6 pixels below the minimum are tolerated. When both sides are too small only the width
    // is corrected here, and the resize event this causes then corrects the height.
    const bool narrow = width() < m_minimum.width() - 6, low = height() < m_minimum.height() - 6;
    if (narrow) resize(m_minimum.width(), height());
    else if (low) resize(width(), m_minimum.height());
    layoutArea();
}

void KpViewerDialog::pointerPress(QPoint screen) {
    m_press = m_last = screen;
    m_dragging = true;
}

void KpViewerDialog::pointerMove(QPoint screen) {
    if (!m_dragging) return;
    const QPoint d = screen - m_last;
    // Steps are measured on the screen: the dialog moves under the pointer.
    if (screen == m_last || std::hypot(double(d.x()), double(d.y())) < 5.0) return;
    move(pos() + d);
    m_last = screen;
}

void KpViewerDialog::pointerRelease() { m_dragging = false; }

void KpViewerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_viewer.command(0); // a click on the viewer dismisses the error box
    grabMouse();
    pointerPress(event->globalPosition().toPoint());
}

void KpViewerDialog::mouseMoveEvent(QMouseEvent* event) { pointerMove(event->globalPosition().toPoint()); }

void KpViewerDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    pointerRelease();
}

// ---- the viewer ----

const kp::DispatchTable<CKpToolsViewer>& CKpToolsViewer::dispatchTable() {
    static const kp::DispatchTable<CKpToolsViewer> table;
    return table;
}

CKpToolsViewer::CKpToolsViewer() {
    m_mediaTimer.setInterval(1000);
    // Media is loaded in the background, so checkMedia looks once a second at what became of it.
    QObject::connect(&m_mediaTimer, &QTimer::timeout, [this] { checkMedia(); });
}

CKpToolsViewer::~CKpToolsViewer() {
    m_mediaTimer.stop();
    // The conversion goes before the dialog, because its callback uses this viewer and the
    // dialog's pages.
    m_conversion.reset();
    teardown();
}

int& CKpToolsViewer::conversionLimitMs() {
    // Two minutes, returned by reference so that it can be changed; startConversion reads it at
    // each start.
    static int limit = 120000;
    return limit;
}

bool CKpToolsViewer::converting() const { return m_conversion && m_conversion->running(); }

qint64 CKpToolsViewer::conversionProcess() const { return m_conversion ? m_conversion->processId() : 0; }

KpViewerDialog* CKpToolsViewer::dialog() const { return static_cast<KpViewerDialog*>(m_window.data()); }

QMediaPlayer* CKpToolsViewer::player() const { return dialog() ? dialog()->player() : nullptr; }

QRect CKpToolsViewer::centred() const {
    // Centred on the range, its origin included.
    const QRect range = m_resetRange.translated(m_origin);
    // In a range of 1920 x 1080 at the origin the dialog stands at (660, 315).
    return QRect(range.x() + (range.width() - 600) / 2, range.y() + (range.height() - 450) / 2, 600, 450);
}

// Makes a fresh dialog with no file open. Callers make sure that no old window is left, and then
// place and show the new one themselves.
void CKpToolsViewer::build(QWidget* owner) {
    m_rebuilt = false;
    m_noPlayer = false;
    auto* d = new KpViewerDialog(owner, *this);
    m_window = d;
    ++m_builds;
    m_file.clear();
    m_shown = ViewerTarget::Unsupported;
    if (!d->player()) {
        qCInfo(viewerLog) << "viewer: no media backend; videos and sound cannot be played";
        m_noPlayer = true;
    }
    // With six buttons, the left margin of 10 and five gaps of 5 take 35 of the 50 pixels, which
    // leaves 15 to the right of the last button.
    m_minimum = QSize(50 + d->buttonsWidth(), 50);
    d->setMinimum(m_minimum);
}

void CKpToolsViewer::teardown() {
    if (m_conversion) m_conversion->cancel();
    dismissErrorBox();
    // Widgets may not be destroyed once the application object is gone, so then only the pointer
    // is cleared.
    if (QCoreApplication::instance()) delete m_window.data();
    m_window = nullptr;
}

HRESULT CKpToolsViewer::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_parent = parentWindow;
    if (!m_window) {
        QWidget* owner = findWindowWidget(parentWindow);
        build(owner ? owner->window() : QApplication::activeWindow());
    }
    // An existing window is reused, but it is put back to the centre at its standard size on every
    // call.
    m_window->setGeometry(centred());
    if (nShow != 0) m_window->show();
    return S_OK;
}

HRESULT CKpToolsViewer::put_ToolsState(ToolsStateType state) {
    if (m_window) {
        // Changing a window flag hides a visible widget in Qt, so the window is shown again if it
        // was visible before.
        const bool visible = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible) m_window->show();
    }
    if (state == ToolsState_Hide) {
        ShowTool(0);
        m_state = ToolsState_Hide;
        return S_OK;
    }
    // A missing player refuses every state but hidden, with a message and S_FALSE, and m_state
    // stays as it was. After a rebuild for a new locale the state is accepted without the message.
    if (!m_noPlayer || m_rebuilt) {
        m_state = state;
        ShowTool(1);
        return S_OK;
    }
    viewerDialogs().noPlayer(m_window.data(), ToolString(IDS_VIEWER_NO_PLAYER));
    return S_FALSE;
}

HRESULT CKpToolsViewer::SetLocaleID(ULONG lcid) {
    m_rebuilt = false;
    IKpToolsImpl::SetLocaleID(lcid);
    // The first call only records the locale. With calls of 1033, 1033 and 2052, only the third
    // rebuilds the dialog, whose button texts are read once, in its constructor.
    if (!m_hasLocale) {
        m_hasLocale = true;
        m_locale = lcid;
        return S_OK;
    }
    if (m_locale == lcid) return S_OK;
    m_locale = lcid;
    if (m_window) {
        // The owner is read before teardown deletes the window that knows it.
        QWidget* owner = m_window->parentWidget();
        m_mediaTimer.stop();
        teardown();
        build(owner);
        m_window->setGeometry(centred());
        m_state = ToolsState_Hide;
        // Set after build, which clears the flag. The new dialog is not shown here, and the state
        // is hidden to match.
        m_rebuilt = true;
    }
    return S_OK;
}

void CKpToolsViewer::dismissErrorBox() {
    if (QCoreApplication::instance()) delete m_errorBox.window();
}

void CKpToolsViewer::command(int32_t id) {
    // Every command takes the error box away first, even an id that matches no case below, such as
    // the 0 sent by a click on the dialog.
    dismissErrorBox();
    KpViewerDialog* d = dialog();
    if (!d) return;
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    switch (id) {
    case ID_VIEWER_OPEN: askForFile(); return;
    case ID_VIEWER_CLOSE: closeFile(); return;
    // Minimize and maximize only change the geometry, not the window state, so restore can simply
    // go back to the centred rectangle.
    case ID_VIEWER_MINIMIZE: d->setGeometry(QRect(m_origin, m_minimum)); return;
    case ID_VIEWER_MAXIMIZE: d->setGeometry(QRect(m_origin, screen)); return;
    case ID_VIEWER_RESTORE: d->setGeometry(centred()); return;
    case ID_VIEWER_EXIT:
        closeFile();
        m_state = ToolsState_Hide;
        // The dialog is hidden and kept, so a later change of state can show it again without a
        // rebuild.
        d->hide();
        return;
    default: return;
    }
}

void CKpToolsViewer::askForFile() {
    if (viewerDialogs().file) {
        const QString path = viewerDialogs().file(QApplication::activeWindow(), ViewerFileFilter());
        if (!path.isEmpty()) open(path);
        return;
    }
    KpViewerDialog* d = dialog();
    if (!d) return;
    // The dialog is found by its object name. The visibility test passes over one that is closed
    // but not yet deleted.
    if (auto* asked = d->findChild<QFileDialog*>(QStringLiteral("ViewerOpenFile")); asked && asked->isVisible()) {
        asked->raise(); // one question at a time
        return;
    }
    // Not a nested event loop: the board keeps repainting, and the viewer
    // (or its dialog) may go while the question is open.
    auto* files = new QFileDialog(d, QString(), QString(), ViewerFileFilter());
    files->setObjectName(QStringLiteral("ViewerOpenFile"));
    files->setAttribute(Qt::WA_DeleteOnClose);
    files->setFileMode(QFileDialog::ExistingFile);
    files->setOptions(QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    // The connection has the viewer dialog as its context, so it ends with that dialog and cannot
    // call open after it is gone.
    QObject::connect(files, &QDialog::accepted, d, [this, files] {
        const QStringList chosen = files->selectedFiles();
        if (!chosen.isEmpty() && !chosen.first().isEmpty()) open(chosen.first());
    });
    files->open();
}

void CKpToolsViewer::closeFile() {
    // The conversion is cancelled before its folder is dropped, because its output goes there.
    if (m_conversion) m_conversion->cancel();
    m_converted.reset();
    if (KpViewerDialog* d = dialog()) {
        // An empty source stops playback and lets go of the media file.
        if (d->player()) d->player()->setSource(QUrl());
        d->picture()->clear();
        d->text()->clear();
        d->document()->close();
        d->stack()->unsetCursor();
        d->stack()->setCurrentIndex(kPageEmpty);
    }
    m_mediaTimer.stop();
    m_file.clear();
    m_shown = ViewerTarget::Unsupported;
}

void CKpToolsViewer::open(const QString& path) {
    KpViewerDialog* d = dialog();
    // A path that is already current is ignored, so reloading a file takes a closeFile first.
    if (!d || path == m_file) return;
    closeFile();
    // Set before the switch, because startConversion copies m_file to recognise its own result
    // later.
    m_file = path;
    ++m_loads;
    // The path goes to the player and the readers as a file, never as an option or an address.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (ViewerTargetOf(path)) {
    case ViewerTarget::Player:
        // The page stays empty and no error box appears; the missing player is reported by
        // put_ToolsState.
        if (!d->player()) return;
        d->player()->setSource(QUrl::fromLocalFile(absolute));
        d->player()->play();
        if (!m_mediaTimer.isActive()) m_mediaTimer.start();
        d->stack()->setCurrentIndex(kPageVideo);
        m_shown = ViewerTarget::Player;
        return;
    case ViewerTarget::Picture: {
        // The picture is fitted to the size the page area has at this moment.
        const QImage image = readPicture(absolute, KpHelperPath::GetExtension(path).toLower(), d->stack()->size());
        if (image.isNull()) break;
        d->picture()->setPixmap(QPixmap::fromImage(image));
        d->stack()->setCurrentIndex(kPagePicture);
        m_shown = ViewerTarget::Picture;
        return;
    }
    case ViewerTarget::Text: {
        QFile file(absolute);
        if (!file.open(QIODevice::ReadOnly)) break;
        d->text()->setPlainText(QString::fromUtf8(file.read(kTextLimit)));
        d->stack()->setCurrentIndex(kPageText);
        m_shown = ViewerTarget::Text;
        return;
    }
    case ViewerTarget::Pdf:
        if (!showPdf(absolute)) break;
        m_shown = ViewerTarget::Pdf;
        return;
    case ViewerTarget::Office:
        if (!startConversion(absolute)) break;
        // The kind is set as soon as the conversion has started; the callback sets it back to
        // Unsupported if no pages come of it.
        m_shown = ViewerTarget::Office;
        return;
    case ViewerTarget::Unsupported: break;
    }
    cannotShow(path);
}

void CKpToolsViewer::cannotShow(const QString& path) {
    qCInfo(viewerLog).noquote() << "viewer: cannot show" << path;
    // The failure is always logged, but the box appears only while the tool is not hidden.
    if (KpViewerDialog* d = dialog(); d && m_state != ToolsState_Hide) m_errorBox.Show(d);
}

// Serves both PDF files and converted documents. A document that loads but has no pages counts as
// a failure, and the page is switched only once there is something to show.
bool CKpToolsViewer::showPdf(const QString& pdf) {
    KpViewerDialog* d = dialog();
    if (!d) return false;
    d->stack()->unsetCursor();
    if (d->document()->load(pdf) != QPdfDocument::Error::None || d->document()->pageCount() < 1) {
        qCInfo(viewerLog).noquote() << "viewer: no PDF pages in" << pdf;
        d->document()->close();
        return false;
    }
    d->stack()->setCurrentIndex(kPagePdf);
    return true;
}

bool CKpToolsViewer::startConversion(const QString& absolute) {
    KpViewerDialog* d = dialog();
    if (!d) return false;
    // The PDF goes to a folder of this file's own, removed when it closes.
    m_converted = std::make_unique<QTemporaryDir>(
        QDir(kp::win::knownFolder(kp::win::KnownFolder::Temp)).filePath(QStringLiteral("viewer-XXXXXX")));
    if (!m_converted->isValid()) {
        qCInfo(viewerLog).noquote() << "viewer: no folder for the converted document";
        m_converted.reset();
        return false;
    }
    if (!m_conversion) m_conversion = std::make_unique<kp::office::KpOfficeConversion>();
    QString why;
    // The callback holds its own copy of the path. If b.doc is opened while a.doc is being
    // converted, m_file no longer equals the copy and the result for a.doc is dropped.
    const QString file = m_file;
    const bool started = m_conversion->start(
        absolute, QStringLiteral("pdf"), m_converted->path(), conversionLimitMs(),
        [this, file](bool ok, const QString& pdf, const QString& error) {
            if (file != m_file || !dialog()) return; // another file was opened meanwhile
            if (!ok) {
                qCInfo(viewerLog).noquote() << "viewer:" << error;
            } else if (showPdf(pdf)) {
                // The folder is kept on success, since the PDF view shows the file in it;
                // closeFile removes it.
                return;
            }
            m_converted.reset();
            dialog()->stack()->unsetCursor();
            dialog()->stack()->setCurrentIndex(kPageEmpty);
            m_shown = ViewerTarget::Unsupported;
            cannotShow(file);
        },
        &why);
    // A conversion that did not start leaves no folder behind, and open then reports the file
    // through cannotShow.
    if (!started) {
        qCInfo(viewerLog).noquote() << "viewer:" << why;
        m_converted.reset();
        return false;
    }
    // The empty page with a busy pointer until the pages are there; the
    // window keeps repainting meanwhile.
    d->stack()->setCurrentIndex(kPageEmpty);
    d->stack()->setCursor(Qt::BusyCursor);
    return true;
}

// Reduces the player's condition to three numbers for checkMedia: 13 for opened, 6 for failed and
// 0 for undecided. A function in m_openState, if set, answers instead of the player.
int CKpToolsViewer::openState() const {
    if (m_openState) return m_openState();
    QMediaPlayer* p = player();
    if (!p) return 0;
    // The error is tested first, so a player with an error counts as failed even if its media
    // status says loaded.
    if (p->error() != QMediaPlayer::NoError) return 6;
    switch (p->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::BufferingMedia:
    // A clip shorter than the timer's interval may have ended before the first look, and it still
    // counts as opened.
    case QMediaPlayer::EndOfMedia: return 13;
    case QMediaPlayer::InvalidMedia: return 6;
    default: return 0;
    }
}

void CKpToolsViewer::checkMedia() {
    const int state = openState();
    if (state == 13) {
        m_mediaTimer.stop();
        return;
    }
    if (state != 6) return; // still opening: the next tick looks again
    m_mediaTimer.stop();
    // The timer is already stopped here, so a failure while the tool is hidden is dropped and not
    // shown later.
    if (m_state == ToolsState_Hide) return;
    dismissErrorBox();
    if (KpViewerDialog* d = dialog()) m_errorBox.Show(d);
}

} // namespace kp::gizmark
