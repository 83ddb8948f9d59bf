// A user's predefined pens (kept in the user's file and given to every pen
// of the lesson) and resource-library entries dropped on the canvas, on the
// frame's real lesson.
#include "frame/KpConfigUser.h"
#include "frame/KpPenTube.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "platform/zip/KpZip.h"
#include "platform/xml/KpXml.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QImage>

using namespace kp::frame;

namespace {

using kptest::penOf;

// Flattens a tube to its type names in index order, so one comparison covers both the number of
// pens and their order, and a failure prints the two lists.
QStringList typesOf(const KpPenTube& tube) {
    QStringList types;
    for (int i = 0; i < tube.count(); ++i) types << tube.GetPen(i)->GetType();
    return types;
}

// One user file is written and read by several KpConfigUser objects of the same name and folder.
// The objects share nothing but that file, so whatever a later one holds after Load came through
// it.
TEST(PenTube, KeepsOrderKindsAndRenderPropertiesThroughTheUserFile) {
    kptest::TempRoot root;
    const QString folder = root.path() + u"/Config/"_qs;
    QDir().mkpath(folder);
    KpConfigUser anna(u"Anna"_qs, folder);
    EXPECT_EQ(anna.penTube.count(), 0) << "a new user has no pens";
    EXPECT_EQ(anna.paletteCustomColor.count(u';'), 16);
    // The three pens differ in type, width and colour, so two pens swapped or a property given to
    // the wrong pen shows in the comparisons after the reload.
    anna.penTube.AddPen(penOf(u"ID_ITEM_STROKE_BRUSH"_qs, 14.f, 0xFF0000FF));
    anna.penTube.AddPen(penOf(u"ID_ITEM_STROKE_LASER"_qs, 3.f, 0xFFFF0000));
    anna.penTube.AddPen(penOf(u"ID_ITEM_STROKE_FLUORESCENT"_qs, 20.f, 0xFFFFFF00));
    // Later lines call through renderProperty() without a check of their own, so the test has to
    // stop here if there is none.
    ASSERT_NE(anna.penTube.GetPen(0)->renderProperty(), nullptr) << "the render-property module loads";
    anna.paletteCustomColor = u"0X112233"_qs;
    ASSERT_TRUE(anna.Save());

    KpConfigUser again(u"Anna"_qs, folder);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(typesOf(again.penTube), typesOf(anna.penTube));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.penTube.GetPen(i)->GetRenderPropertyText(), anna.penTube.GetPen(i)->GetRenderPropertyText()) << i;
    // Starts at 0 so that a GetWidth that writes nothing cannot pass for the 14 stored in the
    // first pen.
    float width = 0;
    again.penTube.GetPen(0)->renderProperty()->GetWidth(&width);
    EXPECT_EQ(width, 14.f);
    EXPECT_EQ(again.paletteCustomColor, u"0X112233"_qs);
    // Three pens give three bars, one for each pen. A bar used purely as a separator between pens
    // would give two.
    EXPECT_EQ(again.penTube.ToString().count(u'|'), 3);
    EXPECT_TRUE(again.penTube.ToString().startsWith(u"ID_ITEM_STROKE_BRUSH;"_qs));

    // A copied user has pens of its own.
    KpConfigUser copy(u"Ben"_qs, folder, &anna);
    // The source pen is changed after the copy was made. Had the copy taken over the same render
    // property, its width would now read 2 instead of 14.
    anna.penTube.GetPen(0)->renderProperty()->SetWidth(2.f);
    copy.penTube.GetPen(0)->renderProperty()->GetWidth(&width);
    EXPECT_EQ(width, 14.f);

    // An emptied tube is stored empty (and a reload does not bring the pens back).
    again.penTube.Clear();
    // Writes over the file that anna saved with three pens, so the empty tube has to replace the
    // stored pens in it.
    ASSERT_TRUE(again.Save());
    KpConfigUser third(u"Anna"_qs, folder);
    // A pen is put in before Load to show that Load replaces the tube's content. If Load appended,
    // or skipped an empty list, the count would be 1 or more afterwards.
    third.penTube.AddPen(penOf(u"x"_qs, 1.f, 0));
    ASSERT_TRUE(third.Load());
    EXPECT_EQ(third.penTube.count(), 0);
    EXPECT_EQ(third.paletteCustomColor, u"0X112233"_qs);
}

