#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpOpenTable.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpCommonParent.h"
#include "interfaces/IKpActionSettings.h"

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpCreator.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/input/KpClipboard.h"
#include "canvas/items/KpGroupItem.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpStroke.h"
#include "canvas/items/KpCanvasColor.h"
#include "canvas/items/KpCanvasPoint.h"
#include "interfaces/IKpCommonTubiao.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpMath2DShapes.h"
#include "platform/com/KpDispatch.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <thread>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>


Q_LOGGING_CATEGORY(lcItems, "kp.canvas.items")

namespace {
// Whether no object is read twice (a builder hands out new objects, so
// this holds but for a faulty one).
bool distinctObjects(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& read) {
    kp::KeySet seen(read.size());
    for (const kp::ComPtr<IKpPrimitiveItem>& item : read)
        if (!seen.insert(uint64_t(reinterpret_cast<uintptr_t>(item.get())))) return false;
    return true;
}

CKpGroupItem* asGroup(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    // Compared as UTF-16 code units in one block (the other item types of
    // the same length differ in their first letters).
    static constexpr char16_t kGroup[] = u"KpGroupItem";
    constexpr qsizetype kLength = qsizetype(std::size(kGroup) - 1);
    if (type.size() != kLength || std::memcmp(type.constData(), kGroup, sizeof kGroup - sizeof(char16_t)) != 0)
        return nullptr;
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpGroupItem*>(object);
}
} // namespace

uint64_t CKpPrimitiveItems::netIdOf(IKpPrimitiveItem* item) { return kp::commands::netIdOf(item); }

CKpPrimitiveItems::CKpPrimitiveItems() : m_pPasteRem(new CKpItemsPasteRem) {}

CKpPrimitiveItems::~CKpPrimitiveItems() {
    Clearup(VARIANT_TRUE);
    delete m_pPasteRem;
}

HRESULT CKpPrimitiveItems::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CKpPrimitiveItems::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpPrimitiveItems::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpPrimitiveItems::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CKpPrimitiveItems::get_Count(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(GetItemCount(List::Shown));
    return S_OK;
}
HRESULT CKpPrimitiveItems::get_ItemsCount(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(GetItemCount(List::All));
    return S_OK;
}
HRESULT CKpPrimitiveItems::Range(const KpVariant&, IKpPrimitiveItemRange**) { return S_OK; }
HRESULT CKpPrimitiveItems::Paste(VARIANT_BOOL, float xPasted, float yPasted, IKpPrimitiveItemRange** range) {
    return kp::input::PasteIntoList(m_pPresentation, this, xPasted, yPasted, range);
}

HRESULT CKpPrimitiveItems::itemAt(const std::vector<IKpPrimitiveItem*>& list, const KpVariant& para,
                                  IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    if (para.vt() != VT_I4 && para.vt() != VT_INT) return S_OK;
    const auto index = para.toInt32();
    QMutexLocker lock(&m_lock);
    if (!index || *index < 0 || size_t(*index) >= list.size()) return E_FAIL;
    return list[size_t(*index)]->QueryInterface(kp::iidOf<IKpPrimitiveItem>(), reinterpret_cast<void**>(item));
}
HRESULT CKpPrimitiveItems::Item(const KpVariant& para, IKpPrimitiveItem** item) { return itemAt(m_items, para, item); }
HRESULT CKpPrimitiveItems::ItemFromAll(const KpVariant& para, IKpPrimitiveItem** item) {
    return itemAt(m_allItems, para, item);
}

HRESULT CKpPrimitiveItems::Clearup(VARIANT_BOOL release) {
    std::vector<IKpPrimitiveItem*> all;
    all.swap(m_allItems);
    m_items.clear();
    m_allIndex.cleared();
    m_shownIndex.cleared();
    m_unfiledAll = m_unfiledShown = 0;
    ++m_revision;
    if (release) {
        for (IKpPrimitiveItem* item : all)
            item->Clearup();
        for (IKpPrimitiveItem* item : all)
            item->Release();
    }
    return S_OK;
}

HRESULT CKpPrimitiveItems::AddPrimitiveItem(LONG, IKpPrimitiveItem* item, LONG invalidate) {
    if (!item) return E_POINTER;
    if (!m_pPresentation) return E_FAIL;
    // The list does not add the item itself: the item-create command puts it
    // on the active slide and keeps the addition for undo and for peers.
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_pPresentation),
                                                        QStringLiteral("Item_Create"),
                                                        {.objects = {item}, .values = {int(invalidate)}});
    return FAILED(hr) ? hr : S_OK;
}

// --- the item factories ----------------------------------------------------------
//
// Every factory makes its item through the presentation's creation by type
// name, so the items come from whichever item server registered a builder
// for the name. The figures' own dual interfaces belong to their item
// server and are not compiled in here: a figure is set up by its named
// automation properties ("p0", "w", "lineColor", "RectLeft", ...) through
// its IDispatch. Every name is looked up before anything is set, so a
// figure that lacks one is released untouched and the factory answers
// E_FAIL. Points and colours go in as the canvas server's own point and
// colour objects (IKpPoint, IKpColor), whole numbers as VT_I4, angles and
// positions as VT_R4. The arrow, the arc, the pictures, media, text boxes,
// charts and whiteboard shapes are called through their own interfaces.

