// The stored point and time lists of a stroke: the readers over the parsed
// bytes read every text as the earlier readers (QString pieces read with
// QString::toDouble and toLongLong) did, and the writers give the bytes the
// earlier writers (QString::asprintf "%4.1f," and QString::number) gave.
#include "ink/strokes/KpInkStroke.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The earlier readers and writers, as the lists were read and written before.
std::vector<KpInkPoint> earlierPoints(const QString& text) {
    std::vector<KpInkPoint> points;
    const QStringList numbers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    double x = 0, y = 0;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        bool okX = false, okY = false;
        const double dx = numbers[i].trimmed().toDouble(&okX);
        const double dy = numbers[i + 1].trimmed().toDouble(&okY);
        const double nx = points.empty() ? dx : x + dx;
        const double ny = points.empty() ? dy : y + dy;
        if (!okX || !okY || !std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e30 || std::fabs(ny) > 1e30)
            break;
        x = nx;
        y = ny;
        points.emplace_back(float(x), float(y), 0, 0.5f);
    }
    return points;
}

std::vector<int32_t> earlierTimes(const QString& text, size_t count) {
    const QStringList numbers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<int32_t> times(count, 0);
    int64_t t = 0;
    for (size_t i = 0; i < std::min(count, size_t(numbers.size())); ++i) {
        const int64_t v = numbers[qsizetype(i)].trimmed().toLongLong();
        t = i == 0 ? v : t + v;
        t = std::clamp<int64_t>(t, INT32_MIN, INT32_MAX);
        times[i] = int32_t(t);
    }
    return times;
}

// Each number as the earlier writer wrote it ("%4.1f,"), each difference
// taken from the previous point as the written numbers sum it up.
QString earlierFormat(const std::vector<KpInkPoint>& points) {
    QString text;
    double wx = 0, wy = 0;
    for (const KpInkPoint& point : points) {
        const QString x = QString::asprintf("%4.1f", double(point.x) - wx);
        const QString y = QString::asprintf("%4.1f", double(point.y) - wy);
        wx += x.trimmed().toDouble();
        wy += y.trimmed().toDouble();
        text += x + QLatin1Char(',') + y + QLatin1Char(',');
    }
    return text;
}

void expectSamePoints(const std::vector<KpInkPoint>& got, const std::vector<KpInkPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "point " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "point " << i;
    }
}

} // namespace

TEST(PointList, OddAndDamagedTextsReadAsTheEarlierReaderReadThem) {
    QString million;
    million.reserve(7'000'000);
    for (int i = 0; i < 1'000'000; ++i) million += (i % 2 ? QStringLiteral("-0.3,") : QStringLiteral(" 1.2,"));
    const QString cases[] = {
        QStringLiteral("10.2,20.8, 2.1,-1.1,"),
        QStringLiteral(""), QStringLiteral(","), QStringLiteral(",,,"), QStringLiteral("  "),
        QStringLiteral("1e2,2E-1,3.5e+1,-4e0,"),                   // exponents
        QStringLiteral("1,5,2,5,3,75,"),                           // decimal commas of old lists
        QStringLiteral("1.5,nan,2,3,"), QStringLiteral("inf,1,"), QStringLiteral("-inf,1,"), QStringLiteral("NaN,1,"),
        QStringLiteral("1.5,2.5,3."),                              // ends in the middle of a number
        QStringLiteral("1.5,2.5,3.7,4"), QStringLiteral("1.5,2.5,-"), QStringLiteral("1.5,2.5,3.7,4e"),
        QStringLiteral("+1.5,+2,"), QStringLiteral("007.50,-000.1,"), QStringLiteral(".5,5.,"), QStringLiteral("-.5,-5.,"),
        QStringLiteral(" \t1.5\t , 2.5 ,"), QStringLiteral("1.5 2.5,3,"), QStringLiteral("1.5,,,2.5,,"),
        QStringLiteral("0x10,1,"), QStringLiteral("1e400,1,"), QStringLiteral("1e-400,1,"), QStringLiteral("1e29,1e29,9e29,1,"),
        QStringLiteral("123456789012345.5,1,"), QStringLiteral("1234567890123456789,1,"), QStringLiteral("0.1234567890123456789,1,"),
        QStringLiteral("\u0661.5,1,"), QStringLiteral("1.5,\u00a02.5,"), QStringLiteral("1.5\u00a0,2.5,"), QStringLiteral("abc,def,"),
        QStringLiteral("-0,-0.0,"), QStringLiteral("1.5,2.5,junk,4,5,6,"),
        million,
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(60).toStdString());
        const std::vector<KpInkPoint> want = earlierPoints(text);
        expectSamePoints(kp::ink::ParsePointList(text.toUtf8().constData()), want);
        // The times of the same texts, on as many points.
        std::vector<KpInkPoint> points(want.size() + 2);
        kp::ink::ParseTimeList(text.toUtf8().constData(), points);
        const std::vector<int32_t> times = earlierTimes(text, points.size());
        for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].time, times[i]) << "time " << i;
    }
    EXPECT_EQ(kp::ink::ParsePointList(million.toUtf8().constData()).size(), 500'000u);
}

