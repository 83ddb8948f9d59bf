// The standard frame's command road as a user's clicks and board keys take
// it: which handler family each id reaches (one table), the plug-in texts
// the subject blocks send, the gate while a pen writes or playback runs,
// and the quick copy, cut, paste and select-all commands.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpCommandDispatch.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace kp::frame;


namespace {

using F = CommandFamily;
using kptest::SlideItem;

class Items : public kp::ComObject<Items, kptest::PrimitiveItemsStub> {
public:
    std::vector<kp::ComPtr<SlideItem>> items;
    QStringList pasted;
    HRESULT get_Count(ULONG* c) override { *c = ULONG(items.size()); return S_OK; }
    HRESULT Item(const KpVariant& index, IKpPrimitiveItem** item) override {
        const auto i = index.toInt32();
        if (!i || *i < 0 || size_t(*i) >= items.size()) return E_FAIL;
        *item = items[size_t(*i)].get();
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT Paste(VARIANT_BOOL offset, float x, float y, IKpPrimitiveItemRange** range) override {
        pasted << QStringLiteral("%1@%2,%3").arg(offset).arg(x).arg(y);
        *range = nullptr;
        return S_OK;
    }
};

class Slide : public kp::ComObject<Slide, kptest::SlideStub> {
public:
    kp::ComPtr<Items> items = Items::create();
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override {
        *out = items.get();
        (*out)->AddRef();
        return S_OK;
    }
};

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
};

// A range whose copy and cut are recorded by the pen that owns it.
class Range : public kp::ComObject<Range, IKpPrimitiveItemRange> {
public:
    QString owner;
    QStringList* log = nullptr;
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

// A pen selection (the fake's items) that hands out a recorded range when it holds items.
class PenSelection : public kp::ComObject<PenSelection, IKpSelection> {
public:
    kp::ComPtr<kptest::FakeSelection> inner = kptest::FakeSelection::create();
    QString name;
    QStringList* log = nullptr;
    HRESULT get_ShowRotateCenter(VARIANT_BOOL* s) override { return inner->get_ShowRotateCenter(s); }
    HRESULT put_ShowRotateCenter(VARIANT_BOOL s) override { return inner->put_ShowRotateCenter(s); }
    HRESULT AddPrimitiveItem(VARIANT_BOOL a, IKpPrimitiveItem* i, LONG e) override { return inner->AddPrimitiveItem(a, i, e); }
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override {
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
    kp::ComPtr<kptest::FakeModules> inner = kptest::FakeModules::create();
    std::vector<kp::ComPtr<PenSelection>> selections;
    Pens() {
        for (size_t i = 0; i < inner->pens.size(); ++i) selections.push_back(PenSelection::create());
    }
    HRESULT get_Selection(LONG pen, IKpSelection** out) override {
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
    HRESULT GetPenRenderProperty(LONG pen, IKpRenderProperty** p) override { return inner->GetPenRenderProperty(pen, p); }
    HRESULT GetPenModuleID(LONG pen, ULONG* m, ULONG* b) override { return inner->GetPenModuleID(pen, m, b); }
    HRESULT GetDevicePenCount(int32_t* c) override { return inner->GetDevicePenCount(c); }
    HRESULT Switch2PreCommand(LONG pen, PreCommandType t, const KpVariant& p) override { return inner->Switch2PreCommand(pen, t, p); }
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
    HRESULT get_PathName(QString* p) override { *p = QString(); return S_OK; }
    HRESULT get_NetID(uint64_t* id) override { *id = 0; return S_OK; }
    HRESULT get_Path(QString* p) override { *p = QString(); return S_OK; }
};

class CommandDispatch : public kptest::FrameFixture {
protected:
    void TearDown() override {
        for (int f = 0; f <= int(F::RecentFile); ++f) setFrameCommandHandler(F(f), nullptr);
        FrameFixture::TearDown();
    }
    // Every family but the given ones records "Family:id".
    void recordFamilies(std::initializer_list<F> except = {}) {
        for (int f = 1; f <= int(F::RecentFile); ++f) {
            if (std::find(except.begin(), except.end(), F(f)) != except.end()) continue;
            setFrameCommandHandler(F(f), [this, f](CKpMFCMainFrame&, int32_t id) {
                m_reached << QStringLiteral("%1:%2").arg(commandFamilyName(F(f))).arg(id);
            });
        }
    }
    Lesson* openLesson(CKpMFCMainFrame* frame) {
        m_lesson = Lesson::create();
        EXPECT_GE(frame->addDocument(m_lesson.get()), 0);
        return m_lesson.get();
    }
    void putOnClipboard(const QMap<QString, QByteArray>& formats) {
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
    recordFamilies({F::PluginCommand, F::Cloud, F::NoEffect});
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
        const bool recorded = c.family != F::None && c.family != F::NoEffect && c.family != F::Cloud;
        EXPECT_EQ(m_reached, recorded ? QStringList{QStringLiteral("%1:%2").arg(commandFamilyName(c.family)).arg(c.id)}
                                      : QStringList{})
            << c.id;
        EXPECT_TRUE(m_events->plugin.isEmpty()) << c.id << "sends nothing to the plug-ins";
    }
}

TEST_F(CommandDispatch, SubjectBlocksSendTheirPluginTexts) {
    CKpMFCMainFrame* frame = makeFrame();
    const struct {
        int32_t id;
        const char* text; // null: nothing is sent
    } cases[] = {
        {40224, "PhysicsPlugIn.ID_PHYS_LEVER"},
        {39725, "MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR"}, // one of the four renames
        {39739, "MathematicsPlugIn.ID_MATH_2D_NormalHexagon"},
        {42428, nullptr}, // the handwriting command of the music block goes to the tools
        {43174, nullptr}, // cloud block outside 43169..43173
    };
    for (const auto& c : cases) {
        m_events->plugin.clear();
        EXPECT_TRUE(frame->OnFrameCommand(c.id)) << c.id;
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
    CKpMFCMainFrame frame; // never created: no document
    recordFamilies();
    for (int32_t id : {37008, 37028, 37048, 37068, 37088, 37118}) EXPECT_TRUE(frame.OnFrameCommand(id)) << id;
    EXPECT_TRUE(m_reached.isEmpty());
    EXPECT_TRUE(frame.OnFrameCommand(37108)); // the bamboo pen needs no document here
    EXPECT_EQ(m_reached, QStringList{u"BambooPen:37108"_qs});
}

TEST_F(CommandDispatch, LanguageItemsChangeTheLanguageAfterTheClick) {
    CKpMFCMainFrame* frame = makeFrame();
    const uint16_t before = languageManager().GetLangID();
    const uint16_t wanted = before == 1036 ? 1033 : 1036;
    const int32_t command = languageManager().GetLangCommandID(wanted);
    ASSERT_GE(command, 43501);
    EXPECT_TRUE(frame->OnFrameCommand(command));
    EXPECT_EQ(languageManager().GetLangID(), before) << "not yet: the change is posted";
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(languageManager().GetLangID(), wanted);
    languageManager().setCurrentLanguage(before);
}

TEST_F(CommandDispatch, TheGateRefusesWhatAWritingPenMustNotInterrupt) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    recordFamilies();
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
        lesson->modules->inner->writing = c.writing;
        frame->setPlaybackMode(c.playback);
        m_builder->mainUIEnabled = c.mainUI;
        m_builder->Enable(c.id, !c.disabled);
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
    recordFamilies();
    QStringList log;
    // Pens 1 and 2 both hold items: only pen 1's are copied.
    for (int pen : {0, 1, 2}) {
        PenSelection* s = lesson->modules->selections[size_t(pen)].get();
        s->name = QString::number(pen);
        s->log = &log;
        if (pen > 0) s->inner->items.emplace_back(SlideItem::make(uint64_t(pen)).get());
    }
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
    recordFamilies();
    const QByteArray items = "<KpSelectionItemRange><KpStroke/></KpSelectionItemRange>";
    const QByteArray slide = "<KpSlide/>";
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
        if (c.pasted) EXPECT_EQ(lesson->slides->active->items->pasted.first(), u"-1@100,100") << c.name;
        EXPECT_EQ(m_reached, c.reached) << c.name;
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(CommandDispatch, QuickSelectAllSelectsEveryItemForTheFirstPen) {
    CKpMFCMainFrame* frame = makeFrame();
    Lesson* lesson = openLesson(frame);
    for (uint64_t id : {11u, 12u, 13u}) lesson->slides->active->items->items.push_back(SlideItem::make(id));
    lesson->modules->selections[3]->inner->items.emplace_back(SlideItem::make(99).get());
    EXPECT_TRUE(frame->OnFrameCommand(ID_QUICK_SELECT_ALL));
    EXPECT_TRUE(lesson->modules->selections[3]->inner->items.empty()) << "every pen's selection emptied first";
    ASSERT_EQ(lesson->modules->selections[0]->inner->items.size(), 3u);
    uint64_t first = 0;
    lesson->modules->selections[0]->inner->items[0]->get_NetID(&first);
    EXPECT_EQ(first, 11u);
    // Without a document's modules the quick commands are still taken.
    CKpMFCMainFrame bare;
    for (int32_t id = ID_QUICK_COPY; id <= ID_QUICK_PREVIOUS_ERASER; ++id) EXPECT_TRUE(bare.PreprocessCommand(id)) << id;
    EXPECT_FALSE(bare.PreprocessCommand(42681));
    EXPECT_FALSE(bare.PreprocessCommand(42692));
}

} // namespace
