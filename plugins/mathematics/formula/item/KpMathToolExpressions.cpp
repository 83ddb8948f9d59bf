/*
 * The formula as an item on the slide: it owns the formula tree, draws it, and stores it in
 * archives and XML. Width and height are in the item's own units, and the item's matrix places and
 * zooms them. Loading, pasting and editing all replace the tree and must then call formulaChanged,
 * which drops the measured size and the cached picture. The next drawing measures again and sets
 * width and height from the tree. An item without a tree shows a captioned frame instead.
 */
#include "plugins/mathematics/formula/item/KpMathToolExpressions.h"

#include "art/Base64.h"
#include "plugins/mathematics/formula/model/FormulaCanvas.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "art/KpArchive.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kp::numerion {

using kp::formula::CBinTree;

QString FormulaItemText(int id) {
    switch (id) {
    case 40121: return QStringLiteral("Mathematical formula");
    case 209: return QStringLiteral("Formula");
    case 168: return QStringLiteral("Width");
    case 176: return QStringLiteral("Height");
    default: return {};
    }
}

namespace {
// Base64 line length of "ArtObj_BTree" (CR LF after every 100 characters).
constexpr uint32_t kBase64Line = 100;
// The largest size a stored width or height is taken with.
constexpr int32_t kMaxStoredExtent = 1 << 20;
} // namespace

CKpMathToolExpressions::CKpMathToolExpressions() {
    m_typeName = QString::fromUtf16(kTypeName);
    InitArt();
}

CKpMathToolExpressions::~CKpMathToolExpressions() = default;

const kp::DispatchTable<CKpMathToolExpressions>& CKpMathToolExpressions::dispatchTable() {
    // Built once on the first call and shared by all items: the common item properties first, then
    // the formula's three.
    static const kp::DispatchTable<CKpMathToolExpressions> table = [] {
        kp::DispatchTable<CKpMathToolExpressions> t;
        AddItemProperties(t);
        t.property(kDispidFormulaWidth, u"w", &CKpMathToolExpressions::get_w, &CKpMathToolExpressions::put_w)
            .property(kDispidFormulaHeight, u"h", &CKpMathToolExpressions::get_h, &CKpMathToolExpressions::put_h)
            .property(kDispidFormulaContent, u"z", &CKpMathToolExpressions::get_z, &CKpMathToolExpressions::put_z);
        return t;
    }();
    return table;
}

// --- own properties ----------------------------------------------------------------------

HRESULT CKpMathToolExpressions::get_w(LONG* value) {
    if (!value) return E_POINTER;
    *value = m_width;
    return S_OK;
}
HRESULT CKpMathToolExpressions::get_h(LONG* value) {
    if (!value) return E_POINTER;
    *value = m_height;
    return S_OK;
}
// A size of 0 or less is refused; an unchanged one fails as every put does.
HRESULT CKpMathToolExpressions::put_w(LONG value) {
    if (value <= 0) return E_INVALIDARG;
    if (value == m_width) return E_FAIL;
    // The new width goes through the same handle code as a drag; getMinRect then brings the hit
    // rectangle up to date.
    return NotifiedPut(*this, kDispidFormulaWidth, true, [&] {
        setControlEvent(1, int32_t(value), 0);
        getMinRect();
        return S_OK;
    });
}
HRESULT CKpMathToolExpressions::put_h(LONG value) {
    if (value <= 0) return E_INVALIDARG;
    if (value == m_height) return E_FAIL;
    return NotifiedPut(*this, kDispidFormulaHeight, true, [&] {
        setControlEvent(0, 0, int32_t(value));
        getMinRect();
        return S_OK;
    });
}
// The content property carries no data: reading gives an empty string and writing is accepted
// without effect.
HRESULT CKpMathToolExpressions::get_z(QString* value) {
    if (value) *value = QString();
    return S_OK;
}
HRESULT CKpMathToolExpressions::put_z(QString) { return S_OK; }

// --- art part ---------------------------------------------------------------------------------

bool CKpMathToolExpressions::initObject() {
    // The size a new item has before it holds a formula; the rectangle must agree with it.
    m_width = 100;
    m_height = 50;
    m_rect = KpArtRect{0, 0, 100, 50};
    return CArtInnerObj::initObject();
}

