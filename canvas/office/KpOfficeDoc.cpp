/*
 * Ties the canvas to an office program: it keeps the annotation pages in step with a running slide
 * show and puts ink, as pictures, into the document or show below. Probing the desktop yields
 * m_showWindow, and the follow timer and the step calls then read the show's position through the
 * bridge. m_positions, ordered by position, binds a show position to the net id of the page
 * written over it, and decides whether a move shows an existing page or adds one. Leaving the show
 * optionally embeds the ink, turns the bound pages into ordinary screen pages and clears that
 * state. Independently, DocEmbed saves the active page's ink as a picture and inserts it into the
 * office window under the ink's centre.
 */
#include "canvas/office/KpOfficeDoc.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/office/KpOfficePlacement.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "canvas/paint/KpSlideSetup.h"
#include "helpers/KpHelperSystem.h"
#include "platform/win/KpKnownFolders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcOffice, "kp.office.doc")

using kp::office::DesktopWindow;
using kp::office::OfficeKind;

// A null slide counts as not transparent, so callers can pass activeSlide() unchecked.
bool transparent(const CKpSlide* s) { return s && s->seeThrough(); }

// The probe points down the canvas's diagonal, one per 100 px row from 10 px
// below the top. The point of row y is (left + (y - top), y), so a canvas
// lower on the screen is probed along its own diagonal.
template <typename Visit> void probeDiagonal(const QRect& canvas, Visit visit) {
    // The visitor returns false to end the walk. A canvas 1080 px high at the origin gives eleven
    // points, (10, 10) to (1010, 1010); one 10 px high or less gives none.
    for (int y = canvas.top() + 10; y < canvas.top() + canvas.height(); y += 100)
        if (!visit(QPoint(canvas.left() + (y - canvas.top()), y))) return;
}

// The centre of a rectangle whose right and bottom edges lie outside it, in
// integer division.
QPoint centreOf(const QRect& r) {
    // Built from left plus width because QRect::right() is one pixel short of that edge. Left 10
    // and width 5 give (10 + 10 + 5) / 2 = 12.
    return QPoint((r.left() + r.left() + r.width()) / 2, (r.top() + r.top() + r.height()) / 2);
}

// Only the size is compared, and exactly: one pixel less and the window is not taken for a
// full-screen show.
bool fullScreen(const DesktopWindow& w) { return w.rect.size() == CKpSlide::ScreenSize(); }
} // namespace

CKpOfficeDoc::CKpOfficeDoc() = default;

CKpOfficeDoc::~CKpOfficeDoc() {
    // The timeout handler holds a plain pointer to this object, so no tick may come once
    // destruction has begun.
    if (m_follow) m_follow->stop();
}

// The backend is made on first use and then kept, so an attachment made by one call is still there
// for the next. A bridge already held is used as it is.
kp::office::KpOfficeBridge& CKpOfficeDoc::bridge() {
    if (!m_bridge) m_bridge = kp::office::DefaultOfficeBridge();
    return *m_bridge;
}

kp::office::KpOfficeWindows& CKpOfficeDoc::windows() { return m_windows ? *m_windows : kp::office::DesktopOfficeWindows(); }

CKpSlide* CKpOfficeDoc::activeSlide() const {
    return m_presentation && m_presentation->slides() ? m_presentation->slides()->activeSlide() : nullptr;
}

QPoint CKpOfficeDoc::canvasOrigin() const { return m_presentation ? m_presentation->canvasOrigin() : QPoint(); }

// Turns page coordinates of ink into a screen rectangle in pixels. The result depends on the
// page's picture and placement, so it has to be asked for before turnIntoScreenSlide() drops them.
QRect CKpOfficeDoc::screenRectOfInk(CKpSlide* page, const QRectF& bounds) const {
    // A page with a picture of the screen under it (the desktop it was made
    // over, or the show's slide as the show has it) was written on that
    // picture: the ink goes where the picture shows the screen. Without one
    // the canvas lets the desktop show through, and the ink stands where the
    // canvas's view (its zoom and scroll) shows it.
    const QRectF placed = page ? page->cache().placement() : QRectF();
    // An empty placement gives no scale to map with, so such a page is handled like one without a
    // picture.
    if (page && page->cache().BackgroundPicture() && placed.width() > 0 && placed.height() > 0)
        return kp::office::ScreenRectOfItems(bounds, kp::office::PagePictureToScreen(placed, CKpSlide::ScreenSize()));
    if (!m_presentation) return kp::office::ScreenRectOfItems(bounds, QPoint());
    // The two corners are mapped on their own and the rectangle normalized, so width and height
    // stay positive whichever way round the corners come out.
    const QPointF a = m_presentation->pageToScreen(bounds.topLeft()), b = m_presentation->pageToScreen(bounds.bottomRight());
    return kp::office::ScreenRectOfItems(QRectF(a, b).normalized(), QPoint());
}

