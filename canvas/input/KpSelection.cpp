#include "canvas/input/KpSelection.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpTransformStep.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/items/KpItemRangeBasic.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPickOperation.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpClock.h"

#include <QLoggingCategory>
#include <QPainter>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace {
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}
} // namespace

int CKpSelection::find(IKpPrimitiveItem* item) const {
    if (!item) return -1;
    const uint64_t wanted = netIdOf(item);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item || netIdOf(m_items[i].get()) == wanted) return int(i);
    return -1;
}

HRESULT CKpSelection::get_ShowRotateCenter(VARIANT_BOOL* show) {
    if (!show) return E_POINTER;
    *show = m_showRotateCenter;
    return S_OK;
}
HRESULT CKpSelection::put_ShowRotateCenter(VARIANT_BOOL show) {
    m_showRotateCenter = show;
    return S_OK;
}

HRESULT CKpSelection::AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG activeEvent) {
    if (!item) return E_POINTER;
    if (m_mode != Idle) return E_FAIL;
    const int at = find(item);
    if (add) {
        if (at >= 0) return E_FAIL;
        item->put_StateType(StateSelect);
        m_items.emplace_back(item);
        rebuildFrame();
    } else {
        if (at < 0) return S_OK;
        m_items[size_t(at)]->put_StateType(StateUnselect);
        m_items.erase(m_items.begin() + at);
        rebuildFrame();
    }
    if (m_presentation) {
        IKpSelection* self = this;
        m_presentation->Fire(kp::presentation_events::PropertyOwnerChanged, {KpVariant(static_cast<IUnknown*>(self))});
        if (activeEvent)
            m_presentation->Fire(kp::presentation_events::SelectionItemsNumberChanged,
                                 {KpVariant(static_cast<IUnknown*>(self)),
                                  KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(m_presentation)))});
    }
    return S_OK;
}

HRESULT CKpSelection::GetItemRange(IKpPrimitiveItemRange** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    if (m_items.empty()) return E_FAIL;
    kp::ComPtr<CKpItemRangeBasic> made = CKpItemRangeBasic::create();
    if (!made) return E_OUTOFMEMORY;
    for (auto& item : m_items) made->AddPrimitiveItem(VARIANT_TRUE, item.get());
    *range = made.detach();
    return S_OK;
}

HRESULT CKpSelection::ClearItems() {
    if (m_mode != Idle) return E_FAIL;
    for (auto& item : m_items) item->put_StateType(StateUnselect);
    const bool had = !m_items.empty();
    m_items.clear();
    rebuildFrame();
    if (had && m_presentation) {
        IKpSelection* self = this;
        m_presentation->Fire(kp::presentation_events::SelectionItemsNumberChanged,
                             {KpVariant(static_cast<IUnknown*>(self)),
                              KpVariant(static_cast<IUnknown*>(static_cast<IKpPresentation*>(m_presentation)))});
    }
    return S_OK;
}

HRESULT CKpSelection::IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) {
    if (!selected) return E_POINTER;
    *selected = find(item) >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpSelection::AddPrimitiveItemRange(VARIANT_BOOL add, IKpPrimitiveItemRange* range) {
    if (!range) return E_POINTER;
    ULONG count = 0;
    range->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (range->GetItem(KpVariant::fromInt(int32_t(i)), item.put()) != S_OK || !item) continue;
        const bool selected = find(item.get()) >= 0;
        if (add && !selected) AddPrimitiveItem(add, item.get(), 1);
        else if (!add && selected) AddPrimitiveItem(VARIANT_FALSE, item.get(), 1);
    }
    return S_OK;
}

HRESULT CKpSelection::Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_items.size());
    return S_OK;
}

HRESULT CKpSelection::GetItem(LONG index, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || size_t(index) >= m_items.size()) return E_FAIL;
    return m_items[size_t(index)].copyTo(item);
}

