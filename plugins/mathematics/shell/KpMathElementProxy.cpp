/*
 * Serves the frame's requests about the tool bar buttons and carries out their commands. A command
 * text is first matched against the proxy's own list, and the entry found there supplies the id
 * that selects the caption, the picture or the way to run it. Pictures come from a file in the
 * frame's folder when one can be read and are otherwise painted from line figures. Running a
 * command ends either in a window message to the frame or in a module switch on a presentation.
 * The application has to be set before pictures are loaded or commands run, because both reach the
 * frame or presentation through it.
 */
#include "plugins/mathematics/shell/KpMathElementProxy.h"

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/shell/KpMathCommands.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <atomic>
#include <cmath>
#include <numbers>

namespace kp::numerion {

namespace {

// The value of the Windows message WM_COMMAND.
constexpr uint32_t kWmCommand = 0x0111;
// Limits both the pictures drawn here and the ones read from files, per side in pixels.
constexpr int kMaxPictureSide = 256;

struct CaptionRow {
    int32_t id;
    const char* text;
};
// The module's string table in English: the captions of the tool bar's
// commands. The arrow segments, rhombus, trapezoid, regular polygons, plane,
// tetrahedron and many-sided solids have no text here; their captions are
// empty, and the frame names their buttons from its own texts.
constexpr CaptionRow kEnglish[] = {
    {13052, "Math"},
    {39721, "Dot"},
    {39722, "Segment"},
    {39723, "Geometric line segments"},
    {39724, "Angle"},
    {39727, "Arc, fan"},
    {39728, "Circle"},
    {39729, "Ellipse"},
    {39730, "Arbitrary triangle"},
    {39731, "Geometric triangle"},
    {39732, "Square, rectangle"},
    {39733, "Arbitrary quadrilateral"},
    {39734, "Parallelogram, rhombus"},
    {39735, "Arbitrary pentagon"},
    {39921, "Sphere"},
    {39922, "Spherical crown"},
    {39923, "Cone"},
    {39924, "Pyramid"},
    {39925, "Cylinder"},
    {39926, "Rotary-table"},
    {39927, "Cuboid"},
    {39928, "Frustum pyramid"},
    {39929, "Dihedral angle"},
    {39930, "Cube"},
    {40121, "Mathematical formula"},
    {40122, "Hand-drawing mathematical formula"},
    {40123, "Coordinates: explicit function"},
    {40124, "Coordinates: polar coordinate equation"},
    {40125, "Coordinates: parametric equation"},
    {37937, "Protractor"},
    {37938, "Compass"},
    {37939, "Ruler"},
    {37941, "30-60 set square"},
    {37942, "45-45 set square"},
};
static_assert(std::size(kEnglish) == 34);

// One language for the whole process, starting at 0x0409 (US English). It is atomic so that a
// change on one thread can meet a read on another without a data race.
std::atomic<uint16_t>& captionLanguage() {
    static std::atomic<uint16_t> language{0x0409};
    return language;
}

// Makes a heap copy because GetParameter returns its strings through an integer. Nothing here
// deletes it, so ownership passes to whoever receives the value.
QString* newText(const QString& text) { return new QString(text); }

// --- the module's own pictures -------------------------------------------------------------
// Each is drawn in a box of 0..1 with the stroke scaled to the size.
QPolygonF regular(int corners, double start = -std::numbers::pi / 2) {
    // The corners lie on a circle of radius 0.42 around (0.5, 0.52). As y grows downwards, the
    // default start of -pi/2 puts the first corner at the top: regular(3) gives about (0.5, 0.10),
    // (0.86, 0.73) and (0.14, 0.73).
    QPolygonF p;
    for (int i = 0; i < corners; ++i) {
        const double a = start + 2 * std::numbers::pi * i / corners;
        p << QPointF(0.5 + 0.42 * std::cos(a), 0.52 + 0.42 * std::sin(a));
    }
    return p;
}
QPolygonF points(std::initializer_list<QPointF> list) { return QPolygonF(QList<QPointF>(list)); }

void drawArrowHead(QPainter& p, QPointF tip, QPointF from) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // Two equal points have no direction, and dividing by the zero length would give invalid
    // coordinates.
    if (len <= 0) return;
    // u points along the line towards the tip and n is perpendicular to it; each wing ends 0.18
    // back from the tip and 0.1 to one side.
    const QPointF u = d / len, n(-u.y(), u.x());
    p.drawPolyline(points({tip - 0.18 * u + 0.1 * n, tip, tip - 0.18 * u - 0.1 * n}));
}

// Expects the painter already scaled to the unit box, with pen and translucent brush set by
// MathCommandPicture. Some cases replace the brush and do not put it back, so a painter serves one
// figure only. Arc, pie and chord angles are in sixteenths of a degree, counter-clockwise from
// three o'clock, hence the factors of 16.
void drawFigure(QPainter& p, int32_t id) {
    const QPen outline = p.pen();
    switch (id) {
    // The outline colour replaces the translucent brush so that the dot is solid.
    case 39721: p.setBrush(outline.color()); p.drawEllipse(QPointF(0.5, 0.5), 0.12, 0.12); break;
    case 39722: case 39723: case 33911: case 33912: {
        const QPointF a(0.12, 0.8), b(0.88, 0.2);
        p.drawLine(a, b);
        // With one arrow the head sits at b, the upper right end; with two, a gets one as well.
        if (id == 33911 || id == 33912) drawArrowHead(p, b, a);
        if (id == 33912) drawArrowHead(p, a, b);
        if (id == 39722 || id == 39723) {
            p.setBrush(outline.color());
            p.drawEllipse(a, 0.05, 0.05);
            p.drawEllipse(b, 0.05, 0.05);
        }
        break;
    }
    // The arc's box is centred on the vertex (0.12, 0.82) with radius 0.3. The sloping arm rises
    // 0.62 over 0.78, about 38 degrees, which is where the arc stops. Moving an arm or the vertex
    // means changing the arc too.
    case 39724: p.drawPolyline(points({{0.9, 0.2}, {0.12, 0.82}, {0.92, 0.82}})); p.drawArc(QRectF(-0.18, 0.52, 0.6, 0.6), 0, 38 * 16); break;
    case 39727: p.drawPie(QRectF(0.08, 0.12, 0.84, 0.84), 20 * 16, 140 * 16); break;
    case 39728: p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8)); break;
    case 39729: p.drawEllipse(QRectF(0.06, 0.24, 0.88, 0.52)); break;
    case 39730: p.drawPolygon(points({{0.3, 0.15}, {0.92, 0.85}, {0.08, 0.78}})); break;
    case 39731: p.drawPolygon(points({{0.5, 0.12}, {0.9, 0.85}, {0.1, 0.85}})); break;
    case 33913: p.drawPolygon(regular(3)); break;
    case 39732: p.drawRect(QRectF(0.1, 0.25, 0.8, 0.5)); break;
    case 33914: p.drawRect(QRectF(0.15, 0.15, 0.7, 0.7)); break;
    case 39733: p.drawPolygon(points({{0.2, 0.2}, {0.85, 0.12}, {0.92, 0.85}, {0.08, 0.7}})); break;
    case 39734: p.drawPolygon(points({{0.3, 0.25}, {0.95, 0.25}, {0.7, 0.75}, {0.05, 0.75}})); break;
    case 33909: p.drawPolygon(points({{0.5, 0.08}, {0.85, 0.5}, {0.5, 0.92}, {0.15, 0.5}})); break;
    case 33910: p.drawPolygon(points({{0.3, 0.25}, {0.7, 0.25}, {0.92, 0.78}, {0.08, 0.78}})); break;
    case 39735: p.drawPolygon(points({{0.45, 0.1}, {0.9, 0.4}, {0.75, 0.88}, {0.2, 0.85}, {0.1, 0.35}})); break;
    case 33915: p.drawPolygon(regular(5)); break;
    // Starting at angle 0 puts corners at the far left and right, so the top and bottom edges are
    // level.
    case 33916: p.drawPolygon(regular(6, 0)); break;
    case 33917: p.drawPolygon(regular(7)); break;
    // A start of pi/8 turns the octagon by half a step, which makes its top and bottom edges
    // level.
    case 33918: p.drawPolygon(regular(8, std::numbers::pi / 8)); break;
    // The arc from 180 over another 180 degrees is the lower half of a flat ellipse, the near side
    // of the equator; the cylinder and the cone frustum draw their bases the same way.
    case 39921: p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8)); p.drawArc(QRectF(0.1, 0.38, 0.8, 0.24), 180 * 16, 180 * 16); break;
    case 39922: p.drawArc(QRectF(0.1, 0.2, 0.8, 0.8), 0, 180 * 16); p.drawEllipse(QRectF(0.1, 0.5, 0.8, 0.2)); break;
    case 39923: p.drawPolyline(points({{0.1, 0.78}, {0.5, 0.1}, {0.9, 0.78}})); p.drawEllipse(QRectF(0.1, 0.68, 0.8, 0.2)); break;
    case 39925: p.drawEllipse(QRectF(0.15, 0.08, 0.7, 0.18)); p.drawArc(QRectF(0.15, 0.74, 0.7, 0.18), 180 * 16, 180 * 16);
        // The sides run between the centre heights of the two ellipses, 0.08 + 0.09 = 0.17 and
        // 0.74 + 0.09 = 0.83, so they meet the curves at their outermost points.
        p.drawLine(QPointF(0.15, 0.17), QPointF(0.15, 0.83)); p.drawLine(QPointF(0.85, 0.17), QPointF(0.85, 0.83)); break;
    case 39926: p.drawEllipse(QRectF(0.3, 0.1, 0.4, 0.12)); p.drawArc(QRectF(0.08, 0.72, 0.84, 0.2), 180 * 16, 180 * 16);
        p.drawLine(QPointF(0.3, 0.16), QPointF(0.08, 0.82)); p.drawLine(QPointF(0.7, 0.16), QPointF(0.92, 0.82)); break;
    case 39924: case 33924: case 33921:
        p.drawPolygon(points({{0.5, 0.08}, {0.08, 0.78}, {0.62, 0.9}, {0.92, 0.7}}));
        p.drawLine(QPointF(0.5, 0.08), QPointF(0.62, 0.9)); break;
    case 39927: case 33923: case 39930: {
        // Only the front face differs between the cube and the prisms. For the cube it starts at
        // (0.08, 0.35), and the shift d takes its top right corner from (0.63, 0.35) to (0.88,
        // 0.10).
        const double w = id == 39930 ? 0.55 : 0.7, h = id == 39930 ? 0.55 : 0.4;
        const QRectF front(0.08, 0.9 - h, w, h);
        const QPointF d(0.25, -0.25);
        p.drawRect(front);
        p.drawPolyline(points({front.topLeft(), front.topLeft() + d, front.topRight() + d, front.bottomRight() + d, front.bottomRight()}));
        p.drawLine(front.topRight(), front.topRight() + d);
        break;
    }
    case 39928: case 33922:
        p.drawPolygon(points({{0.08, 0.85}, {0.75, 0.85}, {0.92, 0.65}, {0.7, 0.2}, {0.3, 0.2}}));
        p.drawLine(QPointF(0.3, 0.2), QPointF(0.08, 0.85)); p.drawLine(QPointF(0.55, 0.3), QPointF(0.75, 0.85)); break;
    case 39929: p.drawPolygon(points({{0.1, 0.6}, {0.5, 0.9}, {0.9, 0.6}, {0.5, 0.3}})); p.drawPolygon(points({{0.5, 0.3}, {0.5, 0.9}, {0.55, 0.5}, {0.55, 0.05}})); break;
    case 33920: p.drawPolygon(points({{0.25, 0.25}, {0.95, 0.25}, {0.75, 0.75}, {0.05, 0.75}})); break;
    case 40123: case 40124: case 40125: {
        // The axes cross at (0.45, 0.55), which is also the centre the polar and parametric curves
        // are computed around.
        p.drawLine(QPointF(0.05, 0.55), QPointF(0.95, 0.55));
        p.drawLine(QPointF(0.45, 0.95), QPointF(0.45, 0.05));
        QPainterPath curve;
        // Takes 25 points with t from 0 to 1: one sine wave, a spiral of two turns growing to
        // radius 0.3, or a figure of eight. For the sine wave, i = 6 gives t = 0.25 and the point
        // (0.275, 0.25); subtracting the sine makes positive values go up.
        for (int i = 0; i <= 24; ++i) {
            const double t = i / 24.0;
            QPointF q;
            if (id == 40123) q = QPointF(0.05 + 0.9 * t, 0.55 - 0.3 * std::sin(t * 2 * std::numbers::pi));
            else if (id == 40124) q = QPointF(0.45 + 0.3 * t * std::cos(t * 4 * std::numbers::pi), 0.55 - 0.3 * t * std::sin(t * 4 * std::numbers::pi));
            else q = QPointF(0.45 + 0.35 * std::cos(t * 2 * std::numbers::pi), 0.55 + 0.2 * std::sin(t * 4 * std::numbers::pi));
            // The first point has to open the path; a line-to there would start from (0, 0)
            // instead.
            i ? curve.lineTo(q) : curve.moveTo(q);
        }
        p.drawPath(curve);
        break;
    }
    // The chord's box is centred at (0.5, 0.74), so the half disc has its straight edge at y =
    // 0.74 and the short line rises from the middle of that edge.
    case 37937: p.drawChord(QRectF(0.06, 0.3, 0.88, 0.88), 0, 180 * 16); p.drawLine(QPointF(0.5, 0.74), QPointF(0.5, 0.5)); break;
    case 37938: p.drawPolyline(points({{0.2, 0.9}, {0.5, 0.12}, {0.8, 0.9}})); p.drawEllipse(QPointF(0.5, 0.12), 0.06, 0.06); break;
    case 37939: p.drawRect(QRectF(0.05, 0.35, 0.9, 0.3));
        // Seven marks divide the 0.9 wide ruler into eight parts of 0.1125, with every second mark
        // longer.
        for (int i = 1; i < 8; ++i) p.drawLine(QPointF(0.05 + i * 0.1125, 0.35), QPointF(0.05 + i * 0.1125, i % 2 ? 0.45 : 0.52));
        break;
    case 37941: p.drawPolygon(points({{0.15, 0.1}, {0.15, 0.9}, {0.85, 0.9}})); break;
    case 37942: p.drawPolygon(points({{0.12, 0.12}, {0.12, 0.88}, {0.88, 0.88}})); break;
    // Any id without a figure above also ends here and gets the "+−" sign.
    default: {
        // The formula tools and the tool bar's own picture: a sign.
        const QString sign = id == 40121 ? QStringLiteral("√x") : id == 40122 ? QStringLiteral("∑✎") : QStringLiteral("+−");
        p.save();
        // Font sizes are whole pixels and cannot be expressed in a box one unit wide, so the text
        // is laid out in device pixels; the restore brings the scaling back.
        p.resetTransform();
        QFont font = p.font();
        // Truncated to whole pixels: a picture 32 high gets a 17 pixel font, one 24 high gets 13.
        font.setPixelSize(int(p.device()->height() * 0.55));
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, p.device()->width(), p.device()->height()), Qt::AlignCenter, sign);
        p.restore();
        break;
    }
    }
}

} // namespace