// The m_canvasRect hook wins when set; otherwise the canvas is taken as one screen in size,
// starting at the canvas origin.
QRect CKpOfficeDoc::canvasRect() const {
    if (m_canvasRect) return m_canvasRect();
    return QRect(canvasOrigin(), CKpSlide::ScreenSize());
}

// Pictures go into an "Office" folder below the presentation's data folder, or below the temporary
// folder when that is empty. The folder is made on every call, so callers need not prepare it.
QString CKpOfficeDoc::workingFolder() const {
    QString folder = m_presentation ? m_presentation->dataFolder() : QString();
    if (folder.isEmpty()) folder = kp::win::knownFolder(kp::win::KnownFolder::Temp);
    folder = QDir(folder).filePath(QStringLiteral("Office"));
    QDir().mkpath(folder);
    return folder;
}

// The time in nanoseconds keeps successive pictures from overwriting each other: a time of 123
// gives PPT_123.png, or PPT_123._EMBED.png when `embedded` is set.
QString CKpOfficeDoc::pictureName(bool embedded) const {
    const QString t = QString::number(qint64(KpHelperSystem::GetTimeNanoseconds()));
    return QDir(workingFolder())
        .filePath(QStringLiteral("PPT_") + t + (embedded ? QStringLiteral("._EMBED.png") : QStringLiteral(".png")));
}

// The hook gets a plain yes or no along with m_showWindow as it is at that moment, so the window
// has to be set before this call and cleared after it.
void CKpOfficeDoc::applyMouseMode(LONG mode) {
    if (m_inputMode) m_inputMode(mode != 0, m_showWindow);
}

// --- the mode switch ------------------------------------------------------------

HRESULT CKpOfficeDoc::PutMouseMode(LONG mouseMode) {
    // Besides going to the hook, the stored value steers FollowTick(), which follows the show's
    // position only while it is nonzero.
    m_mouseMode = mouseMode;
    applyMouseMode(mouseMode);
    return S_OK;
}

HRESULT CKpOfficeDoc::GetMouseMode(LONG* mouseMode) {
    if (!mouseMode) return E_POINTER;
    *mouseMode = m_mouseMode;
    return S_OK;
}

// --- finding the office windows -------------------------------------------------------

bool CKpOfficeDoc::FindShowWindow() {
    // Walks the whole diagonal, and the last office window met decides: Writer, Calc or a smaller
    // Impress window undoes an earlier find, while windows of other programs leave it alone. An
    // annotation page has no show, so its window is forgotten.
    CKpSlide* slide = activeSlide();
    if (!slide) return false;
    if (slide->annotation()) {
        // The hook is told about the old window before its id is cleared in the next step.
        if (m_showWindow && m_inputMode) m_inputMode(true, m_showWindow);
        m_showWindow = 0;
        return false;
    }
    bool found = false;
    probeDiagonal(canvasRect(), [&](const QPoint& p) {
        const DesktopWindow w = windows().windowAt(p);
        // A point with no window under it ends the walk; what was found up to there stands.
        if (!w) return false;
        const OfficeKind kind = kp::office::KindOfWindowClass(w.windowClass);
        if (kind == OfficeKind::Writer || kind == OfficeKind::Calc) found = false;
        if (kind == OfficeKind::Impress) {
            found = false;
            if (fullScreen(w)) {
                m_showWindow = w.id;
                found = true;
            }
        }
        return true;
    });
    return found;
}