TEST(PointList, TimeTextsReadAsTheEarlierReaderReadThem) {
    const QString cases[] = {
        QStringLiteral("1000,16,14,"), QStringLiteral("-5,+7, 8 ,x,9,"), QStringLiteral("2147483647,1,-1,"),
        QStringLiteral("-2147483648,-1,1,"),
        QStringLiteral("99999999999999999999,1,"), QStringLiteral("1.5,2,"), QStringLiteral("1e3,2,"),
        QStringLiteral("1234567890123456789,-1234567890123456789,5,"), QStringLiteral(",,3,,4"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        std::vector<KpInkPoint> points(6);
        kp::ink::ParseTimeList(text.toUtf8().constData(), points);
        const std::vector<int32_t> times = earlierTimes(text, points.size());
        for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].time, times[i]) << "time " << i;
    }
    // Differences at the end of 64 bits: the earlier sum left its range and
    // came back negative; the sum now stays at the top of the time range.
    std::vector<KpInkPoint> points(3);
    kp::ink::ParseTimeList("9223372036854775807,9223372036854775807,-9223372036854775807,", points);
    EXPECT_EQ(points[0].time, INT32_MAX);
    EXPECT_EQ(points[1].time, INT32_MAX);
    EXPECT_EQ(points[2].time, INT32_MIN);
}

// Points of many magnitudes, on quarter and tenth grids (exact halves), of
// both signs and at zero: each written number is the earlier writer's, and
// the time list is QString::number's digits.
TEST(PointList, TheWritersGiveTheEarlierBytes) {
    std::mt19937 random(53);
    std::uniform_real_distribution<float> spread(-3000.0f, 3000.0f);
    for (int round = 0; round < 200; ++round) {
        std::vector<KpInkPoint> points;
        float x = spread(random), y = spread(random);
        for (int i = 0; i < 80; ++i) {
            switch ((round + i) % 5) {
            case 0: x += 0.25f * float(int(random() % 40) - 20); break;            // quarter grid: exact halves
            case 1: y += float(int(random() % 30) - 15) / 10.0f; break;
            case 2: x += spread(random) / 100.0f; y -= spread(random) / 1000.0f; break;
            case 3: x = -x; break;                                                   // signs
            default: y += 1e-6f * float(random() % 3); break;
            }
            points.emplace_back(x, y, int32_t(random() % 100000) - 50000, 0.5f);
        }
        EXPECT_EQ(kp::ink::FormatPointList(points), earlierFormat(points));
        // Slowly drawn or not, the list is written against the read points.
        const std::vector<KpInkPoint> read = kp::ink::ParsePointList(kp::ink::FormatPointList(points));
        ASSERT_EQ(read.size(), points.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_LE(std::fabs(read[i].x - points[i].x), 0.0501f);
            EXPECT_LE(std::fabs(read[i].y - points[i].y), 0.0501f);
        }
        QString times;
        for (size_t i = 0; i < points.size(); ++i)
            times += QString::number(i == 0 ? int64_t(points[i].time) : int64_t(points[i].time) - points[i - 1].time) +
                     QLatin1Char(',');
        EXPECT_EQ(kp::ink::FormatTimeList(points), times);
    }
    // Each number as the earlier writer wrote it, alone.
    for (const double v : {0.25, -0.25, 0.75, 2.25, -0.0, 0.0, -0.04, 0.04, 0.05, -0.05, 0.15, 99.95, -99.95, 1e20,
                           -1e20, 123456.25, 1e300, double(INFINITY), double(-INFINITY), double(NAN), 4503599627370496.5}) {
        std::vector<KpInkPoint> one{KpInkPoint(float(v), float(-v), 0, 0.5f)};
        EXPECT_EQ(kp::ink::FormatPointList(one), earlierFormat(one)) << v;
    }
}

// A long stroke drawn at an even pace whose steps fall between two stored
// tenths (0.26, -0.13 ...): each difference rounded alone would carry its
// rounding error into every later point. Written and read again, every point
// of the stroke stays within half the stored precision of the drawn one, at
// its start and at its end alike.
TEST(PointList, ALongStrokeReadsBackWithinHalfThePrecisionOfEveryPoint) {
    struct Pace {
        double dx, dy;
    };
    const Pace paces[] = {{0.26, -0.13}, {1.37, 0.84}, {-2.449, 3.151}, {0.5, 0.25}, {7.77, -0.35}};
    for (const Pace& pace : paces) {
        SCOPED_TRACE(testing::Message() << "step " << pace.dx << ", " << pace.dy);
        std::vector<KpInkPoint> drawn;
        for (int i = 0; i < 2000; ++i)
            drawn.emplace_back(float(412.33 + pace.dx * i + 0.4 * std::sin(i / 9.0)),
                               float(300.71 + pace.dy * i), 1000 + 8 * i, 0.5f);
        const QString text = kp::ink::FormatPointList(drawn);
        const std::vector<KpInkPoint> read = kp::ink::ParsePointList(text);
        ASSERT_EQ(read.size(), drawn.size());
        double worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < read.size(); ++i) {
            const double d = std::max(std::fabs(double(read[i].x) - drawn[i].x), std::fabs(double(read[i].y) - drawn[i].y));
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // Half a tenth, and the float rounding of points near a thousand.
        EXPECT_LE(worst, 0.05 + 2e-3) << "worst at point " << at;
        // Each number is still "%4.1f," of a difference: the stored form a reader expects.
        const QStringList numbers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        ASSERT_EQ(numbers.size(), qsizetype(2 * drawn.size()));
        for (const QString& n : numbers) {
            bool ok = false;
            EXPECT_EQ(QString::asprintf("%4.1f", n.toDouble(&ok)), n);
            EXPECT_TRUE(ok);
        }
    }
}
