// The handwritten formula items: a rectangle on a slide that collects the
// strokes written into it and shows the formula a recognition engine reads
// from them. `CKpFormulaMath` ("KpFormulaMath") holds a mathematical formula,
// `CKpFormulaChem` ("KpFormulaChem") a chemical one; they differ only in
// their names, the engine call and the storage of the stroke count.
//
// While its area is being drawn the item shows a grey band from the pen-down
// point to the pen; at pen-up the band becomes its rectangle (at least 160 by
// 80) and the item is in edit state. In edit state every finished stroke is
// kept, or, when it is a scribble, erases the strokes it covers by more than
// 60 %. The engine's picture is made when the item is painted and none is
// kept, and dropped whenever the strokes or the size change; pure black in
// it is transparent.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpStroke.h"
#include "interfaces/KpComItemControl.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The formulas' dual interfaces: the shared item properties and the stroke
// being written.
struct IKpFormulaMath : IKpItemProperties {
    // The stroke becomes the one being written (a reference is taken; one
    // being written before is let go).
    virtual HRESULT AddRecoStroke(IKpStroke* stroke) = 0;
};
KP_DECLARE_IID(IKpFormulaMath, "7C3C4D1E-5B8A-4F0E-9C61-3A0F2B7D9E11")
struct IKpFormulaChem : IKpItemProperties {
    virtual HRESULT AddRecoStroke(IKpStroke* stroke) = 0;
};
KP_DECLARE_IID(IKpFormulaChem, "2E9B6A47-1D3C-4B8F-A5E2-6F4C8D0B3A72")

namespace kp::ink {

// The recognition engine as the formulas call it: Init once after it is
// made (the init text), Recognize with the point array of the strokes,
// drawing the formula into the picture (which starts black). False for a
// failed call; the item then has no picture and goes on.
class IFormulaEngine {
public:
    virtual ~IFormulaEngine() = default;
    virtual bool Init(const QString& text) = 0;
    virtual bool Recognize(bool chemistry, const std::vector<int32_t>& points, QImage* picture) = 0;
};
// Makes the engine of a new formula (null: none, the strokes are kept and
// shown without a picture). The process-wide maker; tests set their own.
using FormulaEngineMaker = std::function<std::shared_ptr<IFormulaEngine>(bool chemistry)>;
void SetFormulaEngineMaker(FormulaEngineMaker maker);
std::shared_ptr<IFormulaEngine> MakeFormulaEngine(bool chemistry);

// The maths item sends at most this many strokes to the engine.
inline constexpr size_t kMathEngineStrokes = 35;
// A scribble removes a stroke when it covers more than this part of the
// stroke's box.
inline constexpr double kScribbleCover = 0.6;
// The smallest rectangle a drawn band gives.
inline constexpr int32_t kFormulaMinWidth = 160;
inline constexpr int32_t kFormulaMinHeight = 80;

// The engine's point array: for each stroke its points as pairs of 32-bit
// integers (truncated toward zero, clamped to the integer range; a point
// that is not a number is left out), the pair -1, 0 after each stroke and
// -1, -1 after the last. At most `maxStrokes` strokes.
std::vector<int32_t> FormulaPointArray(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes,
                                       size_t maxStrokes);
// The points of a stroke item (empty for an item that is no stroke).
std::vector<QPointF> StrokePoints(IKpPrimitiveItem* stroke);

template <class T, class I>
class CKpFormulaItem : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>> {
public:
    using Base = CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>>;

    CKpFormulaItem() {
        this->m_typeName = QString::fromUtf16(T::kTypeName);
        m_engine = MakeFormulaEngine(T::kChemistry);
        if (m_engine) m_engine->Init(initText());
    }

    // --- the formula's own interface ------------------------------------------------------
    HRESULT AddRecoStroke(IKpStroke* stroke) override;