QString MathCaption(int32_t id, uint16_t) {
    // Only the English table ships; every language reads it.
    for (const CaptionRow& row : kEnglish)
        if (row.id == id) return QString::fromLatin1(row.text);
    return {};
}

uint16_t MathCaptionLanguage() { return captionLanguage().load(); }
void SetMathCaptionLanguage(uint16_t language) { captionLanguage().store(language); }

QImage MathCommandPicture(int32_t id, int size) {
    // The null image for a size out of range also keeps the painter from being opened on an image
    // without pixels.
    if (size <= 0 || size > kMaxPictureSide) return {};
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Together with the scale this maps 0..1 onto 1..size - 1, leaving a one pixel margin for the
    // stroke. The translation must come first, or the shift would be scaled as well.
    p.translate(1, 1);
    p.scale(size - 2, size - 2);
    QPen pen(QColor(0x1d, 0x4e, 0x89));
    // The width is in box units and grows with the scale: at 32 it becomes 2 / 32 * 30, about 1.9
    // pixels, and at 24 it becomes 1.6 / 24 * 22, about 1.5.
    pen.setWidthF(size >= 32 ? 2.0 / size : 1.6 / size);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QColor(0x1d, 0x4e, 0x89, 40));
    drawFigure(p, id);
    return picture;
}

