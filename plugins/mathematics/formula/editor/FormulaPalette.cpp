/*
 * Draws the palette's pictures by applying each entry to a small scratch formula, and runs the
 * button, popup and grid that let the user take one. A button opens a popup whose grid borrows the
 * button's picture vector and tracks the hovered cell and the current entry. The grid reports only
 * that something was taken. The popup turns that, a key or its own hiding into one chosen or
 * cancelled signal, and the button then reads the grid's current entry, closes the popup and tells
 * its listeners.
 */
#include "plugins/mathematics/formula/editor/FormulaPalette.h"

#include "plugins/mathematics/formula/editor/FormulaInsert.h"
#include "plugins/mathematics/formula/model/BinTree.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace kp::formula {

// One picture is pushed per entry even when nothing could be drawn (it is then plain white), so
// that the index in the vector is the entry number the grid reports.
std::vector<QImage> PalettePictures(const PaletteButton& button) {
    std::vector<QImage> out;
    const QSize cell(button.cellWidth, 20);
    for (int entry = 0; entry < button.entries; ++entry) {
        // What the entry makes of a lone placeholder (a variable for the
        // entries that change a value's kind), drawn into the cell.
        CBinTree scratch;
        CNode* root = scratch.NewTree(QStringLiteral("NT_BEGIN"));
        CNode* target = root->GetRight();
        if (button.id == 33800 || button.id == 33450) {
            target = scratch.ChangeNodeKind(target, QStringLiteral("NT_VARIABLE"));
            if (target) target->SetDisplayText(QStringLiteral("x"));
        }
        scratch.SetSelection(target, 1);
        // The callback answers in place of a size dialog, so drawing a matrix entry asks the user
        // nothing.
        InsertPaletteEntry(scratch, button.id, entry, [](int* rows, int* columns) {
            if (*rows < 0) *rows = 1;
            if (*columns < 0) *columns = 1;
            *rows = std::max(*rows, 2);
            *columns = std::max(*columns, 2);
            return true;
        });
        scratch.SetSelection(nullptr, 0);
        QImage picture(cell, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        const QImage drawn = scratch.ToImage();
        if (!drawn.isNull()) {
            QPainter p(&picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The drawing is fitted into the cell less one pixel on each side. In a 21 x 20 cell a
            // 38 x 18 drawing must fit 19 x 18, so it becomes 19 x 9 and is placed at (1, 5).
            const QImage fitted = drawn.scaled(cell - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(QPoint((cell.width() - fitted.width()) / 2, (cell.height() - fitted.height()) / 2), fitted);
        }
        out.push_back(picture);
    }
    return out;
}

// --- grid ---------------------------------------------------------------------------------

CToolBarBtnCtrl::CToolBarBtnCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("1001"));
    // Without tracking, move events arrive only while a button is held, and the cell under the
    // pointer would not light up.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The grid keeps the pointer and does not own the vector, so the vector must outlive it. A cell
// grows by one pixel each way for the separating line. SetColumns runs again because the row count
// depends on the number of pictures.
void CToolBarBtnCtrl::SetImages(const std::vector<QImage>* images, QSize cell) {
    m_images = images;
    m_cell = cell + QSize(1, 1);
    SetColumns(m_columns);
}

// At least one column is kept because the cell arithmetic divides by it. Rows round up: 10
// pictures in 4 columns give (10 + 3) / 4 = 3 rows, and no pictures still give one.
void CToolBarBtnCtrl::SetColumns(int columns) {
    m_columns = std::max(1, columns);
    const int count = m_images ? int(m_images->size()) : 0;
    m_rows = std::max(1, (count + m_columns - 1) / m_columns);
    update();
}

// QRect made from two points includes both. With 22 x 21 cells, column 1 covers x 23 to 43, which
// is the 21 pixels of the picture, and leaves x 22 and 44 to the separating lines.
QRect CToolBarBtnCtrl::cellRect(int c, int r) const {
    return QRect(QPoint(c * m_cell.width() + 1, r * m_cell.height() + 1),
                 QPoint((c + 1) * m_cell.width() - 1, (r + 1) * m_cell.height() - 1));
}

int CToolBarBtnCtrl::entryAt(const QPoint& p) const {
    // Integer division rounds towards zero, so x = -5 would land in column 0 without this test.
    if (p.x() < 0 || p.y() < 0) return -1;
    const int c = p.x() / m_cell.width(), r = p.y() / m_cell.height();
    if (c >= m_columns || r >= m_rows) return -1;
    const int entry = r * m_columns + c;
    return m_images && entry < int(m_images->size()) ? entry : -1;
}

void CToolBarBtnCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QColor face = palette().color(QPalette::Button);
    const int count = m_images ? int(m_images->size()) : 0;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            const int entry = r * m_columns + c;
            const QRect cell = cellRect(c, r);
            // The hovered cell and the current one may be lit at the same time. The value -1 in
            // either matches no cell.
            const bool hot = m_hot == QPoint(c, r) || entry == m_current;
            if (hot) {
                p.fillRect(cell, face);
                p.setPen(palette().color(QPalette::Light));
                p.drawLine(cell.topLeft(), cell.topRight());
                p.drawLine(cell.topLeft(), cell.bottomLeft());
                p.setPen(palette().color(QPalette::Dark));
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.drawLine(cell.topRight(), cell.bottomRight());
            }
            if (entry < count) {
                // The slight transparency lets the button colour shine through a lit picture. It
                // is set back at once so that the next cells and the lines are drawn solid.
                if (hot) p.setOpacity(0.75);
                p.drawImage(cell.topLeft(), (*m_images)[size_t(entry)]);
                p.setOpacity(1.0);
            }
        }
    p.setPen(face);
    for (int c = 1; c < m_columns; ++c) p.drawLine(c * m_cell.width(), 0, c * m_cell.width(), height());
    for (int r = 1; r < m_rows; ++r) p.drawLine(0, r * m_cell.height(), width(), r * m_cell.height());
}

