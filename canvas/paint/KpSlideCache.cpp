/*
 * Renders a slide into a cached picture and answers paint requests by copying from it, rendering
 * again when the slide's need-update flag is set. Draw and DrawLive meet in drawLayers, where
 * UpdateCache and RenderArea lay down background, lines and items in that order before the area is
 * copied out. While a moving animation plays live, the background is kept in m_back and the cache
 * holds what lies over it, so a frame can be drawn between the two. Exports copy the cache or run
 * the same drawing steps on images of their own.
 */
#include "canvas/paint/KpSlideCache.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemEffect.h"
#include "canvas/paint/KpSlideLayout.h"
#include "canvas/paint/KpSlideRangeItem.h"
#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSlidePaint, "kp.canvas.paint")

namespace {
constexpr double kEmpty = 1.1920929e-7;
bool emptyArea(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }
// x, y, x + w, y + h each truncated toward zero.
QRect integerRect(const QRectF& r) {
    // QRect's second point is the last pixel inside, hence the minus one: x 10.7 with width 5.6
    // ends at 16.3, giving pixels 10 to 15.
    const int l = int(r.x()), t = int(r.y()), rr = int(r.x() + r.width()), b = int(r.y() + r.height());
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1));
}
bool finiteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}
// A picture size that is sane to allocate; larger or negative sizes are refused.
bool allocatable(double w, double h) {
    return w >= 1 && h >= 1 && w <= 32767 && h <= 32767 && w * h <= double(KpSlideCache::kMaxImagePixels);
}
} // namespace

KpSlideCache::KpSlideCache(CKpSlide& slide) : m_slide(slide) {}
KpSlideCache::~KpSlideCache() = default;

QSize KpSlideCache::clientSize() const { return m_clientSize.isValid() ? m_clientSize : CKpSlide::ScreenSize(); }

bool KpSlideCache::transparent() const { return m_slide.seeThrough(); }

QImage KpSlideCache::newImage(int w, int h) const {
    // Opaque pixels are the same in both forms; the premultiplied form is the
    // one QPainter draws fastest into.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) image.fill(Qt::transparent);
    return image;
}

QString KpSlideCache::PerformPaintText(quintptr painter, const QRectF& area) {
    // An area of (0, 0, 800, 600) and a painter at 42 give
    // "AllInOne;PerformPaint;42;0.000000,0.000000,800.000000,600.000000,;": the last number too is
    // followed by a comma.
    QString text = QStringLiteral("AllInOne;PerformPaint;") + QString::number(qulonglong(painter)) + QLatin1Char(';');
    for (double v : {area.x(), area.y(), area.width(), area.height()})
        text += QString::asprintf("%f", v) + QLatin1Char(',');
    return text + QLatin1Char(';');
}

void KpSlideCache::invalidate(const QRectF& r) {
    // Casting a NaN or infinite coordinate to int is undefined, so such a box is dropped here.
    if (m_invalidate && finiteRect(r)) m_invalidate(integerRect(r));
}

void KpSlideCache::notifyThumbnail(const char* notice) {
    if (!m_thumbnails) return;
    // The index counts among the visible slides; -1 goes out when the slide is not one of them or
    // has no presentation.
    int index = -1;
    if (CKpPresentation* p = m_slide.presentation())
        if (CKpSlides* list = p->slides()) {
            const auto& visible = list->visible();
            const auto it = std::find(visible.begin(), visible.end(), &m_slide);
            if (it != visible.end()) index = int(it - visible.begin());
        }
    m_thumbnails(QString::fromLatin1(notice), index);
}

void KpSlideCache::markModified() {
    if (CKpPresentation* p = m_slide.presentation()) p->SetDirty(VARIANT_TRUE);
}

// --- Draw and the cache -----------------------------------------------------------

void KpSlideCache::Draw(QPainter* device, const QRectF& area) { drawLayers(device, area, nullptr); }

void KpSlideCache::DrawLive(QPainter* device, const QRectF& area, double seconds) {
    drawLayers(device, area, &seconds);
}

