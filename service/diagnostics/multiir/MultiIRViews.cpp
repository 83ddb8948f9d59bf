/*
 * Paints the signal test's tube views, fault list and line-test strokes, and turns mouse and key
 * input into selection, paging and closing. The receiver and sender views share one cycle: a 100
 * ms timer asks for a repaint, and the repaint runs Judge on a fresh snapshot before drawing red
 * or green cells. Both take their layout from g_stCurMultiIRInfo and g_nMultiIRMirroring, so these
 * must be set before InitLayout runs or a SendImgWidget is built. Line-test reports go from
 * PostReport through DataGeted to reportIdPoints, which draws into a stored picture that
 * paintEvent copies to the window.
 */
#include "service/diagnostics/multiir/MultiIRViews.h"

#include "service/diagnostics/DiagnosticPages.h"
#include "service/diagnostics/multiir/MultiIRImgWidget.h"
#include "service/diagnostics/multiir/MultiIRTest.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Read from ServerConfig for each judgement, so a changed threshold takes effect at the next
// repaint. The initializer is positional: difference, compare, basic.
multiir::Thresholds currentThresholds() {
    return {ServerConfig.multiirdiff, ServerConfig.multiircompare, ServerConfig.multiirbasic};
}

QFont bigFont() {
    QFont f = QApplication::font();
    f.setPointSize(15);
    return f;
}

// x1 < x <= x2 and y1 < y <= y2 over the rectangle's corners.
bool holds(const QRect& r, QPoint p) {
    // For QRect(10, 10, 20, 20) the pixels 11 to 30 match on each axis, whereas QRect::contains
    // would take 10 to 29.
    return p.x() > r.x() && p.x() <= r.x() + r.width() && p.y() > r.y() && p.y() <= r.y() + r.height();
}

} // namespace

// ---- receiver view ----------------------------------------------------------

RecvImgWidget::RecvImgWidget(MultiIRTest* dialog) : m_dialog(dialog) {
    setObjectName(QStringLiteral("recvView"));
    setFixedSize(450, 300);
    m_reader = multiir::DeviceTables();
    connect(&m_refresh, &QTimer::timeout, this, &RecvImgWidget::UpdateWidget);
}

// Call again whenever the model or mirroring changes. The refresh timer starts here and not in the
// constructor, so an instance without a layout asks for no periodic repaints.
void RecvImgWidget::InitLayout() {
    const multiir::RecvLayout l = multiir::RecvImgLayout(g_stCurMultiIRInfo, g_nMultiIRMirroring);
    // Another mirroring code places nothing: the squares of the last layout stay.
    if (l.placed) m_layout = l;
    // Sized from m_layout, which may still be the previous one, so that flags and squares keep the
    // same indices. Every receiver counts as faulty until a judgement clears it.
    m_faulty.assign(m_layout.squares.size(), true);
    // Both are indices into the squares and would point at the wrong receiver after a layout
    // change.
    m_hovered = m_selected = -1;
    m_refresh.start(100);
    setMouseTracking(true);
    setFixedSize(multiir::kRecvAreaW, multiir::kRecvAreaH);
}

// Works on the current table contents. When CheckModel reports a problem, the flags of the last
// good judgement stay as they are.
void RecvImgWidget::Judge() {
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    if (!multiir::CheckModel(m).isEmpty()) return;
    const multiir::Snapshot s = multiir::TakeSnapshot(m, m_reader);
    // Start from all faulty: a receiver the snapshot doesn't cover stays red. With 40 squares and
    // 32 snapshot values, receivers 32 to 39 remain faulty.
    m_faulty.assign(m_layout.squares.size(), true);
    for (size_t r = 0; r < m_faulty.size() && r < s.cur.size(); ++r)
        m_faulty[r] = !multiir::ReceiverWorks(s.cur[r], s.base[r], ServerConfig.multiirdiff, m_basic);
}