void CToolBarBtnCtrl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    const QPoint hot(p.x() / m_cell.width(), p.y() / m_cell.height());
    // Moves within the cell already lit cost no repaint.
    if (hot != m_hot) {
        m_hot = rect().contains(p) ? hot : QPoint(-1, -1);
        update();
    }
}

void CToolBarBtnCtrl::mousePressEvent(QMouseEvent*) { activateWindow(); }

// The signal carries no entry, so m_current must be set before it is sent. A release on a cell
// without a picture sets -1, and the button passes that on as "none".
void CToolBarBtnCtrl::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (rect().contains(p)) m_current = entryAt(p);
    emit entryTaken();
}

void CToolBarBtnCtrl::mouseDoubleClickEvent(QMouseEvent*) { emit entryTaken(); }

// The arrows wrap within their row or column: in 4 columns, Right on entry 3 goes to entry 0, not
// 4. A cell behind the last picture is lit through m_hot, but the current entry becomes -1.
void CToolBarBtnCtrl::keyPressEvent(QKeyEvent* e) {
    const int count = m_images ? int(m_images->size()) : 0;
    int c = m_current >= 0 ? m_current % m_columns : 0, r = m_current >= 0 ? m_current / m_columns : 0;
    switch (e->key()) {
    case Qt::Key_Right: c = (c + 1) % m_columns; break;
    case Qt::Key_Left: c = (c + m_columns - 1) % m_columns; break;
    case Qt::Key_Down: r = (r + 1) % m_rows; break;
    case Qt::Key_Up: r = (r + m_rows - 1) % m_rows; break;
    default: QWidget::keyPressEvent(e); return;
    }
    const int entry = r * m_columns + c;
    m_current = entry < count ? entry : -1;
    m_hot = QPoint(c, r);
    update();
}

// --- popup --------------------------------------------------------------------------------

CToolBarDlg::CToolBarDlg(CToolBarBtn* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("290"));
    // Closing destroys the popup, which is why the button holds it in a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new CToolBarBtnCtrl(this);
    connect(m_grid, &CToolBarBtnCtrl::entryTaken, this, [this] {
        // Set before the signal, because the button closes the popup in answer and hideEvent would
        // otherwise report a cancel as well.
        m_done = true;
        emit chosen();
    });
}

void CToolBarDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_done = true;
        emit chosen();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_done = true;
        emit cancelled();
        return;
    }
    // The grid takes the arrows even while the popup holds the focus. A key
    // the grid leaves comes back here as its parent: it is not sent again
    // (a letter typed into the open popup recursed until the stack ran out).
    if (m_forwarding) {
        e->ignore();
        return;
    }
    m_forwarding = true;
    // sendEvent returns only after the key has been handled and offered to the parents, so the
    // flag covers the whole round trip.
    QCoreApplication::sendEvent(m_grid, e);
    m_forwarding = false;
}