// A null seconds means a plain paint: the animation, if there is one, is then part of the cached
// background as a still.
void KpSlideCache::drawLayers(QPainter* device, const QRectF& area, const double* seconds) {
    if (!finiteRect(area)) {
        qCWarning(lcSlidePaint) << "paint area refused:" << area;
        return;
    }
    const kp::paint::KpBackgroundAnimation* animation = seconds ? Animation() : nullptr;
    const bool apart = animation && animation->moving();
    if (apart != m_apart) {
        // The layers go apart (or together again) with a render of the whole page.
        m_apart = apart;
        m_cache = QImage();
        m_back = QImage();
        m_composed = QImage();
    }
    if (m_cache.isNull()) {
        // The first render covers the whole screen whatever area was asked for, so later paints of
        // other parts find their pixels ready. It also ends with the SlidePaintOver notice, which
        // paints from a filled cache do not send.
        const QSize screen = CKpSlide::ScreenSize();
        UpdateCache(QRectF(0, 0, screen.width(), screen.height()));
        if (device && device->isActive() && !m_cache.isNull())
            copyOut(device, QRect(0, 0, screen.width(), screen.height()), seconds);
        m_cacheW = float(area.width());
        m_cacheH = float(area.height());
        if (CKpPresentation* p = m_slide.presentation())
            p->FireSlideChanged(QStringLiteral("SlidePaintOver"), QString());
        return;
    }
    // m_cacheW and m_cacheH remember the largest width and height painted so far; a wider or
    // taller area sets the flag and so is rendered before it is copied.
    if (area.width() > m_cacheW) {
        m_cacheW = float(area.width());
        m_slide.put_NeedUpdateRect(VARIANT_TRUE);
    }
    if (area.height() > m_cacheH) {
        m_cacheH = float(area.height());
        m_slide.put_NeedUpdateRect(VARIANT_TRUE);
    }
    VARIANT_BOOL need = 0;
    m_slide.get_NeedUpdateRect(&need);
    if (need) UpdateCache(area);
    if (!device || !device->isActive() || m_cache.isNull()) return;
    copyOut(device, integerRect(area), seconds);
}

void KpSlideCache::copyOut(QPainter* device, const QRect& r, const double* seconds) {
    // Source and target rectangle are the same, so cache pixels and device coordinates match one
    // to one; the order back, animation, items gives the stacking.
    if (m_apart) {
        if (!m_back.isNull()) device->drawImage(r.topLeft(), m_back, r);
        paintAnimation(device, QRectF(r), seconds ? *seconds : 0);
    }
    device->drawImage(r.topLeft(), m_cache, r);
}

const kp::paint::KpBackgroundAnimation* KpSlideCache::Animation() {
    if (transparent()) return nullptr;
    const QString& file = m_slide.flashFile();
    // The path is remembered even when no animation comes of it, so a movie that yields nothing is
    // looked up once and not at each paint.
    if (file != m_animationFile) {
        m_animationFile = file;
        m_animation = kp::paint::KpBackgroundAnimation::ForMovie(file);
    }
    return m_animation.get();
}

QRectF KpSlideCache::AnimationRect() const {
    if (rangeBuild() && !emptyArea(m_slide.slideRect())) return m_slide.slideRect();
    const QSize c = clientSize();
    return m_slide.slideMatrix().mapRect(QRectF(0, 0, c.width(), c.height()));
}

void KpSlideCache::paintAnimation(QPainter* g, const QRectF& clip, double seconds) {
    const kp::paint::KpBackgroundAnimation* animation = Animation();
    if (!animation || !g || !g->isActive()) return;
    g->save();
    g->setClipRect(clip, Qt::IntersectClip);
    animation->Paint(g, AnimationRect(), seconds);
    g->restore();
}

void KpSlideCache::renderBackground(QPainter* g, const QRectF& area) {
    if (!m_apart) {
        DrawBackground(g, Normal, area);
        return;
    }
    // The items' layer keeps only what lies over the background.
    renderBackLayer(area);
    g->save();
    // Source mode writes the transparent pixels themselves; the default mode would blend them and
    // leave the old lines and items standing.
    g->setCompositionMode(QPainter::CompositionMode_Source);
    g->fillRect(area.adjusted(-1, -1, 1, 1), Qt::transparent);
    g->restore();
}