// The target place is index plus offset, held within the tube: 0 by -3 stays first, 0 by 5 ends up
// last and gives b, c, a. An index that names no pen, such as 3 or -1 with three pens, leaves the
// order alone.
TEST(PenTube, MovingAPen) {
    const struct {
        int index, offset;
        QStringList order;
    } cases[] = {
        {0, -3, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {0, 5, {u"b"_qs, u"c"_qs, u"a"_qs}},
        {0, 1, {u"b"_qs, u"a"_qs, u"c"_qs}},
        {2, -1, {u"a"_qs, u"c"_qs, u"b"_qs}},
        {3, 1, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {-1, 1, {u"a"_qs, u"b"_qs, u"c"_qs}},
    };
    for (const auto& c : cases) {
        // A fresh tube for each case, so that no case starts from the order the one before it
        // left.
        KpPenTube tube;
        for (const char* t : {"a", "b", "c"}) tube.AddPen(penOf(QString::fromLatin1(t), 1.f, 0));
        tube.MovePen(c.index, c.offset);
        EXPECT_EQ(typesOf(tube), c.order) << c.index << " by " << c.offset;
    }
    // An index with no pen behind it gives null, so callers can test the result instead of
    // checking the count first.
    EXPECT_EQ(KpPenTube().GetPen(0), nullptr);
}

// Gives the tests a current user with known pens and a way to read back what the lesson's pens
// were set to, so a selection on the frame can be judged by its effect on the lesson.
class UserPens : public kptest::FrameFixture {
protected:
    // The user ends with three pens at indexes 0 to 2, as the null one is not stored. It is added
    // to the builder before it is switched to. The checks are EXPECT because googletest's ASSERT
    // macros cannot be used in a function that returns a value.
    KpConfigUser* makeUser() {
        auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
        user->penTube.AddPen(penOf(u"ID_ITEM_STROKE_BRUSH"_qs, 14.f, 0xFF0000FF));
        user->penTube.AddPen(penOf(u"ID_ITEM_STROKE_TEXTURE"_qs, 9.f, 0xFF00FF00));
        user->penTube.AddPen(penOf(u"ID_KP_FILE_NEW"_qs, 4.f, 0xFFFF0000)); // not a pen kind
        user->penTube.AddPen(std::unique_ptr<KpPen>());                     // refused by the tube
        EXPECT_EQ(m_builder->AddUser(user), 1);
        EXPECT_EQ(m_builder->SwitchUser(user), 1);
        return user;
    }
    struct PenState {
        ULONG module = 0;
        float width = 0;
        ULONG color = 0;
    };
    // Reads the tool from the lesson's modules and the style from the render property they hand
    // out. The frame must have a current presentation, as nothing here checks for null.
    PenState pens(CKpMFCMainFrame* frame) {
        PenState s;
        kp::ComPtr<IKpModules> modules;
        frame->currentPresentation()->get_Modules(modules.put());
        ULONG branch = 0;
        modules->GetPenModuleID(-1, &s.module, &branch);
        kp::ComPtr<IKpRenderProperty> p;
        modules->GetPenRenderProperty(-1, p.put());
        p->GetWidth(&s.width);
        p->GetDrawColor(&s.color);
        return s;
    }
};

TEST_F(UserPens, APredefinedPenGivesEveryPenItsToolAndStyle) {
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_NE(frame->currentPresentation(), nullptr);
    // Taken before the first selection, so the next check compares with the lesson's real starting
    // tool rather than an assumed number.
    const PenState before = pens(frame);
    frame->SelectUserPen(0); // the launch user has no pens yet
    EXPECT_EQ(pens(frame).module, before.module);

    // Also makes the new user current, which is why the same SelectUserPen(0) that had no effect
    // above now finds a pen.
    makeUser();
    frame->SelectUserPen(0);
    PenState s = pens(frame);
    EXPECT_EQ(s.module, 2u);
    EXPECT_EQ(s.width, 14.f);
    EXPECT_EQ(s.color, 0xFF0000FFu);
    frame->SelectUserPen(1);
    s = pens(frame);
    EXPECT_EQ(s.module, 25u);
    EXPECT_EQ(s.width, 9.f);
    // Not a pen kind, past the end, before the start: nothing changes.
    for (int index : {2, 3, -1}) {
        // The lesson still has the second pen's tool 25 and width 9. The pen at index 2 has width
        // 4, so applying even just its style would show up here.
        frame->SelectUserPen(index);
        s = pens(frame);
        EXPECT_EQ(s.module, 25u) << index;
        EXPECT_EQ(s.width, 9.f) << index;
    }
}

// The slide a resource is dropped on: its item list records what it is asked to add.
class DropItems : public kp::ComObject<DropItems, kptest::PrimitiveItemsStub> {
public:
    // Requests in the order they came, failed ones included. Clearing the list also restarts the
    // ids of the items that add makes.
    QStringList added;
    bool fail = false;
    // Notes the request as text before anything can fail, then makes the item. The first request
    // after a clear leaves one entry, so its item gets id 100 + 1 = 101. Coordinates are written
    // as they arrive, so a fraction that was not cut off would show. The detached reference passes
    // to the caller.
    HRESULT add(const char* kind, const QString& file, float x, float y, float w, float h, IKpPrimitiveItem** item) {
        added << QStringLiteral("%1:%2@%3,%4,%5,%6").arg(QLatin1String(kind), QFileInfo(file).fileName()).arg(x).arg(y).arg(w).arg(h);
        *item = nullptr;
        if (fail) return E_FAIL;
        *item = kptest::SlideItem::make(uint64_t(100 + added.size())).detach();
        return S_OK;
    }
    HRESULT AddImageAccordName(const QString& f, float x, float y, float w, float h, LONG, IKpPrimitiveItem** i) override {
        return add("picture", f, x, y, w, h, i);
    }
    HRESULT AddFlash(const QString& f, float x, float y, float w, float h, LONG, IKpPrimitiveItem** i) override {
        return add("animation", f, x, y, w, h, i);
    }
    HRESULT AddVideo(const QString& f, float x, float y, float w, float h, LONG, IKpPrimitiveItem** i) override {
        return add("video", f, x, y, w, h, i);
    }
    // The play flag goes into the recorded kind, so the expected "sound+play" also proves that the
    // frame asked for a sound that plays.
    HRESULT AddAudio(const QString& f, float x, float y, float w, float h, LONG, LONG play, IKpPrimitiveItem** i) override {
        return add(play ? "sound+play" : "sound", f, x, y, w, h, i);
    }
};

class DropSlide : public kp::ComObject<DropSlide, kptest::SlideStub> {
public:
    kp::ComPtr<DropItems> items = DropItems::create();
    // The temporary ComPtr turns the concrete class into the interface the caller asked for, while
    // the slide keeps its own pointer for the test to look into.
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override { return kp::ComPtr<IKpPrimitiveItems>(items.get()).copyTo(out); }
};

class DropSlides : public kp::ComObject<DropSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<DropSlide> active = DropSlide::create();
    // Makes the lesson answer like one without a slide: the out pointer is null and the call
    // fails.
    bool noSlide = false;
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        *out = nullptr;
        return noSlide ? E_FAIL : kp::ComPtr<IKpSlide>(active.get()).copyTo(out);
    }
};

