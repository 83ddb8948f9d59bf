// CKpInkStroke<T, I, Own...>: what every ink stroke item shares on top of
// the item template framework: the input points with time and pressure,
// the outline path, the fitting constants, picking, the bounding rectangle,
// the common part of the stroke XML, the pen and fill properties of
// IKpStroke, the property browsing of the stroke properties and the texture
// files a stroke needs.
//
// T is the final stroke class, I its dual interface (IKpStroke or one
// derived from it); Own... are further facets of the class. Families give
// BeginStroke, AddStrokePoint and EndStroke.
#pragma once

#include "canvas/items/KpCanvasColor.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "helpers/KpInkPoint.h"
#include "ink/strokes/KpFillAreaSingleStroke.h"
#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpPixelDelete.h"
#include "ink/strokes/KpStrokeStrings.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpStroke.h"
#include "interfaces/KpComItemControl.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kp::ink {

// One pixel erase applied to a stroke: the eraser (bound later, not
// referenced), its NetID and the stroke's matrix at the time of the erase.
struct PixelDeleteRecord {
    IKpPrimitiveItem* eraser = nullptr;
    int64_t eraserNetId = 0;
    QTransform matrix;
};

// Whether a texture name received from a peer may be joined to the texture
// folder: no absolute path, no drive, no parent-folder part.
bool IsSafeTextureName(const QString& name);
// The texture folder joined with a safe name (either separator accepted).
QString JoinTextureName(const QString& folder, const QString& name);

// The "XY" text of the points: the first point, then each difference from
// the previous point, each number "%4.1f,". Each difference is taken from
// the previous point as the reader sums it up from the written numbers:
// taken from the exact points, the rounding of every difference would add
// up along a long stroke (and differences below the precision would all be
// written as zero, collapsing a slowly drawn stroke). A read point is thus
// never more than half the precision from the drawn one.
QString FormatPointList(const std::vector<KpInkPoint>& points);
// Whether a difference between two neighbouring points is not zero but
// below the stored precision (0.1) in x or y.
bool IsSlowPointList(const std::vector<KpInkPoint>& points);
// The "Time" text: the first time, then each difference, each "%d,".
QString FormatTimeList(const std::vector<KpInkPoint>& points);
// Both texts as UTF-8 into `out` (replaced), the same bytes.
void FormatPointList(const std::vector<KpInkPoint>& points, std::string& out);
void FormatTimeList(const std::vector<KpInkPoint>& points, std::string& out);
// Reads an "XY" text into points (time 0, pressure 0.5): the numbers
// between commas (empty pieces skipped), each read as QString::toDouble
// reads it (blanks around it, exponents, "nan" and "inf" as numbers), the
// stored form read in place. An odd count, a piece that is no number, a
// number that is not finite or a sum beyond 1e30 ends the list there with
// a log line.
std::vector<KpInkPoint> ParsePointList(const char* text);
std::vector<KpInkPoint> ParsePointList(const QString& text);
// Applies a "Time" text to the points (each piece as QString::toLongLong
// reads it, 0 for no number); values beyond the points are ignored with a
// log line; sums are kept in the 32-bit range.
void ParseTimeList(const char* text, std::vector<KpInkPoint>& points);
void ParseTimeList(const QString& text, std::vector<KpInkPoint>& points);

// The stroke property captions (string ids) by DISPID; 0 for none.
int PropertyDisplayNameId(DISPID dispid);
// Whether the DISPID has a colour value object.
bool PropertyHasColorValue(DISPID dispid);

// The pen-widened bounds of a path in canvas coordinates.
QRectF WidenedBounds(const QPainterPath& placed, const QPen& pen);

// Strokes the path onto a PDF page as the page's own stroke of the pen,
// its points written in whole hundredths of a page unit: the same curves
// within 0.005 units (far below what any viewer shows), in about half the
// digits, which the page's compression then gets through much sooner.
// Only where the page strokes the pen natively (an opaque solid pen of
// width, caps Qt draws itself) and the painter's transform keeps shapes
// (moves, turns, flips and even scales); false, with nothing painted,
// everywhere else.
bool StrokeOntoPdfPage(QPainter& painter, const QPainterPath& path, const QPen& pen, int32_t startCap, int32_t endCap);

} // namespace kp::ink