// Draws nothing until SetRunning is given a non-zero value. The judgement is made here, so
// faulty() changes with repaints unless Judge is called directly.
void RecvImgWidget::paintEvent(QPaintEvent*) {
    if (!m_running) return;
    Judge();
    QPainter p(this);
    const int W = multiir::kRecvAreaW, H = multiir::kRecvAreaH;
    p.setPen(Qt::black);
    p.drawPolygon(QPolygon({QPoint(5, 5), QPoint(W - 5, 5), QPoint(W - 5, H - 5), QPoint(5, H - 5)}));
    for (size_t r = 0; r < m_layout.squares.size(); ++r) {
        const QRect sq = m_layout.squares[r];
        const bool bad = r < m_faulty.size() && m_faulty[r];
        p.setPen(bad ? Qt::red : Qt::green);
        p.setBrush(bad ? QBrush(Qt::red) : QBrush());
        p.drawRect(sq);
    }
    // Drop the red fill a faulty last square may have left, or the hover outline would cover the
    // square it marks.
    p.setBrush(Qt::NoBrush);
    if (m_hovered >= 0 && m_hovered < int(m_layout.squares.size())) {
        p.setPen(Qt::blue);
        p.drawRect(m_layout.squares[size_t(m_hovered)]);
    }
    p.setPen(Qt::black);
    p.setFont(bigFont());
    for (size_t r = 0; r < m_layout.labels.size(); ++r)
        p.drawText(m_layout.labels[r], Qt::AlignLeft | Qt::AlignTop, QString::number(r));
}

// Returns -1 when no square holds the point. The loop runs to the end, so where squares overlap
// the highest index wins.
int RecvImgWidget::receiverAt(QPoint at) const {
    int found = -1;
    for (size_t r = 0; r < m_layout.squares.size(); ++r)
        if (holds(m_layout.squares[r], at)) found = int(r);
    return found;
}

// Only records the index; the blue outline follows with the next timer repaint, at most about 100
// ms later.
void RecvImgWidget::mouseMoveEvent(QMouseEvent* e) {
    m_hovered = receiverAt(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void RecvImgWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_running) return;
    const QPoint at = e->position().toPoint();
    bool chosen = false;
    for (size_t r = 0; r < m_layout.squares.size(); ++r) {
        if (!holds(m_layout.squares[r], at)) continue;
        m_selected = int(r);
        chosen = true;
        if (m_dialog) {
            // The receiver is set before its position text is requested, so the text can follow
            // the new choice. Without a break, overlapping squares leave the last one selected, as
            // in receiverAt.
            m_dialog->SetViewRecv(int(r));
            QString text;
            m_dialog->GetViewRecvTubePos(text);
            m_dialog->SetTubePosText(text);
        }
    }
    if (chosen) {
        if (m_dialog) m_dialog->SetViewMode(0);
        hide();
    }
}

// Escape hides this child view and is not passed on, so the dialog around it doesn't receive the
// key as well.
void RecvImgWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- sender view ------------------------------------------------------------

SendImgWidget::SendImgWidget(std::function<void()> back, QWidget* parent) : QWidget(parent), m_back(std::move(back)) {
    setObjectName(QStringLiteral("sendView"));
    m_reader = multiir::DeviceTables();
    // Must come before setFixedSize below, because it fills in m_desktopW and m_desktopH, which
    // are 0 until then.
    OnInitWidget();
    connect(&m_refresh, &QTimer::timeout, this, &SendImgWidget::UpdateWidget);
    m_refresh.start(100);
    setMouseTracking(true);
    setFixedSize(m_desktopW, m_desktopH);
}

// Deleting a widget doesn't deliver a close event, so the open flag is cleared here too. The back
// callback is not run on this path.
SendImgWidget::~SendImgWidget() { g_nSndInfoWinOpen = 0; }

// Takes the desktop size, model and mirroring as they are now. Cells, receiver lists and states
// share the sender number as their index, so they are rebuilt together.
void SendImgWidget::OnInitWidget() {
    const QSize d = diagnostics::DesktopSize();
    m_desktopW = d.width(), m_desktopH = d.height();
    m_layout = multiir::SendImgLayout(g_stCurMultiIRInfo, g_nMultiIRMirroring, m_desktopW, m_desktopH);
    m_sendRecv = multiir::SendRecvLists(g_stCurMultiIRInfo);
    m_state.assign(m_layout.cells.size(), multiir::SenderState{});
    const char* tag = "SendImgWidget::OnInitWidget";
    diagnostics::GuiLog(tag, 6, "  m_nBottomSendNum:%d", m_layout.bottom);
    diagnostics::GuiLog(tag, 6, "  m_nRightSendNum:%d", m_layout.right);
    diagnostics::GuiLog(tag, 6, "  m_nTopSendNum:%d", m_layout.top);
    diagnostics::GuiLog(tag, 6, "  m_nLeftSendNum:%d", m_layout.left);
    diagnostics::GuiLog(tag, 6, "  m_nTotalSendNum:%d", m_layout.total);
    diagnostics::GuiLog(tag, 6, "  m_nXInterval:%d", m_layout.X);
    diagnostics::GuiLog(tag, 6, "  m_nYInterval:%d", m_layout.Y);
}

