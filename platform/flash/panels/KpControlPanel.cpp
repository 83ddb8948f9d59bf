/*
 * Turns an XML file beside the movie into painted controls and turns a click, or a press by index,
 * into an FsCommand. LoadData has the file read and checked, hands its root to the virtual
 * ReadData, lets Layout place the controls and builds the input region from their rectangles. The
 * list m_controls is the shared state: hit tests, painting and the indexes given to assistive
 * technology all go by its order. Code that moves a rectangle must call UpdateInputShape
 * afterwards, or the input region no longer matches what is painted.
 */
#include "platform/flash/panels/KpControlPanel.h"

#include <QFontMetrics>

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpPanelButtonsAccessible.h"
#include "platform/flash/KpPanelHostWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <pugixml.hpp>

Q_LOGGING_CATEGORY(lcPanelData, "kp.flash.panel")

namespace kp::flash {

namespace {

// Data files and pictures beyond these are refused: a panel's own data is a
// few kilobytes.
constexpr qint64 kMaxDataBytes = 1 << 20;
constexpr int kMaxCoordinate = 8192;
constexpr int kMaxPictureSide = 1024;

QString text(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

} // namespace

// Keeps "missing" apart from "wrong": a missing attribute gives the fallback, while one that is
// there but empty, not a number or out of range gives nullopt. With a range of 0 to 8192, "12"
// gives 12 and "-5" gives nullopt. The fallback is not checked against the range, so a caller can
// pass a value outside it as a mark for "not given".
std::optional<int> CKpControlPanel::ReadNumber(const pugi::xml_node& node, const char* name, int low, int high,
                                               int fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    bool ok = false;
    const int value = QString::fromUtf8(a.value()).trimmed().toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

CKpControlPanel::CKpControlPanel(QWidget* parent) : CKpMoviePanel(parent) { InstallPanelButtonsAccessibility(); }

QString CKpControlPanel::DataPath(const QString& moviePath) {
    QString path = moviePath;
    // Outside Windows Qt takes a backslash as part of a file name, so a path written with
    // backslashes would have no folder part.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    // completeBaseName drops just the last suffix: "a.b.swf" becomes "a.b.xml".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xml"));
}

std::unique_ptr<pugi::xml_document> ReadPanelData(const QString& moviePath) {
    const QString path = CKpControlPanel::DataPath(moviePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcPanelData) << "no panel data at" << path;
        return nullptr;
    }
    // Checked before readAll, so that an oversized file is not first pulled into memory. Exactly
    // 1048576 bytes still pass.
    if (file.size() > kMaxDataBytes) {
        qCInfo(lcPanelData) << "panel data too large:" << path;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    auto doc = std::make_unique<pugi::xml_document>();
    // A document type is read only to refuse the file: panel data never
    // needs entities of its own.
    const unsigned options = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_pi;
    // load_buffer makes its own copy of the bytes, so the returned document may outlive the array.
    if (!doc->load_buffer(bytes.constData(), std::size_t(bytes.size()), options) || !doc->document_element()) {
        qCInfo(lcPanelData) << "panel data is not XML:" << path;
        return nullptr;
    }
    // The document type shows up as a child of the document only because parse_doctype is set
    // above; with pugixml's default options it would be skipped silently and this loop would find
    // nothing.
    for (const pugi::xml_node& child : doc->children())
        if (child.type() == pugi::node_doctype) {
            qCInfo(lcPanelData) << "panel data with a document type refused:" << path;
            return nullptr;
        }
    return doc;
}

bool CKpControlPanel::LoadData() {
    const std::unique_ptr<pugi::xml_document> doc = ReadPanelData(moviePath);
    if (!doc) return false;
    // ReadData appends, so without this a second load would list every button twice. It comes
    // after the null check: a file that can't be read leaves the earlier controls in place.
    m_controls.clear();
    if (!ReadData(doc->document_element())) return false;
    // Layout may change rectangles, so it has to run before the input region is built from them.
    Layout();
    UpdateInputShape();
    return true;
}

bool CKpControlPanel::ReadControl(const pugi::xml_node& element, KpPanelControl& control) {
    control.command = text(element, "command");
    if (LookupCommand(KpMovieCommands::table(), KpMovieCommands::count(), control.command) < 0) {
        qCInfo(lcPanelData) << "panel button with an unknown command ignored:" << control.command.left(60);
        return false;
    }
    control.argument = text(element, "argument");
    control.text = text(element, "text");
    // A name with a separator or a leading dot is emptied below, but the button is kept and shows
    // its text instead: "../a.png" is dropped, "a.png" stays.
    control.picture = text(element, "picture");
    // Picture names are plain file names inside the panel's folder.
    if (control.picture.contains(QLatin1Char('/')) || control.picture.contains(QLatin1Char('\\')) ||
        control.picture.startsWith(QLatin1Char('.')))
        control.picture.clear();
    // The fallbacks -1 and 0 lie outside the allowed ranges, so they can only mean that the
    // attribute is missing. A value that is present but bad rejects the whole button.
    const auto x = ReadNumber(element, "x", 0, kMaxCoordinate, -1);
    const auto y = ReadNumber(element, "y", 0, kMaxCoordinate, -1);
    const auto w = ReadNumber(element, "width", 1, kMaxCoordinate, 0);
    const auto h = ReadNumber(element, "height", 1, kMaxCoordinate, 0);
    if (!x || !y || !w || !h) {
        qCInfo(lcPanelData) << "panel button with a bad place ignored:" << control.command;
        return false;
    }
    // All four numbers are needed for a rectangle. If one is missing, the control is still
    // accepted with an empty rectangle, which a derived class can fill in Layout or filter out in
    // ReadData.
    if (*x >= 0 && *y >= 0 && *w > 0 && *h > 0) control.rect = QRect(*x, *y, *w, *h);
    return true;
}

// A button that can't be read is skipped and does not refuse the file, so the result here is true
// even when no control was found.
bool CKpControlPanel::ReadData(const pugi::xml_node& root) {
    for (const pugi::xml_node& element : root.children("Button")) {
        KpPanelControl control;
        if (ReadControl(element, control)) m_controls.append(control);
    }
    return true;
}

void CKpControlPanel::LoadPictures(const QString& folder) {
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (KpPanelControl& control : m_controls) {
        // Reset first, so that a control whose new picture is missing or too large shows its text
        // and not the picture of an earlier load.
        control.image = QImage();
        if (control.picture.isEmpty() || dir.isEmpty()) continue;
        QImageReader reader(QDir(dir).filePath(control.picture));
        // Asks for the size before decoding, so the limit applies before memory is spent on
        // pixels. A missing file reports -1 by -1, passes the test and then yields a null image
        // from read().
        const QSize size = reader.size();
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
            qCInfo(lcPanelData) << "panel picture too large:" << control.picture;
            continue;
        }
        control.image = reader.read();
    }
    update();
}

bool CKpControlPanel::LoadDataAndPicturesBesideMovie() {
    // The class name switches off virtual dispatch. CKpMaterialPanel::LoadData calls this method,
    // so a plain LoadData() would come back here without end.
    if (!CKpControlPanel::LoadData()) return false;
    QString path = moviePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    LoadPictures(QFileInfo(path).absolutePath());
    return true;
}

// Where rectangles overlap, the earlier control in the list wins. An empty rectangle contains no
// point, so a control without a place is never hit.
int CKpControlPanel::ControlAt(const QPoint& point) const {
    for (int i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].rect.contains(point)) return i;
    return -1;
}

void CKpControlPanel::UpdateInputShape() {
    QRegion region = ExtraInput();
    for (const KpPanelControl& control : std::as_const(m_controls)) region += control.rect;
    SetInputRegion(region);
}

QFont CKpControlPanel::FittedFont(const QFont& font, const QRect& face, const QString& text) {
    QFont fitted = font;
    // pointSizeF is -1 for a font whose size was set in pixels; the search then starts at 9 points
    // and tries 9, 8.5 and so on down to 6.5. Size 6 is returned without being measured.
    qreal size = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : 9.0;
    for (; size > 6.0; size -= 0.5) {
        fitted.setPointSizeF(size);
        const QRect needed = QFontMetrics(fitted).boundingRect(face, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.width() <= face.width() && needed.height() <= face.height()) return fitted;
    }
    fitted.setPointSizeF(6.0);
    return fitted;
}

// A miss travels as -1 from ControlAt to PressControl, whose range check turns it into false.
bool CKpControlPanel::ClickAt(const QPoint& point) { return PressControl(ControlAt(point)); }

// Falls back from the text to the picture's name without its suffix ("next.png" gives "next") and
// then to the command, so that a button without text still has a name.
QString CKpControlPanel::PaintedButtonName(int index) const {
    if (index < 0 || index >= m_controls.size()) return {};
    const KpPanelControl& c = m_controls[index];
    if (!c.text.isEmpty()) return c.text;
    return c.picture.isEmpty() ? c.command : QFileInfo(c.picture).completeBaseName();
}

QString CKpControlPanel::PaintedButtonDescription(int index) const {
    return index >= 0 && index < m_controls.size() ? m_controls[index].command : QString();
}

QRect CKpControlPanel::PaintedButtonRect(int index) const {
    return index >= 0 && index < m_controls.size() ? m_controls[index].rect : QRect();
}

bool CKpControlPanel::PressControl(int index) {
    if (index < 0 || index >= m_controls.size()) return false;
    // A copy, because a slot connected to FsCommand may reload the data and so replace the list
    // while the signal is still being delivered.
    const KpPanelControl control = m_controls[index];
    emit FsCommand(control.command, control.argument);
    return true;
}

void CKpControlPanel::PaintControl(QPainter& p, const KpPanelControl& control, bool marked) const {
    const QRect r = control.rect;
    if (!control.image.isNull()) {
        p.drawImage(r, control.image);
    } else {
        // Square faces: the panel's input shape is the controls' rectangles,
        // and without a compositor a transparent corner would show black.
        p.fillRect(r, QColor(250, 250, 250));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inward puts the one-pixel line on whole pixels inside the rectangle; with
        // antialiasing it would otherwise blur across two rows and spill over the edge.
        p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::black);
        const QRect face = r.adjusted(2, 2, -2, -2);
        const QFont before = p.font();
        p.setFont(FittedFont(before, face, control.text));
        p.drawText(face, Qt::AlignCenter | Qt::TextWordWrap, control.text);
        // The painter goes on to the next control, whose fitting would otherwise start from this
        // one's reduced size.
        p.setFont(before);
    }
    if (marked) {
        // Wide enough to be seen across the room.
        p.setPen(QPen(QColor(255, 170, 0), 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5));
    }
}

void CKpControlPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces the old pixels together with their alpha. Filling with transparent in
    // the normal mode would change nothing and leave the previous picture standing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    for (const KpPanelControl& control : std::as_const(m_controls)) PaintControl(p, control, false);
}

void CKpControlPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
}

void CKpControlPanel::resizeEvent(QResizeEvent*) {
    Layout();
    UpdateInputShape();
}

} // namespace kp::flash
