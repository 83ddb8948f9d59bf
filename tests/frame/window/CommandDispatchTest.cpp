// The standard frame's command road as a user's clicks and board keys take
// it: which handler family each id reaches (one table), the plug-in texts
// the subject blocks send, the gate while a pen writes or playback runs,
// and the quick copy, cut, paste and select-all commands.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpCommandDispatch.h"
#include "interfaces/IKpModules.h"
#include "renderproperty/KpRenderProperty.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpValueTypes.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"

#include <QClipboard>
#include <QMenu>
#include <QGuiApplication>
#include <QMimeData>

using namespace kp::frame;


namespace {

using F = CommandFamily;
using kptest::SlideItem;

// A slide's item collection kept in a plain vector that tests fill directly. Count, lookup and
// paste are answered here; the rest comes from the stub base. Paste adds nothing to the vector, it
// only writes down how it was called, so a test can tell a paste request from a change of content.
class Items : public kp::ComObject<Items, kptest::PrimitiveItemsStub> {
public:
    std::vector<kp::ComPtr<SlideItem>> items;
    QStringList pasted;
    HRESULT get_Count(ULONG* c) override { *c = ULONG(items.size()); return S_OK; }
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override {
        const auto i = index.toInt32();
        // Indexes start at 0. A variant that gives no integer, a negative index and one past the
        // end all fail before the out pointer is written. On success the caller receives its own
        // reference and has to release it.
        if (!i || *i < 0 || size_t(*i) >= items.size()) return E_FAIL;
        *item = items[size_t(*i)].get();
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT Paste(VARIANT_BOOL offset, float x, float y, IKpPrimitiveItemRange** range) override {
        // The flag is a signed 16-bit VARIANT_BOOL, so true is printed as -1: a paste with offset
        // at (100, 100) is recorded as "-1@100,100". The call succeeds with a null range, so a
        // caller must not rely on getting one.
        pasted << QStringLiteral("%1@%2,%3").arg(offset).arg(x).arg(y);
        *range = nullptr;
        return S_OK;
    }
};

// The one slide of the stub lesson. Deleting and colouring leave its state alone and append to
// calls in the order they arrive, while type can be set by a test to change what the frame reads
// from get_SlideType.
class Slide : public kp::ComObject<Slide, kptest::SlideStub> {
public:
    kp::ComPtr<Items> items = Items::create();
    QString type = QStringLiteral("Normal");
    QStringList calls;
    HRESULT get_SlideType(QString* t) override { *t = type; return S_OK; }
    HRESULT Delete() override { calls << u"delete"_qs; return S_OK; }
    // Six lowercase hex digits, padded with zeros on the left: 0xFF0000 becomes "color:ff0000" and
    // 0xFF would become "color:0000ff".
    HRESULT put_SlideColor(uint32_t c) override { calls << QStringLiteral("color:%1").arg(c, 6, 16, QChar(u'0')); return S_OK; }
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override {
        *out = items.get();
        (*out)->AddRef();
        return S_OK;
    }
};

// Slide collection with a fixed answer of one slide, shown at index 0. Requests to show, paste or
// delete are recorded but never change the active slide or the count, so one test can issue many
// operations in a row without them affecting each other.
class Slides : public kp::ComObject<Slides, kptest::SlidesStub> {
public:
    kp::ComPtr<Slide> active = Slide::create();
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        *out = active.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_SlideCount(LONG* count) override { *count = 1; return S_OK; }
    HRESULT get_ShowSlideID(int32_t* id) override { *id = 0; return S_OK; }
    // The slide operations record what they were asked.
    QStringList calls;
    // Selects the road a delete takes in the frame: with 0 the active slide's own Delete is
    // called, with 1 DeleteMultiSelectSlides is.
    LONG multiSelect = 0;
    // Handed out by ToSlideRange whatever slides are asked for. While it is unset, ToSlideRange
    // gives null and E_FAIL.
    kp::ComPtr<IKpSlideRange> range;
    HRESULT get_MultiSelectMode(LONG* mode) override { *mode = multiSelect; return S_OK; }
    HRESULT DeleteMultiSelectSlides() override { calls << u"deleteSelected"_qs; return S_OK; }
    HRESULT SlideChangeShow(LONG index, IKpSlide** slide) override {
        calls << QStringLiteral("show:%1").arg(index);
        // The slide pointer is optional here, callers may pass null when they only want to change
        // the page.
        if (slide) *slide = nullptr;
        return S_OK;
    }
    HRESULT Paste(LONG index, IKpSlideRange** pasted) override {
        calls << QStringLiteral("paste:%1").arg(index);
        *pasted = nullptr;
        return S_OK;
    }
    HRESULT ToSlideRange(const KpVariant&, IKpSlideRange** out) override {
        *out = range.get();
        if (*out) (*out)->AddRef();
        return range ? S_OK : E_FAIL;
    }
};

// A range whose copy and cut are recorded by the pen that owns it.
class Range : public kp::ComObject<Range, IKpPrimitiveItemRange> {
public:
    QString owner;
    // Borrowed from the selection that made the range. It has to be set before Copy or Cut, which
    // write through it unchecked, and the list must outlive the range.
    QStringList* log = nullptr;
    // One, however many items the pen's selection holds; the tests look at who owns the range and
    // not at its size.
    HRESULT get_Count(ULONG* c) override { *c = 1; return S_OK; }
    HRESULT GetItem(const KpVariant&, IKpPrimitiveItem** i) override { *i = nullptr; return E_NOTIMPL; }
    HRESULT Group(IKpPrimitiveItem** g) override { *g = nullptr; return E_NOTIMPL; }
    HRESULT AddPrimitiveItem(VARIANT_BOOL, IKpPrimitiveItem*) override { return E_NOTIMPL; }
    HRESULT Copy(QString*) override { *log << u"copy:"_qs + owner; return S_OK; }
    HRESULT Cut(QString*) override { *log << u"cut:"_qs + owner; return S_OK; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT Clone(float, float, IKpPrimitiveItemRange** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT LockIn(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItemRange** m) override { *m = nullptr; return E_NOTIMPL; }
    HRESULT Visiable(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT ZOrder(ZOrderType) override { return E_NOTIMPL; }
    HRESULT InfiniteClone(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT PixelDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT PartDelete(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Align(int32_t) override { return E_NOTIMPL; }
    HRESULT PlayBack(VARIANT_BOOL) override { return E_NOTIMPL; }
};

// A colour object of an item property.
class ItemColor : public kp::ComObject<ItemColor, IKpColor> {
public:
    // Four different start values, so a channel that the frame leaves unwritten or swaps with
    // another shows in the recorded text. A colour fetched and put back with only red set to 255
    // would read "rgba(255,2,3,4)".
    unsigned char r = 1, g = 2, b = 3, a = 4;
    HRESULT get_Red(unsigned char* v) override { *v = r; return S_OK; }
    HRESULT put_Red(unsigned char v) override { r = v; return S_OK; }
    HRESULT get_Green(unsigned char* v) override { *v = g; return S_OK; }
    HRESULT put_Green(unsigned char v) override { g = v; return S_OK; }
    HRESULT get_Blue(unsigned char* v) override { *v = b; return S_OK; }
    HRESULT put_Blue(unsigned char v) override { b = v; return S_OK; }
    HRESULT get_Alpha(unsigned char* v) override { *v = a; return S_OK; }
    HRESULT put_Alpha(unsigned char v) override { a = v; return S_OK; }
};

// A pen selection (the fake's items) that hands out a recorded range when it
// holds items and records the item properties put on it.
class PenSelection : public kp::ComObject<PenSelection, IKpSelection, IDispatch> {
public:
    // One "id=value" entry for each property put, in call order. The entry stands for the whole
    // selection: two selected items still give one entry.
    QStringList puts;
    HRESULT GetTypeInfoCount(UINT* c) override { *c = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Serves the two late-bound accesses the style commands make: reading a colour property, which
    // yields a colour object to modify, and putting a single value, which is recorded. The
    // selected items themselves are not touched.
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, KpVariant* result, EXCEPINFO*,
                   UINT*) override {
        if (flags & DISPATCH_PROPERTYGET) {
            // Only 5003 and 5006 can be read, the ids under which the pen colour and the fill
            // colour are later put. Each read creates a new colour object that the selection does
            // not keep, so changing its channels has no effect until it is put back.
            if (id != 5003 && id != 5006) return DISP_E_MEMBERNOTFOUND;
            *result = KpVariant(static_cast<IUnknown*>(ItemColor::create().get()));
            return S_OK;
        }
        // A property put carries exactly one argument, the new value, and that is read from slot 0
        // below.
        if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        const KpVariant& v = params->rgvarg[0];
        QString text;
        kp::ComPtr<IKpColor> color;
        // An object that offers IKpColor is written out channel by channel. Any other value is
        // turned into a string, so a width of 3 is recorded as "5001=3". If the conversion fails
        // the text stays empty and the entry ends after the equals sign.
        if (v.unknown() && SUCCEEDED(v.unknown()->QueryInterface(kp::iidOf<IKpColor>(), color.putVoid()))) {
            unsigned char r, g, b, a;
            color->get_Red(&r); color->get_Green(&g); color->get_Blue(&b); color->get_Alpha(&a);
            text = QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(a);
        } else {
            KpVariant converted;
            if (SUCCEEDED(v.changeType(VT_BSTR, &converted))) text = converted.bstr();
        }
        puts << QStringLiteral("%1=%2").arg(id).arg(text);
        return S_OK;
    }
    // Holds the actual items. Tests fill inner->items directly, and the forwarding methods below
    // keep count, lookup and clearing consistent with it.
    kp::ComPtr<kptest::FakeSelection> inner = kptest::FakeSelection::create();
    QString name;
    QStringList* log = nullptr;
    HRESULT get_ShowRotateCenter(VARIANT_BOOL* s) override { return inner->get_ShowRotateCenter(s); }
    HRESULT put_ShowRotateCenter(VARIANT_BOOL s) override { return inner->put_ShowRotateCenter(s); }
    HRESULT AddPrimitiveItem(VARIANT_BOOL a, IKpPrimitiveItem* i, LONG e) override { return inner->AddPrimitiveItem(a, i, e); }
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override {
        // An empty selection has no range at all. Otherwise a new range is stamped with this pen's
        // name and log, and detach passes its only reference to the caller, so later copies and
        // cuts can be traced to the pen.
        if (inner->items.empty()) return E_FAIL;
        auto r = Range::create();
        r->owner = name;
        r->log = log;
        *range = r.detach();
        return S_OK;
    }
    HRESULT ClearItems() override { return inner->ClearItems(); }
    HRESULT IsItemInSelection(IKpPrimitiveItem* i, VARIANT_BOOL* s) override { return inner->IsItemInSelection(i, s); }
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL a, IKpPrimitiveItemRange* r) override { return inner->AddPrimitiveItemRange(a, r); }
    HRESULT Count(LONG* c) override { return inner->Count(c); }
    HRESULT GetItem(LONG index, IKpPrimitiveItem** i) override { return inner->GetItem(index, i); }
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* e, TransformType t) override {
        return inner->GetRotateCenterEffectedByTransform(e, t);
    }
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL e, TransformType t) override {
        return inner->PutRotateCenterEffectedByTransform(e, t);
    }
    HRESULT Revert(float x, float y) override { return inner->Revert(x, y); }
};

// The pens of a document (the fake's), each with a recording selection.
class Pens : public kp::ComObject<Pens, IKpModules> {
public:
    // Keeps the module and branch of each pen, whether a pen is writing, and the action pool.
    // Selections and the render property are replaced by the recording ones of this class, so
    // tests must read those here and not from inner.
    kp::ComPtr<kptest::FakeModules> inner = kptest::FakeModules::create();
    std::vector<kp::ComPtr<PenSelection>> selections;
    Pens() {
        // One recording selection for each pen of the fake, so a pen number is a valid index into
        // both lists. The selections start without a name or a log; a test that copies or cuts has
        // to set both.
        for (size_t i = 0; i < inner->pens.size(); ++i) selections.push_back(PenSelection::create());
    }
    HRESULT get_Selection(LONG pen, IKpSelection** out) override {
        // A negative pen number stands for the first pen, so -1 and 0 give the same selection.
        // Numbers past the last pen fail.
        if (pen < 0) pen = 0;
        if (size_t(pen) >= selections.size()) return E_FAIL;
        *out = selections[size_t(pen)].get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT AddModule(IKpModule* m) override { return inner->AddModule(m); }
    HRESULT ProcessSwitchModule(ULONG m, ULONG b, const KpVariant& p, LONG pen) override { return inner->ProcessSwitchModule(m, b, p, pen); }
    HRESULT FindModules(ULONG m, VARIANT_BOOL c, IKpModule** o) override { return inner->FindModules(m, c, o); }
    HRESULT GetModuleRenderProperty(IKpModule* m, IKpRenderProperty** p) override { return inner->GetModuleRenderProperty(m, p); }
    HRESULT AddDrawItem(IKpPrimitiveItem* i) override { return inner->AddDrawItem(i); }
    HRESULT RemoveDrawItem(IKpPrimitiveItem* i) override { return inner->RemoveDrawItem(i); }
    // One property object shared by all pens: the pen number passed to GetPenRenderProperty is
    // ignored. A width or colour set through it is what the tests read back. SetPenRenderProperty
    // goes to the inner fake and does not alter this object.
    kp::ComPtr<CKpRenderProperty> property = CKpRenderProperty::create();
    QStringList calls;
    HRESULT GetPenRenderProperty(LONG, IKpRenderProperty** p) override {
        *p = property.get();
        (*p)->AddRef();
        return S_OK;
    }
    HRESULT GetPenModuleID(LONG pen, ULONG* m, ULONG* b) override { return inner->GetPenModuleID(pen, m, b); }
    HRESULT GetDevicePenCount(int32_t* c) override { return inner->GetDevicePenCount(c); }
    HRESULT Switch2PreCommand(LONG pen, PreCommandType t, const KpVariant& p) override {
        // Recorded before forwarding, as pen and command type: a return to the last tool for pen
        // -1 with type 0 becomes "previous:-1:0".
        calls << QStringLiteral("previous:%1:%2").arg(pen).arg(int(t));
        return inner->Switch2PreCommand(pen, t, p);
    }
    HRESULT GetPenModulePreviewBitmap(int32_t w, int32_t h, ULONG m, ULONG b, IKpRenderProperty* p, QImage* i) override {
        return inner->GetPenModulePreviewBitmap(w, h, m, b, p, i);
    }
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem* i) override { return inner->ModuleEditPrimitiveItem(i); }
    HRESULT SetPenCursor(LONG pen, intptr_t c) override { return inner->SetPenCursor(pen, c); }
    HRESULT GetActionPool(IKpActionPool** p) override { return inner->GetActionPool(p); }
    HRESULT IsWriting(VARIANT_BOOL* w) override { return inner->IsWriting(w); }
    HRESULT SetPensSame(VARIANT_BOOL s) override { return inner->SetPensSame(s); }
    HRESULT SetPenRenderProperty(LONG pen, IKpRenderProperty* p) override { return inner->SetPenRenderProperty(pen, p); }
    HRESULT SetDeviceType(int32_t t) override { return inner->SetDeviceType(t); }
};

// The document a board pen writes on, with its pens and its active slide.
class Lesson : public kp::ComObject<Lesson, kptest::PresentationStub> {
public:
    // Created with the lesson, so tests can prepare pens, selections and slides before the frame
    // first asks for them. Two lessons share nothing, which lets a test tell the main document
    // from the aid presentation.
    kp::ComPtr<Pens> modules = Pens::create();
    kp::ComPtr<Slides> slides = Slides::create();
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_Slides(IKpSlides** out) override {
        *out = slides.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT FileClose() override { return S_OK; }
    // Empty names and a zero id: the lesson is tied to no file on disk.
    HRESULT get_PathName(QString* p) override { *p = QString(); return S_OK; }
    HRESULT get_NetID(uint64_t* id) override { *id = 0; return S_OK; }
    HRESULT get_Path(QString* p) override { *p = QString(); return S_OK; }
};

// Base of the dispatch tests. recordFamilies swaps the frame's handlers for ones that write into
// m_reached, so a test sees where a command arrives without its effects. Tests that skip it run
// the real handlers against the recording lesson. m_reached is not emptied by itself: tests that
// loop over cases clear it before each command.
class CommandDispatch : public kptest::FrameFixture {
protected:
    // Every family of the frame's registry but the given ones records "Family:id".
    void recordFamilies(CKpMFCMainFrame& frame, std::initializer_list<F> except = {}) {
        // Starts at 1, so the family with value 0 gets no handler, and ends at RecentFile. A
        // family added behind RecentFile would keep its real handler here and its commands would
        // be missing from m_reached.
        for (int f = 1; f <= int(F::RecentFile); ++f) {
            // A family named in except keeps its real handler, so its commands do their work and
            // leave no entry.
            if (std::find(except.begin(), except.end(), F(f)) != except.end()) continue;
            // The family number is captured by value because the loop variable changes and is gone
            // by the time a command runs. Setting a family again replaces its handler, so a test
            // may still install its own afterwards.
            frame.commandHandlers().set(F(f), [this, f](CKpMFCMainFrame&, int32_t id) {
                m_reached << QStringLiteral("%1:%2").arg(commandFamilyName(F(f))).arg(id);
            });
        }
    }
    Lesson* openLesson(CKpMFCMainFrame* frame) {
        m_lesson = Lesson::create();
        // Adding returns a position, and a negative one means the frame refused the document. The
        // returned pointer is borrowed: m_lesson holds the reference, and a second call on the
        // same fixture lets go of the first lesson there.
        EXPECT_GE(frame->addDocument(m_lesson.get()), 0);
        return m_lesson.get();
    }
    void putOnClipboard(const QMap<QString, QByteArray>& formats) {
        // Not deleted here because setMimeData takes ownership. The map keys are the format names
        // the paste code looks up, and one call can offer several formats at once.
        auto* data = new QMimeData;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it) data->setData(it.key(), it.value());
        QGuiApplication::clipboard()->setMimeData(data);
    }
    QStringList m_reached;
    kp::ComPtr<Lesson> m_lesson;
};

TEST_F(CommandDispatch, EachIdReachesTheFamilyOfItsFirstRow) {
    CKpMFCMainFrame* frame = makeFrame();
    openLesson(frame);
    // These three keep their own handlers. The cloud and no-effect rows can then show that a
    // command is taken while nothing is recorded.
    recordFamilies(*frame, {F::PluginCommand, F::Cloud, F::NoEffect});
    // Each row gives the id, the family the lookup must return and whether the frame reports the
    // command as taken. Several rows sit on the edge of a block: 57373 is still a plug-in button
    // while 57374 belongs to no family. Taken does not mean that something happens: the NoEffect
    // ids report true as well.
    const struct {
        int32_t id;
        F family;
        bool handled;
    } cases[] = {
        {37148, F::TextKeyboard, true}, // inside the text block, but its own row comes first
        {37147, F::Text, true},          {37197, F::Text, true},
        {38441, F::CustomizeUI, true},   {38437, F::UserManager, true}, {38440, F::Pane, true},
        {35303, F::System, true},        {35334, F::UIState, true},     {35353, F::File, true},
        {35401, F::File, true},          {35516, F::UndoRedo, true},    {37008, F::BrushPen, true},
        {37028, F::DefaultPen, true},    {37371, F::ItemTool, true},    {36931, F::ItemDelete, true},
        {36505, F::Slide, true},         {36304, F::SlideNew, true},    {37560, F::RenderProperty, true},
        {12045, F::Popup, true},         {43802, F::PluginButton, true}, {57373, F::PluginButton, true},
        {43138, F::TrayMouseMode, true}, {35602, F::RecentFile, true},  {43045, F::Visualizer, true},
        {40122, F::MathExpression, true}, {40777, F::ChemExpression, true},
        // Handled without any effect.
        {38929, F::NoEffect, true},      {39128, F::NoEffect, true},    {39129, F::NoEffect, true},
        {39228, F::NoEffect, true},      {36947, F::NoEffect, true},    {37006, F::NoEffect, true},
        {43174, F::Cloud, true},         {43198, F::Cloud, true},
        // Not handled.
        {14001, F::None, false},         {35299, F::None, false},       {57374, F::None, false},
        {65535, F::None, false},         {0, F::None, false},           {-1, F::None, false},
    };
    for (const auto& c : cases) {
        m_reached.clear();
        m_events->plugin.clear();
        EXPECT_EQ(commandFamilyOf(c.id), c.family) << c.id;
        EXPECT_EQ(frame->OnFrameCommand(c.id), c.handled) << c.id;
        // Families with a recording handler must leave exactly one entry. For the others the list
        // has to be empty, so an id that strays into a wrong handler fails the row even if its
        // return value is right.
        const bool recorded = c.family != F::None && c.family != F::NoEffect && c.family != F::Cloud;
        EXPECT_EQ(m_reached, recorded ? QStringList{QStringLiteral("%1:%2").arg(commandFamilyName(c.family)).arg(c.id)}
                                      : QStringList{})
            << c.id;
        EXPECT_TRUE(m_events->plugin.isEmpty()) << c.id << "sends nothing to the plug-ins";
    }
}

TEST_F(CommandDispatch, SubjectBlocksSendTheirPluginTexts) {
    CKpMFCMainFrame* frame = makeFrame();
    // The id and the text after "plugin:1:". Most of these ids send the plug-in's name, a dot and
    // the command name; the handwriting command of the music block sends its bare name. No
    // document is opened for this test.
    const struct {
        int32_t id;
        const char* text; // null: nothing is sent
    } cases[] = {
        {40224, "PhysicsPlugIn.ID_PHYS_LEVER"},
        {39725, "MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"}, // one of the four renames
        {39739, "MathematicsPlugIn.ID_MATH_2D_NormalHexagon"},
        {42428, "ID_MUSIC_JIANPU_HANDWRITING"}, // the music block's handwriting command: a tool, by its bare name
        {43174, nullptr}, // cloud block outside 43169..43173
    };
    for (const auto& c : cases) {
        m_events->plugin.clear();
        EXPECT_TRUE(frame->OnFrameCommand(c.id)) << c.id;
        // The whole list is compared, so a text sent twice fails as well as a wrong one. A null
        // text stands for an empty list, and the command must still be reported as taken.
        EXPECT_EQ(m_events->plugin, c.text ? QStringList{u"plugin:1:"_qs + QString::fromLatin1(c.text)} : QStringList{})
            << c.id;
    }
    // A plug-in block id without a name sends nothing.
    int32_t unnamed = 39720;
    QString name;
    while (GetCommandNameTable().GetKey(unnamed, &name)) ++unnamed;
    m_events->plugin.clear();
    EXPECT_TRUE(frame->OnFrameCommand(unnamed));
    EXPECT_TRUE(m_events->plugin.isEmpty());
}

TEST_F(CommandDispatch, PenCommandsWithoutADocumentAreTakenAndDoNothing) {
    // Every family records, so an empty m_reached shows that these pen commands are stopped before
    // their handler. They still return true: a missing document is no reason to report the command
    // as unknown.
    CKpMFCMainFrame frame; // never created: no document
    recordFamilies(frame);
    for (int32_t id : {37008, 37028, 37048, 37068, 37088, 37118}) EXPECT_TRUE(frame.OnFrameCommand(id)) << id;
    EXPECT_TRUE(m_reached.isEmpty());
    EXPECT_TRUE(frame.OnFrameCommand(37108)); // the bamboo pen needs no document here
    EXPECT_EQ(m_reached, QStringList{u"BambooPen:37108"_qs});
}

TEST_F(CommandDispatch, LanguageItemsChangeTheLanguageAfterTheClick) {
    CKpMFCMainFrame* frame = makeFrame();
    const uint16_t before = languageManager().GetLangID();
    // Picks a language that differs from the current one, otherwise the final check would hold
    // without any change. Starting from 1033 the test switches to 1036, starting from 1036 it
    // switches to 1033.
    const uint16_t wanted = before == 1036 ? 1033 : 1036;
    const int32_t command = languageManager().GetLangCommandID(wanted);
    // Stops here if the wanted language has no menu command, before anything has been changed that
    // would need to be put back.
    ASSERT_GE(command, 43501);
    EXPECT_TRUE(frame->OnFrameCommand(command));
    EXPECT_EQ(languageManager().GetLangID(), before) << "not yet: the change is posted";
    // The posted change runs only when the event loop turns. The old language right after the
    // click and the new one after these rounds together show that the switch does not happen
    // inside the command.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(languageManager().GetLangID(), wanted);
    // The language manager is reached without the frame and keeps its state, so the language found
    // at the start is restored for whatever runs next.
    languageManager().setCurrentLanguage(before);
}

TEST_F(CommandDispatch, TheGateRefusesWhatAWritingPenMustNotInterrupt) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    // All families record, including plug-in and item commands, so each id that passes the gate
    // leaves exactly one entry whatever its kind.
    recordFamilies(*frame);
    // Four conditions and the expected answer. Follow 36505 through the rows: it is refused while
    // a pen writes, while the main interface is off and when the builder disables it, but playback
    // lets it through in the first two of these situations. The tool rows show that a writing pen
    // blocks by command: 37070 passes and 37050 does not.
    const struct {
        const char* name;
        bool writing, playback, mainUI, disabled;
        int32_t id;
        bool passes;
    } cases[] = {
        {"writing: select tool", true, false, true, false, 37371, true},
        {"writing: next slide", true, false, true, false, 36505, false},
        {"writing: plug-in command", true, false, true, false, 41000, true},
        {"writing: pixel eraser", true, false, true, false, 36929, true},
        {"writing: highlighter", true, false, true, false, 37070, true},
        {"writing: laser", true, false, true, false, 37050, false},
        {"playback: next slide while writing", true, true, true, false, 36505, true},
        {"playback: main interface off", false, true, false, false, 36505, true},
        {"main interface off", false, false, false, false, 36505, false},
        {"main interface off: screen keyboard", false, false, false, false, 37929, true},
        {"disabled by the builder", false, false, true, true, 36505, false},
        {"idle", false, false, true, false, 36505, true},
    };
    for (const auto& c : cases) {
        // All four conditions are set anew for each row, so no row inherits the state of the one
        // before.
        lesson->modules->inner->writing = c.writing;
        frame->setPlaybackMode(c.playback);
        m_builder->mainUIEnabled = c.mainUI;
        m_builder->Enable(c.id, !c.disabled);
        // The gate is asked directly, and then the command is sent down the whole road. Both must
        // agree, otherwise a button could look usable while its command is dropped, or the
        // reverse.
        EXPECT_EQ(frame->IsCommandAllowed(c.id), c.passes) << c.name;
        m_reached.clear();
        frame->OnFrameCommand(c.id);
        EXPECT_EQ(m_reached.size(), c.passes ? 1 : 0) << c.name;
        m_builder->Enable(c.id, true);
    }
}

TEST_F(CommandDispatch, QuickCopyAndCutTakeTheFirstPenWithASelection) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    recordFamilies(*frame);
    QStringList log;
    // Pens 1 and 2 both hold items: only pen 1's are copied.
    for (int pen : {0, 1, 2}) {
        PenSelection* s = lesson->modules->selections[size_t(pen)].get();
        s->name = QString::number(pen);
        // All three pens write into one list, so an entry from pen 2 next to pen 1's would be
        // seen. Pen 0 stays empty, which makes the search pass over a pen before it finds the
        // selection.
        s->log = &log;
        if (pen > 0) s->inner->items.emplace_back(SlideItem::make(uint64_t(pen)).get());
    }
    // The focus area decides what a quick command means. On the canvas and the main toolbar it
    // takes the selected items. On the thumbnails it becomes the slide command, 36506 for copy and
    // 36507 for cut, even though pens hold items. With "NULL" it is taken and nothing is copied.
    const struct {
        const char* focus;
        int32_t id;
        QStringList log, reached;
    } cases[] = {
        {"CanvasWindow", ID_QUICK_COPY, {"copy:1"}, {}},
        {"MainToolbar", ID_QUICK_CUT, {"cut:1"}, {}},
        {"ThumbNail", ID_QUICK_COPY, {}, {"Slide:36506"}},
        {"ThumbNail", ID_QUICK_CUT, {}, {"Slide:36507"}},
        {"NULL", ID_QUICK_COPY, {}, {}},
    };
    for (const auto& c : cases) {
        frame->setFocusArea(QString::fromLatin1(c.focus));
        log.clear();
        m_reached.clear();
        EXPECT_TRUE(frame->OnFrameCommand(c.id)) << c.focus << c.id;
        EXPECT_EQ(log, c.log) << c.focus << c.id;
        EXPECT_EQ(m_reached, c.reached) << c.focus << c.id;
    }
    // No pen holds anything: the slide is copied.
    for (auto& pen : lesson->modules->selections) pen->inner->items.clear();
    frame->setFocusArea(u"CanvasWindow"_qs);
    m_reached.clear();
    EXPECT_TRUE(frame->OnFrameCommand(ID_QUICK_COPY));
    EXPECT_EQ(m_reached, QStringList{u"Slide:36506"_qs});
}

TEST_F(CommandDispatch, QuickPastePrefersItemsAndRefusesBadItemData) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    recordFamilies(*frame);
    // Well-formed data whose root element has the same name as the clipboard format. The rows with
    // another root or with broken XML are compared against this one.
    const QByteArray items = "<KpSelectionItemRange><KpStroke/></KpSelectionItemRange>";
    const QByteArray slide = "<KpSlide/>";
    // pasted counts the paste calls on the active slide's items, reached lists the slide commands.
    // The item format decides by its presence: the row with broken item data also offers a good
    // slide, and still neither is pasted. The large row carries 65 * 1024 * 1024 = 68157440 bytes
    // and is refused too.
    const struct {
        const char* name;
        QMap<QString, QByteArray> clipboard;
        int pasted;
        QStringList reached;
    } cases[] = {
        {"both formats: the items", {{"KpSelectionItemRange", items}, {"KpSlide", slide}}, 1, {}},
        {"a slide only", {{"KpSlide", slide}}, 0, {"Slide:36508"}},
        {"item data that is no XML", {{"KpSelectionItemRange", "not <xml"}, {"KpSlide", slide}}, 0, {}},
        {"item data of another root", {{"KpSelectionItemRange", "<Other/>"}}, 0, {}},
        {"huge item data", {{"KpSelectionItemRange", QByteArray(65 * 1024 * 1024, 'x')}}, 0, {}},
        {"plain text", {{"text/plain", "hello"}}, 0, {}},
    };
    for (const auto& c : cases) {
        putOnClipboard(c.clipboard);
        lesson->slides->active->items->pasted.clear();
        m_reached.clear();
        EXPECT_TRUE(frame->OnFrameCommand(ID_QUICK_PASTE)) << c.name;
        EXPECT_EQ(lesson->slides->active->items->pasted.size(), c.pasted) << c.name;
        // Items go to the fixed point (100, 100) with the offset flag true, which the stub prints
        // as -1.
        if (c.pasted) EXPECT_EQ(lesson->slides->active->items->pasted.first(), u"-1@100,100") << c.name;
        EXPECT_EQ(m_reached, c.reached) << c.name;
    }
    // The clipboard belongs to the application and not to the frame, so its content would
    // otherwise stay for the tests that follow.
    QGuiApplication::clipboard()->clear();
}

TEST_F(CommandDispatch, QuickSelectAllSelectsEveryItemForTheFirstPen) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    // Three items on the slide with ids that can be recognised, and below a foreign item 99 in the
    // selection of the fourth pen. After the command that pen must be empty and the first pen must
    // hold exactly the slide's three items.
    for (uint64_t id : {11u, 12u, 13u}) lesson->slides->active->items->items.push_back(SlideItem::make(id));
    lesson->modules->selections[3]->inner->items.emplace_back(SlideItem::make(99).get());
    EXPECT_TRUE(frame->OnFrameCommand(ID_QUICK_SELECT_ALL));
    EXPECT_TRUE(lesson->modules->selections[3]->inner->items.empty()) << "every pen's selection emptied first";
    // Ends the test on a wrong size, because the first element is read right after this. Its id 11
    // shows that the selection keeps the slide's order.
    ASSERT_EQ(lesson->modules->selections[0]->inner->items.size(), 3u);
    uint64_t first = 0;
    lesson->modules->selections[0]->inner->items[0]->get_NetID(&first);
    EXPECT_EQ(first, 11u);
    // Without a document's modules the quick commands are still taken.
    CKpMFCMainFrame bare;
    // The loop relies on the quick command ids being consecutive from copy to previous eraser. A
    // true result means the command is finished at this stage; for the two ids checked after the
    // loop the pre-handler returns false and leaves them to the ordinary road.
    for (int32_t id = ID_QUICK_COPY; id <= ID_QUICK_PREVIOUS_ERASER; ++id) EXPECT_TRUE(bare.PreprocessCommand(id)) << id;
    EXPECT_FALSE(bare.PreprocessCommand(42681));
    EXPECT_FALSE(bare.PreprocessCommand(42692));
}

} // namespace