void KpSlideCache::renderBackLayer(const QRectF& area) {
    QRectF A = area;
    // The two layers are copied out with the same rectangle, so their sizes have to agree. A newly
    // made layer is blank and is rendered whole, not just over the area.
    if (m_back.size() != m_cache.size()) {
        m_back = newImage(m_cache.width(), m_cache.height());
        A = QRectF(0, 0, m_back.width(), m_back.height());
    }
    if (m_back.isNull()) return;
    QPainter b(&m_back);
    b.setClipRect(A);
    b.setRenderHint(QPainter::Antialiasing, antiAliased());
    // Calls drawPicture and not DrawBackground, which would paint a still frame of the animation
    // under the moving one.
    drawPicture(&b, Normal, A);
}

QImage KpSlideCache::composed() {
    QImage out = newImage(m_cache.width(), m_cache.height());
    if (out.isNull()) return out;
    QPainter g(&out);
    if (!m_back.isNull()) g.drawImage(0, 0, m_back);
    // Time 0 is the still that DrawBackground shows too, so a picture taken during live play
    // matches one from a joined cache.
    paintAnimation(&g, QRectF(out.rect()), 0);
    g.drawImage(0, 0, m_cache);
    return out;
}

// The answer points into a member, so it is to be used before the next render or FreeCacheBitmaps.
const QImage* KpSlideCache::contentImage() {
    if (m_cache.isNull()) return nullptr;
    if (!m_apart) return &m_cache;
    m_composed = composed();
    return m_composed.isNull() ? nullptr : &m_composed;
}

void KpSlideCache::UpdateCache(const QRectF& area) {
    if (emptyArea(area) || !finiteRect(area)) return;
    // A cache too small for the area is replaced by a blank one, and m_repaintAll records that it
    // holds nothing a pan could shift.
    if (m_cache.isNull() || m_cache.width() < area.width() || m_cache.height() < area.height()) {
        if (!allocatable(area.width(), area.height())) {
            qCWarning(lcSlidePaint) << "cache of" << area.size() << "refused: too large";
            return;
        }
        QImage fresh = newImage(int(std::ceil(area.width())), int(std::ceil(area.height())));
        if (fresh.isNull()) {
            qCWarning(lcSlidePaint) << "no memory for a cache of" << area.size();
            return;
        }
        m_cache = std::move(fresh);
        m_repaintAll = true;
    }
    const QSize client = clientSize();
    const double W = client.width(), H = client.height();
    // A pan is done as a shift when the area is the whole client area; other areas are rendered in
    // place below.
    if (m_panMode && std::abs(area.width() - W) < 1e-6 && std::abs(area.height() - H) < 1e-6) {
        if (m_repaintAll) {
            QPainter g(&m_cache);
            RenderArea(&g, Panned, area);
            // The page was just rendered at its current position, so no shift is left to make:
            // zero offsets leave both strips empty.
            m_dx = m_dy = 0;
            m_repaintAll = false;
        }
        const double dx = m_dx, dy = m_dy;
        QRectF strip1, strip2;
        // In a client area of 800 by 600, a shift of dx 30 and dy -20 bares the bottom strip (0,
        // 580, 800, 20) and the left strip (0, 0, 30, 580). The second stops short of the first,
        // so the corner is not covered twice.
        if (dy >= 0) strip1 = QRectF(0, 0, W, dy);
        else strip1 = QRectF(0, H + dy, W, -dy);
        if (dx >= 0) strip2 = QRectF(0, dy >= 0 ? dy : 0, dx, dy >= 0 ? H - dy : H + dy);
        else strip2 = QRectF(W + dx, dy >= 0 ? dy : 0, -dx, dy >= 0 ? H - dy : H + dy);
        // The moved picture: the old cache drawn at the offsets over a new one
        // (the strips it leaves bare are rendered next).
        QImage copy = newImage(m_cache.width(), m_cache.height());
        if (copy.isNull()) return;
        {
            QPainter g(&copy);
            g.setCompositionMode(QPainter::CompositionMode_Source);
            g.drawImage(QPointF(dx, dy), m_cache);
        }
        // Must come before the strips, whose items are cut from the snapshot at this rectangle.
        if (m_snapshotMode) m_snapshotRect.translate(dx, dy);
        for (const QRectF& s : {strip1, strip2}) {
            if (emptyArea(s)) continue;
            QPainter g(&copy);
            // A pixel more on each side covers the seam that a fractional offset can leave.
            RenderArea(&g, Panned, s.adjusted(-1, -1, 1, 1));
        }
        // The shift is in the picture now; offsets kept here would be applied again by the next
        // pan update.
        m_dx = m_dy = 0;
        m_cache = std::move(copy);
        // The back layer was not shifted with the copy, so it is rendered whole at the new
        // position.
        if (m_apart) renderBackLayer(QRectF(0, 0, m_cache.width(), m_cache.height()));
        return;
    }
    QPainter g(&m_cache);
    RenderArea(&g, Normal, area);
    // A render over the whole picture leaves nothing of the old one.
    if (area.contains(QRectF(0, 0, m_cache.width(), m_cache.height()))) m_repaintAll = false;
}