template <class T, class I, class... Own>
class CKpInkStroke
    : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>, kp::Via<IKpStroke, I>, IKpItemPlayer, Own...> {
    static_assert(std::is_base_of_v<IKpStroke, I>, "a stroke's dual interface derives from IKpStroke");

public:
    using Item = CKpComItemBase<T>;
    using Render = IKpRenderPropertyImpl<T, false>;
    using Item::m_canvasWnd;
    using Item::m_createTime;
    using Item::m_defaultCreatingPainter;
    using Item::m_factor;
    using Item::m_freezeEvents;
    using Item::m_lock;
    using Item::m_marginX;
    using Item::m_marginY;
    using Item::m_matrix;
    using Item::m_netId;
    using Item::m_outlinePath;
    using Item::m_requiresSave;
    using Item::m_typeName;
    using Item::m_visible;
    using Render::m_brushType;
    using Render::m_dashStyle;
    using Render::m_drawColor;
    using Render::m_drawColorTransparency;
    using Render::m_drawTexture;
    using Render::m_endCap;
    using Render::m_fillBrush;
    using Render::m_fillColor;
    using Render::m_fillColorTransparency;
    using Render::m_fillTexture;
    using Render::m_pen;
    using Render::m_penType;
    using Render::m_startCap;
    using Render::m_width;

    CKpInkStroke() {
        m_outlinePath = std::make_unique<QPainterPath>();
        m_outlinePath->setFillRule(Qt::OddEvenFill);
    }

    // --- the families' operations ------------------------------------------------------
    virtual void BeginStroke(std::vector<KpInkPoint>& points, const KpInkPoint& first, bool repaint) = 0;
    virtual void AddStrokePoint(std::vector<KpInkPoint>& points, const KpInkPoint& point, bool repaint) = 0;
    virtual void EndStroke(std::vector<KpInkPoint>& points, const KpInkPoint& last, bool repaint) = 0;

    // A stroke read from storage may make its outline only once it is first
    // needed (painted, picked, measured, edited); the families that do
    // answer this by making it.
    virtual void EnsureOutline() {}

    // --- bounding rectangle --------------------------------------------------------------
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        EnsureOutline();
        if (m_outlinePath->isEmpty() && !m_points.empty()) {
            m_outlinePath->moveTo(m_points.front().x, m_points.front().y);
            for (size_t i = 1; i < m_points.size(); ++i) m_outlinePath->lineTo(m_points[i].x, m_points[i].y);
        }
        *result = marginsAdded(placedBounds());
        return S_OK;
    }

    // The outline through the item matrix, widened by the pen, without margins.
    QRectF placedBounds() const {
        if (m_outlinePath->isEmpty()) return QRectF();
        QRectF r = kp::ink::WidenedBounds(m_matrix.map(*m_outlinePath), m_pen);
        if (r.width() <= kp::kEmptyExtent || r.height() <= kp::kEmptyExtent) {
            const QPointF last = m_matrix.map(m_outlinePath->currentPosition());
            r = QRectF(last, QSizeF(0, 0));
        }
        return r;
    }
    // The path's bounds with the pen in the stroke's own coordinates: what a
    // first pixel erase keeps as the clip rectangle.
    QRectF erasableBounds() {
        EnsureOutline();
        return m_outlinePath->isEmpty() ? QRectF() : kp::ink::WidenedBounds(*m_outlinePath, m_pen);
    }
    QRectF marginsAdded(const QRectF& r) const { return r.adjusted(-m_marginX, -m_marginY, m_marginX, m_marginY); }

    // --- creation facet ------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override {
        KpInkPoint p;
        if (!inputPoint(x, y, time, pressure, p)) return E_INVALIDARG;
        BeginStroke(m_points, p, flag != 0);
        m_netId = int64_t(KpHelperSystem::GetTimeNanoseconds());
        m_createTime = uint64_t(m_netId);
        return S_OK;
    }
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override {
        KpInkPoint p;
        if (!inputPoint(x, y, time, pressure, p)) return E_INVALIDARG;
        if (m_points.empty()) {
            qCWarning(kp::ink::inkLog) << "a point added to a stroke that was not begun";
            return E_FAIL;
        }
        AddStrokePoint(m_points, p, flag != 0);
        return S_OK;
    }
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override {
        KpInkPoint p;
        if (!inputPoint(x, y, time, pressure, p)) return E_INVALIDARG;
        if (m_points.empty()) {
            qCWarning(kp::ink::inkLog) << "a stroke ended that was not begun";
            return E_FAIL;
        }
        EndStroke(m_points, p, flag != 0);
        return S_OK;
    }

    // --- replay ---------------------------------------------------------------------------------
    // Draws the stroke again as it was drawn: each point with repainting,
    // the player waiting the recorded time between two points. Times that
    // run backwards wait nothing.
    HRESULT PlayBack(IKpCommandsPlayer* player) override {
        EnsureOutline();
        const std::vector<KpInkPoint> copy = m_points;
        if (copy.size() < 2) return E_FAIL;
        auto wait = [&](const KpInkPoint& from, const KpInkPoint& to) {
            const int64_t d = int64_t(to.time) - int64_t(from.time);
            if (player) player->WaitTime(ULONG(d > 0 ? std::min<int64_t>(d, 0xFFFFFFFF) : 0));
        };
        BeginStroke(m_points, copy.front(), true);
        wait(copy[0], copy[1]);
        for (size_t i = 1; i + 1 < copy.size(); ++i) {
            AddStrokePoint(m_points, copy[i], true);
            wait(copy[i], copy[i + 1]);
        }
        EndStroke(m_points, copy.back(), true);
        return S_OK;
    }

    // --- IKpStroke -----------------------------------------------------------------------
    HRESULT GetPointsGdiplusPath(QPainterPath** path) override {
        if (!path) return E_POINTER;
        EnsureOutline();
        *path = m_outlinePath.get();
        return S_OK;
    }
    HRESULT GetPointsCount(LONG* count) override {
        if (!count) return E_POINTER;
        EnsureOutline();
        *count = LONG(m_points.size());
        return S_OK;
    }
    HRESULT GetIndexPoint(LONG index, float* x, float* y) override {
        EnsureOutline();
        if (index < 0 || size_t(index) >= m_points.size()) return E_FAIL;
        if (x) *x = m_points[size_t(index)].x;
        if (y) *y = m_points[size_t(index)].y;
        return S_OK;
    }
    // Any value is taken as it comes (a module passes 0 for an option text
    // that is no number): the fitting stays finite for every value, at worst
    // one piece per segment.
    HRESULT put_FitError(float error) override {
        if (!std::isfinite(error)) qCWarning(kp::ink::inkLog) << "fit error that is not finite:" << error;
        m_fitError = error;
        return S_OK;
    }
    HRESULT get_width(float* width) override { return give(width, m_width); }
    HRESULT put_width(float width) override {
        if (!std::isfinite(width) || width < 0.0f) return E_INVALIDARG;
        if (std::fabs(double(width) - double(m_width)) <= 1e-6) return S_FALSE;
        return changeProperty(kp::DISPID_StrokeWidth, [&] { this->SetWidth(width); }, true);
    }
    HRESULT get_DrawColor(IKpColor** color) override { return newColor(m_drawColor, m_drawColorTransparency, color); }
    HRESULT get_DrawRGBColor(IKpColor** color) override {
        return newColor(m_drawColor, m_drawColorTransparency, color);
    }
    HRESULT put_DrawColor(IKpColor* color) override {
        if (!color) return E_POINTER;
        const ULONG argb = readColor(color);
        return changeProperty(kp::DISPID_StrokeDrawColor, [&] {
            this->SetDrawColorTransparency(int32_t(argb >> 24));
            this->SetDrawColor(argb);
        });
    }
    HRESULT put_DrawRGBColor(IKpColor* color) override {
        if (!color) return E_POINTER;
        const ULONG argb = readColor(color);
        return changeProperty(kp::DISPID_StrokeDrawColor, [&] { this->SetDrawColor(argb); });
    }
    HRESULT get_DrawTransparency(LONG* value) override { return give(value, LONG(m_drawColorTransparency)); }
    HRESULT put_DrawTransparency(LONG value) override {
        if (value == m_drawColorTransparency) return S_FALSE;
        return changeProperty(kp::DISPID_StrokeDrawColor, [&] { this->SetDrawColorTransparency(clampByte(value)); });
    }
    HRESULT get_FillColor(IKpColor** color) override { return newColor(m_fillColor, m_fillColorTransparency, color); }
    HRESULT get_FillRGBColor(IKpColor** color) override {
        return newColor(m_fillColor, m_fillColorTransparency, color);
    }
    HRESULT put_FillColor(IKpColor* color) override {
        if (!color) return E_POINTER;
        const ULONG argb = readColor(color);
        return changeProperty(kp::DISPID_StrokeFillColor, [&] {
            this->SetFillColorTransparency(int32_t(argb >> 24));
            this->SetFillColor(argb);
        });
    }
    HRESULT put_FillRGBColor(IKpColor* color) override {
        if (!color) return E_POINTER;
        const ULONG argb = readColor(color);
        return changeProperty(kp::DISPID_StrokeFillColor, [&] { this->SetFillColor(argb); });
    }
    HRESULT get_FillTransparency(LONG* value) override { return give(value, LONG(m_fillColorTransparency)); }
    HRESULT put_FillTransparency(LONG value) override {
        if (value == m_fillColorTransparency) return S_FALSE;
        return changeProperty(kp::DISPID_StrokeFillColor, [&] { this->SetFillColorTransparency(clampByte(value)); });
    }
    HRESULT get_FillTexture(QString* path) override { return give(path, m_fillTexture); }
    HRESULT put_FillTexture(const QString& path) override {
        return changeProperty(kp::DISPID_StrokeFillTexture, [&] { this->SetFillTexture(path); });
    }
    HRESULT get_IsFill(VARIANT_BOOL* fill) override { return give(fill, m_isFill ? VARIANT_TRUE : VARIANT_FALSE); }
    HRESULT put_IsFill(VARIANT_BOOL fill) override {
        const bool wanted = fill != VARIANT_FALSE;
        if (wanted == m_isFill) return S_FALSE;
        return changeProperty(kp::DISPID_StrokeIsFill, [&] {
            m_isFill = wanted;
            if (!wanted) m_fillAreas.reset();
        });
    }

    // The dispatch table of the stroke properties after the item properties.
    static kp::DispatchTable<T>& AddStrokeProperties(kp::DispatchTable<T>& t) {
        IKpItemPropertiesImpl<T, I>::AddItemProperties(t);
        return t.property(kp::DISPID_StrokeWidth, u"width", &T::get_width, &T::put_width)
            .property(kp::DISPID_StrokeDrawColor, u"DrawColor", &T::get_DrawColor, &T::put_DrawColor)
            .property(kp::DISPID_StrokeDrawRGBColor, u"DrawRGBColor", &T::get_DrawRGBColor, &T::put_DrawRGBColor)
            .property(kp::DISPID_StrokeDrawTransparency, u"DrawTransparency", &T::get_DrawTransparency,
                      &T::put_DrawTransparency)
            .property(kp::DISPID_StrokeFillColor, u"FillColor", &T::get_FillColor, &T::put_FillColor)
            .property(kp::DISPID_StrokeFillRGBColor, u"FillRGBColor", &T::get_FillRGBColor, &T::put_FillRGBColor)
            .property(kp::DISPID_StrokeFillTransparency, u"FillTransparency", &T::get_FillTransparency,
                      &T::put_FillTransparency)
            .property(kp::DISPID_StrokeFillTexture, u"FillTexture", &T::get_FillTexture, &T::put_FillTexture)
            .property(kp::DISPID_StrokeIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill);
    }
    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table = [] {
            kp::DispatchTable<T> t;
            AddStrokeProperties(t);
            return t;
        }();
        return table;
    }

    // --- property browsing -------------------------------------------------------------
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override {
        const int id = kp::ink::PropertyDisplayNameId(dispid);
        if (id == 0) return E_FAIL;
        if (!name) return E_POINTER;
        *name = kp::ink::LoadInkString(id);
        return S_OK;
    }
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override {
        if (!kp::ink::PropertyHasColorValue(dispid)) return E_FAIL;
        if (!value) return E_POINTER;
        CKpCanvasColor* color = nullptr;
        const HRESULT hr = CreateCanvasColor(&color);
        if (FAILED(hr) || !color) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        *value = static_cast<IKpColor*>(color);
        return S_OK;
    }
    HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) override {
        if (!minimum && !maximum && !step) return E_POINTER;
        if (dispid != kp::DISPID_StrokeWidth) return E_FAIL;
        if (minimum) *minimum = 1.0;
        if (maximum) *maximum = 30.0;
        if (step) *step = 1.0f;
        return S_OK;
    }

    // --- picking -------------------------------------------------------------------------
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = VARIANT_FALSE;
        if (!std::isfinite(x) || !std::isfinite(y)) return S_OK;
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        EnsureOutline();
        if (m_isFill && currentFillAreas() && m_fillAreas->ContainsPoint(QPointF(x, y))) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        if (OutlineHit(x, y)) *result = VARIANT_TRUE;
        return S_OK;
    }
    // Whether the point lies on the outline: inside the bounds and within
    // the outline widened to at least 10 units.
    bool OutlineHit(float x, float y) {
        QRectF box;
        GetBoundRect(&box);
        if (!box.contains(QPointF(x, y))) return false;
        const QPainterPath placed = m_matrix.map(*m_outlinePath);
        QPainterPathStroker stroker;
        stroker.setCurveThreshold(0.25);
        if (m_width >= 10.0f) {
            stroker.setWidth(m_pen.widthF());
            stroker.setCapStyle(m_pen.capStyle());
            stroker.setJoinStyle(m_pen.joinStyle());
        } else {
            // A plain pen 10 wide (flat caps, mitred joins) with the stroke's dashes.
            stroker.setWidth(10.0);
            stroker.setCapStyle(Qt::FlatCap);
            stroker.setJoinStyle(Qt::MiterJoin);
        }
        if (m_pen.style() != Qt::SolidLine) stroker.setDashPattern(m_pen.dashPattern());
        return stroker.createStroke(placed).contains(QPointF(x, y));
    }
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        if (!picked) return E_POINTER;
        *picked = VARIANT_FALSE;
        if (!region) return E_POINTER;
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        EnsureOutline();
        if (m_isFill && currentFillAreas() && m_fillAreas->IntersectsRegion(*region)) {
            *picked = VARIANT_TRUE;
            return S_OK;
        }
        return Item::PickByRegion(region, picked);
    }

    // --- the property brush --------------------------------------------------------------------
    // Which brush kind the stroke type takes: 1 a solid colour, 2 a texture, 0 none.
    int brushKindOfType() const {
        if (m_typeName == QLatin1String("KpSmoothStroke") || m_typeName == QLatin1String("KpBrushStrokeVelocity") ||
            m_typeName == QLatin1String("KpFluorescentStroke") || m_typeName == QLatin1String("KpCombineStroke"))
            return 1;
        if (m_typeName == QLatin1String("KpStrokeTexture")) return 2;
        return 0;
    }
    static bool isKind(const QString& kind, int k) {
        return (k == 1 && kind == QLatin1String("BrushTypeSolidColor")) ||
               (k == 2 && kind == QLatin1String("BrushTypeTextureFill"));
    }
    HRESULT QueryPropertyAt(float x, float y, const QString& brushKind, QString* category) override {
        if (!std::isfinite(x) || !std::isfinite(y)) return E_FAIL;
        {
            QMutexLocker<QRecursiveMutex> locker(&m_lock);
            if (!OutlineHit(x, y)) return E_FAIL;
        }
        const int k = brushKindOfType();
        if (k == 0) return E_FAIL;
        if (!isKind(brushKind, k)) return S_FALSE;
        if (category) *category = QStringLiteral("Stroke");
        return S_OK;
    }
    HRESULT ApplyProperty(const QString& category, const QString& brushKind, const QString& textureName,
                          const QBrush* brush) override {
        if (category != QLatin1String("Stroke")) return E_FAIL;
        const int k = brushKindOfType();
        if (k == 0) return E_FAIL;
        if (!isKind(brushKind, k)) return S_FALSE;
        if (k == 1) {
            const ULONG argb =
                brush && brush->style() == Qt::SolidPattern ? ULONG(brush->color().rgba()) : 0xFF000000u;
            if (m_typeName == QLatin1String("KpFluorescentStroke")) this->SetDrawColorTransparency(int32_t(argb >> 24));
            this->SetDrawColor(argb);
        } else {
            this->SetDrawTexture(textureName);
        }
        static_cast<IKpPrimitiveItem*>(static_cast<T*>(this))->Refresh();
        return S_OK;
    }
    HRESULT CopyProperty(const QString& category, QString* outCategory, QString* brushKind, QString* textureName,
                         QBrush* brush) override {
        if (category != QLatin1String("Stroke")) return E_FAIL;
        const int k = brushKindOfType();
        if (k == 0) return E_FAIL;
        if (k == 1) {
            if (outCategory) *outCategory = QStringLiteral("Stroke");
            if (brushKind) *brushKind = QStringLiteral("BrushTypeSolidColor");
            if (textureName) textureName->clear();
            const QColor colour =
                m_penType == kp::kPenTypeSolidColor ? kp::argbColor(m_drawColor) : QColor::fromRgba(0xFF000000u);
            if (brush) *brush = QBrush(colour);
            return S_OK;
        }
        if (m_penType != kp::kPenTypeTextureFill) return S_FALSE;
        if (outCategory) *outCategory = QStringLiteral("Stroke");
        if (brushKind) *brushKind = QStringLiteral("BrushTypeTextureFill");
        if (textureName) *textureName = m_drawTexture;
        if (brush) *brush = kp::makeTextureBrush(kp::loadTexturePicture(m_drawTexture));
        return S_OK;
    }

    // --- cloning and mirroring -------------------------------------------------------------
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        QString xml;
        static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
        kp::ComPtr<T> item = T::create();
        if (!item) return E_OUTOFMEMORY;
        static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
        item->m_canvasWnd = m_canvasWnd;
        item->m_defaultCreatingPainter = m_defaultCreatingPainter;
        item->m_textureFolder = m_textureFolder;
        item->m_state = StateStatic;
        static_cast<IKpTransform*>(item.get())->Translate(dx, dy, 0);
        *copy = static_cast<IKpPrimitiveItem*>(item.detach());
        return S_OK;
    }
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        IKpPrimitiveItem* made = nullptr;
        const HRESULT hr = Clone(0, 0, &made);
        if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
        kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(made);
        if (transform)
            transform->Flip(direction == Left || direction == Right ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE, xRef,
                            yRef, 0);
        *copy = made;
        return S_OK;
    }

    // --- storage -------------------------------------------------------------------------------
    // The save below touches the stroke alone (its points under its own
    // lock, its attributes, texts kept per thread): strokes of different
    // pages may be written side by side.
    using ThreadFreeSave = CKpInkStroke;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        if (element.isNull()) return E_POINTER;
        using namespace KpHelperXml;
        {
            // The stored bounds are in item coordinates.
            QMutexLocker<QRecursiveMutex> locker(&m_lock);
            const QTransform saved = m_matrix;
            m_matrix = QTransform();
            QRectF box;
            GetBoundRect(&box);
            m_matrix = saved;
            QList<QPointF> corners;
            KpHelperGeometry::RectCorners(box, corners);
            this->m_boundPoints = corners;
        }
        this->SaveItemAttributes(document, element, option);
        if (int32_t(option) & saveBaseInformation) {
            thread_local std::string text;
            kp::ink::FormatPointList(m_points, text);
            replaceChild(document, element, "XY", text);
            kp::ink::FormatTimeList(m_points, text);
            replaceChild(document, element, "Time", text);
            SetAttrBool(element, QStringLiteral("NeedFill"), m_isFill);
            if (!m_pixelDeletes.empty()) {
                SetAttrRectF(element, QStringLiteral("ClipRect"), m_clipRect);
                SetAttrInt(element, QStringLiteral("ChainsMark"), m_appliedIndex, -1);
                kp::xml::Element infos = document.createElement(QStringLiteral("PixelDeleteInfos"));
                for (const kp::ink::PixelDeleteRecord& r : m_pixelDeletes) {
                    kp::xml::Element info = document.createElement(QStringLiteral("PixelDeleteInfo"));
                    SetAttrInt64(info, QStringLiteral("NetID"), r.eraserNetId);
                    SetAttrMatrix(info, QStringLiteral("TransformMatrix"), r.matrix);
                    infos.appendChild(info);
                }
                element.appendChild(infos);
            } else {
                element.removeAttribute(QStringLiteral("ClipRect"));
                element.removeAttribute(QStringLiteral("ChainsMark"));
            }
        }
        if (int32_t(option) & saveNetworkInformation) {
            SetAttrStringNotEmpty(element, QStringLiteral("NetDrawTexImage"),
                                  m_penType == kp::kPenTypeTextureFill ? m_netDrawTexture : QString());
            SetAttrStringNotEmpty(element, QStringLiteral("NetFillTexture"),
                                  m_brushType == kp::kBrushTypeTextureFill ? m_netFillTexture : QString());
        }
        return S_OK;
    }

    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        if (element.isNull()) return S_OK;
        using namespace KpHelperXml;
        this->LoadItemAttributes(document, element, option);
        if (int32_t(option) & loadBaseInformation) {
            // The lists are read from the parsed bytes in place.
            static constexpr const char* kLists[2] = {"XY", "Time"};
            static constexpr kp::xml::AttributeNames kListNames(kLists);
            kp::xml::Element lists[2];
            element.firstChildElements(kListNames, lists);
            if (lists[0]) {
                const char* text = lists[0].attributeUtf8("Value");
                m_points = kp::ink::ParsePointList(text ? text : "");
            }
            if (lists[1]) {
                const char* text = lists[1].attributeUtf8("Value");
                kp::ink::ParseTimeList(text ? text : "", m_points);
            }
            bool fill = false;
            GetAttrBool(element, QStringLiteral("NeedFill"), fill);
            m_isFill = fill;
            int32_t chains = -1;
            GetAttrInt(element, QStringLiteral("ChainsMark"), chains, -1);
            m_clipRect = QRectF();
            GetAttrRectF(element, QStringLiteral("ClipRect"), m_clipRect);
            if (kp::xml::Element infos = element.firstChildElement(QStringLiteral("PixelDeleteInfos"))) {
                m_pixelDeletes.clear();
                for (kp::xml::Element info = infos.firstChildElement(); info; info = info.nextSiblingElement()) {
                    kp::ink::PixelDeleteRecord r;
                    GetAttrInt64(info, QStringLiteral("NetID"), r.eraserNetId);
                    GetAttrMatrix(info, QStringLiteral("TransformMatrix"), r.matrix);
                    m_pixelDeletes.push_back(r);
                }
            }
            const int32_t highest = int32_t(m_pixelDeletes.size()) - 1;
            if (chains < -1 || chains > highest) {
                qCWarning(kp::ink::inkLog).noquote()
                    << "stroke" << element.tagName() << "NetID" << this->m_netId << ": chain mark" << chains
                    << "beyond the" << m_pixelDeletes.size() << "pixel erase records: clamped";
                chains = chains < -1 ? -1 : highest;
            }
            m_appliedIndex = chains;
            if (m_appliedIndex >= 0 && !m_clipRegion) {
                m_clipRegion = std::make_unique<QPainterPath>();
                m_clipRegion->addRect(m_clipRect);
            }
        }
        if ((int32_t(option) & loadNetworkInformation) && !m_textureFolder.isEmpty()) {
            const QString drawName = GetAttrText(element, QStringLiteral("NetDrawTexImage"));
            if (!drawName.isEmpty()) {
                if (kp::ink::IsSafeTextureName(drawName)) {
                    m_netDrawTexture = drawName;
                    m_drawTexture = kp::ink::JoinTextureName(m_textureFolder, drawName);
                    if (m_penType == kp::kPenTypeTextureFill)
                        this->replacePenTexture(kp::loadTexturePicture(m_drawTexture));
                } else {
                    qCWarning(kp::ink::inkLog) << "received draw texture name refused:" << drawName;
                }
            }
            const QString fillName = GetAttrText(element, QStringLiteral("NetFillTexture"));
            if (!fillName.isEmpty()) {
                if (kp::ink::IsSafeTextureName(fillName)) {
                    m_netFillTexture = fillName;
                    m_fillTexture = kp::ink::JoinTextureName(m_textureFolder, fillName);
                    if (m_brushType == kp::kBrushTypeTextureFill) {
                        m_fillBrush.reset();
                        m_fillBrush =
                            std::make_unique<QBrush>(kp::makeTextureBrush(kp::loadTexturePicture(m_fillTexture)));
                    }
                } else {
                    qCWarning(kp::ink::inkLog) << "received fill texture name refused:" << fillName;
                }
            }
        }
        return S_OK;
    }

    // --- attached texture files --------------------------------------------------------------
    bool drawTextureInUse() const { return m_penType == kp::kPenTypeTextureFill && !m_drawTexture.isEmpty(); }
    bool fillTextureInUse() const { return m_brushType == kp::kBrushTypeTextureFill && !m_fillTexture.isEmpty(); }
    int32_t AttachFileCount() const { return (drawTextureInUse() ? 1 : 0) + (fillTextureInUse() ? 1 : 0); }
    HRESULT AttachFile(int32_t index, QString* path) const {
        if (index == 0 && drawTextureInUse()) *path = m_drawTexture;
        else if (index == 0 && fillTextureInUse()) *path = m_fillTexture;
        else if (index == 1 && fillTextureInUse()) *path = m_fillTexture;
        else return E_FAIL;
        return S_OK;
    }
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& name) {
        const QString joined = folder + name;
        if (index == 0 && drawTextureInUse()) m_netDrawTexture = joined;
        else if (index == 0 && fillTextureInUse()) m_netFillTexture = joined;
        else if (index == 1 && fillTextureInUse()) m_netFillTexture = joined;
        return S_OK;
    }

    // --- fill areas ------------------------------------------------------------------------------
    // Builds the closed areas through the item matrix (smoothed strokes from
    // their live path).
    virtual void BuildFillAreas() {
        m_fillAreas = std::make_unique<KpFillAreaSingleStroke>(*m_outlinePath, &m_matrix);
        noteFillAreasMatrix();
    }
    // Remembers the item matrix the areas were just built through (kept
    // apart: most strokes are never filled and hold no matrix for it).
    void noteFillAreasMatrix() {
        if (m_fillAreasMatrix) *m_fillAreasMatrix = m_matrix;
        else m_fillAreasMatrix = std::make_unique<QTransform>(m_matrix);
    }
    // The areas for a pick: built again when the stroke was moved, scaled or
    // turned since they were made, so a pick never tests the old place.
    KpFillAreaSingleStroke* currentFillAreas() {
        if (!m_fillAreas || !m_fillAreasMatrix || *m_fillAreasMatrix != m_matrix) BuildFillAreas();
        return m_fillAreas.get();
    }

    // --- painting helpers -------------------------------------------------------------------------
    // Paints the fill areas (built afresh through the item matrix) and the
    // live path with the pen scaled by the scale factor. The painter's own
    // state is kept.
    void PaintStroke(QPainter& painter) {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        EnsureOutline();
        painter.save();
        const QTransform world = painter.worldTransform();
        painter.setWorldTransform(m_matrix * world);
        if (m_clipRegion && m_appliedIndex >= 0) painter.setClipPath(*m_clipRegion, Qt::IntersectClip);
        if (m_isFill) {
            painter.setWorldTransform(world);
            BuildFillAreas();
            if (m_fillBrush) m_fillAreas->Fill(painter, *m_fillBrush);
            painter.setWorldTransform(m_matrix * world);
        }
        QPen pen = m_pen;
        pen.setWidthF(pen.widthF() * m_factor);
        if (!kp::ink::StrokeOntoPdfPage(painter, *m_outlinePath, pen, m_startCap, m_endCap))
            kp::strokeWithCaps(painter, *m_outlinePath, pen, m_startCap, m_endCap);
        painter.restore();
    }

    // --- data ------------------------------------------------------------------------------------
    std::unique_ptr<KpFillAreaSingleStroke> m_fillAreas;
    std::unique_ptr<QTransform> m_fillAreasMatrix;  // the item matrix the areas were built through
    bool m_isFill = false;
    std::vector<KpInkPoint> m_points;
    float m_splitLength = 20.0f;
    float m_cornerFactor = 0.5f;
    float m_fitError = 1.1f;
    QString m_netDrawTexture;
    QString m_netFillTexture;
    QString m_textureFolder;
    std::vector<kp::ink::PixelDeleteRecord> m_pixelDeletes;
    std::unique_ptr<QPainterPath> m_clipRegion;
    int32_t m_appliedIndex = -1;
    QRectF m_clipRect;

