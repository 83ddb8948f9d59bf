// Writes the content the young-pupil edition ships into the program folder,
// all of it drawn or synthesised here (no outside files):
// - Image/Background/: seven page backgrounds (JPEG) for the page dialog;
// - Image/Background/Backgroundflash/<folder>/: background animations, each
//   a small movie file whose first frame is a JPEG picture;
// - Image/Interface/Neutrality/64_64/ and 48_48/: the Window panel's button
//   pictures ("<command name>.png"), and beside the movies the pictures of
//   the pen tube's and the material panel's buttons;
// - Library/ImageLib/<annotation folder>/: pictures and sounds of the
//   resource library; Library/BoutiqueFlash/<subject>/: the puzzle library's
//   jigsaw pieces and cards. The frame copies the Library folders into a
//   fresh data folder;
// - Image/Texture/TE01.bmp..TE05.bmp: the texture pen's swatches (seamless
//   tiles; the shipped texture pen draws with TE01).
// Usage: kp_make_young_content <program folder> <stamp file>
#include "platform/sound/KpWaveFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

// Starts true and is cleared by fail() alone. main() looks at it once, just before the stamp, so a
// failed write early on does not stop the later ones but still ends the run with code 1.
bool g_ok = true;

// Reports and returns instead of leaving the program, so one run can name several paths that could
// not be written. The caller must itself skip work that depends on what failed, as writeSound()
// does with its early return.
void fail(const QString& what) {
    std::fprintf(stderr, "kp_make_young_content: %s\n", qPrintable(what));
    g_ok = false;
}

// QImage::save does not create folders, hence the mkpath first; if the folder cannot be made, the
// save after it fails and reports the path. Quality -1 leaves the choice to Qt; the page
// backgrounds pass 85 with "JPEG".
void save(const QImage& image, const QString& path, const char* format = "PNG", int quality = -1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, quality)) fail(QStringLiteral("cannot write ") + path);
}

// ----------------------------------------------------------------- drawing aids

QPainterPath star(QPointF c, double outer, double inner, int points = 5) {
    // The outline takes points * 2 vertices, by turns on the outer and the inner radius. It begins
    // at -90 degrees, which is straight up because y grows downwards: with 5 points the steps are
    // 36 degrees, so i = 0 is the top tip and i = 1 the first notch at -54 degrees. The panel
    // glyphs pass 4 points to get a sparkle.
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = i % 2 ? inner : outer;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) p.moveTo(q);
        else p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

QPainterPath arrow(QRectF b, bool right) {
    // A fat arrow pointing left or right inside the box.
    QPainterPath p;
    const double w = b.width(), h = b.height();
    QPolygonF poly{{0.0, 0.35}, {0.5, 0.35}, {0.5, 0.1}, {1.0, 0.5}, {0.5, 0.9}, {0.5, 0.65}, {0.0, 0.65}};
    // The polygon is given in a unit square pointing right, and 1 - x mirrors it for the left. The
    // tip at x = 1.0 thus lands on b.right() or on b.left().
    for (QPointF& q : poly) q = QPointF(b.left() + (right ? q.x() : 1 - q.x()) * w, b.top() + q.y() * h);
    p.addPolygon(poly);
    p.closeSubpath();
    return p;
}

// r is the radius of the disc, not of the whole drawing: the rays end at 1.6 r and their round
// caps add r / 12, so leave about 1.7 r around the centre. Like the other drawing aids it leaves
// its own pen and brush set on the painter, so a caller has to set both again before drawing on.
void sun(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(QColor(255, 170, 0), r / 6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(c.x() + 1.25 * r * std::cos(a), c.y() + 1.25 * r * std::sin(a)),
                   QPointF(c.x() + 1.6 * r * std::cos(a), c.y() + 1.6 * r * std::sin(a)));
    }
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(255, 240, 120));
    g.setColorAt(1, QColor(255, 190, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// c is the middle of the bloom, not of the whole flower. The stem is drawn first so that the
// petals cover its upper end; it runs 3 r down, while the petals reach less than 1.4 r up.
void flower(QPainter& p, QPointF c, double r, QColor petal) {
    p.setPen(QPen(QColor(40, 140, 40), r / 4));
    p.drawLine(c, c + QPointF(0, 3 * r));
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        p.drawEllipse(QPointF(c.x() + r * 0.8 * std::cos(a), c.y() + r * 0.8 * std::sin(a)), r * 0.6, r * 0.6);
    }
    p.setBrush(QColor(255, 210, 0));
    p.drawEllipse(c, r * 0.5, r * 0.5);
}

void tree(QPainter& p, QPointF base, double h) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(130, 80, 40));
    p.drawRect(QRectF(base.x() - h * 0.07, base.y() - h * 0.4, h * 0.14, h * 0.4));
    p.setBrush(QColor(50, 160, 60));
    p.drawEllipse(QPointF(base.x(), base.y() - h * 0.62), h * 0.3, h * 0.3);
    p.drawEllipse(QPointF(base.x() - h * 0.2, base.y() - h * 0.5), h * 0.2, h * 0.2);
    p.drawEllipse(QPointF(base.x() + h * 0.2, base.y() - h * 0.5), h * 0.2, h * 0.2);
}

// Sizes are fractions of b. The roof is drawn after the walls and reaches down to 0.47, past the
// top of the walls at 0.45, which hides that edge; the door ends at 0.66 + 0.29 = 0.95, the foot
// of the walls.
void house(QPainter& p, QRectF b) {
    p.setPen(QPen(QColor(90, 50, 30), b.width() / 40));
    p.setBrush(QColor(250, 220, 160));
    p.drawRect(QRectF(b.left() + b.width() * 0.15, b.top() + b.height() * 0.45, b.width() * 0.7, b.height() * 0.5));
    QPolygonF roof{{b.left() + b.width() * 0.05, b.top() + b.height() * 0.47},
                   {b.center().x(), b.top() + b.height() * 0.08},
                   {b.right() - b.width() * 0.05, b.top() + b.height() * 0.47}};
    p.setBrush(QColor(210, 50, 40));
    p.drawPolygon(roof);
    p.setBrush(QColor(120, 70, 40));
    p.drawRect(QRectF(b.left() + b.width() * 0.42, b.top() + b.height() * 0.66, b.width() * 0.16, b.height() * 0.29));
    p.setBrush(QColor(150, 210, 255));
    p.drawRect(QRectF(b.left() + b.width() * 0.22, b.top() + b.height() * 0.55, b.width() * 0.14, b.height() * 0.14));
    p.drawRect(QRectF(b.left() + b.width() * 0.64, b.top() + b.height() * 0.55, b.width() * 0.14, b.height() * 0.14));
}

void car(QPainter& p, QRectF b) {
    p.setPen(QPen(QColor(40, 40, 40), b.width() / 50));
    p.setBrush(QColor(40, 120, 230));
    QPainterPath body;
    body.addRoundedRect(QRectF(b.left(), b.top() + b.height() * 0.4, b.width(), b.height() * 0.35), 12, 12);
    body.addRoundedRect(QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.12, b.width() * 0.55, b.height() * 0.38), 14, 14);
    // The hull (0.40 to 0.75 of the height) and the cabin (0.12 to 0.50) overlap. A painter path
    // fills by the odd-even rule, so without simplified() the strip they share would stay empty
    // and be crossed by outlines.
    p.drawPath(body.simplified());
    p.setBrush(QColor(200, 235, 255));
    p.drawRect(QRectF(b.left() + b.width() * 0.27, b.top() + b.height() * 0.2, b.width() * 0.19, b.height() * 0.2));
    p.drawRect(QRectF(b.left() + b.width() * 0.5, b.top() + b.height() * 0.2, b.width() * 0.19, b.height() * 0.2));
    p.setBrush(QColor(30, 30, 30));
    // The wheels reach down to 0.78 + 0.14 = 0.92 of the box height. A caller that wants the car
    // on a road has to reckon with that, not with the bottom of the box.
    for (double x : {0.22, 0.78}) p.drawEllipse(QPointF(b.left() + b.width() * x, b.top() + b.height() * 0.78), b.height() * 0.14, b.height() * 0.14);
}

