// A document for the frame's command handlers that writes every call it
// receives, with its arguments, into one log: presentation, slide list,
// slides, slide range, module list with its selection, item range and the
// pens' render property, the office document and the recording object.
// The items are real items of the item template with a type and a box.
#pragma once

#include "frame/KpNotice.h"
#include "frame/commands/CommandFrame.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/IKpValueTypes.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpDispatchTypes.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"
#include "tests/frame/commands/RecordingHost.h"
#include "tests/support/KpDocumentStubs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTransform>
#include <QStringList>

#include <vector>

// Readable failures for logs of calls.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Adds no methods to IKpItemProperties. It is a separate interface with an id of its own, which
// KindItem hands to the item template below.
struct IKpKindItem : IKpItemProperties {};
KP_DECLARE_IID(IKpKindItem, "5B0E7C2A-8F31-4D6B-9A1E-3C7D2E4F6A81")

namespace kptest {

// Many objects write into one log through raw pointers, so the position of a line in calls is the
// order in which the calls happened across the whole document and the frame. The log must outlive
// the objects that point to it.
struct CallLog {
    QStringList calls;
    void add(const QString& call) { calls << call; }
};

// Eight significant digits hide the noise of a float widened to double and drop trailing zeros:
// 3.f gives "3" and 0.1f gives "0.1". Very large values switch to exponent form, so 1234567890
// gives "1.2345679e+09".
inline QString num(double v) { return QString::number(v, 'g', 8); }

// A real item with the type name the frame compares.
class KindItem : public CKpComItemControl<KindItem, IKpKindItem, IKpRenderPropertyImpl<KindItem, false>> {
public:
    // The item comes back without a log and without a parent; a test that wants to see UnGroup in
    // the log sets the log field itself.
    static kp::ComPtr<KindItem> make(const QString& type, float x, float y, float w, float h) {
        kp::ComPtr<KindItem> item = KindItem::create();
        item->m_typeName = type;
        item->Initialization(x, y, w, h);
        return item;
    }
    // The cast picks the IKpPrimitiveItem base and takes no reference, so the pointer is good only
    // while some ComPtr keeps the item alive.
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(this); }
    // The stored points go through the item's matrix first, and the result is the upright box
    // around the mapped polygon. The corners of a 100 by 50 box under a quarter turn therefore
    // give a 50 by 100 rectangle. An item without points reports an empty rectangle and still
    // succeeds.
    HRESULT GetBoundRect(QRectF* r) override {
        if (!r) return E_POINTER;
        *r = m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
        return S_OK;
    }
    // Saving and loading go straight to the template's attribute functions; this class adds
    // nothing of its own to the element, so log, fileName, editModule and parentItem are not
    // written here.
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        return SaveItemAttributes(d, e, o);
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        return LoadItemAttributes(d, e, o);
    }
    // Updating the content and painting succeed without doing anything, so handlers can run
    // against the item without a picture behind it.
    HRESULT ItemUpdateContent(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // Cloning and mirroring a single item are refused, but the out pointer is cleared first, so a
    // caller that looks at the pointer instead of the result finds null and not a stale value.
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { if (c) *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { if (c) *c = nullptr; return E_NOTIMPL; }
    // No point ever hits the item; the answer is a successful "no", not an error.
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { if (r) *r = VARIANT_FALSE; return S_OK; }
    HRESULT UnGroup(IKpPrimitiveItemRange** range) override;
    // The module comes from the editModule field, so a test can choose which one a handler is told
    // to switch to. The branch is 0 for every item, and the variant parameter is left untouched.
    HRESULT GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant*) override {
        if (module) *module = editModule;
        if (branch) *branch = 0;
        return S_OK;
    }
    // A missing parent is not an error: the caller gets null together with S_OK and has to test
    // the pointer.
    HRESULT get_Parent(IKpPrimitiveItem** parent) override {
        if (!parent) return E_POINTER;
        *parent = parentItem;
        // The field holds no reference of its own, but the pointer handed out must carry one,
        // because the caller releases it. Without this the parent would lose a reference on each
        // call.
        if (parentItem) parentItem->AddRef();
        return S_OK;
    }
    // FileName is the one property that carries a value. Any other name gives an empty string with
    // S_OK, so an unknown property cannot be told from an empty one.
    HRESULT GetItemProperty(const QString& name, QString* value) override {
        if (!value) return E_POINTER;
        *value = name == QLatin1String("FileName") ? fileName : QString();
        return S_OK;
    }
    // May stay null; UnGroup then runs without writing a line.
    CallLog* log = nullptr;
    QString fileName;
    ULONG editModule = 3;
    // Not owned. The test keeps the parent alive for as long as the item may be asked for it.
    IKpPrimitiveItem* parentItem = nullptr;
};

// Four plain channels that start at zero. LogSelection creates one in CreatePropertyValue and
// reads the channels back when a colour is put through Invoke. The getters write through their
// pointer directly, so it must not be null.
class LogColor : public kp::ComObject<LogColor, IKpColor> {
public:
    unsigned char r = 0, g = 0, b = 0, a = 0;
    HRESULT get_Red(unsigned char* v) override { *v = r; return S_OK; }
    HRESULT put_Red(unsigned char v) override { r = v; return S_OK; }
    HRESULT get_Green(unsigned char* v) override { *v = g; return S_OK; }
    HRESULT put_Green(unsigned char v) override { g = v; return S_OK; }
    HRESULT get_Blue(unsigned char* v) override { *v = b; return S_OK; }
    HRESULT put_Blue(unsigned char v) override { b = v; return S_OK; }
    HRESULT get_Alpha(unsigned char* v) override { *v = a; return S_OK; }
    HRESULT put_Alpha(unsigned char v) override { a = v; return S_OK; }
};

// Holds the items it was given when LogSelection::GetItemRange created it. The commands write a
// line and leave the list as it is: after Delete the range still counts the same items, so tests
// judge a command by the log and not by its effect.
class LogRange : public kp::ComObject<LogRange, IKpPrimitiveItemRange, IKpTransform> {
public:
    CallLog* log = nullptr;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    void add(const QString& c) { if (log) log->add(c); }