namespace {

TEST_F(CommandDispatch, IdleUpdateEnablesPagingAndUndoAndChecksTheActiveTool) {
    CKpMFCMainFrame* frame = makeFrame();
    // Actions are looked up by command id and belong to the frame. The test reads their enabled
    // and checked state, which idleUpdate sets from the document; changing the document alone is
    // not expected to update them.
    QAction* previous = frame->commandAction(36504);
    QAction* next = frame->commandAction(36505);
    QAction* undo = frame->commandAction(35516);
    ASSERT_TRUE(previous && next && undo);
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    frame->idleUpdate();
    EXPECT_FALSE(previous->isEnabled()) << "the first slide";
    EXPECT_FALSE(next->isEnabled()) << "and the last";
    // The expected state is read from the document instead of being fixed, because this test uses
    // the presentation that came with the frame and not the recording lesson.
    VARIANT_BOOL canUndo = VARIANT_FALSE;
    frame->currentPresentation()->IsUndoCommand(&canUndo);
    EXPECT_EQ(undo->isEnabled(), canUndo != VARIANT_FALSE) << "undo follows the lesson";
    ASSERT_EQ(slides->AddSlide(-1, u"Normal"_qs, 0xFFFFFFFFu, QString(), nullptr), S_OK);
    // Shows the first of the two slides explicitly, so the check does not depend on which one
    // adding left on screen. At index 0 only next is available, at index 1 only previous.
    slides->SlideChangeShow(0, nullptr);
    frame->idleUpdate();
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    slides->SlideChangeShow(1, nullptr);
    frame->idleUpdate();
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    // The pen tool of the active pen is checked, the one before is not.
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(frame->currentPresentation()->get_Modules(modules.put()), S_OK);
    // Module 6 marks command 37371 and module 1 marks 37028. Going from one to the other checks
    // that the idle pass also clears the old mark and does not merely add the new one.
    modules->ProcessSwitchModule(6, 0, KpVariant(QString()), -1);
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(37371)->isChecked());
    EXPECT_FALSE(frame->commandAction(37028)->isChecked());
    modules->ProcessSwitchModule(1, 0, KpVariant(QString()), -1);
    frame->idleUpdate();
    EXPECT_FALSE(frame->commandAction(37371)->isChecked());
    EXPECT_TRUE(frame->commandAction(37028)->isChecked());

