/*
 * Runs the young-pupil frame: a borderless window over the primary screen whose controls are
 * mostly Flash panels. A panel reports through OnPanelCallback to panelCommand, which acts at once
 * or posts a command; runFamily then picks the handler by the command's family, and
 * hasYoungHandler must give matching answers. The state in m_states, desktop or write panel,
 * decides which windows show, and a 500 ms timer keeps windows and state in step. create() needs
 * the Window panel before the devices, the bin and the first state. OnClose settles the document
 * question first and takes the frame apart only after a yes.
 */
#include "frame/window/KpPreschoolEducationFrame.h"
#include "frame/window/YoungFrameCommands.h"

#include "frame/KpCommandNames.h"
#include "frame/KpConfigUser.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/LanguageManager.h"
#include "frame/young/dialogs/PageBackgroundSettings.h"
#include "frame/KpPenTube.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/CommandFrame.h"
#include "frame/commands/FileCommands.h"
#include "frame/young/YoungFileCommands.h"
#include "frame/young/YoungContent.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/PluginButtons.h"
#include "frame/commands/SlideCommands.h"
#include "frame/commands/SmallCommands.h"
#include "frame/devices/KpDevices.h"
#include "frame/library/thumbnails/LocalResourceViewFrame.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpVisualizer.h"
#include "frame/window/KpVisualizerCommands.h"
#include "frame/window/KpSystemSetupPage6.h"
#include "launcher/KpHandOver.h"
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "frame/window/KpToolCommands.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/ui/KpWindowStacking.h"
#include "platform/win/KpScreenInfo.h"

#include <QBitmap>
#include <QRegion>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <string>

#include <unistd.h>

// Defines the category that the frame's command file only declares. It must be defined exactly
// once in the program, or linking fails.
Q_LOGGING_CATEGORY(youngFrameLog, "kp.frame.young")

namespace kp::frame {

namespace {

// The Window panel's popups: the file commands, the resources, the tools.
bool isWindowPanelPopup(int32_t id) {
    // Three places rely on this list: runFamily opens these at the cursor, ExecuteCommandAt at a
    // given point, and hasYoungHandler reports them as served.
    return id == cmd::IDR_PRESCHOOLEDU_FILE || id == cmd::IDR_PRESCHOOLEDU_RESOURCE ||
           id == cmd::IDR_PRESCHOOLEDU_SUB_TOOLS;
}
// Sizes are in pixels. An inset is the gap to the left or right screen edge, a lift the gap
// between the panel's lower edge and the bottom of the screen.
constexpr int kMaterialWidth = 100, kMaterialHeight = 240, kMaterialInset = 64;
constexpr int kPenTubeWidth = 620, kPenTubeHeight = 250, kPenTubeLift = 48;
constexpr int kPaletteWidth = 452, kPaletteHeight = 188, kPaletteLift = 64;
// The alpha is out of 255, so 229 paints the bin at about 90 percent.
constexpr int kBinSide = 64, kBinAlpha = 229;
constexpr int32_t kOfficeBar = 13127;
constexpr int32_t kPenListSettings = 35548;
// With this solution of the unified device StartDevices keeps the Window panel away.
constexpr int kUnifiedSolutionWithoutPanel = 104;

// The codes of the movies' commands (the host's table).
enum : int {
    panelAppendEffect = 1,
    panelRemoveAllEffects = 2,
    panelRemoveEffect = 3,
    panelMenuItemClick = 4,
    panelSelectPen = 5,
    panelCustomPen = 6,
    panelPentubeClose = 7,
    panelCustomColor = 8,
    panelSaveCustomColor = 9,
    panelSelectColor = 10,
    panelClosePalette = 11,
    panelHideEffectSprite = 12,
};

// Device command codes of the states.
constexpr int kDeviceDesktop = kp::boardlink::kRequestDoubleClick, kDeviceSelectTool = kp::boardlink::kRequestEnableTouch;

// Compares with the same word that OnNewSlideKind passes to AddSlide. An empty type, as without a
// lesson, is no annotation.
bool isScreenAnnotation(const QString& slideType) { return slideType == u"Transparent"; }

// Turns 0xAARRGGBB into 0x00BBGGRR by swapping red and blue and dropping the alpha: 0xFF112233
// becomes 0x00332211.
uint32_t colorRefOfArgb(uint32_t argb) { return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF); }

// Gives an empty pointer without a lesson or when the lesson has no such interface, so callers can
// fetch and test it in one if statement.
kp::ComPtr<IKpOfficeDocOperating> officeOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpOfficeDocOperating> office;
    if (presentation) presentation->GetOfficeDocOperating(office.put());
    return office;
}

// The shaped recycle-bin button: its picture at alpha 229, clicks only on
// the picture, never active, above the normal windows.
class RecycleBinWindow final : public QWidget {
public:
    // The picture keeps its proportions inside the 64 by 64 window, so it may be narrower or lower
    // than the window; paintEvent centres it.
    RecycleBinWindow(QWidget* owner, const QImage& picture, std::function<void()> clicked)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_picture(picture.scaled(kBinSide, kBinSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32)),
          m_clicked(std::move(clicked)) {
        setObjectName(QStringLiteral("RecycleBin"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kBinSide, kBinSide);
        // The shape is the picture's opaque part.
        const QImage alpha = m_picture.createAlphaMask();
        // The mask makes the system pass clicks beside the picture to what lies beneath. Without a
        // mask the whole square would take them.
        if (!alpha.isNull()) setMask(QBitmap::fromImage(alpha));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(kBinAlpha / 255.0);
        painter.drawImage(QPoint((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2), m_picture);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts on release and only inside the window, so a press can be called off by
        // sliding away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked) m_clicked();
    }

private:
    QImage m_picture;
    std::function<void()> m_clicked;
};

// While the screen recorder runs: a red mark at the top of the screen, a
// finger wide, that stops the recording when tapped.
class RecordingMark final : public QWidget {
public:
    // The window is as wide as its text plus 80 pixels: 54 before the text for the dot, and 26
    // after it. The font must be set before the measuring, or the width would belong to another
    // font.
    RecordingMark(QWidget* owner, std::function<void()> tapped)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_tapped(std::move(tapped)) {
        setObjectName(QStringLiteral("RecordingMark"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAccessibleName(kText);
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(22);
        setFont(font);
        setFixedSize(QFontMetrics(font).horizontalAdvance(kText) + 80, 56);
    }
    // One text serves as the accessible name, for measuring the width and for painting, so the
    // three cannot drift apart.
    static constexpr QLatin1StringView kText{"Recording - tap to stop"};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xD0, 0x10, 0x10));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dot is centred at x = 30 with radius 11 and so spans 19 to 41, clear of the text
        // that begins at 54.
        p.drawEllipse(QPointF(30, height() / 2.0), 11, 11);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(54, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, kText);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped) m_tapped();
    }

private:
    std::function<void()> m_tapped;
};
} // namespace

