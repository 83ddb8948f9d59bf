/*
 * Lays a page out on the canvas, copies the screen into a page's background and turns a
 * see-through page into a stored screen page. The layout takes the page size from the slide list,
 * stores the rectangle in the slide and hands it to the range frame. Capturing and freezing meet
 * in the slide's cache, which holds the picture and its placement, and in the background file
 * path. Freezing borrows the next page's picture if it can, captures the screen otherwise, and
 * goes on to the full screen conversion when the slide-range option is set.
 */
#include "canvas/paint/KpSlideSetup.h"
#include "platform/win/KpKnownFolders.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "platform/win/KpScreenCapture.h"
#include "canvas/paint/KpScrollRange.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "canvas/paint/KpSlideRangeItem.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpTransform.h"

#include <QDir>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSlideSetup, "kp.canvas.slidesetup")

namespace kp::paint {

namespace {
constexpr double kEmpty = 1.1920929e-7;
// The negated comparisons make a NaN width or height count as empty too.
bool emptyRect(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }

void showRootWindow(CKpSlide& slide, bool show) {
    if (CKpPresentation* p = slide.presentation())
        p->Fire(kp::presentation_events::ShowRootWnd, {KpVariant(bool(show))});
}
} // namespace

void LayoutSlideRect(CKpSlide& slide) {
    if (CKpPresentation* p = slide.presentation()) {
        VARIANT_BOOL snapshot = 0;
        p->IsBuildOptionSet(QStringLiteral("BO_Slatewell_RoverStart_CaptureAllItemImages"), &snapshot);
        slide.cache().SetSnapshotMode(snapshot != 0);
    }
    // To lay a page out again, its rectangle must be emptied first. With a rectangle set, a call
    // refreshes the snapshot mode and nothing else.
    if (!emptyRect(slide.slideRect())) return;
    // These values serve a slide that has no presentation or no slide list.
    float pw = 1024, ph = 768, rate = 1;
    if (CKpPresentation* p = slide.presentation())
        if (CKpSlides* list = p->slides()) {
            pw = list->slideWidth();
            ph = list->slideHeight();
            rate = list->viewRate();
        }
    // A 1024 x 768 page at view rate 0.5 and slide rates of 1 gives 512 x 384.
    const QSizeF page(double(pw) * rate * slide.xRate(), double(ph) * rate * slide.yRate());
    // NaN fails this test as well. The rectangle stays empty, so a later call tries again.
    if (!(page.width() > 0) || !(page.height() > 0)) {
        qCWarning(lcSlideSetup) << "page size" << page << "cannot be laid out";
        return;
    }
    // This is the overload that takes two sizes and returns a rectangle, not a recursive call.
    const QRectF laid = kp::paint::LayoutSlideRect(page, slide.cache().clientSize());
    slide.SetSlideRect(laid);
    // The lecture page's frame follows the page.
    VARIANT_BOOL lectures = 0;
    if (CKpPresentation* p = slide.presentation())
        p->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &lectures);
    if (lectures)
        if (auto* frame = static_cast<CKpSlideRangeItem*>(slide.cache().RangeFrame()))
            frame->SetFrameRect(float(laid.x()), float(laid.y()), float(laid.width()), float(laid.height()));
}

// Only builds the path. Callers create the folder themselves and take an empty result as no place
// to save.
QString MediaFolder(CKpSlide& slide) {
    CKpPresentation* p = slide.presentation();
    if (!p) return {};
    // A lesson not attached to an application keeps its screen pictures in the temporary folder.
    if (p->dataFolder().isEmpty())
        return QDir(kp::win::knownFolder(kp::win::KnownFolder::Temp)).filePath(QStringLiteral("Media"));
    return QDir(p->dataFolder()).filePath(QStringLiteral("Media"));
}

