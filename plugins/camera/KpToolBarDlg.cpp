/*
 * Shows a floating button bar for one camera item and passes its commands to that item or to the
 * camera control interface. Rebuild makes the buttons from the command table, and a click runs
 * Execute, which then calls UpdateButtons. That method decides what can be pressed from the
 * stopped state, the number of devices and what the camera lets the program control. ShowAt starts
 * a timer that hides the bar once its item is no longer listed for the presentation, and hiding
 * the bar stops the timer.
 */
#include "plugins/camera/KpToolBarDlg.h"

#include "plugins/camera/KpVisualizerApi.h"
#include "plugins/camera/KpVisualizerNew.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(lcOculane)

namespace kp::oculane {

const QList<CKpToolBarDlg::Command>& CKpToolBarDlg::Commands() {
    // The order here is the order on the bar. The name serves as object name and as icon file
    // name, so "ID_VISUALIZER_PLAY" looks for ID_VISUALIZER_PLAY.png, and renaming an entry
    // changes the file sought. The two flags say whether the command gets a button and whether a
    // separator line follows it.
    static const QList<Command> commands = {
        {kPlay, "ID_VISUALIZER_PLAY", "Play", true, false},
        {kStop, "ID_VISUALIZER_STOP", "Stop", true, false},
        {kSwitch, "ID_VISUALIZER_SWITCH", "Switch Device", true, false},
        {kSave, "ID_VISUALIZER_SAVE", "Save image", false, false},
        {kPhoto, "ID_VISUALIZER_TAKEPHOTO", "Photograph", true, false},
        {kOcr, "ID_VISUALIZER_OCR", "OCR", true, true},
        {kZoomIn, "ID_VISUALIZER_ADD_FOCUS", "Zoom in", true, false},
        {kZoomOut, "ID_VISUALIZER_SUB_FOCUS", "Zoom out", true, false},
        {kAutoFocus, "ID_VISUALIZER_AUTO_FOCUS", "Auto focus", true, true},
        {kBottomLight, "ID_VISUALIZER_BOT_LIGHT", "Turn on the bottom light", true, false},
        {kArmLight, "ID_VISUALIZER_ARM_LIGHT", "Turn on the arm light", true, false},
        {kLightsOff, "ID_VISUALIZER_CLOSE_LIGHT", "Trun off the lights", true, true},
        {kTextMode, "ID_VISUALIZER_TEXT_MODE", "Text mode", true, false},
        {kPictureMode, "ID_VISUALIZER_IMG_MODE", "Image mode", true, false},
        {kResolution, "ID_VISUALIZER_CHANGERESOLUTION", "", false, false},
    };
    return commands;
}

namespace {
CKpToolBarDlg::SavePathAsker& savePathAsker() {
    // One asker is shared by all bars; while it is empty, saving opens the normal file dialog.
    static CKpToolBarDlg::SavePathAsker asker;
    return asker;
}

// The drawn picture of a button whose icon file is missing or no PNG.
QIcon drawnIcon(int id, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(image.rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x5f, 0x9f));
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::white, std::max(1.5, size.width() / 16.0)));
    const QPointF c = r.center();
    // The shapes scale with the icon. At 32 x 32 the box is 28 wide and u is 7, so the triangle
    // runs from x 10.4 to 23 and the stop square has a side of 11.2.
    const double u = r.width() / 4;
    switch (id) {
    case CKpToolBarDlg::kPlay: {
        QPainterPath tri;
        tri.moveTo(c + QPointF(-u * 0.8, -u));
        tri.lineTo(c + QPointF(u, 0));
        tri.lineTo(c + QPointF(-u * 0.8, u));
        tri.closeSubpath();
        p.drawPath(tri);
        break;
    }
    case CKpToolBarDlg::kStop: p.drawRect(QRectF(c - QPointF(u * 0.8, u * 0.8), QSizeF(u * 1.6, u * 1.6))); break;
    default: {
        static const QHash<int, QString> glyphs = {
            {CKpToolBarDlg::kSwitch, QStringLiteral("⇄")},      {CKpToolBarDlg::kPhoto, QStringLiteral("◉")},
            {CKpToolBarDlg::kOcr, QStringLiteral("T")},         {CKpToolBarDlg::kZoomIn, QStringLiteral("+")},
            {CKpToolBarDlg::kZoomOut, QStringLiteral("−")},     {CKpToolBarDlg::kAutoFocus, QStringLiteral("A")},
            {CKpToolBarDlg::kBottomLight, QStringLiteral("▁")}, {CKpToolBarDlg::kArmLight, QStringLiteral("╮")},
            {CKpToolBarDlg::kLightsOff, QStringLiteral("○")},   {CKpToolBarDlg::kTextMode, QStringLiteral("Aa")},
            {CKpToolBarDlg::kPictureMode, QStringLiteral("▦")}};
        QFont font;
        font.setPixelSize(std::max(8, int(r.height() * 0.55)));
        font.setBold(true);
        p.setFont(font);
        // An id without an entry in the table yields an empty string and so a plain box. A new
        // button needs its glyph added above.
        p.drawText(r, Qt::AlignCenter, glyphs.value(id));
    }
    }
    // Painting must end before the image is converted, since the painter still holds it until
    // then.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// The icon file of a command: a PNG of at most 1024 x 1024, else nothing.