// Takes a colour as 0x00BBGGRR and writes red first, two digits each: 0x00332211 gives "0X112233".
// toUpper() also raises the x, which ColorFromMovieText accepts in either case.
QString ColorToMovieText(uint32_t colorRef) {
    return QStringLiteral("0X%1%2%3")
        .arg(colorRef & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorRef >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorRef >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The way back from ColorToMovieText: "0XFF8000" is read as 0xFF8000 and returned as 0x000080FF.
// The prefix is optional and outer blanks are dropped. Nothing after the prefix, more than eight
// digits or a character that is not hexadecimal gives no colour; with eight digits the top two are
// ignored.
std::optional<uint32_t> ColorFromMovieText(const QString& text) {
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    bool ok = false;
    const uint32_t value = digits.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// Only the host object of the Window panel is made here; its window comes in CreateWindowPanel.
// The process id is kept for KeepOnTop, which has to tell other programs' windows from the frame's
// own.
CPreschoolEducationFrame::CPreschoolEducationFrame()
    : CKpFrameWnd(FrameWindowKind::YoungPupil), m_windowPanel(std::make_unique<CFlashControlHost>()),
      processId(int64_t(::getpid())) {}

CPreschoolEducationFrame::~CPreschoolEducationFrame() {
    // The timers have no parent and their handlers hold this frame's pointer, so they are deleted
    // here, and first, before anything a tick would touch.
    for (auto& [id, timer] : m_timers) delete timer;
    m_timers.clear();
    for (auto& [popupId, menu] : m_popups) delete menu.data();
    // The panels go before the window they stand on.
    m_materialPanel.reset();
    m_palettePanel.reset();
    m_penTubePanel.reset();
    // The widget is reached through its host, so it is deleted while the host still exists.
    if (m_windowPanel && m_windowPanel->GetHwnd()) delete m_windowPanel->GetHwnd();
    m_windowPanel.reset();
    delete m_recycleBin.data();
}

// ------------------------------------------------------------ places and texts

QString CPreschoolEducationFrame::materialRefusedText() {
    // String 36859 of the interface language, English when the table has none.
    QString text, tip;
    if (LoadCommandString(&text, &tip, cmd::ID_TIP_SLIDE_EFFECTS) && !text.isEmpty()) return text;
    return QStringLiteral("Page effects can not be used on Screen Annotations");
}

// interfaceFolder must end in a slash, since "Neutrality" is appended directly. The fallback path
// is returned without a look at the disk; a movie that is absent there too comes to light when the
// panel fails to open.
QString CPreschoolEducationFrame::panelMovie(const QString& fileName) {
    const CUIBuilder* builder = state().builder;
    if (builder && !builder->interfaceFolder.isEmpty()) {
        const QString edition = QDir(builder->interfaceFolder + QStringLiteral("Neutrality")).filePath(fileName);
        if (QFileInfo::exists(edition)) return edition;
    }
    // The movie shipped with the program, when the edition's folder has none.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/") + fileName;
}

// The point is relative to the screen's corner, not to the desktop. The panel goes to the side the
// point is on: on a width of 1920, x = 500 gives left 64, and x = 1200 gives 1920 - 64 - 100 =
// 1756. Its top follows the point.
QRect CPreschoolEducationFrame::materialPanelRect(QPoint point, QSize screen) {
    const int left = point.x() < screen.width() / 2 ? kMaterialInset : screen.width() - kMaterialInset - kMaterialWidth;
    return QRect(left, point.y(), kMaterialWidth, kMaterialHeight);
}

// Centred near the bottom: on 1920 by 1080 the corner is at (1920 - 620) / 2 = 650 and 1080 - 250
// - 48 = 782. The caller moves the result by the screen's own corner.
QRect CPreschoolEducationFrame::penTubePanelRect(QSize screen) {
    return QRect((screen.width() - kPenTubeWidth) / 2, screen.height() - kPenTubeHeight - kPenTubeLift, kPenTubeWidth,
                 kPenTubeHeight);
}

// On 1920 by 1080 this gives left 734 and top 828. Like the pen tube's place it is relative to the
// screen.
QRect CPreschoolEducationFrame::palettePanelRect(QSize screen) {
    return QRect((screen.width() - kPaletteWidth) / 2, screen.height() - kPaletteHeight - kPaletteLift, kPaletteWidth,
                 kPaletteHeight);
}

// On 1920 by 1080 the bin starts at (1770, 980); being 64 pixels wide and high, it ends 86 from
// the right edge and 36 from the bottom.
QPoint CPreschoolEducationFrame::recycleBinPoint(QSize screen) { return QPoint(screen.width() - 150, screen.height() - 100); }

// Joins two folders with a bar for the movie. With "/d", "/i/" and a width of 1920 the result is
// "/d/Flash/|/i/Neutrality/64_64/"; below 1440 the smaller pictures are named.
QString CPreschoolEducationFrame::interactiveArgument(const QString& dataFolder, const QString& interfaceFolder,
                                                      int screenWidth) {
    const auto slashed = [](QString folder) {
        // An empty folder stays empty. A slash added to it would turn a folder that is not set
        // into the root of the file system.
        if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
        return folder;
    };
    return slashed(dataFolder) + QStringLiteral("Flash/|") + slashed(interfaceFolder) +
           (screenWidth >= 1440 ? QStringLiteral("Neutrality/64_64/") : QStringLiteral("Neutrality/48_48/"));
}

// The panels, the bin and the frame's own geometry are worked out from this rectangle. The 1024 by
// 768 fallback keeps those sums meaningful when no primary screen is reported.
QRect CPreschoolEducationFrame::screen() const {
    const QRect primary = kp::win::currentScreenInfo().primaryScreen();
    return primary.isEmpty() ? QRect(0, 0, 1024, 768) : primary;
}

// Empty without a lesson, without an active slide or when the slide tells no type; callers then
// treat the page as an ordinary one.
QString CPreschoolEducationFrame::activeSlideType() const {
    QString type;
    if (kp::ComPtr<IKpSlide> slide = activeSlideOf(currentPresentation())) slide->get_SlideType(&type);
    return type;
}

// ------------------------------------------------------------ creation

bool CPreschoolEducationFrame::create() {
    // The base makes m_window and the rest this method builds on, and the lines below use m_window
    // without a test. Nothing may be moved in front of this call.
    if (!CKpFrameWnd::create()) return false;
    // A fresh data folder gets the libraries' pictures, sounds and puzzles the program ships.
    if (const CUIBuilder* builder = state().builder; builder && !builder->configFolder.isEmpty())
        kp::young::SeedShippedLibraries(builder->programFolder, builder->imageLibFolder, builder->boutiqueFlashFolder,
                                        builder->configFolder + QStringLiteral("ShippedLibraries.txt"));
    // The text bar's font record starts as the interface font.
    m_fontRecord.face = QGuiApplication::font().family().left(31);
    // Caption-less over the whole primary screen.
    const QRect area = screen();
    // Changing a window flag hides a widget that is already visible, so this belongs before the
    // frame is shown, not after.
    m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    m_window->setGeometry(area);
    if (!CreateWindowPanel()) {
        qCCritical(youngFrameLog).noquote() << "the young-pupil frame cannot come up without its Window panel"
                                            << QDir::toNativeSeparators(panelMovie(QStringLiteral("Window.swf")));
        // The failure path takes the same marker off the window as OnClose does and hides the
        // window, so no half-built frame stays on the screen or remains marked as one.
        if (m_hwnd) kp::win::RemoveProp(m_hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty));
        m_window->hide();
        return false;
    }
    // Must come before the first SetUIState: it decides m_windowPanelAllowed, which ShowFrame
    // reads to show or hide the Window panel.
    StartDevices();
    createRecycleBin();
    SetupActionPane();
    // Ctrl+Z takes the last step back wherever the focus is in the frame.
    if (QAction* undo = commandAction(cmd::ID_KP_EDIT_UNDO)) {
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        undo->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget, so the action is added to
        // the window itself and does not depend on a toolbar being there.
        m_window->addAction(undo);
    }
    startTimer(timerKeepOnTop, 500);
    // Forced, because an unforced call returns at once when the state is already the write panel,
    // and the geometry, the devices and the document's mouse mode would then not be set.
    SetUIState(ID_UISTATE_WRITE_PANEL, true);
    // The boards learn the interface language.
    sendDeviceCommand(kp::boardlink::kRequestLanguage, intptr_t(languageManager().GetLangID()));
    ShowFrame(1);
    return true;
}

// A false result makes create() give up. The this pointer handed over here is what OnPanelCallback
// gets back as its frame argument.
bool CPreschoolEducationFrame::CreateWindowPanel() {
    if (!m_windowPanel) return false;
    const QRect area = screen();
    // The string is kept in a variable because c_str() points into it and has to stay valid during
    // the call below.
    const std::wstring movie = panelMovie(QStringLiteral("Window.swf")).toStdWString();
    // The panel stands on its own: it stays over the desktop while the frame is minimised.
    if (!m_windowPanel->CreateFlashWindow(nullptr, movie.c_str(), &CPreschoolEducationFrame::OnPanelCallback, this, 0,
                                          true, area))
        return false;
    if (QWidget* panel = m_windowPanel->GetHwnd()) {
        panel->setObjectName(QStringLiteral("WindowPanel"));
        // The panel is what the teacher sees of the frame: it carries the
        // product's name, as the frame's window does.
        panel->setWindowTitle(ProductName(state().builder));
    }
    const CUIBuilder* builder = state().builder;
    const QString data = builder ? builder->dataFolder : QString();
    const QString interface = builder && !builder->interfaceFolder.isEmpty()
                                  ? builder->interfaceFolder
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/");
    // Sent once, straight after the window was made: the movie is told the data folder and the
    // picture folder that suits the screen's width.
    m_windowPanel->CallFunction(kp::flash::FormatInvoke(
        QStringLiteral("onInteractive"), interactiveArgument(data, interface, screen().width())));
    return true;
}

namespace {
// A mask is counted from the widget's corner, so the corner is taken off the screen point: with
// the bin at (1770, 980), the point (1800, 1000) is tested as (30, 20). An empty mask means that
// the whole window counts.
bool overShownBin(const QWidget* bin, QPoint screen) {
    return bin && bin->isVisible() && bin->frameGeometry().contains(screen) &&
           (bin->mask().isEmpty() || bin->mask().contains(screen - bin->geometry().topLeft()));
}
} // namespace

// The bin is a window of its own in front of the canvas. A point on its picture therefore belongs
// to the bin, whatever the base would answer; a point on its transparent part goes to the base.
bool CPreschoolEducationFrame::canvasUnderPoint(QPoint screen) const {
    return !overShownBin(m_recycleBin, screen) && CKpFrameWnd::canvasUnderPoint(screen);
}

// The counterpart of canvasUnderPoint: the same test, but it names the command under the point, or
// -1 for none.
int32_t CPreschoolEducationFrame::controlAt(QPoint screen) const {
    return overShownBin(m_recycleBin, screen) ? cmd::ID_RECYCLE_BIN : -1;
}

void CPreschoolEducationFrame::SetupActionPane() {
    const CUIBuilder* builder = state().builder;
    // Leaves when the builder hides the command or the pane is already there, so a second call
    // makes no second pane.
    if ((builder && builder->IsCommandHidden(cmd::ID_TABS_ACTION)) || m_panes.value(QStringLiteral("ActionPane"))) return;
    QString title, tip;
    LoadCommandString(&title, &tip, cmd::ID_TABS_ACTION);
    QDockWidget* pane = kp::ui::addPane(m_window, QStringLiteral("ActionPane"), title, nullptr, Qt::LeftDockWidgetArea);
    if (!pane) return;
    // The pane must be in m_panes before AttachWindowToPane, which is given only the name and not
    // the pane.
    m_panes.insert(QStringLiteral("ActionPane"), pane);
    // The action pane's window is attached to the pane (in its pane frame).
    if (!AttachWindowToPane(QStringLiteral("ActionPane"), makeActionPane())) return;
    pane->setWindowIcon(frameCommandIcon(cmd::ID_TABS_ACTION, normalIconSize()));
    pane->setProperty("kpCommandId", cmd::ID_TABS_ACTION);
    pane->resize(300, 400);
    pane->close(); // made closed: the action command shows it
}

void CPreschoolEducationFrame::createRecycleBin() {
    QImage picture;
    // A picture function, when set, goes before the command's own picture. If neither gives an
    // image, m_recycleBin stays null; the places that use the bin test for that.
    if (recycleBinPicture) picture = recycleBinPicture();
    else if (hasCommandPicture(cmd::ID_RECYCLE_BIN, kBinSide))
        picture = frameCommandIcon(cmd::ID_RECYCLE_BIN, kBinSide).pixmap(kBinSide, kBinSide).toImage();
    if (picture.isNull()) {
        qCInfo(youngFrameLog) << "no recycle-bin picture: the frame has no recycle bin";
        return;
    }
    // The click only posts the command, so the bin's mouse handler has returned before the
    // deletion runs.
    auto* bin = new RecycleBinWindow(m_window, picture, [this] { postMessage(kWmCommand, cmd::ID_RECYCLE_BIN, 0); });
    bin->setWindowTitle(ProductName(state().builder));
    const QRect area = screen();
    // recycleBinPoint counts from the screen's corner, so the corner is added for a primary screen
    // that does not begin at 0, 0.
    bin->move(area.topLeft() + recycleBinPoint(area.size()));
    // A picture only: its name for screen readers is the command's caption.
    QString caption, tip;
    if (LoadCommandString(&caption, &tip, cmd::ID_RECYCLE_BIN) && !caption.isEmpty()) bin->setAccessibleName(caption);
    m_recycleBin = bin;
}

void CPreschoolEducationFrame::ToggleRecording() {
    // Stopping asks where the video goes: the mark is gone before the question.
    if (m_recordingMark && commands().screenRecording()) m_recordingMark->hide();
    // The recorder's state is read before and after this call. If it is still recording
    // afterwards, for instance because the stop did not go through, the last line shows the hidden
    // mark again.
    ToggleScreenRecorder(commands());
    const bool recording = commands().screenRecording();
    // The mark is made at the first recording and then kept; later recordings only show and hide
    // it.
    if (recording && !m_recordingMark) {
        // Posted, so the mark's own tap has ended before the recorder asks where the video goes.
        auto* mark = new RecordingMark(m_window, [this] { postMessage(kWmCommand, cmd::ID_TOOL_SCREENRECORDER, 0); });
        mark->setWindowTitle(ProductName(state().builder));
        const QRect area = screen();
        // Centred at the top: the space left beside the mark is halved and added to the screen's
        // left edge.
        mark->move(area.left() + (area.width() - mark->width()) / 2, area.top() + kp::flash::CKpWindowPanel::kGap);
        m_recordingMark = mark;
    }
    if (m_recordingMark) m_recordingMark->setVisible(recording);
}

void CPreschoolEducationFrame::StartDevices() {
    // The base opened the devices with the window; the Window panel's permission follows them.
    CKpDevices* list = devices();
    // Allowed unless exactly this device reports exactly this solution; without devices the panel
    // is allowed. ShowFrame, SetUIState, KeepOnTop and loadUIState go by the value stored here.
    m_windowPanelAllowed =
        !(list && list->GetName() == u"UnifiedDevice" && list->GetSolutionId() == kUnifiedSolutionWithoutPanel);
}

// ------------------------------------------------------------ timers

void CPreschoolEducationFrame::startTimer(int32_t id, int ms) {
    // operator[] adds a null entry for a new id, and the reference lets the new timer land in it.
    // A second call for the same id makes no second timer: it starts the existing one again with
    // the new interval.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, id] { OnTimer(id); });
    }
    timer->start(ms);
}

void CPreschoolEducationFrame::stopTimer(int32_t id) {
    // The timer is stopped but kept, so a later startTimer uses it again. An id that was not
    // started is ignored.
    if (auto it = m_timers.find(id); it != m_timers.end() && it->second) it->second->stop();
}

bool CPreschoolEducationFrame::timerRunning(int32_t id) const {
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second && it->second->isActive();
}

void CPreschoolEducationFrame::setItemBarTimers(bool on) {
    // The two timers go on and off together. They start when a text box shows its bar (message
    // 1354) and stop when the document's parts are let go.
    if (on) {
        startTimer(timerItemBars, 300);
        startTimer(timerMediaSliders, 100);
    } else {
        stopTimer(timerItemBars);
        stopTimer(timerMediaSliders);
    }
}

void CPreschoolEducationFrame::OnTimer(int32_t id) {
    // OnClose sets m_closing, and from then on a tick must not touch panels that are already gone.
    if (m_closing || !m_window) return;
    if (id == timerKeepOnTop) {
        // The order counts for the last two: the Office bar is updated by the playback flag as it
        // stands, and the end of a playback is looked for after that.
        KeepOnTop();
        UpdateOfficeToolbar();
        CheckItemPlaybackEnd();
    }
    if (id == timerItemBars) HideItemBarOfDeselectedItem();
    if (id == timerMediaSliders) OnMediaSliderTick();
    // 35027 and 35028 serve the item toolbars, 35011 only the step below.
    if (!m_window->isMinimized() && m_states->state() != ID_UISTATE_WRITE_PANEL) {
        // A frame restored from the desktop goes back to the write panel.
        RequestUIState(ID_UISTATE_WRITE_PANEL);
        if (kp::ComPtr<IKpOfficeDocOperating> office = officeOf(currentPresentation()))
            office->PutMouseMode(m_officeDocMode);
    }
}

PlaybackToolBar CPreschoolEducationFrame::playbackBar() {
    // The bar is the playback's own control: its buttons reach the player
    // while the interface is off (the command filter would refuse them).
    return PlaybackToolBar(
        m_window,
        [this](int32_t id) {
            // The button is passed on only while a playback runs and the frame is not closing. The
            // bar object is built anew on each call, so what must last is kept in m_itemPlayback
            // and m_playbackWatch, not in it.
            if (!m_closing && m_itemPlayback) OnRecordCommand(commands(), id);
        },
        [](bool enabled) { if (CUIBuilder* builder = state().builder) builder->EnableMainUI(enabled); }, {});
}

QToolBar* CPreschoolEducationFrame::playbackToolBar() const { return PlaybackToolBar::barOf(m_window, false); }

void CPreschoolEducationFrame::StartItemPlayback(bool nextCommand) {
    // Set before Enter shows the bar, because the bar's button handler ignores clicks while this
    // flag is false.
    m_itemPlayback = true;
    // Nothing else runs while the items play; the playback bar shows.
    PlaybackToolBar bar = playbackBar();
    m_playbackWatch.Enter(bar, nextCommand);
}

void CPreschoolEducationFrame::CheckItemPlaybackEnd() {
    // Called on the 500 ms tick; without a running playback it costs only this test.
    if (!m_itemPlayback) return;
    kp::ComPtr<IKpCommandsRecordingAndPlay> player;
    IKpPresentation* p = currentPresentation();
    if (p && FAILED(p->GetRecordingAndPlayInterface(player.put()))) player = nullptr;
    PlaybackToolBar bar = playbackBar();
    int32_t console = 2;
    // The call is used to see whether the player still answers; the type it returns is not looked
    // at. While it answers, the watch's Tick decides whether the playback goes on.
    if (player && SUCCEEDED(player->GetPlayBackConsoleType(&console))) {
        m_playbackWatch.Tick(bar, player.get(), true, screen());
        m_itemPlayback = m_playbackWatch.playback();
        return;
    }
    // Without a lesson or its player nothing plays: the interface comes back.
    m_itemPlayback = false;
    // Needed because Tick is not reached on this path: without it the main interface would stay
    // off after a lesson was closed in the middle of a playback.
    bar.enableMainUI(true);
    if (bar.barVisible()) bar.showBar(false, false);
}

// Two windows are looked after: the frame itself while it shows a screen annotation, and the
// Window panel while the frame is at the desktop. isAbove is asked first, so the stacking is not
// changed on ticks where it already holds.
void CPreschoolEducationFrame::KeepOnTop() {
    kp::ui::WindowStacking& z = stacking ? *stacking : kp::ui::desktopStacking();
    if (m_window->isVisible() && !m_window->isMinimized() && isScreenAnnotation(activeSlideType()) && !z.isAbove(m_window))
        z.setAbove(m_window);
    QWidget* panel = m_windowPanel ? m_windowPanel->GetHwnd() : nullptr;
    if (m_states->state() != ID_UISTATE_DESKTOP || !m_windowPanelAllowed || !panel || !panel->isVisible()) return;
    if (!z.isAbove(panel)) z.setAbove(panel);
    // Another program's window over the panel: the panel goes above it again.
    if (z.otherProcessAbove(panel, processId)) z.setAbove(panel);
}

// Polled on the tick, since the document is asked each time whether it wants the bar. A running
// item playback hides the bar whatever the document says.
void CPreschoolEducationFrame::UpdateOfficeToolbar() {
    QToolBar* bar = m_toolbars.value(kOfficeBar);
    if (m_itemPlayback) {
        if (bar && bar->isVisible()) bar->hide();
        return;
    }
    if (m_states->state() == ID_UISTATE_DESKTOP && !m_window->isVisible()) return;
    kp::ComPtr<IKpOfficeDocOperating> office = officeOf(currentPresentation());
    if (!office) return;
    int32_t kind = 0;
    LONG show = 0;
    if (FAILED(office->OfficeToolbarShow(&kind, &show))) return;
    if (!show) {
        if (bar && bar->isVisible()) bar->hide();
        // Once the document gives up the bar, its next showing is placed anew. As long as it stays
        // wanted, a position the teacher dragged it to is kept.
        m_placeOfficeBar = true;
        return;
    }
    if (!bar || !bar->isVisible()) {
        if (!ShowToolBar(kOfficeBar, true)) return;
        bar = m_toolbars.value(kOfficeBar);
        // The buttons are added only to an empty bar; otherwise another showing would add them a
        // second time.
        if (bar && bar->actions().isEmpty())
            for (int32_t id : {cmd::ID_DOCPROCESS_DOC_EMBED, cmd::ID_DOCPROCESS_PPT_PREVIOUS, cmd::ID_DOCPROCESS_PPT_NEXT,
                               cmd::ID_DOCPROCESS_PPT_END, cmd::ID_DOCPROCESS_MOUSE_MODE})
                if (QAction* a = commandAction(id)) bar->addAction(a);
    }
    if (!bar) return;
    if (m_placeOfficeBar && currentPresentation()) {
        const QRect area = screen();
        // On 1920 by 1080 the bar goes to (1640, 930), counted from the screen's corner.
        bar->move(area.topLeft() + QPoint(area.width() - 280, area.height() - 150));
        m_placeOfficeBar = false;
    }
    // Kind 3 is the one for which the previous, next and end buttons are enabled. For other kinds
    // the mouse-mode button keeps the state it has.
    const bool show3 = kind == 3;
    for (int32_t id : {cmd::ID_DOCPROCESS_PPT_PREVIOUS, cmd::ID_DOCPROCESS_PPT_NEXT, cmd::ID_DOCPROCESS_PPT_END})
        if (QAction* a = commandAction(id)) a->setEnabled(show3);
    if (show3)
        if (QAction* a = commandAction(cmd::ID_DOCPROCESS_MOUSE_MODE)) a->setEnabled(true);
    // Embedding is offered only on a screen annotation and is tested again on each tick, so it
    // follows a change of page.
    if (QAction* a = commandAction(cmd::ID_DOCPROCESS_DOC_EMBED)) a->setEnabled(isScreenAnnotation(activeSlideType()));
}

// ------------------------------------------------------------ states and visibility

void CPreschoolEducationFrame::sendDeviceCodes(int code, intptr_t value) { sendDeviceCommand(code, value); }

// Returns true when the wanted state is reached or was already there, and false for an id that is
// no state. With force the steps are run again although the state is the same.
bool CPreschoolEducationFrame::SetUIState(int32_t id, bool force) {
    const int32_t current = m_states->state();
    if (!force && id == current) return true;
    switch (id) {
    case cmd::ID_UISTATE_DESKTOP_RETURN:
        // The return command toggles. The target differs from the current state in both cases, so
        // the inner call does its work and goes no deeper.
        return SetUIState(current == ID_UISTATE_DESKTOP ? ID_UISTATE_WRITE_PANEL : ID_UISTATE_DESKTOP, false);
    case ID_UISTATE_DESKTOP: {
        m_states->enter(ID_UISTATE_DESKTOP, current);
        // This call also hides the Window panel, so the showing of the panel must come after it
        // and not before.
        ShowFrame(0);
        // The Window panel stays over the desktop: its return button is the way back.
        ShowWindowPanel(m_windowPanelAllowed ? 1 : 0);
        if (kp::ComPtr<IKpOfficeDocOperating> office = officeOf(currentPresentation())) {
            LONG mode = 0;
            // The document's mouse mode is kept so that the write panel can put it back. If it
            // cannot be read, the value saved earlier stays in use.
            if (SUCCEEDED(office->GetMouseMode(&mode))) m_officeDocMode = int(mode);
            office->PutMouseMode(1);
        }
        sendDeviceCodes(kDeviceDesktop, 1);
        sendDeviceCodes(kDeviceSelectTool, 1);
        return true;
    }
    case ID_UISTATE_WRITE_PANEL: {
        m_states->enter(ID_UISTATE_WRITE_PANEL, current);
        // The geometry is set again on each return, so a screen whose size changed in the meantime
        // is covered.
        m_window->setGeometry(screen());
        m_window->update();
        ShowFrame(1);
        m_window->raise();
        m_window->activateWindow();
        sendDeviceCodes(kDeviceDesktop, 0);
        if (kp::ComPtr<IKpOfficeDocOperating> office = officeOf(currentPresentation()))
            office->PutMouseMode(m_officeDocMode);
        ULONG module = 0, branch = 0;
        kp::ComPtr<IKpModules> modules;
        if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Modules(modules.put())) && modules)
            modules->GetPenModuleID(-1, &module, &branch);
        // Touch selection is switched on at the devices only if the selection tool is current.
        // Without a lesson module stays 0 and the devices get 0.
        sendDeviceCodes(kDeviceSelectTool, module == kp::modules::kModuleSelection ? 1 : 0);
        return true;
    }
    default:
        return false;
    }
}

