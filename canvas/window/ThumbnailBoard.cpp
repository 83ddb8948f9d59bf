/*
 * Shows the slides as a scrollable thumbnail board where a click shows a slide and a long press
 * followed by a drag moves it. A Layout value holds the whole geometry and is rebuilt by Make
 * whenever the size, slide count, page shape or scroll position changes; painting and hit testing
 * read it. Rendered thumbnails are cached per slide and dropped by the presentation's notices. A
 * drag runs from press through timer and moves to release, where the reorder is submitted as a
 * command.
 */
#include "canvas/window/ThumbnailBoard.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/lesson/KpItemEffect.h"
#include "canvas/window/KpSlideKeys.h"
#include "canvas/window/KpSlidePainting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>
#include <cmath>

namespace {
// A press held this long, with the pointer travelling no further than kPressSlack in total, starts
// a reorder.
constexpr int kPressMs = 1000;
constexpr float kPressSlack = 10.0f;
} // namespace

// --- layout -------------------------------------------------------------------

QSize CThumbnailBoard::Layout::ThumbnailSize(QSize screen, std::optional<QSize> page) {
    int w = 150, h = 150;
    // A page size with an empty side is passed over and the screen's shape decides.
    if (page && page->width() > 0 && page->height() > 0) {
        const double p = double(page->width()) / page->height();
        // The width starts at 150 and the height follows the shape. A 600 x 800 page gives a
        // height of 200, which is capped to 150 with width 112. A very flat page of 3000 x 100
        // gives 5, which is raised to 15 with width 450, so the width can pass 150 here.
        h = int(150 / p);
        if (h <= 15) { h = 15; w = int(p * 15); }
        else if (h > 150) { h = 150; w = int(p * 150); }
        return {w, h};
    }
    if (screen.width() <= 0 || screen.height() <= 0) return {w, h};
    const double a = double(screen.width()) / screen.height();
    // A 1920 x 1080 screen gives 150 x 84; a portrait screen is capped at a height of 150 and
    // narrowed instead.
    h = int(w / a);
    if (h <= 0) h = 150;
    else if (h > 150) { h = 150; w = int(a * 150); }
    return {w, h};
}

CThumbnailBoard::Layout CThumbnailBoard::Layout::Make(QSize client, QSize thumbnail, int count, int first) {
    Layout l;
    l.client = client;
    // Sizes of at least 1 keep the divisions here and in Rect away from zero.
    l.width = std::max(1, thumbnail.width());
    l.height = std::max(1, thumbnail.height());
    l.count = std::max(0, count);
    l.columns = std::max(1, client.width() / (l.width + 20));
    l.rows = std::max(1, client.height() / (l.height + 20));
    // The spare width is shared among the columns in use. With client width 1000, thumbnails of
    // 150 and 3 slides, n is 3 and the gap is (1000 - 450) / 4 = 137, so the slides start at x
    // 137, 424 and 711.
    const int n = std::clamp(l.columns, 1, std::max(1, l.count));
    l.gap = std::max(20, (client.width() - n * l.width) / (n + 1));
    // Comes last because ScrollMax reads count and columns. The clamp also pulls the view back
    // when slides have gone.
    l.first = std::clamp(first, 0, l.ScrollMax() * l.columns);
    return l;
}

int CThumbnailBoard::Layout::ScrollMax() const {
    // The number of the last row, counted from 0: with 4 columns, 10 slides give 2, and 12 give 3
    // reduced to 2 because the last row is full.
    int max = count / columns;
    if (count % columns == 0 && max > 0) --max;
    return max;
}

QRect CThumbnailBoard::Layout::Rect(int i) const {
    if (i < first || i >= count) return {};
    const int perRow = std::max(1, client.width() / (width + gap));
    const int row = (i - first) / perRow, column = (i - first) % perRow;
    const int y = (height + 20) * row + 20;
    // An empty rectangle means "not shown" to the callers. A row counts as shown when more than 20
    // of its height is inside: at height 500 with thumbnails 84 high, the fifth row starts at 436
    // and is still drawn, cut off at the bottom.
    if (y + 20 >= client.height()) return {};
    return {(width + gap) * column + gap, y, width, height};
}

int CThumbnailBoard::Layout::SlideAt(QPoint p) const {
    for (int i = first; i < count; ++i)
        if (Rect(i).contains(p)) return i;
    return -1;
}

