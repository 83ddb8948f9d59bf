// The IR tube light test: the angle analysis as a table of hand-built
// sweeps with every figure, the limits without light.dat, the span labels and
// physical centre, the pictures, and the dialog against a fake fixture:
// Set, Start, a complete sweep analysed and reported once with the fixture
// turned back, Reset, the steps of the motor, Stop and the saved picture.
#include "service/diagnostics/lighttest/LightAnalysis.h"
#include "service/diagnostics/lighttest/LightTest.h"
#include "service/diagnostics/multiir/MultiIRImgWidget.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace lighttest;

namespace {

// A triangle of height `top` at `centre`, on a floor of 100.
std::vector<int> triangle(int n, int centre, int top, int slope) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = std::max(100, top - slope * std::abs(i - centre));
    return v;
}

} // namespace

TEST(LightAnalysis, HandBuiltSweepsWithEveryFigure) {
    const Limits lim{2500, 800, 16};
    // A peak at the fixture's centre: 5 picks 515, 514, 516, 513, 517; the 160
    // take 515 and 79 pairs round it and 435; the noise is the floor.
    const Analysis a = FindMaxHalfMaxValueAngel(triangle(1030, 515, 3000, 10), lim);
    EXPECT_EQ(a.verdict, Verdict::Passed);
    EXPECT_EQ(a.maxValue, 3000);
    EXPECT_EQ(a.centreStep, 514);
    EXPECT_EQ(a.centreAngle, 66);
    EXPECT_EQ(a.noise, 100);
    EXPECT_EQ(a.leftStep, 305);
    EXPECT_EQ(a.leftValue, 900);
    EXPECT_EQ(a.leftAngle, 39);
    EXPECT_EQ(a.rightStep, 725);
    EXPECT_EQ(a.rightValue, 900);
    EXPECT_EQ(a.rightAngle, 93);
    EXPECT_EQ(a.leftWidth, 27);
    EXPECT_EQ(a.rightWidth, 27);
    EXPECT_EQ(a.physicalCentre, 515);
    EXPECT_FALSE(a.fixtureWarning);
    EXPECT_EQ(a.allowedAbnormal, 105);
    EXPECT_EQ(a.abnormal, 79) << "values above 2500 + 100";
    ASSERT_EQ(a.report.size(), 6);
    EXPECT_EQ(a.report[1], QString::fromUtf8("可用幅度范围要求:900-2600  实测最大幅度:3000"));
    EXPECT_EQ(a.report[2], QString::fromUtf8("环境噪声:100"));
    EXPECT_EQ(a.report[3], QString::fromUtf8("允许异常采样点个数:105 实际异常采样点个数:79"));
    EXPECT_EQ(a.report[4], QString::fromUtf8("可用角度要求:16度 实测最小可用角度:27度"));
    EXPECT_EQ(a.report[5], QString::fromUtf8("<h2><font color='green'>测试通过</font></h2>"));

    // Abnormal samples above max + noise: the same sweep against a lower max fails.
    const Analysis high = FindMaxHalfMaxValueAngel(triangle(1030, 515, 3000, 10), Limits{2000, 800, 16});
    EXPECT_EQ(high.abnormal, 179);
    EXPECT_EQ(high.verdict, Verdict::Failed);

    // Off-centre: the fixture warning, the verdict still passed.
    const Analysis off = FindMaxHalfMaxValueAngel(triangle(1030, 300, 3000, 10), lim);
    EXPECT_TRUE(off.fixtureWarning);
    EXPECT_EQ(off.verdict, Verdict::Passed);
    EXPECT_NEAR(off.centreStep, 299, 1);

    // A flat sweep: the picks take the first indices in turn.
    const Analysis flat = FindMaxHalfMaxValueAngel(std::vector<int>(200, 1000), lim);
    EXPECT_EQ(flat.maxValue, 1000);
    EXPECT_EQ(flat.centreStep, 77);
    EXPECT_EQ(flat.noise, 1000);
    EXPECT_EQ(flat.leftStep, 76);
    EXPECT_EQ(flat.rightStep, 77);
    EXPECT_EQ(flat.verdict, Verdict::Failed);

    // Rising to the end: no right edge.
    std::vector<int> rising(1030, 100);
    for (int i = 300; i < 1030; ++i) rising[size_t(i)] = 100 + (i - 300) * 4;
    EXPECT_EQ(FindMaxHalfMaxValueAngel(rising, lim).verdict, Verdict::EdgeNotFound);

    // Sweeps the picking cannot work on.
    const struct {
        const char* name;
        std::vector<int> values;
    } bad[] = {{"no steps", {}},
               {"one step", {500}},
               {"all -5", std::vector<int>(1030, -5)},
               {"all 5000", std::vector<int>(1030, 5000)},
               {"29 values below 4096", [] {
                    std::vector<int> v(1030, 4500);
                    for (int i = 0; i < 29; ++i) v[size_t(i)] = 10;
                    return v;
                }()}};
    for (const auto& c : bad) {
        const Analysis r = FindMaxHalfMaxValueAngel(c.values, lim);
        EXPECT_EQ(r.verdict, Verdict::NotEnoughData) << c.name;
        EXPECT_TRUE(r.verdictLine.contains("not enough data")) << c.name;
    }
}

