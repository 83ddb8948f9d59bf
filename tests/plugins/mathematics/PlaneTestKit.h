// What the plane figure tests share: making a kind, its stored text without
// the network id, reading a text into it, drawing it by pen, painting it and
// the checks on its art paths.
#pragma once

#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace planekit {

template <class T>
kp::ComPtr<T> make() {
    return T::create();
}

inline QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

template <class T>
void readXml(T* item, const QString& xml) {
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))->FromString(xml, loadBaseInformation);
}

inline void createByPen(IKpCreator* creator, QPointF press, QPointF release) {
    creator->CreateStart(float(press.x()), float(press.y()), 0, 1, 1);
    creator->CreateDrag(float(release.x()), float(release.y()), 0, 1, 1);
    creator->CreateEnd(float(release.x()), float(release.y()), 0, 1, 1);
}

inline QImage paint(IKpPrimitiveItem* item, int width = 400, int height = 400) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, float(width), float(height));
    return image;
}

inline bool pathFinite(const ArtVpath* p) {
    for (; p && p->code != ART_END; ++p)
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
    return true;
}

inline int subpaths(const ArtVpath* p) {
    int n = 0;
    for (; p && p->code != ART_END; ++p)
        n += p->code == ART_MOVETO || p->code == ART_MOVETO_OPEN;
    return n;
}

// The box of the pixels that are mostly red (labels), empty for none.
inline QRect redBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 120 && c.blue() < 120) box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

inline kp::ComPtr<IKpPoint> point(float x, float y) {
    kp::ComPtr<IKpPoint> p;
    ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint);
    p->put_X(x);
    p->put_Y(y);
    return p;
}

} // namespace planekit