// Refreshes every sender's state, or leaves all of them unchanged when CheckModel rejects the
// model.
void SendImgWidget::Judge() {
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    if (!multiir::CheckModel(m).isEmpty()) return;
    const multiir::Snapshot s = multiir::TakeSnapshot(m, m_reader);
    const multiir::Thresholds t = currentThresholds();
    for (size_t i = 0; i < m_state.size(); ++i) {
        // Stands in for a sender beyond the end of m_sendRecv, so that it is still judged, with no
        // receivers, and no index runs past the lists.
        static const std::vector<int> none;
        m_state[i] = multiir::JudgeSender(m, s, i < m_sendRecv.size() ? m_sendRecv[i] : none, int(i), t);
        // Written on each repaint, so a sender that stays faulty is logged about ten times a
        // second while the view is visible.
        if (m_state[i].faulty)
            diagnostics::GuiLog("SendImgWidget::paintEvent", 6, "Error SenderID: %d, value1:%d, value2:%d", int(i),
                    m_state[i].value1, m_state[i].value2);
    }
}

void SendImgWidget::paintEvent(QPaintEvent*) {
    Judge();
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int W = m_desktopW, H = m_desktopH;
    p.setPen(Qt::black);
    p.drawPolygon(QPolygon({QPoint(5, 5), QPoint(W - 5, 5), QPoint(W - 5, H - 5), QPoint(5, H - 5)}));
    for (size_t i = 0; i < m_layout.cells.size(); ++i) {
        const bool bad = i < m_state.size() && m_state[i].faulty;
        p.setPen(bad ? Qt::red : Qt::green);
        p.setBrush(bad ? QBrush(Qt::red) : QBrush());
        p.drawRect(m_layout.cells[i]);
    }
    p.setBrush(Qt::NoBrush);
    if (m_hovered >= 0 && m_hovered < int(m_layout.cells.size())) {
        p.setPen(Qt::black);
        p.setFont(bigFont());
        p.drawText(m_label, Qt::AlignLeft | Qt::AlignTop, QString::number(m_hovered));
        p.setPen(Qt::blue);
        p.drawRect(m_layout.cells[size_t(m_hovered)]);
    }
    p.setPen(Qt::black);
    for (const QLine& l : m_layout.marks) p.drawLine(l);
}

void SendImgWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    m_hovered = -1;
    for (size_t i = 0; i < m_layout.cells.size(); ++i)
        if (holds(m_layout.cells[i], at)) m_hovered = int(i);
    // Also called with -1 when no cell is under the mouse; paintEvent then ignores the label box,
    // since it checks m_hovered first.
    m_label = multiir::SenderLabelBox(m_layout, m_hovered, g_nMultiIRMirroring);
    QWidget::mouseMoveEvent(e);
}

void SendImgWidget::mouseDoubleClickEvent(QMouseEvent*) { close(); }

void SendImgWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The timer is stopped and the open flag cleared before the callback, so whatever it runs already
// finds this view marked as closed.
void SendImgWidget::closeEvent(QCloseEvent* e) {
    e->accept();
    m_refresh.stop();
    g_nSndInfoWinOpen = 0;
    if (m_back) m_back();
}

// ---- faulty-sender list -----------------------------------------------------

ErrSendDetailDlg::ErrSendDetailDlg(std::function<void()> back, QWidget* parent)
    : QDialog(parent), m_back(std::move(back)), m_picture(800, 600, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("errSendDetail"));
    setFixedSize(800, 600);
    setWindowTitle(ShellText(562));
}

