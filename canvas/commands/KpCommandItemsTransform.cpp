#include "canvas/commands/KpCommandItemsTransform.h"

#include "interfaces/IKpCommandsPlayer.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpClock.h"

#include <QPolygonF>
#include <QTransform>

#include <cmath>

using kp::ComPtr;

namespace kp::commands {

namespace {
TransformType beginKind(TransformKind kind) {
    return kind == TransformKind::Rotate ? rotateTransform : scaleTransform;
}

// The bounds of the box's corners turned about (cx, cy); each side at least 2.
QRectF rotatedBox(const QRectF& b, float cx, float cy, float angle) {
    const QPointF corners[] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
    double minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
    const double c = std::cos(angle), s = std::sin(angle);
    for (QPointF pt : corners) {
        if (std::abs(angle) > 1e-6) {
            const double x = pt.x() - cx, y = pt.y() - cy;
            pt = QPointF(cx + x * c - y * s, cy + x * s + y * c);
        }
        minX = std::min(minX, pt.x());
        minY = std::min(minY, pt.y());
        maxX = std::max(maxX, pt.x());
        maxY = std::max(maxY, pt.y());
    }
    return QRectF(minX, minY, std::max(2.0, maxX - minX), std::max(2.0, maxY - minY));
}

QRectF scaledBox(const QRectF& b, float cx, float cy, float sx, float sy) {
    const double left = (1 - sx) * cx + sx * b.x(), top = (1 - sy) * cy + sy * b.y();
    return QRectF(left, top, std::abs((1 - sx) * cx + sx * (b.x() + b.width()) - left),
                  std::abs((1 - sy) * cy + sy * (b.y() + b.height()) - top));
}

template <class Each>
void forTransforms(const ItemList& items, Each each) {
    for (const ComPtr<IKpPrimitiveItem>& item : items)
        if (ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) each(t.get());
}
} // namespace

KpTransformTrack oneStepTrack(const ItemsTransform& t) {
    KpTransformStep step;
    step.tick = kp::win::GetTickCount();
    switch (t.kind) {
    case TransformKind::Rotate: step.first = t.q; break;
    case TransformKind::Scale: step.first = t.r; step.second = t.s; break;
    case TransformKind::Translate: step.first = t.o; step.second = t.p; break;
    }
    return {step};
}

QRectF ItemsTransform::swept(const QRectF& b, float angle, float sx, float sy, float dx, float dy) const {
    switch (kind) {
    case TransformKind::Rotate: return rotatedBox(b, o, p, angle);
    case TransformKind::Scale: return scaledBox(b, o, p, sx, sy);
    case TransformKind::Translate: return b.translated(dx, dy);
    }
    return b;
}

void ItemsTransform::apply(IKpDocumentServices* services, const KpNetIDList& own, const KpNetIDList& list,
                           bool inverse) const {
    ComPtr<IKpSlide> slide = commandSlide(services, own);
    if (!slide) return;
    const ItemList items = itemsOf(services, slide.get(), list);
    const QRectF b = unionOf(items);
    const float angle = inverse ? -q : q;
    const float sx = inverse ? 1 / r : r, sy = inverse ? 1 / s : s;
    const float dx = inverse ? -o : o, dy = inverse ? -p : p;
    if (kind != TransformKind::Translate)
        forTransforms(items, [&](IKpTransform* t) { t->BeginTransform(beginKind(kind), 0); });
    forTransforms(items, [&](IKpTransform* t) {
        switch (kind) {
        case TransformKind::Rotate: t->Rotate(o, p, angle, 0); break;
        case TransformKind::Scale: t->Scale(o, p, sx, sy, 0); break;
        case TransformKind::Translate: t->Translate(dx, dy, 0); break;
        }
    });
    if (kind != TransformKind::Translate)
        forTransforms(items, [&](IKpTransform* t) { t->EndTransform(beginKind(kind), 0); });
    QRectF area = b.united(swept(b, angle, sx, sy, dx, dy));
    if (kind == TransformKind::Rotate) area.adjust(-10, -10, 10, 10);
    repaint(services, slide.get(), area);
}

bool ItemsTransform::replay(IKpDocumentServices* services, const KpNetIDList& own, const KpNetIDList& list,
                            IKpCommandsPlayer* player) const {
    ComPtr<IKpSlide> slide = commandSlide(services, own);
    if (!slide) return false;
    const ItemList items = itemsOf(services, slide.get(), list);
    const QRectF b = unionOf(items);
    if (kind != TransformKind::Translate)
        forTransforms(items, [&](IKpTransform* t) { t->BeginTransform(beginKind(kind), 0); });
    float angle = 0, sx = 1, sy = 1;
    QRectF current = b;
    for (qsizetype k = 0; k < track.size(); ++k) {
        const KpTransformStep& step = track[k];
        QRectF area;
        switch (kind) {
        case TransformKind::Rotate:
            angle += step.first;
            forTransforms(items, [&](IKpTransform* t) { t->Rotate(o, p, step.first, 0); });
            area = b.united(rotatedBox(b, o, p, angle));
            break;
        case TransformKind::Scale:
            sx *= step.first;
            sy *= step.second;
            forTransforms(items, [&](IKpTransform* t) { t->Scale(o, p, step.first, step.second, 1); });
            area = b.united(scaledBox(b, o, p, sx, sy));
            break;
        case TransformKind::Translate:
            forTransforms(items, [&](IKpTransform* t) { t->Translate(step.first, step.second, 0); });
            current = current.united(current.translated(step.first, step.second));
            area = current;
            break;
        }
        repaint(services, slide.get(), area);
        if (player && k + 1 < track.size()) player->WaitTime(ULONG(track[k + 1].tick - step.tick));
    }
    if (kind != TransformKind::Translate)
        forTransforms(items, [&](IKpTransform* t) { t->EndTransform(beginKind(kind), 0); });
    return true;
}

void ItemsTransform::write(const kp::xml::Element& element) const {
    using namespace KpHelperXml;
    SetAttrFloat(element, "O", o, 0.0f);
    SetAttrFloat(element, "P", p, 0.0f);
    switch (kind) {
    case TransformKind::Rotate: SetAttrFloat(element, "Q", q, 0.0f); break;
    case TransformKind::Scale:
        SetAttrFloat(element, "R", r, 1.0f);
        SetAttrFloat(element, "S", s, 1.0f);
        break;
    case TransformKind::Translate: break;
    }
    if (track.isEmpty()) return;
    switch (kind) {
    case TransformKind::Rotate: SetAttrStringNotEmpty(element, "Angles", writeSingleSteps(track)); break;
    case TransformKind::Scale: SetAttrStringNotEmpty(element, "Rates", writePairedSteps(track, "%f")); break;
    case TransformKind::Translate: SetAttrStringNotEmpty(element, "Offsets", writePairedSteps(track, "%4.0f")); break;
    }
    SetAttrStringNotEmpty(element, "Times", writeTicks(track, kind == TransformKind::Scale));
}

HRESULT ItemsTransform::read(const kp::xml::Element& element) {
    using namespace KpHelperXml;
    GetAttrFloat(element, "O", o, 0.0f);
    GetAttrFloat(element, "P", p, 0.0f);
    const char* stepsName = "Angles";
    if (kind == TransformKind::Rotate) GetAttrFloat(element, "Q", q, 0.0f);
    if (kind == TransformKind::Scale) {
        GetAttrFloat(element, "R", r, 1.0f);
        GetAttrFloat(element, "S", s, 1.0f);
        stepsName = "Rates";
        if (std::abs(r) <= 1e-6f || std::abs(s) <= 1e-6f || !std::isfinite(r) || !std::isfinite(s)) {
            qCWarning(lcKpCommands) << "Item_Scale refused: a factor of" << r << s << "cannot be undone";
            return E_INVALIDARG;
        }
    }
    if (kind == TransformKind::Translate) stepsName = "Offsets";
    const QString steps = GetAttrText(element, stepsName);
    const QString times = GetAttrText(element, "Times");
    KpTransformTrack read = track;
    const qsizetype from = read.size();
    if (!readSteps(steps, kind == TransformKind::Rotate ? 1 : 2, read)) {
        qCWarning(lcKpCommands) << "transform record refused: bad steps" << steps;
        return E_INVALIDARG;
    }
    if (!readTicks(times, read, from)) {
        qCWarning(lcKpCommands) << "transform record refused: bad times" << times;
        return E_INVALIDARG;
    }
    track = read;
    if (kind != TransformKind::Rotate && (steps.trimmed().isEmpty() || times.trimmed().isEmpty())) return E_FAIL;
    return S_OK;
}

} // namespace kp::commands