// The result has two meanings: 1 or 0 where a change was tried, otherwise the id of the current
// state. The write panel, or a negative id, only means "leave the desktop" and changes nothing in
// other states.
int32_t CPreschoolEducationFrame::RequestUIState(int32_t id) {
    const int32_t current = m_states->state();
    if (id == ID_UISTATE_WRITE_PANEL || id < 0) {
        if (current == ID_UISTATE_DESKTOP) return SetUIState(ID_UISTATE_WRITE_PANEL, false) ? 1 : 0;
        return current;
    }
    if (id == ID_UISTATE_DESKTOP && current == ID_UISTATE_DESKTOP) return ID_UISTATE_DESKTOP;
    return SetUIState(id, false) ? 1 : 0;
}

void CPreschoolEducationFrame::switchUIStateByIndex(int32_t index) {
    const int32_t id = IndexToUIState(index);
    // An index that stands for no state gives an id that is not positive and is ignored.
    if (id > 0) SetUIState(id, false);
}

bool CPreschoolEducationFrame::IsWindowPanelShown() const {
    const QWidget* panel = m_windowPanel ? m_windowPanel->GetHwnd() : nullptr;
    return m_windowPanelAllowed && panel && panel->isVisible();
}

bool CPreschoolEducationFrame::IsFrameShown() const {
    if (m_states->state() == ID_UISTATE_DESKTOP) return m_shown && IsWindowPanelShown();
    return m_shown && m_window && m_window->isVisible() && !m_window->isMinimized();
}