void KpSlideCache::RenderArea(QPainter* g, int mode, const QRectF& area) {
    if (!g || !g->isActive()) return;
    g->save();
    g->setClipRect(area, Qt::ReplaceClip);
    g->setRenderHint(QPainter::Antialiasing, antiAliased());
    LONG rootWindow = 0;
    CKpPresentation* presentation = m_slide.presentation();
    // Lacking the lecture option, a presentation or a root window, the page gets its background
    // without being adapted or framed.
    if (rangeBuild() && presentation && SUCCEEDED(presentation->get_RootWnd(&rootWindow)) && rootWindow) {
        // A lecture page: kept in step with the page size, then framed
        // while it is being prepared.
        if (!transparent()) m_slide.AdaptToSlideSize();
        renderBackground(g, area);
        if (!transparent() && !presentation->isProjecting()) paintRangeFrame(g);
    } else {
        renderBackground(g, area);
    }
    drawLines(g, area);
    if (mode == Panned && m_snapshotMode) {
        if (!m_snapshot.isNull()) {
            // With the snapshot's corner at (-200, 0), a meeting area that starts at x 50 is read
            // from snapshot column 250.
            const QRectF meet = area & m_snapshotRect;
            if (!meet.isEmpty()) g->drawImage(meet, m_snapshot, meet.translated(-m_snapshotRect.topLeft()));
        }
    } else {
        paintItems(g, area);
    }
    if (CKpPresentation* p = m_slide.presentation()) {
        KpVariant ignored;
        // The painter travels as a number in the text, which is meaningful only while g exists.
        p->ShortCut(PerformPaintText(quintptr(g), area), &ignored);
    }
    if (m_modules) m_modules(g, area);
    g->restore();
    // Showing a slide changes nothing in it: the document is not marked
    // changed here (a viewed lesson would otherwise ask to be saved and be
    // auto-saved); changed items mark it where they are drawn.
    if (mode != Panned) notifyThumbnail("SlideUpdateNotify");
    // The flag is cleared after a render of a part as well; a caller with more to refresh has to
    // set it again.
    m_slide.put_NeedUpdateRect(0);
    if (m_observer) m_observer(mode, area);
}

IKpPrimitiveItem* KpSlideCache::RangeFrame() {
    if (!m_rangeFrame) CKpSlideRangeItem::CreateSlideRangeItem(m_slide.presentation(), m_rangeFrame.put());
    return m_rangeFrame.get();
}