QIcon fileIcon(const QString& path, QSize size) {
    QFile file(path);
    // peek leaves the read position at the start, so the reader below still finds the signature it
    // needs.
    if (!file.open(QIODevice::ReadOnly) || file.peek(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return {};
    QImageReader reader(&file, "png");
    // The size comes from the file's header, so an oversized picture is refused before its pixels
    // are decoded.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() > 1024 || stored.height() > 1024) return {};
    // Scales to exactly the button's icon size; a picture of another shape is stretched.
    reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}
} // namespace

void CKpToolBarDlg::SetSavePathAsker(SavePathAsker asker) { savePathAsker() = std::move(asker); }

QSize CKpToolBarDlg::IconSizeOf(const QString& sizeText) {
    bool okW = false, okH = false;
    // Expects two digits, one character of any kind, then two digits: "48x36" gives 48 x 36. Text
    // after the fifth character is ignored.
    const int w = sizeText.left(2).toInt(&okW);
    const int h = sizeText.mid(3, 2).toInt(&okH);
    // toInt alone would also take "+9", so the four places are checked for digits. "128x128" has
    // its "x" in the fourth place and falls back to 32 x 32.
    const bool digits = sizeText.size() >= 5 && sizeText[0].isDigit() && sizeText[1].isDigit() &&
                        sizeText[3].isDigit() && sizeText[4].isDigit();
    if (!digits || !okW || !okH || w < 8 || h < 8) return QSize(32, 32);
    return QSize(w, h);
}

CKpToolBarDlg::CKpToolBarDlg(CKpVisualizerNew* owner, const QString& iconFolder, QSize iconSize, bool withOcr)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_owner(owner), m_iconFolder(iconFolder), m_iconSize(iconSize), m_withOcr(withOcr) {
    // The window has no parent and refuses the focus, so showing it does not take the keyboard
    // away from the window in use.
    setObjectName(QStringLiteral("VisualizerToolBar"));
    setWindowTitle(QStringLiteral("Visualizer"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_watch.setInterval(250);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        // The list holds IKpPrimitiveItem pointers, so the owner is cast to that interface before
        // comparing: pointers to different bases of one object can differ. Without an owner the
        // bar hides at the next tick.
        bool onSlide = false;
        if (m_owner)
            for (const kp::ComPtr<IKpPrimitiveItem>& item : CameraItemsOf(m_owner->Presentation()))
                onSlide |= item.get() == static_cast<IKpPrimitiveItem*>(m_owner);
        if (!onSlide) hide();
    });
    // The layout must exist before Rebuild runs, because Rebuild empties and refills it.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    Rebuild();
}

CKpToolBarDlg::~CKpToolBarDlg() = default;

void CKpToolBarDlg::Rebuild() {
    QLayout* layout = this->layout();
    // takeAt hands over only the layout item. The widget in it, button or separator, still belongs
    // to the bar and has to be deleted on its own, or it would stay visible after a rebuild.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The map still points to the deleted buttons, so it is emptied before anything can use it.
    m_buttons.clear();
    for (const Command& c : Commands()) {
        // Skipping the OCR command also skips the separator after it.
        if (!c.onBar || (c.id == kOcr && !m_withOcr)) continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(c.name));
        button->setToolTip(QString::fromUtf8(c.text));
        // The button shows only its picture: assistive technology names it by its caption.
        button->setAccessibleName(QString::fromUtf8(c.text));
        button->setIconSize(m_iconSize);
        button->setAutoRaise(true);
        // Folder and name are joined as they are, so the folder must already end with a separator.
        QIcon icon = fileIcon(m_iconFolder + QString::fromLatin1(c.name) + QStringLiteral(".png"), m_iconSize);
        button->setIcon(icon.isNull() ? drawnIcon(c.id, m_iconSize) : icon);
        button->setProperty("kpIconFromFile", !icon.isNull());
        const int id = c.id;
        connect(button, &QToolButton::clicked, this, [this, id] { Execute(id); });
        layout->addWidget(button);
        m_buttons.insert(c.id, button);
        if (c.separatorAfter) {
            auto* line = new QWidget(this);
            line->setFixedSize(1, m_iconSize.height());
            line->setStyleSheet(QStringLiteral("background: #a0a0a0;"));
            layout->addWidget(line);
        }
    }
    adjustSize();
    UpdateButtons();
}

QList<int> CKpToolBarDlg::ButtonIds() const {
    QList<int> ids;
    // Walks the table rather than the map, so the ids come back in bar order.
    for (const Command& c : Commands())
        if (m_buttons.contains(c.id)) ids << c.id;
    return ids;
}

void CKpToolBarDlg::ShowAt(const QPoint& screenPoint) {
    // Moved before it is shown, so the bar does not appear at its old place first.
    move(screenPoint);
    if (!isVisible()) show();
    // hideEvent stops the timer, so each showing has to start it again; on a visible bar this
    // restarts the 250 ms wait.
    m_watch.start();
    raise();
    UpdateButtons();
}