int32_t CKpMathToolExpressions::getControlCursor(int32_t handle) {
    return handle == 0 ? 1 : handle == 1 ? 2 : 0;
}

// Handle 0 sets the height and handle 1 the width, each from its own axis. Negative handles belong
// to the base class. A value of 0 or less is dropped, so the size stays positive here.
void CKpMathToolExpressions::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle < 0) {
        CArtInnerObj::setControlEvent(handle, x, y);
        return;
    }
    if (handle == 0 && y > 0) m_height = y;
    else if (handle == 1 && x > 0) m_width = x;
}

void CKpMathToolExpressions::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (handle < 0) {
        CArtInnerObj::getControlEvent(handle, x, y);
        return;
    }
    if (!x || !y) return;
    *x = handle == 1 ? m_width : 0;
    *y = handle == 0 ? m_height : 0;
}

// Tree, width, height is the stored order, and loading must read it in the same way.
void CKpMathToolExpressions::serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        m_tree.Serialize(ar);
        ar.writeI32(m_width);
        ar.writeI32(m_height);
        return;
    }
    if (!m_tree.Serialize(ar)) return;
    // The two reads are separate declarators, so the width is certain to be read before the
    // height.
    const int32_t w = ar.readI32(), h = ar.readI32();
    formulaChanged();
    // If the archive ends early, the tree is kept and the former size stays.
    if (!ar.ok()) return;
    // Each extent is judged alone: a bad height does not cost a good width.
    if (w > 0 && w <= kMaxStoredExtent) m_width = w;
    if (h > 0 && h <= kMaxStoredExtent) m_height = h;
    getMinRect();
}

// The point is first taken back into the item's own coordinates. Right and bottom are outside:
// with width 100, x = 99 hits and x = 100 does not.
bool CKpMathToolExpressions::ptInObject(KpArtPoint point) {
    AntiTransform(&point, 1);
    return point.x >= m_rect.left && point.y >= m_rect.top && point.x < m_rect.right && point.y < m_rect.bottom;
}

// Also writes m_rect, which ptInObject reads. That is why code that changes the size calls this
// and ignores the result.
KpArtRect CKpMathToolExpressions::getMinRect() {
    m_rect = KpArtRect{0, 0, m_width, m_height};
    return m_rect;
}

// Must follow every change of the tree; otherwise drawFormula goes on showing the old picture at
// the old size.
void CKpMathToolExpressions::formulaChanged() {
    m_picture = QImage();
    m_pictureScale = 0.0;
    m_sizeKnown = false;
}