protected:
    // The display name: the string in the user-interface language, kept as
    // the item's name and copied to the caller.
    HRESULT nameFromTable(int id, QString* name) {
        if (!name) return E_POINTER;
        this->m_name = kp::ink::LoadInkString(id);
        *name = this->m_name;
        return S_OK;
    }
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static int32_t clampByte(LONG v) { return v < 0 ? 0 : (v > 255 ? 255 : int32_t(v)); }
    static ULONG readColor(IKpColor* color) {
        unsigned char a = 255, r = 0, g = 0, b = 0;
        color->get_Alpha(&a);
        color->get_Red(&r);
        color->get_Green(&g);
        color->get_Blue(&b);
        return (ULONG(a) << 24) | (ULONG(r) << 16) | (ULONG(g) << 8) | ULONG(b);
    }
    static HRESULT newColor(ULONG rgb, int32_t alpha, IKpColor** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        CKpCanvasColor* color = nullptr;
        const HRESULT hr = CreateCanvasColor(&color);
        if (FAILED(hr) || !color) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        color->setArgb((ULONG(uint8_t(alpha)) << 24) | (rgb & 0x00FFFFFFu));
        *out = color;
        return S_OK;
    }

    // The property-change protocol: ask the sinks, change, mark dirty, tell
    // the sinks, fire the item event where asked and repaint.
    template <class F>
    HRESULT changeProperty(DISPID id, F&& apply, bool fireItemChanged = false) {
        if (!m_freezeEvents && !this->RequestEdit(id)) return E_FAIL;
        apply();
        m_requiresSave = true;
        if (!m_freezeEvents) this->NotifyChanged(id);
        if (fireItemChanged) this->Fire_ItemChanged();
        static_cast<IKpPrimitiveItem*>(static_cast<T*>(this))->Refresh();
        return S_OK;
    }

    // The same with the UTF-8 name and text.
    static void replaceChild(const kp::xml::Document& document, const kp::xml::Element& element, const char* name,
                             const std::string& value) {
        while (kp::xml::Element old = element.firstChildElement(name)) element.removeChild(old);
        kp::xml::Element child = document.createElement(name);
        child.setAttribute("Value", value.c_str());
        element.appendChild(child);
    }
    static void replaceChild(const kp::xml::Document& document, const kp::xml::Element& element, const QString& name,
                             const QString& value) {
        while (kp::xml::Element old = element.firstChildElement(name)) element.removeChild(old);
        kp::xml::Element child = document.createElement(name);
        child.setAttribute(QStringLiteral("Value"), value);
        element.appendChild(child);
    }

    // The input point of a creation call; coordinates that are not finite
    // are refused, a pressure that is not finite becomes 0.5.
    static bool inputPoint(float x, float y, uint64_t time, float pressure, KpInkPoint& out) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            qCWarning(kp::ink::inkLog) << "stroke point refused: coordinates not finite";
            return false;
        }
        if (!std::isfinite(pressure)) {
            qCWarning(kp::ink::inkLog) << "stroke point pressure not finite: 0.5 taken";
            pressure = 0.5f;
        }
        out = KpInkPoint(x, y, int32_t(uint32_t(time)), pressure);
        return true;
    }
};
