// The item list's factories on a real presentation: a test builder makes
// small framework items for the type names. Figures answer only the named
// properties their kind has and record every value put into them; the
// picture, media, text, chart, arrow, arc and whiteboard items record the
// calls of their own interfaces.
#include "interfaces/IKpCommonTubiao.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemPic.h"
#include "support/KpPictureStub.h"
#include "support/KpMediaStubs.h"
#include "interfaces/IKpItemTextBox.h"
#include "tests/support/KpTextBoxStubs.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpMath2DShapes.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// What a test item was given.
struct Record {
    // Kept as one flat list, so a test can compare the whole sequence at once. A missing, extra or
    // swapped call then fails the comparison.
    QStringList calls;                              // "<operation>:<arguments>" in call order
    std::vector<std::pair<QString, KpVariant>> puts; // named properties, in put order
    // Decides which lookups by name succeed for this one item. It is filled by
    // FactoryBuilder::serve before the item is handed out.
    QSet<QString> names;                            // the named properties the item has
};

// Six significant digits hide float rounding in the expected texts. An angle of float(pi / 6)
// turned into degrees is not exactly 30, yet it prints as "30".
QString num(double v) { return QString::number(v, 'g', 6); }

template <class T, class I>
class FactoryItem : public CKpComItemControl<T, I>, public Record {
public:
    // Gives the item the name it was served under. One class can thus stand for several types, as
    // VideoItem does for "KpMediaVideo" and "KpMediaAudio". The member belongs to a base that
    // depends on T, so it needs "this->".
    void setType(const QString& type) { this->m_typeName = type; }
    HRESULT GetBoundRect(QRectF* r) override {
        // The rectangle is computed from the bound points on each call. With no points it is an
        // empty rectangle at the origin.
        if (!r) return E_POINTER;
        *r = QPolygonF(QList<QPointF>(this->m_boundPoints)).boundingRect();
        return S_OK;
    }
    HRESULT Initialization(float x, float y, float w, float h) override {
        // Recorded before the base class runs, so the call is listed whatever the base returns.
        calls << QStringLiteral("Initialization:%1,%2,%3,%4").arg(num(x), num(y), num(w), num(h));
        return IKpPrimitiveItemImpl<T>::Initialization(x, y, w, h);
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        // The out pointer is cleared before the failure is returned, so a caller that ignores the
        // result does not use a stale pointer.
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT HitTest(float, float, VARIANT_BOOL* hit) override {
        if (hit) *hit = VARIANT_FALSE;
        return S_OK;
    }
};

// A figure: its properties are reached by name only.
struct IKpFactoryFigure : IKpItemProperties {};
} // namespace
// The unnamed namespace is closed for this line and reopened after it, so the macro expands at
// global scope. The interface can still be named there without a qualifier.
KP_DECLARE_IID(IKpFactoryFigure, "2D7EFA8D-47BA-4682-BABC-58F7B2543629")
namespace {

// The position in this list fixes the dispatch id: "p0" gets 100, "color" 103 and "RotateAngle",
// the eighteenth name, 117. A name passed to FactoryBuilder::figure must also stand here, because
// the dispatch table is built from this list alone.
const QStringList kAllFigureNames = {"p0", "p1", "p2", "color", "width", "lineColor", "linewidth", "w", "h", "d", "r",
                                     "CenterPoint", "circlecenter", "ln", "vecvertex", "RectLeft", "RectTop",
                                     "RotateAngle"};

class FigureItem : public FactoryItem<FigureItem, IKpFactoryFigure> {
public:
    static const kp::DispatchTable<FigureItem>& dispatchTable() {
        // Built once, on first use, and shared by all figures. It can be shared because the
        // handlers receive the item as an argument and hold nothing but the property name. What
        // differs between kinds of figure is filtered in GetIDsOfNames.
        static const kp::DispatchTable<FigureItem> table = [] {
            kp::DispatchTable<FigureItem> t;
            for (qsizetype i = 0; i < kAllFigureNames.size(); ++i) {
                const QString name = kAllFigureNames[i];
                // The character pointer refers to string data shared with the constant list and
                // with the copy captured by the handler, so it stays valid after the local name
                // goes out of scope.
                t.custom(DISPID(100 + i), reinterpret_cast<const char16_t*>(name.utf16()),
                         [name](FigureItem& item, WORD flags, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) {
                             // Only a put with exactly one argument is accepted. Reading a
                             // property fails with DISP_E_MEMBERNOTFOUND and leaves no trace in
                             // the record.
                             if (!(flags & DISPATCH_PROPERTYPUT) || !params || params->cArgs != 1)
                                 return DISP_E_MEMBERNOTFOUND;
                             // The handler stores the variant as it came, with its type, so
                             // describe can later tell an integer from a float.
                             item.puts.emplace_back(name, params->rgvarg[0]);
                             return S_OK;
                         });
            }
            return t;
        }();
        return table;
    }
    // Only the names of this kind of figure are known.
    HRESULT GetIDsOfNames(const IID& iid, const QString* names, UINT count, LCID lcid, DISPID* ids) override {
        // Only the first entry is checked, since in this call the entries after it name parameters
        // of the member. The "this->" matters: the parameter hides the record's field of the same
        // name. A figure served with "ln" and "p0" refuses "w", although the shared table has an
        // id for it.
        if (count && names && !this->names.contains(names[0])) return DISP_E_UNKNOWNNAME;
        return FactoryItem::GetIDsOfNames(iid, names, count, lcid, ids);
    }
};

class PicItem : public KpPictureStub<FactoryItem<PicItem, IKpItemPic>> {
public:
    HRESULT OpenFileName(const QString& file) override {
        calls << "OpenFileName:" + file;
        return S_OK;
    }
    HRESULT PutGdiplusImage(QImage* image) override {
        // A null image is recorded as "-1x-1" instead of being dereferenced. The 4 by 3 test image
        // gives "4x3".
        calls << QStringLiteral("PutGdiplusImage:%1x%2").arg(image ? image->width() : -1).arg(image ? image->height() : -1);
        return S_OK;
    }
};

// Files whose name starts with "missing" cannot be opened.
class VideoItem : public kptest::KpVideoStubs<FactoryItem<VideoItem, IKpItemVideo>> {
public:
    HRESULT SetType(KpMediaType type) override {
        // The type is written as its integer value. The tests expect 1 for the video factory and 2
        // for the audio factory, which is how they tell the two apart on this shared class.
        calls << QStringLiteral("SetType:%1").arg(int(type));
        return S_OK;
    }
    HRESULT OpenFileName(const QString& file) override {
        // Recorded before the result is chosen, so an attempt that fails is still seen in the call
        // list.
        calls << "OpenFileName:" + file;
        return file.startsWith(QLatin1String("missing")) ? E_FAIL : S_OK;
    }
    HRESULT Stop() override {
        calls << "Stop";
        return S_OK;
    }
    HRESULT put_ShowFilename(VARIANT_BOOL show) override {
        // VARIANT_TRUE has the value -1, so switching the file name on is recorded as
        // "ShowFilename:-1".
        calls << QStringLiteral("ShowFilename:%1").arg(show);
        return S_OK;
    }
};

class FlashItem : public kptest::KpFlashStubs<FactoryItem<FlashItem, IKpItemFlash>> {
public:
    // Opening succeeds for any name here; the "missing" rule holds for VideoItem only.
    HRESULT OpenFileName(const QString& file) override {
        calls << "OpenFileName:" + file;
        return S_OK;
    }
    HRESULT Stop() override {
        calls << "Stop";
        return S_OK;
    }
};

class TextItem : public kptest::KpTextBoxStubs<FactoryItem<TextItem, IKpItemTextBox>> {
public:
    HRESULT SetPresentation(IKpPresentation* presentation) override {
        // Only whether a presentation was given is noted. The pointer is not kept, so the item
        // adds no reference to the presentation.
        calls << QStringLiteral("SetPresentation:%1").arg(presentation ? "set" : "null");
        return S_OK;
    }
    HRESULT PutString(const QString& text) override {
        calls << "PutString:" + text;
        return S_OK;
    }
};

// Data files whose name starts with "empty" give no chart.
class ChartItem : public FactoryItem<ChartItem, IKpCommonTubiao> {
public:
    HRESULT LoadDataFile(const QString& file) override {
        calls << "LoadDataFile:" + file;
        // S_FALSE is a success code and passes a FAILED check. The "empty" files therefore test
        // that the factory looks at the exact result and not only for errors.
        return file.startsWith(QLatin1String("empty")) ? S_FALSE : S_OK;
    }
};

// Writes alpha, red, green, blue in decimal, so 0xFF112233 becomes "255,17,34,51".
// ItemFactory::colorOfRender uses the same form, which lets the two texts be compared directly.
QString colorText(IKpColor* color) {
    if (!color) return QStringLiteral("null");
    unsigned char a = 0, r = 0, g = 0, b = 0;
    color->get_Alpha(&a);
    color->get_Red(&r);
    color->get_Green(&g);
    color->get_Blue(&b);
    return QStringLiteral("%1,%2,%3,%4").arg(int(a)).arg(int(r)).arg(int(g)).arg(int(b));
}
// Reads the coordinates back through the interface, so the text shows what the point object
// reports. A null point gives "null".
QString pointText(IKpPoint* point) {
    if (!point) return QStringLiteral("null");
    float x = 0, y = 0;
    point->get_X(&x);
    point->get_Y(&y);
    return QStringLiteral("(%1,%2)").arg(num(x), num(y));
}

// The arrow's interface has typed setters, so its values land in calls and not in puts. The order
// of the setter calls is part of what the tests compare.
class ArrowItem : public FactoryItem<ArrowItem, IKpShapeZhixianjiantou> {
public:
    HRESULT put_StartPoint(IKpPoint* p) override { return note("StartPoint:" + pointText(p)); }
    HRESULT put_EndPoint(IKpPoint* p) override { return note("EndPoint:" + pointText(p)); }
    HRESULT put_Color(IKpColor* c) override { return note("Color:" + colorText(c)); }
    HRESULT put_Width(int32_t w) override { return note(QStringLiteral("Width:%1").arg(w)); }
    HRESULT put_TwoHeaded(int32_t two) override { return note(QStringLiteral("TwoHeaded:%1").arg(two)); }
    HRESULT note(const QString& call) {
        calls << call;
        return S_OK;
    }
};

class ArcItem : public FactoryItem<ArcItem, IKpMath2DNewArc> {
public:
    HRESULT CreateNewArc(float x, float y, float w, float h, float start, float sweep) override {
        // The six numbers go into one entry, so an arc whose geometry is right but whose start and
        // sweep angles are swapped fails the comparison.
        calls << QStringLiteral("CreateNewArc:%1,%2,%3,%4,%5,%6").arg(num(x), num(y), num(w), num(h), num(start), num(sweep));
        return S_OK;
    }
    HRESULT put_ArrowNum(int32_t arrows) override { return note(QStringLiteral("ArrowNum:%1").arg(arrows)); }
    HRESULT put_lineColor(IKpColor* c) override { return note("lineColor:" + colorText(c)); }
    HRESULT put_linewidth(int32_t w) override { return note(QStringLiteral("linewidth:%1").arg(w)); }
    HRESULT put_KindType(int32_t k) override { return note(QStringLiteral("KindType:%1").arg(k)); }
    HRESULT put_linemode(int32_t m) override { return note(QStringLiteral("linemode:%1").arg(m)); }
    HRESULT put_IsFill(VARIANT_BOOL f) override { return note(QStringLiteral("IsFill:%1").arg(f)); }
    HRESULT put_FillColor(IKpColor* c) override { return note("FillColor:" + colorText(c)); }
    // This and the getters below refuse to answer, so a factory cannot build on values read back
    // from the arc. What it sets must come from its own arguments.
    HRESULT get_KindType(int32_t*) override { return E_NOTIMPL; }
    HRESULT get_linemode(int32_t*) override { return E_NOTIMPL; }
    HRESULT get_IsFill(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_FillColor(IKpColor**) override { return E_NOTIMPL; }
    HRESULT get_ArrowNum(int32_t*) override { return E_NOTIMPL; }
    HRESULT get_lineColor(IKpColor**) override { return E_NOTIMPL; }
    HRESULT get_linewidth(int32_t*) override { return E_NOTIMPL; }
    HRESULT note(const QString& call) {
        calls << call;
        return S_OK;
    }
};

// The whiteboard interfaces take the same PostParam call, so one template covers them and each
// instance differs only in the interface it offers.
template <class I>
class IwbItem : public FactoryItem<IwbItem<I>, I> {
public:
    HRESULT PostParam(float x1, float y1, float x2, float y2, const QString& t1, const QString& t2,
                      IKpRenderProperty* render) override {
        // All seven texts are filled in by a single arg call, so a percent sign followed by a
        // digit inside t1 or t2 is not taken for a placeholder. The render property is noted only
        // as present or absent.
        this->calls << QStringLiteral("PostParam:%1,%2,%3,%4,%5,%6,%7")
                           .arg(num(x1), num(y1), num(x2), num(y2), t1, t2, render ? "render" : "none");
        return S_OK;
    }
};

// Makes the test items by type name and keeps every item it made.
class FactoryBuilder : public kp::ComObject<FactoryBuilder, IKpItemBuilder> {
public:
    using Maker = std::function<std::pair<kp::ComPtr<IKpPrimitiveItem>, Record*>()>;
    // Keyed by type name, and compared with case. Tests change this map to remove a type or to
    // serve a different item under the same name.
    std::map<QString, Maker> makers;
    // Holds one reference to each item made, which keeps the Record pointer beside it valid. It
    // also sets the baseline for reference checks: an item that everyone else has released has a
    // count of 1.
    std::vector<std::pair<kp::ComPtr<IKpPrimitiveItem>, Record*>> made;