// Expects a tree with a root and a painter already set to the item's coordinates, as drawObject
// prepares it. Measuring happens once per formula, not once per paint.
void CKpMathToolExpressions::drawFormula(QPainter& painter) {
    if (!m_sizeKnown) {
        auto measure = kp::formula::MakeMeasureCanvas();
        const kp::formula::FormulaRect r = m_tree.GetTreeRect(*measure);
        m_formulaSize = QSize(std::max(0, r.width()), std::max(0, r.height()));
        m_sizeKnown = true;
    }
    // The size follows the formula, as the picture's size would.
    m_width = m_formulaSize.width();
    // A width or height that was put or loaded therefore holds only until a formula is next drawn.
    m_height = m_formulaSize.height();
    getMinRect();
    if (m_width <= 0 || m_height <= 0) return;
    const kp::formula::FormulaRect box{0, 0, m_width, m_height};
    // Printers and recorded pictures (PDF export) take the formula as vectors.
    QPaintDevice* device = painter.device();
    const int type = device ? device->devType() : 0;
    if (type == QInternal::Printer || type == QInternal::Picture) {
        kp::formula::PainterCanvas canvas(&painter);
        m_tree.Draw(canvas, box, false);
        return;
    }
    // On screens and images: the picture made at the device scale, made
    // again only when the formula or that scale changes.
    const QTransform& t = painter.worldTransform();
    // The root of the determinant is the mean zoom, whatever the rotation or mirroring. A zoom of
    // 2 gives a determinant of 4, or -4 when mirrored, and both yield 2; a device ratio of 1.5
    // then makes it 3.
    double scale = std::sqrt(std::fabs(t.determinant()));
    if (device) scale *= device->devicePixelRatioF();
    // A collapsed or invalid transform shows nothing, and would give no usable picture size.
    if (!std::isfinite(scale) || scale <= 0.0) return;
    scale = std::clamp(scale, 0.05, 16.0);
    // Rounded up so that the edge is not cut off: 100 x 50 at 1.25 needs 125 x 63 pixels.
    const QSize pixels(std::max(1, int(std::ceil(m_width * scale))), std::max(1, int(std::ceil(m_height * scale))));
    // A formula too large for one picture is drawn directly.
    if (qint64(pixels.width()) * pixels.height() > 16 * 1024 * 1024) {
        // The limit is 16,777,216 pixels, or 64 MB at four bytes each. A 2000 x 1000 formula at
        // scale 3 would need 18,000,000 and so comes here.
        kp::formula::PainterCanvas canvas(&painter);
        m_tree.Draw(canvas, box, false);
        return;
    }
    // Moving or rotating the item leaves scale and pixel size alike, so the picture is used again.
    // It is made unrotated, and the painter's transform turns it.
    if (m_picture.isNull() || std::fabs(m_pictureScale - scale) > 1e-6 || m_picture.size() != pixels) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(scale, scale);
        kp::formula::PainterCanvas canvas(&p);
        m_tree.Draw(canvas, box, false);
        p.end();
        m_pictureScale = scale;
    }
    painter.drawImage(QRectF(0, 0, m_width, m_height), m_picture);
}

bool CKpMathToolExpressions::drawObject(int32_t dx, int32_t dy, KpArtRect*) {
    QPainter* g = GetArtGraphics();
    // Without an active painter there is nothing to do, and this is not reported as a failure.
    if (!g || !g->isActive()) return true;
    double m[6];
    getMatrix(m);
    g->save();
    const QTransform base = g->worldTransform();
    // Qt applies the left factor first: the item's matrix with the extra offset, then the
    // transform the painter came with. Assigning the item's matrix alone would lose the view's
    // zoom and scrolling.
    g->setWorldTransform(QTransform(m[0], m[1], m[2], m[3], m[4] + dx, m[5] + dy) * base);
    g->setRenderHint(QPainter::Antialiasing, true);
    g->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_tree.GetRoot()) {
        drawFormula(*g);
    } else {
        // The empty formula: a grey frame with its caption in red.
        const KpArtRect r = getMinRect();
        QPen pen(QColor::fromRgba(0xFF808080u));
        pen.setWidth(2);
        g->setPen(pen);
        g->setBrush(Qt::NoBrush);
        g->drawRect(QRectF(0, 0, double(r.right) - r.left, double(r.bottom) - r.top));
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
        font.setPixelSize(14);
        g->setFont(font);
        g->setPen(QColor::fromRgba(0xFFFF0000u));
        g->setRenderHint(QPainter::TextAntialiasing, true);
        // drawText takes the baseline, so the ascent is added to put the top of the text 5 units
        // below the frame's top.
        g->drawText(QPointF(5, 5 + QFontMetricsF(font).ascent()), FormulaItemText(209));
    }
    g->restore();
    return true;
}

// --- item -------------------------------------------------------------------------------------

HRESULT CKpMathToolExpressions::get_Name(QString* name) {
    if (!name) return E_POINTER;
    // The name is set afresh from the fixed caption on each call, replacing whatever m_name held.
    m_name = FormulaItemText(40121);
    *name = m_name;
    return S_OK;
}

// Each output is optional; a null pointer is passed over.
HRESULT CKpMathToolExpressions::GetEditModuleInfo(ULONG* editModuleId, ULONG* branchId, KpVariant* param) {
    if (editModuleId) *editModuleId = kFormulaEditModule;
    if (branchId) *branchId = kFormulaEditBranch;
    if (param) *param = KpVariant(QString());
    return S_OK;
}

