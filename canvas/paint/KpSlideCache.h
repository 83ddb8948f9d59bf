// The painting of one slide and its cache picture.
//
// The canvas window paints a slide only through this object:
//   Draw(painter, area)          copies the area of the cache into the painter,
//                                rendering it first when it is marked dirty;
//   InvalidateSlideRect(r, true) marks a rectangle dirty and asks the window
//                                (the invalidate handler) to repaint it;
//   DrawLive(painter, area, t)   the same for a page whose background animation
//                                plays: the background, the animation's frame
//                                at t seconds and the lines and items, each from
//                                its own layer (the cache then holds lines and
//                                items apart from the background), so a new frame
//                                renders nothing of the items;
//   DrawItemAndNotifySlide/Item  paints one changed item straight into the cache;
//   SetPanMode/AddPanOffset      move the cached picture while the page is panned;
//                                the next full-window Draw renders only the two
//                                strips the move uncovered.
// Printing, thumbnails and exports paint the finished slide with PaintSlideTo
// and the image functions; a background animation shows there as one still
// frame. All of it runs on the GUI thread.
#pragma once

#include "canvas/paint/KpBackgroundAnimation.h"
#include "canvas/paint/KpItemIndex.h"
#include "platform/com/KpUnknown.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <functional>
#include <memory>

class CKpSlide;
class QPainter;
struct IKpPrimitiveItem;

class KpSlideCache {
public:
    enum Mode { Normal = 0, Panned = 1 };
    // Largest picture a snapshot or an image of the items may take (pixels).
    static constexpr qint64 kMaxImagePixels = 8192LL * 8192LL;

    explicit KpSlideCache(CKpSlide& slide);
    ~KpSlideCache();

    // --- the canvas window ---------------------------------------------------------
    // The canvas client size (the primary screen's until the window sets it).
    void SetClientSize(const QSize& size) { m_clientSize = size; }
    QSize clientSize() const;
    // Receives the integer rectangles the slide wants repainted.
    void SetInvalidateHandler(std::function<void(const QRect&)> handler) { m_invalidate = std::move(handler); }
    // Told of every layer render: the mode and the area (for diagnostics and tests).
    void SetRenderObserver(std::function<void(int mode, const QRectF&)> observer) { m_observer = std::move(observer); }

    // Paints the pens' tool drawings (selection frames, shapes being drawn)
    // as the last layer; the module list installs it.
    void SetModuleDrawings(std::function<void(QPainter*, const QRectF&)> painter) { m_modules = std::move(painter); }

    // Tells the thumbnail board that the slide's picture changed: "SlideUpdateNotify"
    // or "ItemUpdateNotify" with the slide's index in the slide list.
    void SetThumbnailNotifier(std::function<void(const QString& notice, int index)> notifier) {
        m_thumbnails = std::move(notifier);
    }

    void Draw(QPainter* device, const QRectF& area);
    void DrawLive(QPainter* device, const QRectF& area, double seconds);
    // The slide's background animation (from its flash file), null when it
    // has none or the page is see-through.
    const kp::paint::KpBackgroundAnimation* Animation();
    // Where the background animation plays: the page under the slide's matrix.
    QRectF AnimationRect() const;
    // Whether the cache holds lines and items apart from the background.
    bool layersApart() const { return m_apart; }
    void UpdateCache(const QRectF& area);
    void RenderArea(QPainter* painter, int mode, const QRectF& area);
    void DrawBackground(QPainter* painter, int mode, const QRectF& area);
    void InvalidateSlideRect(const QRectF& area, bool needUpdate);
    void DrawItemAndNotifySlide(IKpPrimitiveItem* item, bool invalidate);
    void DrawItemAndNotifyItem(IKpPrimitiveItem* item, bool invalidate);
    void FreeCacheBitmaps();

    // --- panning -------------------------------------------------------------------
    void SetPanMode(bool on) { m_panMode = on; }
    bool panMode() const { return m_panMode; }
    void SetPanOffset(float dx, float dy) { m_dx = dx; m_dy = dy; }
    void AddPanOffset(float dx, float dy) { m_dx += dx; m_dy += dy; }
    void SetSnapshotMode(bool on) { m_snapshotMode = on; }
    bool snapshotMode() const { return m_snapshotMode; }
    void CaptureItemsSnapshot();
    QRectF snapshotRect() const { return m_snapshotRect; }