    // The erasers: the bars' eraser button of the kind in use is marked, the other is not.
    for (const auto& [eraser, other] : {std::pair{36926, 36929}, std::pair{36929, 36926}}) {
        // Sent through the action itself, as a click on the button would. Both orders are tried,
        // so in the second round the mark has to move away from the eraser set in the first.
        frame->commandAction(eraser)->trigger();
        frame->idleUpdate();
        EXPECT_TRUE(frame->commandAction(eraser)->isChecked()) << eraser << " is not marked as the tool in use";
        EXPECT_FALSE(frame->commandAction(other)->isChecked()) << other;
        EXPECT_FALSE(frame->commandAction(37028)->isChecked());
    }

    // Module, branch and the exact command list, order included. One tool can mark several
    // commands: eraser branch 244 gives 12006 and 36926, branch 245 gives 12006 and 36929, and
    // branch 0 gives 12006 alone. An empty list means that no command is marked for the tool.
    const struct { ULONG module, branch; QList<int32_t> commands; } tools[] = {
        {9, 0, {37148}}, {9, 2, {37949}}, {16, 2, {36523}}, {16, 9, {}}, {30, 0, {12313, 37644}}, {26, 0, {}},
        {7, 244, {12006, 36926}}, {7, 245, {12006, 36929}}, {7, 0, {12006}},
    };
    for (const auto& t : tools)
        EXPECT_EQ(CKpMFCMainFrame::toolCommandsOfModule(t.module, t.branch), t.commands) << t.module << "/" << t.branch;
}