    template <class T>
    void serve(const QString& type, QStringList names = {}) {
        // Assigning to the key replaces an earlier maker for the same name. The type and names are
        // captured by value because the maker runs long after serve has returned.
        makers[type] = [type, names] {
            kp::ComPtr<T> item = T::create();
            item->setType(type);
            for (const QString& n : names) item->names.insert(n);
            // The record pointer is taken while the concrete class is still known. Once only the
            // primitive item interface is left, there is no simple cast back to Record.
            Record* record = item.get();
            return std::make_pair(kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(item.get())), record);
        };
    }
    // Adds the three position and rotation names to whatever is given. A figure served with an
    // empty list thus still knows "RectLeft", "RectTop" and "RotateAngle" but nothing else.
    void figure(const QString& type, const QStringList& names) {
        serve<FigureItem>(type, names + QStringList{"RectLeft", "RectTop", "RotateAngle"});
    }

    HRESULT GetSupportItem(const QString& type, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        auto it = makers.find(type);
        // An unknown type fails with the out pointer already cleared and adds nothing to made, so
        // the size of made counts successful requests only.
        if (it == makers.end()) return E_FAIL;
        made.push_back(it->second());
        // The caller gets a reference of its own, next to the one that stays in made.
        return made.back().first.copyTo(item);
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        // Reports success without an item.
        if (item) *item = nullptr;
        return S_OK;
    }
    // Null until something has been made. The pointer refers to the newest item, so it must be
    // read before the next factory call.
    Record* last() const { return made.empty() ? nullptr : made.back().second; }
    IKpPrimitiveItem* lastItem() const { return made.empty() ? nullptr : made.back().first.get(); }
};

ULONG refCount(IUnknown* object) {
    // Release returns the count left after it, so adding and releasing once yields the present
    // count and leaves it unchanged. The object must be alive when this is called.
    object->AddRef();
    return object->Release();
}

// Describes a recorded value the way the expectations are written.
QString describe(const KpVariant& v) {
    // The leading letter shows the variant type, so an expectation checks the type as well as the
    // value: "w=i50" fails if the factory puts the float 50, which would read "f50".
    switch (v.vt()) {
    case VT_I4: return QStringLiteral("i%1").arg(v.toInt32().value_or(0));
    case VT_R4: return QStringLiteral("f%1").arg(num(v.toDouble().value_or(0)));
    case VT_BOOL: return QStringLiteral("b%1").arg(v.boolVal());
    case VT_BSTR: return "s" + v.toText().value_or(QString());
    case VT_UNKNOWN: {
        // An object is asked for the point interface first and for the colour interface second.
        // Points carry no letter, as in "(10,20)", while colours start with "c".
        if (kp::ComPtr<IKpPoint> p = kp::query<IKpPoint>(v.unknown())) return pointText(p.get());
        if (kp::ComPtr<IKpColor> c = kp::query<IKpColor>(v.unknown())) return "c" + colorText(c.get());
        return QStringLiteral("unknown");
    }
    // A type the tests do not expect still gives a readable text, so a failed comparison shows the
    // type number that arrived.
    default: return QStringLiteral("vt%1").arg(v.vt());
    }
}

class ItemFactory : public ::testing::Test {
protected:
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create(); // outlives the presentation
    DocumentFixture f;
    kp::ComPtr<FactoryBuilder> builder = FactoryBuilder::create();
    // The render property is an interface of this separate item, which is never put into the list.
    // It therefore does not disturb the item counts.
    kp::ComPtr<CKpProbeItem> renderOwner = CKpProbeItem::create();
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(renderOwner.get()));
    // Not owned: it is borrowed from the active slide in SetUp and is good only while that slide
    // exists.
    CKpPrimitiveItems* list = nullptr;