void KpSlideCache::paintRangeFrame(QPainter* g) {
    auto* frame = static_cast<CKpSlideRangeItem*>(RangeFrame());
    if (!frame) return;
    if (!m_framePictureLoaded) {
        // Set before the attempt, so a missing file is looked for once and not at each paint.
        m_framePictureLoaded = true;
        const QString file = QDir(kp::win::programFolder()).filePath(QStringLiteral("Image/SlideRange.png"));
        if (!m_framePicture.load(file)) qCInfo(lcSlidePaint) << "no lecture page frame picture at" << file;
    }
    frame->SetFramePicture(&m_framePicture);
    const QRectF r = m_slide.slideRect();
    frame->SetFrameRect(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
    frame->PerformItemPaint(g, 100, 100, 200, 200);
}

void KpSlideCache::paintItems(QPainter* g, const QRectF& area) {
    CKpPrimitiveItems* list = m_slide.itemList();
    if (!list) return;
    // Query answers from the index, so Refresh has to come first; drawing in Query's order keeps
    // later items on top.
    m_index.Refresh(list);
    m_index.Query(area, m_candidates);
    for (IKpPrimitiveItem* item : m_candidates)
        item->PerformItemPaint(g, float(area.x()), float(area.y()), float(area.width()), float(area.height()));
}

void KpSlideCache::drawLines(QPainter* g, const QRectF& area) {
    if (m_slide.lineType() == 0) return;
    m_slide.lineSet().Draw(m_slide.lineMatrix(), m_slide.lineType(), m_slide.color(), m_slide.lineScale(),
                           m_slide.lineScale(), g, area);
}

void KpSlideCache::DrawBackground(QPainter* g, int mode, const QRectF& area) {
    drawPicture(g, mode, area);
    // Over the colour and the picture, where the page is not played live:
    // the background animation as one still frame (its first).
    if (g && g->isActive()) paintAnimation(g, area.adjusted(-1, -1, 1, 1), 0);
}

void KpSlideCache::drawPicture(QPainter* g, int mode, const QRectF& area) {
    if (!g || !g->isActive()) return;
    const QRectF A = area.adjusted(-1, -1, 1, 1);
    g->fillRect(A, QColor::fromRgba(0xFFFFFFFFu));
    g->fillRect(A, QColor::fromRgba(m_slide.color()));
    if (transparent() && mode == Normal) {
        // Forcing the alpha byte makes the fill opaque: 0x00FF00FF becomes 0xFFFF00FF.
        const uint32_t page = 0xFF000000u | (m_slide.transparentColor() & 0xFFFFFFu);
        m_slide.SetPageColor(page);
        g->fillRect(A, QColor::fromRgba(page));
        // Without a see-through window the page shows the desktop it was
        // made over (its picture, taken as it was added), never the key colour.
        if (!BackgroundPicture()) return;
    }
    const QImage* picture = BackgroundPicture();
    if (!picture) return;
    // The placement belongs to the loaded picture and is set by BackgroundPicture, which therefore
    // has to be called first.
    QRectF P = m_placement;
    if (emptyArea(P)) return;
    // A lecture page in the editor shows its picture inside the page frame
    // (the page less its margins).
    if (rangeBuild() && m_slide.presentation() && !m_slide.presentation()->isProjecting())
        P = kp::paint::PageFrame(P);
    QRectF D = A;
    const bool mapped = !transparent();
    // The placement is in page coordinates and the area in device ones. The area is mapped back,
    // cut to the placement and mapped forward again; a see-through page uses both unmapped.
    if (mapped) D = m_slide.slideMatrix().inverted().mapRect(A);
    const QRectF I = D & P;
    if (emptyArea(I)) return;
    const QRectF dest = mapped ? m_slide.slideMatrix().mapRect(I) : I;
    const double iw = picture->width(), ih = picture->height();
    // The same share of the picture is cut as of the placement: with a placement of (100, 0, 400,
    // 300), a picture of 800 by 600 and a part (200, 0, 100, 150), the source is (200, 0, 200,
    // 300).
    const QRectF src((I.x() - P.x()) / P.width() * iw, (I.y() - P.y()) / P.height() * ih, I.width() / P.width() * iw,
                     I.height() / P.height() * ih);
    g->save();
    g->setRenderHint(QPainter::Antialiasing, true);
    g->setRenderHint(QPainter::SmoothPixmapTransform, true);
    g->drawImage(dest, *picture, src);
    g->restore();
}

void KpSlideCache::InvalidateSlideRect(const QRectF& area, bool needUpdate) {
    // Nothing is rendered here: the flag makes the next paint do it. Passing false also withdraws
    // a request set before.
    m_slide.put_NeedUpdateRect(needUpdate ? VARIANT_TRUE : VARIANT_FALSE);
    invalidate(area);
}

void KpSlideCache::drawItemInto(IKpPrimitiveItem* item, bool invalidateAfter, bool itemNotice) {
    if (!item) return;
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QRectF box(x, y, w, h);
    m_index.UpdateItem(item);
    // There is no cache to draw into yet, so the window is asked to paint, which renders the page
    // together with the item.
    if (itemNotice && m_cache.isNull()) invalidate(box);
    if (!m_cache.isNull()) {
        // Nothing in the box is cleared first: the item goes on top of what the cache already
        // holds.
        QPainter g(&m_cache);
        g.setClipRect(box);
        g.setRenderHint(QPainter::Antialiasing, antiAliased());
        item->PerformItemPaint(&g, 0, 0, 0, 0);
    }
    markModified();
    notifyThumbnail(itemNotice ? "ItemUpdateNotify" : "SlideUpdateNotify");
    if (invalidateAfter) invalidate(box);
}

void KpSlideCache::DrawItemAndNotifySlide(IKpPrimitiveItem* item, bool inv) { drawItemInto(item, inv, false); }
void KpSlideCache::DrawItemAndNotifyItem(IKpPrimitiveItem* item, bool inv) { drawItemInto(item, inv, true); }

void KpSlideCache::FreeCacheBitmaps() {
    // This clears the remembered path as well, so the picture is loaded again when next needed.
    DropBackgroundPicture();
    m_cache = QImage();
    m_back = QImage();
    m_composed = QImage();
    // Matches the dropped layers; a live paint with a moving animation then sees a change and
    // renders them apart again.
    m_apart = false;
    m_snapshot = QImage();
    m_cacheW = m_cacheH = 0;
    m_index.MarkStale();
    m_slide.put_NeedUpdateRect(VARIANT_TRUE);
}

void KpSlideCache::CaptureItemsSnapshot() {
    if (!m_snapshotMode) return;
    CKpPrimitiveItems* list = m_slide.itemList();
    // The union starts as a point at the origin, so the origin belongs to the snapshot's area
    // wherever the items lie.
    QRectF S(0, 0, 0, 0);
    if (list) {
        m_index.Refresh(list);
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            const QRectF b(x, y, w, h);
            if (!finiteRect(b)) continue;
            S = QRectF(QPointF(std::min(S.left(), b.left()), std::min(S.top(), b.top())),
                       QPointF(std::max(S.right(), b.right()), std::max(S.bottom(), b.bottom())));
        }
    }
    if (!allocatable(S.width(), S.height())) {
        // Items far outside the page: the snapshot keeps to the area a pan
        // can show (the client area and one client size around it).
        const QSize c = clientSize();
        // For a client area of 800 by 600 this is (-800, -600, 2400, 1800).
        const QRectF reach(-c.width(), -c.height(), 3.0 * c.width(), 3.0 * c.height());
        qCWarning(lcSlidePaint) << "item snapshot of" << S << "limited to" << (S & reach);
        S &= reach;
    }
    m_snapshot = QImage();
    m_snapshotRect = S;
    // Tested again because the cut area, or that of a page without items, can be empty; the
    // snapshot then stays null.
    if (!allocatable(S.width(), S.height())) return;
    m_snapshot = newImage(int(std::ceil(S.width())), int(std::ceil(S.height())));
    if (m_snapshot.isNull()) return;
    QPainter g(&m_snapshot);
    g.setRenderHint(QPainter::Antialiasing, antiAliased());
    g.translate(-S.x(), -S.y());
    paintItems(&g, S);
}