// Once the idle pass has set every command's state, a second pass changes no
// action: a change would ask the loop for another pass, and a command greyed
// for want of a handler but enabled again by its update kept the program
// busy on one core while nobody touched it.
TEST_F(CommandDispatch, ASecondIdlePassChangesNoAction) {
    CKpMFCMainFrame* frame = makeFrame();
    // Brings all actions to their settled state first. The watchers are connected only after it,
    // so the many changes of this pass are not counted.
    frame->idleUpdate();
    QStringList changed;
    std::vector<QMetaObject::Connection> watches;
    for (QAction* a : frame->window()->findChildren<QAction*>())
        watches.push_back(QObject::connect(a, &QAction::changed, [a, &changed] {
            // Notes the command id and its new state, for example "36505+" for enabled. A failure
            // then names the commands that flip, and an id listed with both signs was switched
            // back and forth within one pass.
            changed << QString::number(a->data().toInt()) + (a->isEnabled() ? "+" : "-");
        }));
    frame->idleUpdate();
    // The watchers write into a local list through a reference, so they are removed before the
    // list goes away, while the actions live on with the window.
    for (const auto& w : watches) QObject::disconnect(w);
    EXPECT_TRUE(changed.isEmpty()) << changed.join(' ').toStdString();
    // A greyed command without a handler stays greyed.
    int greyed = 0;
    for (QAction* a : frame->window()->findChildren<QAction*>())
        if (a->property("kpNotAvailable").toBool()) {
            ++greyed;
            EXPECT_FALSE(a->isEnabled()) << a->data().toInt();
        }
    // Without this the loop above would pass even if no action carried the property.
    EXPECT_GT(greyed, 0) << "the frame has commands without a handler";
}

} // namespace