namespace {

// Truncation toward zero, as float coordinates become whole numbers; values
// beyond the 32-bit range are held at its ends and NaN gives 0.
int32_t wholePart(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

kp::ComPtr<CKpCanvasPoint> newPoint(float x, float y) {
    CKpCanvasPoint* raw = nullptr;
    if (FAILED(CreateCanvasPoint(&raw)) || !raw) return {};
    kp::ComPtr<CKpCanvasPoint> point = kp::ComPtr<CKpCanvasPoint>::adopt(raw);
    point->put_X(x);
    point->put_Y(y);
    return point;
}

kp::ComPtr<CKpCanvasColor> newColor(uint32_t argb) {
    CKpCanvasColor* raw = nullptr;
    if (FAILED(CreateCanvasColor(&raw)) || !raw) return {};
    kp::ComPtr<CKpCanvasColor> color = kp::ComPtr<CKpCanvasColor>::adopt(raw);
    color->setArgb(argb);
    return color;
}

KpVariant pointValue(float x, float y) {
    kp::ComPtr<CKpCanvasPoint> point = newPoint(x, y);
    return KpVariant(static_cast<IUnknown*>(static_cast<IKpPoint*>(point.get())));
}

// The named property values of one figure, set in the order they were given.
class NamedValues {
public:
    NamedValues& put(const QString& name, const KpVariant& value) {
        m_values.append({name, value});
        return *this;
    }
    // The render property's colour and line width (when one is given and
    // answers) into the figure's colour and width properties.
    NamedValues& render(IKpRenderProperty* render, const QString& colorName, const QString& widthName) {
        if (!render) return *this;
        ULONG argb = 0;
        if (SUCCEEDED(render->GetDrawColor(&argb))) {
            kp::ComPtr<CKpCanvasColor> color = newColor(uint32_t(argb));
            put(colorName, KpVariant(static_cast<IUnknown*>(static_cast<IKpColor*>(color.get()))));
        }
        float width = 0;
        if (SUCCEEDED(render->GetWidth(&width))) put(widthName, KpVariant::fromI4(wholePart(width)));
        return *this;
    }
    // E_FAIL when the item has no IDispatch or lacks one of the names; then
    // nothing is set. A property that refuses its value (an item answers
    // E_FAIL for a value it already has) does not stop the others.
    HRESULT applyTo(IKpPrimitiveItem* item) const {
        kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
        if (!dispatch) return E_FAIL;
        QList<DISPID> ids;
        for (const auto& value : m_values) {
            DISPID id = DISPID_UNKNOWN;
            if (FAILED(dispatch->GetIDsOfNames(GUID_NULL, &value.first, 1, LOCALE_USER_DEFAULT, &id))) {
                qCWarning(lcItems) << "figure has no property" << value.first;
                return E_FAIL;
            }
            ids.append(id);
        }
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            const HRESULT hr = kp::putProperty(dispatch.get(), ids[i], m_values[i].second);
            if (FAILED(hr)) qCDebug(lcItems) << "property" << m_values[i].first << "answered" << Qt::hex << hr;
        }
        return S_OK;
    }

private:
    QList<std::pair<QString, KpVariant>> m_values;
};

kp::ComPtr<IKpPrimitiveItem> createItem(CKpPresentation* presentation, const QString& type) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (presentation) presentation->CreateItemByName(type, item.put());
    if (!item) qCWarning(lcItems) << "no item of type" << type << "can be made";
    return item;
}

// An item of that type (into made) and its own interface I; null when the
// item cannot be made or lacks the interface.
template <class I>
kp::ComPtr<I> createItemAs(CKpPresentation* presentation, const QString& type, kp::ComPtr<IKpPrimitiveItem>& made) {
    made = createItem(presentation, type);
    return made ? kp::query<I>(made.get()) : kp::ComPtr<I>();
}

// The caller's reference goes out (when asked for); the item list takes its
// own when the item-create command puts the item on the slide.
HRESULT addMade(CKpPrimitiveItems* list, const kp::ComPtr<IKpPrimitiveItem>& made, LONG index,
                IKpPrimitiveItem** item) {
    const HRESULT hr = list->AddPrimitiveItem(index, made.get(), 1);
    if (FAILED(hr)) return hr;
    if (item) made.copyTo(item);
    return S_OK;
}

HRESULT addFigure(CKpPrimitiveItems* list, const QString& type, const NamedValues& values, LONG index,
                  IKpPrimitiveItem** item) {
    kp::ComPtr<IKpPrimitiveItem> made = createItem(list->presentation(), type);
    if (!made) return E_FAIL;
    if (FAILED(values.applyTo(made.get()))) return E_FAIL;
    return addMade(list, made, index, item);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

template <class Shape>
HRESULT postParam(IKpPrimitiveItem* item, float x1, float y1, float x2, float y2, const QString& text1,
                  const QString& text2, IKpRenderProperty* render) {
    kp::ComPtr<Shape> shape = kp::query<Shape>(item);
    if (!shape) return E_NOINTERFACE;
    return shape->PostParam(x1, y1, x2, y2, text1, text2, render);
}

} // namespace