// Reports 1 in `show` when an office window lies under a visible, see-through page. Unlike
// FindShowWindow(), the first office window down the diagonal settles the answer.
HRESULT CKpOfficeDoc::OfficeToolbarShow(int32_t* type, LONG* show) {
    if (!show) return E_POINTER;
    *show = 0;
    // With the canvas hidden the hook is switched to true with window 0, and `show` stays 0.
    if (!canvasVisible()) {
        if (m_inputMode) m_inputMode(true, 0);
        return S_OK;
    }
    if (!transparent(activeSlide())) return S_OK;
    probeDiagonal(canvasRect(), [&](const QPoint& p) {
        const DesktopWindow w = windows().windowAt(p);
        if (!w) return false;
        switch (kp::office::KindOfWindowClass(w.windowClass)) {
        case OfficeKind::Writer:
        case OfficeKind::Calc:
            *show = 1;
            return false;
        case OfficeKind::Impress:
            // Cleared first, so an Impress window smaller than the screen (its edit window) still
            // reports 1 in `show` but leaves no show window behind.
            m_showWindow = 0;
            if (fullScreen(w)) {
                m_showWindow = w.id;
                // The mode may have been chosen before this window was known, so it is handed to
                // the hook again together with the window.
                applyMouseMode(m_mouseMode);
            }
            *show = 1;
            return false;
        default: return true;
        }
    });
    // Without a show window the caller's `type` is left untouched.
    if (m_showWindow && type) *type = 3;
    return S_OK;
}

// --- the slide show -----------------------------------------------------------------

bool CKpOfficeDoc::attachImpress() { return bridge().attach(OfficeKind::Impress, &m_impressVersion); }

int CKpOfficeDoc::readShowPosition() {
    int position = 0, count = -1;
    bridge().showState(&position, &count);
    if (position > 0 || m_positionStuck) {
        if (position > 0) m_positionStuck = false;
        return position;
    }
    // A show that is starting answers 0 for a moment: asked again, 50 ms
    // apart. One that stays at 0 is taken as it is, and is not waited for
    // again (each tick would hold the frame) until it answers a position.
    QDeadlineTimer deadline(positionWaitMs);
    // Sleeps on the calling thread. With positionWaitMs at 200 the show is asked about four more
    // times. "No show" also reads as 0, so it costs the same wait once.
    while (position == 0 && !deadline.hasExpired()) {
        QThread::msleep(50);
        bridge().showState(&position, &count);
    }
    if (position == 0) {
        m_positionStuck = true;
        qCInfo(lcOffice) << "the show answers no position; taken as 0";
    }
    return position;
}

// A single reading without the wait of readShowPosition(). Either pointer may be null, and a
// failed attach gives 0 and -1.
void CKpOfficeDoc::ShowPositionAndCount(int* position, int* count) {
    int p = 0, c = -1;
    if (attachImpress()) bridge().showState(&p, &c);
    if (position) *position = p;
    if (count) *count = c;
}

// The map is keyed by position, so the id is searched for in order. 0 can mean "not bound" because
// show positions start at 1.
int CKpOfficeDoc::PositionOfSlide(uint64_t netId) const {
    for (const auto& [position, id] : m_positions)
        if (id == netId) return position;
    return 0;
}

// 0 means that no page is bound; callers test the result as a condition.
uint64_t CKpOfficeDoc::SlideOfPosition(int position) const {
    const auto it = m_positions.find(position);
    return it == m_positions.end() ? 0 : it->second;
}

// Asking for the position already held costs no call to the office. m_current takes what the show
// reports afterwards, not the number asked for, and stays as it was when the jump fails.
void CKpOfficeDoc::GotoShowPosition(int position) {
    if (position <= 0 || position == m_current || !attachImpress()) return;
    if (bridge().showGoto(position)) m_current = readShowPosition();
}

void CKpOfficeDoc::step(bool next, bool* pastEnd) {
    if (!attachImpress()) return;
    int position = 0, count = -1;
    bridge().showState(&position, &count);
    if (count < 0) {
        // No show to be had reads as position 0 of count -1: past its end.
        if (next && pastEnd) *pastEnd = true;
        return;
    }
    // Read from the show rather than taken from m_current, so moves made in the show itself since
    // the last call are counted.
    m_previous = readShowPosition();
    if (!next) {
        bridge().showPrevious();
        m_current = readShowPosition();
    } else if (m_previous == count) {
        // The last slide: the show goes on to its end screen.
        m_current = m_previous;
        // In a show of five slides, "next" at 5 brings up the end screen at 6 while m_current
        // stays 5. followMove() then sees no move and adds no page for the end screen.
        bridge().showNext();
    } else if (m_previous == count + 1) {
        // Already on the end screen (6 of 5): the show is not stepped again, and the caller learns
        // that it is over.
        if (pastEnd) *pastEnd = true;
        return;
    } else {
        bridge().showNext();
        m_current = readShowPosition();
    }
    followMove();
    // The show window is not brought forward: the show is driven through
    // the office itself, and a focused full-screen window is lifted over the
    // see-through canvas by the window manager.
}