HRESULT CKpMathToolExpressions::ItemUpdateContent(IKpPrimitiveItem* other) {
    if (!other) return S_FALSE;
    QString type;
    if (FAILED(other->get_Type(&type)) || type != m_typeName) return S_FALSE;
    void* object = nullptr;
    other->GetCOMObj(&object);
    if (!object) return S_FALSE;
    auto* source = static_cast<CKpMathToolExpressions*>(object);
    // An item of the same type name made by another class is not read.
    if (static_cast<IKpPrimitiveItem*>(source) != kp::query<IKpPrimitiveItem>(other).get()) return S_FALSE;
    // Taken before the tree and size change, so that the area the old formula covered is repainted
    // too.
    const QRectF before = boundRect().adjusted(-10, -10, 10, 10);
    // Only tree and size come from the other item. Given itself as the source, the item just
    // repaints.
    if (source != this) {
        m_tree.CopyFrom(source->m_tree);
        m_width = source->m_width;
        m_height = source->m_height;
        formulaChanged();
    }
    getMinRect();
    repaint(before, 1);
    Refresh();
    return S_OK;
}

// Copies by writing the item to XML and reading it into a new one. The result is handed over in
// `made` while *copy stays null, so a caller that fails later returns no item and the reference is
// released by itself.
HRESULT CKpMathToolExpressions::copyByXml(IKpPrimitiveItem** copy, kp::ComPtr<IKpPrimitiveItem>& made) {
    if (!copy) return E_FAIL;
    *copy = nullptr;
    QString xml;
    ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    kp::ComPtr<CKpMathToolExpressions> item = CKpMathToolExpressions::create();
    if (!item) return E_FAIL;
    made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(item.get()));
    // The copy gets its canvas window and painter before its content is loaded.
    made->put_CanvasWnd(m_canvasWnd);
    made->put_DefaultCreatingPainter(m_defaultCreatingPainter.get());
    kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(made.get());
    if (!storage) return E_FAIL;
    storage->FromString(xml, loadBaseInformation);
    return S_OK;
}

// The copy is moved inside a begin and end pair, then detach passes its reference to the caller,
// who must release it.
HRESULT CKpMathToolExpressions::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    kp::ComPtr<IKpPrimitiveItem> made;
    const HRESULT hr = copyByXml(copy, made);
    if (FAILED(hr)) return hr;
    kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(made.get());
    if (!transform) return E_FAIL;
    transform->BeginTransform(TransformType(2), 0);
    transform->Translate(dx, dy, 0);
    transform->EndTransform(TransformType(2), 0);
    made->put_StateType(StateType(0));
    *copy = made.detach();
    return S_OK;
}

// Directions 0 and 1 flip about the vertical line at x, 2 and 3 about the horizontal line at y.
// Another value gives a plain copy.
HRESULT CKpMathToolExpressions::Mirror(DirectionType direction, float x, float y, IKpPrimitiveItem** copy) {
    kp::ComPtr<IKpPrimitiveItem> made;
    const HRESULT hr = copyByXml(copy, made);
    if (FAILED(hr)) return hr;
    kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(made.get());
    if (!transform) return E_FAIL;
    const int kind = int(direction);
    if (kind == 0 || kind == 1) transform->Flip(VARIANT_TRUE, VARIANT_FALSE, x, 0.0f, 0);
    else if (kind == 2 || kind == 3) transform->Flip(VARIANT_FALSE, VARIANT_FALSE, 0.0f, y, 0);
    *copy = made.detach();
    return S_OK;
}

HRESULT CKpMathToolExpressions::MapPropertyToPage(DISPID dispid, CLSID* page) {
    if (!page) return E_POINTER;
    *page = CLSID{};
    // The page is cleared beforehand, so a refused property leaves a null id. Only the content has
    // a page.
    if (dispid != kDispidFormulaContent) return E_FAIL;
    *page = kExpressionsPropertyPage;
    return S_OK;
}