HRESULT CKpSelection::GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType type) {
    if (!effected) return E_POINTER;
    const int32_t bits = type == 0 ? 15 : int32_t(type);
    *effected = (bits & m_rotateMask) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpSelection::PutRotateCenterEffectedByTransform(VARIANT_BOOL effected, TransformType type) {
    const int32_t bits = type == 0 ? 15 : int32_t(type);
    if (effected == VARIANT_TRUE) m_rotateMask |= bits;
    else m_rotateMask &= ~bits;
    return S_OK;
}

HRESULT CKpSelection::Revert(float x, float y) {
    endDragImage();
    const TransformType kind = m_mode == MoveMode    ? translateTransform
                               : m_mode == ScaleMode  ? scaleTransform
                               : m_mode == RotateMode ? rotateTransform
                                                      : TransformType(0);
    if (kind)
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->EndTransform(kind, 0);
    m_last = QPointF(x, y);
    m_mode = Idle;
    return S_OK;
}

// --- frame and gestures ----------------------------------------------------------------

QRectF CKpSelection::frame() const {
    QRectF joint;
    for (const auto& item : m_items) {
        float x = 0, y = 0, w = 0, h = 0;
        if (FAILED(item->GetBoundingBox(&x, &y, &w, &h))) continue;
        const QRectF box(x, y, w, h);
        joint = joint.isNull() ? box : joint.united(box);
    }
    return joint;
}

std::vector<QPointF> CKpSelection::handlePoints() const { return m_handles; }

void CKpSelection::rebuildFrame() {
    m_handles.clear();
    m_angle = 0;
    m_scaleX = m_scaleY = 1;
    if (m_items.empty()) return;
    const QRectF f = frame();
    const float half = kHandleSize / 2;
    m_handles = {QPointF(f.right() + half, f.bottom() + half), QPointF(f.right() + half, f.top() - half),
                 QPointF(f.left() - half, f.top() - half), QPointF(f.left() - half, f.bottom() + half)};
    m_rotateCentre = f.center();
}

void CKpSelection::submitGesture(const QString& name, const QVariantList& values) {
    if (!m_presentation) return;
    // The items already show the result: the command only records the step
    // for undo, redo and the network.
    KpCommandArguments arguments;
    for (auto& item : m_items) arguments.objects << static_cast<IUnknown*>(item.get());
    arguments.values = values;
    kp::ComPtr<IKpCommand> command;
    const HRESULT hr =
        CKpCommandsBuffer::MakeCommand(static_cast<IKpPresentation*>(m_presentation), name, arguments, command.put());
    if (FAILED(hr) || !command) {
        qCDebug(lcModules) << "the step" << name << "is not recorded for undo:" << Qt::hex << hr;
        return;
    }
    command->put_StartTime(m_pressTime);
    command->put_ExecuteType(CommandExecuteType(1));
    static_cast<IKpPresentation*>(m_presentation)->AddCommand(command.get());
}

QVariant CKpSelection::track() const {
    KpTransformTrack steps;
    steps.reserve(qsizetype(m_history.size()));
    for (const Step& step : m_history) steps.append({step.a, step.b, 0, step.tick});
    return QVariant::fromValue(steps);
}

void CKpSelection::PaintFrame(QPainter* painter, const QRectF& clip) const {
    const std::vector<QPointF> handles = handlePoints();
    if (!painter || handles.empty()) return;
    const float half = kHandleSize / 2;
    QRectF area;
    for (const QPointF& h : handles) area = area.united(QRectF(h.x() - half, h.y() - half, kHandleSize, kHandleSize));
    if (!area.intersects(clip)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Scale, rotate, move and menu handles in the frame's corners.
    const QColor colours[] = {QColor(0, 120, 215), QColor(0, 160, 80), QColor(230, 140, 0), QColor(120, 120, 120)};
    for (size_t i = 0; i < handles.size(); ++i) {
        const QRectF square(handles[i].x() - half + 3, handles[i].y() - half + 3, kHandleSize - 6, kHandleSize - 6);
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(colours[i]);
        if (i == 1) painter->drawEllipse(square);
        else painter->drawRoundedRect(square, 3, 3);
    }
    if (m_showRotateCenter) {
        const QRectF f = frame();
        painter->setPen(QPen(QColor(0, 160, 80), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(f.center(), half / 2, half / 2);
    }
    painter->restore();
}

int32_t CKpSelection::PickTest(float x, float y) const {
    for (const auto& item : m_items) {
        kp::ComPtr<IKpPickOperation> pick = kp::query<IKpPickOperation>(item.get());
        VARIANT_BOOL hit = 0;
        if (pick && SUCCEEDED(pick->HitTest(x, y, &hit)) && hit) return MoveMode;
    }
    const std::vector<QPointF> handles = handlePoints();
    const float half = kHandleSize / 2;
    for (size_t i = 0; i < handles.size(); ++i) {
        const QPointF& h = handles[i];
        if (x >= h.x() - half && x < h.x() + half && y >= h.y() - half && y < h.y() + half) return int32_t(i + 1);
    }
    return Idle;
}

void CKpSelection::beginMove(float x, float y) {
    m_mode = MoveMode;
    m_press = m_last = QPointF(x, y);
    m_pressTime = KpHelperSystem::GetTimeNanoseconds();
    m_history.clear();
    for (auto& item : m_items)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->BeginTransform(translateTransform, 0);
}

void CKpSelection::PressItem(float x, float y) {
    if (m_items.empty()) return;
    beginMove(x, y);
}

int32_t CKpSelection::PenDown(float x, float y) {
    const int32_t mode = PickTest(x, y);
    if (mode == MoveMode) {
        beginMove(x, y);
    } else if (mode == ScaleMode || mode == RotateMode) {
        m_mode = mode;
        m_press = m_last = QPointF(x, y);
        m_pressTime = KpHelperSystem::GetTimeNanoseconds();
        m_history.clear();
        const TransformType kind = mode == ScaleMode ? scaleTransform : rotateTransform;
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->BeginTransform(kind, 0);
    }
    // The menu, centre, edit and template handles start no gesture here.
    return m_mode;
}

void CKpSelection::SetTranslateWindowUsed(bool used, QPoint canvasOrigin) {
    m_useTranslateWnd = used;
    m_canvasOrigin = canvasOrigin;
    if (used && !m_translateWnd) {
        m_translateWnd = CKpTranslateWnd::create();
        if (m_translateWnd && FAILED(m_translateWnd->ShowWnd(1))) m_translateWnd.reset();
    }
}

void CKpSelection::endDragImage() {
    if (!m_dragImage || !m_translateWnd) return;
    m_translateWnd->ShowWnd(0);
    m_translateWnd->DropPicture();
    m_dragImage = false;
}

void CKpSelection::PenMove(float x, float y) {
    if (m_mode == ScaleMode && m_handles.size() == 4) {
        // Factors of this step relative to the left-top handle P3.
        const QPointF p1 = m_handles[0], p3 = m_handles[2];
        float sx = std::abs(x - p3.x()) <= 1e-6 || std::abs(p1.x() - p3.x()) <= 1e-6 ? 1.0f : float((x - p3.x()) / (p1.x() - p3.x()));
        float sy = std::abs(y - p3.y()) <= 1e-6 || std::abs(p1.y() - p3.y()) <= 1e-6 ? 1.0f : float((y - p3.y()) / (p1.y() - p3.y()));
        for (auto& item : m_items) {
            ItemFlagType flag = ItemFlagNormal;
            if (SUCCEEDED(item->GetItemFlag(QString(), &flag)) && flag == ItemFlagUniformScale) {
                const float m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
                break;
            }
        }
        if (std::abs(sx) <= 1e-6f && std::abs(sy) <= 1e-6f) return;
        m_history.push_back({sx, sy, kp::win::GetTickCount()});
        m_scaleX *= sx;
        m_scaleY *= sy;
        for (QPointF& h : m_handles) h = QPointF(p3.x() + (h.x() - p3.x()) * sx, p3.y() + (h.y() - p3.y()) * sy);
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->Scale(float(p3.x()), float(p3.y()), sx, sy, 1);
        m_last = QPointF(x, y);
        return;
    }
    if (m_mode == RotateMode) {
        const float cx = float(m_rotateCentre.x()), cy = float(m_rotateCentre.y());
        const float step = KpHelperGeometry::PointAngle(cx, cy, x, y, false) -
                           KpHelperGeometry::PointAngle(cx, cy, float(m_last.x()), float(m_last.y()), false);
        m_history.push_back({step, 0, kp::win::GetTickCount()});
        m_angle += step;
        for (QPointF& h : m_handles) {
            float hx = float(h.x()), hy = float(h.y());
            KpHelperGeometry::RotatePoint(hx, hy, step, cx, cy);
            h = QPointF(hx, hy);
        }
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->Rotate(cx, cy, step, 1);
        m_last = QPointF(x, y);
        return;
    }
    if (m_mode != MoveMode) return;
    const float dx = float(x - m_last.x()), dy = float(y - m_last.y());
    if (std::abs(dx) <= 1e-6f && std::abs(dy) <= 1e-6f) return;
    m_history.push_back({dx, dy, kp::win::GetTickCount()});
    m_last = QPointF(x, y);
    if (m_useTranslateWnd && m_translateWnd) {
        // The items stay until the drop; their picture follows the pen.
        if (!m_dragImage) {
            m_dragRect = frame().toAlignedRect();
            QImage picture(m_dragRect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-m_dragRect.topLeft());
            for (auto& item : m_items)
                item->PaintThumbnailImage(&painter, float(m_dragRect.x()), float(m_dragRect.y()),
                                          float(m_dragRect.width()), float(m_dragRect.height()));
            painter.end();
            m_dragRect.translate(m_canvasOrigin);
            m_translateWnd->ShowPicture(picture);
            m_dragImage = true;
        }
        const QPoint step = (m_last - m_press).toPoint();
        const QRect at = m_dragRect.translated(step);
        m_translateWnd->MoveWnd(at.x(), at.y(), at.width(), at.height(), 0, 0);
        return;
    }
    for (auto& item : m_items)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->Translate(dx, dy, 1);
}

void CKpSelection::PenUp(float x, float y) {
    if (m_mode == ScaleMode || m_mode == RotateMode) {
        PenMove(x, y);
        const bool scaling = m_mode == ScaleMode;
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->EndTransform(scaling ? scaleTransform : rotateTransform, 0);
        m_mode = Idle;
        // The commands keep each step with its time, so a lesson replays the gesture.
        if (scaling)
            submitGesture(QStringLiteral("Item_Scale"), {m_scaleX, m_scaleY,
                                                         m_handles.size() == 4 ? m_handles[2] : QPointF(), track()});
        else
            submitGesture(QStringLiteral("Item_Rotate"), {m_angle, m_rotateCentre, track()});
        // The frame keeps its turned handles until the items report their new boxes.
        return;
    }
    if (m_mode != MoveMode) {
        m_mode = Idle;
        return;
    }
    PenMove(x, y);
    const QPointF offset = m_last - m_press;
    if (m_dragImage) {
        // The drop: the items move by the pen's offset, the picture goes.
        endDragImage();
        for (auto& item : m_items)
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get()))
                t->Translate(float(offset.x()), float(offset.y()), 1);
    }
    for (auto& item : m_items)
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) t->EndTransform(translateTransform, 0);
    m_mode = Idle;
    if (!m_history.empty())
        submitGesture(QStringLiteral("Item_Translate_And_Clone"), {offset.x(), offset.y(), track()});
    rebuildFrame();
}