HRESULT CKpOfficeDoc::ShowPptPrevious() {
    // With the mode at 0 a follow tick that arrives during the step leaves the position alone, so
    // the move is not handled twice. Only the member changes; the input hook is not called, and
    // the old mode comes back afterwards.
    const LONG mode = m_mouseMode;
    m_mouseMode = 0;
    step(false, nullptr);
    m_mouseMode = mode;
    return S_OK;
}

HRESULT CKpOfficeDoc::ShowPptNext() {
    const LONG mode = m_mouseMode;
    m_mouseMode = 0;
    bool pastEnd = false;
    step(true, &pastEnd);
    m_mouseMode = mode;
    // S_FALSE means that the end screen was already up or that no show could be had. The step from
    // the last slide to the end screen still answers S_OK.
    return pastEnd ? S_FALSE : S_OK;
}

// Writes one show slide as a PNG in the screen's proportions, with black bars where the slide is
// narrower or flatter. The width comes from the slide rectangle of `sizeOf`, or from the screen
// when that is null or empty.
bool CKpOfficeDoc::exportShowSlide(const QString& path, CKpSlide* sizeOf, int position) {
    int width = 0, height = 0;
    if (sizeOf) {
        const QRectF r = sizeOf->slideRect();
        width = int(r.width());
        height = int(r.height());
    }
    if (width <= 0 || height <= 0) {
        const QSize screen = CKpSlide::ScreenSize();
        width = screen.width();
        height = screen.height();
    }
    int count = -1;
    bridge().showState(nullptr, &count);
    // Refuses the end screen, which lies at count + 1, as well as position 0. Without a show the
    // count stays -1, so every position is refused.
    if (count < position || position < 1) return false;
    // The page places its picture of the show over the screen, as a copy of
    // the screen would lie: the slide keeps its proportions inside it, so
    // ink written before the picture came still marks the same place.
    QSizeF slide;
    // Without the slide's size no bars can be worked out, so the office draws straight into the
    // full width and height.
    if (!bridge().slideSize(&slide) || !(slide.width() > 0) || !(slide.height() > 0)) {
        const bool ok = bridge().exportSlide(position, path, width, height);
        if (!ok) qCWarning(lcOffice) << "show slide" << position << "not exported to" << path;
        return ok;
    }
    // The picture has the screen's proportions (the page stretches it over
    // the screen), whatever the page's own size.
    const QSize screen = CKpSlide::ScreenSize();
    // On a 1920 x 1080 screen a page 1000 wide gives 562.5, rounded to a height of 563; the floor
    // of 1 keeps the image from being empty.
    if (screen.width() > 0 && screen.height() > 0) height = std::max(1, int(std::lround(double(width) * screen.height() / screen.width())));
    // A slide of 28000 x 21000 in 1920 x 1080 becomes 1440 x 1080, which leaves a bar of (1920 -
    // 1440) / 2 = 240 px on each side.
    const QSize fitted = slide.scaled(QSizeF(width, height), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    // The bare slide goes into a side file next to the target. It is removed as soon as it has
    // been loaded, also when the export failed.
    const QString alone = path + QStringLiteral(".slide.png");
    const bool exported = bridge().exportSlide(position, alone, fitted.width(), fitted.height());
    const QImage picture = exported ? kp::paint::LoadPictureFile(alone) : QImage();
    QFile::remove(alone);
    if (picture.isNull()) {
        qCWarning(lcOffice) << "show slide" << position << "not exported to" << path;
        return false;
    }
    QImage shown(width, height, QImage::Format_RGB32);
    shown.fill(Qt::black);
    {
        // The block ends the painter before the image is saved below.
        QPainter g(&shown);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        g.drawImage(QRect(QPoint((width - fitted.width()) / 2, (height - fitted.height()) / 2), fitted), picture);
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier picture at
    // that path intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !shown.save(&out, "png") || !out.commit()) {
        qCWarning(lcOffice) << "show slide" << position << "not written to" << path;
        return false;
    }
    return true;
}

// Makes a page for m_current with the show's slide as its picture, and binds it. Callers come here
// only when that position has no page yet.
void CKpOfficeDoc::addAnnotationSlide(const QString& file) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return;
    exportShowSlide(file, activeSlide(), m_current);
    // The new slide goes right after the slide of the nearest lower bound
    // position, so the annotation slides keep the order of the show.
    auto indexOf = [&](uint64_t netId, int* index) { return slides->FindSlideByNetID(netId, index) != nullptr; };
    // The first bound position above m_current. With 1 and 3 bound and m_current at 2 this is 3,
    // its predecessor is 1, and the page of 1 becomes active so that the new one follows it.
    const auto greater = m_positions.upper_bound(m_current);
    int index = 0;
    if (greater != m_positions.end()) {
        bool placed = false;
        if (greater != m_positions.begin() && indexOf(std::prev(greater)->second, &index)) {
            slides->SetActiveIndex(index);
            placed = true;
        }
        if (!placed) {
            int at = 0;
            indexOf(greater->second, &at);
            // No page of a lower position could be used, so the one in front of the higher
            // position's page is made active: index 4 gives 3, and index 0 gives -1.
            slides->SetActiveIndex(at < 1 ? -1 : at - 1);
        }
    } else if (!m_positions.empty()) {
        // Every bound position is at or below m_current here, so the page of the highest one comes
        // before the new page.
        if (indexOf(m_positions.rbegin()->second, &index)) slides->SetActiveIndex(index);
    } else {
        // Nothing is bound yet: the new page goes behind the last visible one, and an empty list
        // gives -1.
        slides->SetActiveIndex(int(slides->visible().size()) - 1);
    }
    // Added with index -1, so the active index set above decides the place. On failure nothing is
    // bound, and a later move can try again.
    if (FAILED(slides->AddSlide(-1, QStringLiteral("Transparent_PPT"), 0xFFFFFFFFu, file, nullptr))) {
        qCWarning(lcOffice) << "no annotation slide for show position" << m_current;
        return;
    }
    CKpSlide* added = slides->activeSlide();
    if (!added) return;
    added->SetPptPage(true);
    m_positions.emplace(m_current, added->netId());
}