    HRESULT get_Count(ULONG* count) override { *count = ULONG(items.size()); return S_OK; }
    // The index is read from a VT_INT variant; a variant of another type counts as index 0 and
    // gives the first item. An index outside the list, or an empty list, gives null with E_FAIL.
    HRESULT GetItem(const KpVariant& index, IKpPrimitiveItem** item) override {
        *item = nullptr;
        const int i = index.vt() == VT_INT ? index.intVal() : 0;
        if (i < 0 || size_t(i) >= items.size()) return E_FAIL;
        return items[size_t(i)].copyTo(item);
    }
    // Succeeds but delivers no group, so a caller has to cope with S_OK and a null pointer. Clone
    // and Mirror below do the same.
    HRESULT Group(IKpPrimitiveItem** g) override { add("range.Group"); if (g) *g = nullptr; return S_OK; }
    HRESULT AddPrimitiveItem(VARIANT_BOOL, IKpPrimitiveItem*) override { return E_NOTIMPL; }
    // Copy and Cut leave the string parameter unwritten; nothing but the line in the log shows
    // that they ran.
    HRESULT Copy(QString*) override { add("range.Copy"); return S_OK; }
    HRESULT Cut(QString*) override { add("range.Cut"); return S_OK; }
    HRESULT Delete() override { add("range.Delete"); return S_OK; }
    HRESULT Clone(float x, float y, IKpPrimitiveItemRange** c) override {
        add(QStringLiteral("range.Clone(%1,%2)").arg(num(x), num(y)));
        if (c) *c = nullptr;
        return S_OK;
    }
    // The flag is printed as the number that was passed, not as a word: VARIANT_TRUE, with its
    // usual value of -1, gives "range.LockIn(-1)". The other VARIANT_BOOL arguments in the logs
    // follow the same rule.
    HRESULT LockIn(VARIANT_BOOL v) override { add(QStringLiteral("range.LockIn(%1)").arg(v)); return S_OK; }
    HRESULT Mirror(DirectionType d, float x, float y, IKpPrimitiveItemRange** m) override {
        // The int is filled in first and takes %1; the call with two strings then takes the two
        // markers that are left. Direction 1 at 0 and 5 gives "range.Mirror(1,0,5)".
        add(QStringLiteral("range.Mirror(%1,%2,%3)").arg(int(d)).arg(num(x), num(y)));
        if (m) *m = nullptr;
        return S_OK;
    }
    HRESULT Visiable(VARIANT_BOOL v) override { add(QStringLiteral("range.Visiable(%1)").arg(v)); return S_OK; }
    HRESULT ZOrder(ZOrderType o) override { add(QStringLiteral("range.ZOrder(%1)").arg(int(o))); return S_OK; }
    HRESULT InfiniteClone(VARIANT_BOOL v) override { add(QStringLiteral("range.InfiniteClone(%1)").arg(v)); return S_OK; }
    HRESULT PixelDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT PartDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Align(int32_t t) override { add(QStringLiteral("range.Align(%1)").arg(t)); return S_OK; }
    HRESULT PlayBack(VARIANT_BOOL loop) override { add(QStringLiteral("range.PlayBack(%1)").arg(loop)); return S_OK; }
    // IKpTransform
    HRESULT BeginTransform(TransformType, LONG) override { return S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return S_OK; }
    // Starting, ending, moving, scaling and rotating succeed silently. Flip is the transform call
    // that leaves a line, so a test cannot use the log to prove that one of the others ran.
    HRESULT Translate(float, float, int32_t) override { return S_OK; }
    HRESULT Scale(float, float, float, float, int32_t) override { return S_OK; }
    HRESULT Rotate(float, float, float, int32_t) override { return S_OK; }
    // Logged under "transform." and not "range.", although the same object answers both
    // interfaces. A search for the prefix "range." therefore does not find flips.
    HRESULT Flip(VARIANT_BOOL h, VARIANT_BOOL in, float x, float y, int32_t u) override {
        add(QStringLiteral("transform.Flip(%1,%2,%3,%4,%5)").arg(h).arg(in).arg(num(x), num(y)).arg(u));
        return S_OK;
    }
    HRESULT GetTransformFlag(VARIANT_BOOL* f) override { *f = 0; return S_OK; }
};

// The log is tested because KindItem::make leaves it null. The call succeeds with a null range, so
// the caller gets no list of the freed items.
inline HRESULT KindItem::UnGroup(IKpPrimitiveItemRange** range) {
    if (log) log->add(QStringLiteral("item.UnGroup"));
    if (range) *range = nullptr;
    return S_OK;
}

// The selection of all pens: its range, its rotation centre, and the
// property puts of the render-property dispatch ids.
class LogSelection : public kp::ComObject<LogSelection, IKpSelection, IDispatch, IPerPropertyBrowsing2> {
public:
    CallLog* log = nullptr;
    // Filled directly by the test, since AddPrimitiveItem is not implemented here. GetItemRange
    // copies this list into each range it makes.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    // State behind the put and get pairs below. There is one effected flag for all transform
    // types: the type is logged on the put but not used to keep separate values.
    VARIANT_BOOL rotateCenter = VARIANT_FALSE, effected = VARIANT_FALSE;
    // Makes GetItemRange fail even when there are items. An empty list alone does not do that; it
    // gives a valid range with a count of 0.
    bool noRange = false;
    // The last value put for each dispatch id. A test can fill it beforehand to decide what a
    // property get answers.
    QHash<DISPID, KpVariant> values;
    void add(const QString& c) { if (log) log->add(c); }

    HRESULT get_ShowRotateCenter(VARIANT_BOOL* s) override { *s = rotateCenter; return S_OK; }
    // Writes a line on every put, also when the value does not change, so repeated puts can be
    // counted.
    HRESULT put_ShowRotateCenter(VARIANT_BOOL s) override {
        add(QStringLiteral("selection.put_ShowRotateCenter(%1)").arg(s));
        rotateCenter = s;
        return S_OK;
    }
    HRESULT AddPrimitiveItem(VARIANT_BOOL, IKpPrimitiveItem*, LONG) override { return E_NOTIMPL; }
    // Each call builds a new range with its own copy of the list. Clearing the selection
    // afterwards does not empty a range that is already in a caller's hands.
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override {
        *range = nullptr;
        if (noRange) return E_FAIL;
        auto r = LogRange::create();
        r->log = log;
        r->items = items;
        *range = r.detach();
        return S_OK;
    }
    // Drops the references held by the selection; ranges handed out earlier keep theirs, so their
    // items live on.
    HRESULT ClearItems() override { add("selection.ClearItems"); items.clear(); return S_OK; }
    HRESULT IsItemInSelection(IKpPrimitiveItem*, VARIANT_BOOL* s) override { *s = 0; return S_OK; }
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL, IKpPrimitiveItemRange*) override { return E_NOTIMPL; }
    HRESULT Count(LONG* count) override { *count = LONG(items.size()); return S_OK; }
    HRESULT GetItem(LONG i, IKpPrimitiveItem** item) override {
        *item = nullptr;
        if (i < 0 || size_t(i) >= items.size()) return E_FAIL;
        return items[size_t(i)].copyTo(item);
    }
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* e, TransformType) override { *e = effected; return S_OK; }
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL e, TransformType t) override {
        add(QStringLiteral("selection.PutRotateCenterEffected(%1,%2)").arg(e).arg(int(t)));
        effected = e;
        return S_OK;
    }
    HRESULT Revert(float, float) override { return S_OK; }
    // IDispatch: property puts and gets of the render-property ids.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Serves puts and reads from the same table. A call with the property-put flag logs the value
    // as text and stores it; a call with any other flags counts as a read and is not logged.
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, KpVariant* result, EXCEPINFO*,
                   UINT*) override {
        if (flags & DISPATCH_PROPERTYPUT) {
            // Tested before anything is logged or stored, so a put without a value leaves no
            // trace.
            if (!params || params->cArgs < 1) return E_INVALIDARG;
            // A property put carries its new value as the first entry of the argument array;
            // further arguments are ignored.
            const KpVariant& v = params->rgvarg[0];
            QString shown;
            // The type tag is part of the text, so a test notices when a handler puts the right
            // number with the wrong variant type: 3 as VT_R4 shows "r4:3", as VT_UI4 "ui4:3".
            if (v.vt() == VT_UNKNOWN) {
                kp::ComPtr<IKpColor> color;
                // A null object, or one that is not a colour, leaves the pointer empty, and the
                // channels keep their zeros: the line then reads "color(0,0,0,0)".
                if (v.unknown()) v.unknown()->QueryInterface(kp::iidOf<IKpColor>(), color.putVoid());
                unsigned char r = 0, g = 0, b = 0, a = 0;
                // The channels are read now and turned into text, so the log keeps the colour as
                // it was at the put even if the caller changes the same object later.
                if (color) { color->get_Red(&r); color->get_Green(&g); color->get_Blue(&b); color->get_Alpha(&a); }
                shown = QStringLiteral("color(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(a);
            } else if (v.vt() == VT_BSTR) {
                shown = QStringLiteral("bstr:") + v.bstr();
            } else if (v.vt() == VT_R4) {
                shown = QStringLiteral("r4:") + num(v.r4());
            } else if (v.vt() == VT_UI4) {
                shown = QStringLiteral("ui4:%1").arg(v.ui4());
            } else {
                // Catches every type not named above, so the label "i4:" does not prove that the
                // variant was VT_I4.
                shown = QStringLiteral("i4:%1").arg(v.i4());
            }
            // The dispatch id comes first, then the tagged value. An opaque red put to 5003 gives
            // "selection.put(5003,color(255,0,0,255))".
            add(QStringLiteral("selection.put(%1,%2)").arg(id).arg(shown));
            values[id] = v;
            return S_OK;
        }
        // An id that was never put gives a default variant together with DISP_E_MEMBERNOTFOUND.
        // value() does not insert a missing key, so the contains() test on the next line still
        // sees the table as it was.
        if (result) *result = values.value(id);
        return values.contains(id) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    // IPerPropertyBrowsing2: a new colour object for 5003 and 5006.
    HRESULT GetDisplayString(DISPID, QString*) override { return E_NOTIMPL; }
    HRESULT MapPropertyToPage(DISPID, CLSID*) override { return E_NOTIMPL; }
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return E_NOTIMPL; }
    HRESULT GetPredefinedValue(DISPID, DWORD, KpVariant*) override { return E_NOTIMPL; }
    HRESULT SetLocaleID(LCID) override { return E_NOTIMPL; }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT GetPropertyDisplayName(DISPID, QString*) override { return E_NOTIMPL; }
    HRESULT GetPredefinedStringsWithIcons(DISPID, CALPOLESTR*, CADWORD*, QList<intptr_t>*) override { return E_NOTIMPL; }
    HRESULT GetPropertyRange(DISPID, double*, double*, float*) override { return E_NOTIMPL; }
    // The new colour has all channels at zero and is not linked to the selection. A caller sets
    // the channels and then puts the object through Invoke, where they are read. Any other id
    // gives null with E_FAIL.
    HRESULT CreatePropertyValue(DISPID id, IUnknown** value) override {
        *value = nullptr;
        if (id != 5003 && id != 5006) return E_FAIL;
        // The ComPtr gives up its reference with detach() on the next line, so that reference
        // passes to the caller, who has to release it.
        auto color = LogColor::create();
        *value = static_cast<IUnknown*>(color.detach());
        return S_OK;
    }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
};