HRESULT CKpPrimitiveItems::AddSegment(float startX, float startY, float endX, float endY, LONG index,
                                      SegmentType type, IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    if (type == SEGMENT_WITHOUT_ARROW) {
        NamedValues values;
        values.put(QStringLiteral("p0"), pointValue(startX, startY))
            .put(QStringLiteral("p1"), pointValue(endX, endY))
            .render(render, QStringLiteral("color"), QStringLiteral("width"));
        return addFigure(this, QStringLiteral("KpMath2DGeoSegment"), values, index, item);
    }
    if (type != SEGMENT_SINGLE_ARROW && type != SEGMENT_DUAL_ARROW) return S_OK;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpShapeZhixianjiantou> arrow = createItemAs<IKpShapeZhixianjiantou>(m_pPresentation, QStringLiteral("KpShapeZhixianjiantou"), made);
    if (!arrow) return E_FAIL;
    arrow->put_StartPoint(newPoint(startX, startY).get());
    arrow->put_EndPoint(newPoint(endX, endY).get());
    arrow->put_TwoHeaded(type == SEGMENT_DUAL_ARROW ? 1 : 0);
    if (render) {
        ULONG argb = 0;
        if (SUCCEEDED(render->GetDrawColor(&argb))) arrow->put_Color(newColor(uint32_t(argb)).get());
        float width = 0;
        if (SUCCEEDED(render->GetWidth(&width))) arrow->put_Width(wholePart(width));
    }
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddArc(float rectX, float rectY, float rectWidth, float rectHeight, float startAngle,
                                  float sweepAngle, LONG index, ArcType type, IKpRenderProperty* render,
                                  IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpMath2DNewArc> arc = createItemAs<IKpMath2DNewArc>(m_pPresentation, QStringLiteral("KpMath2DNewArc"), made);
    if (!arc) return E_FAIL;
    arc->CreateNewArc(rectX, rectY, rectWidth, rectHeight, startAngle, sweepAngle);
    if (type == ARC_SINGLE_ARROW || type == ARC_DUAL_ARROW) arc->put_ArrowNum(int32_t(type));
    if (render) {
        ULONG argb = 0;
        if (SUCCEEDED(render->GetDrawColor(&argb))) arc->put_lineColor(newColor(uint32_t(argb)).get());
        float width = 0;
        if (SUCCEEDED(render->GetWidth(&width))) arc->put_linewidth(wholePart(width));
    }
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddEllipse(float rectX, float rectY, float rectWidth, float rectHeight, float angle,
                                      LONG index, IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // The angle comes in radians and is kept as negative degrees.
    NamedValues values;
    values.put(QStringLiteral("RectLeft"), KpVariant::fromR4(rectX))
        .put(QStringLiteral("RectTop"), KpVariant::fromR4(rectY))
        .put(QStringLiteral("p0"), pointValue(rectX + rectWidth / 2, rectY + rectHeight / 2))
        .put(QStringLiteral("w"), KpVariant::fromI4(wholePart(rectWidth / 2)))
        .put(QStringLiteral("h"), KpVariant::fromI4(wholePart(rectHeight / 2)))
        .put(QStringLiteral("RotateAngle"), KpVariant::fromR4(float(double(angle) * -180.0 / 3.141592653589793)))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DEllipse"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddCircle(float rectX, float rectY, float rectRadius, LONG index,
                                     IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // rectRadius is the side of the enclosing square; "r" is the point on
    // the circle to the right of the centre. Index -1000 asks for a circle
    // without its centre mark, appended.
    NamedValues values;
    if (index == -1000) {
        values.put(QStringLiteral("circlecenter"), KpVariant::fromBool(VARIANT_FALSE));
        index = -1;
    }
    values.put(QStringLiteral("CenterPoint"), pointValue(rectX + rectRadius / 2, rectY + rectRadius / 2))
        .put(QStringLiteral("r"), pointValue(rectX + rectRadius, rectY + rectRadius / 2))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DCircle"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddRectangle(float rectX, float rectY, float rectWidth, float rectHeight, LONG index,
                                        IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    NamedValues values;
    values.put(QStringLiteral("RectLeft"), KpVariant::fromR4(rectX))
        .put(QStringLiteral("RectTop"), KpVariant::fromR4(rectY))
        .put(QStringLiteral("w"), KpVariant::fromI4(wholePart(rectWidth)))
        .put(QStringLiteral("h"), KpVariant::fromI4(wholePart(rectHeight)))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DRectangle"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddTriangle(float x1, float y1, float x2, float y2, float x3, float y3, LONG index,
                                       IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // The configuration chooses the measuring triangle; without an
    // application (or an answer) the plain triangle is made.
    QString option;
    const HRESULT hr = m_pPresentation ? m_pPresentation->QueryConfigSwitch(QStringLiteral("BO_MathMatics_GeoTriagle"), &option)
                                       : E_FAIL;
    if (hr == S_FALSE) return S_FALSE;
    const bool geo = SUCCEEDED(hr) && option.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
    NamedValues values;
    values.put(QStringLiteral("p0"), pointValue(x1, y1))
        .put(QStringLiteral("p1"), pointValue(x2, y2))
        .put(QStringLiteral("p2"), pointValue(x3, y3))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, geo ? QStringLiteral("KpMath2DGeoTriangle") : QStringLiteral("KpMath2DTriangle"), values,
                     index, item);
}

HRESULT CKpPrimitiveItems::AddRombus(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                     LONG index, IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // P1..P4 in order around the figure. The centre is where the diagonals
    // P1-P3 and P2-P4 cross ((0, 0) when they are parallel); "w" is half the
    // side P1-P2, "h" the distance of the centre from that side, "d" how far
    // P1 stands right of the side's start when the side is centred on C.
    const QPointF p1(x1, y1), p2(x2, y2), p3(x3, y3), p4(x4, y4);
    QPointF c(0, 0);
    const double d1x = p3.x() - p1.x(), d1y = p3.y() - p1.y();
    const double d2x = p4.x() - p2.x(), d2y = p4.y() - p2.y();
    const double denominator = d1x * d2y - d1y * d2x;
    if (std::fabs(denominator) > 1e-6) {
        const double t = ((p2.x() - p1.x()) * d2y - (p2.y() - p1.y()) * d2x) / denominator;
        c = QPointF(p1.x() + t * d1x, p1.y() + t * d1y);
    }
    const double side = distance(p1, p2);
    const double p1c = distance(p1, c), p2c = distance(p2, c);
    double height = 0;
    if (p1c <= 1e-6 || p2c <= 1e-6) height = 0;
    else if (side <= 1e-6) height = p1c;
    else {
        const double toCentre = std::atan2(c.y() - p1.y(), c.x() - p1.x());
        const double alongSide = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
        height = p1c * std::fabs(std::sin(toCentre - alongSide));
    }
    NamedValues values;
    values.put(QStringLiteral("CenterPoint"), pointValue(float(c.x()), float(c.y())))
        .put(QStringLiteral("w"), KpVariant::fromI4(wholePart(side / 2)))
        .put(QStringLiteral("h"), KpVariant::fromI4(wholePart(height)))
        .put(QStringLiteral("d"), KpVariant::fromI4(wholePart(double(x1) - (c.x() - side / 2))))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DParallelogram"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddCorner(float x1, float y1, float x2, float y2, float x3, float y3, LONG index,
                                     IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // The second point is the vertex; the angle runs from the third point to the first.
    NamedValues values;
    values.put(QStringLiteral("p0"), pointValue(x2, y2))
        .put(QStringLiteral("p1"), pointValue(x3, y3))
        .put(QStringLiteral("p2"), pointValue(x1, y1))
        .render(render, QStringLiteral("lineColor"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DAngle"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddRegularPolygon(float rectX, float rectY, float rectRadius, float, int32_t sideNum,
                                             LONG index, IKpRenderProperty*, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    // The angle and the render property play no part: the polygon draws
    // with its own.
    NamedValues values;
    values.put(QStringLiteral("RectLeft"), KpVariant::fromR4(rectX))
        .put(QStringLiteral("RectTop"), KpVariant::fromR4(rectY))
        .put(QStringLiteral("ln"), KpVariant::fromI4(sideNum))
        .put(QStringLiteral("p0"), pointValue(rectX + 2 * rectRadius, rectY + rectRadius));
    return addFigure(this, QStringLiteral("KpMath2DPolygon"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddPolyline(float, float, const QString& points, LONG index, IKpRenderProperty* render,
                                       IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    if (points.isNull()) return E_FAIL;
    NamedValues values;
    values.put(QStringLiteral("vecvertex"), KpVariant(points))
        .render(render, QStringLiteral("color"), QStringLiteral("linewidth"));
    return addFigure(this, QStringLiteral("KpMath2DPolyline"), values, index, item);
}

HRESULT CKpPrimitiveItems::AddPolygon(float, float, const QString&, LONG, IKpRenderProperty*, IKpPrimitiveItem**) {
    return S_OK;
}

HRESULT CKpPrimitiveItems::AddImageAccordName(const QString& file, float x, float y, float width, float height,
                                              LONG index, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemPic> picture = createItemAs<IKpItemPic>(m_pPresentation, QStringLiteral("KpImagePic"), made);
    if (!picture) return E_FAIL;
    picture->OpenFileName(file);
    made->Initialization(x, y, width, height);
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddImageAccordGdiplusImage(QImage* image, float x, float y, float width, float height,
                                                      LONG index, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemPic> picture = createItemAs<IKpItemPic>(m_pPresentation, QStringLiteral("KpImagePic"), made);
    if (!picture) return E_FAIL;
    picture->PutGdiplusImage(image);
    made->Initialization(x, y, width, height);
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddVideo(const QString& file, float x, float y, float width, float height, LONG index,
                                    IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemVideo> video = createItemAs<IKpItemVideo>(m_pPresentation, QStringLiteral("KpMediaVideo"), made);
    if (!video) return E_FAIL;
    made->Initialization(x, y, width, height);
    video->SetType(KpMediaType_Video);
    // A video that cannot be opened is not put on the slide.
    if (FAILED(video->OpenFileName(file))) {
        qCWarning(lcItems) << "video" << file << "cannot be opened; nothing added";
        return S_FALSE;
    }
    video->Stop();
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddAudio(const QString& file, float x, float y, float width, float height, LONG index,
                                    LONG addPlay, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemVideo> audio = createItemAs<IKpItemVideo>(m_pPresentation, QStringLiteral("KpMediaAudio"), made);
    if (!audio) return E_FAIL;
    made->Initialization(x, y, width, height);
    audio->SetType(KpMediaType_Audio);
    audio->OpenFileName(file); // an audio item stays with its file name shown even when it cannot play
    audio->put_ShowFilename(VARIANT_TRUE);
    if (addPlay == 0) audio->Stop();
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddFlash(const QString& file, float x, float y, float width, float height, LONG index,
                                    IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemFlash> flash = createItemAs<IKpItemFlash>(m_pPresentation, QStringLiteral("KpMediaFlash"), made);
    if (!flash) return E_FAIL;
    made->Initialization(x, y, width, height);
    flash->OpenFileName(file);
    flash->Stop();
    made->put_StateType(StateUnselect);
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddTextBoard(const QString& text, float x, float y, float width, float height, LONG index,
                                        VARIANT_BOOL edit, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpItemTextBox> textBox = createItemAs<IKpItemTextBox>(m_pPresentation, QStringLiteral("KpTextBoard"), made);
    if (!textBox) return E_FAIL;
    // The handwriting recogniser's text box only binds to the presentation:
    // it is neither put on the slide nor handed out.
    if (text == QLatin1String("HANDLERECOGNIZE")) {
        textBox->SetPresentation(static_cast<IKpPresentation*>(m_pPresentation));
        made->Initialization(x, y, width, height);
        textBox->PutString(text);
        return S_OK;
    }
    made->Initialization(x, y, width, height);
    textBox->PutString(text);
    const HRESULT hr = addMade(this, made, index, item);
    if (FAILED(hr)) return hr;
    made->put_StateType(StateStatic);
    if (edit != VARIANT_FALSE && m_pPresentation)
        if (IKpModules* modules = m_pPresentation->modules()) modules->ModuleEditPrimitiveItem(made.get());
    return S_OK;
}

HRESULT CKpPrimitiveItems::AddGraph(const QString& dataFile, float x, float y, float width, float height,
                                    LONG index, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made;
    kp::ComPtr<IKpCommonTubiao> chart = createItemAs<IKpCommonTubiao>(m_pPresentation, QStringLiteral("KpCommonTubiao"), made);
    if (!chart) return E_FAIL;
    made->Initialization(x, y, width, height);
    // A chart that does not take its data (S_FALSE, or a failure) is not added.
    if (chart->LoadDataFile(dataFile) != S_OK) {
        qCWarning(lcItems) << "chart data" << dataFile << "not loaded; nothing added";
        return E_FAIL;
    }
    return addMade(this, made, index, item);
}

HRESULT CKpPrimitiveItems::AddSpecialItem(const QString& type, float var1, float var2, float var3, float var4,
                                          const QString& variant1, const QString& variant2,
                                          IKpRenderProperty* render, IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    kp::ComPtr<IKpPrimitiveItem> made = createItem(m_pPresentation, type);
    if (!made) return E_FAIL;
    using Post = HRESULT (*)(IKpPrimitiveItem*, float, float, float, float, const QString&, const QString&,
                             IKpRenderProperty*);
    static const std::pair<const char*, Post> shapes[] = {
        {"KpMath2DIWBSegment", &postParam<IKpMath2DIWBSegment>},
        {"KpMath2DIWBCircle", &postParam<IKpMath2DIWBCircle>},
        {"KpMath2DIWBRectangle", &postParam<IKpMath2DIWBRectangle>},
        {"KpMath2DIWBEllipse", &postParam<IKpMath2DIWBEllipse>},
        {"KpMath2DIWBPolygon", &postParam<IKpMath2DIWBPolygon>},
        {"KpMath2DIWBPolyline", &postParam<IKpMath2DIWBPolyline>},
    };
    for (const auto& [name, post] : shapes) {
        if (type != QLatin1String(name)) continue;
        if (FAILED(post(made.get(), var1, var2, var3, var4, variant1, variant2, render))) {
            qCWarning(lcItems) << "item" << type << "takes no shape parameters";
            return E_FAIL;
        }
        break;
    }
    return addMade(this, made, -1, item);
}

HRESULT CKpPrimitiveItems::ShowVectorItemsErase(int32_t position) {
    QMutexLocker lock(&m_lock);
    if (position < 0 || size_t(position) >= m_items.size()) return E_FAIL;
    fileRead();
    IKpPrimitiveItem* gone = m_items[size_t(position)];
    m_items.erase(m_items.begin() + position);
    m_shownIndex.erased(m_items, gone, size_t(position));
    ++m_revision;
    return S_OK;
}

HRESULT CKpPrimitiveItems::ShowVectorItemsInsert(IKpPrimitiveItem* item, int32_t position) {
    if (!item) return E_POINTER;
    QMutexLocker lock(&m_lock);
    if (position < 0 || size_t(position) >= m_items.size()) position = int32_t(m_items.size());
    fileRead();
    m_items.insert(m_items.begin() + position, item);
    m_shownIndex.inserted(m_items, size_t(position));
    ++m_revision;
    return S_OK;
}

IKpPrimitiveItem* CKpPrimitiveItems::FindItemByNetID(List list, uint64_t netId, int* index) {
    QMutexLocker lock(&m_lock);
    fileRead();
    const auto& v = listOf(list);
    std::ptrdiff_t at = -1;
    if (list == List::Shown && !m_shownIndex.filed(netId)) {
        // When the item holding the NetID is known and hidden there is no need
        // to scan the shown list for an item renamed to it (showing hidden
        // items asks this for every item).
        IKpPrimitiveItem* known = m_allIndex.filed(netId);
        if (!known || m_shownIndex.contains(known)) at = m_shownIndex.find(v, netId);
    } else {
        at = indexOf(list).find(v, netId);
    }
    if (index) *index = int(at);
    return at < 0 ? nullptr : v[size_t(at)];
}

QRectF CKpPrimitiveItems::GetItemsBoundingBox(const QList<uint64_t>& netIds) {
    QRectF box;
    bool first = true;
    for (uint64_t id : netIds) {
        IKpPrimitiveItem* item = FindItemByNetID(List::All, id);
        if (!item) continue;
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        const QRectF r(x, y, w, h);
        box = first ? r : box.united(r);
        first = false;
    }
    return box;
}

void CKpPrimitiveItems::RemoveItemAt(List list, int index) {
    QMutexLocker lock(&m_lock);
    auto& v = listOf(list);
    if (index < 0 || size_t(index) >= v.size()) return;
    fileRead();
    IKpPrimitiveItem* gone = v[size_t(index)];
    v.erase(v.begin() + index);
    indexOf(list).erased(v, gone, size_t(index));
    ++m_revision;
}

void CKpPrimitiveItems::InsertItemAt(IKpPrimitiveItem* item, int index, List list) {
    if (!item) return;
    QMutexLocker lock(&m_lock);
    insertLocked(item, index, list);
}

void CKpPrimitiveItems::fileRead() {
    if (m_unfiledAll) m_allIndex.appended(m_allItems, m_allItems.size() - std::exchange(m_unfiledAll, 0));
    if (m_unfiledShown) m_shownIndex.appended(m_items, m_items.size() - std::exchange(m_unfiledShown, 0));
}

void CKpPrimitiveItems::insertLocked(IKpPrimitiveItem* item, int index, List list) {
    fileRead();
    auto& v = listOf(list);
    KpNetIdIndex<IKpPrimitiveItem>& found = indexOf(list);
    if (index < 0 || size_t(index) >= v.size()) index = int(v.size());
    if (!found.insertOnce(v, size_t(index), item)) return; // at most once in each list
    if (list == List::All) item->AddRef();
    ++m_revision;
}

int CKpPrimitiveItems::GetItemCount(List list) {
    QMutexLocker lock(&m_lock);
    return int(listOf(list).size());
}

CKpPrimitiveItems::ItemVector CKpPrimitiveItems::items(List list) {
    QMutexLocker lock(&m_lock);
    return listOf(list);
}

void CKpPrimitiveItems::PaintItemList(const ItemVector& items, QPainter* painter, const QRectF& rect) {
    for (IKpPrimitiveItem* item : items) {
        kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(item);
        VARIANT_BOOL visible = VARIANT_TRUE;
        if (props) props->get_Visible(&visible);
        if (!visible) continue;
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        if (!QRectF(x, y, w, h).intersects(rect) && !rect.contains(QPointF(x, y))) continue;
        item->PerformItemPaint(painter, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()));
    }
}

void CKpPrimitiveItems::PaintItems(QPainter* painter, const QRectF& rect) {
    QMutexLocker lock(&m_lock);
    PaintItemList(m_items, painter, rect);
}

namespace {
// All nine values exactly those of the identity (no fuzzy comparison).
bool isExactIdentity(const QTransform& m) {
    return m.m11() == 1.0 && m.m12() == 0.0 && m.m13() == 0.0 && m.m21() == 0.0 && m.m22() == 1.0 &&
           m.m23() == 0.0 && m.m31() == 0.0 && m.m32() == 0.0 && m.m33() == 1.0;
}
} // namespace

namespace {
thread_local bool t_outlinesMadeAhead = false;
} // namespace

CKpPrimitiveItems::OutlinesMadeAhead::OutlinesMadeAhead() : m_was(t_outlinesMadeAhead) { t_outlinesMadeAhead = true; }
CKpPrimitiveItems::OutlinesMadeAhead::~OutlinesMadeAhead() { t_outlinesMadeAhead = m_was; }

// A stroke's outline touches nothing but the stroke itself: each stroke
// goes to one thread, and the interfaces are asked for (and released) on
// this thread.
void CKpPrimitiveItems::MakeStrokeOutlines(const ItemVector& items) {
    constexpr size_t kWorthThreads = 64;  // fewer strokes are made in the bounds loop
    constexpr unsigned kMaxThreads = 4;
    if (items.size() < kWorthThreads) return;
    const unsigned threads = std::min(kMaxThreads, std::thread::hardware_concurrency());
    if (threads < 2) return;
    std::vector<kp::ComPtr<IKpStroke>> strokes;
    strokes.reserve(items.size());
    for (IKpPrimitiveItem* item : items)
        if (kp::ComPtr<IKpStroke> stroke = item ? kp::query<IKpStroke>(item) : nullptr) strokes.push_back(std::move(stroke));
    if (strokes.size() < kWorthThreads) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        constexpr size_t kBatch = 16;
        for (size_t from; (from = next.fetch_add(kBatch)) < strokes.size();) {
            for (size_t i = from; i < std::min(from + kBatch, strokes.size()); ++i) {
                QPainterPath* path = nullptr;
                strokes[i]->GetPointsGdiplusPath(&path);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers) h.join();
}

KpStrokeOutlineMaker::KpStrokeOutlineMaker(const std::vector<CKpPrimitiveItems::ItemVector>& lists) {
    constexpr size_t kWorthThreads = 64;
    constexpr unsigned kMaxHelpers = 3;
    m_listEnd.reserve(lists.size());
    for (const CKpPrimitiveItems::ItemVector& items : lists) {
        for (IKpPrimitiveItem* item : items)
            if (kp::ComPtr<IKpStroke> stroke = item ? kp::query<IKpStroke>(item) : nullptr)
                m_strokes.push_back(std::move(stroke));
        m_listEnd.push_back(m_strokes.size());
    }
    m_left = std::make_unique<std::atomic<size_t>[]>(lists.size());
    for (size_t i = 0; i < lists.size(); ++i) m_left[i].store(m_listEnd[i] - (i ? m_listEnd[i - 1] : 0));
    const unsigned helpers = std::min(kMaxHelpers, std::thread::hardware_concurrency() - 1);
    if (m_strokes.size() < kWorthThreads || helpers == 0) {
        // Made where they are used; nobody waits.
        for (size_t i = 0; i < lists.size(); ++i) m_left[i].store(0);
        m_next.store(m_strokes.size());
        return;
    }
    for (unsigned t = 0; t < helpers; ++t)
        m_helpers.emplace_back([this] {
            while (makeNext()) {
            }
        });
}

KpStrokeOutlineMaker::~KpStrokeOutlineMaker() {
    m_next.store(m_strokes.size());  // what no helper has taken is not made
    for (std::thread& h : m_helpers) h.join();
}

bool KpStrokeOutlineMaker::makeNext() {
    const size_t i = m_next.fetch_add(1);
    if (i >= m_strokes.size()) return false;
    QPainterPath* path = nullptr;
    m_strokes[i]->GetPointsGdiplusPath(&path);
    const size_t list = size_t(std::upper_bound(m_listEnd.begin(), m_listEnd.end(), i) - m_listEnd.begin());
    if (m_left[list].fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.notify_all();
    }
    return true;
}

void KpStrokeOutlineMaker::WaitFor(size_t list) {
    if (list >= m_listEnd.size()) return;
    // The caller helps while strokes are left, then waits for those taken.
    while (m_left[list].load(std::memory_order_acquire) > 0 && makeNext()) {
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_left[list].load(std::memory_order_acquire) == 0; });
}

namespace {
// How far ahead of the item being written its successors' objects are
// fetched, and how much of the memory around the interface pointer: the
// item objects of the framework hold their interface table pointers and
// data within about a kilobyte around it.
constexpr size_t kWriteAhead = 3;
inline void prefetchItem(const IKpPrimitiveItem* item) {
    const char* at = reinterpret_cast<const char*>(item);
    for (int line = -3; line < 11; line += 1) __builtin_prefetch(at + line * 64);
}
} // namespace

HRESULT CKpPrimitiveItems::WriteXml(const kp::xml::Document& document, const kp::xml::Element& slideElement,
                                    SaveFileOption flags, const QTransform& slideMatrix, int documentVersion) {
    if (!(flags & saveBaseInformation)) return S_OK;
    kp::xml::Element itemsElement = document.createElement("Items");
    m_groupNetIDs.clear();
    const QTransform inverse = slideMatrix.inverted();
    QString lastType;
    QByteArray lastTypeName;
    // In a document that is only printed, the items go in as text (see
    // kp::xml::ChildWriter); the bytes are the same.
    auto writeOne = [&](IKpPrimitiveItem* item, kp::xml::ChildWriter& parent, bool withMatrix) {
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item);
        if (!storage) return;
        VARIANT_BOOL save = VARIANT_TRUE;
        storage->GetStorageState(&save);
        if (!save) return;
        QString type;
        item->get_Type(&type);
        // Items of one type follow each other: its UTF-8 name is kept.
        if (type != lastType || lastTypeName.isEmpty()) {
            lastType = type;
            lastTypeName = type.toUtf8();
        }
        parent.append(lastTypeName.constData(), [&](const kp::xml::Document& into, const kp::xml::Element& e) {
            storage->ToXmlElement(into, e, flags);
            if (!withMatrix) return;
            // The matrix as its text would read back, taken without the
            // text when the item offers the matrix itself.
            QTransform m;
            QTransform own;
            if (SUCCEEDED(item->GetItemMatrix(&own))) {
                // An item that was never moved has the exact identity, whose
                // stored form is the identity itself: the product is the
                // inverse of the slide matrix.
                if (isExactIdentity(own)) {
                    KpHelperXml::SetAttrMatrix(e, "OnlyItemTransformMatrix", inverse);
                    return;
                }
                KpHelperString::Utf8::StoredMatrix(own, m);
            } else {
                QString text;
                if (SUCCEEDED(item->GetItemProperty(QStringLiteral("Matrix"), &text)))
                    KpHelperString::ParseMatrix(text, m);
            }
            KpHelperXml::SetAttrMatrix(e, "OnlyItemTransformMatrix", m * inverse);
        });
    };
    // Strokes never shown since they were read fit their curves (for their
    // stored bounds) side by side first, unless that is done ahead.
    if (!t_outlinesMadeAhead) MakeStrokeOutlines(items(List::All));
    kp::xml::ChildWriter shown(itemsElement);
    const ItemVector shownItems = items(List::Shown);
    for (size_t k = 0; k < shownItems.size(); ++k) {
        IKpPrimitiveItem* item = shownItems[k];
        // Writing an item is mostly waiting for its memory: the objects of
        // a lesson's items lie apart, and each is read once. The object a
        // few items ahead is fetched while this one is written.
        if (k + kWriteAhead < shownItems.size()) prefetchItem(shownItems[k + kWriteAhead]);
        if (documentVersion < 3)
            if (CKpGroupItem* g = asGroup(item)) g->CollectChildNetIDs(m_groupNetIDs);
        kp::ComPtr<IKpPrimitiveItem> parent;
        item->get_Parent(parent.put());
        if (parent) continue;
        writeOne(item, shown, true);
    }
    shown.place();
    slideElement.appendChild(itemsElement);
    if (!(flags & saveDPBInformation) && m_groupNetIDs.isEmpty()) return S_OK;
    // One pass over each list: the NetIDs shown, then the items not shown.
    QSet<uint64_t> shownIds;
    for (IKpPrimitiveItem* item : items(List::Shown)) shownIds.insert(netIdOf(item));
    std::vector<IKpPrimitiveItem*> hidden;
    for (IKpPrimitiveItem* item : items(List::All)) {
        kp::ComPtr<IKpPrimitiveItem> parent;
        item->get_Parent(parent.put());
        if (parent) continue;
        if (!shownIds.contains(netIdOf(item))) hidden.push_back(item);
    }
    if (hidden.empty()) return S_OK;
    const QSet<uint64_t> groupMembers(m_groupNetIDs.begin(), m_groupNetIDs.end());
    kp::xml::Element deleted = document.createElement("DeleteItems");
    kp::xml::ChildWriter held(deleted);
    for (IKpPrimitiveItem* item : hidden)
        if ((flags & saveDPBInformation) || groupMembers.contains(netIdOf(item))) writeOne(item, held, false);
    held.place();
    slideElement.appendChild(deleted);
    return S_OK;
}

const QString& CKpPrimitiveItems::ReadTypeName::of(const kp::xml::Element& element) {
    if (utf8.empty() || !element.hasTagName(utf8.c_str())) {
        type = element.tagName();
        utf8 = element.tagNameUtf8();
    }
    return type;
}

kp::ComPtr<IKpPrimitiveItem> CKpPrimitiveItems::readItem(const kp::xml::Document& document,
                                                         const kp::xml::Element& element, LoadFileOption flags,
                                                         ReadTypeName& typeName) {
    kp::ComPtr<IKpPrimitiveItem> item;
    if (!m_pPresentation) return item;
    // The element's name is shared with the items of the same type before it.
    // The item takes its NetID from its element, so it is not stamped with
    // one of its own before the read.
    const QString& type = typeName.of(element);
    m_pPresentation->CreateItemToRead(type, item.put());
    // An element of a type no builder serves is kept as it stands, so that
    // the item is written back when the lesson is saved.
    if (!item) m_pPresentation->CreateItemToKeep(type, item.put());
    if (!item) {
        qCWarning(lcItems) << "item of unknown type" << element.tagName() << "skipped";
        return item;
    }
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get());
    if (!storage || FAILED(storage->FromXmlElement(document, element, flags))) {
        // The log names the refused item by its type and NetID: the lesson
        // opens without it, and saving it again leaves it out.
        qCWarning(lcItems).noquote() << "item" << element.tagName() << "NetID"
                                     << element.attributeOr("NetID", QStringLiteral("(none)"))
                                     << "could not be read; it is left out";
        return {};
    }
    CKpPresentation::GiveOwnNetID(item.get());
    return item;
}

void CKpPrimitiveItems::bindGroups() {
    const auto all = items(List::All);
    const CKpGroupItem::ItemsByNetID byId = CKpGroupItem::GroupByNetID(all);
    for (IKpPrimitiveItem* item : all)
        if (CKpGroupItem* g = asGroup(item)) g->BindChildrenByNetID(byId);
}

HRESULT CKpPrimitiveItems::ReadXml(const kp::xml::Document& document, const kp::xml::Element& slideElement,
                                   LoadFileOption flags, int documentVersion) {
    if (!(flags & loadBaseInformation)) return S_OK;
    const kp::xml::Element itemsElement = slideElement.firstChildElement("Items");
    if (itemsElement.isNull()) return S_OK;
    m_groupNetIDs.clear();
    // The items are read first and then listed, so that both lists and their
    // indexes are sized once for all of them. The slides of a document mostly
    // hold alike numbers of items: room for as many as the last slide read
    // on this thread held (up to a bound) is made first.
    thread_local size_t lastCount = 0;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> read;
    read.reserve(lastCount);
    ReadTypeName typeName;
    for (kp::xml::Element e = itemsElement.firstChildElement(""); e; e.toNextSiblingElement("")) {
        kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags, typeName);
        if (!item) continue;
        if (CKpGroupItem* g = asGroup(item.get())) m_groupNetIDs.append(g->childNetIDs());
        kp::ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(item.get());
        read.push_back(std::move(item));
        // A question's parts are stored inside it: they join the slide right after it.
        if (parent) {
            int32_t count = 0;
            parent->GetChildCount(&count);
            for (int32_t i = 0; i < count; ++i) {
                kp::ComPtr<IKpPrimitiveItem> child;
                if (SUCCEEDED(parent->GetChild(i, child.put())) && child) read.push_back(std::move(child));
            }
        }
    }
    lastCount = std::min<size_t>(read.size(), 4096);
    if (!read.empty()) {
        QMutexLocker lock(&m_lock);
        if (m_allItems.empty() && m_items.empty() && distinctObjects(read)) {
            // Read into empty lists (a slide of a lesson opened): the items go
            // in as they are, and the indexes take them when first asked.
            m_allItems.reserve(read.size());
            m_items.reserve(read.size());
            for (kp::ComPtr<IKpPrimitiveItem>& item : read) {
                IKpPrimitiveItem* listed = item.detach();  // the list of all items keeps the reference
                m_allItems.push_back(listed);
                m_items.push_back(listed);
            }
            m_unfiledAll = m_unfiledShown = read.size();
            m_revision += 2 * read.size();
        } else {
            // Each item goes to the end of both lists as InsertItemAt(item, -1,
            // ...) would put it, at most once in each, with its NetID taken
            // once for both. The list of all items keeps the reading's
            // reference as its own.
            fileRead();
            std::vector<KpNetIdIndex<IKpPrimitiveItem>::Listed> listed;
            listed.reserve(read.size());
            for (const kp::ComPtr<IKpPrimitiveItem>& item : read) listed.push_back({item.get(), netIdOf(item.get())});
            m_allIndex.appendEach(m_allItems, listed.data(), listed.size(), [&](size_t i) {
                read[i].detach();
                ++m_revision;
            });
            m_shownIndex.appendEach(m_items, listed.data(), listed.size(), [&](size_t) { ++m_revision; });
        }
    }
    const kp::xml::Element deleted = slideElement.firstChildElement("DeleteItems");
    if (!(flags & loadDPBInformation)) {
        if (!m_groupNetIDs.isEmpty() && deleted) {
            for (kp::xml::Element e = deleted.firstChildElement("KpGroupItem"); e;
                 e = e.nextSiblingElement("KpGroupItem")) {
                QList<uint64_t> ids;
                KpHelperXml::GetAttrInt64List(e, "GroupNetIDs", ids);
                m_groupNetIDs.append(ids);
            }
            const QSet<uint64_t> groupMembers(m_groupNetIDs.begin(), m_groupNetIDs.end());
            for (kp::xml::Element e = deleted.firstChildElement(); e; e = e.nextSiblingElement()) {
                uint64_t id = 0;
                KpHelperXml::GetAttrInt64(e, "NetID", id);
                if (!groupMembers.contains(id) || FindItemByNetID(List::All, id)) continue;
                kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags, typeName);
                if (item) InsertItemAt(item.get(), -1, List::All);
            }
        }
        if (!m_groupNetIDs.isEmpty()) bindGroups();
    } else {
        for (kp::xml::Element e = deleted.firstChildElement(); e; e = e.nextSiblingElement()) {
            kp::ComPtr<IKpPrimitiveItem> item = readItem(document, e, flags, typeName);
            if (item) InsertItemAt(item.get(), -1, List::All);
        }
        if (documentVersion < 3) bindGroups();
    }
    return S_OK;
}

// --- attached files ----------------------------------------------------------

void CKpPrimitiveItems::CollectFiles(const QString& baseFolder, int32_t flags, bool allItems, QStringList& inside,
                                     QStringList& outside) {
    if (!(flags & 1)) return;
    const ItemVector list = items(allItems ? List::All : List::Shown);
    for (IKpPrimitiveItem* item : list) {
        if (kp::ComPtr<IKpActionSettings> actions = kp::query<IKpActionSettings>(item)) {
            int32_t count = 0;
            if (SUCCEEDED(actions->GetAttachFileCount(&count)))
                for (int32_t i = 0; i < count; ++i) {
                    QString path;
                    if (SUCCEEDED(actions->GetAttachFile(i, &path)))
                        KpHelperPath::SortByBaseFolder(path, baseFolder, inside, outside);
                }
        }
        if (kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(item)) {
            int32_t count = 0;
            if (SUCCEEDED(files->GetAttachFileCount(&count)))
                for (int32_t i = 0; i < count; ++i) {
                    QString path;
                    if (SUCCEEDED(files->GetAttachFile(i, &path)))
                        KpHelperPath::SortByBaseFolder(path, baseFolder, inside, outside);
                }
        }
    }
}
