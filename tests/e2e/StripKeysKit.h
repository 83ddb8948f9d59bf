// The printed keys of a simulated EM board for the end-to-end runs: a board
// of subtype 0x125 (function-key solution 3, a strip of 25 keys along the
// left edge), the strip's end points for the service's strip calibration,
// the service's solution 3 that hands every key to the application, and a
// key pressed with the pen.
#pragma once

#include "e2e/E2eKit.h"
#include "service/device/BoardSims.h"
#include "support/GallionProcess.h"
#include "support/Waits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPoint>

#include <string>

namespace e2e::strip {

// The left strip: key 0 at board (1200, 4000), key 24 at (1200, 61536); keys
// lie 2396 units apart (25 keys of height 100 and gap 10 over the span).
inline constexpr int kX = 1200, kFirstKeyY = 4000, kLastKeyY = 61536, kKeyStep = 2396;

inline devtest::SimulatedEMBoard::Config boardConfig() {
    devtest::SimulatedEMBoard::Config board;
    board.boardType = 1;
    board.hardwareSubType = 1; // subtype 0x125: 25 keys on the left
    board.heartbeatMs = 1000;
    return board;
}

// The service's strip calibration and its solution 3, every key going to the
// application; an empty text, or what went wrong.
inline std::string prepareService(kptest::GallionProcess& gallion) {
    if (std::string problem = gallion.calibrateStrips({QPoint(kX, kFirstKeyY), QPoint(kX, kLastKeyY)}); !problem.empty())
        return problem;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UnifiedDevice>\n  <Solutions>\n"
                     "    <Solution ID=\"3\" Name=\"strips\">\n";
    for (int k = 0; k < 25; ++k) xml += "      <Button ID=\"" + QByteArray::number(k) + "\" Type=\"AppOnly\"/>\n";
    xml += "    </Solution>\n  </Solutions>\n</UnifiedDevice>\n";
    const QString path = QFileInfo(gallion.userConfig()).dir().filePath(QStringLiteral("UnifiedDevice.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml) != xml.size())
        return "cannot write " + path.toStdString();
    return {};
}

// The pen pressed on key `index` of the left strip for about 50 ms, then off the board.
inline void pressKey(devtest::SimulatedBoard& board, int index) {
    const int y = kFirstKeyY + kKeyStep * index;
    for (int i = 0; i < 10; ++i) {
        board.send(devtest::penFrame(0x11, kX, y, 21000));
        kptest::letTimePass(5); // the board's pace: a frame every 5 ms
    }
}

} // namespace e2e::strip