bool CaptureScreenAsBackground(CKpSlide& slide, const QString& ext, const QString& path, bool windowRelative,
                               const QPoint& canvasOrigin, bool hideWindows) {
    kp::win::ScreenCapture& capture = kp::win::currentScreenCapture();
    // Once the windows are hidden, each way out of the function has to call this with true, or
    // they stay hidden.
    const auto showWindows = [&](bool show) {
        if (hideWindows) showRootWindow(slide, show);
    };
    showWindows(false);
    // Without the wait the copy could still contain the windows that were just told to hide.
    if (hideWindows) capture.waitForHiddenWindows();
    KpSlideCache& cache = slide.cache();
    // The old picture and path go before the copy is made, so a failed copy leaves the slide with
    // neither.
    cache.DropBackgroundPicture();
    slide.SetBackgroundFileValue(QString());
    QImage screen = capture.grabPrimaryScreen();
    if (screen.isNull()) {
        qCWarning(lcSlideSetup) << "the screen could not be copied";
        showWindows(true);
        return false;
    }
    const QString lower = ext.toLower();
    // "JPG" and "jpeg" both select "jpeg", and "PNG" selects "png". The file name keeps the
    // extension as it was given.
    const QByteArray format = (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) ? "jpeg"
                                                                                               : lower.toLatin1();
    QString target = path;
    if (target.isEmpty()) {
        const QString folder = MediaFolder(slide);
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            qCWarning(lcSlideSetup) << "no media folder for the screen picture:" << folder;
            // With no folder the slide still gets the picture in memory, though the result is
            // false.
            cache.SetBackgroundPicture(screen);
            showWindows(true);
            return false;
        }
        target = QDir(folder).filePath(QString::number(KpHelperSystem::GetTimeNanoseconds()) + QLatin1Char('.') + ext);
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile out(target);
    bool saved = out.open(QIODevice::WriteOnly);
    if (saved) {
        QImageWriter writer(&out, format);
        // JPEG has no alpha channel, hence the conversion to RGB32.
        saved = writer.write(format == "jpeg" ? screen.convertToFormat(QImage::Format_RGB32) : screen) && out.commit();
        if (!saved) qCWarning(lcSlideSetup) << "screen picture not written to" << target << ":" << writer.errorString();
    } else {
        qCWarning(lcSlideSetup) << "screen picture not written to" << target << ":" << out.errorString();
    }
    // The path is stored only for a written file, while the picture below is set either way. False
    // can therefore mean a background that lives in memory only.
    if (saved) slide.SetBackgroundFileValue(target);
    const QSize size = CKpSlide::ScreenSize();
    // With the canvas at (300, 200) on the screen the picture starts at (-300, -200), so the pixel
    // under the canvas corner lands on (0, 0).
    const QPointF origin = windowRelative ? QPointF(-canvasOrigin.x(), -canvasOrigin.y()) : QPointF(0, 0);
    cache.SetBackgroundPicture(screen);
    cache.SetPlacement(QRectF(origin, QSizeF(size.width(), size.height())));
    showWindows(true);
    return saved;
}

bool SlideParameter(CKpSlide& slide, const QString& name, KpVariant* value) {
    QRectF r;
    if (name == QLatin1String("EditMode-SlideSize")) r = slide.slideRect();
    else if (name == QLatin1String("ShowMode-SlideSize")) r = slide.showModeRect();
    else if (name == QLatin1String("ScrollRange")) r = CKpScrollRange(800, 600).Compute(&slide);
    else return false;
    // A null value just asks whether the name is known. A coordinate of 12.5 is returned as
    // "12.500000".
    if (value)
        *value = KpVariant(QList<KpVariant>{KpVariant(QString::asprintf("%f", r.x())),
                                            KpVariant(QString::asprintf("%f", r.y())),
                                            KpVariant(QString::asprintf("%f", r.width())),
                                            KpVariant(QString::asprintf("%f", r.height()))});
    return true;
}

} // namespace kp::paint

namespace {
// Accepts null, so the next page can be tested without a check of its own.
bool liveDesktopPage(const CKpSlide* s) {
    return s && s->seeThrough() && !s->pptPage() && !s->annotation();
}
} // namespace