int CThumbnailBoard::Layout::InsertionAt(QPoint p, QPoint* lineTop) const {
    // Finds the shown thumbnail whose centre is nearest and returns the index before or after it,
    // so the result runs up to count, or is -1 when none is shown. On equal distances the lower
    // index stays.
    int best = -1, bestDistance = 0;
    QPoint centre;
    for (int i = first; i < count; ++i) {
        const QRect r = Rect(i);
        if (r.isEmpty()) continue;
        const QPoint c(r.x() + r.width() / 2, r.y() + r.height() / 2);
        const int d = int(std::hypot(double(p.x() - c.x()), double(p.y() - c.y())));
        if (best < 0 || d < bestDistance) { best = i; bestDistance = d; centre = c; }
    }
    if (best < 0) return -1;
    // The centre itself still counts as the left half: with the centre at x 212, a point at 212
    // inserts before the slide and one at 213 after it.
    if (p.x() - centre.x() < 1) {
        if (lineTop) *lineTop = {centre.x() - width / 2 - 10, centre.y() - height / 2};
        return best;
    }
    if (lineTop) *lineTop = {centre.x() + width / 2 + 10, centre.y() - height / 2};
    return best + 1;
}

std::optional<int> CThumbnailBoard::Layout::MoveTarget(int active, int insertion) {
    // Inserting right before or right after the active slide would leave it in place, so there is
    // no target.
    if (active < 0 || insertion < 0 || insertion == active || insertion == active + 1) return std::nullopt;
    // Taking the slide out shifts the later ones down by one: moving slide 2 to insertion point 5
    // makes it slide 4, while insertion point 1 stays 1.
    return insertion > active ? insertion - 1 : insertion;
}

// --- the board ----------------------------------------------------------------

CThumbnailBoard::CThumbnailBoard(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background with this attribute, so paintEvent has to fill the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

CThumbnailBoard::~CThumbnailBoard() {
    // The listener's lambda holds this pointer and must not outlive the board.
    if (m_presentation) m_presentation->RemoveThumbnailListener(this);
}

void CThumbnailBoard::setPresentation(CKpPresentation* presentation) {
    // Unregisters from the old presentation while m_presentation still refers to it.
    if (m_presentation) m_presentation->RemoveThumbnailListener(this);
    m_presentation = kp::ComPtr<CKpPresentation>(presentation);
    // The commands' notices: slides came or went, or one slide changed.
    if (m_presentation)
        m_presentation->AddThumbnailListener(this, [this](const QString& notice, int index) {
            if (notice == QLatin1String("Refresh")) Refresh();
            else if (notice == QLatin1String("SlideUpdateNotify")) SlideUpdateNotify(index);
        });
    relayout();
}

void CThumbnailBoard::SetPageSize(std::optional<QSize> page) {
    m_page = page;
    relayout();
}

int CThumbnailBoard::slideCount() const {
    return m_presentation && m_presentation->slides() ? int(m_presentation->slides()->visible().size()) : 0;
}

int CThumbnailBoard::activeIndex() const {
    return m_presentation && m_presentation->slides() ? m_presentation->slides()->activeIndex() : -1;
}

void CThumbnailBoard::relayout() {
    // Lecture pages have thumbnails of their page's shape.
    // (An empty page size stands for none: the screen's shape.)
    QSize page = m_page.value_or(QSize());
    CKpSlide* active = m_presentation && m_presentation->slides() ? m_presentation->slides()->activeSlide() : nullptr;
    // A size given through SetPageSize wins over the active slide's own shape.
    if (!m_page && active && active->ThumbnailScreenSize() != CKpSlide::ScreenSize()) page = active->ThumbnailScreenSize();
    // Passing the current first keeps the scroll position, as far as the new slide count allows.
    m_layout = Layout::Make(size(), Layout::ThumbnailSize(CKpSlide::ScreenSize(), std::optional<QSize>(page)), slideCount(),
                            m_layout.first);
    update();
}

void CThumbnailBoard::Refresh() {
    // The cache is keyed by slide address, so entries for removed slides must not stay: a new
    // slide could get the same address.
    m_pictures.clear();
    relayout();
}

void CThumbnailBoard::SlideUpdateNotify(int index) {
    if (!m_presentation || !m_presentation->slides()) return;
    // pictureOf notices only a changed size or item count, so an edit within an item needs its
    // picture dropped here.
    if (CKpSlide* slide = m_presentation->slides()->GetSlideAt(index)) m_pictures.erase(slide);
    // The margins take in the frame around the thumbnail and the label below it.
    update(m_layout.Rect(index).adjusted(-4, -4, 4, 24));
    EnsureVisible(activeIndex());
}

const QImage& CThumbnailBoard::pictureOf(CKpSlide* slide, QSize size) {
    // The item count is stored with the picture as a cheap sign of change: adding or removing an
    // item renders it anew without a notice.
    ULONG items = 0;
    if (slide->itemList()) slide->itemList()->get_Count(&items);
    Picture& picture = m_pictures[slide];
    if (picture.image.size() == size && picture.items == items) return picture.image;
    picture.items = items;
    picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::white);
    // The slide placed by its thumbnail transform: a lecture page shows its page.
    QRectF shown;
    const QTransform place = slide->GetThumbnailTransform(size.width(), &shown);
    // With nothing to show, the white picture stays in the cache as the result.
    if (shown.isEmpty()) return picture.image;
    QPainter painter(&picture.image);
    // The second factor stretches the height to fill the picture exactly. If the placed page comes
    // out 112.5 high and the thumbnail is 112, it is 112 / 112.5.
    painter.setTransform(place * QTransform::fromScale(1.0, size.height() / (shown.height() * place.m22())));
    // A thumbnail shows the page with its effects played: every item in its place.
    const kp::lesson::EffectItemsShown effectItems(slide->effectList());
    kp::canvas::PaintSlideArea(painter, slide, shown);
    return picture.image;
}