// The fish looks left. The tail starts at 0.78 of the width and the body, drawn over it, ends at
// 0.82, so the tail's tip disappears behind the body.
void fish(QPainter& p, QRectF b, QColor colour) {
    p.setPen(QPen(colour.darker(160), b.width() / 60));
    p.setBrush(colour);
    QPolygonF tail{{b.left() + b.width() * 0.78, b.center().y()},
                   {b.right(), b.top() + b.height() * 0.2},
                   {b.right(), b.bottom() - b.height() * 0.2}};
    p.drawPolygon(tail);
    p.drawEllipse(QRectF(b.left(), b.top() + b.height() * 0.15, b.width() * 0.82, b.height() * 0.7));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(b.left() + b.width() * 0.2, b.center().y() - b.height() * 0.08), b.height() * 0.09, b.height() * 0.09);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(b.left() + b.width() * 0.2, b.center().y() - b.height() * 0.08), b.height() * 0.04, b.height() * 0.04);
}

void apple(QPainter& p, QRectF b) {
    // The two halves overlap between 0.42 and 0.58 of the width; with a pen their outlines would
    // cross inside the apple.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 40));
    p.drawEllipse(QRectF(b.left() + b.width() * 0.08, b.top() + b.height() * 0.25, b.width() * 0.5, b.height() * 0.7));
    p.drawEllipse(QRectF(b.left() + b.width() * 0.42, b.top() + b.height() * 0.25, b.width() * 0.5, b.height() * 0.7));
    p.setPen(QPen(QColor(110, 60, 20), b.width() / 20, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(b.center().x(), b.top() + b.height() * 0.3), QPointF(b.center().x() + b.width() * 0.05, b.top() + b.height() * 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 60));
    p.drawEllipse(QRectF(b.center().x() + b.width() * 0.05, b.top() + b.height() * 0.06, b.width() * 0.25, b.height() * 0.14));
}

// Fills the picture top to bottom through the colours at their stops (0..1).
void skyToGround(QPainter& p, const QRect& r, std::initializer_list<std::pair<double, QColor>> stops) {
    // A sharp horizon is made by two stops close together. In a picture 768 high the stops 0.55
    // and 0.56 fall at about y = 422 and y = 430, so the sky turns into ground within some eight
    // pixels.
    QLinearGradient g(0, r.top(), 0, r.bottom());
    for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
    p.fillRect(r, g);
}

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
    // A QImage made from a size has undefined pixels, so the fill is needed even for a transparent
    // canvas. The premultiplied format is the one QPainter blends into most directly.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// ----------------------------------------------------------------- backgrounds

QImage background(int kind) {
    // kind runs from 0 to 6, with 6 falling to the default branch. The order is tied to the list
    // of names in main(), which numbers and names the files by the same index; change both
    // together.
    const int w = 1024, h = 768;
    QImage image = canvas(w, h, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0: { // sky with clouds
        skyToGround(p, image.rect(), {{0, QColor(90, 170, 240)}, {1, QColor(210, 235, 255)}});
        sun(p, QPointF(860, 130), 60);
        p.setPen(Qt::NoPen);
        // A cloud is four ellipses around one point. The white is slightly transparent, so the
        // places where they overlap come out denser than the rims.
        p.setBrush(QColor(255, 255, 255, 230));
        for (QPointF c : {QPointF(230, 160), QPointF(520, 280), QPointF(300, 470)})
            for (QPointF d : {QPointF(0, 0), QPointF(60, -20), QPointF(120, 0), QPointF(60, 20)}) p.drawEllipse(c + d, 70, 45);
        break;
    }
    case 1: { // meadow
        skyToGround(p, image.rect(), {{0, QColor(150, 210, 250)}, {0.55, QColor(220, 240, 255)}, {0.56, QColor(120, 200, 90)}, {1, QColor(70, 150, 50)}});
        // The feet stand at y = 450, below the horizon at about 430, so that the trees grow out of
        // the grass and not out of the sky.
        for (int i = 0; i < 4; ++i) tree(p, QPointF(120 + i * 260, 450), 220);
        const QColor petals[] = {QColor(240, 80, 120), QColor(250, 200, 40), QColor(160, 90, 220)};
        // Row and colour both follow i % 3, so each of the rows at y = 560, 610 and 660 holds
        // flowers of one colour. The last flower, i = 11, stands at x = 962 of 1024.
        for (int i = 0; i < 12; ++i) flower(p, QPointF(60 + i * 82, 560 + (i % 3) * 50), 16, petals[i % 3]);
        break;
    }
    case 2: { // the sea
        skyToGround(p, image.rect(), {{0, QColor(110, 200, 240)}, {1, QColor(0, 80, 160)}});
        p.setPen(QPen(QColor(255, 255, 255, 120), 6));
        for (int y = 120; y < h; y += 110) {
            QPainterPath wave(QPointF(0, y));
            // Each arc is 80 wide with its control point 25 above the line, which lifts the middle
            // by half of that, 12.5. The last arc starts at x = 960 and ends at 1040, past the
            // right edge, so the line does not stop short. No brush is set yet at this point,
            // hence the path is stroked and not filled.
            for (int x = 0; x < w; x += 80) wave.quadTo(QPointF(x + 40, y - 25), QPointF(x + 80, y));
            p.drawPath(wave);
        }
        fish(p, QRectF(160, 300, 200, 110), QColor(255, 140, 0));
        fish(p, QRectF(620, 480, 160, 90), QColor(250, 220, 40));
        p.setBrush(QColor(240, 220, 160));
        p.setPen(Qt::NoPen);
        // The sea bed is the top of a large ellipse that begins at y = 678 and is cut off by the
        // lower and side edges of the picture.
        p.drawEllipse(QRectF(-100, h - 90, w + 200, 200));
        break;
    }
    case 3: { // squared paper
        p.fillRect(image.rect(), QColor(255, 255, 250));
        p.setPen(QPen(QColor(150, 200, 240), 1));
        for (int x = 0; x < w; x += 32) p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += 32) p.drawLine(0, y, w, y);
        p.setPen(QPen(QColor(90, 150, 220), 2));
        // A strong line falls on each fifth fine one (160 = 5 x 32) and is drawn afterwards, so
        // that it covers the fine line under it.
        for (int x = 0; x < w; x += 160) p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += 160) p.drawLine(0, y, w, y);
        break;
    }
    case 4: { // writing lines
        p.fillRect(image.rect(), QColor(255, 253, 240));
        // One writing band is 80 high with a dashed line at its half; the step of 120 leaves 40
        // free before the next band.
        for (int y = 100; y < h - 40; y += 120) {
            p.setPen(QPen(QColor(80, 120, 200), 2));
            p.drawLine(40, y, w - 40, y);
            p.drawLine(40, y + 80, w - 40, y + 80);
            p.setPen(QPen(QColor(220, 90, 90), 1, Qt::DashLine));
            p.drawLine(40, y + 40, w - 40, y + 40);
        }
        break;
    }
    case 5: { // night with stars
        skyToGround(p, image.rect(), {{0, QColor(10, 20, 70)}, {1, QColor(40, 60, 140)}});
        // The fixed seed makes the star positions the same sequence on each run, so the picture
        // does not change between builds.
        QRandomGenerator random(5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 200));
        for (int i = 0; i < 40; ++i) {
            // Star centres stay in the upper three quarters, y below 576.
            const QPointF c(random.bounded(w), random.bounded(h * 3 / 4));
            const double r = 6 + random.bounded(12);
            p.drawPath(star(c, r, r * 0.45));
        }
        p.setBrush(QColor(250, 245, 210));
        p.drawEllipse(QPointF(820, 150), 70, 70);
        // The crescent is a pale disc with a smaller one in a night colour laid over it, shifted
        // 30 right and 20 up, which leaves the sickle at the lower left. The order of the two
        // discs matters.
        p.setBrush(QColor(20, 30, 90));
        p.drawEllipse(QPointF(850, 130), 60, 60);
        break;
    }
    default: { // sand and a castle
        skyToGround(p, image.rect(), {{0, QColor(160, 220, 250)}, {0.45, QColor(200, 235, 255)}, {0.46, QColor(240, 215, 150)}, {1, QColor(220, 180, 110)}});
        p.setPen(QPen(QColor(170, 130, 70), 3));
        p.setBrush(QColor(235, 200, 120));
        p.drawRect(380, 380, 260, 180);
        // Five battlements at x = 380, 432, 484, 536 and 588, each 26 wide with a gap of 26, stand
        // on the wall's top at y = 380. The towers are drawn next and cover those at the ends.
        for (int x = 380; x < 640; x += 52) p.drawRect(x, 350, 26, 30);
        p.drawRect(350, 300, 70, 260);
        p.drawRect(600, 300, 70, 260);
        p.setBrush(QColor(200, 60, 60));
        p.drawPolygon(QPolygonF{{350, 300}, {385, 240}, {420, 300}});
        p.drawPolygon(QPolygonF{{600, 300}, {635, 240}, {670, 300}});
        sun(p, QPointF(150, 120), 50);
        break;
    }
    }
    return image;
}