    // --- finished pictures ---------------------------------------------------------
    // PNG of the items inside the client area; false (no file) when none is there.
    bool SaveItemsImage(QRectF* rect, const QString& path);
    void PaintSlideTo(QPainter* painter, const QRectF& rect, bool stretch);
    // The finished slide painted straight into the painter (a PDF page):
    // background, lines and items as vectors; a see-through page as its picture.
    void PaintSlideVector(QPainter* painter, const QRectF& rect);
    // The page (the slide rectangle) scaled into the rectangle's size: its
    // background, lines and items, for pictures of lecture pages.
    void PaintSlideRangeView(QPainter* painter, const QRectF& rect);
    // Always true, as callers expect; a failed encode is logged.
    bool SaveSlideImageFile(const QString& path, bool slideIsActive);
    // The picture SaveSlideImageFile writes; null when it would be too large.
    QImage SlideImage(bool slideIsActive);
    // Flag bits: 8 background and lines, 2 background, 4 background and lines,
    // 1 page colour and items; layers in that order on a client-size picture.
    QImage SpecifiedImage(int flags);
    QImage BackgroundImage(const QRectF& area);

    // --- background picture --------------------------------------------------------
    // The slide's picture, loaded (and placed) from its file when needed; null
    // when there is none or it cannot be read.
    const QImage* BackgroundPicture();
    void DropBackgroundPicture();
    QRectF placement() const { return m_placement; }
    void SetPlacement(const QRectF& p) { m_placement = p; }
    // Takes a picture as the slide's background (screen capture).
    void SetBackgroundPicture(QImage picture) { m_picture = std::move(picture); }

    // --- items -----------------------------------------------------------------------
    // Items moved without the item list changing (the page was moved or zoomed).
    void ItemsMoved() { m_index.MarkStale(); }
    KpItemIndex& itemIndex() { return m_index; }
    // The lecture page's frame (made on first use; not in the item list).
    IKpPrimitiveItem* RangeFrame();

    const QImage* cacheImage() const { return m_cache.isNull() ? nullptr : &m_cache; }
    // The finished picture of the cache: the cache itself, or, while it holds
    // the items apart, the background, the animation's still and the items
    // put together. Null before the first paint.
    const QImage* contentImage();
    QSizeF cachedArea() const { return {m_cacheW, m_cacheH}; }

    // The text handed to the presentation's string channel on every render:
    // plug-ins in the process may draw into that painter during the call.
    static QString PerformPaintText(quintptr painter, const QRectF& area);

private:
    bool transparent() const;
    bool rangeBuild() const;
    bool hasEffects() const;
    bool antiAliased() const { return !transparent(); }
    void paintItems(QPainter* painter, const QRectF& area);
    void drawLayers(QPainter* device, const QRectF& area, const double* seconds);
    void copyOut(QPainter* device, const QRect& r, const double* seconds);
    // The page's colour and picture.
    void drawPicture(QPainter* painter, int mode, const QRectF& area);
    void paintAnimation(QPainter* painter, const QRectF& clip, double seconds);
    // Renders the page's background for the area (into the background layer
    // while the layers are apart, else into the painter).
    void renderBackground(QPainter* painter, const QRectF& area);
    void renderBackLayer(const QRectF& area);
    QImage composed();
    void paintRangeFrame(QPainter* painter);
    void drawLines(QPainter* painter, const QRectF& area);
    void drawItemInto(IKpPrimitiveItem* item, bool invalidate, bool itemNotice);
    void invalidate(const QRectF& r);
    void markModified();
    void notifyThumbnail(const char* notice);
    QImage newImage(int w, int h) const;

    CKpSlide& m_slide;
    QImage m_cache;
    // While the background animation plays: the background layer (the page's
    // colour and picture) under the cache of lines and items.
    QImage m_back;
    bool m_apart = false;
    QImage m_composed;
    std::shared_ptr<const kp::paint::KpBackgroundAnimation> m_animation;
    QString m_animationFile;
    float m_cacheW = 0, m_cacheH = 0;
    bool m_repaintAll = false;
    bool m_panMode = false;
    float m_dx = 0, m_dy = 0;
    bool m_snapshotMode = false;
    QImage m_snapshot;
    QRectF m_snapshotRect;
    QImage m_picture;
    QString m_pictureFile;
    QRectF m_placement;
    QSize m_clientSize;
    KpItemIndex m_index;
    kp::ComPtr<IKpPrimitiveItem> m_rangeFrame;
    QImage m_framePicture;
    bool m_framePictureLoaded = false;
    std::vector<IKpPrimitiveItem*> m_candidates;
    std::function<void(const QRect&)> m_invalidate;
    std::function<void(int, const QRectF&)> m_observer;
    std::function<void(QPainter*, const QRectF&)> m_modules;
    std::function<void(const QString&, int)> m_thumbnails;
};