void CKpSlide::FreezeTransparentSlide(CKpSlide* next, const QPoint& canvasOrigin) {
    if (liveDesktopPage(this)) {
        // The page shows the desktop picture taken as it was made, its items
        // drawn over that picture in the page's own coordinates. Leaving it
        // keeps both as the teacher saw them: the desktop is not copied again
        // (by now other windows, clocks or dialogs may stand on it) and no
        // item moves, so the page reopens from its file exactly so.
        if (!cache().BackgroundPicture()) {
            // Borrowed only when the next page is a live desktop page too; any other background
            // would not be the desktop.
            const QImage* nextPicture = liveDesktopPage(next) ? next->cache().BackgroundPicture() : nullptr;
            if (nextPicture) {
                // No picture of its own: the desktop under it is the one the next page shows.
                QImage copy = *nextPicture;
                // A path the page already has is written again; a clock name is made only when
                // there is none.
                QString target = m_backgroundFile;
                const QString folder = kp::paint::MediaFolder(*this);
                if (target.isEmpty() && !folder.isEmpty() && QDir().mkpath(folder))
                    target = QDir(folder).filePath(QString::number(KpHelperSystem::GetTimeNanoseconds()) +
                                                   QStringLiteral(".png"));
                if (!target.isEmpty()) {
                    QSaveFile out(target);
                    if (out.open(QIODevice::WriteOnly) && QImageWriter(&out, "png").write(copy) && out.commit())
                        m_backgroundFile = target;
                    else
                        qCWarning(lcSlideSetup) << "frozen page picture not written to" << target;
                }
                cache().SetBackgroundPicture(copy);
                // Sharing the placement keeps the copied desktop at the same position as on the
                // next page.
                cache().SetPlacement(next->cache().placement());
            } else {
                // Placed from the screen's corner, as a stored screen page is read back.
                kp::paint::CaptureScreenAsBackground(*this, QStringLiteral("png"), QString(), false, QPoint());
            }
        }
        m_xOffset = m_yOffset = 0;
        m_xRate = m_yRate = 1;
        m_slideMatrix.reset();
        m_type = QStringLiteral("Screen");
        m_color = 0xFFFFFFFFu;
        cache().ItemsMoved();
        const QSize screen = ScreenSize();
        m_needUpdate = VARIANT_TRUE;
        // Redrawn only if a cache image exists, and after the resets above so that it shows the
        // new state.
        if (cache().cacheImage()) cache().UpdateCache(QRectF(0, 0, screen.width(), screen.height()));
        VARIANT_BOOL rangeBuild = 0;
        if (m_presentation) m_presentation->IsBuildOptionSet(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), &rangeBuild);
        // With this option set the page also takes a new screen picture and its items are moved by
        // the canvas origin.
        if (rangeBuild) ConvertToScreenSlide(canvasOrigin);
    }
    // Runs for every kind of page, not just the see-through ones.
    if (m_items)
        for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) item->put_StateType(StateType(0));
}

// Clears offset, scale and matrix so that items are drawn unscaled and unshifted. It changes
// fields only; the caller has to refresh the cache afterwards.
void CKpSlide::BecomeScreenPage() {
    m_xOffset = m_yOffset = 0;
    m_xRate = m_yRate = 1;
    m_slideMatrix.reset();
    m_type = QStringLiteral("Screen");
    m_color = 0xFFFFFFFFu;
    m_pptPage = false;
}

void CKpSlide::ConvertToScreenSlide(const QPoint& canvasOrigin) {
    // The windows stay shown: the page becomes the screen as it is now.
    kp::paint::CaptureScreenAsBackground(*this, QStringLiteral("png"), m_backgroundFile, true, canvasOrigin, false);
    BecomeScreenPage();
    if (m_items)
        for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) {
            // An item at (10, 20) on a canvas at (300, 200) moves to (310, 220). Items without
            // IKpTransform stay where they are.
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item))
                t->Translate(float(canvasOrigin.x()), float(canvasOrigin.y()), 1);
            item->put_StateType(StateType(0));
        }
    const QSize screen = ScreenSize();
    // The capture placed the picture at minus the canvas origin. Moving it to (0, 0) shifts it by
    // the same amount as the items, so they keep their place over it.
    cache().SetPlacement(QRectF(0, 0, screen.width(), screen.height()));
    cache().ItemsMoved();
    m_needUpdate = VARIANT_TRUE;
    if (cache().cacheImage()) cache().UpdateCache(QRectF(0, 0, screen.width(), screen.height()));
}
