/*
 * Works out rectangles from sizes alone and reads picture files under a pixel limit. The functions
 * keep no state, so the same sizes give the same rectangle. PlaceBackgroundPicture first settles
 * the display type, then lets the file name override it, and only then measures the picture
 * against client and screen. The page functions either centre a page at its own size or scale it
 * until one axis is filled. Sizes that would be divided by are tested first in the scaling page
 * functions, which return a null rectangle for them.
 */
#include "canvas/paint/KpSlideLayout.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSlideLayout, "kp.canvas.layout")

namespace kp::paint {

namespace {
constexpr double kEmpty = 1.1920929e-7;
// Written as a negated "greater than", so a NaN side counts as empty too.
bool emptyRect(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }
QString baseName(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

QImage LoadPictureFile(const QString& path) {
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        if (!local.isEmpty()) qCInfo(lcSlideLayout) << "background picture missing:" << path;
        return {};
    }
    QImageReader reader(local);
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so a huge file is refused without allocating its
    // pixels. The product is taken in 64 bits because two large int sides would overflow: 65536 x
    // 65536 does not fit 32 bits.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        qCWarning(lcSlideLayout) << "background picture" << path << "of" << size << "refused: too large";
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCWarning(lcSlideLayout) << "background picture" << path << "not readable:" << reader.errorString();
        return {};
    }
    // Some formats can't tell their size beforehand and skip the first test, so the decoded
    // picture is measured again. Exactly 8192 x 8192 still passes.
    if (qint64(image.width()) * image.height() > kMaxPicturePixels) {
        qCWarning(lcSlideLayout) << "background picture" << path << "refused: too large";
        return {};
    }
    return image;
}

BackgroundPlacement PlaceBackgroundPicture(const BackgroundContext& c) {
    BackgroundPlacement out;
    out.displayType = c.displayType;
    out.backgroundSource = c.backgroundSource;
    // These pages show the picture unscaled at the origin whatever type was asked for. The prefix
    // test also catches "Transparent_PPT", and the caller gets the changed type back in the
    // result.
    if (c.slideType == QLatin1String("Screen") || c.slideType.startsWith(QLatin1String("Transparent")))
        out.displayType = DisplayUnChanged;
    const double cx = c.screen.width(), cy = c.screen.height();
    const QString name = baseName(c.fileName);
    // The test is case-sensitive and returns before the switch, so such a picture is stretched
    // over the screen while the result still carries the display type settled above.
    if (name.startsWith(QLatin1String("PPT_")) || name.startsWith(QLatin1String("NET_"))) {
        out.placement = QRectF(0, 0, cx, cy);
        return out;
    }
    const double iw = c.picture.width(), ih = c.picture.height();
    const double cw = c.client.width(), ch = c.client.height();
    switch (out.displayType) {
    case DisplayCenter: {
        if (iw >= cx && ih >= cy) {
            // A picture at least as large as the screen fills it.
            out.placement = QRectF(0, 0, cx, cy);
        } else if (iw <= cw && ih <= ch) {
            out.placement = QRectF(cw / 2 - iw / 2, ch / 2 - ih / 2, iw, ih);
        } else {
            // Too large for the client on at least one axis: shrink by the axis that overruns, or
            // by the tighter one if both do. A 1200 x 600 picture in a 1000 x 800 client gives k =
            // 1000 / 1200, so it becomes 1000 x 500 at (0, 150).
            double k = 1.0;
            if (iw <= cw) k = ch / ih;
            else if (ih <= ch) k = cw / iw;
            else k = std::min(cw / iw, ch / ih);
            const double w = iw * k, h = ih * k;
            out.placement = QRectF((cw - w) / 2, (ch - h) / 2, w, h);
        }
        break;
    }
    case DisplayUnChanged: out.placement = QRectF(0, 0, iw, ih); break;
    case DisplayStretchWhole: out.placement = QRectF(0, 0, cx, cy); break;
    case DisplayBySlideRange:
        // The fallback is written into the result, so the caller receives the rectangle that was
        // really used as the source.
        if (emptyRect(out.backgroundSource)) out.backgroundSource = c.slideRect;
        // A page without a range of its own (the standard frame's pages)
        // shows the picture from its origin at its size, where the items
        // made for it stand, instead of nothing.
        out.placement = emptyRect(out.backgroundSource) ? QRectF(0, 0, iw, ih) : out.backgroundSource;
        break;
    }
    return out;
}

QRectF LayoutSlideRect(const QSizeF& page, const QSizeF& client) {
    const double sw = page.width(), sh = page.height(), W = client.width(), H = client.height();
    const double x = W <= sw ? 0.0 : (W - sw) / 2, y = H <= sh ? 0.0 : (H - sh) / 2;
    return QRectF(x, y, sw, sh);
}

QRectF ShowModeRect(const QSizeF& page, const QSizeF& screen) {
    const double W = page.width(), H = page.height(), Ws = screen.width(), Hs = screen.height();
    if (!(W > 0) || !(H > 0) || !(Ws > 0) || !(Hs > 0)) return {};
    // Page pixels per screen pixel; the larger ratio limits the fit. A 1024 x 768 page on 1920 x
    // 1080 has kx = 0.533 and ky = 0.711, so the height is filled and the width is 1440, starting
    // at x = 240.
    const double kx = W / Ws, ky = H / Hs;
    if (ky <= kx) return QRectF(0, (Hs - H / kx) / 2, Ws, H / kx);
    return QRectF((Ws - W / ky) / 2, 0, W / ky, Hs);
}

QRectF TeachRect(const QSizeF& page, const QSizeF& screen) {
    const double W = page.width(), H = page.height(), SW = screen.width(), SH = screen.height();
    if (!(W > 0) || !(H > 0) || !(SW > 0) || !(SH > 0)) return {};
    // Same rule as ShowModeRect; equal ratios take this full-width branch and leave no margin.
    if (H / SH <= W / SW) {
        const double h = H / (W / SW);
        return QRectF(0, (SH - h) / 2, SW, h);
    }
    const double w = W / (H / SH);
    return QRectF((SW - w) / 2, 0, w, SH);
}

// Never scales: an axis on which the page reaches or exceeds the client starts at 0, the other is
// centred.
QRectF PrepareRect(const QSizeF& page, const QSizeF& client) {
    const double W = page.width(), H = page.height(), CW = client.width(), CH = client.height();
    if (W >= CW && H >= CH) return QRectF(0, 0, W, H);
    if (W >= CW && H <= CH) return QRectF(0, (CH - H) / 2, W, H);
    if (H >= CH && W <= CW) return QRectF((CW - W) / 2, 0, W, H);
    return QRectF((CW - W) / 2, (CH - H) / 2, W, H);
}

void PageMargins(const QRectF& rect, int* horizontal, int* vertical) {
    if (horizontal) *horizontal = int(rect.width() * 9 / 1024);
    if (vertical) *vertical = int(rect.height() * 9 / 768);
}

// Only the right and bottom edges move in; the top left corner stays. A 1024 x 768 rectangle
// becomes 1015 x 759.
QRectF PageFrame(const QRectF& rect) {
    int mh = 9, mv = 9;
    PageMargins(rect, &mh, &mv);
    QRectF frame = rect;
    if (frame.width() > mh) frame.setWidth(frame.width() - mh);
    if (frame.height() > mv) frame.setHeight(frame.height() - mv);
    return frame;
}

QRectF FitPageIntoClient(const QSizeF& page, const QSizeF& client) {
    const double PW = page.width(), PH = page.height();
    if (!(PW > 0) || !(PH > 0)) return {};
    const double k = std::min(client.height() / PH, client.width() / PW);
    const QRectF placed = PrepareRect(page, client);
    return QRectF(placed.topLeft(), QSizeF(PW * k, PH * k));
}

} // namespace kp::paint