namespace {

TEST_F(CommandDispatch, BoardKeysRunDeviceOnlyCommandsFirst) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    recordFamilies(*frame);
    const QPoint pen(200, 200);
    // Without a current user the width keys are no device-only command.
    EXPECT_FALSE(frame->ExecuteCommandWithArguments(37561, QString(), 5, pen));
    // The width keys take their values from the current user, so a user is added, looked up again
    // by name and switched to before the same keys are tried once more.
    ASSERT_EQ(m_builder->AddUser(new KpConfigUser(u"Teacher"_qs, m_builder->usersFolder)), 1);
    KpConfigUser* user = m_builder->FindUser(u"Teacher"_qs);
    ASSERT_TRUE(user);
    // The stored widths are cut to whole numbers: 12.7 gives 12. The values 0 and 0.4 both come to
    // 0, which is no usable width, and the keys then set 2 and 5 instead.
    user->widthThin = 0.f;
    user->widthMiddle = 0.4f;
    user->widthThick = 12.7f;
    m_builder->SwitchUser(user);
    ASSERT_EQ(m_builder->currentUser(), user);
    // The three keys for thin, middle and thick with the width each has to leave on the pen.
    const struct { int32_t id; float width; } widths[] = {{37560, 2.f}, {37561, 5.f}, {37562, 12.f}};
    for (const auto& w : widths) {
        lesson->modules->calls.clear();
        m_reached.clear();
        EXPECT_TRUE(frame->ExecuteCommandAt(w.id, QString(), 5, pen)) << w.id;
        float width = 0;
        lesson->modules->property->GetWidth(&width);
        EXPECT_EQ(width, w.width) << w.id;
        EXPECT_EQ(lesson->modules->calls, QStringList{u"previous:-1:0"_qs}) << w.id << ": back to the last stroke tool";
        // The device road finishes the key itself. An entry here would mean that the ordinary
        // render property handler ran as well and the width was applied twice.
        EXPECT_TRUE(m_reached.isEmpty()) << w.id;
    }
    // Another kind of source: the ordinary command road.
    m_reached.clear();
    // The same id as before, but with source kind 0 in place of 5. It now arrives at the render
    // property handler, so the source alone separates the two roads.
    EXPECT_TRUE(frame->ExecuteCommandAt(37561, QString(), 0, pen));
    EXPECT_EQ(m_reached, QStringList{u"RenderProperty:37561"_qs});
    // A quick command taken by the pre-handler, and a refused one, report false.
    frame->setFocusArea(u"NULL"_qs);
    // OnFrameCommand reports this same quick command as taken, while the board key road returns
    // false for it. A caller must not read false as an unknown command.
    EXPECT_FALSE(frame->ExecuteCommandAt(ID_QUICK_COPY, QString(), 5, pen));
    lesson->modules->inner->writing = true;
    m_reached.clear();
    // The writing gate also holds for keys on the board: paging is refused and its handler is not
    // reached. The flag is cleared afterwards so the checks below are not gated.
    EXPECT_FALSE(frame->ExecuteCommandAt(36505, QString(), 5, pen));
    EXPECT_TRUE(m_reached.isEmpty());
    lesson->modules->inner->writing = false;