// Brings the canvas to the page of the show's new position after a step. An unchanged position,
// such as "previous" on the first slide, does nothing.
void CKpOfficeDoc::followMove() {
    if (m_current == m_previous) return;
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return;
    if (const uint64_t bound = SlideOfPosition(m_current)) {
        int index = 0;
        // If the bound page is no longer among the slides, none is added here; FollowTick()
        // removes the stale binding first.
        if (slides->FindSlideByNetID(bound, &index)) slides->ShowSlideByIndex(index);
        return;
    }
    addAnnotationSlide(pictureName(true));
}

// The timer is made once and reused. Starting it while it runs changes nothing, so the current
// interval is not begun anew.
void CKpOfficeDoc::StartFollowTimer() {
    if (!m_follow) {
        m_follow = std::make_unique<QTimer>();
        m_follow->setInterval(500);
        QObject::connect(m_follow.get(), &QTimer::timeout, [this] { FollowTick(); });
    }
    if (!m_follow->isActive()) m_follow->start();
}

bool CKpOfficeDoc::followTimerRunning() const { return m_follow && m_follow->isActive(); }

// Forgets the show without touching the pages or the input hook; leaveShow() is the call that also
// turns the pages and resets the mode.
void CKpOfficeDoc::ResetShowState() {
    if (m_follow) m_follow->stop();
    m_positions.clear();
    m_showWindow = 0;
}

// Moves a visible slide next to `anchor`: behind it, or in front of it with `before`. The caller
// has to make sure that m_presentation and its slides exist.
void CKpOfficeDoc::moveSlideAfter(CKpSlide* slide, CKpSlide* anchor, bool before) {
    CKpSlides* slides = m_presentation->slides();
    int from = 0, at = 0;
    if (!slide || !anchor || slide == anchor || !slides->FindSlideByNetID(slide->netId(), &from)) return;
    // Taken out first, so that the anchor's index is counted without it. Moving A behind C in A B
    // C D: C drops from 2 to 1, A goes in at 2, and the order is B C A D.
    slides->RemoveVisibleAt(from);
    if (!slides->FindSlideByNetID(anchor->netId(), &at)) {
        // The anchor is not in the list, so the slide goes back to where it was.
        slides->InsertVisible(slide, from);
        return;
    }
    const int to = before ? at : at + 1;
    slides->InsertVisible(slide, to);
    if (slides->activeSlide() == slide) slides->SetActiveIndex(to);
}