void ErrSendDetailDlg::Render() {
    // The picture is cleared before the rows are written, and the rows past
    // the first page's 58 are on the next page (Page Down).
    m_picture.fill(Qt::white);
    QPainter p(&m_picture);
    p.setPen(QColor(QStringLiteral("Red")));
    p.drawText(QRect(0, 0, 320, 20), Qt::AlignLeft | Qt::AlignVCenter, ShellText(562));
    const multiir::FaultLists& l = g_MultiIRErrLists;
    // The three lists are parallel, one entry per fault. Taking the shortest keeps every index
    // below valid if their lengths differ.
    const int rows = int(std::min({l.send.size(), l.recv.size(), l.value.size()}));
    const int first = m_page * kRowsPerPage;
    for (int i = first; i < rows && i < first + kRowsPerPage; ++i) {
        const int k = i - first;
        const QString text = multiir::FormatErrTubeDetail(g_stCurMultiIRInfo, g_nMultiIRMirroring, l.send[size_t(i)],
                                                          l.recv[size_t(i)], l.value[size_t(i)], ShellText);
        // The left column holds 29 rows, the right column the next 29. On page 1, fault 90 gives k
        // = 90 - 58 = 32, so it is drawn at x 400, y 20 + 20 * 3 = 80.
        const QRect box = k < 29 ? QRect(0, 20 + 20 * k, 320, 20) : QRect(400, 20 + 20 * (k - 29), 320, 20);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void ErrSendDetailDlg::paintEvent(QPaintEvent*) {
    Render();
    QPainter(this).drawImage(0, 0, m_picture);
}

void ErrSendDetailDlg::keyPressEvent(QKeyEvent* e) {
    // Rounds up: 58 faults give 115 / 58 = 1 page, 59 give 116 / 58 = 2. An empty list would give
    // 0, so the minimum of 1 keeps Page Down from setting the page to -1.
    const int pages = std::max<int>(1, int((g_MultiIRErrLists.send.size() + kRowsPerPage - 1) / kRowsPerPage));
    switch (e->key()) {
    case Qt::Key_PageDown: m_page = std::min(m_page + 1, pages - 1); update(); return;
    case Qt::Key_PageUp: m_page = std::max(m_page - 1, 0); update(); return;
    // Goes through close() so that closeEvent runs and calls m_back.
    case Qt::Key_Escape: close(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void ErrSendDetailDlg::closeEvent(QCloseEvent* e) {
    e->accept();
    if (m_back) m_back();
}

// ---- line test result window ------------------------------------------------

CalResultWin::CalResultWin(std::function<void()> stopLineTest, QWidget* parent)
    : QWidget(parent), m_stop(std::move(stopLineTest)), m_picture(diagnostics::DesktopSize(), QImage::Format_RGB32) {
    setObjectName(QStringLiteral("lineTestWindow"));
    m_picture.fill(QColor(128, 128, 128));
    setCursor(Qt::BlankCursor);
    connect(&m_check, &QTimer::timeout, this, &CalResultWin::checkDataRecvCount);
    m_check.start(5000);
}

void CalResultWin::PostReport(const QPointer<CalResultWin>& window, const uint8_t* report, size_t size) {
    const QByteArray copy(reinterpret_cast<const char*>(report), qsizetype(size));
    // The call is queued on qApp and not on the window, which may be destroyed before it runs. The
    // QPointer is tested only inside the queued call, on the application's thread.
    QMetaObject::invokeMethod(
        qApp, [window, copy] {
            if (window) window->DataGeted(copy);
        },
        Qt::QueuedConnection);
}

void CalResultWin::DataGeted(const QByteArray& data) {
    const char* tag = "CalResultWin::DataGeted";
    // The hex text is built only at this debug level, which spares the formatting for every report
    // otherwise.
    if (g_nDebugLevel >= 7) {
        QString text;
        multiir::FormatHexBytes(data, text);
        diagnostics::GuiLog(tag, 7, "  szData size == %d", int(text.size()));
        diagnostics::GuiLog(tag, 7, "  szData == %s", text.toLatin1().constData());
    }
    QList<multiir::ResultPoint> points;
    if (!multiir::ParseLineReport(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &points))
        return;
    diagnostics::GuiLog(tag, 7, "  DataGeted valid data!!");
    // Counts valid reports only, and counts them even while paused, since reportIdPoints checks
    // m_paused afterwards.
    ++m_received;
    reportIdPoints(points);
}

// Forgets the tracks but keeps the picture: strokes drawn earlier stay visible until ClearScreen.
void CalResultWin::startPlay() {
    m_paused = false;
    m_tracks.Clear();
    show();
}

// Doesn't call m_stop, and because it sets m_paused, a later close won't call it either. Ending
// the device's line test is left to the caller.
void CalResultWin::stopPlay() {
    m_paused = true;
    m_tracks.Clear();
    hide();
}

// Scales the points to the current window size, lets m_tracks turn them into segments, and draws
// just those into m_picture. Earlier strokes survive repaints because they are already in the
// picture.
void CalResultWin::reportIdPoints(const QList<multiir::ResultPoint>& points) {
    if (m_paused) return;
    const int W = width(), H = height();
    QList<multiir::ResultPoint> scaled = points;
    for (multiir::ResultPoint& p : scaled) {
        const QPoint at = multiir::ScaleLinePoint(p.x, p.y, W, H);
        p.x = at.x(), p.y = at.y();
    }
    const auto segments = m_tracks.Take(scaled);
    if (segments.empty()) return;
    QPainter p(&m_picture);
    for (const auto& s : segments) {
        p.setPen(QPen(multiir::LineColour(s.id), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        if (s.dot) {
            // A 4 x 4 circle centred on the point: (100, 50) gives the box from (98, 48) to (102,
            // 52).
            p.drawEllipse(QRectF(s.points.front().x() - 2, s.points.front().y() - 2, 4, 4));
        } else {
            p.drawPolyline(s.points.data(), int(s.points.size()));
        }
    }
    update();
}

// Clears the screen once reports stop. If one 5 s tick finds 12 reports it stores 12; if the next
// still finds 12, the screen is cleared, so 5 to 10 s after the last report. A count of 0 is
// excluded, so nothing is cleared before the first report.
void CalResultWin::checkDataRecvCount() {
    if (m_received == m_lastChecked && m_received != 0) {
        diagnostics::GuiLog("CalResultWin::checkDataRecvCount", 7, " clearScreen()  free memory!!");
        ClearScreen();
    } else if (m_received != m_lastChecked) {
        m_lastChecked = m_received;
    }
}

void CalResultWin::ClearScreen() {
    m_tracks.Clear();
    m_picture.fill(QColor(128, 128, 128));
    update();
}

void CalResultWin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_picture);
}

// The picture only grows, and old strokes keep their place at the top left without scaling. A 1920
// x 1080 picture in a 1000 x 1200 window becomes 1920 x 1200.
void CalResultWin::resizeEvent(QResizeEvent*) {
    if (m_picture.size() == size() || width() <= 0 || height() <= 0) return;
    QImage bigger(size().expandedTo(m_picture.size()), QImage::Format_RGB32);
    bigger.fill(QColor(128, 128, 128));
    // The temporary painter ends with this statement, before the image is assigned to m_picture.
    QPainter(&bigger).drawImage(0, 0, m_picture);
    m_picture = bigger;
}

void CalResultWin::keyReleaseEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_C:
    case Qt::Key_Delete: ClearScreen(); return;
    case Qt::Key_F: showFullScreen(); return;
    case Qt::Key_R: return;
    case Qt::Key_Escape: close(); return;
    default: QWidget::keyReleaseEvent(e);
    }
}

void CalResultWin::mouseDoubleClickEvent(QMouseEvent*) { close(); }

void CalResultWin::closeEvent(QCloseEvent* e) {
    e->accept();
    // Read before m_paused is set, so m_stop runs only when closing ends an active test, not on a
    // second close. Pausing first also keeps reports that arrive during the stop from being drawn.
    const bool wasRunning = !m_paused;
    m_paused = true;
    m_tracks.Clear();
    hide();
    if (wasRunning) {
        diagnostics::GuiLog("CalResultWin::closeEvent", 6, "  closeEvent to call Com interface IRMULTDevLineTest_Stop");
        if (m_stop) m_stop();
    }
    unsetCursor();
}
