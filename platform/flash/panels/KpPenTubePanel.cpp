/*
 * Holds the pen text parser and the stroke drawing that the pen panels share, and the tube panel
 * itself. A list text goes through SplitPenList and ParsePenText into KpPenSample values, which
 * DrawPenStroke later paints with a pen from the installed maker or, failing that, one built from
 * the sample's fields. In the panel, penRect is the single source of slot positions for painting,
 * clicks and the input region. The maker is shared by all callers and guarded by a mutex; the
 * panel's own fields are not.
 */
#include "platform/flash/panels/KpPenTubePanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "interfaces/KpRenderPropertyDrawing.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcPenTube, "kp.flash.pentube")

namespace kp::flash {

namespace {

// A cap value of the render property: 0..3 and the anchors 16..20; others
// are drawn round.
int32_t capOf(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return kp::kLineCapRound;
    const int v = a.as_int(kp::kLineCapRound);
    return (v >= 0 && v <= 3) || (v >= 16 && v <= 20) ? v : kp::kLineCapRound;
}

// Guards the function that drawPenMaker returns by reference; hold it while reading or replacing
// that function.
std::mutex g_makerMutex;
KpDrawPenMaker& drawPenMaker() {
    static KpDrawPenMaker maker;
    return maker;
}

// "A,R,G,B," as the render property writes colours.
std::optional<QColor> colourOf(const char* text) {
    // Skipping empty parts lets the closing comma pass: "255,200,0,0," gives four parts.
    const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > 255) return std::nullopt;
    }
    // Alpha stands first in the text but last in QColor, so "255,200,0,0," becomes red 200 with
    // alpha 255.
    return QColor(v[1], v[2], v[3], v[0]);
}

// The widest stroke in a slot and the widest slot, in pixels.
constexpr int kMaxSampleWidth = 40;
constexpr int kMaxPenSlot = 72;

} // namespace

// An empty function is allowed and brings back the pen built from the sample's own fields.
void SetDrawPenMaker(KpDrawPenMaker maker) {
    const std::lock_guard lock(g_makerMutex);
    drawPenMaker() = std::move(maker);
}

void DrawPenStroke(QPainter& painter, const KpPenSample& pen, const QPainterPath& path, double maxWidth) {
    std::optional<QPen> drawPen;
    {
        // The maker is copied under the lock and called outside it, so a slow maker holds up
        // nobody and one that calls SetDrawPenMaker does not deadlock.
        KpDrawPenMaker maker;
        {
            const std::lock_guard lock(g_makerMutex);
            maker = drawPenMaker();
        }
        if (maker && !pen.renderProperty.isEmpty()) drawPen = maker(pen.renderProperty);
    }
    QPen qpen;
    if (drawPen) {
        qpen = *drawPen;
    } else {
        QColor colour = pen.colour;
        // Here the transparency value replaces whatever alpha the colour text carried.
        colour.setAlpha(pen.transparency);
        qpen = QPen(colour, pen.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        kp::applyDashStyle(qpen, pen.dash);
    }
    // From here on the settings apply to both kinds of pen, so a maker's width, join and caps give
    // way to the sample's. Width 0 is drawn as 1, and 50 with a limit of 14 as 14. maxWidth must
    // be at least 1 for the clamp to be valid.
    qpen.setWidthF(std::clamp(pen.width, 1.0, maxWidth));
    qpen.setJoinStyle(Qt::RoundJoin);
    kp::applyCaps(qpen, pen.startCapCode, pen.endCapCode);
    // Callers may have a brush set, as the tube has its white slot brush; save and restore give it
    // back after the stroke.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    kp::strokeWithCaps(painter, path, qpen, pen.startCapCode, pen.endCapCode);
    painter.restore();
}

void RegisterPenTubePanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("Pentube.swf"), [](QWidget* parent) { return new CKpPenTubePanel(parent); });
    });
}