// A movie file of one frame whose picture is the JPEG: the header, the
// background colour, the picture (DefineBitsJPEG2), a frame and the end.
QByteArray movieWithPicture(const QImage& picture, int frameRate) {
    // The picture is encoded before anything else because its tag carries the byte count in front
    // of the data. The parts are gathered in body and the file header comes last, since it holds
    // the total length.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // JPEG has no transparency, so the alpha channel is dropped first. The inner block ends
        // the buffer's life before jpeg is read below.
        picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85);
    }
    // The numbers of the format are little-endian; qToLittleEndian gives the same bytes whatever
    // the byte order of the machine that runs the tool.
    const auto le16 = [](QByteArray& b, uint16_t v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    const auto le32 = [](QByteArray& b, uint32_t v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    const auto tag = [&](QByteArray& b, int code, const QByteArray& body) {
        // A tag header packs the code into the upper 10 bits and the length into the lower 6. The
        // length value 63 (0x3F) is the mark for the long form with 32 bits of length, so a body
        // of exactly 63 bytes must already take that form. SetBackgroundColor with 3 bytes gives 9
        // << 6 | 3 = 0x0243, stored as 43 02.
        if (body.size() < 63) {
            le16(b, uint16_t(code << 6 | body.size()));
        } else {
            le16(b, uint16_t(code << 6 | 0x3F));
            le32(b, uint32_t(body.size()));
        }
        b.append(body);
    };
    // The frame rectangle in twips: 15 bits per value.
    const uint32_t bits = 15, xmax = uint32_t(picture.width()) * 20, ymax = uint32_t(picture.height()) * 20;
    QByteArray rect;
    uint64_t acc = 0;
    int filled = 0;
    // Appends the n low bits of value, the highest first, and hands out a byte whenever eight are
    // collected. Fields therefore run across byte borders, which the rectangle requires.
    const auto put = [&](uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = acc << 1 | ((value >> i) & 1);
            if (++filled == 8) {
                rect.append(char(acc & 0xFF));
                acc = 0;
                filled = 0;
            }
        }
    };
    // The order is fixed: the bit count in 5 bits, then left, right, top and bottom. That makes 5
    // + 4 x 15 = 65 bits.
    put(bits, 5);
    put(0, int(bits));
    put(xmax, int(bits));
    put(0, int(bits));
    put(ymax, int(bits));
    // Moves the leftover bits to the top of a last byte and pads with zeros, since what follows
    // starts on a byte border. With 65 bits there are eight full bytes and one bit left, shifted
    // by 7.
    if (filled) rect.append(char((acc << (8 - filled)) & 0xFF));
    QByteArray body = rect;
    // The rate is a fixed-point number with 8 bits after the point: 12 frames a second become
    // 0x0C00, stored as 00 0C. The whole part must fit in a byte.
    le16(body, uint16_t(frameRate << 8));
    // The number of frames, which has to agree with the one ShowFrame tag below.
    le16(body, 1);
    tag(body, 9, QByteArray("\xFF\xFF\xFF", 3)); // SetBackgroundColor
    QByteArray bitmap;
    // The tag's body starts with the picture's character id; the JPEG bytes follow directly, with
    // no length of their own, and reach to the end of the tag.
    le16(bitmap, 1);
    bitmap.append(jpeg);
    tag(body, 21, bitmap); // DefineBitsJPEG2
    tag(body, 1, {});      // ShowFrame
    tag(body, 0, {});      // End
    // FWS marks an uncompressed movie, and the byte after it is the format version.
    QByteArray file("FWS");
    file.append(char(8));
    // The length counts the whole file with its header: 3 bytes of mark, 1 of version and 4 for
    // this number itself make the 8.
    le32(file, uint32_t(8 + body.size()));
    file.append(body);
    return file;
}

// Draws the picture for one name from the animations table in main(). A name that matches no
// branch gets the butterflies. The size of 400 x 300 must stay within what movieWithPicture() can
// put into 15 bits.
QImage animationStill(const QString& name) {
    QImage image = canvas(400, 300, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Seeding with the name gives each picture its own scatter of shapes; a common seed would
    // start them all from the same numbers.
    QRandomGenerator random(uint32_t(qHash(name)));
    if (name == u"Bubbles") {
        p.fillRect(image.rect(), QColor(120, 200, 240));
        p.setPen(QPen(QColor(255, 255, 255, 220), 3));
        // The faint fill (alpha 60) lets a bubble show through another one in front of it.
        p.setBrush(QColor(255, 255, 255, 60));
        for (int i = 0; i < 18; ++i) {
            const double r = 8 + random.bounded(26);
            p.drawEllipse(QPointF(random.bounded(400), random.bounded(300)), r, r);
        }
    } else if (name == u"Snow") {
        p.fillRect(image.rect(), QColor(60, 90, 150));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 60; ++i) {
            const double r = 2 + random.bounded(6);
            p.drawEllipse(QPointF(random.bounded(400), random.bounded(300)), r, r);
        }
        // The ground is drawn after the flakes, in the same white, so flakes that reach below y =
        // 260 merge into it.
        p.drawRect(0, 260, 400, 40);
    } else if (name == u"Rain") {
        p.fillRect(image.rect(), QColor(150, 160, 180));
        p.setPen(QPen(QColor(40, 90, 200), 3, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 50; ++i) {
            const QPointF a(random.bounded(400), random.bounded(300));
            // The start lies inside the picture and the drop falls 18 down and 6 to the left;
            // drops near the lower or left edge are cut there.
            p.drawLine(a, a + QPointF(-6, 18));
        }
    } else if (name == u"Stars") {
        p.fillRect(image.rect(), QColor(20, 30, 80));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 240, 150));
        for (int i = 0; i < 14; ++i) {
            const double r = 6 + random.bounded(12);
            p.drawPath(star(QPointF(random.bounded(400), random.bounded(300)), r, r * 0.45));
        }
    } else if (name == u"Fish") {
        p.fillRect(image.rect(), QColor(30, 120, 200));
        fish(p, QRectF(40, 60, 150, 80), QColor(255, 140, 0));
        fish(p, QRectF(220, 170, 120, 64), QColor(250, 220, 40));
        fish(p, QRectF(240, 40, 90, 50), QColor(240, 90, 150));
    } else { // Butterflies
        p.fillRect(image.rect(), QColor(190, 235, 160));
        for (int i = 0; i < 5; ++i) {
            // The centres step 70 to the right, from x = 60 to 340, and change between y = 80 and
            // y = 200. The hue steps by 70 too, from 0 to 280, so the five differ in colour.
            const QPointF c(60 + i * 70, 80 + (i % 2) * 120);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv((i * 70) % 360, 200, 250));
            p.drawEllipse(c + QPointF(-16, -10), 16, 20);
            p.drawEllipse(c + QPointF(16, -10), 16, 20);
            p.drawEllipse(c + QPointF(-12, 14), 11, 13);
            p.drawEllipse(c + QPointF(12, 14), 11, 13);
            // The body comes after the four wings to cover the place where they meet.
            p.setBrush(QColor(60, 40, 30));
            p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 18, 6, 40), 3, 3);
        }
    }
    return image;
}