using namespace kp::commands;

namespace {
bool finite(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d);
}
bool refuseWithoutItems(const QString& name, const ItemList& items) {
    if (!items.empty()) return false;
    qCWarning(lcKpCommands) << name << "refused: no items";
    return true;
}
} // namespace

void CKpCommandItemsRotate::SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float cx,
                                          float cy, float angle) {
    SetParameters(track, rangeItems(range), cx, cy, angle);
}

void CKpCommandItemsRotate::SetParameters(const KpTransformTrack& track, const ItemList& items, float cx, float cy,
                                          float angle) {
    m_transform.o = cx;
    m_transform.p = cy;
    m_transform.q = angle;
    setUp(items, track);
}

HRESULT CKpCommandItemsRotate::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    if (refuseWithoutItems(m_name, items)) return E_INVALIDARG;
    if (!finite(arguments.value(0))) {
        qCWarning(lcKpCommands) << "Item_Rotate refused: no angle";
        return E_INVALIDARG;
    }
    const QPointF centre = arguments.value(1).toPointF();
    SetParameters(trackOf(arguments.value(2)), items, float(centre.x()), float(centre.y()),
                  arguments.value(0).toFloat());
    return S_OK;
}

void CKpCommandItemsScale::SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float cx,
                                         float cy, float sx, float sy) {
    SetParameters(track, rangeItems(range), cx, cy, sx, sy);
}