// Strict on some values and lenient on others: a bad colour or width refuses the whole pen, while
// a bad cap becomes round, a bad dash style 0, and transparency is clamped, 300 to 255.
std::optional<KpPenSample> ParsePenText(QStringView text) {
    const qsizetype semicolon = text.indexOf(u';');
    // Catches both a missing semicolon (-1) and one at the very start, which leaves no kind.
    if (semicolon <= 0) return std::nullopt;
    KpPenSample pen;
    pen.kind = text.first(semicolon).trimmed().toString();
    if (pen.kind.isEmpty()) return std::nullopt;
    const QByteArray property = text.sliced(semicolon + 1).toUtf8();
    pugi::xml_document doc;
    if (!doc.load_buffer(property.constData(), std::size_t(property.size()), pugi::parse_default & ~pugi::parse_pi))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "RenderProperty") return std::nullopt;
    if (const pugi::xml_attribute c = root.attribute("DrawColor")) {
        const std::optional<QColor> colour = colourOf(c.value());
        if (!colour) return std::nullopt;
        pen.colour = *colour;
    }
    if (const pugi::xml_attribute w = root.attribute("Width")) {
        bool ok = false;
        const double width = QString::fromUtf8(w.value()).toDouble(&ok);
        // Written as !(width >= 0) so that NaN, which fails every comparison, is refused too. Both
        // 0 and 1000 pass.
        if (!ok || !(width >= 0) || width > 1000) return std::nullopt;
        pen.width = width;
    }
    pen.startCapCode = capOf(root, "StartCap");
    pen.endCapCode = capOf(root, "EndCap");
    pen.startCap = kp::qtCapFor(pen.startCapCode);
    pen.endCap = kp::qtCapFor(pen.endCapCode);
    if (const pugi::xml_attribute d = root.attribute("DashStyle")) {
        const int dash = d.as_int(0);
        pen.dash = dash >= 0 && dash <= 4 ? dash : 0;
    }
    if (const pugi::xml_attribute t = root.attribute("DrawColorTransparency")) {
        const int transparency = t.as_int(255);
        pen.transparency = std::clamp(transparency, 0, 255);
    }
    pen.texture = QString::fromUtf8(root.attribute("DrawTexture").value());
    // Kept whole, because DrawPenStroke hands this text to the maker.
    pen.renderProperty = QString::fromUtf8(property);
    return pen;
}

// Remembers which quote character opened a value, so the other kind inside it does not close it. A
// texture="a|b" stays in one piece. Empty pieces are dropped, a last piece without "|" is kept,
// and an unclosed quote takes the rest of the text into its piece.
QStringList SplitPenList(QStringView text) {
    QStringList pens;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'|') {
            if (i > start) pens.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    if (start < text.size()) pens.append(text.sliced(start).toString());
    return pens;
}

CKpPenTubePanel::CKpPenTubePanel(QWidget* parent) : CKpControlPanel(parent) {}

bool CKpPenTubePanel::LoadData() { return LoadDataAndPicturesBesideMovie(); }

bool CKpPenTubePanel::ReadData(const pugi::xml_node& root) {
    CKpControlPanel::ReadData(root);
    const pugi::xml_node area = root.child("Pens");
    // The fallbacks -1 and 0 lie outside the ranges asked for, so the test below can tell a
    // missing value from a real one: x 0 is fine, a missing x is not.
    const auto x = ReadNumber(area, "x", 0, 8192, -1);
    const auto y = ReadNumber(area, "y", 0, 8192, -1);
    const auto w = ReadNumber(area, "width", 1, 8192, 0);
    const auto h = ReadNumber(area, "height", 1, 8192, 0);
    if (!area || !x || !y || !w || !h || *x < 0 || *y < 0 || *w <= 0 || *h <= 0) {
        qCInfo(lcPenTube) << "pen tube data without a pen area";
        return false;
    }
    const QRect r(*x, *y, *w, *h);
    m_penArea = r;
    return true;
}

// Slots share the area's width evenly, at most 72 each, and the row is centred. In an area 300
// wide, 5 pens get 60 each; 3 pens get 72 and start 42 from the left. The index check also keeps
// an empty list from dividing by zero.
QRect CKpPenTubePanel::penRect(int index) const {
    if (index < 0 || index >= m_pens.size()) return QRect();
    const int slot = std::min(kMaxPenSlot, m_penArea.width() / int(m_pens.size()));
    const int left = m_penArea.left() + (m_penArea.width() - slot * int(m_pens.size())) / 2;
    return QRect(left + index * slot, m_penArea.top(), slot, m_penArea.height());
}

QRegion CKpPenTubePanel::ExtraInput() const {
    QRegion region;
    for (int i = 0; i < m_pens.size(); ++i) region += penRect(i);
    return region;
}