// ----------------------------------------------------------------- panel pictures

// The glyph of a Window panel command, white on the tile's colour.
void glyph(QPainter& p, const QString& command, const QRectF& b) {
    // u is a tenth of the box's width and serves for heights as well, so the glyphs expect a
    // square box. Both callers pass one.
    const double u = b.width() / 10;
    const QColor ink = Qt::white;
    // The starting state is an outline in white without a fill. Branches with solid shapes switch
    // the pen off and the brush on; a new branch that forgets this draws only outlines.
    p.setPen(QPen(ink, u * 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = b.center();
    if (command == u"IDR_PRESCHOOLEDU_FILE") { // a folder
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(b.left() + u, b.top() + 2.5 * u, 3.5 * u, 2 * u), u * 0.5, u * 0.5);
        p.drawRoundedRect(QRectF(b.left() + u, b.top() + 3.3 * u, 8 * u, 5 * u), u * 0.6, u * 0.6);
    } else if (command == u"IDR_SLIDE_NEW") { // a sheet with a plus
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(b.left() + 2 * u, b.top() + u, 6 * u, 8 * u));
        p.setPen(QPen(QColor(40, 160, 60), u * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x(), c.y() - 2 * u), QPointF(c.x(), c.y() + 2 * u));
        p.drawLine(QPointF(c.x() - 2 * u, c.y()), QPointF(c.x() + 2 * u, c.y()));
    } else if (command == u"IDR_PRESCHOOLEDU_RESOURCE") { // a picture with a mountain and the sun
        p.drawRect(QRectF(b.left() + u, b.top() + 1.5 * u, 8 * u, 7 * u));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{{b.left() + 1.5 * u, b.top() + 8 * u}, {b.left() + 4 * u, b.top() + 4.5 * u},
                                {b.left() + 6 * u, b.top() + 6.5 * u}, {b.left() + 7 * u, b.top() + 5.5 * u},
                                {b.left() + 8.5 * u, b.top() + 8 * u}});
        p.drawEllipse(QPointF(b.left() + 7 * u, b.top() + 3.3 * u), u * 0.8, u * 0.8);
    } else if (command == u"IDR_PRESCHOOLEDU_SUB_TOOLS") { // a ruler and a triangle
        p.drawRect(QRectF(b.left() + u, b.top() + 6 * u, 8 * u, 2.2 * u));
        // Five ticks at 2, 3.5, 5, 6.5 and 8 u, each running from the ruler's upper edge 1 u down
        // into it.
        for (int i = 0; i < 5; ++i) p.drawLine(QPointF(b.left() + (2 + 1.5 * i) * u, b.top() + 6 * u), QPointF(b.left() + (2 + 1.5 * i) * u, b.top() + 7 * u));
        p.drawPolygon(QPolygonF{{b.left() + 2 * u, b.top() + 4.8 * u}, {b.left() + 2 * u, b.top() + u}, {b.left() + 6 * u, b.top() + 4.8 * u}});
    } else if (command == u"IDR_SLIDES_PROPERTY") { // a page with a paint drop
        p.drawRect(QRectF(b.left() + 2 * u, b.top() + u, 6 * u, 8 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 210, 60));
        QPainterPath drop;
        drop.moveTo(c.x(), c.y() - 2.5 * u);
        // The drop is two mirrored curves: down the right side to the lowest point, then up the
        // left side back to the start, which closes the shape for the fill.
        drop.cubicTo(QPointF(c.x() + 2.5 * u, c.y()), QPointF(c.x() + 2 * u, c.y() + 2.5 * u), QPointF(c.x(), c.y() + 2.5 * u));
        drop.cubicTo(QPointF(c.x() - 2 * u, c.y() + 2.5 * u), QPointF(c.x() - 2.5 * u, c.y()), QPointF(c.x(), c.y() - 2.5 * u));
        p.drawPath(drop);
    } else if (command == u"IDR_SLIDES_EFFECTS") { // sparkles
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(star(QPointF(c.x() - u, c.y()), 3.5 * u, 1.3 * u, 4));
        p.drawPath(star(QPointF(c.x() + 2.8 * u, c.y() - 2.5 * u), 1.6 * u, 0.6 * u, 4));
        p.drawPath(star(QPointF(c.x() + 2.6 * u, c.y() + 2.6 * u), 1.2 * u, 0.5 * u, 4));
    } else if (command == u"ID_SLIDE_PRE" || command == u"ID_SLIDE_NEXT") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Both page commands share this branch, and the comparison gives the direction: true, so
        // pointing right, for ID_SLIDE_NEXT and left for ID_SLIDE_PRE.
        p.drawPath(arrow(b.adjusted(1.2 * u, 1.5 * u, -1.2 * u, -1.5 * u), command == u"ID_SLIDE_NEXT"));
    } else if (command == u"ID_ITEM_SELECT") { // the pointer
        p.setBrush(ink);
        p.setPen(QPen(QColor(40, 40, 40), u * 0.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF{{b.left() + 3 * u, b.top() + u}, {b.left() + 3 * u, b.top() + 8 * u},
                                {b.left() + 4.7 * u, b.top() + 6.4 * u}, {b.left() + 6 * u, b.top() + 9 * u},
                                {b.left() + 7.2 * u, b.top() + 8.4 * u}, {b.left() + 6 * u, b.top() + 5.9 * u},
                                {b.left() + 8.2 * u, b.top() + 5.9 * u}});
    } else if (command == u"ID_PEN_TUBE") { // a cup of pens
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(b.left() + 2.5 * u, b.top() + 5 * u, 5 * u, 4 * u), u * 0.6, u * 0.6);
        const QColor pens[] = {QColor(230, 40, 40), QColor(40, 120, 230), QColor(250, 200, 0)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(pens[i], u * 1.0, Qt::SolidLine, Qt::RoundCap));
            // The lower ends stand 1.5 u apart on the cup's rim and the upper ends 2.2 u apart, so
            // the pens fan out: 3.5 to 2.8, 5 to 5 and 6.5 to 7.2.
            p.drawLine(QPointF(b.left() + (3.5 + 1.5 * i) * u, b.top() + 5 * u), QPointF(b.left() + (2.8 + 2.2 * i) * u, b.top() + 1.3 * u));
        }
    } else if (command == u"ID_ITEM_STROKE_SMOOTH" || command == u"ID_PEN_PROPERTY") { // a pencil
        // The pencil is drawn lying along the x axis around the origin, from -4 u to 4 u, and
        // turned so that its tip points to the upper right. Without the save and restore the
        // caption that buttonPicture() writes next would be moved and turned as well.
        p.save();
        p.translate(c);
        p.rotate(-45);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(-3 * u, -1 * u, 5 * u, 2 * u));
        p.setBrush(QColor(250, 210, 150));
        p.drawPolygon(QPolygonF{{2 * u, -u}, {4 * u, 0}, {2 * u, u}});
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(QPolygonF{{3.3 * u, -0.35 * u}, {4 * u, 0}, {3.3 * u, 0.35 * u}});
        p.setBrush(QColor(240, 120, 140));
        p.drawRect(QRectF(-4 * u, -u, u, 2 * u));
        p.restore();
    } else if (command == u"ID_PALETTE") { // a palette
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        QPainterPath board;
        board.addEllipse(b.adjusted(u, 1.5 * u, -u, -1.5 * u));
        QPainterPath hole;
        hole.addEllipse(QPointF(c.x() + 2 * u, c.y() + 1.2 * u), 0.9 * u, 0.9 * u);
        // The thumb hole is cut out of the path and not painted over, so the tile's colour
        // gradient shows through it.
        p.drawPath(board.subtracted(hole));
        const QColor dabs[] = {QColor(230, 40, 40), QColor(40, 120, 230), QColor(250, 200, 0), QColor(40, 170, 60)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dabs[i]);
            // The two outer dabs lie at the height of the centre and the two inner ones 1.4 u
            // higher, which follows the curve of the board.
            p.drawEllipse(QPointF(b.left() + (2.8 + 1.5 * i) * u, c.y() - (i == 0 || i == 3 ? 0 : 1.4) * u), 0.8 * u, 0.8 * u);
        }
    } else if (command == u"ID_ITEM_DELETE_ITEM") { // an eraser
        p.save();
        p.translate(c);
        p.rotate(-30);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(-3.5 * u, -1.8 * u, 7 * u, 3.6 * u), u * 0.6, u * 0.6);
        p.setBrush(QColor(240, 120, 140));
        p.drawRoundedRect(QRectF(-3.5 * u, -1.8 * u, 2.5 * u, 3.6 * u), u * 0.6, u * 0.6);
        p.restore();
    } else if (command == u"ID_KP_EDIT_UNDO") { // a turning arrow
        // Arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock.
        // The arc starts at 200 degrees, at the left and a little below the middle, and the
        // negative sweep takes it 260 degrees clockwise over the top.
        p.drawArc(b.adjusted(2 * u, 2.5 * u, -2 * u, -1.5 * u), 200 * 16, -260 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The arrow head sits over the start of the arc at the left, its point downwards, and
        // hides the line's round end.
        p.drawPolygon(QPolygonF{{b.left() + 0.8 * u, b.top() + 4.6 * u}, {b.left() + 4 * u, b.top() + 4.8 * u}, {b.left() + 2.3 * u, b.top() + 7.5 * u}});
    } else if (command == u"ID_UISTATE_DESKTOP_RETURN") { // a screen
        p.drawRect(QRectF(b.left() + u, b.top() + 1.5 * u, 8 * u, 5.5 * u));
        p.drawLine(QPointF(c.x(), b.top() + 7 * u), QPointF(c.x(), b.top() + 8.5 * u));
        p.drawLine(QPointF(c.x() - 2 * u, b.top() + 8.5 * u), QPointF(c.x() + 2 * u, b.top() + 8.5 * u));
    } else if (command == u"ID_SYSTEM_EXIT") { // a door with an arrow out
        p.drawRect(QRectF(b.left() + 1.5 * u, b.top() + u, 4 * u, 8 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow(QRectF(b.left() + 4.5 * u, b.top() + 3.5 * u, 4.5 * u, 3 * u), true));
    } else {
        // A command without a glyph of its own gets a plain dot, so a new entry in the table in
        // main() still produces a usable tile.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, 2 * u, 2 * u);
    }
}

// A tile: rounded square in the command's colour, its glyph, its caption below.
QImage buttonPicture(const QString& command, const QString& caption, QColor colour, int side) {
    // Opaque, the corners white as the page: without a compositor a
    // transparent corner would show black.
    QImage image = canvas(side, side, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel keeps the 1.5 wide border inside the picture.
    const QRectF r(1, 1, side - 2, side - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(160), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(r, side / 6.0, side / 6.0);
    // Divides the tile between glyph and caption. For a side of 64 the caption takes 16.64 and the
    // gap 5.12, which leaves a glyph of 42.24; for 48 the glyph gets 31.68.
    const double captionHeight = side * 0.26;
    const double g0 = side * 0.08;
    const double glyphSide = side - captionHeight - g0;
    glyph(p, command, QRectF((side - glyphSide) / 2, g0 / 2 + 1, glyphSide, glyphSide));
    QFont font = QGuiApplication::font();
    font.setBold(true);
    // Gives 11 pixels on the 64 tile and 8 on the 48 tile. The lower bound keeps the caption from
    // shrinking further if a smaller size is added.
    font.setPixelSize(std::max(8, int(captionHeight * 0.72)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, side - captionHeight - 2, side - 2, captionHeight), Qt::AlignCenter, caption);
    return image;
}

// A wide button of the pen tube: its face and its text.
QImage widePicture(const QString& text, QColor colour, QSize size, const std::function<void(QPainter&, QRectF)>& mark) {
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(250, 250, 250)); // square: the input shape is the rectangle
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour.darker(110));
    p.setPen(QPen(colour.darker(160), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 8, 8);
    // The icon box is a square as high as the button less 4 at top and bottom: 30 x 30 at (6, 4)
    // for a height of 38. The text then gets the space from x = 40 to 174 on a button 180 wide.
    const QRectF icon(6, 4, size.height() - 8, size.height() - 8);
    // mark paints with the tile's pen and brush still set, so it has to choose its own. Font and
    // text colour are set after it for the same reason: what it leaves behind must not reach the
    // text.
    mark(p, icon);
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(size.height() * 2 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(icon.right() + 4, 0, size.width() - icon.right() - 10, size.height()), Qt::AlignCenter, text);
    return image;
}

// ----------------------------------------------------------------- library content

QImage libraryPicture(const QString& name) {
    // The background stays transparent, so the drawing can lie on a page without a white square
    // around it. A name that matches none of the branches gives an empty picture and no error.
    QImage image = canvas(240, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b(10, 10, 220, 220);
    // The radius is set by the rays: 1.6 x 70 plus the cap comes to about 118, which just fits the
    // 120 from the centre to the edge.
    if (name == u"Sun") sun(p, b.center(), 70);
    else if (name == u"Tree") tree(p, QPointF(120, 230), 230);
    else if (name == u"House") house(p, b);
    else if (name == u"Car") car(p, b.adjusted(0, 40, 0, -20));
    else if (name == u"Fish") fish(p, b.adjusted(0, 40, 0, -40), QColor(255, 140, 0));
    else if (name == u"Apple") apple(p, b);
    else if (name == u"Flower") flower(p, QPointF(120, 80), 45, QColor(240, 80, 120));
    else if (name == u"Star") {
        p.setPen(QPen(QColor(220, 150, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 215, 0));
        p.drawPath(star(b.center(), 105, 45));
    }
    return image;
}

// A picture for a jigsaw: each subject its own.
QImage puzzlePicture(const QString& subject) {
    // The picture must stay square, because writePuzzle() takes its width as the side for both
    // directions. A subject without a branch of its own gets the letters.
    QImage image = canvas(400, 400, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (subject == u"Science") {
        p.fillRect(image.rect(), QColor(20, 30, 80));
        sun(p, QPointF(120, 130), 70);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 130, 230));
        p.drawEllipse(QPointF(290, 280), 60, 60);
        p.setBrush(QColor(60, 170, 80));
        p.drawEllipse(QPointF(270, 265), 25, 18);
        p.drawEllipse(QPointF(310, 305), 20, 14);
        p.setPen(QPen(QColor(255, 255, 255, 120), 2, Qt::DashLine));
        // The brush has to be cleared here; otherwise the orbit would be filled and cover the sun
        // and the planet.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(120, 130), 230, 200);
    } else if (subject == u"Mathematics") {
        p.fillRect(image.rect(), QColor(255, 250, 230));
        p.setPen(QPen(QColor(40, 40, 40), 4));
        p.setBrush(QColor(240, 80, 80));
        p.drawEllipse(QRectF(40, 40, 140, 140));
        p.setBrush(QColor(60, 140, 230));
        p.drawRect(QRectF(220, 40, 140, 140));
        p.setBrush(QColor(250, 200, 40));
        p.drawPolygon(QPolygonF{{110, 220}, {180, 360}, {40, 360}});
        p.setBrush(QColor(70, 180, 90));
        p.drawPath(star(QPointF(290, 290), 80, 35));
    } else if (subject == u"Art") {
        p.fillRect(image.rect(), QColor(230, 245, 255));
        const QColor petals[] = {QColor(240, 80, 120), QColor(250, 200, 40), QColor(160, 90, 220), QColor(250, 120, 40)};
        for (int i = 0; i < 4; ++i) flower(p, QPointF(70 + i * 88, 150 + (i % 2) * 60), 34, petals[i]);
        p.fillRect(QRect(0, 340, 400, 60), QColor(90, 170, 70));
    } else if (subject == u"Game") {
        p.fillRect(image.rect(), QColor(200, 235, 255));
        p.fillRect(QRect(0, 300, 400, 100), QColor(110, 110, 110));
        p.setPen(QPen(Qt::white, 6, Qt::DashLine));
        p.drawLine(0, 350, 400, 350);
        // The wheels end at 170 + 0.92 x 160, about y = 317, so the car stands on the road that
        // begins at y = 300.
        car(p, QRectF(60, 170, 280, 160));
    } else { // Language
        p.fillRect(image.rect(), QColor(255, 245, 220));
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setPixelSize(150);
        p.setFont(font);
        const QColor colours[] = {QColor(220, 50, 50), QColor(40, 120, 220), QColor(40, 160, 70)};
        const char* letters[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            p.setPen(colours[i]);
            p.drawText(QRectF(10 + i * 125, 100, 130, 200), Qt::AlignCenter, QString::fromLatin1(letters[i]));
        }
    }
    // The frame is drawn last for each subject. Its line of 4 is centred 2 pixels in, so it covers
    // exactly the outermost 4 pixels, and the outer edges of the pieces show it.
    p.setPen(QPen(QColor(60, 60, 60), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, 396, 396));
    return image;
}

// The outline of one of the four pieces of a 2 x 2 jigsaw over a square of
// `side` (cells of side / 2): knobs stick out of the piece on the inner
// edges of the top-left and bottom-right pieces, and into the others.
QPainterPath pieceOutline(int column, int row, double side) {
    // The outline is in the coordinates of the whole picture, not of the piece. For a side of 400
    // a cell is 200 and a knob has the radius 36.
    const double s = side / 2, knob = s * 0.18;
    const QRectF cell(column * s, row * s, s, s);
    QPainterPath path;
    path.addRect(cell);
    // The vertical inner edge (x = s) and the horizontal inner edge (y = s).
    QPainterPath vertical, horizontal;
    // A knob is a full circle centred on the edge: half of it lies in the cell already, so uniting
    // adds the other half, and subtracting takes out the half inside. For the top-left piece the
    // circles are at (200, 100) and (100, 200).
    vertical.addEllipse(QPointF(s, row * s + s / 2), knob, knob);
    horizontal.addEllipse(QPointF(column * s + s / 2, s), knob, knob);
    // A knob on an edge belongs to the piece on one side of it: the one left
    // of the vertical edge in the top row, right of it in the bottom row;
    // above the horizontal edge in the left column, below it in the right.
    const bool ownsVertical = (row == 0) == (column == 0);
    const bool ownsHorizontal = (column == 0) == (row == 0);
    // The two neighbours of an inner edge use the same circle, one adding it and the other
    // removing it, so the pieces fit without gap or overlap. Changing the rule for one flag alone
    // would break that.
    path = ownsVertical ? path.united(vertical) : path.subtracted(vertical);
    path = ownsHorizontal ? path.united(horizontal) : path.subtracted(horizontal);
    return path;
}

void writePuzzle(const QString& folder, const QString& subject) {
    const QImage whole = puzzlePicture(subject);
    const double side = whole.width();
    // The margin is the room for a knob that sticks out. It must be larger than the knob's radius
    // plus half the outline: here 40 against 36 + 1.5. If the knob factor in pieceOutline() grows,
    // this one has to grow too.
    const double s = side / 2, margin = s * 0.2;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const QPainterPath outline = pieceOutline(column, row, side);
            const QRectF box = QRectF(column * s - margin, row * s - margin, s + 2 * margin, s + 2 * margin);
            QImage piece = canvas(int(box.width()), int(box.height()));
            QPainter p(&piece);
            p.setRenderHint(QPainter::Antialiasing);
            // Moves the piece's box to the origin of its own picture. For the top-left piece the
            // box starts at (-40, -40) and measures 280 x 280, so everything shifts by 40 right
            // and down.
            p.translate(-box.topLeft());
            p.setClipPath(outline);
            p.drawImage(0, 0, whole);
            // The clip is lifted before the outline is stroked; left on, it would cut away the
            // outer half of the line.
            p.setClipping(false);
            p.setPen(QPen(QColor(60, 60, 60), 3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(outline);
            // Painting is finished before the picture is handed to save(), as the painter would
            // otherwise still be active on it.
            p.end();
            // Pieces are numbered row by row: 1 and 2 on top, 3 and 4 below.
            save(piece, QDir(folder).filePath(QStringLiteral("%1 puzzle %2.png").arg(subject).arg(row * 2 + column + 1)));
        }
}

QImage card(const QString& text, QColor colour, int dots) {
    QImage image = canvas(200, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 4));
    p.setBrush(QColor(255, 255, 250));
    p.drawRoundedRect(QRectF(4, 4, 192, 232), 20, 20);
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(120);
    p.setFont(font);
    p.setPen(colour);
    // With dots the text is centred in the upper 160 pixels to leave room for them; with dots = 0
    // it takes the height of the whole card.
    p.drawText(QRectF(4, 4, 192, dots ? 160 : 232), Qt::AlignCenter, text);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The dots stand at x = 40, 70, 100, 130 and 160, centred on the card's width of 200. There is
    // one row for five: a sixth would fall onto the first because of i % 5.
    for (int i = 0; i < dots; ++i) p.drawEllipse(QPointF(40 + (i % 5) * 30, 190), 11, 11);
    return image;
}

// ----------------------------------------------------------------- textures

// A texture tile that repeats without seams (64 x 64, opaque): 1 rainbow
// crayon bands, 2 confetti dots, 3 little stars, 4 waves, 5 grass.
QImage texture(int kind) {
    constexpr int side = 64;
    QImage tile(side, side, QImage::Format_RGB32);
    tile.fill(QColor(255, 255, 255));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Every shape is drawn at its place and at the eight places a tile away,
    // so what leaves one edge comes back at the other.
    const auto wrapped = [&](const std::function<void(QPointF)>& draw) {
        for (int dx = -side; dx <= side; dx += side)
            for (int dy = -side; dy <= side; dy += side) draw(QPointF(dx, dy));
    };
    switch (kind) {
    case 1: {
        // Diagonal bands, eight to a tile's diagonal, with a crayon's grain.
        const QColor bands[] = {QColor(230, 60, 60), QColor(245, 150, 40), QColor(240, 210, 50), QColor(80, 180, 80),
                                QColor(50, 140, 220), QColor(140, 90, 200), QColor(230, 80, 160), QColor(60, 190, 190)};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The sum x + y repeats after 64 in both directions, so the bands run on into the
                // next tile: x = 63 in the top row lies in band 7 and the neighbour's x = 0 in
                // band 0.
                const QColor c = bands[((x + y) % side) / 8];
                // Gives 0, 6, 12, 18 or 24, so darker() gets a factor between 100, which leaves
                // the colour as it is, and 124.
                const int grain = int((x * 7 + y * 13) % 5) * 6;
                tile.setPixel(x, y, c.darker(100 + grain).rgb());
            }
        break;
    }
    case 2: {
        tile.fill(QColor(255, 250, 235));
        QRandomGenerator dots(2);
        for (int i = 0; i < 18; ++i) {
            // Place, colour and radius are drawn from the generator before wrapped() is called.
            // Drawn inside the lambda they would differ among the nine copies and the edges would
            // no longer match.
            const QPointF c(dots.bounded(side), dots.bounded(side));
            const QColor colour = QColor::fromHsv(int(dots.bounded(360)), 190, 235);
            const double r = 3 + dots.bounded(3);
            wrapped([&](QPointF d) {
                p.setBrush(colour);
                p.drawEllipse(c + d, r, r);
            });
        }
        break;
    }
    case 3:
        tile.fill(QColor(30, 40, 110));
        for (const QPointF c : {QPointF(14, 16), QPointF(46, 44), QPointF(50, 10), QPointF(18, 52)})
            wrapped([&](QPointF d) {
                p.setBrush(QColor(255, 220, 60));
                p.drawPath(star(c + d, 9, 4));
            });
        break;
    case 4:
        tile.fill(QColor(200, 235, 255));
        for (int row = 0; row < 4; ++row) {
            QPainterPath wave;
            const double y = 8 + row * 16;
            wave.moveTo(0, y);
            // The wave leaves x = 0 and arrives at x = 64 at the same height and with the same
            // slope, so neighbouring tiles join without a kink. The rows at 8, 24, 40 and 56 are
            // 16 apart, which also holds for the step to the next tile below, so no wrapped copies
            // are needed.
            wave.cubicTo(16, y - 8, 16, y + 8, 32, y);
            wave.cubicTo(48, y - 8, 48, y + 8, 64, y);
            p.strokePath(wave, QPen(row % 2 ? QColor(30, 120, 200) : QColor(60, 170, 220), 4));
        }
        break;
    default:
        tile.fill(QColor(120, 190, 80));
        for (int i = 0; i < 16; ++i) {
            const double x = i * 4 + (i % 3);
            wrapped([&](QPointF d) {
                QPainterPath blade;
                blade.moveTo(QPointF(x, 64) + d);
                // A blade grows from the lower edge and leans right. Blade 14 starts at x = 58 and
                // ends at x = 64, right on the edge, so the copy a tile to the left draws the part
                // of its stroke that crosses over.
                blade.quadTo(QPointF(x + 4, 40) + d, QPointF(x + 2 + (i % 5), 18 + (i % 4) * 6) + d);
                p.strokePath(blade, QPen(i % 2 ? QColor(50, 130, 40) : QColor(90, 160, 50), 2));
            });
        }
        break;
    }
    return tile;
}

// ----------------------------------------------------------------- sounds

constexpr uint32_t kRate = 22050;

void putSample(QByteArray& pcm, double v) {
    // Values outside -1..1 are cut off instead of wrapping round in 16 bits. Full level is 30000,
    // a little under the 32767 that would fit; 0.5 becomes 15000, stored as 98 3A.
    const int16_t s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
    char b[2];
    qToLittleEndian(s, b);
    pcm.append(b, 2);
}

// wave gets the time in seconds and returns a level around -1..1. The folder must exist
// beforehand, since QFile does not create it.
void writeSound(const QString& path, const std::function<double(double)>& wave, double seconds) {
    QByteArray pcm;
    // 1.5 seconds give 33075 samples, so 66150 bytes. The samples are made before the file is
    // opened because the header, which is written first, needs their size.
    const int n = int(kRate * seconds);
    for (int i = 0; i < n; ++i) putSample(pcm, wave(double(i) / kRate));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("cannot write ") + path);
        return;
    }
    // The size passed is in bytes, not samples. The format has to match putSample(): 16 bits and
    // one channel.
    const QByteArray header = kp::sound::WaveHeader(kp::sound::KpWaveFormat::pcm(16, 1, kRate), uint32_t(pcm.size()));
    f.write(header);
    f.write(pcm);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while it is
    // constructed. The offscreen platform lets the tool run on a machine without a display, while
    // fonts for the captions are still available.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because Qt removes the options it knows
    // itself from argc and argv. A wrong call ends with 2, a failed write with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <stamp file>\n", argv[0]);
        return 2;
    }
    const QDir program(QString::fromLocal8Bit(argv[1]));

    // Page backgrounds, in the order the page dialog lists them.
    const char* backgrounds[] = {"Sky", "Meadow", "Sea", "Squares", "Lines", "Night", "Beach"};
    // The number is padded to two digits and starts at 1, so background(0) becomes "01 Sky.jpg"
    // and sorting by name keeps this order.
    for (int i = 0; i < 7; ++i)
        save(background(i), program.filePath(QStringLiteral("Image/Background/%1 %2.jpg").arg(i + 1, 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(backgrounds[i]))),
             "JPEG", 85);

    // Background animations in two folders.
    const struct {
        // folder is the directory below Backgroundflash; the entries of movies are both the file
        // names and the names animationStill() chooses its drawing by, so a renamed entry needs
        // its branch renamed too.
        const char* folder;
        const char* movies[3];
    } animations[] = {{"Weather", {"Bubbles", "Snow", "Rain"}}, {"Animals", {"Fish", "Butterflies", "Stars"}}};
    for (const auto& a : animations)
        for (const char* movie : a.movies) {
            const QString path = program.filePath(QStringLiteral("Image/Background/Backgroundflash/%1/%2.swf")
                                                      .arg(QString::fromLatin1(a.folder), QString::fromLatin1(movie)));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            const QByteArray bytes = movieWithPicture(animationStill(QString::fromLatin1(movie)), 12);
            // The write is tried only once the file is open, and a short write counts as a failure
            // just like a file that cannot be opened.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                fail(QStringLiteral("cannot write ") + path);
        }

    // The Window panel's pictures, both sizes; no tile takes the blue of a
    // menu's marked entry, so the entry a teacher is on stands out.
    const struct {
        // The command serves as the key for glyph() and as the file name, so it must be spelled
        // the same in both places. Two commands may share a look: both pen entries give the same
        // picture under two names.
        const char* command;
        const char* caption;
        QColor colour;
    } buttons[] = {
        {"IDR_PRESCHOOLEDU_FILE", "File", QColor(240, 150, 30)},
        {"IDR_SLIDE_NEW", "New", QColor(60, 170, 80)},
        {"IDR_PRESCHOOLEDU_RESOURCE", "Pictures", QColor(0, 170, 190)},
        {"IDR_PRESCHOOLEDU_SUB_TOOLS", "Tools", QColor(120, 100, 200)},
        {"IDR_SLIDES_PROPERTY", "Page", QColor(230, 90, 120)},
        {"IDR_SLIDES_EFFECTS", "Magic", QColor(200, 80, 200)},
        {"ID_SLIDE_PRE", "Back", QColor(110, 120, 230)},
        {"ID_ITEM_SELECT", "Select", QColor(90, 90, 110)},
        {"ID_PEN_TUBE", "Pens", QColor(220, 120, 40)},
        {"ID_ITEM_STROKE_SMOOTH", "Pen", QColor(220, 70, 60)},
        {"ID_PEN_PROPERTY", "Pen", QColor(220, 70, 60)},
        {"ID_PALETTE", "Colours", QColor(40, 170, 160)},
        {"ID_ITEM_DELETE_ITEM", "Eraser", QColor(200, 100, 140)},
        {"ID_KP_EDIT_UNDO", "Undo", QColor(110, 120, 140)},
        {"ID_SLIDE_NEXT", "Next", QColor(110, 120, 230)},
        {"ID_UISTATE_DESKTOP_RETURN", "Desktop", QColor(80, 100, 120)},
        {"ID_SYSTEM_EXIT", "Exit", QColor(210, 60, 50)},
    };
    // In the path both places marked %1 are filled by the one side value, giving for example
    // "64_64/ID_PALETTE.png". The pictures are drawn anew for each size, not scaled, so the
    // captions stay sharp.
    for (int side : {64, 48})
        for (const auto& b : buttons)
            save(buttonPicture(QString::fromLatin1(b.command), QString::fromLatin1(b.caption), b.colour, side),
                 program.filePath(QStringLiteral("Image/Interface/Neutrality/%1_%1/%2.png").arg(side).arg(QString::fromLatin1(b.command))));

    // The pen tube's two buttons and the material panel's effect tiles, beside the movies.
    const QString movies = program.filePath(QStringLiteral("Image/Interface/Neutrality/"));
    // Uses the panel's own pen cup as its mark, so a change to that glyph in glyph() shows here as
    // well.
    save(widePicture(QStringLiteral("More pens"), QColor(220, 120, 40), QSize(180, 38),
                     [](QPainter& p, QRectF r) { glyph(p, QStringLiteral("ID_PEN_TUBE"), r); }),
         movies + QStringLiteral("PenTubeMore.png"));
    save(widePicture(QStringLiteral("Close"), QColor(210, 60, 50), QSize(180, 38),
                     [](QPainter& p, QRectF r) {
                         p.setPen(QPen(Qt::white, r.width() / 8, Qt::SolidLine, Qt::RoundCap));
                         // The cross keeps a quarter of the icon box free on each side: 7.5 of 30
                         // pixels.
                         p.drawLine(r.topLeft() + QPointF(r.width() / 4, r.height() / 4), r.bottomRight() - QPointF(r.width() / 4, r.height() / 4));
                         p.drawLine(r.topRight() + QPointF(-r.width() / 4, r.height() / 4), r.bottomLeft() + QPointF(r.width() / 4, -r.height() / 4));
                     }),
         movies + QStringLiteral("PenTubeClose.png"));
    const struct {
        const char* name;
        QColor colour;
    } effects[] = {{"Rotate", QColor(60, 150, 220)}, {"Jump", QColor(80, 180, 90)},   {"Zoom", QColor(230, 140, 40)},
                   {"Shake", QColor(200, 80, 160)},  {"Flash", QColor(240, 190, 30)}, {"Fade", QColor(130, 130, 150)}};
    for (const auto& e : effects) {
        QImage tile = canvas(44, 44);
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(tile.rect(), e.colour);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QString name = QString::fromLatin1(e.name);
        if (name == u"Rotate") {
            // The arc starts at the top and runs 270 degrees counter-clockwise to three o'clock.
            // The two short lines meet its start at (22, 9) and form the arrow head there.
            p.drawArc(QRectF(9, 9, 26, 26), 90 * 16, 270 * 16);
            p.drawLine(QPointF(22, 9), QPointF(28, 4));
            p.drawLine(QPointF(22, 9), QPointF(28, 14));
        } else if (name == u"Jump") {
            // The arc is the upper part of an ellipse, from 20 to 160 degrees, as the path of the
            // hop, with the ball below it.
            p.drawArc(QRectF(6, 10, 32, 40), 20 * 16, 140 * 16);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(22, 30), 5, 5);
        } else if (name == u"Zoom") {
            p.drawRect(QRectF(8, 8, 28, 28));
            p.drawRect(QRectF(16, 16, 12, 12));
        } else if (name == u"Shake") {
            p.drawPolyline(QPolygonF{{6, 22}, {12, 12}, {18, 32}, {24, 12}, {30, 32}, {38, 22}});
        } else if (name == u"Flash") {
            p.setBrush(Qt::white);
            p.drawPath(star(QPointF(22, 22), 16, 6, 4));
        } else {
            // Fade is the branch for what is left over: white that turns transparent from left to
            // right, so the tile's colour comes through.
            QLinearGradient g(0, 0, 44, 0);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(QRectF(8, 10, 28, 24), g);
        }
        // The painter has to let go of the tile before it is saved.
        p.end();
        save(tile, movies + name + QStringLiteral(".png"));
    }

    // The resource library: pictures and sounds in the annotation folder.
    const QString annotation = program.filePath(QString::fromUtf8("Library/ImageLib/\xE6\x89\xB9\xE6\xB3\xA8/"));
    // These names must match the ones libraryPicture() compares with, since an unknown name would
    // be saved as an empty picture.
    for (const char* name : {"Sun", "Tree", "House", "Car", "Fish", "Apple", "Flower", "Star"})
        save(libraryPicture(QString::fromLatin1(name)), annotation + QString::fromLatin1(name) + QStringLiteral(".png"));
    // writeSound() does not create folders. save() has normally made this one already, but the
    // sounds should not depend on pictures being written before them.
    QDir().mkpath(annotation);
    // A tone at 880 Hz with its octave at half the strength. The two together stay within 0.75, so
    // nothing is clipped, and after 1.5 seconds the level has fallen to e^-6, about 0.0025, so the
    // end does not click.
    writeSound(annotation + QStringLiteral("Bell.wav"), [](double t) {
        return std::exp(-t * 4) * (0.5 * std::sin(2 * M_PI * 880 * t) + 0.25 * std::sin(2 * M_PI * 1760 * t));
    }, 1.5);
    // The time restarts each half second, which makes four beats in 2 seconds. Within a beat the
    // pitch drops from 150 towards 90 Hz, and the level is down to e^-9 when the next one starts.
    writeSound(annotation + QStringLiteral("Drum.wav"), [](double t) {
        const double beat = std::fmod(t, 0.5);
        return std::exp(-beat * 18) * std::sin(2 * M_PI * (90 + 60 * std::exp(-beat * 30)) * beat);
    }, 2.0);
    // Each call lasts 0.8 seconds, three in all: 660 Hz until 0.2, a pause, 520 Hz from 0.3 to
    // 0.55, then silence. The frequency changes at 0.25, inside the pause, so the jump is not
    // heard.
    writeSound(annotation + QStringLiteral("Cuckoo.wav"), [](double t) {
        const double call = std::fmod(t, 0.8);
        const double f = call < 0.25 ? 660 : 520;
        const double on = call < 0.2 || (call > 0.3 && call < 0.55) ? 1.0 : 0.0;
        return on * 0.5 * std::sin(2 * M_PI * f * t);
    }, 2.4);

    // The puzzle library: one folder per subject, a jigsaw in each, and cards.
    for (const char* subject : {"Science", "Mathematics", "Art", "Game", "Language"}) {
        const QString folder = program.filePath(QStringLiteral("Library/BoutiqueFlash/%1/").arg(QString::fromLatin1(subject)));
        QDir().mkpath(folder);
        // The subject picks the picture and also heads the file names, as in "Art/Art puzzle
        // 1.png".
        writePuzzle(folder, QString::fromLatin1(subject));
    }
    const QString maths = program.filePath(QStringLiteral("Library/BoutiqueFlash/Mathematics/"));
    // The number is also the count of dots, and five is the most that card() can lay out in its
    // row. The hues go from 60 to 300 in steps of 60.
    for (int n = 1; n <= 5; ++n) save(card(QString::number(n), QColor::fromHsv(n * 60 % 360, 200, 200), n), maths + QStringLiteral("Number %1.png").arg(n));
    const QString language = program.filePath(QStringLiteral("Library/BoutiqueFlash/Language/"));
    for (int i = 0; i < 5; ++i) {
        const QString letter(QChar(u'A' + i));
        // The 0 asks for a card without dots, so the letter stands in the middle. The letters run
        // from A to E with hues from 0 to 280.
        save(card(letter, QColor::fromHsv(i * 70 % 360, 200, 190), 0), language + QStringLiteral("Letter %1.png").arg(letter));
    }

    // The texture pen's swatches.
    for (int kind = 1; kind <= 5; ++kind)
        save(texture(kind), program.filePath(QStringLiteral("Image/Texture/TE%1.bmp").arg(kind, 2, 10, QLatin1Char('0'))), "BMP");

    // The stamp comes last and is left unwritten once fail() has been called, so whoever waits for
    // it does not take a run with reported failures for a finished one.
    if (!g_ok) return 1;
    QFile stamp(QString::fromLocal8Bit(argv[2]));
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    stamp.write("young content written\n");
    return 0;
}