void CThumbnailBoard::EnsureVisible(int index) {
    // The layout is brought up to date first, since the tests below depend on the current count
    // and size.
    relayout();
    if (index < 0 || index >= m_layout.count || !m_layout.Rect(index).isEmpty() || index == m_layout.first) return;
    // A slide above the view becomes the start of it; for one below, the view is counted back from
    // the slide. With 4 columns, 3 rows and index 19 this gives 20 - 12 = 8, and the division
    // below rounds down to the start of a row.
    const int first = index < m_layout.first ? index : index + 1 - m_layout.columns * m_layout.rows;
    m_layout = Layout::Make(size(), QSize(m_layout.width, m_layout.height), m_layout.count,
                            first / m_layout.columns * m_layout.columns);
    update();
}

void CThumbnailBoard::ScrollRows(int rows) {
    // Works in whole rows; negative rows are cut to 0 below, and Make limits the other end.
    const int row = m_layout.first / m_layout.columns + rows;
    m_layout = Layout::Make(size(), QSize(m_layout.width, m_layout.height), slideCount(),
                            std::max(0, row) * m_layout.columns);
    update();
}

void CThumbnailBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void CThumbnailBoard::paintEvent(QPaintEvent* event) {
    // The slide list can have changed since the last layout, and the loop below indexes it up to
    // m_layout.count.
    if (m_layout.count != slideCount()) m_layout = Layout::Make(size(), {m_layout.width, m_layout.height}, slideCount(), m_layout.first);
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgba(kBackground));
    if (!m_presentation || !m_presentation->slides()) return;
    const std::vector<CKpSlide*>& slides = m_presentation->slides()->visible();
    QFont label(QStringLiteral("Arial"));
    label.setPointSize(10);
    painter.setFont(label);
    const QRect area = event->rect().adjusted(-1, -1, 1, 1);
    for (int i = m_layout.first; i < m_layout.count; ++i) {
        const QRect r = m_layout.Rect(i);
        if (r.isEmpty()) break;  // the rows below are not shown either
        // Partial updates, as during a drag, skip the thumbnails they don't touch, which also
        // avoids rendering their pictures.
        if (!r.adjusted(-4, -4, 4, 24).intersects(area)) continue;
        painter.drawImage(r.topLeft(), pictureOf(slides[size_t(i)], r.size()));
        painter.setPen(QColor::fromRgba(kMark));
        painter.drawText(QPointF(r.x() + r.width() / 2.0 - 22.5, r.bottom() + 3 + painter.fontMetrics().ascent()),
                         QStringLiteral("%1  /  %2").arg(i + 1).arg(m_layout.count));
    }
    const QRect active = m_layout.Rect(activeIndex());
    if (!active.isEmpty()) {
        painter.setPen(QPen(QColor::fromRgba(kMark), 1));
        painter.drawRect(active.adjusted(-3, -3, 2, 2));
    }
    if (m_reordering) {
        painter.setPen(QPen(QColor::fromRgba(kMark), 3));
        // m_lineTop is meaningful only together with an insertion point that was found.
        if (m_insertion >= 0) painter.drawLine(m_lineTop, m_lineTop + QPoint(0, m_layout.height));
        if (!m_dragRect.isEmpty()) {
            // Inverted over whatever lies below, so it shows on any thumbnail.
            painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            painter.setPen(QPen(QColor::fromRgba(kMark), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(m_dragRect);
        }
    }
}

void CThumbnailBoard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_presentation || !m_presentation->slides()) return;
    const int index = m_layout.SlideAt(event->position().toPoint());
    if (index < 0 || !m_presentation->slides()->activeSlide()) return;
    m_buttonDown = true;
    m_moved = 0;
    m_last = m_press = m_previous = event->position().toPoint();
    m_longPressDone = false;
    m_pressTimer.start(kPressMs, this);
    // The pressed slide becomes active at once; LongPress and the release rely on this, as they
    // move the active slide.
    if (index != activeIndex()) {
        m_presentation->slides()->ShowSlideByIndex(index);
        setFocus();
        update();
    }
}