// One round of the timer: drop bindings of missing pages, bind the first page of a show, follow
// the position, and leave once the show window is gone. The order matters, since later steps look
// pages up through the bindings cleaned first.
void CKpOfficeDoc::FollowTick() {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return;
    // Bound slides the teacher deleted drop out.
    if (slides->visible().empty()) {
        m_positions.clear();
        m_firstCapture = true;
    } else {
        for (auto it = m_positions.begin(); it != m_positions.end();)
            it = slides->FindSlideByNetID(it->second) ? std::next(it) : m_positions.erase(it);
    }
    CKpSlide* active = slides->activeSlide();
    if (!active) return;
    // With no binding left, the next see-through page over the show is captured as a first page
    // again.
    if (m_positions.empty()) m_firstCapture = true;
    if (m_firstCapture && m_showWindow && transparent(active) && attachImpress()) {
        m_firstCapture = false;
        active->SetPptPage(true);
        // Both positions are set alike, so the capture itself does not count as a move.
        m_previous = m_current = readShowPosition();
        m_positions.emplace(m_previous, active->netId());
        const QString file = pictureName(false);
        if (exportShowSlide(file, active, m_previous)) {
            // The page keeps the type of a page over the show; its picture
            // is the show's slide.
            active->SetSlideType(QStringLiteral("Normal"));
            active->SetBackgroundFile(file);
            active->SetSlideType(QStringLiteral("Transparent_PPT"));
        }
        // The page goes behind that of the next lower bound position, else in front of that of the
        // next higher one. As the only binding it stays where it is.
        const auto self = m_positions.find(m_previous);
        if (self != m_positions.begin() && self != m_positions.end())
            moveSlideAfter(active, slides->FindSlideByNetID(std::prev(self)->second), false);
        else if (m_positions.size() > 1 && self != m_positions.end() && std::next(self) != m_positions.end())
            moveSlideAfter(active, slides->FindSlideByNetID(std::next(self)->second), true);
        m_presentation->NotifyThumbnailBoard(QStringLiteral("Refresh"), 0);
    }
    if (m_mouseMode && m_showWindow && transparent(active)) {
        if (!windows().isWindow(m_showWindow)) {
            leaveShow(false);
            // leaveShow() has cleared the bindings and the window, so nothing below may run on
            // this tick.
            return;
        }
        int position = 0, count = -1;
        if (attachImpress()) {
            position = readShowPosition();
            bridge().showState(nullptr, &count);
        }
        // Keeps the end screen from getting a page of its own. A failed attach leaves 0 and -1,
        // where 0 equals -1 + 1, so it is passed over as well.
        if (position != count + 1 && position > 0) {
            m_previous = m_current;
            m_current = position;
            if (const uint64_t bound = SlideOfPosition(position)) {
                int index = 0;
                // A page that is already active is not shown again, which would otherwise happen
                // on every tick.
                if (bound != active->netId() && slides->FindSlideByNetID(bound, &index)) slides->ShowSlideByIndex(index);
            } else {
                addAnnotationSlide(pictureName(false));
            }
        }
    }
    // Catches a show that closed while the mode was 0 or the active page was not see-through, when
    // the block above is not entered.
    if (m_showWindow && !windows().isWindow(m_showWindow)) leaveShow(false);
}

// Puts one page's ink on its slide in the deck. The window under the ink's centre supplies the
// rectangle that is mapped to the slide, so the show still has to be on the screen; a windowed
// show is left alone.
void CKpOfficeDoc::embedIntoShowSlide(const QRect& rect, const QString& file, int position) {
    const QPoint centre = centreOf(rect);
    const DesktopWindow w = windows().windowAt(centre);
    if (!w || !attachImpress()) return;
    bool windowed = false;
    if (!bridge().windowedShow(&windowed) || windowed || position == -1) return;
    QSizeF size;
    if (!bridge().slideSize(&size)) return;
    if (!bridge().addPicture(position, file, kp::office::ShowSlideRect(rect, w.rect, size)))
        qCWarning(lcOffice) << "the ink of show slide" << position << "was not put into the deck";
}

// Gives up the show's picture and lets the page cover the whole screen. The closing invalidation
// spans the screen too, so that no part of the old picture stays in the cache.
void CKpOfficeDoc::turnIntoScreenSlide(CKpSlide* slide) {
    const QSize screen = CKpSlide::ScreenSize();
    slide->BecomeScreenPage();
    slide->SetDisplayType(DisplayStretchWhole);
    slide->cache().DropBackgroundPicture();
    slide->cache().SetPlacement(QRectF(0, 0, screen.width(), screen.height()));
    if (m_presentation->isProjecting()) slide->ConvertToScreenSlide(canvasOrigin());
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    slide->cache().InvalidateSlideRect(QRectF(0, 0, screen.width(), screen.height()), true);
}