// A popup that is hidden without a choice, for instance by a click elsewhere, counts as cancelled.
// m_done keeps this to one report.
void CToolBarDlg::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!m_done) {
        m_done = true;
        emit cancelled();
    }
}

// --- button -------------------------------------------------------------------------------

CToolBarBtn::CToolBarBtn(const PaletteButton& button, QWidget* parent)
    : QToolButton(parent), m_id(button.id), m_cell(button.cellWidth, 20), m_columns(button.columns) {
    setObjectName(QString::number(button.id));
    setText(QString::fromUtf8(button.caption));
    setToolTip(QString::fromUtf8(button.tooltip));
    setFocusPolicy(Qt::StrongFocus);
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 3 / 4;
    // The arrow strip is three quarters of a scroll bar's width. paintEvent computes it in the
    // same way, so both must change together.
    setFixedSize(button.cellWidth + 6 + arrow, 26);
    connect(this, &QToolButton::clicked, this, &CToolBarBtn::openPopup);
}

// An open grid counts its rows when the popup opens, so new pictures belong in while no popup is
// shown.
void CToolBarBtn::SetImages(int columns, std::vector<QImage> images, QSize cell) {
    m_columns = columns;
    m_images = std::move(images);
    m_cell = cell;
    update();
}

void CToolBarBtn::openPopup() {
    if (m_popup) return;
    // The button stays disabled while the popup is open; onChosen and onCancelled both enable it
    // again.
    setEnabled(false);
    auto* popup = new CToolBarDlg(this);
    m_popup = popup;
    CToolBarBtnCtrl* grid = popup->grid();
    grid->SetImages(&m_images, m_cell);
    grid->SetCurrent(m_last);
    grid->SetColumns(m_columns);
    // Read only after SetColumns, which fixes the rows. For 10 pictures in 4 columns of 22 x 21
    // cells the popup is 90 x 65, and the grid sits inside with a one-pixel border.
    const QSize size(grid->columns() * grid->cellSize().width() + 2, grid->rows() * grid->cellSize().height() + 2);
    popup->resize(size);
    grid->setGeometry(1, 1, size.width() - 2, size.height() - 2);
    connect(popup, &CToolBarDlg::chosen, this, &CToolBarBtn::onChosen);
    connect(popup, &CToolBarDlg::cancelled, this, &CToolBarBtn::onCancelled);
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    grid->setFocus();
}

// The entry is read while the popup still exists. The pointer is cleared and the signals cut
// before close, so that closing cannot call back in here. Listeners are told last, when the button
// is usable again. An entry of -1 is reported too but does not replace the remembered one.
void CToolBarBtn::onChosen() {
    if (!m_popup) return;
    const int entry = m_popup->grid()->current();
    if (entry >= 0) m_last = entry;
    CToolBarDlg* popup = m_popup;
    m_popup = nullptr;
    popup->disconnect(this);
    popup->close();
    setEnabled(true);
    update();
    emit entryChosen(entry, m_id);
}

// Same order of steps as onChosen, but the remembered entry stays as it was.
void CToolBarBtn::onCancelled() {
    if (!m_popup) return;
    CToolBarDlg* popup = m_popup;
    m_popup = nullptr;
    popup->disconnect(this);
    popup->close();
    setEnabled(true);
    emit popupCancelled(m_id);
}

void CToolBarBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int arrowW = style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 3 / 4;
    p.fillRect(r, palette().color(QPalette::Button));
    // The caption is drawn only as long as the button has no pictures.
    if (!m_images.empty()) {
        const QImage& first = m_images.front();
        p.drawImage(QPoint(2, (r.height() - first.height()) / 2), first);
    } else {
        p.drawText(r.adjusted(2, 0, -arrowW, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // The drop-down strip at the right.
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(r.right() - arrowW, r.top() + 2, arrowW - 2, r.height() - 4);
    if (!isEnabled()) arrow.state &= ~QStyle::State_Enabled;
    if (isDown()) arrow.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    // Light and dark edges change places when the button is disabled, so it looks pressed while
    // its popup is open.
    p.setPen(palette().color(isEnabled() ? QPalette::Light : QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace kp::formula
