/*
 * Draws moving page backgrounds as a function of time. ForMovie turns a movie's path into an
 * animation: a base name that matches a native kind gives a NativeAnimation, another name gives a
 * Still of the movie's picture, or null without one. The figures' traits are fixed in the
 * constructor, and Paint derives their places from these, the page and t in seconds, so frames may
 * be skipped, repeated or drawn out of order. ForMovie's results are shared pointers to const,
 * kept in a cache behind a mutex.
 */
#include "canvas/paint/KpBackgroundAnimation.h"

#include "canvas/paint/KpMoviePicture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace kp::paint {

namespace {

using Kind = KpBackgroundAnimation::Kind;

constexpr double kTau = 6.283185307179586;

// v moved into [lo, hi) by whole spans.
double wrap(double v, double lo, double hi) {
    const double span = hi - lo;
    if (!(span > 0)) return lo;
    // fmod keeps the sign of its first operand, so a negative remainder needs one more span: v -30
    // in [-10, 110) gives -20, then 100, and the result is 90.
    const double m = std::fmod(v - lo, span);
    return lo + (m < 0 ? m + span : m);
}

// One figure's fixed traits, drawn from the kind's own seed so every frame
// and every run places it the same.
struct Figure {
    double x = 0, y = 0; // where it starts, as fractions of the page
    double size = 1;     // in hundredths of the page's smaller side
    double speed = 0;    // page lengths a second
    double phase = 0;    // radians
    double rate = 1;     // radians a second
    int direction = 1;   // +1 to the right (or down), -1 back
    QColor colour;
};

// The order of the random draws is part of the picture: adding, removing or swapping one changes
// the figures that follow.
std::vector<Figure> figures(Kind kind, int count, double minSize, double maxSize, double minSpeed, double maxSpeed) {
    // The enum's numeric value goes into the seed, so renumbering the kinds would rearrange their
    // figures.
    QRandomGenerator random(0x5EED0000u + uint32_t(kind));
    std::vector<Figure> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Figure& f = out[size_t(i)];
        f.x = random.generateDouble();
        f.y = random.generateDouble();
        f.size = minSize + random.generateDouble() * (maxSize - minSize);
        f.speed = minSpeed + random.generateDouble() * (maxSpeed - minSpeed);
        f.phase = random.generateDouble() * kTau;
        f.rate = 0.6 + random.generateDouble() * 0.8;
        f.direction = i % 2 ? -1 : 1;
        // Steps of 67 degrees keep neighbours apart in hue: 20, 87, 154, 221, 288, 355, then 62
        // after wrapping at 360.
        f.colour = QColor::fromHsv((i * 67 + 20) % 360, 200, 250);
    }
    return out;
}

// The figures are filled in once and only read afterwards. Because places and sizes are scaled to
// the page at each Paint, pages of different sizes can share one object.
class NativeAnimation final : public KpBackgroundAnimation {
public:
    NativeAnimation(Kind kind, double fps) : KpBackgroundAnimation(kind, fps) {
        switch (kind) {
        case Kind::Fish: m_figures = figures(kind, 6, 9, 15, 0.05, 0.11); break;
        case Kind::Butterflies: m_figures = figures(kind, 7, 3.5, 5.5, 0.2, 0.45); break;
        case Kind::Bubbles: m_figures = figures(kind, 28, 1.2, 4, 0.08, 0.18); break;
        case Kind::Snow: m_figures = figures(kind, 110, 0.4, 1.3, 0.05, 0.12); break;
        case Kind::Rain: m_figures = figures(kind, 120, 3, 6, 0.6, 1.0); break;
        case Kind::Stars: m_figures = figures(kind, 36, 1.2, 2.6, 2, 5); break;
        case Kind::Still: break;
        }
    }