// Ends the canvas's side of the show. The reset at the end also runs without a presentation or
// bindings; the office's show itself is ended by PptEnd().
void CKpOfficeDoc::leaveShow(bool embed) {
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (slides && !m_positions.empty()) {
        auto find = [&](uint64_t netId) { return slides->FindOwnedSlideByNetID(netId); };
        // Embedding comes before the pages are turned, because turning drops the picture and
        // placement from which screenRectOfInk() works out where the ink stands.
        if (embed) {
            for (const auto& [position, netId] : m_positions) {
                CKpSlide* slide = find(netId);
                if (!slide) continue;
                // Named by the low 32 bits of the net id in decimal: 0x100000005 gives 5.png.
                const QString file =
                    QDir(workingFolder()).filePath(QString::number(uint32_t(netId & 0xFFFFFFFFu)) + QStringLiteral(".png"));
                QRectF bounds;
                if (!slide->cache().SaveItemsImage(&bounds, file)) continue;
                embedIntoShowSlide(screenRectOfInk(slide, bounds), file, position);
            }
        }
        for (const auto& [position, netId] : m_positions) {
            CKpSlide* slide = find(netId);
            if (!slide) continue;
            // While projecting, pages marked as show pages or without a type are turned; otherwise
            // the type decides, as "Transparent_PPT" does.
            const bool turn = m_presentation->isProjecting() ? (slide->pptPage() || slide->type().isEmpty())
                                                             : slide->type().contains(QLatin1String("Transparent"));
            if (turn) turnIntoScreenSlide(slide);
        }
    }
    m_positions.clear();
    m_firstCapture = true;
    m_mouseMode = 0;
    // Called before m_showWindow is cleared, so the hook still learns which window to set back.
    applyMouseMode(0);
    m_showWindow = 0;
    if (m_presentation) {
        m_presentation->NotifyThumbnailBoard(QStringLiteral("Refresh"), 0);
        m_presentation->RepaintRect(0, 0, 0, 0, VARIANT_FALSE);
    }
}

// The timer stops first, so that no tick works on the bindings while they are being dissolved. The
// calling thread then sleeps for endWaitMs if that is positive.
HRESULT CKpOfficeDoc::PptEnd(LONG embed) {
    if (m_follow) m_follow->stop();
    if (endWaitMs > 0) QThread::msleep(uint32_t(endWaitMs));
    // With embedding the show has to outlast leaveShow(), which needs its window and state to
    // place the ink; without it the show can end first.
    if (embed) {
        leaveShow(true);
        if (attachImpress()) bridge().showEnd();
    } else {
        if (attachImpress()) bridge().showEnd();
        leaveShow(false);
    }
    return S_OK;
}

// --- the ink into the document under it ----------------------------------------------

void CKpOfficeDoc::ensureMask() {
    // A widget needs a QApplication. Under a plain core application no mask is made, and
    // showMask() then does nothing.
    if (m_mask || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The mask takes no focus, so showing it leaves the focus where it was. It has no size until
    // showMask() gives it one.
    m_mask = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus);
    m_mask->setObjectName(QStringLiteral("KpProxyMaskWnd"));
    m_mask->setAttribute(Qt::WA_ShowWithoutActivating);
    m_mask->setWindowOpacity(0.01);
    m_mask->setGeometry(0, 0, 0, 0);
}

void CKpOfficeDoc::showMask(bool show) {
    if (!m_mask) return;
    if (show) {
        // Covers the root window when its rectangle is known, else the canvas.
        m_mask->setGeometry(m_rootRect ? m_rootRect() : canvasRect());
        m_mask->show();
    } else {
        m_mask->hide();
        m_mask->setGeometry(0, 0, 0, 0);
    }
}

// Prefers the slide of a running full-screen show. A windowed show, the end screen or a refused
// picture leads on to the edit view instead.
bool CKpOfficeDoc::insertIntoImpress(const QRect& rect, const QString& file, const DesktopWindow& window) {
    if (!attachImpress()) return false;
    bool windowed = false;
    int position = 0, count = -1;
    if (bridge().windowedShow(&windowed) && !windowed && bridge().showState(&position, &count) && position >= 1 &&
        position <= count) {
        QSizeF size;
        if (bridge().slideSize(&size) &&
            bridge().addPicture(position, file, kp::office::ShowSlideRect(rect, window.rect, size)))
            return true;
    }
    // The edit view: its visible area and zoom place the picture on its slide.
    return insertIntoView(OfficeKind::Impress, rect, file, window);
}