// --- finished pictures ------------------------------------------------------------

bool KpSlideCache::SaveItemsImage(QRectF* rect, const QString& path) {
    CKpPrimitiveItems* list = m_slide.itemList();
    const QSize c = clientSize();
    const QRectF C(0, 0, c.width(), c.height());
    std::vector<IKpPrimitiveItem*> inside;
    QRectF R;
    if (list) {
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            const QRectF b(x, y, w, h);
            // An item counts when its box meets the client area, and then its whole box goes in,
            // so the picture may reach past the window.
            if (!b.intersects(C)) continue;
            R = inside.empty() ? b : R.united(b);
            inside.push_back(item);
        }
    }
    // Handed out before the checks, so the caller gets the box even when false is returned.
    if (rect) *rect = R;
    if (emptyArea(R)) return false;
    if (!allocatable(R.width(), R.height())) {
        qCWarning(lcSlidePaint) << "items picture of" << R.size() << "refused: too large";
        return false;
    }
    QImage image(int(std::ceil(R.width())), int(std::ceil(R.height())), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        g.translate(-R.x(), -R.y());
        g.setRenderHint(QPainter::Antialiasing, true);
        for (IKpPrimitiveItem* item : inside)
            item->PerformItemPaint(&g, float(R.x()), float(R.y()), float(R.width()), float(R.height()));
    }
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        qCWarning(lcSlidePaint) << "items picture not written to" << path << ":" << writer.errorString();
        return false;
    }
    return true;
}

