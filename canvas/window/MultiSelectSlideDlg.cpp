/*
 * Shows the slides as a scrollable grid of thumbnails in which clicks build a selection of slide
 * indexes. Rect is the one source of the geometry: painting, hit testing and the selection frames
 * go through it, counting from m_first, the first slide shown. Until the first left press only the
 * active slide is framed; after that the selection is. DeleteSelected turns the indexes into slide
 * ids and submits them as a single command.
 */
#include "canvas/window/MultiSelectSlideDlg.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/window/KpSlideKeys.h"
#include "canvas/window/KpSlidePainting.h"
#include "canvas/window/ThumbnailBoard.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

CMultiSelectSlideDlg::CMultiSelectSlideDlg(CKpPresentation* presentation, QWidget* parent)
    : QDialog(parent), m_presentation(presentation) {
    setWindowTitle(tr("Multi-select mode page"));
    setModal(true);
    m_toolbar = new QToolBar(this);
    m_toolbar->addAction(tr("Delete multiple choice pages"), this, [this] { DeleteSelected(); });
    // No layout manages the toolbar, so it is sized here; the grid starts below its height.
    m_toolbar->adjustSize();
    // The thumbnail size follows the screen's shape, as on the board.
    const QSize thumbnail = CThumbnailBoard::Layout::ThumbnailSize(CKpSlide::ScreenSize());
    m_width = thumbnail.width();
    m_height = thumbnail.height();
    // The active slide starts out selected, so deleting without a click applies to it.
    if (const int active = activeIndex(); active >= 0) m_selection = {active};
}

CMultiSelectSlideDlg::~CMultiSelectSlideDlg() = default;

int CMultiSelectSlideDlg::toolbarHeight() const { return m_toolbar ? m_toolbar->height() : 0; }
int CMultiSelectSlideDlg::slideCount() const {
    return m_presentation && m_presentation->slides() ? int(m_presentation->slides()->visible().size()) : 0;
}
int CMultiSelectSlideDlg::activeIndex() const {
    return m_presentation && m_presentation->slides() ? m_presentation->slides()->activeIndex() : -1;
}
// Each column needs the thumbnail plus a gap of at least 20: a width of 800 with thumbnails of 150
// gives 800 / 170 = 4.
int CMultiSelectSlideDlg::columns() const { return std::max(1, width() / (m_width + 20)); }
int CMultiSelectSlideDlg::rows() const { return std::max(1, (height() - toolbarHeight()) / (m_height + 20)); }

QRect CMultiSelectSlideDlg::Rect(int i) const {
    if (i < m_first || i >= slideCount()) return {};
    // Columns beyond the number of slides are not counted, so a few slides spread over the width.
    // At width 800 with thumbnails of 150 and 2 slides, n is 2, the gap is (800 - 300) / 3 = 166
    // and the slides start at x 166 and 482.
    const int n = std::clamp(columns(), 1, std::max(1, slideCount()));
    const int gap = std::max(20, (width() - n * m_width) / (n + 1));
    const int perRow = std::max(1, width() / (m_width + gap));
    return {(m_width + gap) * ((i - m_first) % perRow) + gap,
            (m_height + 20) * ((i - m_first) / perRow) + toolbarHeight() + 20, m_width, m_height};
}

int CMultiSelectSlideDlg::SlideAt(QPoint p) const {
    // Slides before m_first have an empty rectangle and can't be hit, so the search starts there.
    for (int i = m_first; i < slideCount(); ++i)
        if (Rect(i).contains(p)) return i;
    return -1;
}

void CMultiSelectSlideDlg::ScrollRows(int delta) {
    // last is the first index from which the remaining slides fit. With 10 slides, 4 columns and 2
    // rows it is 2: scrolling down moves m_first from 0 to 4, and a further step is refused
    // because 4 >= 2.
    const int c = columns(), last = std::max(0, slideCount() - rows() * c);
    int first = m_first + delta * c;
    if (delta > 0 && m_first >= last) first = m_first;  // down only while rows remain below
    m_first = std::max(0, first);
    update();
}

void CMultiSelectSlideDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(CThumbnailBoard::kBackground));
    if (!m_presentation || !m_presentation->slides()) return;
    const std::vector<CKpSlide*>& slides = m_presentation->slides()->visible();
    // The fallback keeps the scale below from dividing by zero when the screen size is empty.
    const QSize page = CKpSlide::ScreenSize().isEmpty() ? QSize(1024, 768) : CKpSlide::ScreenSize();
    for (int i = m_first; i < int(slides.size()); ++i) {
        const QRect r = Rect(i);
        // Rows run downwards, so once one starts below the dialog the rest do too.
        if (r.top() > height()) break;
        painter.save();
        painter.translate(r.topLeft());
        // The two axes are scaled separately, so the page fills the thumbnail exactly despite its
        // rounded size.
        painter.scale(double(r.width()) / page.width(), double(r.height()) / page.height());
        kp::canvas::PaintSlideArea(painter, slides[size_t(i)], QRectF(QPointF(0, 0), QSizeF(page)));
        painter.restore();
        painter.setPen(QColor::fromRgba(CThumbnailBoard::kMark));
        painter.drawText(QPointF(r.x() + r.width() / 2.0 - 22.5, r.bottom() + 3 + painter.fontMetrics().ascent()),
                         QStringLiteral("%1  /  %2").arg(i + 1).arg(slides.size()));
    }
    painter.setPen(QPen(QColor::fromRgba(CThumbnailBoard::kMark), 1));
    const std::vector<int> framed = m_showSelection ? m_selection : std::vector<int>{activeIndex()};
    for (int i : framed)
        if (const QRect r = Rect(i); !r.isEmpty()) painter.drawRect(r.adjusted(-3, -3, 2, 2));
}

void CMultiSelectSlideDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Set even by a press between thumbnails, which switches the frames to the selection without
    // changing it.
    m_showSelection = true;
    const int index = SlideAt(event->position().toPoint());
    if (index >= 0) {
        // With {2} selected, a click on slide 4 gives {2, 4} and a click on 2 then gives {4}. The
        // active slide is selected from the start, so a first click on it removes it.
        auto at = std::find(m_selection.begin(), m_selection.end(), index);
        if (at != m_selection.end()) m_selection.erase(at);
        else m_selection.push_back(index);
    }
    update();
}

void CMultiSelectSlideDlg::mouseReleaseEvent(QMouseEvent*) {
    // Presses append in click order; sorting here makes DeleteSelected collect the ids in slide
    // order.
    if (m_showSelection && slideCount() > 0) std::sort(m_selection.begin(), m_selection.end());
    update();
}

void CMultiSelectSlideDlg::wheelEvent(QWheelEvent* event) {
    // One row per wheel event, whatever the size of the delta.
    if (const int delta = event->angleDelta().y(); delta != 0) ScrollRows(delta > 0 ? -1 : 1);
    setFocus();
}

void CMultiSelectSlideDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return QDialog::keyPressEvent(event);
    if (m_presentation) {
        // Without Ctrl the page keys scroll the grid by a row. With Ctrl they reach NavigateSlides
        // like the other keys and change the active slide, leaving the selection as it is.
        if (event->key() == Qt::Key_PageDown && !(event->modifiers() & Qt::ControlModifier)) ScrollRows(1);
        else if (event->key() == Qt::Key_PageUp && !(event->modifiers() & Qt::ControlModifier)) ScrollRows(-1);
        else kp::canvas::NavigateSlides(m_presentation->slides(), *event);
    }
    setFocus();
    update();
}

HRESULT CMultiSelectSlideDlg::DeleteSelected() {
    if (!m_presentation || !m_presentation->slides()) return E_FAIL;
    CKpSlides* slides = m_presentation->slides();
    KpCommandArguments arguments;
    // The ids are gathered before anything is submitted, so one bad index ends the call with no
    // slide touched.
    for (int i : m_selection) {
        CKpSlide* slide = slides->GetSlideAt(i);
        if (!slide) {
            qCWarning(lcCanvas) << "slides not deleted: the selection names slide" << i << "of" << slideCount();
            return E_FAIL;
        }
        arguments.netIds << slide->netId();
    }
    if (arguments.netIds.isEmpty()) return S_FALSE;
    if (FAILED(CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation.get()),
                                                QStringLiteral("Slides_Delete"), arguments)))
        return E_FAIL;
    // The old indexes no longer name the same slides after the deletion, so the selection starts
    // over from the active slide.
    m_selection.clear();
    if (slides->activeSlide()) m_selection.push_back(slides->activeIndex());
    update();
    return S_OK;
}
