// The signal view of the multi-IR signal test: while a test runs it repaints
// every 100 ms, and each repaint judges the frame from one copy of the signal
// tables (MultiIRJudge.h), draws a step curve per receiver with its baseline,
// the basic-value line and a bar per sender-receiver pair, reports the
// too-high and neighbour warnings to the dialog and keeps the faulty-pair
// lists. Mode 1 shows all receivers in two pictures, mode 0 one receiver;
// a double click switches.
#pragma once

#include "service/diagnostics/multiir/MultiIRJudge.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class MultiIRTest;

// Process-wide state of the multi-IR diagnostics.
extern MULTIIRINFO g_stCurMultiIRInfo;       // the model under test
extern int g_nMultiIRMirroring;              // mirroring code of the model last chosen
extern int g_nSndInfoWinOpen;                // 1 while the sender view is open
extern multiir::FaultLists g_MultiIRErrLists; // receiver, sender and value of faulty pairs
extern QString g_gui_szMultiImgName;         // the last file name chosen for the picture

// The save-file question: folder to start in and filter; the chosen name,
// or empty when cancelled.
using SaveFileChooser = std::function<QString(const QString& folder, const QString& filter)>;

class MultiIRImgWidget : public QWidget {
    Q_OBJECT
public:
    explicit MultiIRImgWidget(MultiIRTest* dialog = nullptr);

    void SetRunning(int running) { m_running = running; }
    void SetViewMode(int mode) { m_mode = mode; }
    void SetSelectedRecv(int r) { m_selected = r; }
    void SetDiffPercent(int v) { m_t.diffPercent = v; }
    void SetComparePercent(int v) { m_t.comparePercent = v; }
    void SetBasicValue(int v) { m_t.basic = v; }
    void StartRefreshTimer(int ms);
    void StopRefreshTimer();
    void ResetImages();
    void SetSN(const char* sn);
    // 0 saved, -1 not running or not written, -2 cancelled.
    int SaveImgToFile();
    void GetRecvTubePos(QString& text) const;

    // Judges the frame and builds the pictures as a repaint does (the paint
    // event calls it); false when not running or a picture cannot be made.
    bool Analyse();

    int running() const { return m_running; }
    int mode() const { return m_mode; }
    int selectedRecv() const { return m_selected; }
    int highCount() const { return m_highCount; }
    const QImage& ansysImage() const { return m_pics.first; }
    const QImage& secondImage() const { return m_pics.second; }
    const QImage& saveImage() const { return m_save; }
    QTimer& refreshTimer() { return m_refreshTimer; }
    int desktopWidth() const { return m_desktopWidth; }

    void setTableReader(multiir::RangeReader reader) { m_reader = std::move(reader); }
    void setSaveChooser(SaveFileChooser chooser) { m_choose = std::move(chooser); }
    void setRefreshRequest(std::function<void()> request) { m_refresh = std::move(request); }
    void setDesktopWidth(int w) { m_desktopWidth = w; }

public slots:
    void UpdateImg() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applySize();

    MultiIRTest* m_dialog;
    int m_running = 0;
    int m_mode = 1;
    int m_selected = 0;
    int m_highCount = 0;
    multiir::Thresholds m_t;
    QString m_sn;
    int m_desktopWidth = 0;
    multiir::Pictures m_pics;
    QImage m_save;
    QTimer m_refreshTimer;
    multiir::RangeReader m_reader;
    SaveFileChooser m_choose;
    std::function<void()> m_refresh;
};