    void Paint(QPainter* p, const QRectF& page, double t) const override {
        // The negated comparisons also turn away NaN sizes, which a plain "<= 0" would let
        // through.
        if (!p || !(page.width() > 0) || !(page.height() > 0)) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        // One hundredth of the smaller side: on a 1920 x 1080 page u is 10.8, so a fish of size 9
        // is about 97 units long.
        const double u = std::min(page.width(), page.height()) / 100;
        const double W = page.width(), H = page.height();
        const QPointF o = page.topLeft();
        switch (kind()) {
        case Kind::Fish:
            p->fillRect(page, QColor(30, 120, 200, 60));
            for (const Figure& f : m_figures) {
                const double L = f.size * u;
                // The range reaches one length past both edges, so a fish is fully out of view
                // when it jumps to the other side.
                const double x = wrap(f.x * W + f.direction * f.speed * W * t, -L, W + L);
                const double y = (0.12 + 0.76 * f.y) * H + std::sin(t * f.rate * 2 + f.phase) * 1.5 * u;
                fish(p, o + QPointF(x, y), L, f.direction, std::sin(t * 7 * f.rate + f.phase), f.colour);
            }
            break;
        case Kind::Butterflies:
            p->fillRect(page, QColor(190, 235, 160, 50));
            for (const Figure& f : m_figures) {
                // Here speed acts as an angular rate in radians a second: 0.2 to 0.45 means one
                // sweep across in about 31 to 14 seconds. The centre stays between 8 % and 92 % of
                // the width.
                const double x = W * (0.5 + 0.42 * std::sin(t * f.speed + f.phase));
                const double y = H * (0.5 + 0.38 * std::sin(t * f.speed * 1.6 + f.phase * 2.3));
                // The absolute value gives two wing beats per sine period, and the floor of 0.2
                // keeps the wings from closing to nothing.
                const double open = 0.2 + 0.8 * std::abs(std::sin(t * 9 * f.rate + f.phase));
                butterfly(p, o + QPointF(x, y), f.size * u, open, f.colour);
            }
            break;
        case Kind::Bubbles:
            p->fillRect(page, QColor(120, 200, 240, 55));
            for (const Figure& f : m_figures) {
                const double r = f.size * u;
                // Subtracting makes the bubbles rise, as y grows downwards; wrap brings the ever
                // more negative value back into range.
                const double y = wrap(f.y * H - f.speed * H * t, -r, H + r);
                const double x = f.x * W + std::sin(t * 1.7 * f.rate + f.phase) * 2 * u;
                const QPointF c = o + QPointF(x, y);
                p->setPen(QPen(QColor(40, 120, 200, 200), std::max(1.0, r / 6)));
                p->setBrush(QColor(255, 255, 255, 70));
                p->drawEllipse(c, r, r);
                p->setPen(QPen(QColor(255, 255, 255, 230), std::max(1.0, r / 5), Qt::SolidLine, Qt::RoundCap));
                p->setBrush(Qt::NoBrush);
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock, so this highlight runs from 100 to 160 degrees, at the upper left.
                p->drawArc(QRectF(c - QPointF(r * 0.6, r * 0.6), QSizeF(r * 1.2, r * 1.2)), 100 * 16, 60 * 16);
            }
            break;
        case Kind::Snow:
            p->fillRect(page, QColor(60, 90, 150, 80));
            p->setPen(QPen(QColor(150, 170, 200), std::max(0.8, u / 8)));
            p->setBrush(Qt::white);
            for (const Figure& f : m_figures) {
                const double r = f.size * u;
                const double y = wrap(f.y * H + f.speed * H * t, -r, H + r);
                const double x = f.x * W + std::sin(t * f.rate + f.phase) * 2.5 * u;
                p->drawEllipse(o + QPointF(x, y), r, r);
            }
            break;
        case Kind::Rain:
            p->fillRect(page, QColor(150, 160, 180, 60));
            p->setPen(QPen(QColor(40, 90, 200, 210), std::max(1.0, u * 0.35), Qt::SolidLine, Qt::RoundCap));
            for (const Figure& f : m_figures) {
                const double len = f.size * u;
                const double y = wrap(f.y * H + f.speed * H * t, -len, H + len);
                // The sideways drift is 0.3 of the fall, both measured in page heights, to match
                // the slant of the stroke drawn below. Change the two factors together, or the
                // drops slide across their own direction.
                const double x = wrap(f.x * W - 0.3 * f.speed * H * t, -len, W + len);
                const QPointF a = o + QPointF(x, y);
                p->drawLine(a, a + QPointF(-0.3 * len, len));
            }
            break;
        case Kind::Stars:
            p->fillRect(page, QColor(20, 30, 80, 110));
            p->setPen(Qt::NoPen);
            for (const Figure& f : m_figures) {
                // The stars stay in place and twinkle: glow runs from 0 to 1, taking the radius
                // from 55 % to 100 % and the alpha from 110 to 255.
                const double glow = 0.5 + 0.5 * std::sin(t * f.speed + f.phase);
                const double r = f.size * u * (0.55 + 0.45 * glow);
                p->setBrush(QColor(255, 240, 150, int(110 + 145 * glow)));
                p->drawPath(star(o + QPointF(f.x * W, f.y * H), r, r * 0.45, t * 0.3 * f.rate));
            }
            break;
        case Kind::Still: break;
        }
        p->restore();
    }

private:
    // A fish of length L with its nose toward its direction; `wag` (-1..1)
    // swings its tail.
    static void fish(QPainter* p, QPointF c, double L, int direction, double wag, const QColor& colour) {
        p->save();
        p->translate(c);
        // Mirroring after the move flips the fish about its own centre; in the other order its
        // position would be mirrored too.
        if (direction > 0) p->scale(-1, 1); // drawn nose to the left
        const double h = L * 0.5;
        p->setPen(QPen(colour.darker(160), std::max(1.0, L / 50)));
        p->setBrush(colour);
        const double sway = wag * h * 0.18;
        // Only the two tips take the sway, while the root stays at 0.25 L. The body, drawn next,
        // reaches to 0.32 L and covers the joint.
        const QPolygonF tail{{L * 0.25, 0}, {L * 0.55, -h * 0.35 + sway}, {L * 0.55, h * 0.35 + sway}};
        p->drawPolygon(tail);
        p->drawEllipse(QRectF(-L * 0.5, -h * 0.36, L * 0.82, h * 0.72));
        p->setBrush(Qt::white);
        p->drawEllipse(QPointF(-L * 0.3, -h * 0.08), h * 0.1, h * 0.1);
        p->setBrush(Qt::black);
        p->drawEllipse(QPointF(-L * 0.3, -h * 0.08), h * 0.05, h * 0.05);
        p->restore();
    }