// Fills a local list first and swaps it in at the end. Only good pens count towards kMaxPens.
void CKpPenTubePanel::setPens(QStringView text) {
    QList<KpPenSample> pens;
    for (const QString& piece : SplitPenList(text)) {
        const std::optional<KpPenSample> pen = ParsePenText(piece);
        if (!pen) {
            qCInfo(lcPenTube) << "pen text ignored:" << piece.left(80);
            continue;
        }
        if (pens.size() >= kMaxPens) {
            qCInfo(lcPenTube) << "pens beyond" << kMaxPens << "not shown";
            break;
        }
        pens.append(*pen);
    }
    m_pens = pens;
    // The selection keeps its index across a new list if it still fits. With an empty list it is
    // 0, so compare it with the size before using it as an index.
    if (m_selected >= m_pens.size()) m_selected = 0;
}

// The first semicolon ends the index, and the pen text after it has its own:
// "2;kind;<RenderProperty/>" updates pen 2, ";kind;<RenderProperty/>" the selected one. A failed
// check leaves the old pen in place.
void CKpPenTubePanel::updatePen(QStringView text) {
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon < 0) {
        qCInfo(lcPenTube) << "pen update without a pen text";
        return;
    }
    const QStringView indexText = text.first(semicolon).trimmed();
    int index = m_selected;
    if (!indexText.isEmpty()) {
        bool ok = false;
        index = indexText.toInt(&ok);
        if (!ok || index < 0) {
            qCInfo(lcPenTube) << "not a pen index:" << indexText.left(20).toString();
            return;
        }
    }
    // Also covers an empty list, where m_selected is 0.
    if (index >= m_pens.size()) {
        qCInfo(lcPenTube) << "no pen" << index << "to update";
        return;
    }
    const std::optional<KpPenSample> pen = ParsePenText(text.sliced(semicolon + 1));
    if (!pen) {
        qCInfo(lcPenTube) << "pen text ignored:" << text.left(80).toString();
        return;
    }
    m_pens[index] = *pen;
}

QString CKpPenTubePanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcPenTube) << "not a call:" << request.left(80);
        return QString();
    }
    if (call->name == u"setPenList")
        setPens(call->argument);
    else if (call->name == u"onUpdatePen")
        updatePen(call->argument);
    else {
        qCInfo(lcPenTube) << "no function" << call->name.left(60);
        return QString();
    }
    // Comes after the pens are set, since a new pen count moves and resizes the slots that
    // ExtraInput reports.
    UpdateInputShape();
    RequestFrame();
    return QString();
}

void CKpPenTubePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    for (int i = 0; i < m_pens.size(); ++i)
        if (penRect(i).contains(p)) {
            m_selected = i;
            update();
            emit FsCommand(QStringLiteral("onSelectPen"), QString::number(i));
            // A pick puts the tube away, so the next taps write on the page.
            emit FsCommand(QStringLiteral("onPentubeClose"), QString());
            return;
        }
    // Reached only when no slot was hit, so a pen wins over anything that lies under it.
    ClickAt(p);
}

void CKpPenTubePanel::paintEvent(QPaintEvent* event) {
    CKpControlPanel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_pens.size(); ++i) {
        const KpPenSample& pen = m_pens[i];
        const QRect slot = penRect(i);
        p.setPen(QPen(i == m_selected ? QColor(255, 170, 0) : QColor(120, 120, 120), i == m_selected ? 3 : 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(slot).adjusted(0.5, 0.5, -0.5, -0.5));
        // A stroke down the slot; its two ends show the caps (anchors and
        // arrows are twice the width across, so they get room).
        const double width = std::min<double>(pen.width, kMaxSampleWidth);
        // Pen width 5 gives 13 pixels at each end; widths over 40 count as 40, which gives 48.
        const double inset = width + 8;
        const QPointF top(slot.center().x(), slot.top() + inset);
        const QPointF bottom(slot.center().x(), slot.bottom() - inset);
        QPainterPath path(top);
        // The first control point pulls to the left edge and the second to the right, which bends
        // the stroke into an S.
        path.cubicTo(QPointF(slot.left() + 6, top.y() + slot.height() / 3.0),
                     QPointF(slot.right() - 6, bottom.y() - slot.height() / 3.0), bottom);
        DrawPenStroke(p, pen, path, kMaxSampleWidth);
    }
}

} // namespace kp::flash
