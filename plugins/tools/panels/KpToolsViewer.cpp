#include "plugins/tools/panels/KpToolsViewer.h"

#include "helpers/KpHelperPath.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "plugins/tools/shell/KpToolStrings.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVideoWidget>

namespace kp::gizmark {

namespace {

Q_LOGGING_CATEGORY(viewerLog, "kp.gizmark.viewer")

constexpr int kPageEmpty = 0, kPageVideo = 1, kPagePicture = 2, kPageText = 3;
constexpr qsizetype kTextLimit = 8 * 1024 * 1024;

ViewerDialogs defaultViewerDialogs() {
    ViewerDialogs d;
    d.file = [](QWidget* owner, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter, nullptr, QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    };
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

} // namespace

ViewerTarget ViewerTargetOf(const QString& path) {
    static const QStringList media{u"avi"_qs, u"mpg"_qs, u"mov"_qs, u"mpeg"_qs, u"wmv"_qs, u"asf"_qs,
                                   u"dat"_qs, u"vob"_qs, u"mp4"_qs, u"flv"_qs, u"rm"_qs,  u"rmvb"_qs,
                                   u"mkv"_qs, u"mp3"_qs, u"wav"_qs, u"wma"_qs, u"mid"_qs};
    const QString ext = KpHelperPath::GetExtension(path).toLower();
    if (media.contains(ext)) return ViewerTarget::Player;
    if (ext == u"txt") return ViewerTarget::Text;
    static const QStringList pictures{u"jpg"_qs, u"jpeg"_qs, u"bmp"_qs, u"gif"_qs, u"png"_qs, u"emf"_qs, u"wmf"_qs};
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
        "MS Office Files (*.ppt;*.doc;*.xls;*.pptx;*.xlsx;*.txt) (*.ppt *.doc *.xls *.pptx *.xlsx *.txt)");
}

ViewerDialogs& viewerDialogs() {
    static ViewerDialogs d = defaultViewerDialogs();
    return d;
}

void resetViewerDialogs() { viewerDialogs() = defaultViewerDialogs(); }

std::function<bool()>& CKpToolsViewer::playerAvailable() {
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
        button->setObjectName(QStringLiteral("ctl_%1").arg(b.id));
        button->setAutoDefault(false);
        const int width = std::max(int(b.width * 1.5), button->fontMetrics().horizontalAdvance(button->text()) + 16);
        button->setGeometry(x, 11, width, 23);
        x += width + 5;
        const int32_t id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { m_viewer.command(id); });
    }
    m_stack = new QStackedWidget(this);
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
    for (int32_t id = ID_VIEWER_OPEN; id <= ID_VIEWER_EXIT; ++id)
        if (QPushButton* b = button(id)) width += b->width();
    return width;
}

void KpViewerDialog::layoutArea() {
    if (m_stack) m_stack->setGeometry(10, 50, std::max(0, width() - 20), std::max(0, height() - 60));
}

void KpViewerDialog::resizeEvent(QResizeEvent*) {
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
    QObject::connect(&m_mediaTimer, &QTimer::timeout, [this] { checkMedia(); });
}

CKpToolsViewer::~CKpToolsViewer() {
    m_mediaTimer.stop();
    teardown();
}

KpViewerDialog* CKpToolsViewer::dialog() const { return static_cast<KpViewerDialog*>(m_window.data()); }

QMediaPlayer* CKpToolsViewer::player() const { return dialog() ? dialog()->player() : nullptr; }

QRect CKpToolsViewer::centred() const {
    // Centred on the range, its origin included.
    const QRect range = m_resetRange.translated(m_origin);
    return QRect(range.x() + (range.width() - 600) / 2, range.y() + (range.height() - 450) / 2, 600, 450);
}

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
    m_minimum = QSize(50 + d->buttonsWidth(), 50);
    d->setMinimum(m_minimum);
}

void CKpToolsViewer::teardown() {
    dismissErrorBox();
    if (QCoreApplication::instance()) delete m_window.data();
    m_window = nullptr;
}

