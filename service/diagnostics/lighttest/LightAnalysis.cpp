#include "service/diagnostics/lighttest/LightAnalysis.h"

#include "service/shell/BoardDataFiles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace lighttest {

Limits LimitsOf(int type) {
    const LIGHTLIMIT& l = g_stLightLimit[type >= 2 ? 1 : 0];
    const bool sender = type == 1 || type == 3;
    return sender ? Limits{l.sendmaxvalue, l.sendminvalue, l.sendminangle}
                  : Limits{l.recvmaxvalue, l.recvminvalue, l.recvminangle};
}

int IndexOfMax(const std::vector<int>& v) {
    int best = -1, at = -1;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > best) best = v[i], at = int(i);
    return at;
}

int IndexOfMin(const std::vector<int>& v) {
    int best = 4096, at = -1;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] < best) best = v[i], at = int(i);
    return at;
}

namespace {

int levelY(int v) { return kCurveH - (kCurveH * v) / kFullScale; }

QString para(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

Analysis FindMaxHalfMaxValueAngel(const std::vector<int>& M, const Limits& lim) {
    Analysis a;
    const int n = int(M.size());
    a.physicalCentre = PhysicalCentreStep(n);
    auto fail = [&](Verdict v, const char* why) {
        a.verdict = v;
        a.verdictLine = QStringLiteral("<h2><font color='red'>") + para("测试不通过") + QStringLiteral(" (") +
                        QString::fromLatin1(why) + QStringLiteral(")</font></h2>");
        a.report = {para("测试结果"), a.verdictLine};
        return a;
    };
    if (n == 0) return fail(Verdict::NotEnoughData, "not enough data");
    std::vector<int> V = M;
    std::vector<long long> picks;
    for (int k = 0; k < 5; ++k) {
        const int i = IndexOfMax(V);
        if (i < 0) return fail(Verdict::NotEnoughData, "not enough data");
        picks.push_back(i);
        V[size_t(i)] = 0;
    }
    long long sum = 0;
    for (long long i : picks) sum += i;
    const int c5 = int(sum / 5);
    a.maxValue = M[size_t(c5)];
    V = M;
    for (int k = 0; k < 160; ++k) {
        const int i = IndexOfMax(V);
        if (i < 0) return fail(Verdict::NotEnoughData, "not enough data");
        picks.push_back(i);
        V[size_t(i)] = 0;
    }
    sum = 0;
    for (long long i : picks) sum += i;
    const int C = int(sum / 165);
    a.centreStep = C;
    V = M;
    long long noiseSum = 0;
    for (int k = 0; k < 30; ++k) {
        const int i = IndexOfMin(V);
        if (i < 0) return fail(Verdict::NotEnoughData, "not enough data");
        noiseSum += M[size_t(i)];
        V[size_t(i)] = 4096;
    }
    a.noise = int(noiseSum / 30);
    const double p = double(kCurveW) / n;
    a.centreAngle = int(std::trunc(C * kDegreesPerStep));
    a.centreX = C * p;
    const int T = lim.minValue + a.noise + 1;
    bool leftFound = false, rightFound = false;
    for (int j = C - 1; j >= 0; --j)
        if (M[size_t(j)] <= T) {
            a.leftStep = j, a.leftValue = M[size_t(j)], leftFound = true;
            break;
        }
    for (int j = C; j < n; ++j)
        if (M[size_t(j)] <= T) {
            a.rightStep = j, a.rightValue = M[size_t(j)], rightFound = true;
            break;
        }
    a.leftAngle = int(std::trunc(a.leftStep * kDegreesPerStep));
    a.rightAngle = int(std::trunc(a.rightStep * kDegreesPerStep));
    a.leftX = a.leftStep * p, a.rightX = a.rightStep * p;
    a.leftWidth = a.centreAngle - a.leftAngle;
    a.rightWidth = a.rightAngle - a.centreAngle;
    a.fixtureWarning = std::abs(C - a.physicalCentre) > kCentreTolerance;
    const int range = a.rightStep - a.leftStep;
    a.allowedAbnormal = int(std::trunc(0.25 * range));
    for (int v : M) a.abnormal += v > lim.maxValue + a.noise ? 1 : 0;
    const int usable = std::min(a.leftWidth, a.rightWidth);
    const bool passed = leftFound && rightFound && usable >= lim.minAngle && a.abnormal <= a.allowedAbnormal;
    a.verdict = passed ? Verdict::Passed : (leftFound && rightFound ? Verdict::Failed : Verdict::EdgeNotFound);
    if (passed)
        a.verdictLine = QStringLiteral("<h2><font color='green'>") + para("测试通过") + QStringLiteral("</font></h2>");
    else if (a.verdict == Verdict::EdgeNotFound)
        a.verdictLine = QStringLiteral("<h2><font color='red'>") + para("测试不通过") +
                        QStringLiteral(" (edge not found)</font></h2>");
    else
        a.verdictLine = QStringLiteral("<h2><font color='red'>") + para("测试不通过") + QStringLiteral("</font></h2>");
    a.report = {para("测试结果"),
                para("可用幅度范围要求:") + QString::number(lim.minValue + a.noise) + QStringLiteral("-") +
                    QString::number(lim.maxValue + a.noise) + para("  实测最大幅度:") + QString::number(a.maxValue),
                para("环境噪声:") + QString::number(a.noise),
                para("允许异常采样点个数:") + QString::number(a.allowedAbnormal) + para(" 实际异常采样点个数:") +
                    QString::number(a.abnormal),
                para("可用角度要求:") + QString::number(lim.minAngle) + para("度") + para(" 实测最小可用角度:") +
                    QString::number(usable) + para("度"),
                a.verdictLine};
    return a;
}

int HalfSpanDegrees(int n) { return int(std::trunc(kDegreesPerStep * n)) / 2; }
int PhysicalCentreStep(int n) { return int(std::trunc((n + 1) * 0.5)); }

QString TubeName(int type) {
    static const char* names[4] = {"  白板接收管  ", "  白板发射管  ", "  大屏接收管  ", "  大屏发射管  "};
    return type >= 0 && type < 4 ? QString::fromUtf8(names[type]) : QString();
}

Pictures DrawLightPictures(const std::vector<int>& M, int n, int type, const Limits& lim, const Analysis* a,
                           bool running, const QString& date, const QString& remark) {
    Pictures out;
    const bool sender = type == 1 || type == 3;
    const double p = n > 0 ? double(kCurveW) / n : 0;
    out.curve = QImage(kCurveW, kCurveH, QImage::Format_RGB32);
    out.curve.fill(sender ? QColor(Qt::white) : QColor(128, 128, 128));
    out.withAxes = QImage(640, 350, QImage::Format_RGB32);
    out.withAxes.fill(QColor(192, 192, 192));
    out.result = QImage(640, 150, QImage::Format_RGB32);
    out.result.fill(Qt::white);
    out.total = QImage(640, 500, QImage::Format_RGB32);
    out.total.fill(QColor(192, 192, 192));
    const bool complete = n > 0 && int(M.size()) == n;
    const int noise = a ? a->noise : 0;
    if (running) {
        QPainter c(&out.curve);
        if (complete) {
            QPolygonF curve;
            for (int i = 0; i < n; ++i) curve << QPointF(i * p, levelY(M[size_t(i)]));
            c.setPen(QPen(sender ? QColor(Qt::darkMagenta) : QColor(Qt::yellow), 1));
            c.drawPolyline(curve);
        }
        c.setPen(QPen(Qt::green, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int v : {lim.maxValue + noise, lim.minValue + noise}) c.drawLine(0, levelY(v), kCurveW, levelY(v));
        if (complete && a && a->verdict != Verdict::NotEnoughData) {
            c.setPen(QPen(Qt::red, 1));
            c.drawLine(int(a->centreX), 0, int(a->centreX), kCurveH);
            c.setPen(QPen(Qt::blue, 1));
            c.drawLine(int(a->leftX), 0, int(a->leftX), kCurveH);
            c.drawLine(int(a->rightX), 0, int(a->rightX), kCurveH);
            c.setPen(QPen(Qt::red, 1, Qt::DotLine));
            for (int v : {a->noise, a->maxValue}) c.drawLine(0, levelY(v), kCurveW, levelY(v));
        }
    }
    // The axes around the curve, on the picture that is saved.
    QPainter s(&out.withAxes);
    s.drawImage(20, 0, out.curve);
    s.setPen(QPen(Qt::black, 1));
    // The value marks stand in a 25-pixel margin: a font small enough for 5000.
    QFont small = s.font();
    for (int px = 11; px >= 6; --px) {
        small.setPixelSize(px);
        if (QFontMetrics(small).horizontalAdvance(QStringLiteral("5000")) <= 24) break;
    }
    const QFont normal = s.font();
    s.setFont(small);
    for (int k = 0; k <= 10; ++k) {
        const int y = kCurveH - 30 * k;
        s.setPen(Qt::black);
        s.drawText(QRect(0, y - 15, 25, 30), Qt::AlignLeft | Qt::AlignVCenter, QString::number(k * 500));
        s.setPen(Qt::green);
        s.drawLine(10, y, 20, y);
    }
    s.setFont(normal);
    s.setPen(Qt::black);
    if (complete && a && a->verdict != Verdict::NotEnoughData) {
        s.drawText(QRect(int(a->leftX) + 20, kCurveH, 25, 40), Qt::AlignLeft, QStringLiteral("-") + QString::number(a->leftWidth));
        s.drawText(QRect(int(a->centreX) + 20, kCurveH, 25, 40), Qt::AlignLeft, QStringLiteral("0"));
        s.drawText(QRect(int(a->rightX) + 20, kCurveH, 25, 40), Qt::AlignLeft, QString::number(a->rightWidth));
    }
    const int half = HalfSpanDegrees(n);
    s.drawText(QRect(20, kCurveH + 20, 50, 40), Qt::AlignLeft, QStringLiteral("-") + QString::number(half));
    s.drawText(QRect(620, kCurveH + 20, 50, 40), Qt::AlignLeft, QString::number(half));
    const int pc = PhysicalCentreStep(n);
    const double tip = pc * p + 20;
    s.setPen(Qt::red);
    s.setBrush(Qt::red);
    s.drawPolygon(QPolygonF({QPointF(tip, kCurveH), QPointF(tip - 10, kCurveH + 20), QPointF(tip + 10, kCurveH + 20)}));
    s.end();
    // The result text.
    QPainter r(&out.result);
    r.setPen(Qt::black);
    QStringList lines{QString::fromUtf8("测试结果"), date + TubeName(type) + remark};
    if (a && a->report.size() >= 6)
        for (int i = 1; i <= 4; ++i) lines << a->report[i];
    for (int i = 0; i < lines.size(); ++i) r.drawText(0, 20 + 20 * i, lines[i]);
    if (a && complete) {
        r.setPen(a->verdict == Verdict::Passed ? Qt::green : Qt::red);
        r.drawText(0, 20 + 20 * int(lines.size()),
                   QString::fromUtf8(a->verdict == Verdict::Passed ? "测试通过" : "测试不通过"));
    }
    r.end();
    QPainter t(&out.total);
    t.drawImage(0, 0, out.withAxes);
    t.drawImage(0, 350, out.result);
    return out;
}

} // namespace lighttest