// Attaches to the document of that kind, reads its view and places the picture from the window's
// corner, the visible area's corner and the zoom. The view is read afresh each time because
// scrolling or zooming would move the target.
bool CKpOfficeDoc::insertIntoView(OfficeKind kind, const QRect& rect, const QString& file, const DesktopWindow& window) {
    float* version = kind == OfficeKind::Writer ? &m_writerVersion
                     : kind == OfficeKind::Calc ? &m_calcVersion
                                                : &m_impressVersion;
    if (!bridge().attach(kind, version)) return false;
    kp::office::OfficeView v;
    if (!bridge().view(&v)) return false;
    // Tested before the mask is shown, so a refused document has nothing to undo.
    if (v.readOnly || v.protectedSheet) {
        qCInfo(lcOffice) << "the document under the ink is" << (v.readOnly ? "read-only" : "a protected sheet")
                         << "; nothing inserted";
        return false;
    }
    // Only Writer and Calc get the mask, shown just around the insertion and hidden again whether
    // or not it succeeded.
    const bool masked = kind != OfficeKind::Impress;
    if (masked) showMask(true);
    const bool ok = bridge().insertPicture(
        file, kp::office::ViewDocumentRect(rect, window.rect.topLeft(), v.visibleArea.topLeft(), v.zoom));
    if (masked) showMask(false);
    return ok;
}

// The window under the ink's centre picks the way in. A refusal by an office document is final;
// only a window of another kind leads to the fallback.
bool CKpOfficeDoc::insertUnder(const QRect& rect, const QString& file, bool fallback) {
    const QPoint centre = centreOf(rect);
    const DesktopWindow w = windows().windowAt(centre);
    if (!w) return false;
    switch (kp::office::KindOfWindowClass(w.windowClass)) {
    case OfficeKind::Writer: return insertIntoView(OfficeKind::Writer, rect, file, w);
    case OfficeKind::Calc: return insertIntoView(OfficeKind::Calc, rect, file, w);
    case OfficeKind::Impress: return insertIntoImpress(rect, file, w);
    default: break;
    }
    if (!fallback) return false;
    // Another program's window lies over the ink: an office frame further
    // down comes up just below the frame window, and the insertion is tried once more.
    const DesktopWindow frame = kp::office::TopOfficeFrame(windows());
    if (!frame) return false;
    windows().raiseBelow(frame.id, m_rootWindow ? m_rootWindow() : 0);
    // Called with `fallback` false, so the search goes at most one level deep, even if another
    // program's window still covers the centre.
    return insertUnder(rect, file, false);
}

// Puts the active page's ink into the document beneath and clears the page on success. The answer
// is S_OK whatever happens, so failures show up only in the log.
HRESULT CKpOfficeDoc::DocEmbed() {
    CKpSlide* slide = activeSlide();
    if (!slide) return S_OK;
    const QString file = QDir(workingFolder()).filePath(QStringLiteral("insert.png"));
    QRectF bounds;
    if (!slide->cache().SaveItemsImage(&bounds, file)) {
        // Bounds with a size mean that there was ink but no file came of it; empty bounds are a
        // page without ink and pass silently.
        if (bounds.width() > 0 && bounds.height() > 0)
            qCWarning(lcOffice) << "the ink picture could not be written to" << file;
        return S_OK;
    }
    const QRect rect = screenRectOfInk(slide, bounds);
    const QSize screen = CKpSlide::ScreenSize();
    // The ink has to touch the screen rectangle starting at (0, 0): on a 1920 px wide screen, ink
    // that begins at x = 2000 is not inserted.
    if (rect.width() <= 0 || rect.height() <= 0 || !rect.intersects(QRect(QPoint(0, 0), screen))) {
        qCInfo(lcOffice) << "the ink at" << rect << "lies on no screen; nothing inserted";
        return S_OK;
    }
    ensureMask();
    // Fired with false before the window lookup and with true after both outcomes; a return added
    // in between would leave it at false.
    m_presentation->Fire(kp::presentation_events::ShowRootWnd, {KpVariant(false)});
    if (insertUnder(rect, file, true)) {
        // The ink is cleared only after the insertion worked, so a refused picture stays on the
        // page. The fresh screen capture, skipped for annotation pages, comes before ShowRootWnd
        // goes back to true.
        slide->SlideClearUp();
        if (!slide->annotation())
            kp::paint::CaptureScreenAsBackground(*slide, QStringLiteral("png"), QString(), false, {}, false);
    } else {
        qCInfo(lcOffice) << "no office document took the ink at" << rect;
    }
    m_presentation->Fire(kp::presentation_events::ShowRootWnd, {KpVariant(true)});
    return S_OK;
}