HRESULT CKpToolsViewer::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_parent = parentWindow;
    if (!m_window) {
        QWidget* owner = findWindowWidget(parentWindow);
        build(owner ? owner->window() : QApplication::activeWindow());
    }
    m_window->setGeometry(centred());
    if (nShow != 0) m_window->show();
    return S_OK;
}

HRESULT CKpToolsViewer::put_ToolsState(ToolsStateType state) {
    if (m_window) {
        const bool visible = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible) m_window->show();
    }
    if (state == ToolsState_Hide) {
        ShowTool(0);
        m_state = ToolsState_Hide;
        return S_OK;
    }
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
    if (!m_hasLocale) {
        m_hasLocale = true;
        m_locale = lcid;
        return S_OK;
    }
    if (m_locale == lcid) return S_OK;
    m_locale = lcid;
    if (m_window) {
        QWidget* owner = m_window->parentWidget();
        m_mediaTimer.stop();
        teardown();
        build(owner);
        m_window->setGeometry(centred());
        m_state = ToolsState_Hide;
        m_rebuilt = true;
    }
    return S_OK;
}

void CKpToolsViewer::dismissErrorBox() {
    if (QCoreApplication::instance()) delete m_errorBox.window();
}

void CKpToolsViewer::command(int32_t id) {
    dismissErrorBox();
    KpViewerDialog* d = dialog();
    if (!d) return;
    const QSize screen = kp::win::currentScreenInfo().primaryScreen().size();
    switch (id) {
    case ID_VIEWER_OPEN: {
        const QString path = viewerDialogs().file(QApplication::activeWindow(), ViewerFileFilter());
        if (!path.isEmpty()) open(path);
        return;
    }
    case ID_VIEWER_CLOSE: closeFile(); return;
    case ID_VIEWER_MINIMIZE: d->setGeometry(QRect(m_origin, m_minimum)); return;
    case ID_VIEWER_MAXIMIZE: d->setGeometry(QRect(m_origin, screen)); return;
    case ID_VIEWER_RESTORE: d->setGeometry(centred()); return;
    case ID_VIEWER_EXIT:
        closeFile();
        m_state = ToolsState_Hide;
        d->hide();
        return;
    default: return;
    }
}

void CKpToolsViewer::closeFile() {
    if (KpViewerDialog* d = dialog()) {
        if (d->player()) d->player()->setSource(QUrl());
        d->picture()->clear();
        d->text()->clear();
        d->stack()->setCurrentIndex(kPageEmpty);
    }
    m_mediaTimer.stop();
    m_file.clear();
    m_shown = ViewerTarget::Unsupported;
}

void CKpToolsViewer::open(const QString& path) {
    KpViewerDialog* d = dialog();
    if (!d || path == m_file) return;
    closeFile();
    m_file = path;
    ++m_loads;
    // The path goes to the player and the readers as a file, never as an option or an address.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (ViewerTargetOf(path)) {
    case ViewerTarget::Player:
        if (!d->player()) return;
        d->player()->setSource(QUrl::fromLocalFile(absolute));
        d->player()->play();
        if (!m_mediaTimer.isActive()) m_mediaTimer.start();
        d->stack()->setCurrentIndex(kPageVideo);
        m_shown = ViewerTarget::Player;
        return;
    case ViewerTarget::Picture: {
        QImageReader reader(absolute);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) break;
        const QSize area = d->stack()->size();
        d->picture()->setPixmap(QPixmap::fromImage(
            image.width() > area.width() || image.height() > area.height()
                ? image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : image));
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
    case ViewerTarget::Unsupported: break;
    }
    qCInfo(viewerLog).noquote() << "viewer: cannot show" << path;
    if (m_state != ToolsState_Hide) m_errorBox.Show(d);
}

int CKpToolsViewer::openState() const {
    if (m_openState) return m_openState();
    QMediaPlayer* p = player();
    if (!p) return 0;
    if (p->error() != QMediaPlayer::NoError) return 6;
    switch (p->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::BufferingMedia:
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
    if (m_state == ToolsState_Hide) return;
    dismissErrorBox();
    if (KpViewerDialog* d = dialog()) m_errorBox.Show(d);
}

} // namespace kp::gizmark