HRESULT CKpMathToolExpressions::GetPropertyDisplayName(DISPID dispid, QString* name) {
    // The numbers are those FormulaItemText knows. An unknown property fails before the output
    // pointer is looked at.
    int text = 0;
    switch (dispid) {
    case kDispidFormulaWidth: text = 168; break;
    case kDispidFormulaHeight: text = 176; break;
    case kDispidFormulaContent: text = 209; break;
    default: return E_FAIL;
    }
    if (!name) return E_POINTER;
    *name = FormulaItemText(text);
    return S_OK;
}

// The zoom that fits the formula to the drag (0.4 to 10); a formula without
// extent along an axis is not zoomed.
HRESULT CKpMathToolExpressions::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    const KpArtRect r = getMinRect();
    const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return S_OK;
    // The smaller ratio wins, so the formula fits both ways: 100 x 50 dragged over 200 x 150 gives
    // min(3, 2) = 2.
    const double z = std::min(std::fabs(y - m_originY) / h, std::fabs(x - m_originX) / w);
    // A zoom out of range leaves the item as it is and is not clamped. Written as a negation, the
    // test also turns away NaN.
    if (!(z >= 0.4 && z <= 10.0)) return S_OK;
    const QRectF before = boundRect();
    // Places the item so that its scaled top left corner falls on the point where the drag began.
    SetMoveHandle(m_originX - z * r.left, m_originY - r.top * z);
    setScale(z);
    if (m_defaultCreatingPainter) {
        // Old and new area together, with a margin, so that a shrinking drag leaves no traces.
        const QRectF area = before.united(boundRect()).adjusted(-20, -20, 20, 20);
        m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), m_canvasWnd, float(area.x()),
                                              float(area.y()), float(area.width()), float(area.height()));
    }
    return S_OK;
}

// --- the formula -----------------------------------------------------------------------------

void CKpMathToolExpressions::SetFormula(const CBinTree& formula) {
    // Guards against copying the tree onto itself. Width and height are left alone here;
    // ApplyEditedFormula or the next drawing sets them.
    if (&formula != &m_tree) m_tree.CopyFrom(formula);
    formulaChanged();
}

void CKpMathToolExpressions::ApplyEditedFormula(const CBinTree& edited) {
    // The screen is repainted where the item was as well as where it now is.
    const QRectF before = boundRect().adjusted(-10, -10, 10, 10);
    // The area the item covers: the drawn area of a new (empty) formula,
    // else the formula as shown.
    const bool first = m_tree.GetRoot() == nullptr;
    // Zoom and covered area are read before SetFormula and the new size overwrite what they are
    // computed from.
    const double zoom = getScale() > 0 ? getScale() : 1.0;
    const double areaWidth = m_width * zoom, areaHeight = m_height * zoom;
    SetFormula(edited);
    auto measure = kp::formula::MakeMeasureCanvas();
    const kp::formula::FormulaRect r = m_tree.GetTreeRect(*measure);
    // An edited formula without extent keeps the former size, so the item can still be seen and
    // hit.
    if (r.width() > 0) m_width = r.width();
    if (r.height() > 0) m_height = r.height();
    getMinRect();
    // The first formula fills the area drawn for it (proportions kept);
    // a later edit keeps the size its characters are shown at. The zoom
    // stays within what a scale of the item allows.
    double z = zoom;
    // For a first formula of 60 x 40 in a drawn area of 300 x 100 the zoom is min(5, 2.5) = 2.5.
    if (first && r.width() > 0 && r.height() > 0)
        z = std::min(areaWidth / r.width(), areaHeight / r.height());
    // Needed before the clamp, which would let NaN through.
    if (!std::isfinite(z)) z = 1.0;
    z = std::clamp(z, 0.1, 10.0);
    setScale(z);
    // These copies of the zoom must agree with the scale just set.
    m_zoomX = m_zoomY = z;
    m_zoomAtBegin = float(z);
    m_requiresSave = true;
    // Listeners are told once tree, size and zoom all fit together.
    FireItemChanged();
    repaint(before, 1);
    Refresh();
}