void KpSlideCache::PaintSlideTo(QPainter* g, const QRectF& rect, bool stretch) {
    if (!g || !g->isActive()) return;
    VARIANT_BOOL need = 0;
    m_slide.get_NeedUpdateRect(&need);
    if (need || m_cache.isNull()) {
        const QSize screen = CKpSlide::ScreenSize();
        UpdateCache(QRectF(0, 0, screen.width(), screen.height()));
    }
    if (m_cache.isNull()) return;
    if (!transparent()) {
        const QImage* content = contentImage();
        if (!content) return;
        // Without stretch the content goes to (0, 0) at its own size and rect is not used.
        if (stretch) g->drawImage(rect, *content);
        else g->drawImage(QPointF(0, 0), *content);
        return;
    }
    // The see-through page shows the background picture (a screen capture)
    // wherever the cache holds the page colour.
    if (const QImage* picture = BackgroundPicture()) g->drawImage(rect, *picture);
    // Converted to unpremultiplied pixels so that whole values can be compared and cleared. The
    // match is exact: pixels blended from the page colour and a figure's edge stay as they are.
    QImage keyed = m_cache.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = 0xFF000000u | (m_slide.color() & 0xFFFFFFu);
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    g->drawImage(rect, keyed);
}

void KpSlideCache::PaintSlideRangeView(QPainter* g, const QRectF& rect) {
    const QRectF E = m_slide.slideRect();
    if (!g || !g->isActive() || emptyArea(E) || emptyArea(rect) || !finiteRect(rect)) return;
    g->save();
    // Moves first, then scales: with a slide rectangle of (100, 50, 800, 600) and a target of 400
    // by 300 the factor is 0.5, and (500, 350) lands on (200, 150). The target gives its size, not
    // its position.
    QTransform world = QTransform::fromTranslate(-E.x(), -E.y()) *
                       QTransform::fromScale(rect.width() / E.width(), rect.height() / E.height());
    g->setWorldTransform(world, true);
    g->setRenderHint(QPainter::Antialiasing, antiAliased());
    // Panned keeps drawPicture out of the branch that fills a see-through page with its key
    // colour.
    DrawBackground(g, Panned, E);
    drawLines(g, E);
    paintItems(g, E);
    g->restore();
}

bool KpSlideCache::hasEffects() const {
    ULONG count = 0;
    return m_slide.effectList() && SUCCEEDED(m_slide.effectList()->get_Count(&count)) && count > 0;
}

bool KpSlideCache::rangeBuild() const {
    CKpPresentation* p = m_slide.presentation();
    VARIANT_BOOL on = 0;
    if (p) p->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &on);
    return on != 0;
}

bool KpSlideCache::SaveSlideImageFile(const QString& path, bool slideIsActive) {
    const QString ext = QFileInfo(path).suffix().toLower();
    // PNG is also the format for a missing or unknown suffix; the file name is left as given.
    QByteArray format = "png";
    if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg")) format = "jpeg";
    else if (ext == QLatin1String("gif")) format = "gif";
    else if (ext == QLatin1String("tiff") || ext == QLatin1String("tif")) format = "tiff";
    else if (ext == QLatin1String("bmp")) format = "bmp";
    const QImage image = SlideImage(slideIsActive);
    if (image.isNull()) return true;
    QImageWriter writer(path, format);
    if (!writer.write(format == "jpeg" || format == "bmp" ? image.convertToFormat(QImage::Format_RGB32) : image))
        qCWarning(lcSlidePaint) << "slide picture not written to" << path << ":" << writer.errorString();
    return true;
}

QImage KpSlideCache::SlideImage(bool slideIsActive) {
    // Lecture pages are pictured as their page; other slides as the screen.
    const bool page = rangeBuild() && !emptyArea(m_slide.slideRect());
    const QSize size = page ? m_slide.slideRect().size().toSize() : CKpSlide::ScreenSize();
    if (!allocatable(size.width(), size.height())) {
        qCWarning(lcSlidePaint) << "slide picture of" << size << "refused";
        return {};
    }
    // The picture shows the page's content as it stands now: the window's
    // cache may still hold what the canvas last showed (a figure's selection
    // handles, a half-drawn tool), so it is rendered afresh from the items.
    m_slide.put_NeedUpdateRect(VARIANT_TRUE);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter g(&image);
        if (page) PaintSlideRangeView(&g, QRectF(0, 0, size.width(), size.height()));
        // A page with item effects is pictured as it stands after them, not
        // as the canvas shows it before they played.
        else if (!transparent() && hasEffects()) PaintSlideVector(&g, QRectF(0, 0, size.width(), size.height()));
        else PaintSlideTo(&g, QRectF(0, 0, size.width(), size.height()), false);
    }
    // Comes last, since the painting above may have filled the cache. A slide that is not active
    // gives its pictures back and is rendered anew when next drawn.
    if (!slideIsActive) FreeCacheBitmaps();
    return image;
}