// A lesson reduced to what a drop needs: modules for the pen and its selection, and slides, active
// slide and item list for the placing. The members are public so that a test can set and read each
// step. The path and id getters succeed with empty values.
class DropLesson : public kp::ComObject<DropLesson, kptest::PresentationStub> {
public:
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<DropSlides> slides = DropSlides::create();
    HRESULT get_Modules(IKpModules** out) override { return kp::ComPtr<IKpModules>(modules.get()).copyTo(out); }
    HRESULT get_Slides(IKpSlides** out) override { return kp::ComPtr<IKpSlides>(slides.get()).copyTo(out); }
    HRESULT FileClose() override { return S_OK; }
    HRESULT get_PathName(QString* p) override { *p = QString(); return S_OK; }
    HRESULT get_NetID(uint64_t* id) override { *id = 0; return S_OK; }
    HRESULT get_Path(QString* p) override { *p = QString(); return S_OK; }
};

class DroppedResources : public kptest::FrameFixture {};

TEST_F(DroppedResources, EachKindIsPlacedWhereItWasDroppedAndSelectedAlone) {
    CKpMFCMainFrame* frame = makeFrame();
    auto lesson = DropLesson::create();
    ASSERT_GE(frame->addDocument(lesson.get()), 0);
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_NE(canvas, nullptr);
    // Borrowed pointers: the lesson keeps the item list, selection and pen alive for the whole
    // test.
    DropItems* items = lesson->slides->active->items.get();
    kptest::FakeSelection* selection = lesson->modules->pens[0].selection.get();
    auto& pen = lesson->modules->pens[0];
    const QPoint at = canvas->mapToGlobal(QPoint(50, 60));
    // The drop point is in screen coordinates and has to come back as canvas pixels. The fractions
    // tell cutting off from rounding: 50.7 has to arrive as 50 where rounding would give 51, and
    // the width 80.9 likewise as 80.
    const float x = float(at.x()) + 0.7f, y = float(at.y()) + 0.2f; // whole pixels on the canvas

    const struct {
        const char* kind;
        ULONG toolBefore, toolAfter;
        const char* added;
    } cases[] = {
        {"KpImagePic", 10, 6, "picture:tree.png@50,60,80,40"},
        {"KpMediaFlash", 11, 6, "animation:tree.png@50,60,80,40"},
        {"KpMediaVideo", 1, 1, "video:tree.png@50,60,80,40"},
        {"KpMediaAudio", 2, 2, "sound+play:tree.png@50,60,80,40"},
    };
    for (const auto& c : cases) {
        // Besides emptying the record this brings the next item's id back to 101, which the check
        // at the end of each case relies on.
        items->added.clear();
        // From the second case on, the selection also holds the item the previous drop left, so
        // both that one and item 7 have to go.
        selection->items.emplace_back(kptest::SlideItem::make(7).get()); // something selected before
        pen.module = c.toolBefore;
        EXPECT_EQ(frame->InsertResourceItem(u"/lib/tree.png"_qs, QString::fromLatin1(c.kind), x, y, 80.9f, 40.f), 1) << c.kind;
        EXPECT_EQ(items->added, QStringList{QString::fromLatin1(c.added)}) << c.kind;
        EXPECT_EQ(pen.module, c.toolAfter) << c.kind << ": a picture or media tool gives way to the select tool";
        // Must stop the test on a wrong size, because the first entry is read right after.
        ASSERT_EQ(selection->items.size(), 1u) << c.kind;
        uint64_t id = 0;
        selection->items[0]->get_NetID(&id);
        EXPECT_EQ(id, uint64_t(101)) << c.kind << ": the new item alone";
    }

    // Unknown kinds (names are exact), templates without a template library, a
    // failed creation and a slide-less document place nothing and select nothing new.
    items->added.clear();
    for (const char* kind : {"KpImage", "kpimagepic", "KpItemsTemplates", "KpSlideTemplates"})
        EXPECT_EQ(frame->InsertResourceItem(u"/lib/tree.png"_qs, QString::fromLatin1(kind), x, y, 10, 10), 0) << kind;
    EXPECT_TRUE(items->added.isEmpty());
    items->fail = true;
    EXPECT_EQ(frame->InsertResourceItem(u"/lib/tree.png"_qs, u"KpImagePic"_qs, x, y, 10, 10), 0);
    // The fail switch is still on, so the return value alone could not tell the two causes apart.
    // The record does: the failed creation left one entry, and a second would mean the list was
    // reached without a slide.
    lesson->slides->noSlide = true;
    EXPECT_EQ(frame->InsertResourceItem(u"/lib/tree.png"_qs, u"KpImagePic"_qs, x, y, 10, 10), 0);
    EXPECT_EQ(items->added.size(), 1);
    // A frame with no document added to it has to answer 0 as well.
    CKpMFCMainFrame bare;
    EXPECT_EQ(bare.InsertResourceItem(u"/lib/tree.png"_qs, u"KpImagePic"_qs, 0, 0, 10, 10), 0);
}

