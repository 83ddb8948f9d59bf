// The pen and hotkey test page: a full-screen diagnostic page on which every
// report of a board in test mode is drawn where it lands, with its raw
// coordinates, pen number, pen state and frequencies; touches on the hotkey
// strips are marked inside the key touched, and the board's calibration
// points are shown with their raw values. Everything is drawn into one page
// image; each report repaints only its dot and text bands.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <random>

class HotKeyTest : public QWidget {
    Q_OBJECT
public:
    explicit HotKeyTest(QWidget* parent = nullptr);
    ~HotKeyTest() override;

    void ResetPage();
    void drawPoints();
    void drawAdjustPointImage(int comNo, int boardType, int penID, int x, int y, int pixX, int pixY, int penType,
                              int parm1, int parm2, int parm3, int parm4);
    void drawLeftKeyImage(int penID, int buttonNo, int offX, int offY, int parm1, int parm2);
    void drawRightKeyImage(int penID, int buttonNo, int offX, int offY, int parm1, int parm2);
    void drawLevelKeyImage(int penID, int buttonNo, int offX, int offY, int parm1, int parm2);
    void drawLeftKeyImageUp();
    void drawRightKeyImageUp();
    void drawLevelKeyImageUp();
    // The pen left the board: strips at rest and the pen-left notice.
    void PenLeft();

    const QImage& pageImage() const { return m_image; }
    bool calibrated() const { return m_calibrated; }
    // Text lines written since the last reset, in order (tests read them).
    const QStringList& lines() const { return m_lines; }

public slots:
    void hotkeytestSetFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void band(QPoint at, int width, const QString& s, QColor colour);
    void keyImage(int side, int penID, int buttonNo, int offX, int offY);
    void stripAtRest(int side);
    bool stripShown(int side) const;
    int randomDigit();

    QImage m_image;
    QTimer m_focusTimer;
    int m_x0 = 0, m_y0 = 0;
    int m_mainX = 0, m_mainY = 0;
    bool m_calibrated = false;
    int m_sideKeyHeight = 0, m_bottomKeyWidth = 0;
    QColor m_penColour[2] = {QColor(255, 0, 0), QColor(0, 255, 0)};
    QStringList m_lines;
    std::minstd_rand m_random;
};
