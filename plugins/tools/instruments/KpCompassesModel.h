// What the compasses are without their window: a head, a needle leg and a
// pencil leg drawn inside one transparent window over the reset range, each
// part through its own matrix at its laid-out place; the hinge, both tips,
// the opening and the radius; six grip areas moved with their parts; and the
// gestures (moving by the head's lower half, turning about the right tip by
// its upper half, opening by either leg, swinging the pencil round the
// needle). The window's input shape is the union of the three parts.
#pragma once

#include "plugins/tools/instruments/KpInstrumentModel.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QTransform>

namespace kp::gizmark {

class KpCompassesModel : public KpInstrumentGestures {
public:
    // The grip areas in the order a press tests them.
    enum Grip { HeadLower, HeadUpper, LeftUpper, LeftLower, RightUpper, RightLower, GripCount };

    explicit KpCompassesModel(QSize range, InstrumentSkinLoader loader = {});

    // A new reset range (the window's size): laid out again.
    void setRange(QSize range);
    QSize range() const { return m_range; }

    InstrumentShape shape() const override { return InstrumentShape::Compasses; }
    const QString& sizeName() const override { return m_legLength; }
    QImage render() const override;
    QRegion inputShape(const QImage& picture) const override;
    bool coversRange() const override { return true; }
    bool paintsWithSlide() const override { return true; }
    void setInk(const QColor& ink) override { m_ink = ink; }
    InstrumentAction press(QPoint p) override;
    InstrumentAction move(QPoint p) override;
    InstrumentAction release(QPoint p) override;
    QList<int> menuRemovals() const override { return {0, 3, 5}; }
    bool menuChecked(int32_t id) const override;
    Effect command(int32_t id) override;

    QPointF hinge() const { return m_hinge; }
    QPointF leftTip() const { return m_leftTip; }
    QPointF rightTip() const { return m_rightTip; }
    QPointF needleTip() const { return m_leftPencil ? m_rightTip : m_leftTip; }
    QPointF pencilTip() const { return m_leftPencil ? m_leftTip : m_rightTip; }
    // Degrees between the legs, and the distance between the tips.
    float opening() const { return m_opening; }
    float radius() const { return m_radius; }
    bool leftPencil() const { return m_leftPencil; }
    int kind() const { return m_kind; } // 0 arc, 1 sector
    int mode() const { return m_mode; }
    double sweep() const { return m_sweep; } // radians, clockwise positive
    const QPolygonF& grip(Grip g) const { return m_grips[g]; }
    const QTransform& headMatrix() const { return m_head; }
    const QTransform& leftMatrix() const { return m_left; }
    const QTransform& rightMatrix() const { return m_right; }
    QSize legSize() const { return m_legPicture[0].size(); }
    // The parts' rectangles through their matrices (window pixels).
    QPolygonF headOutline() const;
    QPolygonF leftOutline() const;
    QPolygonF rightOutline() const;
    // The area a repaint changes: the parts and, while drawing, the preview.
    QRect paintedBounds() const override;

private:
    void layout();
    void loadPictures();
    bool drawing() const;
    void turnAll(const QTransform& t, bool hingeToo);
    void openBy(bool leftLeg, double degrees);
    void measure();
    InstrumentArc finishedArc() const;

    InstrumentSkinLoader m_loader;
    QSize m_range;
    QString m_legLength = QStringLiteral("Middle");
    bool m_leftPencil = true;
    int m_kind = 0;
    QImage m_headPicture, m_legPicture[2]; // left, right as shown
    QPointF m_hinge, m_laidHinge, m_leftTip, m_rightTip;
    float m_opening = 30, m_radius = 0;
    QTransform m_left, m_right, m_head;
    QPolygonF m_grips[GripCount];
    QColor m_ink = Qt::black;
    int m_mode = -1;
    bool m_down = false, m_upGuard = true;
    QPoint m_lastPoint;
    float m_travelled = 0;
    double m_sweep = 0;
    QPointF m_start;
};

} // namespace kp::gizmark