QImage KpSlideCache::SpecifiedImage(int flags) {
    const QSize c = clientSize();
    if (!allocatable(c.width(), c.height())) return {};
    QImage image(c, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRectF all(0, 0, c.width(), c.height());
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, antiAliased());
    auto backgroundAndLines = [&] {
        DrawBackground(&g, Normal, all);
        drawLines(&g, all);
    };
    // Bits 8 and 4 draw the background with its lines, 2 the background alone, and 1 a plainly
    // coloured page with the items. They run in the order 8, 2, 4, 1, so with several set the
    // later ones paint over the earlier.
    if (flags & 8) backgroundAndLines();
    if (flags & 2) DrawBackground(&g, Normal, all);
    if (flags & 4) backgroundAndLines();
    if (flags & 1) {
        const QRectF A = all.adjusted(-1, -1, 1, 1);
        g.fillRect(A, QColor::fromRgba(m_slide.color()));
        if (transparent()) g.fillRect(A, QColor::fromRgba(0xFF000000u | (m_slide.transparentColor() & 0xFFFFFFu)));
        paintItems(&g, all);
    }
    return image;
}

QImage KpSlideCache::BackgroundImage(const QRectF& area) {
    if (!finiteRect(area) || !allocatable(area.width(), area.height())) {
        qCWarning(lcSlidePaint) << "background picture of" << area << "refused";
        return {};
    }
    QImage image(int(std::ceil(area.width())), int(std::ceil(area.height())), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.translate(-area.x(), -area.y());
    // The clip is set after the translation and so uses the area's own coordinates: for an area of
    // (200, 100, 300, 200) the first pixel of the 300 by 200 image is the point (200, 100).
    g.setClipRect(area);
    DrawBackground(&g, Normal, area);
    return image;
}

// --- background picture -------------------------------------------------------------

const QImage* KpSlideCache::BackgroundPicture() {
    const QString& file = m_slide.backgroundFile();
    // A loaded picture is kept even if the slide's path changes, until DropBackgroundPicture lets
    // it go.
    if (m_picture.isNull() && !file.isEmpty() && file != m_pictureFile) {
        m_pictureFile = file; // a file that cannot be read is tried once per path
        QImage picture = kp::paint::LoadPictureFile(file);
        if (!picture.isNull()) {
            m_picture = std::move(picture);
            kp::paint::BackgroundContext ctx;
            ctx.fileName = file;
            ctx.displayType = m_slide.displayType();
            ctx.slideType = m_slide.type();
            ctx.picture = m_picture.size();
            ctx.client = clientSize();
            ctx.screen = CKpSlide::ScreenSize();
            ctx.backgroundSource = m_slide.backgroundSource();
            ctx.slideRect = m_slide.slideRect();
            kp::paint::BackgroundPlacement placed = kp::paint::PlaceBackgroundPicture(ctx);
            // A screen picture of a lecture page is placed over the page.
            if (rangeBuild() && m_slide.type() == QLatin1String("Screen")) {
                ctx.displayType = DisplayBySlideRange;
                ctx.slideType = QStringLiteral("Normal");
                placed = kp::paint::PlaceBackgroundPicture(ctx);
            }
            // The placement may settle on another display type or source; both are written back so
            // that the slide agrees with the stored rectangle.
            m_slide.SetDisplayType(placed.displayType);
            m_slide.SetBackgroundSource(placed.backgroundSource);
            m_placement = placed.placement;
        }
    }
    return m_picture.isNull() ? nullptr : &m_picture;
}

void KpSlideCache::DropBackgroundPicture() {
    m_picture = QImage();
    // A path left here would look already tried, and the same file would not be loaded again.
    m_pictureFile.clear();
}