void CKpCommandItemsScale::SetParameters(const KpTransformTrack& track, const ItemList& items, float cx, float cy,
                                         float sx, float sy) {
    m_transform.o = cx;
    m_transform.p = cy;
    m_transform.r = sx;
    m_transform.s = sy;
    setUp(items, track);
}

HRESULT CKpCommandItemsScale::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    if (refuseWithoutItems(m_name, items)) return E_INVALIDARG;
    const float sx = arguments.value(0).toFloat(), sy = arguments.value(1).toFloat();
    if (!finite(arguments.value(0)) || !finite(arguments.value(1)) || std::abs(sx) <= 1e-6f ||
        std::abs(sy) <= 1e-6f) {
        qCWarning(lcKpCommands) << "Item_Scale refused: the factors" << arguments.value(0) << arguments.value(1)
                                << "cannot be undone";
        return E_INVALIDARG;
    }
    const QPointF centre = arguments.value(2).toPointF();
    SetParameters(trackOf(arguments.value(3)), items, float(centre.x()), float(centre.y()), sx, sy);
    return S_OK;
}

void CKpCommandItemsTranslate::SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float dx,
                                             float dy) {
    if (!range) return;
    SetParameters(track, rangeItems(range), dx, dy);
}

void CKpCommandItemsTranslate::SetParameters(const KpTransformTrack& track, const ItemList& items, float dx,
                                             float dy) {
    m_transform.o = dx;
    m_transform.p = dy;
    setUp(items, track);
}

HRESULT CKpCommandItemsTranslate::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    if (refuseWithoutItems(m_name, items)) return E_INVALIDARG;
    if (!finite(arguments.value(0)) || !finite(arguments.value(1))) {
        qCWarning(lcKpCommands) << "Item_Translate refused: no offset";
        return E_INVALIDARG;
    }
    SetParameters(trackOf(arguments.value(2)), items, arguments.value(0).toFloat(), arguments.value(1).toFloat());
    return S_OK;
}
