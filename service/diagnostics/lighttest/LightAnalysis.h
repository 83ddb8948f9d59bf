// The angle analysis of an IR tube's light sweep: the peak, the ambient
// noise, the centre, the usable edges and angles and the verdict against the
// limits of the tube type, as a pure function of the sweep's values; and the
// pictures the light test view draws from it.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace lighttest {

constexpr double kDegreesPerStep = 0.12926829;
constexpr int kCurveW = 600, kCurveH = 300;
constexpr int kFullScale = 5000;
constexpr int kCentreTolerance = 20;

struct Limits {
    int maxValue = 2500, minValue = 800, minAngle = 16;
};
// The limits of light type 0..3 (board receiver, board sender, screen
// receiver, screen sender) as light.dat gave them.
Limits LimitsOf(int lightType);

// Index of the first largest value (best from -1) / of the first smallest
// value below 4096; -1 when there is none.
int IndexOfMax(const std::vector<int>& v);
int IndexOfMin(const std::vector<int>& v);

enum class Verdict { Passed, Failed, NotEnoughData, EdgeNotFound };

struct Analysis {
    Verdict verdict = Verdict::NotEnoughData;
    int maxValue = 0, noise = 0;
    int centreStep = 0, centreAngle = 0;
    int leftStep = 0, leftValue = 0, leftAngle = 0;
    int rightStep = 0, rightValue = 0, rightAngle = 0;
    int leftWidth = 0, rightWidth = 0;
    int physicalCentre = 0;
    int allowedAbnormal = 0, abnormal = 0;
    bool fixtureWarning = false; // the centre more than 20 steps from the physical centre
    double centreX = 0, leftX = 0, rightX = 0;
    QStringList report; // the result text's paragraphs
    QString verdictLine;
};
// The analysis of a complete sweep of n = values.size() steps. A sweep the
// picking cannot work on (no steps, no value above -1, fewer than 30 values
// below 4096) is "not enough data"; a sweep without a left or right edge at
// or below the threshold fails as "edge not found".
Analysis FindMaxHalfMaxValueAngel(const std::vector<int>& values, const Limits& limits);

// Half the sweep's span in degrees (the labels -A/2 and A/2 under the
// curve) and the fixture's physical centre step, for n steps.
int HalfSpanDegrees(int n);
int PhysicalCentreStep(int n);

// The tube names of the saved picture by light type.
QString TubeName(int lightType);

// The four pictures of a repaint: the curve (600 x 300), the curve with its
// axes (640 x 350), the result text (640 x 150) and the whole (640 x 500).
struct Pictures {
    QImage curve, withAxes, result, total;
};
// `values` holds the sweep so far (complete when its size is `steps`).
Pictures DrawLightPictures(const std::vector<int>& values, int steps, int lightType, const Limits& limits,
                           const Analysis* analysis, bool running, const QString& date, const QString& remark);

} // namespace lighttest