QString CKpMathToolExpressions::EncodedTree() {
    const QByteArray bytes = m_tree.Store();
    const uint32_t n = uint32_t(bytes.size());
    // Every three bytes, begun or full, become four characters: 200 bytes give 67 x 4 = 268. Two
    // bytes for each of up to three line breaks and one spare make a buffer of 275.
    const uint32_t chars = (n + 2) / 3 * 4;
    std::vector<char> out(size_t(chars) + 2 * (chars / kBase64Line + 1) + 1);
    const uint32_t written = CBase64::Encode(reinterpret_cast<const uint8_t*>(bytes.constData()), n,
                                                      out.data(), uint32_t(out.size()), kBase64Line);
    if (written == CBase64::BufferTooSmall) return {};
    return QString::fromLatin1(out.data(), qsizetype(written));
}

// The decoder skips every character outside the alphabet: the CR LF of the
// stored lines, and the spaces XML attribute normalisation makes of them.
bool CKpMathToolExpressions::DecodeTree(const QString& text) {
    // The old formula goes first, so a failed read leaves an empty formula and not the former one.
    m_tree.DeleteContents();
    formulaChanged();
    if (text.isEmpty()) return false;
    // Checked before any conversion, so that an oversized attribute costs no further memory.
    if (text.size() > kMaxFormulaArchiveText) {
        qCWarning(mathLog) << "formula archive of" << text.size() << "characters not read";
        return false;
    }
    const QByteArray narrow = text.toLatin1();
    std::vector<uint8_t> bytes(size_t(narrow.size()) + 1);
    // Goes in as the room available and comes back as the number of bytes decoded.
    uint32_t length = uint32_t(bytes.size());
    CBase64::Decode(narrow.constData(), uint32_t(narrow.size()), bytes.data(), &length);
    if (length == 0 || !m_tree.Load(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(length)))) {
        qCWarning(mathLog) << "formula archive unreadable: the formula is empty";
        // A failed load may have built part of a tree, which is dropped here.
        m_tree.DeleteContents();
        return false;
    }
    formulaChanged();
    return true;
}

HRESULT CKpMathToolExpressions::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                 SaveFileOption option) {
    Base::ItemToXmlElement(document, element, option);
    if (element.isNull()) return S_OK;
    // The base class has written the common attributes; these four are the formula's own, and
    // ItemFromXmlElement reads them back.
    KpHelperXml::SetAttrString(element, "ArtObj_BTree", EncodedTree(), QString());
    KpHelperXml::SetAttrString(element, "ArtObj_TEMPFILE", m_pictureFile, QString());
    KpHelperXml::SetAttrInt(element, "ArtObj_MW", m_width, -1);
    KpHelperXml::SetAttrInt(element, "ArtObj_MH", m_height, -1);
    return S_OK;
}

HRESULT CKpMathToolExpressions::ItemFromXmlElement(const kp::xml::Document& document,
                                                   const kp::xml::Element& element, LoadFileOption option) {
    // The older "artobject" archive restores placement, tree and size alone.
    if (Base::ItemFromXmlElement(document, element, option) == S_FALSE) return S_OK;
    if (element.isNull()) return S_OK;
    // The result is not looked at: with an unreadable archive the item still loads, with its place
    // and size but an empty formula.
    DecodeTree(KpHelperXml::GetAttrString(element, "ArtObj_BTree", QString()));
    // The picture file is only remembered for writing back; nothing is ever
    // written to a path read from a document.
    if (m_pictureFile.isEmpty()) m_pictureFile = KpHelperXml::GetAttrString(element, "ArtObj_TEMPFILE", QString());
    // Here -1 means the attribute is missing, which keeps the present size silently. Another value
    // out of range, such as 0, is logged and also not taken.
    const int32_t w = KpHelperXml::GetAttrInt(element, "ArtObj_MW", -1);
    const int32_t h = KpHelperXml::GetAttrInt(element, "ArtObj_MH", -1);
    if (w > 0 && w <= kMaxStoredExtent) m_width = w;
    else if (w != -1) qCInfo(mathLog) << "formula width" << w << "not taken";
    if (h > 0 && h <= kMaxStoredExtent) m_height = h;
    else if (h != -1) qCInfo(mathLog) << "formula height" << h << "not taken";
    // Brings the hit rectangle in line with the loaded size, so the item can be hit before it is
    // first drawn.
    getMinRect();
    return S_OK;
}


} // namespace kp::numerion