    // The spotlight key of the second board outside tray mode does nothing and is taken.
    m_events->plugin.clear();
    // The last argument tells which board the key belongs to. In these tests 2, 3 and -1 act as
    // the second board, 0 and 1 as the main one, where the spotlight text goes to the plug-ins.
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37932, QString(), 5, pen, 2));
    EXPECT_TRUE(m_events->plugin.isEmpty());
    EXPECT_FALSE(frame->secondBoardCommand());
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37932, QString(), 5, pen, 1));
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_SPOTLIGHT"_qs});
    // A key of the second board keeps its flag while its command runs, and
    // only then: the next command of the main board is not the second board's.
    m_reached.clear();
    bool flagWhileRunning = false;
    // Replaces the recording handler of the slide family with one that reads the flag in the
    // middle of the command. Checked only afterwards, a flag that was never set would look the
    // same as one that was set and cleared again.
    frame->commandHandlers().set(F::Slide, [&](CKpMFCMainFrame& running, int32_t id) {
        flagWhileRunning = running.secondBoardCommand();
        m_reached << QStringLiteral("Slide:%1").arg(id);
    });
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(36505, QString(), 5, pen, 3));
    EXPECT_EQ(m_reached, QStringList{u"Slide:36505"_qs});
    EXPECT_TRUE(flagWhileRunning);
    EXPECT_FALSE(frame->secondBoardCommand());
}

} // namespace