void CPreschoolEducationFrame::ShowFrame(int show) {
    if (!m_window) return;
    // Here and in the panel methods -1 toggles, 0 hides and another value shows. The toggle is
    // settled first, so the rest of the method sees only show or hide.
    if (show == -1) show = IsFrameShown() ? 0 : 1;
    CKpMainFrame* object = state().mainFrame;
    if (show) {
        // Maximised over the primary screen; where the platform knows another
        // screen than the provider's, over the provider's.
        const QScreen* platform = QGuiApplication::primaryScreen();
        if (!platform || platform->geometry() == screen()) {
            m_window->showMaximized();
        } else {
            m_window->showNormal();
            m_window->setGeometry(screen());
        }
        // The main-frame object, when there is one, is told after the window has changed, so a
        // listener finds the new state.
        if (object) object->Fire_ShowMainFrame(1);
    } else {
        m_window->showMinimized();
        if (object) object->Fire_ShowMainFrame(0);
    }
    // The bin and the Window panel are windows of their own, so they are switched explicitly along
    // with the frame.
    if (m_recycleBin) m_recycleBin->setVisible(show != 0);
    m_shown = show != 0;
    ShowWindowPanel(show ? (m_windowPanelAllowed ? 1 : 0) : 0);
}

// Showing does not ask m_windowPanelAllowed: a caller that passes 1 has to test it first, as
// SetUIState, ShowFrame and loadUIState do.
void CPreschoolEducationFrame::ShowWindowPanel(int show) {
    QWidget* panel = m_windowPanel ? m_windowPanel->GetHwnd() : nullptr;
    if (show == -1) show = IsWindowPanelShown() ? 0 : 1;
    if (!panel) return;
    if (show) {
        panel->show();
        panel->raise();
    } else {
        panel->hide();
    }
}