// A slide template (a zip archive holding the template XML) dropped on the
// frame's real lesson gives the active slide, or every slide, its background
// colour; undo gives each slide its own back.
TEST_F(DroppedResources, ASlideTemplateGivesTheBackgroundToTheActiveOrEverySlide) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_NE(lesson, nullptr);
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(lesson->get_Slides(slides.put()), S_OK);
    kp::ComPtr<IKpSlide> second;
    ASSERT_EQ(slides->AddSlide(-1, u"Normal"_qs, 0xFFFFFFFFu, QString(), second.put()), S_OK);
    ASSERT_TRUE(second);
    kp::ComPtr<IKpSlide> first;
    ASSERT_EQ(slides->get_Slide(0, first.put()), S_OK);
    ASSERT_TRUE(first && first.get() != second.get());
    // Different colours on the two slides, so undo giving one slide the other's colour would be
    // noticed.
    first->put_SlideColor(0xFF112233u);
    second->put_SlideColor(0xFF445566u);
    auto colourOf = [](IKpSlide* slide) {
        uint32_t c = 0;
        slide->get_SlideColor(&c);
        return c;
    };
    kp::ComPtr<IKpSlide> active;
    ASSERT_EQ(slides->get_ActiveSlide(active.put()), S_OK);
    // Which slide is active after AddSlide is not assumed; the other one is worked out from the
    // answer.
    IKpSlide* other = active.get() == first.get() ? second.get() : first.get();
    const uint32_t activeBefore = colourOf(active.get()), otherBefore = colourOf(other);

    kptest::TempRoot library;
    kp::xml::Document document;
    kp::xml::Element root = document.setDocumentElement(document.createElement(u"WorkSpace"_qs));
    // The background sits on a Slide element below WorkSpace, DataManager and Slides, and the XML
    // goes into the archive under the name Template.xml.
    kp::xml::Element slide = root.appendChildElement(u"DataManager"_qs).appendChildElement(u"Slides"_qs).appendChildElement(u"Slide"_qs);
    KpHelperXml::SetAttrColor(slide, "BackColor", 0xFF0A0B0Cu, 0xFFFFFFFFu);
    const QString file = library.file(u"green.kst"_qs);
    {
        kp::zip::Archive archive;
        ASSERT_TRUE(archive.open(file, kp::zip::Archive::Mode::Create));
        ASSERT_TRUE(archive.addBytes(root.xml().toUtf8(), u"Template.xml"_qs));
        ASSERT_TRUE(archive.close());
    }
    EXPECT_EQ(frame->InsertResourceItem(file, u"KpSlideTemplates"_qs, 0, 0, 10, 10), 1);
    const uint32_t templated = colourOf(active.get());
    // The mask drops the top byte. The other three come back in reverse order: 0A0B0C written to
    // the template reads as 0C0B0A on the slide.
    EXPECT_EQ(templated & 0xFFFFFFu, 0x0C0B0Au)
        << std::hex << templated << ": the active slide takes the template's background";
    EXPECT_EQ(colourOf(other), otherBefore) << "only the current slide by default";
    // A single undo has to take back the whole drop. It also resets the active slide, so the next
    // drop must set the colour again to pass.
    ASSERT_EQ(lesson->UndoCommand(), S_OK);
    EXPECT_EQ(colourOf(active.get()), activeBefore) << "undone";

    frame->slideTemplateCurrentOnly = false;
    EXPECT_EQ(frame->InsertResourceItem(file, u"KpSlideTemplates"_qs, 0, 0, 10, 10), 1);
    EXPECT_EQ(colourOf(active.get()), templated);
    EXPECT_EQ(colourOf(other), templated) << "every slide";

    // A template file that is not there or is no template, and an items
    // template (no item-template item in this lesson): nothing changes.
    EXPECT_EQ(frame->InsertResourceItem(library.file(u"gone.kst"_qs), u"KpSlideTemplates"_qs, 0, 0, 10, 10), 0);
    // This file exists and can be opened but is no archive, unlike the missing one above, so it
    // fails at a later step.
    QFile bad(library.file(u"bad.kst"_qs));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a template");
    bad.close();
    EXPECT_EQ(frame->InsertResourceItem(bad.fileName(), u"KpSlideTemplates"_qs, 0, 0, 10, 10), 0);
    EXPECT_EQ(colourOf(active.get()), templated) << "a file that is no template leaves the background";
    EXPECT_EQ(frame->InsertResourceItem(file, u"KpItemsTemplates"_qs, 0, 0, 10, 10), 0);
    EXPECT_EQ(colourOf(other), templated);
}