namespace {

// The second board's width pop-up: the choice becomes the user's width and
// goes to the aid presentation's pen, or to its selected items; the second
// board's spotlight in tray mode lights the aid presentation.
TEST_F(CommandDispatch, SecondBoardPopupsAndSpotlightServeTheAidPresentation) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    // A second lesson with its own pens and slides, registered as the aid presentation. Widths and
    // selections of the two can then be compared separately.
    auto aid = Lesson::create();
    ASSERT_EQ(m_object->SetAidPresentation(aid.get()), S_OK);
    ASSERT_EQ(m_builder->AddUser(new KpConfigUser(u"Teacher"_qs, m_builder->usersFolder)), 1);
    KpConfigUser* user = m_builder->FindUser(u"Teacher"_qs);
    ASSERT_TRUE(user);
    // Entry 37560 then stands for width 3, and entry 37562 for 12 after the fraction of 12.7 is
    // cut.
    user->widthThin = 3.f;
    user->widthThick = 12.7f;
    m_builder->SwitchUser(user);
    // Reads the one property object that all pens of a lesson share, so the value stands for the
    // pen of that lesson.
    auto width = [](Lesson* l) {
        float w = 0;
        l->modules->property->GetWidth(&w);
        return w;
    };
    QAction* widths = frame->commandAction(37553);
    ASSERT_TRUE(widths && widths->menu());
    int32_t chosen = 37562;
    QList<QPoint> shownAt;
    // Takes the place of the user in front of the pop-up: it checks that the toolbar's own width
    // menu is shown, notes where, and answers with the command in chosen. That variable is
    // captured by reference, so later steps change the answer without installing a new script.
    kptest::scriptedQuestions(*frame).popupEntry = [&](QMenu* popup, QPoint at) {
        EXPECT_EQ(popup, widths->menu());
        shownAt << at;
        return chosen;
    };
    const QPoint pen(300, 220);
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37569, QString(), 5, pen, 3));
    EXPECT_EQ(shownAt, QList<QPoint>{pen}) << "the pop-up at the pen";
    EXPECT_FALSE(frame->secondBoardCommand());
    // The choice is stored with the user as well as on the pens, already as a whole number.
    EXPECT_EQ(user->penWidth, 12.f);
    EXPECT_EQ(width(aid.get()), 12.f);
    EXPECT_EQ(width(lesson), 12.f) << "no aid selection: the frame's own pen too";

    // With items selected on the second board they take the width; the pens stay.
    aid->modules->selections[0]->inner->items.emplace_back(SlideItem::make(7).get());
    chosen = 37560;
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37569, QString(), 5, pen, -1));
    // Thin is 3, put as property 5001 on the aid selection. The user's width follows to 3, but
    // both pens stay at the 12 of the step before, because selected items take the width in place
    // of the pens.
    EXPECT_EQ(aid->modules->selections[0]->puts, QStringList{u"5001=3"_qs});
    EXPECT_EQ(user->penWidth, 3.f);
    EXPECT_EQ(width(aid.get()), 12.f);
    EXPECT_EQ(width(lesson), 12.f);

    // No choice: taken, nothing changes.
    chosen = 0;
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37569, QString(), 5, pen, 3));
    EXPECT_EQ(user->penWidth, 3.f);
    EXPECT_EQ(aid->modules->selections[0]->puts.size(), 1);

    // The spotlight: the second board's key in tray mode with two boards.
    auto application = kptest::FakeApplication::create();
    // This switch makes the program one with two boards. It is not enough by itself: the first
    // spotlight key below still does nothing, and only with tray mode on as well does the second
    // board's key light the aid presentation.
    application->switches.insert(u"BO_Twinpane"_qs, u"1"_qs);
    m_object->put_Application(application.get());
    m_events->plugin.clear();
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37932, QString(), 5, pen, 2));
    EXPECT_TRUE(m_events->switched.isEmpty()) << "not in tray mode";
    frame->setTrayMode(true);
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37932, QString(), 5, pen, 2));
    EXPECT_EQ(m_events->switched, QStringList{u"switch:0:ID_TOOL_SPOTLIGHT"_qs});
    EXPECT_TRUE(m_events->plugin.isEmpty());
    EXPECT_TRUE(frame->ExecuteDeviceCommandEx(37932, QString(), 5, pen, 0));
    // Still in tray mode, a key with board 0 goes to the plug-ins as usual. The count of switch
    // events stays at one, so the two roads do not mix.
    EXPECT_EQ(m_events->plugin, QStringList{u"plugin:1:ID_TOOL_SPOTLIGHT"_qs});
    EXPECT_EQ(m_events->switched.size(), 1);
    EXPECT_FALSE(frame->secondBoardCommand());
    // Tray mode is left and the application detached before the local application object goes out
    // of scope.
    frame->setTrayMode(false);
    m_object->put_Application(nullptr);
}

TEST_F(CommandDispatch, StyleGoesToThePenAndToSelectedItems) {
    CKpMFCMainFrame bare;
    // Colours passed to and from the frame keep red in the lowest byte, so 255 is 0x0000FF, pure
    // red.
    EXPECT_EQ(bare.GetPenColor(), 255u) << "red without a document";
    bare.SetPenColor(0xFF0000); // nothing to change, nothing breaks

    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    IKpRenderProperty* pen = lesson->modules->property.get();
    PenSelection* selection = lesson->modules->selections[0].get();
    // The render property stores alpha, red, green and blue from the highest byte down, the
    // reverse colour order of the frame's own values. The checks below therefore compare the same
    // colour in two notations.
    auto penColor = [&] { ULONG c = 0; pen->GetDrawColor(&c); return c; };
    auto penWidth = [&] { float w = 0; pen->GetWidth(&w); return w; };

    // Nothing selected: only the pen.
    frame->SetPenWidth(8);
    EXPECT_EQ(penWidth(), 8.f);
    // Blue sits in the third byte here. On the pen it moves to the lowest byte and gets full
    // alpha: 0x00FF0000 becomes 0xFF0000FF, and GetPenColor turns it back into 0x00FF0000.
    frame->SetPenColor(0x00FF0000); // RGB(0, 0, 255)
    EXPECT_EQ(penColor(), 0xFF0000FFu);
    EXPECT_EQ(frame->GetPenColor(), 0x00FF0000u);
    EXPECT_TRUE(selection->puts.isEmpty());

    // Two items selected: the pen and the items; the width goes to the items only.
    selection->inner->items.emplace_back(SlideItem::make(1).get());
    selection->inner->items.emplace_back(SlideItem::make(2).get());
    frame->SetPenColor(0x0000FF00); // RGB(0, 255, 0)
    EXPECT_EQ(penColor(), 0xFF00FF00u);
    frame->SetPenWidth(3);
    EXPECT_EQ(penWidth(), 8.f) << "the pen keeps its width while items are selected";
    // The pen stores opacity, so 55 becomes 255 - 55 = 200. The selected items receive the
    // transparency unchanged, which is why the list below holds "5004=55".
    frame->SetPenTransparency(55);
    int32_t opacity = 0;
    pen->GetDrawColorTransparency(&opacity);
    EXPECT_EQ(opacity, 200);
    frame->SetFillTransparency(55);
    frame->SetFillColor(0x000000FF);
    frame->SetPenTexture(u"/pictures/chalk.png"_qs);
    // Entries appear in the order of the calls, and the width 8 is absent because nothing was
    // selected then. The colours end in alpha 255 although the colour object read from the
    // selection starts at 4, so the frame has to write all four channels before putting it back.
    EXPECT_EQ(selection->puts, (QStringList{u"5003=rgba(0,255,0,255)"_qs, u"5001=3"_qs, u"5004=55"_qs, u"5007=55"_qs,
                                            u"5006=rgba(255,0,0,255)"_qs, u"5008=/pictures/chalk.png"_qs}));
}

} // namespace