void CKpToolBarDlg::SetStopped(bool stopped) {
    // Only records the state for the buttons; capture itself is neither started nor stopped here.
    m_stopped = stopped;
    UpdateButtons();
}

void CKpToolBarDlg::UpdateButtons() {
    const bool controllable = m_owner && m_owner->Controllable();
    // While stopped only Play can be enabled, so the devices are not searched and the count stays
    // 0.
    const int devices = m_owner && !m_stopped ? m_owner->RefreshDevices() : 0;
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        const int id = it.key();
        bool enabled = false;
        // The order of these tests matters: Play is decided first, then a stopped bar disables the
        // rest. With one running camera, Stop and Photograph are enabled and Switch Device is not,
        // as 1 > 1 is false. The range test relies on the numbering of the ids: a camera command
        // numbered outside kOcr to kPictureMode would reach the last branch and be enabled
        // whenever the bar is not stopped.
        if (id == kPlay) enabled = m_stopped;
        else if (m_stopped) enabled = false;
        else if (id == kStop) enabled = true;
        else if (id == kSwitch) enabled = devices > 1;
        else if (id == kOcr) enabled = controllable;
        else if (id > kOcr && id <= kPictureMode) enabled = controllable && Drives(id);
        else enabled = true; // Photograph (and Save image, the resolution: no buttons)
        it.value()->setEnabled(enabled);
    }
}

bool CKpToolBarDlg::Drives(int id) {
    using C = CVisualizerApi::Control;
    CVisualizerApi& api = VisualizerApi();
    // Buttons that set the same thing share one question: both zoom buttons ask for the focus
    // attribute, and the three light buttons ask for the light attribute.
    switch (id) {
    case kZoomIn:
    case kZoomOut: return api.Drives(C::Attribute, CVisualizerApi::kAttrFocus);
    case kAutoFocus: return api.Drives(C::Function, CVisualizerApi::kFuncAutoFocus);
    case kBottomLight:
    case kArmLight:
    case kLightsOff: return api.Drives(C::Attribute, CVisualizerApi::kAttrLight);
    case kTextMode:
    case kPictureMode: return api.Drives(C::Attribute, CVisualizerApi::kAttrMode);
    // Reached by ids without a camera control of their own, which have nothing to ask for.
    default: return true;
    }
}

void CKpToolBarDlg::Execute(int id) {
    if (!m_owner) return;
    CVisualizerApi& api = VisualizerApi();
    switch (id) {
    case kPlay:
        // A repeated Play does nothing but refresh the buttons.
        if (!m_stopped) break;
        m_owner->FreezeCameraItems();
        // The state changes only on success, so after a failed start Play stays enabled for
        // another try.
        if (SUCCEEDED(m_owner->StartCapture())) m_stopped = false;
        m_owner->IdentifyCamera();
        break;
    case kStop:
        if (m_stopped) break;
        m_owner->StopCapture();
        m_stopped = true;
        break;
    case kSwitch: m_owner->SwitchDevice(); break;
    case kSave: {
        // A cancelled dialog gives an empty path, and an asker can do the same; nothing is saved
        // then.
        const QString path = savePathAsker()
                                 ? savePathAsker()(this)
                                 : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                QStringLiteral("(*.jpg;*.jpeg) (*.jpg *.jpeg);;(*.bmp) (*.bmp)"));
        if (!path.isEmpty()) m_owner->SaveImageAs(path);
        break;
    }
    case kPhoto: m_owner->TakePhoto(); break;
    case kOcr: m_owner->RecognizeText(); break;
    // From here on the commands go to the shared control interface, not through the owner. The
    // lights share one attribute, as do the two modes, so choosing the arm light overwrites the
    // value set for the bottom light.
    case kZoomIn: api.AddFocusBySetup(); break;
    case kZoomOut: api.SubFocusBySetup(); break;
    case kAutoFocus: api.Tev_ExecuteFunc(0, CVisualizerApi::kFuncAutoFocus); break;
    case kBottomLight: api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrLight, CVisualizerApi::kLightBottom); break;
    case kArmLight: api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrLight, CVisualizerApi::kLightArm); break;
    case kLightsOff: api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrLight, CVisualizerApi::kLightsOff); break;
    case kTextMode: api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrMode, CVisualizerApi::kModeText); break;
    case kPictureMode: api.Tev_SetAttrIntValue(0, CVisualizerApi::kAttrMode, CVisualizerApi::kModePicture); break;
    default: break;
    }
    // Runs after failed commands too, since a command may change the capture state or the devices
    // that the buttons depend on.
    UpdateButtons();
}

void CKpToolBarDlg::hideEvent(QHideEvent* event) {
    // Runs however the bar was hidden, by Escape, the timer or a caller, so a hidden bar does not
    // keep checking the slide.
    m_watch.stop();
    QWidget::hideEvent(event);
}

void CKpToolBarDlg::keyPressEvent(QKeyEvent* event) {
    // Escape only hides the bar; the capture goes on. Accepting the key keeps it from being passed
    // on.
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kp::oculane