    // Registers a maker for each type name the factories ask for, then the builder, then a slide
    // whose item list is tested. Each figure is given the names its factory looks up and no more,
    // so a lookup of another name fails the call.
    void SetUp() override {
        builder->figure("KpMath2DGeoSegment", {"p0", "p1", "color", "width"});
        builder->figure("KpMath2DEllipse", {"w", "h", "p0", "lineColor", "linewidth"});
        builder->figure("KpMath2DCircle", {"r", "CenterPoint", "lineColor", "linewidth", "circlecenter"});
        builder->figure("KpMath2DRectangle", {"w", "h", "lineColor", "linewidth"});
        builder->figure("KpMath2DTriangle", {"p0", "p1", "p2", "lineColor", "linewidth"});
        builder->figure("KpMath2DGeoTriangle", {"p0", "p1", "p2", "lineColor", "linewidth"});
        builder->figure("KpMath2DParallelogram", {"w", "h", "d", "CenterPoint", "lineColor", "linewidth"});
        builder->figure("KpMath2DAngle", {"p0", "p1", "p2", "lineColor", "linewidth"});
        builder->figure("KpMath2DPolygon", {"ln", "p0"});
        builder->figure("KpMath2DPolyline", {"vecvertex", "color", "linewidth"});
        builder->serve<PicItem>("KpImagePic");
        builder->serve<VideoItem>("KpMediaVideo");
        builder->serve<VideoItem>("KpMediaAudio");
        builder->serve<FlashItem>("KpMediaFlash");
        builder->serve<TextItem>("KpTextBoard");
        builder->serve<ChartItem>("KpCommonTubiao");
        builder->serve<ArrowItem>("KpShapeZhixianjiantou");
        builder->serve<ArcItem>("KpMath2DNewArc");
        builder->serve<IwbItem<IKpMath2DIWBSegment>>("KpMath2DIWBSegment");
        builder->serve<IwbItem<IKpMath2DIWBCircle>>("KpMath2DIWBCircle");
        builder->serve<IwbItem<IKpMath2DIWBRectangle>>("KpMath2DIWBRectangle");
        builder->serve<IwbItem<IKpMath2DIWBEllipse>>("KpMath2DIWBEllipse");
        builder->serve<IwbItem<IKpMath2DIWBPolygon>>("KpMath2DIWBPolygon");
        builder->serve<IwbItem<IKpMath2DIWBPolyline>>("KpMath2DIWBPolyline");
        f.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
        ASSERT_EQ(f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        // Can be read only after AddSlide has succeeded, because the list belongs to the slide
        // that call made active.
        list = f.slides()->activeSlide()->itemList();
        ASSERT_TRUE(render);
        render->SetDrawColor(0xFF112233u);
        // The fraction is deliberate in effect: the expected widths are 3, so truncation passes,
        // while rounding to 4 would fail.
        render->SetWidth(3.7f);
    }
    // Not part of SetUp. Tests that do not call it run with no application set, and the triangle
    // factory then makes the plain triangle without consulting a configuration.
    void useApplication() {
        f.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
    }

    // The number of shown items. Undo lowers it and redo raises it again, and the index of the
    // last shown item is this number minus one.
    ULONG shown() {
        ULONG n = 0;
        list->get_Count(&n);
        return n;
    }
    ULONG all() {
        ULONG n = 0;
        list->get_ItemsCount(&n);
        return n;
    }
    QString colorOfRender() {
        ULONG argb = 0;
        render->GetDrawColor(&argb);
        // Splits the 32 bit value by shifting. For 0xFF112233 the shift by 24 leaves 255, and the
        // masked parts are 17, 34 and 51.
        return QStringLiteral("%1,%2,%3,%4").arg(argb >> 24).arg((argb >> 16) & 0xFF).arg((argb >> 8) & 0xFF).arg(argb & 0xFF);
    }
    QStringList putsOfLast() {
        QStringList out;
        // Needs at least one made item, as the record pointer is not checked for null. The texts
        // come out in put order.
        for (const auto& [name, value] : builder->last()->puts) out << name + "=" + describe(value);
        return out;
    }
    QString lastType() {
        QString type;
        if (builder->lastItem()) builder->lastItem()->get_Type(&type);
        return type;
    }
    // The item was made, handed out with the caller's reference, put at the
    // end of the shown items by an undoable command; undo takes it out.
    void expectAddedAndUndoable(IKpPrimitiveItem* out, ULONG shownBefore) {
        // A fatal check here leaves only this helper, not the calling test. The rest of the helper
        // relies on the pointer, so it must stop at this point.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out, builder->lastItem());
        EXPECT_EQ(shown(), shownBefore + 1);
        kp::ComPtr<IKpPrimitiveItem> top;
        // The index is zero based, so the old count is the place of the new last item: with 2
        // items shown before, index 2 is the third.
        list->Item(KpVariant(int32_t(shownBefore)), top.put());
        EXPECT_EQ(top.get(), out);
        // The local reference has to go before the count is taken, otherwise the check below would
        // see 4 and not 3.
        top.reset();
        // The builder's record, the item list and the caller.
        EXPECT_EQ(refCount(out), 3u);
        EXPECT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_EQ(shown(), shownBefore);
        // Redo leaves the item in the list, so the slide grows by one with each successful case.
        // Callers read the count afresh before every call for this reason.
        EXPECT_EQ(f.ip()->RedoCommand(), S_OK);
        EXPECT_EQ(shown(), shownBefore + 1);
    }
    // Nothing was added and the item made (if any) was let go.
    void expectNothingAdded(HRESULT hr, HRESULT expected, IKpPrimitiveItem* out, ULONG shownBefore, size_t madeBefore) {
        EXPECT_EQ(hr, expected);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(shown(), shownBefore);
        // Both counts are checked, so an item that is not shown but was still stored in the list
        // is noticed too.
        EXPECT_EQ(all(), shownBefore);
        // Looks only at items made since madeBefore. The builder's own reference is the single one
        // allowed to remain.
        for (size_t i = madeBefore; i < builder->made.size(); ++i)
            EXPECT_EQ(refCount(builder->made[i].first.get()), 1u) << "item made by the factory was not released";
    }
};

using Call = std::function<HRESULT(CKpPrimitiveItems*, IKpRenderProperty*, IKpPrimitiveItem**)>;
struct FigureCase {
    const char* what;
    Call call;
    bool withRender;
    QString type;
    QStringList puts; // "<name>=<value>" in order; "C" stands for the render property's colour
};

// Puts are compared as an ordered list, so the order in which a factory sets its properties is
// fixed here along with the values.
TEST_F(ItemFactory, FiguresGetTheirNamedValuesAndLandThroughAnUndoableCreate) {
    // Used for the ellipse angle. The factory takes radians and the figure gets degrees with the
    // opposite sign: pi / 6 becomes -30.
    const double pi = 3.141592653589793;
    // The ellipse takes a full size and stores halves: 101 by 51 at (10,20) gives centre
    // (60.5,45.5), w 50 and h 25 after truncation. The circle's 40 is a diameter, so its centre is
    // (30,40) and its edge point (50,40). The polygon's 30 is a radius: centre (40,50), first
    // corner (70,50). Both rhombus cases fit d = first x - centre x + w: 10 - 75 + 50 = -15, and
    // 10 - 0 + 5 = 15 where parallel diagonals leave the centre at (0,0).
    const FigureCase cases[] = {
        {"segment", [](auto l, auto r, auto o) { return l->AddSegment(10, 20, 110, 220, -1, SEGMENT_WITHOUT_ARROW, r, o); },
         true, "KpMath2DGeoSegment", {"p0=(10,20)", "p1=(110,220)", "color=cC", "width=i3"}},
        {"segment without render property",
         [](auto l, auto, auto o) { return l->AddSegment(1, 2, 3, 4, -1, SEGMENT_WITHOUT_ARROW, nullptr, o); }, false,
         "KpMath2DGeoSegment", {"p0=(1,2)", "p1=(3,4)"}},
        {"ellipse", [pi](auto l, auto r, auto o) { return l->AddEllipse(10, 20, 101, 51, float(pi / 6), -1, r, o); }, true,
         "KpMath2DEllipse",
         {"RectLeft=f10", "RectTop=f20", "p0=(60.5,45.5)", "w=i50", "h=i25", "RotateAngle=f-30", "lineColor=cC",
          "linewidth=i3"}},
        {"circle", [](auto l, auto r, auto o) { return l->AddCircle(10, 20, 40, -1, r, o); }, true, "KpMath2DCircle",
         {"CenterPoint=(30,40)", "r=(50,40)", "lineColor=cC", "linewidth=i3"}},
        {"circle without centre mark", [](auto l, auto r, auto o) { return l->AddCircle(10, 20, 40, -1000, r, o); }, true,
         "KpMath2DCircle", {"circlecenter=b0", "CenterPoint=(30,40)", "r=(50,40)", "lineColor=cC", "linewidth=i3"}},
        {"rectangle truncates toward zero",
         [](auto l, auto r, auto o) { return l->AddRectangle(10.5f, 20, 99.9f, -50.7f, -1, r, o); }, true,
         "KpMath2DRectangle", {"RectLeft=f10.5", "RectTop=f20", "w=i99", "h=i-50", "lineColor=cC", "linewidth=i3"}},
        {"triangle without application", [](auto l, auto r, auto o) { return l->AddTriangle(1, 2, 3, 4, 5, 6, -1, r, o); },
         true, "KpMath2DTriangle", {"p0=(1,2)", "p1=(3,4)", "p2=(5,6)", "lineColor=cC", "linewidth=i3"}},
        {"rhombus",
         [](auto l, auto r, auto o) { return l->AddRombus(10, 10, 110, 10, 140, 50, 40, 50, -1, r, o); }, true,
         "KpMath2DParallelogram", {"CenterPoint=(75,30)", "w=i50", "h=i20", "d=i-15", "lineColor=cC", "linewidth=i3"}},
        {"rhombus with parallel diagonals",
         [](auto l, auto r, auto o) { return l->AddRombus(10, 0, 20, 0, 30, 0, 40, 0, -1, r, o); }, true,
         "KpMath2DParallelogram", {"CenterPoint=(0,0)", "w=i5", "h=i0", "d=i15", "lineColor=cC", "linewidth=i3"}},
        {"corner: the second point is the vertex",
         [](auto l, auto r, auto o) { return l->AddCorner(1, 2, 3, 4, 5, 6, -1, r, o); }, true, "KpMath2DAngle",
         {"p0=(3,4)", "p1=(5,6)", "p2=(1,2)", "lineColor=cC", "linewidth=i3"}},
        {"regular polygon ignores angle and render property",
         [](auto l, auto r, auto o) { return l->AddRegularPolygon(10, 20, 30, 1.0f, 6, -1, r, o); }, true,
         "KpMath2DPolygon", {"RectLeft=f10", "RectTop=f20", "ln=i6", "p0=(70,50)"}},
        {"polyline", [](auto l, auto r, auto o) { return l->AddPolyline(7, 8, QStringLiteral("1,2,3,4,"), -1, r, o); },
         true, "KpMath2DPolyline", {"vecvertex=s1,2,3,4,", "color=cC", "linewidth=i3"}},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        ASSERT_EQ(c.call(list, render.get(), out.put()), S_OK);
        EXPECT_EQ(lastType(), c.type);
        QStringList expected = c.puts;
        // The table marks the colour with "C" because its text is known only at run time. After
        // this step "color=cC" reads "color=c255,17,34,51".
        expected.replaceInStrings(QStringLiteral("=cC"), "=c" + colorOfRender());
        EXPECT_EQ(putsOfLast(), expected);
        expectAddedAndUndoable(out.get(), before);
    }
}

TEST_F(ItemFactory, MissingBuilderOrPropertyOrInterfaceGivesEFailWithNothingAdded) {
    QImage image(4, 3, QImage::Format_ARGB32);
    // This local table hides the fixture's method of the same name inside the test body. The
    // helper expectNothingAdded is not affected and still calls the method.
    const std::pair<const char*, Call> all[] = {
        {"segment", [](auto l, auto r, auto o) { return l->AddSegment(0, 0, 1, 1, -1, SEGMENT_WITHOUT_ARROW, r, o); }},
        {"arrow", [](auto l, auto r, auto o) { return l->AddSegment(0, 0, 1, 1, -1, SEGMENT_DUAL_ARROW, r, o); }},
        {"arc", [](auto l, auto r, auto o) { return l->AddArc(0, 0, 10, 10, 0, 90, -1, ARC_WITHOUT_ARROW, r, o); }},
        {"ellipse", [](auto l, auto r, auto o) { return l->AddEllipse(0, 0, 10, 10, 0, -1, r, o); }},
        {"circle", [](auto l, auto r, auto o) { return l->AddCircle(0, 0, 10, -1, r, o); }},
        {"rectangle", [](auto l, auto r, auto o) { return l->AddRectangle(0, 0, 10, 10, -1, r, o); }},
        {"triangle", [](auto l, auto r, auto o) { return l->AddTriangle(0, 0, 1, 0, 0, 1, -1, r, o); }},
        {"rhombus", [](auto l, auto r, auto o) { return l->AddRombus(0, 0, 2, 0, 3, 1, 1, 1, -1, r, o); }},
        {"corner", [](auto l, auto r, auto o) { return l->AddCorner(0, 0, 1, 0, 0, 1, -1, r, o); }},
        {"regular polygon", [](auto l, auto r, auto o) { return l->AddRegularPolygon(0, 0, 5, 0, 5, -1, r, o); }},
        {"polyline", [](auto l, auto r, auto o) { return l->AddPolyline(0, 0, QStringLiteral("1,1,"), -1, r, o); }},
        {"picture", [](auto l, auto, auto o) { return l->AddImageAccordName(QStringLiteral("a.png"), 0, 0, 5, 5, -1, o); }},
        {"image", [&image](auto l, auto, auto o) { return l->AddImageAccordGdiplusImage(&image, 0, 0, 5, 5, -1, o); }},
        {"video", [](auto l, auto, auto o) { return l->AddVideo(QStringLiteral("v.mp4"), 0, 0, 5, 5, -1, o); }},
        {"audio", [](auto l, auto, auto o) { return l->AddAudio(QStringLiteral("a.wav"), 0, 0, 5, 5, -1, 0, o); }},
        {"flash", [](auto l, auto, auto o) { return l->AddFlash(QStringLiteral("m.swf"), 0, 0, 5, 5, -1, o); }},
        {"text", [](auto l, auto, auto o) { return l->AddTextBoard(QStringLiteral("t"), 0, 0, 5, 5, -1, 0, o); }},
        {"chart", [](auto l, auto, auto o) { return l->AddGraph(QStringLiteral("d.xml"), 0, 0, 5, 5, -1, o); }},
        {"whiteboard shape", [](auto l, auto r, auto o) {
             return l->AddSpecialItem(QStringLiteral("KpMath2DIWBCircle"), 1, 2, 3, 4, {}, {}, r, o);
         }},
    };
    // A copy, because the makers are cleared next while their type names are needed again for the
    // second part.
    const auto originalMakers = builder->makers;
    // 1. No builder serves the names.
    builder->makers.clear();
    for (const auto& [what, call] : all) {
        SCOPED_TRACE(std::string("no builder: ") + what);
        kp::ComPtr<IKpPrimitiveItem> out;
        const HRESULT hr = call(list, render.get(), out.put());
        // Both numbers are 0 because the slide is still empty and no item has been made. They stay
        // correct through the loop only if no call adds anything.
        expectNothingAdded(hr, E_FAIL, out.get(), 0, 0);
    }
    EXPECT_TRUE(builder->made.empty());
    // 2. Every name is served by an item that has neither the figure's
    // properties nor the item's own interface.
    for (const auto& [type, maker] : originalMakers) builder->figure(type, {});
    for (const auto& [what, call] : all) {
        SCOPED_TRACE(std::string("wrong item: ") + what);
        const size_t madeBefore = builder->made.size();
        kp::ComPtr<IKpPrimitiveItem> out;
        const HRESULT hr = call(list, render.get(), out.put());
        // Exactly one item is requested even on the failing path, so the release check below
        // really has an item to look at.
        EXPECT_EQ(builder->made.size(), madeBefore + 1);
        expectNothingAdded(hr, E_FAIL, out.get(), 0, madeBefore);
        // The rectangle shows why this matters: "RectLeft" is known to the figure and comes first
        // in its put order, so it would be recorded if the factory put values before looking up
        // all the names.
        EXPECT_TRUE(builder->last()->puts.empty()) << "a figure lacking a property was half set up";
    }
    // 3. A figure that lacks one property only ("h").
    builder->figure("KpMath2DEllipse", {"w", "p0", "lineColor", "linewidth"});
    kp::ComPtr<IKpPrimitiveItem> out;
    const size_t madeBefore = builder->made.size();
    expectNothingAdded(list->AddEllipse(0, 0, 10, 10, 0, -1, render.get(), out.put()), E_FAIL, out.get(), 0, madeBefore);
    // In the successful case "RectLeft", "RectTop", "p0" and "w" are put before "h", and this
    // figure knows all four. An empty record proves that the lookup of "h" came before the first
    // put.
    EXPECT_TRUE(builder->last()->puts.empty());
}

// S_OK alone does not tell a caller that an item exists. An unknown segment type and a polygon
// both succeed with a null out pointer, so the pointer must be tested as well.
TEST_F(ItemFactory, CallsWithNothingToMake) {
    kp::ComPtr<IKpPrimitiveItem> out;
    EXPECT_EQ(list->AddSegment(0, 0, 1, 1, -1, SegmentType(3), render.get(), out.put()), S_OK);
    EXPECT_EQ(list->AddPolygon(0, 0, QStringLiteral("1,1,2,2,"), -1, render.get(), out.put()), S_OK);
    EXPECT_EQ(list->AddPolyline(0, 0, QString(), -1, render.get(), out.put()), E_FAIL); // a null points text
    EXPECT_EQ(out.get(), nullptr);
    // The calls end before an item is obtained from the builder, so there is nothing to release.
    EXPECT_TRUE(builder->made.empty());
    EXPECT_EQ(shown(), 0u);
}

TEST_F(ItemFactory, ArrowAndArcAreSetThroughTheirInterfaces) {
    const QString c = colorOfRender();
    // With a null render property the colour and width setters are not called at all, so the item
    // keeps its own defaults. "TwoHeaded" is set for both kinds of arrow, as 0 or 1, whereas
    // "ArrowNum" is absent for an arc without arrows.
    struct Case {
        const char* what;
        Call call;
        QString type;
        QStringList calls;
    } cases[] = {
        {"single arrow", [](auto l, auto r, auto o) { return l->AddSegment(1, 2, 3, 4, -1, SEGMENT_SINGLE_ARROW, r, o); },
         "KpShapeZhixianjiantou", {"StartPoint:(1,2)", "EndPoint:(3,4)", "TwoHeaded:0", "Color:" + c, "Width:3"}},
        {"dual arrow", [](auto l, auto, auto o) { return l->AddSegment(1, 2, 3, 4, -1, SEGMENT_DUAL_ARROW, nullptr, o); },
         "KpShapeZhixianjiantou", {"StartPoint:(1,2)", "EndPoint:(3,4)", "TwoHeaded:1"}},
        {"arc without arrow",
         [](auto l, auto r, auto o) { return l->AddArc(1, 2, 30, 40, 15, 90, -1, ARC_WITHOUT_ARROW, r, o); },
         "KpMath2DNewArc", {"CreateNewArc:1,2,30,40,15,90", "lineColor:" + c, "linewidth:3"}},
        {"arc with two arrows",
         [](auto l, auto, auto o) { return l->AddArc(1, 2, 30, 40, 15, 90, -1, ARC_DUAL_ARROW, nullptr, o); },
         "KpMath2DNewArc", {"CreateNewArc:1,2,30,40,15,90", "ArrowNum:2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        ASSERT_EQ(k.call(list, render.get(), out.put()), S_OK);
        EXPECT_EQ(lastType(), k.type);
        // Compares the complete list, so an additional setter call fails the test even if its
        // value would do no harm.
        EXPECT_EQ(builder->last()->calls, k.calls);
        expectAddedAndUndoable(out.get(), before);
    }
}

// The order differs by kind. Pictures load first and are initialised afterwards; media, text and
// charts are initialised first. Audio is stopped only when the play argument is 0, and an audio
// file that cannot be opened still gives an item.
TEST_F(ItemFactory, PictureMediaTextAndChartItems) {
    QImage image(4, 3, QImage::Format_ARGB32);
    struct Case {
        const char* what;
        std::function<HRESULT(CKpPrimitiveItems*, IKpPrimitiveItem**)> call;
        QString type;
        QStringList calls;
        StateType state; // StateType(-1): not changed by the factory
    } cases[] = {
        {"picture file", [](auto l, auto o) { return l->AddImageAccordName(QStringLiteral("p.png"), 1, 2, 30, 40, -1, o); },
         "KpImagePic", {"OpenFileName:p.png", "Initialization:1,2,30,40"}, StateType(-1)},
        {"picture image", [&image](auto l, auto o) { return l->AddImageAccordGdiplusImage(&image, 1, 2, 30, 40, -1, o); },
         "KpImagePic", {"PutGdiplusImage:4x3", "Initialization:1,2,30,40"}, StateType(-1)},
        {"video", [](auto l, auto o) { return l->AddVideo(QStringLiteral("v.mp4"), 1, 2, 30, 40, -1, o); },
         "KpMediaVideo", {"Initialization:1,2,30,40", "SetType:1", "OpenFileName:v.mp4", "Stop"}, StateType(-1)},
        {"audio, not playing", [](auto l, auto o) { return l->AddAudio(QStringLiteral("a.wav"), 1, 2, 30, 40, -1, 0, o); },
         "KpMediaAudio", {"Initialization:1,2,30,40", "SetType:2", "OpenFileName:a.wav", "ShowFilename:-1", "Stop"},
         StateType(-1)},
        {"audio that cannot open, playing",
         [](auto l, auto o) { return l->AddAudio(QStringLiteral("missing.wav"), 1, 2, 30, 40, -1, 1, o); },
         "KpMediaAudio", {"Initialization:1,2,30,40", "SetType:2", "OpenFileName:missing.wav", "ShowFilename:-1"},
         StateType(-1)},
        {"flash", [](auto l, auto o) { return l->AddFlash(QStringLiteral("m.swf"), 1, 2, 30, 40, -1, o); },
         "KpMediaFlash", {"Initialization:1,2,30,40", "OpenFileName:m.swf", "Stop"}, StateUnselect},
        {"text box", [](auto l, auto o) { return l->AddTextBoard(QStringLiteral("Hello"), 1, 2, 30, 40, -1, 0, o); },
         "KpTextBoard", {"Initialization:1,2,30,40", "PutString:Hello"}, StateStatic},
        {"chart", [](auto l, auto o) { return l->AddGraph(QStringLiteral("data.xml"), 1, 2, 30, 40, -1, o); },
         "KpCommonTubiao", {"Initialization:1,2,30,40", "LoadDataFile:data.xml"}, StateType(-1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        ASSERT_EQ(k.call(list, out.put()), S_OK);
        EXPECT_EQ(lastType(), k.type);
        EXPECT_EQ(builder->last()->calls, k.calls);
        if (k.state != StateType(-1)) {
            // Starts from a value that no case expects at this point, so a getter that leaves its
            // argument untouched makes the comparison fail.
            StateType state = StateType(-1);
            out->get_StateType(&state);
            EXPECT_EQ(state, k.state);
        }
        expectAddedAndUndoable(out.get(), before);
    }
}

// A video that cannot be opened is refused, unlike audio. The video factory answers S_FALSE, which
// counts as success, and the chart factory answers E_FAIL.
TEST_F(ItemFactory, VideoThatCannotOpenAndChartWithoutDataAddNothing) {
    kp::ComPtr<IKpPrimitiveItem> out;
    expectNothingAdded(list->AddVideo(QStringLiteral("missing.mp4"), 0, 0, 5, 5, -1, out.put()), S_FALSE, out.get(), 0, 0);
    // The factory gives up straight after the failed open, so the stop that normally follows is
    // not reached.
    EXPECT_FALSE(builder->last()->calls.contains("Stop"));
    expectNothingAdded(list->AddGraph(QStringLiteral("empty.xml"), 0, 0, 5, 5, -1, out.put()), E_FAIL, out.get(), 0, 1);
    // Both items had been made before their file was tried, so they had to be released again and
    // not merely left unmade.
    EXPECT_EQ(builder->made.size(), 2u);
}

TEST_F(ItemFactory, TextBoardForEditingAndForTheHandwritingRecogniser) {
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    // The fake modules object records the text boxes it is asked to edit. It has to be set before
    // the first AddTextBoard call for the editing request to arrive there.
    f.presentation->SetModules(modules.get());
    kp::ComPtr<IKpPrimitiveItem> out;
    ASSERT_EQ(list->AddTextBoard(QStringLiteral("edit me"), 0, 0, 50, 20, -1, VARIANT_TRUE, out.put()), S_OK);
    // Must be fatal, since the next line reads the first element.
    ASSERT_EQ(modules->edited.size(), 1u);
    EXPECT_EQ(modules->edited[0].get(), out.get());
    EXPECT_EQ(shown(), 1u);
    out.reset();
    ASSERT_EQ(list->AddTextBoard(QStringLiteral("plain"), 0, 0, 50, 20, -1, VARIANT_FALSE, out.put()), S_OK);
    // The count stays at 1: without the editing flag the box is added but not opened for editing.
    EXPECT_EQ(modules->edited.size(), 1u);
    EXPECT_EQ(shown(), 2u);

    // The recogniser's box is bound to the presentation and kept out of the slide.
    out.reset();
    // This exact text selects a different path. The call succeeds, but the out pointer stays null
    // and the editing flag has no effect.
    ASSERT_EQ(list->AddTextBoard(QStringLiteral("HANDLERECOGNIZE"), 1, 2, 3, 4, -1, VARIANT_TRUE, out.put()), S_OK);
    EXPECT_EQ(out.get(), nullptr);
    EXPECT_EQ(builder->last()->calls,
              (QStringList{"SetPresentation:set", "Initialization:1,2,3,4", "PutString:HANDLERECOGNIZE"}));
    EXPECT_EQ(shown(), 2u);
    EXPECT_EQ(modules->edited.size(), 1u);
    // Only the builder's reference is left, so neither the slide nor the presentation holds on to
    // this box.
    EXPECT_EQ(refCount(builder->lastItem()), 1u);
    // The presentation belongs to the fixture and lives longer than the local modules object, so
    // it is detached before that object's owner goes out of scope.
    f.presentation->SetModules(nullptr);
}

TEST_F(ItemFactory, TriangleKindComesFromTheConfiguration) {
    // Without an application the factory would take the plain triangle each time and the
    // configured value would have no effect.
    useApplication();
    struct Case {
        const char* what;
        const char* value; // null: the key is not configured
        HRESULT result;
        QString type;
    } cases[] = {
        {"measuring triangle", "1", S_OK, "KpMath2DGeoTriangle"},
        {"plain triangle", "0", S_OK, "KpMath2DTriangle"},
        {"key not configured", nullptr, S_FALSE, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the value left by the previous case. Otherwise the last case would still find "0"
        // and make a plain triangle.
        application->switches.clear();
        // The key must keep this exact spelling, because the factory looks it up by name. A
        // different spelling would behave like the case without a key.
        if (c.value) application->switches["BO_MathMatics_GeoTriagle"] = c.value;
        const size_t madeBefore = builder->made.size();
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        // A missing key gives S_FALSE and no item, which is not the same as the value "0", where a
        // plain triangle is made.
        EXPECT_EQ(list->AddTriangle(1, 2, 3, 4, 5, 6, -1, render.get(), out.put()), c.result);
        if (c.type.isEmpty()) {
            EXPECT_EQ(builder->made.size(), madeBefore);
            EXPECT_EQ(out.get(), nullptr);
            EXPECT_EQ(shown(), before);
            continue;
        }
        EXPECT_EQ(lastType(), c.type);
        // Only the three points are compared here. Colour and width follow them in the list and
        // are covered by the figure test.
        EXPECT_EQ(putsOfLast().mid(0, 3), (QStringList{"p0=(1,2)", "p1=(3,4)", "p2=(5,6)"}));
        EXPECT_EQ(shown(), before + 1);
    }
}

// For the whiteboard names the arguments are passed on in one PostParam call. Any other name the
// builder serves is added without being set up.
TEST_F(ItemFactory, SpecialItemsByTypeName) {
    const char* shapes[] = {"KpMath2DIWBSegment", "KpMath2DIWBCircle", "KpMath2DIWBRectangle",
                            "KpMath2DIWBEllipse", "KpMath2DIWBPolygon", "KpMath2DIWBPolyline"};
    for (const char* type : shapes) {
        SCOPED_TRACE(type);
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        // The 3.5 shows that coordinates reach the item unchanged and are not truncated as the
        // rectangle's size is.
        ASSERT_EQ(list->AddSpecialItem(QString::fromLatin1(type), 1, 2, 3.5f, 4, QStringLiteral("a"), QStringLiteral("b"),
                                       render.get(), out.put()),
                  S_OK);
        EXPECT_EQ(lastType(), QString::fromLatin1(type));
        EXPECT_EQ(builder->last()->calls, QStringList{"PostParam:1,2,3.5,4,a,b,render"});
        expectAddedAndUndoable(out.get(), before);
    }
    // Another served name is added as it is; the shape names are compared with case.
    builder->serve<FlashItem>("KpMath2Diwbcircle");
    // The second name differs from a whiteboard name only in case. It is served by a class without
    // PostParam, so a comparison that ignored case would not find the interface it needs.
    for (const char* type : {"KpMediaFlash", "KpMath2Diwbcircle"}) {
        SCOPED_TRACE(type);
        const ULONG before = shown();
        kp::ComPtr<IKpPrimitiveItem> out;
        ASSERT_EQ(list->AddSpecialItem(QString::fromLatin1(type), 1, 2, 3, 4, {}, {}, nullptr, out.put()), S_OK);
        // Not even Initialization is called, so the coordinates given to AddSpecialItem have no
        // effect on such an item.
        EXPECT_TRUE(builder->last()->calls.isEmpty());
        expectAddedAndUndoable(out.get(), before);
    }
    kp::ComPtr<IKpPrimitiveItem> out;
    // The name has no maker, so the builder's failure comes back to the caller and the out pointer
    // stays null.
    EXPECT_EQ(list->AddSpecialItem(QStringLiteral("KpNoSuchItem"), 1, 2, 3, 4, {}, {}, nullptr, out.put()), E_FAIL);
    EXPECT_EQ(out.get(), nullptr);
}

} // namespace