// Checks go from cheap to costly: the file's length, then the size its header states, then the
// decoded image. A missing file gives a null image without a log line, since LoadCommandImages
// simply draws its own picture then.
QImage ReadCommandPictureFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    if (info.size() > kMaxPictureFileBytes) {
        qCWarning(mathLog) << "command picture" << path << "is too large; not read";
        return {};
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    // Not every format tells its size before decoding; an invalid size passes here and is caught
    // by the check after the read.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        qCWarning(mathLog) << "command picture" << path << "is" << size << "pixels; not read";
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide) {
        qCWarning(mathLog) << "command picture" << path << "cannot be read:" << reader.errorString();
        return {};
    }
    return picture;
}

const kp::DispatchTable<CKpMathematicsElementProxy>& CKpMathematicsElementProxy::dispatchTable() {
    static const kp::DispatchTable<CKpMathematicsElementProxy> table;
    return table;
}

// Searches this proxy's list and not the full command table, so a command that was not added is
// unknown here. The pointer is into m_commands and holds only until that list is changed.
const MathCommandEntry* CKpMathematicsElementProxy::entryOfText(const QString& text) const {
    static const QLatin1StringView prefix("MathematicsPlugIn.");
    if (!text.startsWith(prefix)) return nullptr;
    const QStringView name = QStringView(text).mid(prefix.size());
    for (const MathCommandEntry& e : m_commands)
        if (name == e.name) return &e;
    return nullptr;
}