// Panels that were not made yet are skipped. The document's mouse mode is 1 while the interface is
// off and 0 once it is on again; m_inputLock holds the opposite of the argument.
void CPreschoolEducationFrame::EnableFrameUI(bool enable) {
    for (CFlashControlHost* host : {m_windowPanel.get(), m_palettePanel.get(), m_materialPanel.get()})
        if (QWidget* w = host ? host->GetHwnd() : nullptr) w->setEnabled(enable);
    if (m_recycleBin) m_recycleBin->setEnabled(enable);
    m_inputLock = !enable;
    if (kp::ComPtr<IKpOfficeDocOperating> office = officeOf(currentPresentation())) office->PutMouseMode(enable ? 0 : 1);
}

// ------------------------------------------------------------ panels

bool CPreschoolEducationFrame::showPanel(std::unique_ptr<CFlashControlHost>& host, const QString& movie, QWidget* owner,
                                         bool topmost, const QRect& rect, int show, bool* created) {
    *created = false;
    // The result says whether the panel is visible afterwards, and created whether it was made in
    // this call, which tells the caller to send the movie its first data. Hiding a panel that was
    // not made yet makes none.
    if (!host) {
        if (show == 0) return false;
        // Built in a local and moved into host only after it opened. A failed attempt therefore
        // leaves host null, and the next call tries again.
        auto made = std::make_unique<CFlashControlHost>();
        const std::wstring file = movie.toStdWString();
        if (!made->CreateFlashWindow(owner, file.c_str(), &CPreschoolEducationFrame::OnPanelCallback, this, 4, topmost,
                                     rect)) {
            qCWarning(youngFrameLog).noquote() << "the panel cannot be opened from" << QDir::toNativeSeparators(movie);
            return false;
        }
        if (QWidget* panel = made->GetHwnd()) panel->setWindowTitle(ProductName(state().builder));
        host = std::move(made);
        *created = true;
        return true; // a new panel is shown where it was made
    }
    QWidget* panel = host->GetHwnd();
    if (!panel) return false;
    if (show == -1) show = panel->isVisible() ? 0 : 1;
    if (show == 0) {
        panel->hide();
        return false;
    }
    // The place is set on each showing, so a panel that was moved comes back to its computed
    // position.
    panel->setGeometry(rect);
    panel->show();
    return true;
}

bool CPreschoolEducationFrame::materialPanelVisible() const {
    const QWidget* panel = m_materialPanel ? m_materialPanel->GetHwnd() : nullptr;
    return panel && panel->isVisible();
}

void CPreschoolEducationFrame::ShowMaterialPanel(const QPoint* point, int show) {
    // A toggle (-1) is refused on an annotation too; only the hide (0) goes through.
    // onSlideActivated and OnNewSlideKind depend on that to close the panel without a notice.
    if (show != 0 && isScreenAnnotation(activeSlideType())) {
        // A screen annotation lies over the desktop: it has no page to put effects on.
        QWidget* owner = m_windowPanel && m_windowPanel->GetHwnd() ? m_windowPanel->GetHwnd() : m_window;
        // A refusal function, when set, takes the place of the notice, so the text is then not
        // shown in a message box.
        if (showRefusal) showRefusal(materialRefusedText());
        else kp::frame::ShowNotice(state().builder, owner, materialRefusedText(), m_window ? m_window->windowTitle() : QString(),
                                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QRect area = screen();
    const QPoint at = point ? *point : QCursor::pos();
    // The point comes in desktop coordinates. The screen's corner is taken off before the side is
    // chosen and added again to the result, so a primary screen that does not start at 0, 0 works
    // as well.
    const QRect rect = materialPanelRect(at - area.topLeft(), area.size()).translated(area.topLeft());
    bool created = false;
    showPanel(m_materialPanel, materialMovie(), m_recycleBin ? m_recycleBin.data() : m_window, true, rect, show, &created);
}

void CPreschoolEducationFrame::ShowPenTubePanel(int show) {
    const QRect area = screen();
    bool created = false;
    showPanel(m_penTubePanel, panelMovie(QStringLiteral("Pentube.swf")), m_window, false,
              penTubePanelRect(area.size()).translated(area.topLeft()), show, &created);
    // The pen list goes to the movie only when the panel was just made. Later changes are sent by
    // EditCurrentPen and EditPenList, so showing it again needs no message.
    if (!created) return;
    const CUIBuilder* builder = state().builder;
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    // Without a user or with an empty tube nothing is sent, and the movie keeps the pens it came
    // up with.
    if (!user || user->penTube.count() == 0) return;
    const QString pens = user->penTube.ToString();
    if (!pens.isEmpty())
        m_penTubePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("setPenList"), pens));
}

void CPreschoolEducationFrame::ShowPalettePanel(int show) {
    const QRect area = screen();
    const QRect rect = palettePanelRect(area.size()).translated(area.topLeft());
    bool created = false;
    if (m_palettePanel) {
        QWidget* panel = m_palettePanel->GetHwnd();
        // The toggle is settled here and not in showPanel, because the colour must be sent before
        // the panel shows, and only if it is going to show.
        if (show == -1) show = panel && panel->isVisible() ? 0 : 1;
        // Every showing tells the palette the current pen colour.
        if (show) SendPaletteColor(GetPenColor());
        // The movie's name may be empty: showPanel uses it only to make a panel, and this one
        // exists.
        showPanel(m_palettePanel, QString(), m_window, true, rect, show, &created);
        return;
    }
    if (!showPanel(m_palettePanel, panelMovie(QStringLiteral("Palette.swf")), m_window, true, rect, show, &created) || !created)
        return;
    // The first showing also hands over the user's custom colours.
    const CUIBuilder* builder = state().builder;
    if (const KpConfigUser* user = builder ? builder->currentUser() : nullptr; user && !user->paletteCustomColor.isEmpty())
        m_palettePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onInitCustomColor"), user->paletteCustomColor));
    SendPaletteColor(GetPenColor());
}

void CPreschoolEducationFrame::SendPaletteColor(uint32_t colorRef) {
    if (!m_palettePanel) return;
    m_palettePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onSetCurrentColor"), ColorToMovieText(colorRef)));
}

// The pen keeps its colour as ARGB while the palette wants red first as text: 0xFFFF8000 becomes
// 0x000080FF and is sent as "0XFF8000". A colour that cannot be read is not sent.
void CPreschoolEducationFrame::SendPenColorToPalette(const KpPen* pen) {
    if (!pen || !m_palettePanel || !pen->renderProperty()) return;
    ULONG argb = 0;
    if (SUCCEEDED(pen->renderProperty()->GetDrawColor(&argb))) SendPaletteColor(colorRefOfArgb(argb));
}

// The index counts in the current user's pen tube. Without a user, or with an index that has no
// pen, only a log line is written and the current pen stays.
void CPreschoolEducationFrame::SelectPen(int index) {
    const CUIBuilder* builder = state().builder;
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    const KpPen* pen = user ? user->penTube.GetPen(index) : nullptr;
    if (!pen) {
        qCInfo(youngFrameLog) << "no pen" << index << "in the current user's pen tube";
        return;
    }
    if (m_palettePanel && m_palettePanel->GetHwnd() && m_palettePanel->GetHwnd()->isVisible()) SendPenColorToPalette(pen);
    SelectUserPen(index);
}

int CPreschoolEducationFrame::OnPanelCallback(int code, const wchar_t* text, void* frame) {
    // The button codes carry the packed position in place of a text.
    if (!frame || (code >= kp::flash::kPanelButtonDown && code <= kp::flash::kPanelButtonUp)) return 0;
    const QString value = text ? QString::fromWCharArray(text) : QString();
    // A null text stays null and is not turned into an empty string: a menu click without a name
    // is then taken as no command.
    static_cast<CPreschoolEducationFrame*>(frame)->panelCommand(code, text ? &value : nullptr);
    return 0;
}

void CPreschoolEducationFrame::panelCommand(int code, const QString* text) {
    CUIBuilder* builder = state().builder;
    KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    const QString argument = text ? *text : QString();
    switch (code) {
    case panelAppendEffect:
        if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(materialAppendEffect, argument);
        break;
    case panelRemoveAllEffects:
        if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(materialRemoveAllEffects, QString());
        break;
    case panelRemoveEffect:
        if (CKpMainFrame* object = state().mainFrame) object->Fire_PluginNotify(materialRemoveEffect, QString());
        break;
    case panelMenuItemClick:
        // The command is posted, so the movie's callback returns first. A command that closes or
        // disables the panel would otherwise do so while the panel is still calling. A name that
        // gives no positive id is only logged.
        if (const int32_t id = text ? GetCommandIdByName(argument) : 0; id > 0) postMessage(kWmCommand, uintptr_t(id), 0);
        else qCInfo(youngFrameLog).noquote() << "the panel names no known command:" << argument.left(64);
        break;
    case panelSelectPen: {
        bool ok = false;
        // The movie sends the index as text: " 3 " selects pen 3, while "x" sets ok to false and
        // is dropped without a word.
        const int index = argument.trimmed().toInt(&ok, 10);
        if (ok) SelectPen(index);
        break;
    }
    case panelCustomPen: postMessage(kWmCommand, kPenListSettings, 0); break;
    case panelPentubeClose: ShowPenTubePanel(0); break;
    case panelCustomColor: openColorDialog(argument); break;
    case panelClosePalette:
        // Closing runs on into the saving step on purpose: the close message carries the custom
        // colours as its argument, and they are kept for the user, ready for the first showing of
        // a new palette.
        ShowPalettePanel(0);
        [[fallthrough]];
    case panelSaveCustomColor:
        if (user) user->paletteCustomColor = argument;
        break;
    case panelSelectColor:
        // A text that is no colour leaves the pen as it was.
        if (const std::optional<uint32_t> colour = ColorFromMovieText(argument)) SetPenColor(*colour);
        else qCInfo(youngFrameLog).noquote() << "the palette's colour" << argument.left(16) << "is no colour";
        break;
    case panelHideEffectSprite: ShowMaterialPanel(nullptr, 0); break;
    default: break;
    }
}