TEST(LightAnalysis, PicksSpansAndPhysicalCentres) {
    EXPECT_EQ(IndexOfMax({1, 5, 5, 2}), 1) << "two equal maxima: the earlier";
    EXPECT_EQ(IndexOfMax({-3, -2}), -1);
    EXPECT_EQ(IndexOfMin({5000, 4096, 4095, 4095}), 2);
    EXPECT_EQ(IndexOfMin({4096, 9000}), -1);
    const struct {
        int n, half, centre;
    } cases[] = {{1030, 66, 515}, {410, 26, 205}, {100, 6, 50}, {1, 0, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(HalfSpanDegrees(c.n), c.half) << c.n;
        EXPECT_EQ(PhysicalCentreStep(c.n), c.centre) << c.n;
    }
}

TEST(LightAnalysis, WithoutLightDatTheDefaultLimitsFailAFlatSweep) {
    kptest::TempRoot root;
    std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
    const QByteArray folder = root.file("cfg").toLocal8Bit();
    std::memcpy(g_szConfigPath, folder.constData(), size_t(folder.size()));
    std::memset(g_stLightLimit, 0, sizeof g_stLightLimit); // never read
    ReadLightDat();
    for (int t = 0; t < 4; ++t) {
        const Limits l = LimitsOf(t);
        EXPECT_EQ(l.maxValue, 2500);
        EXPECT_EQ(l.minValue, 800);
        EXPECT_EQ(l.minAngle, 16);
    }
    EXPECT_NE(FindMaxHalfMaxValueAngel(std::vector<int>(1030, 300), LimitsOf(0)).verdict, Verdict::Passed);
    std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
}

TEST(LightAnalysis, ThePicturesOfAPassedSweep) {
    const std::vector<int> v = triangle(1030, 515, 3000, 10);
    const Limits lim{2500, 800, 16};
    const Analysis a = FindMaxHalfMaxValueAngel(v, lim);
    const Pictures p = DrawLightPictures(v, 1030, 0, lim, &a, true, "2024-03-05", " remark");
    ASSERT_EQ(p.total.size(), QSize(640, 500));
    // Receiver types: a dark grey curve area with a yellow curve.
    EXPECT_EQ(p.curve.pixelColor(5, 5), QColor(128, 128, 128));
    const int peakX = int(515 * 600.0 / 1030);
    EXPECT_EQ(p.curve.pixelColor(int(a.leftX), 150), QColor(Qt::blue));
    EXPECT_EQ(p.curve.pixelColor(int(a.centreX), 100), QColor(Qt::red));
    // Step 415 reads 2000, at y 180: the curve passes there.
    auto curveAt = [](const QImage& img, int step, QColor colour) {
        const int x = int(step * 600.0 / 1030);
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = 178; y <= 182; ++y)
                if (img.pixelColor(x + dx, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(curveAt(p.curve, 415, QColor(Qt::yellow)));
    int dots = 0;
    for (int x = 400; x < 440; ++x) dots += p.curve.pixelColor(x, 120) == QColor(Qt::red) ? 1 : 0;
    EXPECT_GT(dots, 5) << "the dotted line at the measured maximum";
    EXPECT_LT(dots, 40);
    // The limit lines in green at max + noise and min + noise.
    EXPECT_EQ(p.curve.pixelColor(50, 300 - 300 * 2600 / 5000), QColor(Qt::green));
    EXPECT_EQ(p.curve.pixelColor(50, 300 - 300 * 900 / 5000), QColor(Qt::green));
    // The physical centre's red triangle under the curve, in the whole picture.
    EXPECT_EQ(p.total.pixelColor(peakX + 20, 312), QColor(Qt::red));
    // The verdict line in green at the bottom of the result text.
    bool green = false;
    for (int x = 0; x < 200 && !green; ++x)
        for (int y = 470; y < 500 && !green; ++y) {
            const QColor c = p.total.pixelColor(x, y);
            green = c.green() > 150 && c.red() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(green);
    // A sender type: white area, dark magenta curve.
    const Pictures s = DrawLightPictures(v, 1030, 1, lim, &a, true, "2024-03-05", "");
    EXPECT_EQ(s.curve.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_TRUE(curveAt(s.curve, 415, QColor(Qt::darkMagenta)));
}

namespace {

struct Fixture {
    std::vector<int> modes, resets, starts;
    int stops = 0, restarts = 0;
    std::map<int, int32_t> sweep;
    QString saveAs;
    LightTestDevice device(const QString& dataFolder) {
        LightTestDevice d;
        d.switchMode = [this](int m) {
            modes.push_back(m);
            return 0;
        };
        d.start = [this](int, int steps, int, int, float* sg, float* rg) {
            starts.push_back(steps);
            *sg = 1.5f, *rg = 0.75f;
            return 0;
        };
        d.stop = [this] {
            ++stops;
            return 0;
        };
        d.motorReset = [this](int s) {
            resets.push_back(s);
            return 0;
        };
        d.values = [this] { return sweep; };
        d.restartService = [this] { ++restarts; };
        d.chooseSaveFile = [this](const QString&, const QString&) { return saveAs; };
        d.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 25, 1)); };
        d.dataFolder = [dataFolder] { return dataFolder; };
        return d;
    }
};

} // namespace

TEST(LightTestDialog, ASweepFromSetToTheSavedPicture) {
    ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
    kptest::TempRoot root;
    const SERVERCONFIGINFO saved = ServerConfig;
    ServerConfig.lightdata = 1;
    ServerConfig.needconnect = 1;
    std::memset(g_stLightLimit, 0, sizeof g_stLightLimit);
    g_stLightLimit[0] = LIGHTLIMIT{2500, 800, 16, 2500, 800, 16};
    Fixture fx;
    g_nPageOpen = 1;
    {
        InfraredLightTest dlg(fx.device(root.path()));
        auto* start = dlg.findChild<QPushButton*>("startButton");
        EXPECT_FALSE(start->isEnabled());
        dlg.findChild<QComboBox*>("typeBox")->setCurrentIndex(1);
        ASSERT_EQ(dlg.DealWithSet(), 0);
        EXPECT_EQ(fx.modes, std::vector<int>{1}) << "a sender type";
        EXPECT_TRUE(start->isEnabled());
        dlg.findChild<QComboBox*>("typeBox")->setCurrentIndex(0);
        // A scan circle of 0 is refused; an empty one names its field.
        auto* scan = dlg.findChild<QLineEdit*>("scanEdit");
        scan->clear();
        EXPECT_EQ(dlg.StartTest(), -1);
        EXPECT_TRUE(dlg.statusText().contains(ShellText(607)));
        scan->setText("1");
        auto* steps = dlg.findChild<QLineEdit*>("stepsEdit");
        steps->setText("abc");
        EXPECT_EQ(dlg.StartTest(), -1);
        EXPECT_TRUE(dlg.statusText().contains("abc")) << dlg.statusText().toStdString();
        steps->setText("-1030"); // a negative count sweeps back
        ASSERT_EQ(dlg.StartTest(), 0);
        EXPECT_EQ(fx.starts, std::vector<int>{-1030});
        EXPECT_EQ(dlg.view()->steps(), 1030);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("sendGainEdit")->text(), "1.5");
        EXPECT_EQ(dlg.findChild<QLineEdit*>("recvGainEdit")->text(), "0.75");
        // Half a sweep: nothing analysed yet.
        const std::vector<int> v = triangle(1030, 515, 3000, 10);
        for (int i = 0; i < 500; ++i) fx.sweep[i] = v[size_t(i)];
        dlg.view()->Refresh();
        EXPECT_FALSE(dlg.view()->analysis());
        EXPECT_TRUE(fx.resets.empty());
        // The whole sweep: analysed, reported, turned back once.
        for (int i = 0; i < 1030; ++i) fx.sweep[i] = v[size_t(i)];
        dlg.view()->Refresh();
        dlg.view()->Refresh();
        ASSERT_TRUE(dlg.view()->analysis());
        EXPECT_EQ(dlg.view()->analysis()->verdict, Verdict::Passed);
        EXPECT_TRUE(dlg.resultText().contains(QString::fromUtf8("测试通过")));
        EXPECT_EQ(fx.resets, std::vector<int>{1030}) << "Reset drives the motor by the negated count";
        // One line of the sweep in the data file, appended.
        QFile data(root.path() + "/lighttestdata.txt");
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = data.readAll().split('\n');
        EXPECT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith("2024-03-05 14:25:01 type 0: 100 100"));
        // A picture of the dialog after the sweep, for a person to look at.
        dlg.grab().save(kptest::testOutputFile(QStringLiteral("light-test.png")));
        // The motor's steps: with a negative count forward goes back.
        fx.resets.clear();
        dlg.DealWithStepForward();
        dlg.DealWithStepBackward();
        steps->setText("0");
        dlg.DealWithStepForward();
        EXPECT_EQ(fx.resets, (std::vector<int>{-10, 10, -10}));
        // Saved: the whole picture, the folder kept.
        fx.saveAs = root.file("pics/tube.png");
        QDir().mkpath(root.file("pics"));
        dlg.DealWithSave();
        EXPECT_TRUE(dlg.statusText().contains("green")) << dlg.statusText().toStdString();
        EXPECT_EQ(QImage(fx.saveAs).size(), QSize(640, 500));
        EXPECT_EQ(QString::fromLocal8Bit(ServerConfig.LightImgPath), root.file("pics"));
        fx.saveAs = "/proc/nowhere/x.png";
        dlg.DealWithSave();
        EXPECT_TRUE(dlg.statusText().contains("red"));
        EXPECT_EQ(QString::fromLocal8Bit(ServerConfig.LightImgPath), root.file("pics"));
        ASSERT_EQ(dlg.DealWithStop(), 0);
        EXPECT_FALSE(dlg.view()->running());
        dlg.show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
        EXPECT_EQ(g_nPageOpen, 0);
        EXPECT_EQ(fx.stops, 2);
        EXPECT_EQ(fx.restarts, 1) << "the board service takes the boards back";
    }
    ServerConfig = saved;
}