// "ID" takes the bare name in subindex, while the caption and picture keys take the full command
// text. A null value pointer is accepted and nothing is done.
HRESULT CKpMathematicsElementProxy::GetParameter(const QString& index, const QString& subindex, intptr_t* value) {
    if (!value) return S_OK;
    if (index == u"ID") {
        // Stays empty for a name not in the list; the caller still receives a new string to own.
        QString text;
        for (const MathCommandEntry& e : m_commands)
            if (e.name == subindex) {
                text = QStringLiteral("MathematicsPlugIn.") + e.name;
                break;
            }
        *value = reinterpret_cast<intptr_t>(newText(text));
    } else if (index == u"Caption") {
        const MathCommandEntry* e = entryOfText(subindex);
        *value = reinterpret_cast<intptr_t>(newText(e ? MathCaption(e->id, MathCaptionLanguage()) : QString()));
    } else if (index == u"Image_Small" || index == u"Image_Large") {
        const MathCommandEntry* e = entryOfText(subindex);
        // Unlike the strings, the picture is lent: the address lies inside the list entry, so the
        // receiver must not delete it or keep it past a change to the list. Zero stands for no
        // entry or an empty picture.
        const QImage* picture = e ? (index == u"Image_Small" ? &e->smallPicture : &e->largePicture) : nullptr;
        *value = picture && !picture->isNull() ? reinterpret_cast<intptr_t>(picture) : 0;
    }
    // "UIEState" and any other key leave the value as it was.
    return S_OK;
}