void CPreschoolEducationFrame::openColorDialog(const QString& text) {
    const std::optional<uint32_t> start = ColorFromMovieText(text);
    // A text that cannot be read as a colour starts the dialog at the current pen colour. Without
    // a dialog provider nothing is chosen, and the method ends like a cancel.
    const uint32_t initial = start.value_or(GetPenColor());
    const std::optional<uint32_t> chosen = m_dialogs ? m_dialogs->chooseColor(initial) : std::nullopt;
    if (!chosen) return;
    // The palette gets the chosen colour as the answer to its request, and the pen takes the same
    // colour at once.
    if (m_palettePanel)
        m_palettePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onCustomColorResult"), ColorToMovieText(*chosen)));
    SetPenColor(*chosen);
}

// ------------------------------------------------------------ commands and messages

// The young-pupil frame as the shared command handlers see it.
kp::young::YoungFilterState CPreschoolEducationFrame::filterState() {
    kp::young::YoungFilterState s;
    const CUIBuilder* builder = state().builder;
    // Without a builder the interface counts as enabled.
    s.mainUIDisabled = builder && !builder->mainUIEnabled;
    IKpPresentation* p = currentPresentation();
    s.hasPresentation = p != nullptr;
    kp::ComPtr<IKpModules> modules;
    VARIANT_BOOL writing = VARIANT_FALSE;
    // writing is set only when the whole chain answers; without a lesson or its modules it keeps
    // its starting value.
    if (p && SUCCEEDED(p->get_Modules(modules.put())) && modules && SUCCEEDED(modules->IsWriting(&writing)))
        s.writing = writing != VARIANT_FALSE;
    return s;
}

// Returns false only when there is no lesson or it has no modules. A colour that could not be set
// still counts as done, because the tool has been switched.
bool CPreschoolEducationFrame::runQuickPen(kp::young::QuickPen pen) {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return false;
    const bool eraser = pen == kp::young::QuickPen::LastEraser;
    modules->Switch2PreCommand(-1, eraser ? PreDeleteCommand : PreStrokeCommand, KpVariant(QString()));
    // A colour of 0 means that this quick pen brings none, and the pen keeps its own. The property
    // is fetched after the switch so that the colour goes to the tool just chosen.
    if (const uint32_t colour = kp::young::quickPenColour(pen)) {
        kp::ComPtr<IKpRenderProperty> property;
        if (SUCCEEDED(modules->GetPenRenderProperty(-1, property.put())) && property) property->SetDrawColor(colour);
    }
    RefreshPenState();
    return true;
}

void CPreschoolEducationFrame::TakePlainPen() {
    // A pen of the tube lent the pens its width and maybe its texture: the
    // plain pen writes in the colour chosen, solid, at the user's pen width.
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpRenderProperty> property;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules || FAILED(modules->GetPenRenderProperty(-1, property.put())) ||
        !property)
        return;
    // Opaque black, used when the pen's colour cannot be read.
    ULONG colour = 0xFF000000u;
    property->GetDrawColor(&colour);
    // The colour read is set back so that the pen draws in it as a solid colour and not with the
    // texture a tube pen may have left.
    property->SetDrawColor(colour);
    const CUIBuilder* builder = state().builder;
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    constexpr float kFirstPenWidth = 5.f; // a new user's pen width
    // A missing user or a width that is not above 0 gives the 5.0 of a new user.
    property->SetWidth(user && user->penWidth > 0 ? user->penWidth : kFirstPenWidth);
}

void CPreschoolEducationFrame::runFamily(kp::young::YoungFamily family, int32_t id) {
    using F = kp::young::YoungFamily;
    // A case that returns has dealt with the command; one that breaks reaches the log line at the
    // end. A family or id added here needs its counterpart in hasYoungHandler, or the command will
    // be reported as not served.
    CommandFrame& shared = commands();
    IKpPresentation* p = currentPresentation();
    // Tested by id before the switch, so it is served whatever family its row names.
    // hasYoungHandler makes the same exception.
    if (id == cmd::ID_TOOL_HANDWRITINGRECO_SETTING) {
        ShowHandwritingSettings();
        return;
    }
    switch (family) {
    case F::RecycleBin: OnRecycleBin(shared); return;
    case F::Nothing: case F::TrayMouseMode: return;
    case F::TextTool: SelectTextTool(shared); return;
    case F::Palette: ShowPalettePanel(-1); return;
    case F::PenTube: ShowPenTubePanel(-1); return;
    case F::Material: ShowMaterialPanel(nullptr, -1); return;
    case F::Paste: OnItemPasteTool(shared); return;
    case F::PasteClear: OnItemPasteClear(shared); return;
    case F::System: OnSystemCommand(id); return;
    case F::PageProperty: ShowPageProperty(); return;
    case F::Tool: OnToolCommand(id); return;
    case F::MediaFile: OnMediaCommand(id); return;
    case F::Pane: ShowFloatingPane(id); return;
    case F::PenProperty: EditCurrentPen(); return;
    case F::PenList: EditPenList(); return;
    case F::UIState: SetUIState(id, false); return;
    case F::OfficeDocument: OnDocProcessCommand(shared, id); return;
    case F::Menu:
        // The new-slide menu acts as a button here: it adds a white page instead of opening a
        // list.
        if (id == cmd::IDR_SLIDE_NEW) {
            OnNewSlideKind(cmd::ID_SLIDE_NEW_WHITE);
            return;
        }
        if (isWindowPanelPopup(id)) OpenCommandPopup(id, QCursor::pos());
        return; // other menus: nothing
    case F::Eraser: OnItemDelete(shared, id); return;
    case F::Selection:
        if (id == cmd::ID_ITEM_SELECT) {
            SwitchAllPens(p, 6, 0);
            RefreshPenState();
            return;
        }
        break;
    case F::Library:
        if (id == cmd::ID_ITEM_IMAGE_GRAPHICS) {
            InsertPictureFromFile();
            return;
        }
        if (id == cmd::ID_ITEM_IMAGE_RESOURCE || id == cmd::ID_ITEM_IMAGE_PUZZLE) {
            ToggleLibraryWindow(id);
            return;
        }
        if (ItemToolbarServes(id)) {
            OnPictureToolbarCommand(shared, id);
            return;
        }
        break;
    case F::Undo:
        // Other ids of this family return without a log line.
        if (id == cmd::ID_KP_EDIT_UNDO) OnUndoRedo(shared, id);
        return;
    // The item toolbars' buttons.
    case F::TextBar: OnTextToolbarCommand(shared, id); return;
    case F::TableBar: OnTableToolbarCommand(shared, id); return;
    case F::Audio: OnAudioToolbarCommand(shared, id); return;
    case F::Video: OnVideoToolbarCommand(shared, id); return;
    case F::Flash: OnFlashToolbarCommand(shared, id); return;
    case F::Slide: OnYoungSlideCommand(id); return;
    case F::NewSlide: OnNewSlideKind(id); return;
    case F::SmoothPens:
        // The order matters: the switch makes the smooth pen current, and TakePlainPen then resets
        // the width and texture of the pen that is current.
        SwitchAllPens(p, 1, 0);
        TakePlainPen();
        RefreshPenState();
        return;
    case F::BrushPens: SelectBrushPen(shared); return;
    case F::HighlighterPens: SwitchAllPens(p, 5, 0); RefreshPenState(); return;
    case F::LaserPens: SwitchAllPens(p, 3, 0); RefreshPenState(); return;
    case F::TexturePens: SelectTexturePen(shared); return;
    case F::File: kp::young::OnYoungFileCommand(shared, id, [this] { forgetDocumentParts(); }); return;
    case F::Item: OnItemCommand(shared, id); return;
    case F::PluginButton: OnPluginButtonCommand(id, shared); return;
    case F::Math: {
        // The maths plug-in picks its drawing tool by the text.
        const QString text = kp::young::mathPluginText(GetCommandNameById(id));
        // A command that gives a text is left to the plug-in. One without a text only has the pen
        // state refreshed, and that only with a lesson.
        if (!text.isEmpty()) shared.firePluginNotify(pluginExecute, text);
        else if (p) RefreshPenState();
        return;
    }
    case F::Visualizer: runVisualizerCommand(id); return;
    default: break;
    }
    qCInfo(youngFrameLog) << "command" << id << GetCommandNameById(id) << "has no handler in the young-pupil frame yet";
}