// Most setters write a line and keep the value for the matching getter. Dash style and the two
// caps are logged but not kept, and their getters return E_NOTIMPL; a handler that reads them back
// gets an error.
class LogRender : public kp::ComObject<LogRender, IKpRenderProperty> {
public:
    CallLog* log = nullptr;
    // Start of each line of this object. makeDocument replaces it with the document's name plus
    // ".pens", so the pens of two documents stay apart in one log.
    QString name = QStringLiteral("pens");
    // What the getters answer until a setter is called. Tests that expect a handler to read the
    // current colour or width rely on these starting values.
    ULONG drawColor = 0xFF000000, fillColor = 0xFFFFFFFF;
    int32_t drawTransparency = 255, fillTransparency = 255;
    float width = 3.f;
    QString drawTexture, fillTexture;
    void add(const QString& c) { if (log) log->add(name + QLatin1Char('.') + c); }

    HRESULT CopyFrom(IKpRenderProperty*) override { return E_NOTIMPL; }
    HRESULT RenderPropertyToString(SaveFileOption, QString*) override { return E_NOTIMPL; }
    HRESULT RenderPropertyFromString(const QString&, LoadFileOption) override { return E_NOTIMPL; }
    HRESULT RenderPropertyToXmlElement(const kp::xml::Document&, const kp::xml::Element&, SaveFileOption) override { return E_NOTIMPL; }
    HRESULT RenderPropertyFromXmlElement(const kp::xml::Document&, const kp::xml::Element&, LoadFileOption) override { return E_NOTIMPL; }
    // Colours are logged as eight lower-case hex digits with leading zeros: 0xFF0000 gives
    // "SetDrawColor(00ff0000)". An expected line in a test has to use the same form.
    HRESULT SetDrawColor(ULONG c) override { add(QStringLiteral("SetDrawColor(%1)").arg(c, 8, 16, QLatin1Char('0'))); drawColor = c; return S_OK; }
    HRESULT SetDrawColorTransparency(int32_t t) override { add(QStringLiteral("SetDrawColorTransparency(%1)").arg(t)); drawTransparency = t; return S_OK; }
    HRESULT SetDrawTexture(const QString& p) override { add(QStringLiteral("SetDrawTexture(%1)").arg(p)); drawTexture = p; return S_OK; }
    HRESULT SetDrawTextureBitmap(const QImage*) override { return E_NOTIMPL; }
    HRESULT SetWidth(float w) override { add(QStringLiteral("SetWidth(%1)").arg(num(w))); width = w; return S_OK; }
    // Dash style, start cap and end cap exist only as lines in the log; no field remembers them.
    HRESULT SetDashStyle(int32_t s) override { add(QStringLiteral("SetDashStyle(%1)").arg(s)); return S_OK; }
    HRESULT SetStartCap(int32_t c) override { add(QStringLiteral("SetStartCap(%1)").arg(c)); return S_OK; }
    HRESULT SetEndCap(int32_t c) override { add(QStringLiteral("SetEndCap(%1)").arg(c)); return S_OK; }
    HRESULT SetFillColor(ULONG c) override { add(QStringLiteral("SetFillColor(%1)").arg(c, 8, 16, QLatin1Char('0'))); fillColor = c; return S_OK; }
    // Keeps the value without a line in the log, unlike SetDrawColorTransparency. A test checks it
    // through fillTransparency or the getter.
    HRESULT SetFillColorTransparency(int32_t t) override { fillTransparency = t; return S_OK; }
    HRESULT SetFillTexture(const QString& p) override { add(QStringLiteral("SetFillTexture(%1)").arg(p)); fillTexture = p; return S_OK; }
    HRESULT SetHatchStyle(int32_t) override { return E_NOTIMPL; }
    HRESULT SetHatchBackColor(ULONG) override { return E_NOTIMPL; }
    HRESULT SetHatchForeColor(ULONG) override { return E_NOTIMPL; }
    HRESULT GetPenType(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetDrawColor(ULONG* c) override { *c = drawColor; return S_OK; }
    HRESULT GetDrawColorTransparency(int32_t* t) override { *t = drawTransparency; return S_OK; }
    HRESULT GetDrawTexture(QString* p) override { *p = drawTexture; return S_OK; }
    HRESULT GetDrawPen(QPen**) override { return E_NOTIMPL; }
    HRESULT GetDrawBrush(QBrush**) override { return E_NOTIMPL; }
    HRESULT GetWidth(float* w) override { *w = width; return S_OK; }
    HRESULT GetDashStyle(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetStartCap(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetEndCap(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBrushType(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetFillColor(ULONG* c) override { *c = fillColor; return S_OK; }
    HRESULT GetFillColorTransparency(int32_t* t) override { *t = fillTransparency; return S_OK; }
    HRESULT GetFillTexture(QString* p) override { *p = fillTexture; return S_OK; }
    HRESULT GetFillBrush(QBrush**) override { return E_NOTIMPL; }
    HRESULT GetHatchStyle(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetHatchBackColor(ULONG*) override { return E_NOTIMPL; }
    HRESULT GetHatchForeColor(ULONG*) override { return E_NOTIMPL; }
};

// The pen number is logged where a call writes a line, but it selects nothing: all pens share one
// selection, one render property and one current module and branch.
class LogModules : public kp::ComObject<LogModules, IKpModules> {
public:
    CallLog* log = nullptr;
    QString name = QStringLiteral("modules");
    // Both parts are owned here and set by makeDocument. Tests reach through them to fill the
    // selection or to preset the pens.
    kp::ComPtr<LogSelection> selection;
    kp::ComPtr<LogRender> render;
    // The current module and branch: written by ProcessSwitchModule and read back by
    // GetPenModuleID, so a handler that asks after a switch sees the new pair.
    ULONG module = 1, branch = 0;
    void add(const QString& c) { if (log) log->add(name + QLatin1Char('.') + c); }

    // The temporary ComPtr turns the concrete class into the interface that the out parameter
    // needs. The other getters that hand out parts of the document use the same pattern.
    HRESULT get_Selection(LONG, IKpSelection** s) override { return kp::ComPtr<IKpSelection>(selection.get()).copyTo(s); }
    HRESULT AddModule(IKpModule*) override { return E_NOTIMPL; }
    // A text parameter is shown between quotes, so an empty one is visible as ''; a variant of any
    // other type shows as '?'. Module 3, branch 0, empty text and pen 0 give "switch(3,0,'',0)"
    // behind the name of the list.
    HRESULT ProcessSwitchModule(ULONG m, ULONG b, const KpVariant& p, LONG pen) override {
        add(QStringLiteral("switch(%1,%2,'%3',%4)").arg(m).arg(b).arg(p.vt() == VT_BSTR ? p.bstr() : QStringLiteral("?")).arg(pen));
        module = m;
        branch = b;
        return S_OK;
    }
    HRESULT FindModules(ULONG, VARIANT_BOOL, IKpModule**) override { return E_NOTIMPL; }
    HRESULT GetModuleRenderProperty(IKpModule*, IKpRenderProperty**) override { return E_NOTIMPL; }
    HRESULT AddDrawItem(IKpPrimitiveItem*) override { return E_NOTIMPL; }
    HRESULT RemoveDrawItem(IKpPrimitiveItem*) override { return E_NOTIMPL; }
    HRESULT GetPenRenderProperty(LONG, IKpRenderProperty** r) override { return kp::ComPtr<IKpRenderProperty>(render.get()).copyTo(r); }
    HRESULT GetPenModuleID(LONG, ULONG* m, ULONG* b) override { *m = module; *b = branch; return S_OK; }
    HRESULT GetDevicePenCount(int32_t*) override { return E_NOTIMPL; }
    // Logs the request but leaves module and branch alone, so GetPenModuleID keeps answering with
    // the last switch. The variant does not appear in the line.
    HRESULT Switch2PreCommand(LONG pen, PreCommandType t, const KpVariant&) override {
        add(QStringLiteral("Switch2PreCommand(%1,%2)").arg(pen).arg(int(t)));
        return S_OK;
    }
    HRESULT GetPenModulePreviewBitmap(int32_t, int32_t, ULONG, ULONG, IKpRenderProperty*, QImage*) override { return E_NOTIMPL; }
    // Which item was passed is not logged, only whether there was one: 1 for an item, 0 for null.
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem* item) override { add(QStringLiteral("ModuleEdit(%1)").arg(item ? 1 : 0)); return S_OK; }
    HRESULT SetPenCursor(LONG, intptr_t) override { return E_NOTIMPL; }
    HRESULT GetActionPool(IKpActionPool**) override { return E_NOTIMPL; }
    HRESULT IsWriting(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetPensSame(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetPenRenderProperty(LONG, IKpRenderProperty*) override { return E_NOTIMPL; }
    HRESULT SetDeviceType(int32_t) override { return E_NOTIMPL; }
};

// Apart from the mouse mode it keeps no state: the slide show calls write their line and nothing
// moves.
class LogOffice : public kp::ComObject<LogOffice, IKpOfficeDocOperating> {
public:
    CallLog* log = nullptr;
    LONG mouseMode = 1;
    // Result of ShowPptNext alone. The call is logged before this is returned, so a scripted
    // failure still leaves its line; ShowPptPrevious always succeeds.
    HRESULT nextResult = S_OK;
    void add(const QString& c) { if (log) log->add(QStringLiteral("office.") + c); }
    HRESULT ShowPptPrevious() override { add("ShowPptPrevious"); return S_OK; }
    HRESULT ShowPptNext() override { add("ShowPptNext"); return nextResult; }
    HRESULT PptEnd(LONG e) override { add(QStringLiteral("PptEnd(%1)").arg(e)); return S_OK; }
    HRESULT DocEmbed() override { add("DocEmbed"); return S_OK; }
    // Stored as well as logged, so GetMouseMode answers with the mode that was put last.
    HRESULT PutMouseMode(LONG m) override { add(QStringLiteral("PutMouseMode(%1)").arg(m)); mouseMode = m; return S_OK; }
    HRESULT OfficeToolbarShow(int32_t*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetMouseMode(LONG* m) override { *m = mouseMode; return S_OK; }
};

// Logs the calls without tracking whether a recording or playback is running. Any order of calls
// is accepted, so a test has to check the order in the log itself.
class LogRecording : public kp::ComObject<LogRecording, IKpCommandsRecordingAndPlay> {
public:
    CallLog* log = nullptr;
    void add(const QString& c) { if (log) log->add(QStringLiteral("recording.") + c); }
    HRESULT StartDpbRecord() override { add("StartDpbRecord"); return S_OK; }
    HRESULT StopDpbRecord() override { add("StopDpbRecord"); return S_OK; }
    HRESULT SaveOwnDefineFile(const QString& f) override { add(QStringLiteral("SaveOwnDefineFile(%1)").arg(f)); return S_OK; }
    HRESULT StartPlayPreOwnFile(const QString& f) override { add(QStringLiteral("StartPlayPreOwnFile(%1)").arg(f)); return S_OK; }
    HRESULT CommansdPaused() override { add("CommansdPaused"); return S_OK; }
    HRESULT CommandsStop() override { add("CommandsStop"); return S_OK; }
    HRESULT ResumePlayBack() override { add("ResumePlayBack"); return S_OK; }
    HRESULT CommandsSpeedSetting() override { add("CommandsSpeedSetting"); return S_OK; }
    HRESULT PutAudioRecordingDate(uint32_t, LONG) override { return S_OK; }
    // Fixed answers: the console type is 2 and the close flag is 0, whatever was started or
    // stopped before. Neither query is logged.
    HRESULT GetPlayBackConsoleType(int32_t* t) override { *t = 2; return S_OK; }
    HRESULT GetCloseDpbFileFlag(LONG* c) override { *c = 0; return S_OK; }
};

// Serves the items a test puts into shown. The calls that add or paste write a line, clear their
// out pointer and leave the list alone, so the counts stay the same after them.
class LogItems : public kp::ComObject<LogItems, PrimitiveItemsStub> {
public:
    CallLog* log = nullptr;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> shown; // the slide's items
    HRESULT get_Count(ULONG* count) override { *count = ULONG(shown.size()); return S_OK; }
    HRESULT get_ItemsCount(ULONG* count) override { *count = ULONG(shown.size()); return S_OK; }
    // There is a single list, so the index among the slide's items and the index among all items
    // mean the same.
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override { return ItemFromAll(index, item); }
    HRESULT ItemFromAll(const KpVariant& index, IKpPrimitiveItem** item) override {
        *item = nullptr;
        // Both integer variant types are accepted here, while LogRange::GetItem reads VT_INT
        // alone. Any other type becomes -1 and ends in E_FAIL instead of giving the first item.
        const int i = index.vt() == VT_INT ? index.intVal() : index.vt() == VT_I4 ? index.i4() : -1;
        if (i < 0 || size_t(i) >= shown.size()) return E_FAIL;
        return shown[size_t(i)].copyTo(item);
    }
    HRESULT AddImageAccordName(const QString& file, float x, float y, float w, float h, LONG index,
                               IKpPrimitiveItem** item) override {
        // The name and the four box values are filled in by one call and the index by a second
        // one, which takes the marker that is left. File a.png at 10, 20 with size 100 by 50 and
        // index -1 gives "items.AddImageAccordName(a.png,10,20,100,50,-1)".
        if (log)
            log->add(QStringLiteral("items.AddImageAccordName(%1,%2,%3,%4,%5,%6)")
                         .arg(file, num(x), num(y), num(w), num(h)).arg(index));
        if (item) *item = nullptr;
        return S_OK;
    }
    // Returns success with a null range, so a handler that wants to select what was pasted must
    // accept that nothing comes back.
    HRESULT Paste(VARIANT_BOOL offset, float x, float y, IKpPrimitiveItemRange** range) override {
        if (log) log->add(QStringLiteral("items.Paste(%1,%2,%3)").arg(offset).arg(num(x), num(y)));
        if (range) *range = nullptr;
        return S_OK;
    }
    HRESULT AddTextBoard(const QString& text, float x, float y, float w, float h, LONG index, VARIANT_BOOL edit,
                         IKpPrimitiveItem** item) override {
        if (log)
            log->add(QStringLiteral("items.AddTextBoard(%1,%2,%3,%4,%5,%6,%7)")
                         .arg(text, num(x), num(y), num(w), num(h)).arg(index).arg(edit));
        if (item) *item = nullptr;
        return S_OK;
    }
};

// The background line type is kept and can be read back; colour and background file are only
// logged. Clearing and deleting write a line but remove neither items nor the slide from its list.
class LogSlide : public kp::ComObject<LogSlide, SlideStub> {
public:
    CallLog* log = nullptr;
    QString name = QStringLiteral("slide");
    // Answered by get_SlideType. Tests change it to see how a handler treats a slide of another
    // type.
    QString type = QStringLiteral("Normal");
    BackgroundTextureLineType line = DRAWBACKGROUND_NONE;
    kp::ComPtr<LogItems> items;
    // Counts every PrintSlide call, also those with a null painter, so the number of printed pages
    // can be checked without searching the log.
    int printed = 0;
    void add(const QString& c) { if (log) log->add(name + QLatin1Char('.') + c); }

    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override { return kp::ComPtr<IKpPrimitiveItems>(items.get()).copyTo(out); }
    HRESULT get_SlideType(QString* t) override { *t = type; return S_OK; }
    HRESULT put_SlideColor(uint32_t c) override { add(QStringLiteral("put_SlideColor(%1)").arg(c, 8, 16, QLatin1Char('0'))); return S_OK; }
    HRESULT put_SlideBackFile(const QString& f) override { add(QStringLiteral("put_SlideBackFile(%1)").arg(f)); return S_OK; }
    HRESULT get_SlideBackgroundTextureLine(BackgroundTextureLineType* t) override { *t = line; return S_OK; }
    HRESULT put_SlideBackgroundTextureLine(BackgroundTextureLineType t) override {
        add(QStringLiteral("put_SlideBackgroundTextureLine(%1)").arg(int(t)));
        line = t;
        return S_OK;
    }
    HRESULT SlideAllItemsVisible() override { add("SlideAllItemsVisible"); return S_OK; }
    HRESULT SlideClearUp() override { add("SlideClearUp"); return S_OK; }
    HRESULT Delete() override { add("Delete"); return S_OK; }
    // Records how the painter was set up and then fills the slide's area, so a test can check both
    // the placement on the page and the pixels that arrive there.
    HRESULT PrintSlide(QPainter* painter) override {
        ++printed;
        add("PrintSlide");
        if (painter) {
            printTransform = painter->worldTransform();
            // Without clipping the stored rectangle is empty, which keeps "no clip" apart from a
            // real one. With clipping it is in the painter's logical coordinates, not in device
            // pixels.
            printClip = painter->hasClipping() ? painter->clipBoundingRect() : QRectF();
            // The size matches LogFrame::screenSize. The fill goes through the painter's
            // transform: at a scale of 0.5 it covers 512 by 384 device units, and a clip cuts it.
            painter->fillRect(QRectF(0, 0, 1024, 768), Qt::gray);
        }
        return S_OK;
    }
    // Transform and clip of the last PrintSlide call that had a painter. With several slides or
    // pages each object keeps its own last values, and earlier ones are overwritten.
    QTransform printTransform;
    QRectF printClip;
};

// Created by LogSlides::ToSlideRange and not connected to the slides of the document: copying,
// cutting, deleting and moving write lines, and the slide list stays as it was.
class LogSlideRange : public kp::ComObject<LogSlideRange, IKpSlideRange> {
public:
    CallLog* log = nullptr;
    void add(const QString& c) { if (log) log->add(QStringLiteral("slideRange.") + c); }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT Add(IKpSlide*) override { return E_NOTIMPL; }
    HRESULT Copy() override { add("Copy"); return S_OK; }
    HRESULT Cut() override { add("Cut"); return S_OK; }
    HRESULT Delete() override { add("Delete"); return S_OK; }
    HRESULT GetSlideFromRange(LONG, IKpSlide**) override { return E_NOTIMPL; }
    HRESULT ChangeBackFile(const QString&) override { return E_NOTIMPL; }
    HRESULT ChangeColor(const QString&) override { return E_NOTIMPL; }
    // Logs both positions and returns null for the moved slide, with success.
    HRESULT ChangePos(LONG from, LONG to, IKpSlide** s) override {
        add(QStringLiteral("ChangePos(%1,%2)").arg(from).arg(to));
        if (s) *s = nullptr;
        return S_OK;
    }
    // The count is 1 whatever the range was asked for, so it says nothing about how many slides
    // were named.
    HRESULT Count(LONG* c) override { *c = 1; return S_OK; }
};

// The slides vector and the shown index are set by the test or by makeDocument. Calls that add,
// paste, delete or change slides are logged and do not alter them, so later queries answer as
// before the command.
class LogSlides : public kp::ComObject<LogSlides, SlidesStub> {
public:
    CallLog* log = nullptr;
    QString name = QStringLiteral("slides");
    std::vector<kp::ComPtr<LogSlide>> slides;
    // Index of the active slide, as given by get_ShowSlideID. It may lie outside the list;
    // get_ActiveSlide limits it then.
    int32_t shown = 0;
    LONG multiSelect = 0;
    void add(const QString& c) { if (log) log->add(name + QLatin1Char('.') + c); }

    // The index is limited to the list: with three slides, 7 gives the last slide and -1 the
    // first. The call is not logged.
    HRESULT get_ActiveSlide(IKpSlide** s) override {
        // Has to come before the clamp. With an empty list the upper limit would be -1, below the
        // lower limit of 0, which std::clamp does not allow, and there would be no element to
        // read.
        if (slides.empty()) { *s = nullptr; return E_FAIL; }
        return kp::ComPtr<IKpSlide>(slides[size_t(std::clamp<int32_t>(shown, 0, int32_t(slides.size()) - 1))].get()).copyTo(s);
    }
    HRESULT get_SlideCount(LONG* c) override { *c = LONG(slides.size()); return S_OK; }
    // Logged only when the index is in range, so a failed request leaves no line. A loop over
    // three slides shows up as get_Slide(0), get_Slide(1) and get_Slide(2).
    HRESULT get_Slide(LONG i, IKpSlide** s) override {
        *s = nullptr;
        if (i < 0 || size_t(i) >= slides.size()) return E_FAIL;
        add(QStringLiteral("get_Slide(%1)").arg(i));
        return kp::ComPtr<IKpSlide>(slides[size_t(i)].get()).copyTo(s);
    }
    HRESULT get_MultiSelectMode(LONG* m) override { *m = multiSelect; return S_OK; }
    HRESULT get_ShowSlideID(int32_t* i) override { *i = shown; return S_OK; }
    // The variant is shown through its list of texts, joined by commas: the two texts 1024 and 768
    // end the line with ",1024,768)".
    HRESULT put_SlidesParameter(const QString& type, const KpVariant& v) override {
        add(QStringLiteral("put_SlidesParameter(%1,%2)").arg(type, v.texts().join(QLatin1Char(','))));
        return S_OK;
    }
    HRESULT AddSlide(LONG index, const QString& type, uint32_t color, const QString& file, IKpSlide** s) override {
        add(QStringLiteral("AddSlide(%1,%2,%3,%4)").arg(index).arg(type).arg(color, 8, 16, QLatin1Char('0')).arg(file));
        if (s) *s = nullptr;
        return S_OK;
    }
    // The variant that names the slides is ignored and the call itself is not logged; what shows
    // in the log is what the caller then does with the range, under "slideRange.".
    HRESULT ToSlideRange(const KpVariant&, IKpSlideRange** r) override {
        auto range = LogSlideRange::create();
        range->log = log;
        *r = range.detach();
        return S_OK;
    }
    // Does not move the shown index: get_ShowSlideID and get_ActiveSlide keep giving the old
    // slide. A test that needs the change to take effect sets shown itself.
    HRESULT SlideChangeShow(LONG index, IKpSlide** s) override {
        add(QStringLiteral("SlideChangeShow(%1)").arg(index));
        if (s) *s = nullptr;
        return S_OK;
    }
    HRESULT Paste(LONG index, IKpSlideRange** r) override {
        add(QStringLiteral("Paste(%1)").arg(index));
        if (r) *r = nullptr;
        return S_OK;
    }
    // Logs the request but leaves multiSelect alone; get_MultiSelectMode answers with what the
    // test has set.
    HRESULT ChangeMultiSelectMode(VARIANT_BOOL f) override { add(QStringLiteral("ChangeMultiSelectMode(%1)").arg(f)); return S_OK; }
    HRESULT DeleteMultiSelectSlides() override { add("DeleteMultiSelectSlides"); return S_OK; }
    HRESULT SlidesPlayback(LONG a, LONG b) override { add(QStringLiteral("SlidesPlayback(%1,%2)").arg(a).arg(b)); return S_OK; }
    HRESULT put_SlideRatioSize(float p) override { add(QStringLiteral("put_SlideRatioSize(%1)").arg(num(p))); return S_OK; }
};

// Joins the parts that makeDocument builds and keeps the little file state that handlers look at:
// the path and the dirty flag. File calls write their line first and then return the scripted
// result, so failed attempts are logged too.
class LogPresentation : public kp::ComObject<LogPresentation, PresentationStub> {
public:
    CallLog* log = nullptr;
    QString name = QStringLiteral("doc");
    // The parts are owned by the presentation. A test may clear slides or modules to get a
    // document without them; the getters below check these two.
    kp::ComPtr<LogSlides> slides;
    kp::ComPtr<LogModules> modules;
    kp::ComPtr<LogOffice> office;
    kp::ComPtr<LogRecording> recording;
    QString pathName;
    bool dirty = false;
    // Scripted results. saveResult serves both FileSave and FileSaveAs; the other two serve
    // FileOpen and FileExport.
    HRESULT saveResult = S_OK, openResult = S_OK, exportResult = S_OK;
    void add(const QString& c) { if (log) log->add(name + QLatin1Char('.') + c); }

    HRESULT get_Slides(IKpSlides** s) override {
        // S_FALSE passes a SUCCEEDED test, so a caller that checks the result alone goes on with a
        // null pointer; it has to test the pointer too. Missing modules, in contrast, are reported
        // as E_FAIL.
        if (!slides) { *s = nullptr; return S_FALSE; }
        return kp::ComPtr<IKpSlides>(slides.get()).copyTo(s);
    }
    HRESULT get_Modules(IKpModules** m) override {
        if (!modules) { *m = nullptr; return E_FAIL; }
        return kp::ComPtr<IKpModules>(modules.get()).copyTo(m);
    }
    HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** o) override { return kp::ComPtr<IKpOfficeDocOperating>(office.get()).copyTo(o); }
    HRESULT GetRecordingAndPlayInterface(IKpCommandsRecordingAndPlay** r) override {
        return kp::ComPtr<IKpCommandsRecordingAndPlay>(recording.get()).copyTo(r);
    }
    HRESULT get_PathName(QString* p) override { *p = pathName; return S_OK; }
    HRESULT put_PathName(const QString& p) override { add(QStringLiteral("put_PathName(%1)").arg(p)); pathName = p; return S_OK; }
    HRESULT IsDirty(VARIANT_BOOL* d) override { *d = dirty ? VARIANT_TRUE : VARIANT_FALSE; return S_OK; }
    // Clears the path and the dirty flag as a new document would have them, but keeps the slides.
    HRESULT FileNew() override { add("FileNew"); dirty = false; pathName.clear(); return S_OK; }
    // The path changes only when the open succeeds, so after a scripted failure the document still
    // carries its former name. The dirty flag is not touched.
    HRESULT FileOpen(const QString& f) override { add(QStringLiteral("FileOpen(%1)").arg(f)); if (SUCCEEDED(openResult)) pathName = f; return openResult; }
    // A failed save leaves the document dirty, so a handler that checks IsDirty afterwards still
    // sees unsaved changes.
    HRESULT FileSave() override { add("FileSave"); if (SUCCEEDED(saveResult)) dirty = false; return saveResult; }
    HRESULT FileSaveAs(const QString& f) override {
        add(QStringLiteral("FileSaveAs(%1)").arg(f));
        // Path and dirty flag change together, and only on success: a failed save under a new name
        // keeps the old name and the changes.
        if (SUCCEEDED(saveResult)) { dirty = false; pathName = f; }
        return saveResult;
    }
    // Neither close call resets the path or the dirty flag; closing is visible in the log alone.
    HRESULT FileClose() override { add("FileClose"); return S_OK; }
    HRESULT FileCloseLast() override { add("FileCloseLast"); return S_OK; }
    // The last flag is not part of the line, so a test cannot check it here.
    HRESULT FileExport(LONG type, const QString& f, LONG a, LONG b, VARIANT_BOOL) override {
        add(QStringLiteral("FileExport(%1,%2,%3,%4)").arg(type).arg(f).arg(a).arg(b));
        return exportResult;
    }
    HRESULT UndoCommand() override { add("UndoCommand"); return S_OK; }
    HRESULT RedoCommand() override { add("RedoCommand"); return S_OK; }
};

// A presentation with `slideCount` slides, a module list with its selection
// and render property, an office document and a recording object.
inline kp::ComPtr<LogPresentation> makeDocument(CallLog& log, int slideCount, const QString& name = QStringLiteral("doc")) {
    auto doc = LogPresentation::create();
    // The address of the caller's log is stored in every part made here, so the log has to stay in
    // place for as long as the document is used.
    doc->log = &log;
    doc->name = name;
    doc->slides = LogSlides::create();
    doc->slides->log = &log;
    doc->slides->name = name + QStringLiteral(".slides");
    // A count of 0 leaves the list empty, and get_ActiveSlide then fails with a null slide.
    for (int i = 0; i < slideCount; ++i) {
        auto slide = LogSlide::create();
        slide->log = &log;
        // Slides carry the document's name and their index from 0, so the only slide of a document
        // named "aid" writes as "aid.slide0".
        slide->name = name + QStringLiteral(".slide%1").arg(i);
        slide->items = LogItems::create();
        slide->items->log = &log;
        doc->slides->slides.push_back(slide);
    }
    doc->modules = LogModules::create();
    doc->modules->log = &log;
    doc->modules->name = name + QStringLiteral(".modules");
    // The selection starts empty. Its lines begin with "selection." whatever the document is
    // called, and the same holds for items, ranges, office and recording: with two documents in
    // one log these lines do not tell which one was meant.
    doc->modules->selection = LogSelection::create();
    doc->modules->selection->log = &log;
    doc->modules->render = LogRender::create();
    doc->modules->render->log = &log;
    doc->modules->render->name = name + QStringLiteral(".pens");
    doc->office = LogOffice::create();
    doc->office->log = &log;
    doc->recording = LogRecording::create();
    doc->recording->log = &log;
    return doc;
}

// The frame the handlers run on: its hooks write into the same log, its
// dialogs answer from scripts.
struct LogFrame : kp::frame::CommandFrame {
    // Hooks write through add(), which does nothing while this is null, so the frame also works
    // without a log.
    CallLog* log = nullptr;
    // Current, aid and target presentation are plain pointers without a reference; the test's
    // ComPtrs must keep the documents alive.
    IKpPresentation* current = nullptr;
    IKpPresentation* aid = nullptr;
    IKpPresentation* targetDoc = nullptr; // the target while the cursor is over the aid board
    // Answers to the frame's state queries. tray also silences invokeTray when it is false, and
    // overlay is both the result of refreshPenState and the condition for its line in the log.
    bool dual = false, multi = false, tray = false, overlay = true;
    bool aidFlag = false;
    QSet<int32_t> visibleToolbars;
    std::optional<kp::frame::UserPageBackground> background;
    kp::frame::KpConfigUser* user = nullptr;
    QList<int> answers;                             // message-box answers, in order
    // An entry without a value stands for a dialog that was cancelled. An empty list has the same
    // effect, so a test lists only the dialogs it wants answered. openChoices works the same way.
    QList<std::optional<kp::frame::FileChoice>> saveChoices;
    QList<std::optional<QString>> openChoices;
    // Returned by each call of colorDialog and not used up, unlike the answer lists above.
    std::optional<uint32_t> color;
    std::optional<std::pair<QString, QString>> slideSize;
    QString temp, config;
    // A fixed time makes names and texts built from now() the same on every run. Month, day, hour,
    // minute and second are all single digits, so such a text also shows whether its fields are
    // padded with zeros.
    QDateTime clock = QDateTime(QDate(2014, 3, 7), QTime(9, 5, 2));
    QStringList tabs;                               // multi-document tab captions
    // Runs parallel to tabs: the same index means the same document in both, and creating or
    // destroying a child changes both. A test that fills one by hand has to fill the other. The
    // pointers are not owned.
    std::vector<IKpPresentation*> documents;        // multi-document presentations
    int active = 0;
    // Left empty, createDocumentChild fails. The function returns a plain pointer, so whoever
    // supplies it keeps the presentation alive.
    std::function<IKpPresentation*()> makeChild;    // the presentation of a new child
    bool mailResult = true, keyboard = true;
    // Receives the real printer and can set it up before it answers. Left empty, the print dialog
    // counts as cancelled.
    std::function<std::optional<kp::frame::PrintChoice>(QPrinter&, int, int)> printAnswer;

    void add(const QString& c) { if (log) log->add(QStringLiteral("frame.") + c); }

    IKpPresentation* currentPresentation() override { return current; }
    IKpPresentation* aidPresentation() override { return aid; }
    bool dualBoard() const override { return dual; }
    bool multiDocument() const override { return multi; }
    IKpPresentation* targetPresentation(bool* isAid) override {
        // The first test matters when both pointers are null: they would compare equal, and a
        // missing target would be reported as the aid board.
        if (isAid) *isAid = targetDoc && targetDoc == aid;
        return targetDoc;
    }
    bool aidTargetFlag() const override { return aidFlag; }
    void setAidTargetFlag(bool raised) override { aidFlag = raised; }
    bool refreshPenState() override { if (overlay) add("refreshPenState"); return overlay; }
    void firePluginNotify(int32_t code, const QString& text) override { add(QStringLiteral("PluginNotify(%1,%2)").arg(code).arg(text)); }
    void placeSidePanel(int32_t id) override { add(QStringLiteral("placeSidePanel(%1)").arg(id)); }
    bool hasDockingPanes() const override { return true; }
    QString tempFolder() const override { return temp; }
    QString configFolder() const override { return config; }
    kp::frame::KpConfigUser* currentUser() override { return user; }
    std::optional<kp::frame::UserPageBackground> currentUserBackground() override { return background; }
    QDateTime now() const override { return clock; }
    // BO_Twinpane follows the dual flag; any other option gives an empty string, and so does
    // BO_Twinpane in single-board mode.
    QString queryOption(const QString& name) override { return name == QLatin1String("BO_Twinpane") && dual ? QStringLiteral("1") : QString(); }
    bool hasTray() const override { return tray; }
    void invokeTray(const QString& f, const QString& a) override { if (tray) add(QStringLiteral("tray(%1,%2)").arg(f, a)); }
    void sendDeviceCommand(int32_t code, intptr_t value) override { add(QStringLiteral("device(%1,%2)").arg(code).arg(value)); }
    bool isToolBarVisible(int32_t id) const override { return visibleToolbars.contains(id); }
    // Keeps the set in step with the call, so isToolBarVisible gives the new state and a handler
    // that toggles a toolbar can be run twice. The flag is logged as 1 or 0.
    void showToolBar(int32_t id, bool show) override {
        add(QStringLiteral("showToolBar(%1,%2)").arg(id).arg(show));
        if (show) visibleToolbars.insert(id); else visibleToolbars.remove(id);
    }
    bool trackPopupAtCursor(int32_t id) override { add(QStringLiteral("popup(%1)").arg(id)); return true; }
    void setDocumentTabsVisible(bool v) override { add(QStringLiteral("tabsVisible(%1)").arg(v)); }
    void repaintCanvas(IKpPresentation*) override { add("repaintCanvas"); }
    // Sets the inherited playback flag as well as writing the line, so code that reads the flag
    // afterwards sees playback as running.
    void enterRecordingPlayback(bool next) override { recordingPlayback = true; add(QStringLiteral("playback(%1)").arg(next)); }
    void showPasteToolbar() override { add("showPasteToolbar"); }
    void showStatusNotice(const QString& text) override { add("status(" + text + ")"); }
    void showItemToolbar(IKpPrimitiveItem*) override { add("showItemToolbar"); }
    bool setPropertyBrowserObject(IUnknown*) override { add("propertyBrowser"); return true; }
    void showSidePanelAt(int code, int32_t pane) override { add(QStringLiteral("sidePanelAt(%1,%2)").arg(code).arg(pane)); }
    void selectMainToolbarTab(int i) override { add(QStringLiteral("mainToolbarTab(%1)").arg(i)); }
    void fireProjectChanged(int32_t code) override { add(QStringLiteral("ProjectChanged(%1)").arg(code)); }
    void fireDualBoardShapWndEvent(int32_t p, uint32_t f, const QString&) override { add(QStringLiteral("ShapWnd(%1,%2)").arg(p).arg(f)); }
    void fireShowAidTools(int32_t s, const QString&) override { add(QStringLiteral("ShowAidTools(%1)").arg(s)); }
    void fireChangeActivePresentation(const QString& t) override { add(QStringLiteral("ChangeActivePresentation(%1)").arg(t)); }
    void returnToWritingPanel() override { add("writingPanel"); }
    void setDocumentTitle(const QString& p) override { add(QStringLiteral("title(%1)").arg(p)); }
    void votingResync() override { add("votingResync"); }
    void rebuildCommandMenu(int32_t id) override { add(QStringLiteral("rebuildMenu(%1)").arg(id)); }

    // Outside multi-document mode the count is 1, even if the documents list is empty or longer.
    int documentCount() const override { return multi ? int(documents.size()) : 1; }
    int activeDocument() const override { return active; }
    QString documentTabText(int i) const override { return i >= 0 && i < tabs.size() ? tabs[i] : QString(); }
    void setActiveDocumentTabText(const QString& t) override { if (active < tabs.size()) tabs[active] = t; }
    // An index outside the list returns false and changes nothing, without a line in the log.
    // Otherwise active and current move together, since handlers read both.
    bool activateDocument(int i) override {
        if (i < 0 || size_t(i) >= documents.size()) return false;
        active = i;
        current = documents[size_t(i)];
        add(QStringLiteral("activate(%1)").arg(i));
        return true;
    }
    bool createDocumentChild() override {
        if (!makeChild) return false;
        documents.push_back(makeChild());
        // The caption is numbered from the tabs that exist before this one is added: with two tabs
        // open the new one is called "New3".
        tabs << QStringLiteral("New%1").arg(tabs.size() + 1);
        // The new child is last in the list and becomes the active document at once, as its index
        // and as the current presentation.
        active = int(documents.size()) - 1;
        current = documents.back();
        add("createChild");
        return true;
    }
    // Needs an active index that is valid in both documents and tabs. The index is logged first,
    // because it may change further down.
    void destroyActiveDocument() override {
        add(QStringLiteral("destroy(%1)").arg(active));
        documents.erase(documents.begin() + active);
        tabs.removeAt(active);
        // The document after the destroyed one takes over its index; when the last one goes, the
        // index steps back. With three documents, destroying index 1 keeps 1, and destroying index
        // 2 gives 1. After the only document is gone the index is -1 and current is null.
        active = std::min(active, int(documents.size()) - 1);
        current = documents.empty() ? nullptr : documents[size_t(active)];
    }
    bool sendFileByMail(const QString& path) override { add(QStringLiteral("mail(%1)").arg(path)); return mailResult; }
    bool openScreenKeyboard() override { return keyboard; }

    int question(const QString& text, uint32_t buttons) override {
        add(QStringLiteral("ask(%1,%2)").arg(text).arg(buttons));
        // Answers are used up in order. A question more than the test planned for is answered with
        // cancel, and its text is still in the log.
        return answers.isEmpty() ? kp::frame::IDCANCEL : answers.takeFirst();
    }
    std::optional<kp::frame::FileChoice> saveFileDialog(const QString& filter, const QString& ext, const QString& name) override {
        // Filter, extension and suggested name are logged even when the dialog is cancelled, so
        // the defaults a handler offers can be checked on their own.
        add(QStringLiteral("saveDialog(%1,%2,%3)").arg(filter, ext, name));
        return saveChoices.isEmpty() ? std::nullopt : saveChoices.takeFirst();
    }
    std::optional<QString> openFileDialog(const QString& filter) override {
        add(QStringLiteral("openDialog(%1)").arg(filter));
        return openChoices.isEmpty() ? std::nullopt : openChoices.takeFirst();
    }
    std::optional<uint32_t> colorDialog(uint32_t initial) override { add(QStringLiteral("colorDialog(%1)").arg(initial)); return color; }
    // Not logged, unlike the other dialogs; an unset slideSize means cancelled.
    std::optional<std::pair<QString, QString>> slideSizeDialog(IKpSlides*) override { return slideSize; }
    std::optional<kp::frame::PrintChoice> printDialog(QPrinter& printer, int minPage, int maxPage) override {
        add(QStringLiteral("printDialog(%1,%2)").arg(minPage).arg(maxPage));
        if (!printAnswer) return std::nullopt;
        return printAnswer(printer, minPage, maxPage);
    }
    // Fixed, so results that depend on the screen do not vary with the machine the tests run on.
    QSize screenSize() const override { return {1024, 768}; }
};

// A main document of three slides, an aid document of one and the frame.
struct CommandFixture : ::testing::Test {
    // Declared first on purpose of order: members are built from top to bottom, so the log exists
    // before the documents take its address, and it is destroyed after them.
    CallLog log;
    kp::ComPtr<LogPresentation> doc = makeDocument(log, 3);
    // Not connected to the frame: the constructor sets only the current presentation. A test for
    // the dual board assigns frame.aid, and frame.targetDoc where the cursor matters, itself.
    kp::ComPtr<LogPresentation> aidDoc = makeDocument(log, 1, QStringLiteral("aid"));
    LogFrame frame;
    CommandFixture() {
        frame.log = &log;
        frame.current = doc.get();
    }
};

// The calls of the log that start with the prefix.
inline QStringList callsOf(const CallLog& log, const QString& prefix) {
    QStringList out;
    // Keeps the order of the log. The prefix is plain text, so "doc.slide" also finds the lines of
    // "doc.slides."; add the index or the dot to tell them apart.
    for (const QString& c : log.calls)
        if (c.startsWith(prefix)) out << c;
    return out;
}

} // namespace kptest
