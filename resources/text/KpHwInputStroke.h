// The ink of one stroke a pupil writes by hand into a text box: the raw pen
// points the recognition engine reads later, and a smooth outline of cubic
// Bezier pieces built while the points arrive. The tail piece after the last
// confirmed stretch is refitted at every point (the ink pens' fitter,
// ink/strokes/KpCurveFit) and confirmed once the pen has travelled 30 pixels
// past its start or turned back into itself (a corner).
//
// Two modes: with an opaque, solid, round-capped pen the outline holds only
// the tail and every confirmed stretch is painted once into the canvas
// image through the owner (incremental); with any other pen the outline
// holds the whole curve so far (full redraw). User-interface thread only.
#pragma once

#include "helpers/KpInkPoint.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class TevInputStroke;
class CKpTInputHWStroke;

// One sampled pen point: canvas position, tick count in milliseconds and
// pressure (0.5 by default), with the ink point's arithmetic.
class TevInputPoint {
public:
    TevInputPoint() = default;
    TevInputPoint(float px, float py, int32_t ptime = 0, float ppressure = 0.5f)
        : x(px), y(py), time(ptime), pressure(ppressure) {}
    explicit TevInputPoint(const KpInkPoint& p) : x(p.x), y(p.y), time(p.time), pressure(p.pressure) {}
    TevInputPoint(const TevInputPoint&) = default;
    TevInputPoint& operator=(const TevInputPoint&) = default;
    virtual ~TevInputPoint() = default;

    KpInkPoint ink() const { return KpInkPoint(x, y, time, pressure); }

    // All four fields.
    TevInputPoint operator-(const TevInputPoint& o) const;
    TevInputPoint operator+(const TevInputPoint& o) const;
    // x, y and pressure scaled; the time taken as unsigned, scaled and truncated.
    TevInputPoint operator*(float factor) const;
    TevInputPoint operator/(float divisor) const;
    // The dot product of (x, y).
    float Dot(const TevInputPoint& o) const;
    float Length() const;
    // (x, y) to length 1, or to the given length; unchanged when the
    // length is 1e-6 or less.
    TevInputPoint& Normalize();
    TevInputPoint& SetLength(float length);
    // Each field a + (b - a) * t, the time unsigned and truncated.
    static TevInputPoint Lerp(const TevInputPoint& a, const TevInputPoint& b, float t);

    float x = 0.0f;
    float y = 0.0f;
    int32_t time = 0;
    float pressure = 0.5f;
};

// The pen of one handwritten stroke, with its own defaults (opaque red,
// width 2, solid, round caps). The pen and the fill brush are made by the
// constructor from the fields.
class TevRenderProperty {
public:
    TevRenderProperty();
    TevRenderProperty(const TevRenderProperty&) = delete;
    TevRenderProperty& operator=(const TevRenderProperty&) = delete;
    virtual ~TevRenderProperty();

    void SetWidth(float width);
    // rgb as 0x00RRGGBB: the pen kind becomes 0 (plain colour) and the draw
    // colour the draw transparency over that red, green and blue.
    void SetColor(uint32_t rgb);
    float GetWidth() const { return m_width; }
    // ARGB.
    uint32_t GetColor() const { return m_drawColor; }
    int32_t GetDashStyle() const { return m_dashStyle; }
    int32_t GetStartCap() const { return m_startCap; }
    int32_t GetEndCap() const { return m_endCap; }
    int32_t GetFillTransparency() const { return m_fillTransparency & 0xFF; }

    // The pen the stroke draws and measures with; may be null.
    QPen* Pen() const { return m_pen.get(); }
    const QBrush* FillBrush() const { return m_fillBrush.get(); }

    // Fields the readers above do not cover; tests and full-redraw callers
    // set them before the stroke begins.
    void SetDashStyle(int32_t style);
    void SetCaps(int32_t startCap, int32_t endCap);
    void SetFillTransparency(int32_t transparency) { m_fillTransparency = transparency; }

private:
    void applyPenColor();