// Insert > Resource Library shows the strip along the bottom of the canvas
// over the picture library's annotation folder and hides it again; the
// main-frame object's ShowResourceLib opens a folder in it, and the strip's
// own Exit keeps its folder for the next show.
TEST_F(DroppedResources, InsertResourceLibraryTogglesTheStripOverTheAnnotationFolder) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1100, 800);
    frame->window()->show();
    // Lets the resize and show take effect before positions on the screen are read from the canvas
    // and the strip.
    QCoreApplication::processEvents();
    const QString annotation = m_builder->imageLibFolder + u"Annotation"_qs;
    const QString maps = m_builder->imageLibFolder + u"Maps"_qs;
    ASSERT_TRUE(QDir().mkpath(annotation) && QDir().mkpath(maps));
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // A single picture in the annotation folder, which is the item count of 1 expected from the
    // strip below.
    ASSERT_TRUE(picture.save(annotation + u"/tree.png"_qs));

    QMenu* insert = frame->window()->findChild<QMenu*>(QStringLiteral("Menu12253"));
    ASSERT_TRUE(insert);
    QAction* entry = nullptr;
    // The entry is found by the command id in its data, so the test does not depend on the menu's
    // wording.
    for (QAction* a : insert->actions())
        if (a->data().toInt() == kp::frame::ID_RESOURCE_LIBRARY) entry = a;
    ASSERT_TRUE(entry) << "Insert has the resource library";
    // Brings the commands' enabled states up to date before the entry's state is read.
    frame->idleUpdate();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(frame->hasCommandHandler(kp::frame::ID_RESOURCE_LIBRARY));
    EXPECT_FALSE(frame->resourceLibFrame()) << "made on first use";

    entry->trigger();
    kp::frame::CResourceLibFrame* strip = frame->resourceLibFrame();
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->GetFolder(), annotation);
    EXPECT_EQ(strip->GetItemCount(), 1);
    EXPECT_EQ(strip->toolbarMode(), 0);
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    // The canvas rectangle is mapped to the screen because the strip's geometry and the hit test
    // are compared with it in those coordinates.
    const QRect onScreen(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    EXPECT_EQ(strip->geometry().bottom(), onScreen.bottom());
    EXPECT_LE(strip->geometry().width(), onScreen.width());
    EXPECT_TRUE(strip->view()->insertResourceItem) << "a drop places the resource on the frame's slide";
    // The position test: inside the strip 12047 (an item dragged there stays), the canvas above it 0.
    ASSERT_TRUE(m_builder->TotalHitTest(strip->geometry().center()) == 12047);
    EXPECT_EQ(m_builder->TotalHitTest(onScreen.topLeft() + QPoint(20, 20)), 0);
    entry->trigger();
    // A hidden window keeps its geometry, so the same point is asked again: the hit test has to go
    // by whether the strip is showing, not by its rectangle alone.
    EXPECT_EQ(m_builder->TotalHitTest(strip->geometry().center()), 0) << "put away, the canvas is there again";
    EXPECT_FALSE(strip->isVisible());

    // ShowResourceLib with a folder, then the strip's own Exit: the folder comes back.
    const QString path = maps;
    ASSERT_EQ(state().mainFrame->ShowResourceLib(VARIANT_TRUE, &path), S_OK);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->GetFolder(), maps);
    // Closes the strip without going through the menu entry. The next trigger must therefore show
    // it, which works only if the toggle follows the strip's real state and does not count its own
    // clicks.
    strip->commandAction(kp::frame::ID_RESOURCE_EXIT)->trigger();
    EXPECT_FALSE(strip->isVisible());
    entry->trigger();
    // Still the folder given to ShowResourceLib; going back to the default on each show would give
    // the annotation folder here.
    EXPECT_EQ(strip->GetFolder(), maps);
    // Hiding needs no folder, so a null path is accepted.
    ASSERT_EQ(state().mainFrame->ShowResourceLib(VARIANT_FALSE, nullptr), S_OK);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(frame->resourceLibFrame(), strip) << "one window, kept";
}

} // namespace

