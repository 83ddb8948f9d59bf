// The line-drawing test of the board service: while it is open the selected
// board's pen reports arrive as raw points (its connection in linear-test
// state moves no pointer), each drawn as one red pixel of a picture that can
// be cleared and saved, so a technician sees how straight the board reports
// a straight stroke.
#pragma once

#include "service/pen/ConnectPool.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <functional>

class QLineEdit;
class QSlider;

namespace linetest {

// A raw point in the picture: x' = x W / SW (x reversed) or W - x W / SW,
// y' likewise, truncated; false when a range is not positive.
bool CoordConversion(double x, double y, int W, int H, int SW, int SH, bool xReversed, bool yReversed, QPoint* out);
// The board's axes against the screen's, from its calibration points:
// x reversed when point 8 lies left of point 0, y when point 2 lies above it.
bool XReversed(const CALIBRATEINFO& cal);
bool YReversed(const CALIBRATEINFO& cal);
// The language string naming a board type.
int BoardTypeNameId(int boardType);
// A name part fit for a file name: no folder separators, "..", or control
// characters.
QString CleanNamePart(const QString& part);
// "<title>_<board type name><yyyy-MM-dd>_<hhmmss>.png".
QString PictureFileName(const QString& title, const QString& boardName, const QDateTime& when);

} // namespace linetest

// What the page asks of the pen layer and the world; tests replace it.
struct LinearTestHooks {
    std::function<int(int comNo)> start; // the connection into linear-test state
    std::function<void(int comNo)> end;  // and back to pen input
    std::function<QDateTime()> now;
    std::function<QString()> pictureFolder;
};
LinearTestHooks RealLinearTestHooks();

class LinearTest : public QWidget {
    Q_OBJECT
public:
    LinearTest(const CONNECTINFO& board, const CALIBRATEINFO& cal, LinearTestHooks hooks = RealLinearTestHooks());

    // Puts the connection into linear-test state and shows the page (when no
    // other page is open); false when another page is.
    bool Enter();
    void DrawOriginPoint(int boardType, int x, int y);
    int CoordConversion(int x, int y, QPoint* out) const;

    const QImage& image() const { return m_image; }
    QSize imgSize() const { return m_imgSize; }
    QString lastSaved() const { return m_lastSaved; }
    QString boardTypeName() const { return m_boardName; }

public slots:
    int DealWithQuit();
    int DealWithClear();
    int DealWithSave();
    void SetScreenWidthLineEditValue(int nValue);
    void SetScreenHeightLineEditValue(int nValue);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LinearTestHooks m_hooks;
    CONNECTINFO m_board;
    bool m_xReversed, m_yReversed;
    bool m_entered = false;
    int m_nScreenWidth = 20000, m_nScreenHeight = 20000;
    QSize m_imgSize;
    QImage m_image;
    QString m_boardName;
    QString m_lastSaved;
    QLineEdit *m_widthEdit, *m_heightEdit;
    QSlider *m_width, *m_height;
};