    // A butterfly of wing length s, its wings `open` (0..1) across.
    static void butterfly(QPainter* p, QPointF c, double s, double open, const QColor& colour) {
        p->save();
        p->translate(c);
        p->setPen(QPen(colour.darker(170), std::max(1.0, s / 12)));
        p->setBrush(colour);
        for (int side : {-1, 1}) {
            // Offset and radius shrink together, so the wing's inner edge stays at the body while
            // it folds. The extra 0.5 keeps a narrow wing visible.
            p->drawEllipse(QPointF(side * s * 0.55 * open, -s * 0.3), s * 0.55 * open + 0.5, s * 0.6);
            p->drawEllipse(QPointF(side * s * 0.4 * open, s * 0.4), s * 0.4 * open + 0.5, s * 0.42);
        }
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(60, 40, 30));
        p->drawRoundedRect(QRectF(-s * 0.09, -s * 0.75, s * 0.18, s * 1.5), s * 0.09, s * 0.09);
        p->restore();
    }

    static QPainterPath star(QPointF c, double outer, double inner, double turn) {
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, alternating outer and inner radius, make five points;
            // the quarter turn back puts the first one straight up when turn is 0.
            const double a = turn - kTau / 4 + i * kTau / 10;
            const double r = i % 2 ? inner : outer;
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        return path;
    }

    std::vector<Figure> m_figures;
};