void CKpMathematicsElementProxy::LoadCommandImages(const QString& name, int32_t id, QImage* smallPicture,
                                                   QImage* largePicture) const {
    // Cleared before the frame is asked, so the early return below leaves null images and not old
    // ones.
    if (smallPicture) *smallPicture = QImage();
    if (largePicture) *largePicture = QImage();
    kp::ComPtr<IKpMainFrame> frame;
    if (!m_application || FAILED(m_application->get_MainFrame(frame.put())) || !frame) return;
    QString folder;
    frame->GetDiverseInfo(2, &folder);
    // Brings the folder to one form that ends in a slash: "C:\Res" becomes "C:/Res/", and the
    // small picture of a dot is then sought at "C:/Res/Neutrality/24_24/ID_MATH_2D_DOT.png".
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    // Falls back separately for each size, so one picture may come from a file and the other be
    // drawn. A file's picture keeps its own dimensions; size applies only to the drawn one.
    auto load = [&](const char* sizeFolder, int size) {
        QImage picture;
        if (!folder.isEmpty())
            picture = ReadCommandPictureFile(folder + QStringLiteral("Neutrality/") + QLatin1StringView(sizeFolder) +
                                             u'/' + name + QStringLiteral(".png"));
        return picture.isNull() ? MathCommandPicture(id, size) : picture;
    };
    if (smallPicture) *smallPicture = load("24_24", 24);
    if (largePicture) *largePicture = load("32_32", 32);
}