    std::unique_ptr<QPen> m_pen;
    std::unique_ptr<QBrush> m_fillBrush;
    std::unique_ptr<QBrush> m_textureBrush;
    int32_t m_penKind = 0;
    uint32_t m_drawColor = 0xFFFF0000u;
    int32_t m_drawTransparency = 255;
    QString m_drawTextureFile;
    float m_width = 2.0f;
    int32_t m_dashStyle = 0;
    int32_t m_startCap = 2;
    int32_t m_endCap = 2;
    int32_t m_brushKind = 0;
    uint32_t m_fillColor = 0xFF0000FFu;
    int32_t m_fillTransparency = 255;
    int32_t m_hatchStyle = 0;
    uint32_t m_hatchColors[2] = {0xFF000000u, 0xFFFFFFFFu};
    QString m_fillTextureFile;
};

// What a stroke asks of the recognition module that made it: paint the
// stroke as it now stands into the canvas image (it stays there without
// being drawn again), and show a rectangle of the canvas on the screen.
class ITevInputStrokeOwner {
public:
    virtual void RepaintStroke(TevInputStroke* stroke) = 0;
    virtual void RepaintStrokeRect(TevInputStroke* stroke, float x, float y, float width, float height) = 0;

protected:
    ~ITevInputStrokeOwner() = default;
};

class TevInputStroke {
public:
    using Points = std::vector<KpInkPoint>;

    explicit TevInputStroke(ITevInputStrokeOwner* owner = nullptr);
    TevInputStroke(const TevInputStroke&) = delete;
    TevInputStroke& operator=(const TevInputStroke&) = delete;
    virtual ~TevInputStroke();

    // The pen steps on the stroke's own raw point list, repaint on; the pen
    // id and the previous point are not used.
    virtual void PenDown(int penId, const TevInputPoint& point);
    virtual void PenUp(int penId, const TevInputPoint& point);
    virtual void PenMove(int penId, const TevInputPoint& previous, const TevInputPoint& point);
    // Paints the outline, the lines 0.55 times as wide as the pen.
    virtual void Draw(QPainter& painter);
    // The outline's bounds drawn with the pen, grown by 3 on every side.
    virtual QRectF GetBounds(QRectF* rect = nullptr);
    virtual void BeginPoints(Points& points, const TevInputPoint& point, bool repaint);
    virtual void AddPoint(Points& points, const TevInputPoint& point, bool repaint);
    virtual void EndPoints(Points& points, const TevInputPoint& point, bool repaint);

    void AddPointIncremental(Points& points, const TevInputPoint& point, bool repaint);
    void AddPointFullRedraw(Points& points, const TevInputPoint& point, bool repaint);

    TevRenderProperty& RenderProperty() { return m_renderProperty; }
    const QPainterPath& OutlinePath() const { return m_outline; }
    const Points& RawPoints() const { return m_points; }
    const Points& ConfirmedControls() const { return m_confirmed; }
    const Points& TailControls() const { return m_tail; }
    const std::vector<float>& CumulativeLengths() const { return m_lengths; }
    int SplitIndex() const { return m_splitIndex; }
    bool Continuity() const { return m_continuity != 0; }
    int Mode() const { return m_mode; }
    float WidthScale() const { return m_widthScale; }
    ITevInputStrokeOwner* Owner() const { return m_owner; }
    CKpTInputHWStroke* Item() const { return m_item; }
    void SetItem(CKpTInputHWStroke* item) { m_item = item; }

    static constexpr float kFitTolerance = 4.0f;
    static constexpr float kPieceLength = 30.0f;
    static constexpr float kTurnLimit = 0.5f;

private:
    // The turn test against the end of the confirmed curve.
    bool turnedBack(const KpInkPoint& p) const;
    void fitTail(const Points& points);
    void confirm(Points& points, bool continuity, bool repaint);
    void rebuildOutline(bool withConfirmed);
    void showRect(const QRectF& rect);

    TevRenderProperty m_renderProperty;
    QPainterPath m_outline;
    Points m_points;
    Points m_confirmed;
    Points m_tail;
    int m_splitIndex = 0;
    uint8_t m_continuity = 0;
    std::vector<float> m_lengths;
    float m_widthScale = 0.55f;
    ITevInputStrokeOwner* m_owner = nullptr;
    float m_fitTolerance = kFitTolerance;
    float m_pieceLength = kPieceLength;
    float m_turnLimit = kTurnLimit;
    int m_mode = 1;
    CKpTInputHWStroke* m_item = nullptr;
};

namespace kp::stowery {
// Adds the control list to the path in groups of four, one cubic segment
// each; a remainder of fewer than four points is left out.
void AppendBezierGroups(QPainterPath& path, const TevInputStroke::Points& controls);
} // namespace kp::stowery
