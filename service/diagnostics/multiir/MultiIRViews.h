// The tube-by-tube windows of the multi-IR signal test: the receiver view in
// the test dialog, the full-screen sender view, the faulty-sender list and
// the line test's result window. Their layouts and judgements come from
// MultiIRLayouts.h; these classes only draw and route input.
#pragma once

#include "service/diagnostics/multiir/MultiIRLayouts.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class MultiIRTest;

class RecvImgWidget : public QWidget {
    Q_OBJECT
public:
    explicit RecvImgWidget(MultiIRTest* dialog = nullptr);
    void InitLayout();
    void SetRunning(int running) { m_running = running; }
    void SetBasicValue(int v) { m_basic = v; }
    int running() const { return m_running; }
    const multiir::RecvLayout& layout() const { return m_layout; }
    // Per receiver, faulty at the last repaint (all faulty after InitLayout).
    const std::vector<bool>& faulty() const { return m_faulty; }
    int hovered() const { return m_hovered; }
    int selected() const { return m_selected; }
    void setTableReader(multiir::RangeReader reader) { m_reader = std::move(reader); }
    // The judgement a repaint makes (the paint event calls it).
    void Judge();

public slots:
    void UpdateWidget() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    int receiverAt(QPoint p) const;
    MultiIRTest* m_dialog;
    multiir::RecvLayout m_layout;
    std::vector<bool> m_faulty;
    int m_running = 0;
    int m_basic = 500;
    int m_hovered = -1, m_selected = -1;
    QTimer m_refresh;
    multiir::RangeReader m_reader;
};

class SendImgWidget : public QWidget {
    Q_OBJECT
public:
    // `back` shows the test dialog again when the view closes.
    explicit SendImgWidget(std::function<void()> back = {}, QWidget* parent = nullptr);
    ~SendImgWidget() override;
    void OnInitWidget();
    const multiir::SendLayout& layout() const { return m_layout; }
    const std::vector<multiir::SenderState>& senders() const { return m_state; }
    int hovered() const { return m_hovered; }
    void setTableReader(multiir::RangeReader reader) { m_reader = std::move(reader); }
    void Judge();

public slots:
    void UpdateWidget() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    std::function<void()> m_back;
    multiir::SendLayout m_layout;
    std::vector<std::vector<int>> m_sendRecv;
    std::vector<multiir::SenderState> m_state;
    int m_hovered = -1;
    QRect m_label;
    int m_desktopW = 0, m_desktopH = 0;
    QTimer m_refresh;
    multiir::RangeReader m_reader;
};

class ErrSendDetailDlg : public QDialog {
    Q_OBJECT
public:
    explicit ErrSendDetailDlg(std::function<void()> back = {}, QWidget* parent = nullptr);
    // Rows per page: the two columns of 29 rows of the 800 x 600 picture.
    static constexpr int kRowsPerPage = 58;
    int page() const { return m_page; }
    // The picture as the last repaint drew it.
    const QImage& picture() const { return m_picture; }
    void Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    std::function<void()> m_back;
    QImage m_picture;
    int m_page = 0;
};

class CalResultWin : public QWidget {
    Q_OBJECT
public:
    // `stopLineTest` ends the device layer's line test when the window closes.
    explicit CalResultWin(std::function<void()> stopLineTest = {}, QWidget* parent = nullptr);
    // One report from the board, called on the device thread: the bytes are
    // copied and handed to the window's thread, where a window gone by then
    // drops them.
    static void PostReport(const QPointer<CalResultWin>& window, const uint8_t* report, size_t size);
    void ClearScreen();
    bool paused() const { return m_paused; }
    int received() const { return m_received; }
    const QImage& picture() const { return m_picture; }
    const multiir::LineTracks& tracks() const { return m_tracks; }

public slots:
    void DataGeted(const QByteArray& data);
    void startPlay();
    void stopPlay();
    void reportIdPoints(const QList<multiir::ResultPoint>& points);
    void checkDataRecvCount();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::function<void()> m_stop;
    QImage m_picture;
    multiir::LineTracks m_tracks;
    bool m_paused = true;
    int m_received = 0, m_lastChecked = 0;
    QTimer m_check;
};