// The page is made on first use and kept for later calls. It is modal, so this method returns when
// the page is closed.
void CPreschoolEducationFrame::ShowHandwritingSettings() {
    CUIBuilder* builder = state().builder;
    KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    if (!m_handwritingPage) {
        const int mode = builder ? builder->mode() : 0;
        m_handwritingPage = new CSystemSetupPage6(user, m_window, mode == 5 || mode == 8 || mode == 16);
        // The main-frame object is looked up at each call and not captured, because it may have
        // changed or gone since the page was made.
        m_handwritingPage->announceTextInfo = [](int kind, int value) {
            if (CKpMainFrame* object = state().mainFrame) object->Fire_OnTextInfor(kind, value);
        };
    }
    // The user may have changed since the last run.
    m_handwritingPage->setUser(user);
    m_handwritingPage->exec();
}

void CPreschoolEducationFrame::runVisualizerCommand(int32_t id) {
    IKpPresentation* p = currentPresentation();
    if (!p) return;
    if (id == cmd::ID_ITEM_VISUALIZER) {
        SwitchAllPens(p, 29, 0);
        RefreshPenState();
        return;
    }
    // These are the camera's own commands; hasYoungHandler lists the same four numbers, and a new
    // one has to be added in both places.
    if (id != 43047 && id != 43050 && id != 43051 && id != 43058) return;
    // The camera is the first item of the pen's selection.
    kp::ComPtr<IKpVisualizer> camera;
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    kp::ComPtr<IKpPrimitiveItem> item;
    QString type;
    // Each step is tried only if the one before gave an object. If the first selected item is not
    // a visualizer, camera stays empty and the command is run with a null camera.
    if (SUCCEEDED(p->get_Modules(modules.put())) && modules && SUCCEEDED(modules->get_Selection(-1, selection.put())) &&
        selection && SUCCEEDED(selection->GetItem(0, item.put())) && item && SUCCEEDED(item->get_Type(&type)) &&
        type == u"KpVisualizer")
        camera = kp::query<IKpVisualizer>(item.get());
    RunVisualizerCameraCommand(commands(), camera.get(), id);
}

// Runs again and again, so it must stay cheap: the page number and the marked tool go to the movie
// only when they have changed.
void CPreschoolEducationFrame::idleUpdate() {
    UpdateTextBarBoxes();
    IKpPresentation* p = currentPresentation();
    CUIBuilder* builder = state().builder;
    if (!p || !builder) return;
    bool officeMouse = false;
    if (kp::ComPtr<IKpOfficeDocOperating> office = officeOf(p)) {
        LONG mode = 0;
        officeMouse = SUCCEEDED(office->GetMouseMode(&mode)) && mode != 0;
        builder->SetCheck(cmd::ID_DOCPROCESS_MOUSE_MODE, officeMouse);
    }
    int32_t tool = 0;
    kp::ComPtr<IKpModules> modules;
    ULONG module = 0, branch = 0;
    if (!officeMouse && SUCCEEDED(p->get_Modules(modules.put())) && modules) {
        if (SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch))) tool = kp::young::toolCommandOfModule(module, branch);
    }
    // While the mouse works in the Office document no pen is active, so 0 is passed. That gives an
    // empty button name and clears the mark.
    MarkActiveTool(officeMouse ? 0 : module);
    ShowPageNumber();
    // One tool command checked, the others not.
    static constexpr int32_t kTools[] = {37028, 37008, 37048, 37108, 37068, 37371, 12006, 36834,
                                         37109, 36521, 36523, 36524, 37110, 37088, 40777};
    // tool stays 0 if no module could be read; 0 is not in the list, so all fifteen checks are
    // cleared. One pass over the list also clears the tool that was checked before.
    for (int32_t id : kTools) builder->SetCheck(id, id == tool);
}

// Several modules share one button: 2, 3, 5 and 25 light up the pen tube. A module that is not
// listed gives an empty name, which marks nothing.
QString CPreschoolEducationFrame::activeToolButton(uint32_t module) {
    switch (module) {
    case 1: return QStringLiteral("ID_ITEM_STROKE_SMOOTH");   // the Pen button
    case 6: return QStringLiteral("ID_ITEM_SELECT");
    case 7: return QStringLiteral("ID_ITEM_DELETE_ITEM");     // the erasers
    case 2: case 3: case 5: case 25: return QStringLiteral("ID_PEN_TUBE"); // the tube's other pens
    default: return QString();
    }
}

void CPreschoolEducationFrame::ShowPageNumber() {
    QString text;
    kp::ComPtr<IKpSlides> slides;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides) {
        int32_t shown = -1;
        LONG count = 0;
        // The slide's number counts from 0, so the third of ten pages reads "3 / 10". A negative
        // number or a lesson without pages leaves the text empty, and the movie's display is
        // cleared.
        if (SUCCEEDED(slides->get_ShowSlideID(&shown)) && SUCCEEDED(slides->get_SlideCount(&count)) && shown >= 0 && count > 0)
            text = QStringLiteral("%1 / %2").arg(shown + 1).arg(count);
    }
    if (!m_windowPanel || !m_windowPanel->GetHwnd() || text == m_pageNumber) return;
    // Remembered only when the panel is there to receive it, so a number is not taken as sent when
    // it was not.
    m_pageNumber = text;
    m_windowPanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onPageNumber"), text));
}

void CPreschoolEducationFrame::MarkActiveTool(uint32_t module) {
    const QString button = activeToolButton(module);
    // Compares the button and not the module: changing from module 2 to 3 stays on the pen tube
    // and sends nothing.
    if (!m_windowPanel || !m_windowPanel->GetHwnd() || button == m_markedTool) return;
    m_markedTool = button;
    m_windowPanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onActiveTool"), button));
}

// Answers whether runFamily would do something with the id, without running it. Where only part of
// a family is served, the row's family is not enough and the id is tested as well.
bool CPreschoolEducationFrame::hasYoungHandler(int32_t id) const {
    using F = kp::young::YoungFamily;
    const kp::young::YoungDispatchRow* row = kp::young::findYoungDispatchRow(id);
    // Asked before the test for a row, so a quick pen counts as served even when the table has no
    // row for it.
    if (kp::young::quickPenOf(id) != kp::young::QuickPen::None) return true;
    if (id == cmd::ID_TOOL_HANDWRITINGRECO_SETTING) return true;
    if (!row) return false;
    switch (row->family) {
    case F::RecycleBin: case F::Nothing: case F::TextTool: case F::Palette: case F::PenTube: case F::Material:
    case F::Paste: case F::PasteClear: case F::UIState: case F::OfficeDocument: case F::Eraser: case F::NewSlide:
    case F::PageProperty: case F::PenProperty: case F::PenList: case F::SmoothPens: case F::BrushPens: case F::HighlighterPens: case F::LaserPens:
    case F::TexturePens: case F::Item: case F::PluginButton: case F::Language: case F::TrayMouseMode:
        return true;
    case F::File: return kp::young::YoungFileCommandServed(id);
    case F::System: return servesSystemCommand(id);
    case F::Slide: return servesSlideCommand(id);
    case F::Tool: return servesToolCommand(id);
    case F::MediaFile: return id == 37693;
    case F::Pane: return paneOfCommand(id) != nullptr;
    case F::Menu: return id == cmd::IDR_SLIDE_NEW || isWindowPanelPopup(id);
    case F::Selection: return id == cmd::ID_ITEM_SELECT;
    case F::Library:
        return id == cmd::ID_ITEM_IMAGE_GRAPHICS || id == cmd::ID_ITEM_IMAGE_RESOURCE || id == cmd::ID_ITEM_IMAGE_PUZZLE ||
               ItemToolbarServes(id);
    case F::TextBar: case F::TableBar: case F::Audio: case F::Video: case F::Flash: return ItemToolbarServes(id);
    case F::Undo: return id == cmd::ID_KP_EDIT_UNDO;
    case F::Math: return !GetCommandNameById(id).isEmpty();
    case F::Visualizer: return id == 43045 || id == 43047 || id == 43050 || id == 43051 || id == 43058;
    default: return false;
    }
}