void CThumbnailBoard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_buttonDown) return;
    const QPoint p = event->position().toPoint();
    if (!m_longPressDone) {
        // The travelled path is summed, not the distance from the start: 6 to the right and 6 back
        // make 12, which exceeds the slack of 10 and rules out a reorder for this press.
        m_moved += float(std::hypot(double(p.x() - m_last.x()), double(p.y() - m_last.y())));
        m_last = p;
        if (m_moved > kPressSlack) {
            m_pressTimer.stop();
            m_longPressDone = true;
            m_reordering = false;
        }
        return;
    }
    if (m_reordering) {
        // The old rectangle and line are kept so that the places they leave are repainted along
        // with the new ones.
        const QRect before = m_dragRect;
        const int insertion = m_insertion;
        const QPoint lineTop = m_lineTop;
        m_insertion = m_layout.InsertionAt(p, &m_lineTop);
        m_dragRect.translate(p - m_previous);
        // Only what the rectangle and the insertion line left or reached.
        const QRect line(QPoint(-3, -3), QSize(7, m_layout.height + 7));
        update(before.adjusted(-3, -3, 3, 3) | m_dragRect.adjusted(-3, -3, 3, 3));
        if (insertion != m_insertion) update(line.translated(lineTop) | line.translated(m_lineTop));
        // Must run before m_previous is updated, because it compares the two points to tell the
        // direction.
        edgeScroll(p);
    }
    m_previous = p;
}

void CThumbnailBoard::edgeScroll(QPoint p) {
    static int upMoves = kEdgeScrollMoves, downMoves = kEdgeScrollMoves;
    const int F = m_layout.first, shown = m_layout.rows * m_layout.columns;
    // Scrolls up only when the pointer is above the board and still moving away, with the
    // insertion point next to the first slide shown. A row follows after kEdgeScrollMoves such
    // moves, so a pointer at rest does not scroll.
    if (p.y() < 0 && F > 0 && (m_insertion == F || m_insertion == F + 1) && p.y() < m_previous.y()) {
        if (--upMoves <= 0) {
            ScrollRows(-1);
            upMoves = kEdgeScrollMoves;
        }
    } else if (p.y() > height() && (m_insertion == F + shown || m_insertion == F + shown + 1) && p.y() > m_previous.y()) {
        if (--downMoves <= 0) {
            ScrollRows(1);
            downMoves = kEdgeScrollMoves;
        }
    }
}

void CThumbnailBoard::LongPress() {
    m_pressTimer.stop();
    m_longPressDone = true;
    // The timer may fire after the press has ended or wandered; then no drag begins.
    if (m_moved > kPressSlack || !m_buttonDown) return;
    m_reordering = true;
    m_insertion = -1;
    m_dragRect = m_layout.Rect(activeIndex());
    // m_previous has stood still during the hold; without this the rectangle would jump by the
    // small movements made meanwhile.
    m_previous = m_last;
    update();
}

void CThumbnailBoard::timerEvent(QTimerEvent* event) {
    // Other timers of the widget are handed on to QWidget.
    if (event->timerId() == m_pressTimer.timerId()) LongPress();
    else QWidget::timerEvent(event);
}

void CThumbnailBoard::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_buttonDown) return;
    m_buttonDown = false;
    m_pressTimer.stop();
    m_longPressDone = true;
    if (m_reordering) {
        m_reordering = false;
        // The insertion point is taken anew from the release position, since the last move may
        // have been elsewhere.
        const int insertion = m_layout.InsertionAt(event->position().toPoint());
        const int active = activeIndex();
        // A drop that changes nothing has no target, so no command is submitted for it.
        if (std::optional<int> target = Layout::MoveTarget(active, insertion); target && m_presentation) {
            CKpSlide* slide = m_presentation->slides()->GetSlideAt(active);
            CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation.get()),
                                             QStringLiteral("Slide_Change_Pos"),
                                             {.objects = {static_cast<IKpSlide*>(slide)}, .values = {*target}});
        }
        m_insertion = -1;
    }
    update();
}

void CThumbnailBoard::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) ScrollRows(delta > 0 ? -1 : 1);
    // An accepted wheel event is not passed on to the parent widget, which might scroll as well.
    event->accept();
}

void CThumbnailBoard::keyPressEvent(QKeyEvent* event) {
    if (!m_presentation || !m_presentation->slides()) return;
    kp::canvas::NavigateSlides(m_presentation->slides(), *event);
    // Also recomputes the layout, as the newly shown slide can have another page shape.
    EnsureVisible(activeIndex());
    setFocus();
    update();
}