    // --- item ---------------------------------------------------------------------------
    HRESULT get_Name(QString* name) override;
    HRESULT GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant* param) override {
        if (module) *module = T::kEditModule;
        if (branch) *branch = 0;
        if (param) *param = KpVariant(QString());
        return S_OK;
    }
    HRESULT put_StateType(StateType state) override;
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override {
        return paint(painter, x, y, width, height, true);
    }
    HRESULT ItemUpdateContent(IKpPrimitiveItem* other) override;
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float x, float y, IKpPrimitiveItem** copy) override;

    // --- creation -----------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    // --- picking and transforms -------------------------------------------------------------
    // False without strokes and while the formula is edited (its pen writes
    // there); else whether the point is inside its rectangle.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override {
        const HRESULT hr = IKpTransformImpl<T>::Scale(cx, cy, sx, sy, update);
        m_picture = QImage();
        return hr;
    }
    // Moves the item to where its mirror image would be; the formula is
    // never turned over.
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) override;

    // --- storage ---------------------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // --- state for the module and tests -----------------------------------------------------
    const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes() const { return m_strokes; }
    IKpPrimitiveItem* currentStroke() const { return m_current.get(); }
    bool areaDrawing() const { return m_areaDrawing; }
    void SetAreaDrawing(bool on) { m_areaDrawing = on; }
    QRect band() const { return QRect(m_bandStart, m_bandEnd).normalized(); }
    const QImage& picture() const { return m_picture; }
    bool hasEngine() const { return m_engine != nullptr; }
    // The item's rectangle on the slide (its bound points through its matrix).
    QPolygonF placedRect() const { return this->m_matrix.map(QPolygonF(QList<QPointF>(this->m_boundPoints))); }
    // Adds a stroke to the list (reading, tests).
    void AppendStroke(IKpPrimitiveItem* stroke) {
        if (stroke) m_strokes.emplace_back(stroke);
        m_picture = QImage();
    }

private:
    static QString initText();
    HRESULT paint(QPainter* painter, float x, float y, float width, float height, bool thumbnail);
    void renderPicture();
    void eraseWith(IKpPrimitiveItem* scribble);
    void refreshStrokes();
    // Has the slide paint the formula's area (with its strokes) again.
    void redrawOnSlide();
    void repaintBand(const QRect& before);

    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_strokes;
    kp::ComPtr<IKpPrimitiveItem> m_current;
    QImage m_picture;
    std::shared_ptr<IFormulaEngine> m_engine;
    bool m_areaDrawing = true;
    QPoint m_bandStart;
    QPoint m_bandEnd;
};

// The class ids under which the strokes server registers and makes the items.
constexpr CLSID CLSID_KpFormulaMath = kp::guid("39E85568-086A-40DF-85D8-164E300E49D7");
constexpr CLSID CLSID_KpFormulaChem = kp::guid("60A61FC0-5B23-4ED9-BCC7-6ABA9A21325A");

class CKpFormulaMath : public CKpFormulaItem<CKpFormulaMath, IKpFormulaMath> {
public:
    using MainInterface = IKpFormulaMath;
    static constexpr char16_t kTypeName[] = u"KpFormulaMath";
    static constexpr bool kChemistry = false;
    static constexpr ULONG kEditModule = 26;
    static constexpr int kNameText = 40122;
};

class CKpFormulaChem : public CKpFormulaItem<CKpFormulaChem, IKpFormulaChem> {
public:
    using MainInterface = IKpFormulaChem;
    static constexpr char16_t kTypeName[] = u"KpFormulaChem";
    static constexpr bool kChemistry = true;
    static constexpr ULONG kEditModule = 27;
    static constexpr int kNameText = 40777;
};

// The items' texts: 40122 "Hand-drawing mathematical formula", 40777
// "Hand-drawing chemical formula".
QString FormulaItemName(int id);

} // namespace kp::ink

using kp::ink::CKpFormulaChem;
using kp::ink::CKpFormulaMath;