// A movie of another name: its first picture over the page.
class Still final : public KpBackgroundAnimation {
public:
    Still(QImage picture, double fps) : KpBackgroundAnimation(Kind::Still, fps), m_picture(std::move(picture)) {}
    void Paint(QPainter* p, const QRectF& page, double) const override {
        if (!p || m_picture.isNull() || page.isEmpty()) return;
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The picture is stretched to the page's rectangle; its proportions are not kept.
        p->drawImage(page, m_picture);
        p->restore();
    }

private:
    QImage m_picture;
};

std::optional<Kind> kindNamed(const QString& name) {
    // Kind::Still has no entry, so Native cannot return a figureless animation for a name.
    static const std::pair<const char*, Kind> names[] = {{"fish", Kind::Fish},       {"butterflies", Kind::Butterflies},
                                                         {"bubbles", Kind::Bubbles}, {"snow", Kind::Snow},
                                                         {"rain", Kind::Rain},       {"stars", Kind::Stars}};
    for (const auto& [n, kind] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return kind;
    return std::nullopt;
}

} // namespace

int KpBackgroundAnimation::frameInterval() const {
    // Rates are held to 12 to 30, and zero, negative or NaN counts as 12. So 24 gives 42 ms, 60
    // gives 33 ms and 0 gives 83 ms.
    const double fps = m_fps > 0 ? std::clamp(m_fps, 12.0, 30.0) : 12.0;
    return int(std::lround(1000 / fps));
}

std::shared_ptr<const KpBackgroundAnimation> KpBackgroundAnimation::Native(const QString& name, double fps) {
    const std::optional<Kind> kind = kindNamed(name);
    if (!kind) return nullptr;
    return std::make_shared<const NativeAnimation>(*kind, fps);
}

std::shared_ptr<const KpBackgroundAnimation> KpBackgroundAnimation::ForMovie(const QString& path) {
    if (path.isEmpty()) return nullptr;
    QString local = path;
    // Backslashes are no separators for QFileInfo outside Windows, so "media\Fish.gif" has to
    // become "media/Fish.gif" for the base name to be "Fish".
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(local);
    // A movie is read once per file and change (pages share one animation).
    struct Entry {
        QDateTime changed;
        std::shared_ptr<const KpBackgroundAnimation> animation;
    };
    static std::mutex lock;
    static QHash<QString, Entry> known;
    // Taken before the file is read: if the movie changes during the read, the entry carries the
    // older time and the next call reads it again.
    const QDateTime changed = info.lastModified();
    {
        // The lock is dropped before the movie is read, so a slow file does not hold up other
        // lookups. Two threads may then read the same movie, and the later insert replaces the
        // earlier one.
        std::lock_guard guard(lock);
        const auto it = known.constFind(local);
        if (it != known.constEnd() && it->changed == changed) return it->animation;
    }
    const KpMoviePicture movie = info.isFile() ? ReadMoviePicture(local) : KpMoviePicture{};
    // The name decides first, even when there is no such file; the movie then supplies only the
    // frame rate. Only the last suffix is cut off, so "snow.old.gif" does not match snow.
    std::shared_ptr<const KpBackgroundAnimation> animation = Native(info.completeBaseName(), movie.framesPerSecond);
    if (!animation && !movie.picture.isNull())
        animation = std::make_shared<const Still>(movie.picture, movie.framesPerSecond);
    std::lock_guard guard(lock);
    // Clearing drops only the cache's references; animations that pages still hold live on through
    // their shared pointers.
    if (known.size() > 256) known.clear();
    // A null result is stored as well, so a movie without a usable picture is not read again while
    // its time of change stays the same.
    known.insert(local, Entry{changed, animation});
    return animation;
}

} // namespace kp::paint
