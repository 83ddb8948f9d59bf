/*
 * Reads bars of buttons and a page frame from XML, places the buttons along the widget's edges and
 * paints them with the frame and the page number. ReadData fills two lists that run in step, one
 * of controls and one of edges; Layout then gives each control its rectangle, and painting and
 * BarRect work from those rectangles. CallFunction changes the page number, the marked button or
 * the picture folder while the panel is up. Frame and number rectangles are worked out afresh from
 * the current widget size whenever they are asked for.
 */
#include "platform/flash/panels/KpWindowPanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

#include <pugixml.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcWindowPanel, "kp.flash.window")

namespace kp::flash {

// May be called repeatedly and from several threads: the once flag lets a single registration
// through.
void RegisterWindowPanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("Window.swf"), [](QWidget* parent) { return new CKpWindowPanel(parent); });
    });
}

CKpWindowPanel::CKpWindowPanel(QWidget* parent) : CKpControlPanel(parent) {}

// Control i and m_edges[i] belong together, since Layout and BarRect look a control's edge up by
// its index. Bad elements are logged or skipped and the result is still true, so one wrong bar
// does not cost the panel.
bool CKpWindowPanel::ReadData(const pugi::xml_node& root) {
    if (const pugi::xml_node frame = root.child("Frame")) {
        const std::optional<int> width = ReadNumber(frame, "width", 0, 32, 0);
        const QColor colour(QString::fromUtf8(frame.attribute("colour").value()));
        // Width and colour are taken together or not at all: a good width beside an unreadable
        // colour leaves both members as they were.
        if (width && colour.isValid()) {
            m_frameWidth = *width;
            m_frameColour = colour;
        } else {
            qCInfo(lcWindowPanel) << "a page frame without a good width or colour is not drawn";
        }
    }
    static const struct {
        const char* name;
        Edge edge;
    } edges[] = {{"top", Top}, {"bottom", Bottom}, {"left", Left}, {"right", Right}};
    for (const pugi::xml_node& bar : root.children("Bar")) {
        // A bar without an edge attribute gives an empty name, matches no entry and is skipped
        // with all its buttons.
        const std::string_view name = bar.attribute("edge").value();
        const auto edge = std::find_if(std::begin(edges), std::end(edges), [&](const auto& e) { return name == e.name; });
        if (edge == std::end(edges)) {
            qCInfo(lcWindowPanel) << "bar on an unknown edge ignored:" << QString::fromUtf8(name.data(), qsizetype(name.size())).left(20);
            continue;
        }
        for (const pugi::xml_node& element : bar.children("Button")) {
            KpPanelControl control;
            // A refused button must enter neither list, or the edges of the buttons after it would
            // shift by one.
            if (!ReadControl(element, control)) continue;
            control.rect = QRect();  // the bar places its buttons
            m_controls.append(control);
            m_edges.append(edge->edge);
        }
    }
    return true;
}

int CKpWindowPanel::buttonSide() const {
    return width() >= 1440 ? 64 : 48;
}

// Centres each bar on its edge. Three buttons at the top of a panel 1920 wide: side 64, length 3 *
// 64 + 2 * 8 = 208, so they start at x = 856, 928 and 1000. The bars are placed independently of
// each other.
void CKpWindowPanel::Layout() {
    const int side = buttonSide();
    for (Edge edge : {Top, Bottom, Left, Right}) {
        QList<int> members;
        for (int i = 0; i < m_controls.size(); ++i)
            if (m_edges[i] == edge) members.append(i);
        if (members.isEmpty()) continue;
        const int length = int(members.size()) * side + int(members.size() - 1) * kGap;
        const bool across = edge == Top || edge == Bottom;
        int at = ((across ? width() : height()) - length) / 2;
        for (int index : std::as_const(members)) {
            QPoint corner;
            switch (edge) {
            case Top: corner = QPoint(at, kMargin); break;
            case Bottom: corner = QPoint(at, height() - kMargin - side); break;
            case Left: corner = QPoint(kMargin, at); break;
            case Right: corner = QPoint(width() - kMargin - side, at); break;
            }
            m_controls[index].rect = QRect(corner, QSize(side, side));
            at += side + kGap;
        }
    }
    update();
}

// The ring between the widget's rectangle and the same rectangle drawn in by the frame width on
// each side. A widget no larger than two frame widths has no inside left, so it gets no frame.
QRegion CKpWindowPanel::FrameRegion() const {
    if (m_frameWidth <= 0 || width() <= 2 * m_frameWidth || height() <= 2 * m_frameWidth) return QRegion();
    return QRegion(rect()).subtracted(QRegion(rect().adjusted(m_frameWidth, m_frameWidth, -m_frameWidth, -m_frameWidth)));
}

// Sized from the button side: on a panel 1920 wide it is 128 by 42 pixels and starts at x = 1780,
// y = 12.
QRect CKpWindowPanel::PageNumberRect() const {
    if (m_pageNumber.isEmpty()) return QRect();
    const int side = buttonSide();
    return QRect(width() - kMargin - 2 * side, kMargin, 2 * side, side * 2 / 3);
}

void CKpWindowPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode writes the transparent pixels themselves; blended over the old content they
    // would change nothing. The normal mode must be back before the text and the buttons are
    // drawn.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : FrameRegion()) p.fillRect(r, m_frameColour);
    if (const QRect number = PageNumberRect(); !number.isEmpty()) {
        // Square: the input shape is the rectangle.
        p.fillRect(number, m_frameColour.isValid() ? m_frameColour : QColor(126, 87, 194));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(number.height() * 3 / 5);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(number, Qt::AlignCenter, m_pageNumber);
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_controls.size(); ++i) PaintControl(p, m_controls[i], i == m_marked);
}

// Starts from a null rectangle, which united() ignores, so the result covers just the buttons of
// that edge.
QRect CKpWindowPanel::BarRect(Edge edge) const {
    QRect bar;
    for (int i = 0; i < m_controls.size(); ++i)
        if (m_edges[i] == edge) bar = bar.united(m_controls[i].rect);
    return bar;
}

// With duplicate command names the first button wins.
int CKpWindowPanel::ButtonOf(const QString& commandName) const {
    for (int i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].argument == commandName) return i;
    return -1;
}

// The result is an empty string on every path, for unknown functions and malformed requests too;
// those only leave a log line.
QString CKpWindowPanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcWindowPanel) << "not a call:" << request.left(80);
        return QString();
    }
    if (call->name == u"onPageNumber") {
        m_pageNumber = call->argument.left(16);
        // The number's rectangle is part of ExtraInput and comes or goes as the text is filled or
        // emptied, so the input shape has to follow before the repaint.
        UpdateInputShape();
        update();
        return QString();
    }
    if (call->name == u"onActiveTool") {
        // A name that no button sends gives -1 as well, so it clears the mark just as an empty
        // name does.
        const int marked = call->argument.isEmpty() ? -1 : ButtonOf(call->argument);
        if (marked != m_marked) {
            m_marked = marked;
            update();
        }
        return QString();
    }
    if (call->name != u"onInteractive") {
        qCInfo(lcWindowPanel) << "no function" << call->name.left(60);
        return QString();
    }
    // Splits at the first separator and uses the part after it: "data|icons" gives "icons". The
    // data folder is not used here.
    const qsizetype bar = call->argument.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        qCInfo(lcWindowPanel) << "folders without a separator:" << call->argument.left(80);
        return QString();
    }
    m_pictureFolder = call->argument.mid(bar + 1);
    LoadPictures(m_pictureFolder);
    RequestFrame();
    return QString();
}

} // namespace kp::flash