namespace {

TEST_F(CommandDispatch, InsertPictureGivesThePensThePictureToolWithTheChosenFile) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    // An empty answer stands for a cancelled dialog. The script reads the variable when the dialog
    // is asked for, so setting it later changes the next answer.
    QString answer;
    kptest::ScriptedFrameDialogs dialogs;
    dialogs.pictureFile = [&] { return answer; };
    frame->setDialogs(&dialogs);
    // Starts the pen on a tool other than the picture tool, so the first check can see that a
    // cancel leaves it in place and the second that the tool really changes to module 10, branch
    // 0.
    lesson->modules->inner->pens[0].module = 29;
    EXPECT_TRUE(frame->OnFrameCommand(37210));
    EXPECT_EQ(lesson->modules->inner->pens[0].module, 29u) << "a cancelled dialog changes nothing";
    answer = u"/m/tree.png"_qs;
    EXPECT_TRUE(frame->OnFrameCommand(37210));
    EXPECT_EQ(lesson->modules->inner->pens[0].module, 10u);
    EXPECT_EQ(lesson->modules->inner->pens[0].branch, 0u);
}

TEST_F(CommandDispatch, TheDocumentCameraCommandGivesThePensItsTool) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    // No families are recorded in this test: the real handler runs and its effect is read from the
    // first pen.
    EXPECT_TRUE(frame->OnFrameCommand(43045));
    EXPECT_EQ(lesson->modules->inner->pens[0].module, 29u);
    EXPECT_TRUE(frame->OnFrameCommand(43047)) << "no document camera in editing: taken, nothing done";
    EXPECT_EQ(lesson->modules->inner->pens[0].module, 29u);
}

} // namespace

namespace {

// All slides of a lesson as one range, recording its operations.
class SlideRange : public kp::ComObject<SlideRange, IKpSlideRange> {
public:
    // Set by the test before use, since Copy, Cut and ChangePos write through it unchecked. The
    // list is owned elsewhere.
    QStringList* log = nullptr;
    HRESULT GetTypeInfoCount(UINT* c) override { *c = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT Add(IKpSlide*) override { return E_NOTIMPL; }
    HRESULT Copy() override { *log << u"copy"_qs; return S_OK; }
    HRESULT Cut() override { *log << u"cut"_qs; return S_OK; }
    HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT GetSlideFromRange(LONG, IKpSlide** s) override { *s = nullptr; return E_NOTIMPL; }
    HRESULT ChangeBackFile(const QString&) override { return E_NOTIMPL; }
    HRESULT ChangeColor(const QString&) override { return E_NOTIMPL; }
    HRESULT Count(LONG* c) override { *c = 1; return S_OK; }
    // Records the move as "move:0>2" and moves nothing. The slide pointer is optional and is set
    // to null when it is given.
    HRESULT ChangePos(LONG from, LONG to, IKpSlide** s) override {
        *log << QStringLiteral("move:%1>%2").arg(from).arg(to);
        if (s) *s = nullptr;
        return S_OK;
    }
};

TEST_F(CommandDispatch, SlideOperationsOfTheFrame) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    Slides* slides = lesson->slides.get();
    auto range = SlideRange::create();
    // The range writes into the same list as the slide collection, so the order of range and
    // collection operations can be checked in one comparison.
    range->log = &slides->calls;
    slides->range = range;
    kptest::RecordingTray tray;
    frame->setTray(&tray);

    frame->ShowSlide(2);
    // The type is changed between two shows because the tray message follows the active slide: a
    // normal slide sends an empty string, a transparent one sends ID_SLIDE_NEW_TRANSPARENT.
    slides->active->type = u"Transparent"_qs;
    frame->ShowSlide(3);
    EXPECT_EQ(tray.calls, (QStringList{
        u"<invoke name=\"AddSlide\" returntype=\"xml\"><arguments><string></string></arguments></invoke>"_qs,
        u"<invoke name=\"AddSlide\" returntype=\"xml\"><arguments><string>ID_SLIDE_NEW_TRANSPARENT</string></arguments></invoke>"_qs}));
    frame->MoveSlide(0, 2);
    frame->CopySlides();
    frame->CutSlides();
    frame->PasteSlides();
    // With no multiple selection this goes to the active slide, whose own list records "delete".
    // That is why the list compared below has nothing between "paste:-1" and "deleteSelected".
    frame->DeleteSlides();
    slides->multiSelect = 1;
    frame->DeleteSlides();
    EXPECT_EQ(slides->calls, (QStringList{u"show:2"_qs, u"show:3"_qs, u"move:0>2"_qs, u"copy"_qs, u"cut"_qs,
                                          u"paste:-1"_qs, u"deleteSelected"_qs}));
    // Red is offered first; a cancel changes nothing.
    std::optional<uint32_t> answer = 0x00FF0000;
    uint32_t offered = 0;
    kptest::ScriptedFrameDialogs dialogs;
    // Notes the colour the dialog opens with and returns the current answer. An empty optional is
    // a cancel, and the second call then leaves a single colour entry on the slide.
    dialogs.color = [&](uint32_t initial) { offered = initial; return answer; };
    frame->setDialogs(&dialogs);
    frame->ChooseSlideColor();
    answer.reset();
    frame->ChooseSlideColor();
    EXPECT_EQ(offered, 0x0000FFu);
    EXPECT_EQ(slides->active->calls, (QStringList{u"delete"_qs, u"color:ff0000"_qs}));

    // Media files: the pens take the tool of the file's kind with the file.
    const struct { const char* file; ULONG module, branch; } media[] = {
        {"/m/a.png", 10, 0}, {"/m/a.swf", 11, 38}, {"/m/a.mp4", 11, 39}, {"/m/a.mp3", 11, 40}, {"/m/a.txt", 29, 9},
    };
    for (const auto& m : media) {
        // Put back before each file. Without it the pen would still carry the tool of the previous
        // row, and a file that sets nothing could pass or fail by accident.
        lesson->modules->inner->pens[0].module = 29;
        lesson->modules->inner->pens[0].branch = 9;
        frame->InsertMediaFile(QString::fromLatin1(m.file));
        EXPECT_EQ(lesson->modules->inner->pens[0].module, m.module) << m.file;
        EXPECT_EQ(lesson->modules->inner->pens[0].branch, m.branch) << m.file;
    }
}

TEST(AnnotationFolder, TheEnglishFolderWhenItExistsElseTheChineseOne) {
    kptest::TempRoot root;
    // Ends with a slash, as the folder name is appended directly to it.
    const QString lib = root.path() + u"/ImageLib/"_qs;
    // Neither folder exists yet, so the fallback name is returned without checking that it is
    // there. A caller has to expect a path to a missing folder.
    EXPECT_EQ(GetAnnotationFolder(lib), lib + QString::fromUtf8("\xE6\x89\xB9\xE6\xB3\xA8"));
    // Creates the English folder and its parent. The second call with the same argument now gives
    // another result, so the answer follows the disk at each call and is not remembered.
    QDir().mkpath(lib + u"Annotation"_qs);
    EXPECT_EQ(GetAnnotationFolder(lib), lib + u"Annotation"_qs);
}

} // namespace