// Needs differ by kind: an instrument requires a frame window but no presentation, the others a
// presentation with a module list. That is why the instrument branch comes before any presentation
// is looked up.
HRESULT CKpMathematicsElementProxy::RunCommand(const QString& text, IKpPresentation* presentation) {
    const MathCommandEntry* entry = entryOfText(text);
    if (!entry) return S_FALSE;
    if (!m_application) {
        qCWarning(mathLog) << "maths command" << text << "without an application";
        return E_FAIL;
    }
    const MathCommandRun run = commandRun(entry->id);
    if (run == MathCommandRun::Instrument) {
        kp::ComPtr<IKpMainFrame> frame;
        intptr_t window = 0;
        if (FAILED(m_application->get_MainFrame(frame.put())) || !frame || FAILED(frame->get_FrameWindow(&window)) ||
            !window) {
            qCWarning(mathLog) << "maths command" << text << "without a frame window";
            return E_FAIL;
        }
        // Posted, not sent, so S_OK comes back before the frame has handled the command. The id
        // travels in wParam and lParam is zero, as for a menu choice.
        kp::win::PostMessage(reinterpret_cast<HWND>(window), kWmCommand, static_cast<WPARAM>(entry->id), 0);
        return S_OK;
    }
    kp::ComPtr<IKpPresentation> target(presentation);
    // The active presentation is asked for only when the caller gave none.
    if (!target && (FAILED(m_application->get_Presentation(target.put())) || !target)) {
        qCWarning(mathLog) << "maths command" << text << "without a presentation";
        return E_FAIL;
    }
    kp::ComPtr<IKpModules> modules;
    if (FAILED(target->get_Modules(modules.put())) || !modules) {
        qCWarning(mathLog) << "maths command" << text << "without a module list";
        return E_FAIL;
    }
    if (run == MathCommandRun::FormulaRecognition)
        return modules->ProcessSwitchModule(kFormulaRecognitionModuleId, 0, KpVariant(QString()), -1);
    // A figure whose kind is not in this build would leave a pen that draws
    // nothing: refused with a word instead.
    if (run == MathCommandRun::MathModule && !IsBranchAvailable(uint32_t(entry->id))) {
        qCWarning(mathLog) << "maths command" << text << "refused: its figure is not available";
        return E_NOTIMPL;
    }
    // The command id doubles as the branch: a circle switches to module 17 with branch 39728.
    return modules->ProcessSwitchModule(kMathModuleId, uint32_t(entry->id), KpVariant(QString()), -1);
}

} // namespace kp::numerion