void CPreschoolEducationFrame::ToggleLibraryWindow(int32_t id) {
    QWidget* owner = window();
    if (!owner) return;
    const CUIBuilder* builder = state().builder;
    LibraryWindowPlace place;
    place.owner = owner;
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // If no screen is known at all, the owner's own area on the desktop serves as the room.
    place.workspace = screen ? screen->geometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    // The strip lies above the Window panel's bottom bar, not under it: the
    // room ends a gap above the bar (the place leaves 64 pixels below the room).
    if (const auto* panel = m_windowPanel ? qobject_cast<const kp::flash::CKpWindowPanel*>(m_windowPanel->GetHwnd()) : nullptr) {
        // BarRect counts from the panel's corner and is moved to desktop coordinates, since the
        // room is given in those.
        const QRect bar = panel->BarRect(kp::flash::CKpWindowPanel::Bottom).translated(panel->geometry().topLeft());
        // With the bar's top at 1000 and a gap g, the room ends at 1000 - g - 1 + 64 = 1063 - g;
        // the strip, 64 above that, ends at 999 - g. The minimum makes sure the room is only ever
        // made smaller.
        if (bar.isValid() && bar.top() < place.workspace.bottom())
            place.workspace.setBottom(std::min(place.workspace.bottom(), bar.top() - kp::flash::CKpWindowPanel::kGap - 1 + 64));
    }
    // Nor under the recycle bin beside the bar: a bin in the lower half that
    // reaches above the room's bottom ends the room a gap left of it (the
    // place leaves 64 pixels beside the room).
    if (m_recycleBin && m_recycleBin->isVisible()) {
        const QRect bin = m_recycleBin->frameGeometry();
        // Must come after the bar's step, as it compares with the bottom set there. With the bin's
        // left edge at 1770 and a gap g the room's right edge becomes 1833 - g, so the strip ends
        // at 1769 - g.
        if (bin.bottom() > place.workspace.center().y() && bin.top() < place.workspace.bottom() - 64)
            place.workspace.setRight(std::min(place.workspace.right(), bin.left() - kp::flash::CKpWindowPanel::kGap - 1 + 64));
    }
    if (builder) {
        place.imageLibFolder = builder->imageLibFolder;
        place.boutiqueFlashFolder = builder->boutiqueFlashFolder;
        place.configurePath = builder->configurePath;
        // The annotation folder is derived from the picture library's folder, so it stays empty
        // when that one is not set.
        if (!builder->imageLibFolder.isEmpty()) place.annotationFolder = GetAnnotationFolder(builder->imageLibFolder);
    }
    // Only the value "1" turns the large icons on; a setting that is absent or reads otherwise
    // gives the small ones.
    place.largeIcons =
        QueryFunFromConf(QStringLiteral("BO_Shellward_SUPPORT_LARGE_ICON")).compare(u"1", Qt::CaseInsensitive) == 0;
    place.bindView = [this](CLocalResourceView& view) { BindResourceViewToFrame(view, this); };
    place.youngPupilInterface = [] { return true; };
    if (!kp::frame::ToggleLibraryWindow(m_libraryWindows, id, place))
        qCWarning(youngFrameLog) << "the library window" << id << "cannot be made";
}

void CPreschoolEducationFrame::OpenCommandPopup(int32_t popupId, QPoint at) {
    // Only one of these popups is open at a time: the earlier one is closed before the next is
    // built.
    if (m_popup && m_popup->isVisible()) m_popup->close();
    QMenu* menu = OnCreateCommandBar(popupId);
    if (!menu) return;
    m_popup = menu;
    // popup() returns at once, unlike exec(), so the menu has to outlive this method; m_popup
    // remembers it for the next call.
    menu->popup(at);
}

bool CPreschoolEducationFrame::OnFrameCommand(int32_t id) { return kp::young::RouteYoungCommand(*this, id); }

// Serves the few commands that need to know where they were called. False means "not mine", and
// ExecuteInputCommand then dispatches the command in the usual way.
bool CPreschoolEducationFrame::ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) {
    (void)text;
    (void)kind;
    if (id == IDR_SLIDES_EFFECTS) {
        RequestUIState(ID_UISTATE_WRITE_PANEL);
        // The address of the parameter may be passed because ShowMaterialPanel reads the point
        // during the call and does not keep the pointer.
        ShowMaterialPanel(&point, -1);
        return true;
    }
    if (isWindowPanelPopup(id)) {
        RequestUIState(ID_UISTATE_WRITE_PANEL);
        OpenCommandPopup(id, point);
        return true;
    }
    return false;
}

void CPreschoolEducationFrame::ExecuteInputCommand(int32_t id, QPoint point) {
    // The order is fixed: the filter first, then PrepareYoungCommand, which ends the matter when
    // it returns true, then the commands tied to a point, and the dispatch last.
    if (!IsCommandAllowed(id) || kp::young::PrepareYoungCommand(*this, id)) return;
    if (!ExecuteCommandAt(id, QString(), 0, point)) kp::young::DispatchYoungCommand(*this, id);
}

bool CPreschoolEducationFrame::ExecuteDeviceCommand(int commandId, const QString& parameter, int mode, QPoint point) {
    (void)parameter;
    (void)mode;
    // The device is told true even when the command was refused; the result does not say whether
    // something ran.
    ExecuteInputCommand(commandId, point);
    return true;
}

LRESULT CPreschoolEducationFrame::frameMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = false;
    // handled is false on entry and set only in the branches below, so a message this frame does
    // not know is reported as not handled.
    if (msg == kWmAppRequest) {
        // Requests of the launcher and other processes are not served by this frame.
        *handled = true;
        if (IsCommandAllowed(0))
            qCInfo(youngFrameLog) << "request" << qulonglong(wParam) << "is not served by the young-pupil frame";
        return 0;
    }
    if (msg == 1354) { // the text tool: a text box entered editing
        *handled = true;
        // The text bar under the box; the bars' timers let it go with its box.
        if (ShowTextBarOfSelection(commands())) setItemBarTimers(true);
        return 0;
    }
    if (msg == kWmFrameRequest) {
        *handled = true;
        // A refused request still counts as handled: the flag was set before this test.
        if (!IsCommandAllowed(0)) return 0;
        // Request 15 starts or stops the frame-request timer, depending on lParam. That timer has
        // no step of its own in OnTimer; it only gives the check for a restored frame another
        // tick.
        if (wParam == 15) {
            if (lParam) startTimer(timerFrameRequest, 500);
            else stopTimer(timerFrameRequest);
        } else if (wParam == 18) {
            qCInfo(youngFrameLog) << "the language popup is rebuilt with the command bars";
        }
        return 0;
    }
    return 0;
}

bool CPreschoolEducationFrame::loadUIState(const QString& file, const QString& section) {
    const bool loaded = CKpFrameWnd::loadUIState(file, section);
    // Runs after the base's loading, and after a failed one too, so the panel follows the
    // permission and the frame's own state and not what the loading left.
    ShowWindowPanel(m_windowPanelAllowed && m_shown ? 1 : 0);
    return loaded;
}

void CPreschoolEducationFrame::onSlideActivated(IUnknown* slide) {
    CKpFrameWnd::onSlideActivated(slide);
    // Another page: the bars let their item go and leave the screen at once.
    if (m_commands && m_commands->heldToolbarItem()) kp::young::ForgetItemToolbars(*m_commands);
    kp::ComPtr<IKpSlide> active;
    QString type;
    // The argument may be null or an object that is no slide. type then stays empty, and the
    // material panel is left alone.
    if (slide && SUCCEEDED(slide->QueryInterface(kp::iidOf<IKpSlide>(), reinterpret_cast<void**>(active.put()))) && active)
        active->get_SlideType(&type);
    if (isScreenAnnotation(type) && materialPanelVisible()) ShowMaterialPanel(nullptr, 0);
}

// Despite its name this destroys the panels. m_windowPanel is null afterwards, and the methods
// that use it test for that. The panel's widget goes first, while its host can still name it.
void CPreschoolEducationFrame::hidePanelsForClose() {
    m_materialPanel.reset();
    m_palettePanel.reset();
    m_penTubePanel.reset();
    if (m_windowPanel && m_windowPanel->GetHwnd()) delete m_windowPanel->GetHwnd();
    m_windowPanel.reset();
}

bool CPreschoolEducationFrame::OnClose() {
    // The document question first: a cancel keeps everything as it is.
    int answer = 1;
    // A closing function, when set, replaces the frame's own way of closing the documents. With
    // neither that nor a lesson, answer keeps its 1 and the close goes on.
    if (closeDocuments) answer = closeDocuments();
    else if (currentPresentation()) {
        while (m_multiFile && documentCount() > 1) closeDocument(documentCount() - 1);
        // The save question: a cancelled or failed save keeps the frame and the document.
        answer = kp::young::CloseDocument(commands(), [this] { forgetDocumentParts(); });
    }
    // Nothing of the frame has been taken apart up to here, so a return leaves it fully usable.
    if (answer != 1) return false;
    if (CUIBuilder* builder = state().builder) builder->SaveOnClose();
    hidePanelsForClose();
    if (m_recycleBin) m_recycleBin->hide();
    if (m_recordingMark) m_recordingMark->hide();
    // From here OnTimer and the playback buttons do nothing, even if a tick or a click is still
    // under way.
    m_closing = true;
    for (auto& [id, timer] : m_timers)
        if (timer) timer->stop();
    // Listeners hear of the end while the window and the main-frame object still exist; after
    // CloseFrame it would be too late.
    if (CKpMainFrame* object = state().mainFrame) object->Fire_Execute(executeQuit, static_cast<IKpMainFrame*>(object));
    // The next start shows no background animation chosen in this one.
    if (CUIBuilder* builder = state().builder; builder && builder->currentUser())
        kp::young::SaveSelectedFlashItem(builder->currentUser()->configFile(), 0);
    if (m_hwnd) kp::win::RemoveProp(m_hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty));
    // Comes last, since the steps above still need the window, its handle and the builder's user.
    CloseFrame();
    return true;
}

} // namespace kp::frame
