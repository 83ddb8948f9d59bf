// The maths pen (module 17) and the item builder inside real presentations
// and module lists: the builder's tables as data, drawing a registered kind
// by its command, the pen's bad input, the editing dialogs' frame, and one
// maths pen per presentation as tabs come and go.
#include "../../canvas/document/DocumentTestKit.h"
#include "canvas/input/KpModules.h"
#include "helpers/KpHelperSystem.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/shell/KpMathCommands.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DEllipse.h"
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"
#include "plugins/mathematics/plane/KpMath2DTriangle.h"
#include "plugins/mathematics/plots/KpMathPlots.h"
#include "plugins/mathematics/solids/items/KpMath3DLaterSolids.h"
#include "plugins/mathematics/plane/KpMath2DAngle.h"
#include "plugins/mathematics/plane/KpMath2DNewArc.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "support/KpDocumentStubs.h"
#include "support/KpFakeApplication.h"
#include "support/KpFakeModules.h"
#include "support/KpMainFrameStub.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"
#include "TestSquare.h"
#include "canvas/paint/KpSlideCache.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

namespace {

using namespace kp::numerion;
namespace ev = kp::mainframe_events;

// The later solids register in their own object of the static library,
// which the test links only when it uses something of it.
[[maybe_unused]] const auto kLaterSolidsLinked = kp::solids::LaterSolidPropertyMap(false);

// The test binary registers the square kind as "KpTestSquare" and under the
// straight arrow's type name (MathItemBehaviourTest.cpp).
constexpr uint32_t kCircle = 39728;
// Branch ids pick the figure: a stroke on this one makes a CKpMath3DTetrahedral, the kind whose
// document folder the builder test reads. A stroke on the formula id below opens the formula
// dialog at pen-up.
constexpr uint32_t kTetrahedron = 33921;
constexpr uint32_t kFormula = 40121;

// An item's stored text without its network id, which every item has afresh.
QString storedText(IKpPrimitiveItem* item) {
    // An item without IKpStorage gives an empty text. The pattern takes the blank before the
    // attribute with it, so <a NetID="7" x="1"> becomes <a x="1"> and two texts differ only where
    // something else in the items does.
    QString xml;
    if (auto storage = kp::query<IKpStorage>(item)) storage->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

// GetCOMObj hands out a bare void*, so the type name is compared first: the static_cast checks
// nothing and would misread any other kind. A null item leaves the type text empty and returns
// nullptr before the item is used.
CKpMath3DTetrahedral* tetrahedronOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    QString type;
    if (item) item->get_Type(&type);
    if (type != QString::fromUtf16(CKpMath3DTetrahedral::kTypeName)) return nullptr;
    return SUCCEEDED(item->GetCOMObj(&object)) ? static_cast<CKpMath3DTetrahedral*>(object) : nullptr;
}

// Checks the name table against the class table in both directions: each name must lead to a known
// class, and the CKpMath classes must be reachable by their own type name. A new row has to
// satisfy both loops and the row count.
TEST(MathItemBuilderTables, EveryNameMapsToAClassOfTheClassTable) {
    const auto names = MathTypeNameTable();
    ASSERT_EQ(names.size(), 82u);
    // A name may stand in the table once only, because a lookup by name can give just one type.
    // The set reports a repeated name itself, where the row count alone would still match.
    QSet<QString> seen;
    for (const MathTypeNameRow& row : names) {
        const QString name = QString::fromUtf16(row.name);
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        EXPECT_NE(FindMathClass(QStringView(row.typeName)), nullptr) << name.toStdString();
        // The lookup must give back the type of the very row it came from. If a name is also a
        // class's type name, it may only map to itself, so an alias can't redirect a real type to
        // another class.
        EXPECT_EQ(QStringView(MathTypeOfName(name)), QStringView(row.typeName)) << name.toStdString();
        // A class's own type name makes that class.
        if (FindMathClass(name)) EXPECT_EQ(name, QString::fromUtf16(row.typeName)) << name.toStdString();
    }
    // Every class of the table can be made by its own name.
    for (const MathClassRow& row : MathClassTable())
        if (QStringView(row.className).startsWith(u"CKpMath"))
            EXPECT_EQ(QStringView(MathTypeOfName(QStringView(row.typeName))), QStringView(row.typeName))
                << QString::fromUtf16(row.typeName).toStdString();
    // Samples of names whose class can't be told from the name: a sector is made as an arc, a
    // square as a polygon, a three-dimensional plane as a quadrangle. Lessons that use these names
    // depend on the mapping staying as it is.
    const struct {
        const char* name;
        const char16_t* made;
    } cases[] = {{"KpThreeDCuboid", u"KpMath3DPrism"},     {"KpCorner", u"KpMath2DAngle"},
                 {"KpSimpleFunctionLn", u"KpMathToolCoordinateFunct"}, {"KpSector", u"KpMath2DNewArc"},
                 {"KpSquare", u"KpMath2DPolygon"},         {"KpThreeDPlane", u"KpMath2DQuadrangle"}};
    for (const auto& c : cases)
        EXPECT_EQ(QStringView(MathTypeOfName(QString::fromLatin1(c.name))), QStringView(c.made)) << c.name;
    // Names match exactly: another letter case, a trailing blank, an empty text and the C++ class
    // name each find nothing. KpTestSquare is registered in the test binary but is no maths name,
    // so it must miss as well.
    for (const char* name : {"kpmath2dcircle", "KpMath2DCircle ", "", "KpTestSquare", "CKpMath2DCircle"})
        EXPECT_EQ(MathTypeOfName(QString::fromLatin1(name)), nullptr) << name;
}

// Ties three tables together: branches to types, types to classes, and commands to the way they
// run. Adding a figure command means adding its branch row too, or the comparison over
// mathCommands() fails.
TEST(MathItemBuilderTables, EveryFigureCommandHasItsBranchAndNothingElseDraws) {
    // A set is used because the count below is of different branch ids: two rows for one branch
    // would leave it short of 43.
    QSet<uint32_t> branches;
    for (const MathBranchRow& row : MathBranchTable()) {
        branches.insert(row.branch);
        EXPECT_NE(FindMathClass(QStringView(row.typeName)), nullptr) << row.branch;
    }
    EXPECT_EQ(branches.size(), 43);
    for (const MathCommand& c : mathCommands()) {
        // The comparison works both ways. A command run by the maths module must have a type for
        // its branch, and a command run in another way must have none, since its id would
        // otherwise draw a figure.
        const bool figure = commandRun(c.id) == MathCommandRun::MathModule;
        EXPECT_EQ(MathTypeOfBranch(uint32_t(c.id)) != nullptr, figure) << c.name;
    }
    EXPECT_EQ(QStringView(MathTypeOfBranch(39727)), u"KpMath2DNewArc");
    EXPECT_EQ(QStringView(MathTypeOfBranch(39736)), u"KpMath2DPolygon"); // no command of its own
    EXPECT_EQ(MathTypeOfBranch(kNoFigureBranch), nullptr);
    // A row in the branch table isn't enough for a branch to be available: the kind must also be
    // registered in the running program, which depends on what is linked into it.
    EXPECT_TRUE(IsBranchAvailable(kCircle));
    EXPECT_TRUE(IsBranchAvailable(33922));
    EXPECT_FALSE(IsBranchAvailable(39921)); // the sphere's object is not linked into this program
}

// --- the pen in a presentation ----------------------------------------------------------

class TestFrame : public kp::ComObject<TestFrame, kptest::MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    // Tests fire the frame's events through this connection point, and the manager receives them
    // as it would from the real main frame.
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    // Keeps each put_SystemEnable call in order. The last entry tells whether the frame is
    // disabled at that moment, and the whole list shows that it was enabled again: one dialog
    // leaves false, true.
    QList<bool> systemEnable;
    HRESULT put_SystemEnable(VARIANT_BOOL enabled) override {
        // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE and anything else
        // counts as enabled.
        systemEnable << (enabled != VARIANT_FALSE);
        return S_OK;
    }
    HRESULT EnableCommand(const QString&, VARIANT_BOOL) override { return S_OK; }
    HRESULT GetDiverseInfo(LONG, QString* text) override {
        if (text) text->clear();
        return S_OK;
    }
};

// A presentation with a slide, its module list and the maths pen in it.
struct Lesson : DocumentFixture {
    // The presentation refers to this list as well, which is why the destructor takes it away
    // there before the list is released.
    kp::ComPtr<CKpModules> modules;
    // With addPen false the list starts without a maths pen. The Tabs tests need that, as they
    // count the pens which the manager adds.
    explicit Lesson(IKpApplication* application = nullptr, bool addPen = true) {
        // The helpers below use activeSlide() without a null check, so the fixture must have a
        // slide before any of them is called.
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        // Set before the module list is created, so the application is already in place when the
        // list and the maths pen get to work with the presentation.
        presentation->put_Application(application);
        modules = CKpModules::CreateFor(presentation.get());
        // create() returns a temporary that drops its reference at the end of this statement. From
        // then on the module lives by the reference the list holds.
        if (addPen) modules->AddModule(static_cast<IKpModule*>(CKpModuleMathematics::create().get()));
    }
    // The order matters: the presentation lets go of the list first, then the list is shut down.
    // Both happen here because the fixture's presentation still exists in this body and is
    // destroyed only afterwards.
    ~Lesson() {
        presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    // Counts the active slide only, so items on other slides of the presentation don't show up
    // here.
    ULONG itemCount() const {
        ULONG n = 0;
        slides()->activeSlide()->itemList()->get_Count(&n);
        return n;
    }
    // The index counts from zero in the order of the slide's list: after a probe item is added,
    // the first drawn figure is item(1).
    kp::ComPtr<IKpPrimitiveItem> item(ULONG index) const {
        kp::ComPtr<IKpPrimitiveItem> out;
        slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(index)), out.put());
        return out;
    }
    // Returns -1 when the pen has no selection object at all, which keeps that case apart from an
    // existing but empty selection, 0.
    LONG selected(int pen) const {
        kp::ComPtr<IKpSelection> s;
        modules->get_Selection(pen, s.put());
        LONG n = -1;
        if (s) s->Count(&n);
        return n;
    }
    // The registered maths pen (the list's own, no reference).
    IKpModule* registered() const {
        IKpModule* found = nullptr;
        // 17 is the maths module's id. The pointer stays null if the list has no such module, so
        // callers that go on to use it check it first.
        modules->FindModules(17, VARIANT_FALSE, &found);
        return found;
    }
    // Gives the module the pen holds now, which is a copy and not the registered one. The cast
    // gives null while the pen holds another kind of module. The pen entry itself isn't checked,
    // so the index must be that of an existing pen.
    CKpModuleMathematics* pen(int index = 0) const {
        return dynamic_cast<CKpModuleMathematics*>(modules->pen(index)->module.get());
    }
    // The switch is checked with EXPECT, which doesn't stop the test, so callers test the returned
    // pointer before drawing. The pointer belongs to the pen's present module: fetch it again
    // after another switch.
    CKpModuleMathematics* switchTo(uint32_t branch, int index = 0) {
        EXPECT_EQ(modules->ProcessSwitchModule(17, branch, KpVariant(QString()), index), S_OK);
        return pen(index);
    }
};

// The tests paint on images and PDF pages, which needs Qt's GUI application object, so it is made
// sure of before each test body runs.
struct MathPen : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
};

// Follows one stroke from command to finished item. The probe is added before the stroke, so the
// circle becomes the second item of the slide.
TEST_F(MathPen, ACommandOfARegisteredKindDrawsItAndSelectsItForThePen) {
    Lesson lesson;
    CKpModuleMathematics* pen = lesson.switchTo(kCircle);
    ASSERT_NE(pen, nullptr);
    EXPECT_NE(static_cast<IKpModule*>(pen), lesson.registered()); // the pen's own copy
    ULONG branch = 0;
    pen->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, kCircle);
    // Another pen holds a selection that the new item takes over.
    kp::ComPtr<IKpSelection> other;
    lesson.modules->get_Selection(1, other.put());
    kp::ComPtr<IKpPrimitiveItem> probe = lesson.addProbe(5, 5);
    // Pen 1 now holds one item. The end of the stroke has to empty this selection, not only fill
    // that of pen 0, and without this setup the zero checked below would prove nothing.
    other->AddPrimitiveItem(VARIANT_TRUE, probe.get(), 0);
    ASSERT_EQ(lesson.selected(1), 1);

    EXPECT_EQ(pen->PerformLButtonDown(0, 100, 100, 1, 1), S_OK);
    ASSERT_NE(pen->currentItem(), nullptr);
    // A second pen-down keeps the first item.
    IKpPrimitiveItem* first = pen->currentItem();
    // The stray second pen-down still answers S_OK. Comparing the pointers shows that it neither
    // replaced the item nor began another, and the count of two below confirms it.
    EXPECT_EQ(pen->PerformLButtonDown(0, 300, 300, 2, 1), S_OK);
    EXPECT_EQ(pen->currentItem(), first);
    EXPECT_EQ(pen->PerformDrag(0, 150, 140, 3, 1), S_OK);
    EXPECT_EQ(pen->PerformLButtonUp(0, 180, 160, 4, 1), S_OK);
    // The pen lets go of the item at pen-up. From here it is reached through the slide's list,
    // where it stands beside the probe.
    EXPECT_EQ(pen->currentItem(), nullptr);
    ASSERT_EQ(lesson.itemCount(), 2u);
    QString type;
    lesson.item(1)->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DCircle"));
    // The new item is the one selected for the pen that drew it, while pen 1 went from one
    // selected item to none.
    EXPECT_EQ(lesson.selected(0), 1);
    EXPECT_EQ(lesson.selected(1), 0);
    // The pen stays on the maths pen for the next figure.
    ULONG next = 99;
    // next starts at 99 so that the 0 below must have been written by the call. Leaving it
    // untouched would fail the test.
    EXPECT_EQ(pen->AfterPenUpIsNeedSwitchModule(&next, nullptr, nullptr), S_OK);
    EXPECT_EQ(next, 0u);
}

TEST_F(MathPen, StrokesThatDrawNothing) {
    const struct {
        const char* name;
        uint32_t branch;
        char end; // u pen-up, r revert
    } cases[] = {
        {"the tool bar's own command", 13052, 'u'},
        {"the first branch", kNoFigureBranch, 'u'},
        {"a kind not linked here", 39921, 'u'},
        {"a stroke taken back", kCircle, 'r'},
    };
    // Each case has its own lesson, so the item count starts at zero and an item left by one case
    // can't hide in the next.
    for (const auto& c : cases) {
        Lesson lesson;
        CKpModuleMathematics* pen = lesson.switchTo(c.branch);
        ASSERT_NE(pen, nullptr) << c.name;
        // Pen-down answers S_OK whether or not it made an item, so the result alone doesn't tell.
        // currentItem() does, and the rest of the stroke is judged by it.
        EXPECT_EQ(pen->PerformLButtonDown(0, 10, 10, 1, 1), S_OK) << c.name;
        const bool drawing = pen->currentItem() != nullptr;
        // The later calls must agree with the pen-down: with an item in hand they succeed, without
        // one they report E_FAIL. In both cases the slide stays empty and the pen idle.
        EXPECT_EQ(pen->PerformDrag(0, 60, 60, 2, 1), drawing ? S_OK : E_FAIL) << c.name;
        const HRESULT end = c.end == 'u' ? pen->PerformLButtonUp(0, 80, 80, 3, 1)
                                         : pen->Revert(0, 80, 80, 3, 1, KpVariant());
        EXPECT_EQ(end, drawing ? S_OK : E_FAIL) << c.name;
        EXPECT_EQ(lesson.itemCount(), 0u) << c.name;
        EXPECT_EQ(pen->currentItem(), nullptr) << c.name;
    }
}

TEST_F(MathPen, BadInputLeavesThePenIdle) {
    Lesson lesson;
    CKpModuleMathematics* pen = lesson.switchTo(kCircle);
    ASSERT_NE(pen, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Without a pen-down there is no item to move, finish or take back, so all three calls report
    // E_FAIL and not a silent success.
    EXPECT_EQ(pen->PerformDrag(0, 1, 1, 1, 1), E_FAIL);
    EXPECT_EQ(pen->PerformLButtonUp(0, 1, 1, 1, 1), E_FAIL);
    EXPECT_EQ(pen->Revert(0, 1, 1, 1, 1, KpVariant()), E_FAIL);
    // A coordinate that isn't a number is refused before an item is made. NaN compares false with
    // everything, so it would slip through range checks and end up in the figure's geometry.
    EXPECT_EQ(pen->PerformLButtonDown(0, nan, 1, 1, 1), E_INVALIDARG);
    EXPECT_EQ(pen->currentItem(), nullptr);
    // A pen switch mid-stroke drops the item.
    EXPECT_EQ(pen->PerformLButtonDown(0, 10, 10, 1, 1), S_OK);
    // From here pen 0 holds another module, so the earlier pointer isn't used again. The
    // half-drawn circle must not reach the slide.
    EXPECT_EQ(lesson.modules->ProcessSwitchModule(6, 0, KpVariant(QString()), 0), S_OK);
    EXPECT_EQ(lesson.itemCount(), 0u);
    // A second presentation is refused; the copy starts afresh.
    auto module = CKpModuleMathematics::create();
    EXPECT_EQ(module->PutPresentation(lesson.ip()), S_OK);
    // Once a presentation is set, even null is refused, and the check after it shows that the
    // first one is kept.
    EXPECT_EQ(module->PutPresentation(nullptr), E_FAIL);
    EXPECT_EQ(module->presentation(), lesson.ip());
    kp::ComPtr<IKpModule> copy;
    EXPECT_EQ(module->Clone(copy.put()), S_OK);
    ULONG branch = 0;
    copy->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, kNoFigureBranch);
    // The copy doesn't inherit the presentation, although its source has one. Each copy has to be
    // given its presentation by whoever takes it.
    EXPECT_EQ(dynamic_cast<CKpModuleMathematics*>(copy.get())->presentation(), nullptr);
    EXPECT_EQ(module->Clone(nullptr), E_POINTER);
    intptr_t cursor = 0;
    module->get_ModuleCursor(&cursor);
    EXPECT_EQ(cursor, kMathCursor);
}

// Stands in for the real dialogs. Both edit calls end in record(), which notes what was open, the
// item's state and whether the frame was disabled at that moment.
class RecordingDialogs : public IMathEditDialogs {
public:
    QStringList calls;
    // A plain pointer without a reference: the test's own frame must outlive the dialogs. Left
    // null, the calls are noted as "enabled", which suits the test that has no frame.
    TestFrame* frame = nullptr;
    Result EditFormula(IKpPrimitiveItem* item, intptr_t) override { return record(u"formula", item); }
    Result EditGeoSegment(IKpPrimitiveItem* item, intptr_t) override { return record(u"segment", item); }

private:
    Result record(QStringView what, IKpPrimitiveItem* item) {
        StateType state = StateStatic;
        // The state is read while the dialog would be open, since it may be different again
        // afterwards. The tests expect 3 at this point.
        item->get_StateType(&state);
        // The frame is disabled while the dialog is open.
        const bool disabled = frame && !frame->systemEnable.isEmpty() && !frame->systemEnable.last();
        calls << QStringLiteral("%1 state %2 %3").arg(what).arg(int(state)).arg(disabled ? "disabled" : "enabled");
        // Answering Cancel makes every test take the path on which the user changes nothing, and
        // the steps after the dialog, such as enabling the frame again, must happen all the same.
        return Cancel;
    }
};

TEST_F(MathPen, TheBuilderMakesRegisteredKindsByEveryNameWithTheDocumentFolder) {
    Lesson lesson;
    IKpModule* registered = lesson.registered();
    ASSERT_NE(registered, nullptr);
    // The registered module is also the item builder, so the interface is asked of it directly.
    // The pens' copies aren't needed to make items by name.
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(registered);
    ASSERT_TRUE(builder);
    // An older name makes the class, which reports its own type name.
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(builder->GetSupportItem(QStringLiteral("KpCircle"), item.put()), S_OK);
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DCircle"));
    // Two older names and one that is already the type name. Each made item reports the class's
    // own type name, not the name it was asked for by.
    for (const auto& [name, made] : {std::pair{"KpEllipse", "KpMath2DEllipse"}, std::pair{"KpTriangle", "KpMath2DTriangle"},
                                     std::pair{"KpMath2DGeoTriangle", "KpMath2DGeoTriangle"}}) {
        kp::ComPtr<IKpPrimitiveItem> figure;
        ASSERT_EQ(builder->GetSupportItem(QString::fromLatin1(name), figure.put()), S_OK) << name;
        figure->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(made)) << name;
    }
    // The presentation reads a stored circle through its builders.
    kp::ComPtr<IKpPrimitiveItem> read;
    EXPECT_EQ(lesson.presentation->CreateItemByName(QStringLiteral("KpMath2DCircle"), read.put()), S_OK);
    EXPECT_TRUE(read);
    // Four ways to fail: wrong letter case, a maths class whose kind isn't registered here, a kind
    // registered outside the maths tables, and an empty name. The out pointer must stay null each
    // time.
    for (const char* name : {"kpmath2dcircle", "KpMath3DSphere", "KpTestSquare", ""}) {
        kp::ComPtr<IKpPrimitiveItem> none;
        EXPECT_EQ(builder->GetSupportItem(QString::fromLatin1(name), none.put()), E_FAIL) << name;
        EXPECT_FALSE(none) << name;
    }
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpCircle"), nullptr), E_POINTER);
    // An opened lesson's items read pictures from the folder beside its file,
    // items made by name and by the pen alike.
    lesson.presentation->put_PathName(QStringLiteral("/lessons/one.kpl"));
    // The folder is the full file name with ".Directory/" added, so one.kpl has one.kpl.Directory/
    // beside it. The closing slash belongs to the result, and picture names can be added to it
    // directly.
    const QString folder = QStringLiteral("/lessons/one.kpl.Directory/");
    EXPECT_EQ(MathDocumentFolder(lesson.ip()), folder);
    EXPECT_EQ(MathDocumentFolder(nullptr), QString());
    kp::ComPtr<IKpPrimitiveItem> cube;
    ASSERT_EQ(builder->GetSupportItem(QStringLiteral("KpMath3DTetrahedral"), cube.put()), S_OK);
    ASSERT_TRUE(tetrahedronOf(cube.get()));
    // The folder must be in the item as soon as the builder returns it. The same check follows for
    // an item the pen makes, as the two come about in different ways.
    EXPECT_EQ(tetrahedronOf(cube.get())->m_documentFolder, folder);
    CKpModuleMathematics* pen = lesson.switchTo(kTetrahedron);
    ASSERT_NE(pen, nullptr);
    pen->PerformLButtonDown(0, 10, 10, 1, 1);
    ASSERT_TRUE(pen->currentItem());
    EXPECT_EQ(tetrahedronOf(pen->currentItem())->m_documentFolder, folder);
    // Takes the stroke back, so no unfinished item is left in the pen when the presentation's path
    // changes below.
    pen->Revert(0, 10, 10, 2, 1, KpVariant());
    // A lesson never saved: the presentation's data folder.
    lesson.presentation->put_PathName(QString());
    // The path takes precedence: the data folder counts only now that the path is empty, and it is
    // returned as it stands, with nothing added.
    lesson.presentation->SetDataFolder(QStringLiteral("/data/peers/"));
    EXPECT_EQ(MathDocumentFolder(lesson.ip()), QStringLiteral("/data/peers/"));
}

TEST_F(MathPen, AFinishedFormulaOpensTheEditorAndASegmentItsSettingsOnlyWhenAsked) {
    auto frame = TestFrame::create();
    auto app = kptest::FakeApplication::create();
    // The pen finds the frame to disable through the lesson's application, so this must be set
    // before the stroke that opens the dialog.
    app->mainFrame = kp::ComPtr<IKpMainFrame>(frame.get());
    Lesson lesson(app.get());
    auto dialogs = std::make_shared<RecordingDialogs>();
    dialogs->frame = frame.get();
    // The dialogs are set for the whole program and not for one pen, so the test puts them back to
    // null at its end. Otherwise later tests would call this recorder.
    SetMathEditDialogs(dialogs);
    for (uint32_t branch : {kFormula, kTetrahedron}) {
        dialogs->calls.clear();
        CKpModuleMathematics* pen = lesson.switchTo(branch);
        ASSERT_NE(pen, nullptr);
        // No drag is needed: pen-down and pen-up alone finish the item. For the formula the dialog
        // opens inside the pen-up call, so the log is complete when it returns.
        pen->PerformLButtonDown(0, 40, 40, 1, 1);
        pen->PerformLButtonUp(0, 140, 90, 2, 1);
        EXPECT_EQ(dialogs->calls, branch == kFormula ? QStringList{QStringLiteral("formula state 3 disabled")} : QStringList())
            << branch;
    }
    // The formula stays on the slide although its editor was cancelled: one formula and one
    // tetrahedron make two.
    EXPECT_EQ(lesson.itemCount(), 2u);
    SetMathEditDialogs(nullptr);
}

// The Office document under the slides takes no mouse input while the
// formula editor is open, and gets its mode back afterwards.
class OfficeDocument : public kp::ComObject<OfficeDocument, IKpOfficeDocOperating> {
public:
    QStringList calls;
    // The mode the document is in before the editor opens. Its value, 3, differs from the 1 set
    // meanwhile, so a missing restore would show.
    LONG mode = 3;
    HRESULT ShowPptPrevious() override { return S_OK; }
    HRESULT ShowPptNext() override { return S_OK; }
    HRESULT PptEnd(LONG) override { return S_OK; }
    HRESULT DocEmbed() override { return S_OK; }
    // The new mode is kept as well as noted, so a later GetMouseMode gives it back as a real
    // document would, and the test can check the mode left at the end.
    HRESULT PutMouseMode(LONG m) override {
        calls << QStringLiteral("put %1").arg(m);
        mode = m;
        return S_OK;
    }
    HRESULT OfficeToolbarShow(int32_t*, LONG*) override { return S_OK; }
    HRESULT GetMouseMode(LONG* m) override {
        calls << QStringLiteral("get");
        if (m) *m = mode;
        return S_OK;
    }
};

// A presentation reduced to what this test needs: it hands out the Office document and a fake
// module list, and the stub answers everything else.
class OfficeLesson : public kp::ComObject<OfficeLesson, kptest::PresentationStub> {
public:
    kp::ComPtr<OfficeDocument> office = OfficeDocument::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    // A COM out pointer carries a reference of its own. Without the AddRef the caller's Release
    // would use up the one this object holds, and the document would be destroyed while still in
    // use here.
    HRESULT GetOfficeDocOperating(IKpOfficeDocOperating** out) override {
        if (!out) return E_POINTER;
        *out = office.get();
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        if (!out) return E_POINTER;
        *out = modules.get();
        (*out)->AddRef();
        return S_OK;
    }
};

TEST_F(MathPen, TheFormulaEditorKeepsTheOfficeDocumentsMouseAwayMeanwhile) {
    auto lesson = OfficeLesson::create();
    auto pen = CKpModuleMathematics::create();
    // The pen is given its presentation directly, with no module list or switch, so only the
    // editing path is under test.
    ASSERT_EQ(pen->PutPresentation(static_cast<IKpPresentation*>(lesson.get())), S_OK);
    auto dialogs = std::make_shared<RecordingDialogs>();
    SetMathEditDialogs(dialogs);
    for (const char* type : {"KpMathToolExpressions", "KpMath2DGeoSegment"}) {
        lesson->office->calls.clear();
        auto probe = CKpProbeItem::create();
        // A probe with the right type name is enough, because the kind to edit is told by that
        // name. No real formula or segment has to be built.
        probe->m_typeName = QString::fromLatin1(type);
        EXPECT_EQ(pen->EditPrimitiveItem(static_cast<IKpPrimitiveItem*>(probe.get())), S_OK);
        const bool formula = QLatin1StringView(type) == QLatin1StringView("KpMathToolExpressions");
        EXPECT_EQ(lesson->office->calls,
                  formula ? QStringList({QStringLiteral("get"), QStringLiteral("put 1"), QStringLiteral("put 3")}) : QStringList())
            << type;
        // Whatever was done meanwhile, the document must end in the mode it began with. For the
        // segment nothing was called, so the mode was never touched.
        EXPECT_EQ(lesson->office->mode, 3) << type;
        EXPECT_EQ(lesson->modules->pens[0].module, kSelectionModuleId) << type;
    }
    EXPECT_EQ(dialogs->calls.size(), 2);
    SetMathEditDialogs(nullptr);
}

// What a teacher sees of a figure the pen drew: the kind paints itself
// where the stroke put it (a picture in the test output folder).
TEST_F(MathPen, ADrawnFigurePaintsWhereThePenPutIt) {
    Lesson lesson;
    CKpModuleMathematics* pen = lesson.switchTo(kTetrahedron);
    ASSERT_NE(pen, nullptr);
    // The stroke runs from (100, 80) to (300, 220), well inside the 480 x 320 picture, so the
    // corner point tested at the end lies 170 pixels to the right of it and 90 below.
    pen->PerformLButtonDown(0, 100, 80, 1, 1);
    pen->PerformDrag(0, 220, 160, 2, 1);
    pen->PerformLButtonUp(0, 300, 220, 3, 1);
    ASSERT_EQ(lesson.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item = lesson.item(0);
    QImage picture(480, 320, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        // The painter has a scope of its own, so painting has ended before the pixels are read.
        QPainter painter(&picture);
        item->PerformItemPaint(&painter, 0, 0, 480, 320);
    }
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) painted += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(painted, 100);
    // Nothing is painted far from the figure.
    EXPECT_EQ(picture.pixel(470, 310), qRgb(255, 255, 255));
    picture.save(kptest::testOutputFile(QStringLiteral("maths-pen-figure.png")));
}


// The segment, circle, ellipse, triangle and plot figures, each drawn by the
// pen in a real lesson: one undoable creation, shown in the slide's thumbnail
// and on a PDF page, copied by Clone as the same kind, and read back from a
// saved lesson.
TEST_F(MathPen, TheBuiltFiguresUndoRedoAndShowInThumbnailsAndPdf) {
    // The plot kinds register themselves from their own object file, which
    // this program takes in only because it uses something of it here (the
    // plug-in module takes every file).
    EXPECT_EQ(kp::numerion::plots::PlotPropertyCaption(200), QStringLiteral("Line width"));
    struct Case {
        uint32_t branch;
        const char* type;
    };
    // The branch to switch to and the type name the drawn item must report. A figure added here
    // goes through every check of the loop: picture, PDF, copy, saved file, undo and redo.
    const Case cases[] = {{39722, "KpMath2DSegment"},
                          {39721, "KpMath2DDot"},
                          {33911, "KpMath2DSegmentWith1Arrow"},
                          {33912, "KpMath2DSegmentWith2Arrow"},
                          {39723, "KpMath2DGeoSegment"},
                          {39724, "KpMath2DAngle"},
                          {39728, "KpMath2DCircle"},
                          {39729, "KpMath2DEllipse"},
                          {39730, "KpMath2DTriangle"},
                          {39731, "KpMath2DGeoTriangle"},
                          {39732, "KpMath2DRectangle"},
                          {39733, "KpMath2DQuadrangle"},
                          {39734, "KpMath2DParallelogram"},
                          {33909, "KpMath2DRhombus"},
                          {33910, "KpMath2DTrapezoid"},
                          {39735, "KpMath2DPentagon"},
                          {39736, "KpMath2DPolygon"},
                          {33913, "KpMath2DNormalTrilateral"},
                          {33916, "KpMath2DNormalHexagon"},
                          {33918, "KpMath2DNormalOctagon"},
                          {33920, "KpMath2DPlane"},
                          {40123, "KpMathToolCoordinateFunct"},
                          {40124, "KpMathToolCoordinatePolar"},
                          {40125, "KpMathToolCoordinateParam"}};
    QTemporaryDir dir;
    // What the slide paints: the ink pixels of a 320 x 240 thumbnail, and the
    // size of a one-page PDF of it.
    auto thumbnailInk = [](CKpSlide* slide) {
        // The 1024 x 768 slide is shrunk to less than a third, where thin lines blend with the
        // white. Pixels therefore count as ink below a grey of 200, not only when they are black.
        QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            slide->cache().PaintSlideTo(&painter, QRectF(0, 0, 320, 240), true);
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 200;
        return ink;
    };
    auto pdfSize = [&dir](CKpSlide* slide, const QString& name) {
        const QString path = dir.filePath(name);
        {
            // The painter is declared after the writer and so is destroyed first, which ends the
            // page before the writer closes the file. The size is read only after this scope, when
            // the file is complete.
            QPdfWriter writer(path);
            QPainter page(&writer);
            slide->cache().PaintSlideVector(&page, QRectF(0, 0, 1024, 768));
        }
        return QFile(path).size();
    };
    // An empty lesson gives the amount to compare with, so whatever a slide paints or writes by
    // itself isn't taken for the figure.
    Lesson blank;
    const int blankInk = thumbnailInk(blank.slides()->activeSlide());
    const qint64 blankPdf = pdfSize(blank.slides()->activeSlide(), QStringLiteral("blank.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        Lesson lesson;
        CKpModuleMathematics* pen = lesson.switchTo(c.branch);
        ASSERT_NE(pen, nullptr);
        pen->PerformLButtonDown(0, 200, 150, 1, 1);
        pen->PerformDrag(0, 400, 300, 2, 1);
        pen->PerformLButtonUp(0, 600, 450, 3, 1);
        ASSERT_EQ(lesson.itemCount(), 1u);
        QString type;
        lesson.item(0)->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(c.type));
        CKpSlide* slide = lesson.slides()->activeSlide();
        // Marks the slide as needing an update, so the thumbnail shows the figure just drawn and
        // not an earlier picture from the cache.
        slide->put_NeedUpdateRect(VARIANT_TRUE);
        EXPECT_GT(thumbnailInk(slide), blankInk + 20) << "the figure shows in the thumbnail";
        EXPECT_GT(pdfSize(slide, QString::number(c.branch) + QStringLiteral(".pdf")), blankPdf + 100);
        kp::ComPtr<IKpPrimitiveItem> copy;
        // The copy is handed back but not put on the slide, so the count stays at one for the undo
        // check further down.
        ASSERT_EQ(lesson.item(0)->Clone(10, 10, copy.put()), S_OK);
        QString copied;
        copy->get_Type(&copied);
        // A copy of an arrowed segment is a plain segment keeping its arrows.
        EXPECT_EQ(copied, type.startsWith(QLatin1String("KpMath2DSegmentWith")) ? QStringLiteral("KpMath2DSegment") : type);
        // Saved and opened in a fresh presentation: the same item.
        kptest::TempRoot root;
        const QString file = root.file(QStringLiteral("figure.tev"));
        // Taken before saving, as the reference for the reopened item. The network id is left out,
        // because the item read back may have another one.
        const QString stored = storedText(lesson.item(0).get());
        ASSERT_EQ(lesson.ip()->FileSaveAs(file), S_OK);
        {
            Lesson reopened;
            // FileOpen leaves the fixture's own slide in place, so the saved slide is looked up at
            // the end of the visible ones and not as the active slide.
            ASSERT_EQ(reopened.ip()->FileOpen(file), S_OK);
            // The lesson's slide comes after the blank one the fixture made.
            ASSERT_FALSE(reopened.slides()->visible().empty());
            CKpPrimitiveItems* items = reopened.slides()->visible().back()->itemList();
            ULONG count = 0;
            items->get_Count(&count);
            ASSERT_EQ(count, 1u);
            kp::ComPtr<IKpPrimitiveItem> read;
            items->Item(KpVariant(int32_t(0)), read.put());
            // Compared as std::string, so a failure prints both stored texts in readable form.
            EXPECT_EQ(storedText(read.get()).toStdString(), stored.toStdString());
        }
        // Three pen calls must count as a single command: one undo empties the slide and one redo
        // brings the figure back. Cloning and saving in between must not have added steps.
        ASSERT_EQ(lesson.presentation->UndoCommand(), S_OK);
        EXPECT_EQ(lesson.itemCount(), 0u) << "the drawing is one undo step";
        ASSERT_EQ(lesson.presentation->RedoCommand(), S_OK);
        EXPECT_EQ(lesson.itemCount(), 1u);
    }
}

// The arc tool drawn with the pen in a real lesson, then made a filled
// sector by name as the property grid does: one undoable creation, in the
// thumbnail and as a filled area on a PDF page, stored and read back, copied
// and mirrored as the same kind.
TEST_F(MathPen, AnArcDrawnWithThePenBecomesAFilledSectorInThumbnailPdfAndCopies) {
    Lesson lesson;
    CKpModuleMathematics* pen = lesson.switchTo(39727);
    ASSERT_NE(pen, nullptr);
    pen->PerformLButtonDown(0, 200, 150, 1, 1);
    // The last drag and the pen-up share the point (500, 400), so the arc's box runs from (200,
    // 150) to there. That puts the centre at (350, 275), on which the colour check below relies.
    pen->PerformDrag(0, 500, 400, 2, 1);
    pen->PerformLButtonUp(0, 500, 400, 3, 1);
    ASSERT_EQ(lesson.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item = lesson.item(0);
    EXPECT_EQ(lesson.selected(0), 1);
    kp::ComPtr<IDispatch> grid = kp::query<IDispatch>(item.get());
    ASSERT_TRUE(grid);
    // KindType 2 is the filled kind and is read back from the copies as m_kind. Both values go in
    // by name through IDispatch, so a renamed property fails at GetIDsOfNames.
    for (const auto& [name, value] : {std::pair{QStringLiteral("KindType"), KpVariant::fromI4(2)},
                                      std::pair{QStringLiteral("IsFill"), KpVariant::fromBool(VARIANT_TRUE)}}) {
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(grid->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << qPrintable(name);
        EXPECT_EQ(kp::putProperty(grid.get(), id, value), S_OK) << qPrintable(name);
    }
    CKpSlide* slide = lesson.slides()->activeSlide();
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    QImage thumbnail(320, 240, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::white);
    {
        QPainter painter(&thumbnail);
        slide->cache().PaintSlideTo(&painter, QRectF(0, 0, 320, 240), true);
    }
    // The sector's middle (the ellipse's centre is (350, 275), the quarter
    // above and right of it) shows the blue fill.
    const QColor middle = thumbnail.pixelColor(int(390 * 320 / 1024.0), int(230 * 240 / 768.0));
    // The sample point (390, 230) on the slide is pixel (121, 71) of the thumbnail: 390 * 320 /
    // 1024 = 121.875 and 230 * 240 / 768 = 71.875, both cut to whole numbers. It lies inside the
    // quarter, clear of the outline.
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);
    QTemporaryDir dir;
    auto pdfSize = [&dir](CKpSlide* shown, const QString& name) {
        {
            QPdfWriter writer(dir.filePath(name));
            QPainter page(&writer);
            shown->cache().PaintSlideVector(&page, QRectF(0, 0, 1024, 768));
        }
        return QFile(dir.filePath(name)).size();
    };
    Lesson blank;
    EXPECT_GT(pdfSize(slide, QStringLiteral("sector.pdf")),
              pdfSize(blank.slides()->activeSlide(), QStringLiteral("blank.pdf")) + 100)
        << "the fill area is on the page";
    // Stored and read back into a fresh item of the lesson.
    QString xml;
    kp::query<IKpStorage>(item.get())->ToString(SaveFileOption(saveBaseInformation), &xml);
    kp::ComPtr<IKpPrimitiveItem> reread;
    ASSERT_EQ(lesson.presentation->CreateItemByName(QStringLiteral("KpMath2DNewArc"), reread.put()), S_OK);
    // The item is read into a newly made arc, so every property that matches afterwards came from
    // the text and not from the object that was drawn.
    kp::query<IKpStorage>(reread.get())->FromString(xml, loadBaseInformation);
    QString again;
    kp::query<IKpStorage>(reread.get())->ToString(SaveFileOption(saveBaseInformation), &again);
    EXPECT_EQ(again.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\""))).toStdString(),
              xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\""))).toStdString());
    for (bool mirror : {false, true}) {
        kp::ComPtr<IKpPrimitiveItem> copy;
        // Both ways of copying must keep the type, the sector kind and the item's geometry; only
        // the matrix tells them apart.
        ASSERT_EQ(mirror ? item->Mirror(Left, 600, 0, copy.put()) : item->Clone(10, 10, copy.put()), S_OK);
        QString type;
        copy->get_Type(&type);
        EXPECT_EQ(type, QStringLiteral("KpMath2DNewArc"));
        void* object = nullptr;
        copy->GetCOMObj(&object);
        EXPECT_EQ(static_cast<CKpMath2DNewArc*>(object)->m_kind, 2);
        QTransform m;
        copy->GetItemMatrix(&m);
        // A mirrored copy has a negative horizontal scale in its matrix, a plain copy a positive
        // one. The flip is thus carried by the matrix.
        EXPECT_EQ(m.m11() < 0, mirror);
    }
    // The drawing and the two property changes: the drawing is one step.
    ASSERT_EQ(lesson.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(lesson.itemCount(), 0u);
    ASSERT_EQ(lesson.presentation->RedoCommand(), S_OK);
    EXPECT_EQ(lesson.itemCount(), 1u);
}

// What the instruments and the shape pen reach through the item list: the
// arc tool item set through its own interface, the angle by its named
// properties, each one undoable addition.
TEST_F(MathPen, TheItemListMakesArcsAndAnglesOfTheMathsItems) {
    Lesson lesson;
    CKpPrimitiveItems* list = lesson.slides()->activeSlide()->itemList();
    // The probe item serves only as a source of a render property. It isn't on the slide, and its
    // pointer is held through the whole test so that the property stays usable.
    kp::ComPtr<CKpProbeItem> renderOwner = CKpProbeItem::create();
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(renderOwner.get()));
    ASSERT_TRUE(render);
    render->SetDrawColor(0xFF20A040u);
    // A width with a fraction, to show how it reaches the figures: both the arc and the angle end
    // up with 3, so 3.9 is cut and not rounded.
    render->SetWidth(3.9f);
    const ULONG before = lesson.itemCount();
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(list->AddArc(10, 20, 200, 100, 30, -120, -1, ARC_DUAL_ARROW, render.get(), item.put()), S_OK);
    kp::ComPtr<IKpMath2DNewArc> arc = kp::query<IKpMath2DNewArc>(item.get());
    ASSERT_TRUE(arc);
    int32_t arrows = 0, width = 0;
    arc->get_ArrowNum(&arrows);
    arc->get_linewidth(&width);
    // ARC_DUAL_ARROW arrives as an arrow count of two. The colour check that follows expects 0xA0,
    // the green part of 0xFF20A040.
    EXPECT_EQ(arrows, 2);
    EXPECT_EQ(width, 3);
    kp::ComPtr<IKpColor> color;
    arc->get_lineColor(color.put());
    unsigned char green = 0;
    color->get_Green(&green);
    EXPECT_EQ(green, 0xA0);
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    // The given box starts at x = 10 and is 200 wide, so its middle is 110. The arc covers only
    // part of the ellipse and its own box is off that middle, hence the wide tolerance.
    EXPECT_NEAR(x + w / 2, 110, 60);
    EXPECT_EQ(lesson.itemCount(), before + 1);

    kp::ComPtr<IKpPrimitiveItem> corner;
    ASSERT_EQ(list->AddCorner(300, 100, 200, 200, 400, 200, -1, render.get(), corner.put()), S_OK);
    void* object = nullptr;
    corner->GetCOMObj(&object);
    auto* angle = static_cast<CKpMath2DAngle*>(object);
    // The second of the three points is the corner, and the arms are offsets from it: (400, 200)
    // gives (200, 0) and (300, 100) gives (100, -100). The third point thus becomes the first arm,
    // and the angle between the two is 45 degrees.
    EXPECT_EQ(QPointF(angle->m_originX, angle->m_originY), QPointF(200, 200));
    EXPECT_EQ(angle->arm1(), QPoint(200, 0));
    EXPECT_EQ(angle->arm2(), QPoint(100, -100));
    EXPECT_EQ(angle->Label(), QStringLiteral("45°"));
    EXPECT_EQ(angle->m_lineWidth, 3);
    EXPECT_EQ(lesson.itemCount(), before + 2);
    // The arc and the angle are separate steps: one undo takes the angle away and leaves the arc.
    ASSERT_EQ(lesson.presentation->UndoCommand(), S_OK);
    EXPECT_EQ(lesson.itemCount(), before + 1);
}

// The item list's figure calls (the compasses, the protractor and the shape
// pen use them) make the real figures through their named properties.
TEST_F(MathPen, TheItemListMakesTheRoundFiguresAndTrianglesByTheirProperties) {
    for (const char* option : {"0", "1"}) {
        SCOPED_TRACE(option);
        auto app = kptest::FakeApplication::create();
        // This application switch decides which triangle class AddTriangle makes, so the whole
        // test runs once with it off and once with it on. It is set before the lesson is made.
        app->switches.insert(QStringLiteral("BO_MathMatics_GeoTriagle"), QString::fromLatin1(option));
        Lesson lesson(app.get());
        CKpPrimitiveItems* items = lesson.slides()->activeSlide()->itemList();
        auto objectOf = [](IKpPrimitiveItem* item) {
            void* object = nullptr;
            if (item) item->GetCOMObj(&object);
            return object;
        };
        kp::ComPtr<IKpPrimitiveItem> circle, dotless, ellipse, triangle;
        ASSERT_EQ(items->AddCircle(100, 100, 80, -1, nullptr, circle.put()), S_OK);
        // The two circles differ in place and in the fourth argument only: with -1 the centre dot
        // is on, with -1000 it is off.
        ASSERT_EQ(items->AddCircle(300, 100, 80, -1000, nullptr, dotless.put()), S_OK);
        ASSERT_EQ(items->AddEllipse(200, 300, 120, 60, 0, -1, nullptr, ellipse.put()), S_OK);
        ASSERT_EQ(items->AddTriangle(10, 200, 60, 120, 110, 200, -1, nullptr, triangle.put()), S_OK);
        ASSERT_TRUE(circle && dotless && ellipse && triangle);
        auto* c = static_cast<CKpMath2DCircle*>(objectOf(circle.get()));
        // AddCircle takes the upper left corner and the diameter: (100, 100) and 80 give the
        // centre (140, 140) and the radius 40. The ellipse likewise takes its full size, 120 x 60,
        // and keeps the halves, 60 and 30.
        EXPECT_EQ(QPointF(c->m_originX, c->m_originY), QPointF(140, 140));
        EXPECT_EQ(c->radius(), QPoint(40, 0));
        EXPECT_TRUE(c->m_circleCenter);
        EXPECT_FALSE(static_cast<CKpMath2DCircle*>(objectOf(dotless.get()))->m_circleCenter);
        auto* e = static_cast<CKpMath2DEllipse*>(objectOf(ellipse.get()));
        EXPECT_EQ(e->m_w, 60);
        EXPECT_EQ(e->m_h, 30);
        QString type;
        triangle->get_Type(&type);
        const bool geo = *option == '1';
        EXPECT_EQ(type, geo ? QStringLiteral("KpMath2DGeoTriangle") : QStringLiteral("KpMath2DTriangle"));
        // The object comes as a void*, so the cast has to follow the switch. Both classes keep
        // their points relative to the first one: (60, 120) less (10, 200) is (50, -80).
        const QPoint apex = geo ? static_cast<CKpMath2DGeoTriangle*>(objectOf(triangle.get()))->vertex(1)
                                : static_cast<CKpMath2DTriangle*>(objectOf(triangle.get()))->vertex(1);
        EXPECT_EQ(apex, QPoint(50, -80));
        EXPECT_EQ(lesson.itemCount(), 4u);
    }
}

// A board pen draws the figures from the board service's pen messages (pen,
// x, y, tick, pressure, button), as on a board whose service does not move
// the pointer; the item is selected afterwards.
TEST_F(MathPen, ABoardPenDrawsTheFiguresFromThePenMessages) {
    // Builds one message: only place and tick vary, while pen 0, the pressure and the button stay
    // fixed. penText(100, 100, 1000) gives "0;100;100;1000;-0.500000;0;".
    auto penText = [](int x, int y, int tick) {
        return QStringLiteral("0;%1;%2;%3;-0.500000;0;").arg(x).arg(y).arg(tick);
    };
    for (uint32_t branch : {39728u, 39729u, 39730u, 39731u}) {
        SCOPED_TRACE(branch);
        Lesson lesson;
        // The lesson is set up for the board before the pen switches to the figure, and the
        // messages come last.
        lesson.modules->SetPensSame(VARIANT_FALSE);
        ASSERT_EQ(lesson.modules->SetDeviceType(1000), S_OK);
        ASSERT_NE(lesson.switchTo(branch), nullptr);
        auto* router = static_cast<IKpMessageMgr*>(lesson.presentation.get());
        // 1326 begins the stroke, 1328 moves it and 1329 ends it. The ten moves go from (115, 110)
        // to (250, 200), and the end repeats the last place, so the figure keeps its size at
        // pen-up.
        router->MessageRouting(1326, penText(100, 100, 1000));
        for (int i = 1; i <= 10; ++i) router->MessageRouting(1328, penText(100 + i * 15, 100 + i * 10, 1000 + i * 10));
        router->MessageRouting(1329, penText(250, 200, 1200));
        ASSERT_EQ(lesson.itemCount(), 1u);
        QString type;
        lesson.item(0)->get_Type(&type);
        EXPECT_EQ(QStringView(MathTypeOfBranch(branch)), type);
        EXPECT_EQ(lesson.selected(0), 1);
    }
}

// A trapezoid and a hexagon drawn by the pen, filled through their "IsFill"
// property, saved to a .tev and opened in a fresh presentation: the same
// items, filled, with the same stored text.
TEST_F(MathPen, DrawnFilledFiguresComeBackFromASavedLessonUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figures.tev"));
    // Hides the helper of the same name above and doesn't remove the network id. These items must
    // therefore come back with the id they were saved with.
    auto storedText = [](IKpPrimitiveItem* item) {
        QString xml;
        kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
        return xml;
    };
    QStringList before;
    {
        Lesson lesson;
        // The first stroke covers x from 150 to 350 and the second from 500 to 700, so neither
        // figure hides the fill of the other in the page picture.
        const std::pair<uint32_t, QPointF> strokes[] = {{33910, {150, 150}}, {33916, {500, 150}}};
        for (const auto& [branch, at] : strokes) {
            CKpModuleMathematics* pen = lesson.switchTo(branch);
            ASSERT_NE(pen, nullptr);
            pen->PerformLButtonDown(0, float(at.x()), float(at.y()), 1, 1);
            pen->PerformDrag(0, float(at.x()) + 100, float(at.y()) + 80, 2, 1);
            pen->PerformLButtonUp(0, float(at.x()) + 200, float(at.y()) + 160, 3, 1);
        }
        ASSERT_EQ(lesson.itemCount(), 2u);
        for (ULONG i = 0; i < 2; ++i) {
            kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(lesson.item(i).get());
            ASSERT_TRUE(dispatch);
            const QString name = QStringLiteral("IsFill");
            DISPID id = DISPID_UNKNOWN;
            ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
            EXPECT_EQ(kp::putProperty(dispatch.get(), id, KpVariant::fromBool(VARIANT_TRUE)), S_OK);
            // Taken after the fill is set, so the text describes the item as it is saved. The
            // attribute check makes sure the fill really is in it, otherwise two unfilled items
            // would compare equal too.
            before << storedText(lesson.item(i).get());
            EXPECT_TRUE(before.last().contains(QLatin1String("ArtObj_Fill=\"1\""))) << qPrintable(before.last());
        }
        ASSERT_TRUE(lesson.presentation->SaveDocument(path, 1));
        // QFile::copy doesn't overwrite an existing file, so the one from an earlier run has to go
        // first.
        QFile::remove(kptest::testOutputFile(QStringLiteral("maths-filled-figures.tev")));
        QFile::copy(path, kptest::testOutputFile(QStringLiteral("maths-filled-figures.tev")));
    }
    Lesson reopened;
    // Closing drops the slide the fixture made, so after opening the active slide is the saved one
    // and itemCount() counts the saved items.
    reopened.presentation->CloseDocument(true);
    ASSERT_TRUE(reopened.presentation->OpenDocument(path, 1));
    ASSERT_EQ(reopened.itemCount(), 2u);
    const char* types[] = {"KpMath2DTrapezoid", "KpMath2DNormalHexagon"};
    for (ULONG i = 0; i < 2; ++i) {
        QString type;
        reopened.item(i)->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(types[i]));
        EXPECT_EQ(storedText(reopened.item(i).get()).toStdString(), before[int(i)].toStdString());
    }
    // The interior shows in the reopened lesson's page picture.
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        reopened.slides()->activeSlide()->cache().PaintSlideTo(&painter, QRectF(0, 0, 1024, 768), true);
    }
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only clearly blue pixels, so black outlines and the white page stay out. The
            // limit of 2000 is far more than lines alone would give.
            blue += c.blue() > 200 && c.red() < 150 && c.green() < 150;
        }
    EXPECT_GT(blue, 2000) << "both interiors are filled";
    image.save(kptest::testOutputFile(QStringLiteral("maths-filled-figures.png")));
}

// The six whiteboard shapes of an imported lesson and two polylines, put on
// a slide through the item list as the import does, saved, reopened and
// exported to PDF: the same stored text, the shapes on the page.
TEST_F(MathPen, WhiteboardShapesAndPolylinesComeBackFromASavedLessonAndReachThePdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.tev"));
    IKpRenderProperty* rawRender = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                     QStringLiteral("Bedrove.KpRenderProperty"), &rawRender),
              S_OK);
    // The creating call already gave a reference to the raw pointer. adopt() takes that one over,
    // where an ordinary ComPtr would add a second that nobody releases.
    kp::ComPtr<IKpRenderProperty> render = kp::ComPtr<IKpRenderProperty>::adopt(rawRender);
    render->SetDrawColor(0xFF202020u);
    render->SetWidth(3);
    render->SetFillColor(0xFF3080F0u);
    auto storedText = [](IKpPrimitiveItem* item) {
        QString xml;
        kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
        return xml;
    };
    auto ink = [](CKpSlide* slide) {
        QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            slide->cache().PaintSlideTo(&painter, QRectF(0, 0, 1024, 768), true);
        }
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 200;
        return n;
    };
    // Six numbers of a transform that changes nothing, so the shapes land exactly where their
    // boxes or points say.
    const QString identity = QStringLiteral("1,0,0,1,0,0");
    QStringList before;
    int inkBefore = 0;
    {
        Lesson lesson;
        CKpPrimitiveItems* list = lesson.slides()->activeSlide()->itemList();
        // The first four shapes are given by a box and no points, the polyline and the polygon by
        // points and a zero box. Their points are pairs with a comma, whereas AddPolyline below
        // takes one plain row of numbers.
        const struct {
            const char* type;
            float a, b, c, d;
            const char* points;
        } shapes[] = {{"KpMath2DIWBSegment", 20, 20, 200, 90, ""},
                      {"KpMath2DIWBRectangle", 250, 20, 150, 80, ""},
                      {"KpMath2DIWBEllipse", 450, 20, 160, 90, ""},
                      {"KpMath2DIWBCircle", 650, 20, 90, 90, ""},
                      {"KpMath2DIWBPolyline", 0, 0, 0, 0, "20,200 120,260 220,200 320,260"},
                      {"KpMath2DIWBPolygon", 0, 0, 0, 0, "400,200 520,200 460,300"}};
        for (const auto& shape : shapes) {
            kp::ComPtr<IKpPrimitiveItem> item;
            ASSERT_EQ(list->AddSpecialItem(QString::fromLatin1(shape.type), shape.a, shape.b, shape.c, shape.d,
                                           QString::fromLatin1(shape.points), identity, render.get(), item.put()),
                      S_OK)
                << shape.type;
        }
        for (const char* vertices : {"100 400 300 420 500 400", "600 400 700 500 800 400 610 410"}) {
            kp::ComPtr<IKpPrimitiveItem> item;
            ASSERT_EQ(list->AddPolyline(0, 0, QString::fromLatin1(vertices), -1, render.get(), item.put()), S_OK);
        }
        // A shape without a render property is refused and nothing is added.
        kp::ComPtr<IKpPrimitiveItem> none;
        EXPECT_EQ(list->AddSpecialItem(QStringLiteral("KpMath2DIWBCircle"), 1, 2, 3, 4, QString(), identity, nullptr,
                                       none.put()),
                  E_FAIL);
        // Six shapes and two polylines. The refused circle must not be among them.
        ASSERT_EQ(lesson.itemCount(), 8u);
        for (ULONG i = 0; i < 8; ++i)
            before << storedText(lesson.item(i).get());
        // Measured before the lesson goes out of scope, because the reopened slide is compared
        // with this number.
        inkBefore = ink(lesson.slides()->activeSlide());
        ASSERT_TRUE(lesson.presentation->SaveDocument(path, 1));
        QFile::remove(kptest::testOutputFile(QStringLiteral("maths-whiteboard-shapes.tev")));
        QFile::copy(path, kptest::testOutputFile(QStringLiteral("maths-whiteboard-shapes.tev")));
    }
    Lesson reopened;
    reopened.presentation->CloseDocument(true);
    ASSERT_TRUE(reopened.presentation->OpenDocument(path, 1));
    ASSERT_EQ(reopened.itemCount(), 8u);
    for (ULONG i = 0; i < 8; ++i)
        EXPECT_EQ(storedText(reopened.item(i).get()).toStdString(), before[int(i)].toStdString()) << i;
    CKpSlide* slide = reopened.slides()->activeSlide();
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    EXPECT_GT(inkBefore, 5000);
    // A fiftieth, so 2 per cent, may differ: with 10000 ink pixels the reopened slide may have 200
    // more or fewer. The check above makes sure there is enough ink for this to mean something.
    EXPECT_NEAR(ink(slide), inkBefore, inkBefore / 50) << "the reopened slide shows the same shapes";
    // The PDF page holds the shapes as vectors.
    Lesson blank;
    auto pdfSize = [&dir](CKpSlide* s, const QString& name) {
        const QString file = dir.filePath(name);
        {
            QPdfWriter writer(file);
            QPainter page(&writer);
            s->cache().PaintSlideVector(&page, QRectF(0, 0, 1024, 768));
        }
        return QFile(file).size();
    };
    EXPECT_GT(pdfSize(slide, QStringLiteral("shapes.pdf")),
              pdfSize(blank.slides()->activeSlide(), QStringLiteral("blank.pdf")) + 300);
    QFile::remove(kptest::testOutputFile(QStringLiteral("maths-whiteboard-shapes.pdf")));
    QFile::copy(dir.filePath(QStringLiteral("shapes.pdf")),
                kptest::testOutputFile(QStringLiteral("maths-whiteboard-shapes.pdf")));
}

TEST_F(MathPen, TheFormulaAndTheSegmentOpenTheirDialogsWithTheFrameDisabled) {
    auto frame = TestFrame::create();
    auto app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(frame.get());
    Lesson lesson(app.get());
    auto dialogs = std::make_shared<RecordingDialogs>();
    dialogs->frame = frame.get();
    SetMathEditDialogs(dialogs);
    const struct {
        const char* type;
        const char* call; // "" none
    } cases[] = {{"KpMathToolExpressions", "formula state 3 disabled"},
                 {"KpMath2DGeoSegment", "segment state 3 disabled"},
                 {"KpMath2DCircle", ""}};
    for (const auto& c : cases) {
        dialogs->calls.clear();
        // Both logs are emptied for each case, so the false, true expected below belongs to this
        // edit alone.
        frame->systemEnable.clear();
        // Each edit ends on the selection tool: the maths pen is taken again.
        CKpModuleMathematics* pen = lesson.switchTo(kCircle);
        ASSERT_NE(pen, nullptr);
        auto probe = CKpProbeItem::create();
        probe->m_typeName = QString::fromLatin1(c.type);
        EXPECT_EQ(pen->EditPrimitiveItem(static_cast<IKpPrimitiveItem*>(probe.get())), S_OK);
        // Joining the calls lets one comparison cover all cases: no call gives the empty text of
        // the circle's row, and an unwanted second call would show after a bar.
        EXPECT_EQ(dialogs->calls.join(u'|'), QString::fromLatin1(c.call)) << c.type;
        if (*c.call) {
            // The frame is disabled exactly once before the dialog and enabled once after it, in
            // that order. A kind without a dialog must not touch the frame at all.
            EXPECT_EQ(frame->systemEnable, (QList<bool>{false, true})) << c.type;
            ULONG module = 0;
            lesson.modules->GetPenModuleID(0, &module, nullptr);
            EXPECT_EQ(module, kSelectionModuleId) << c.type;
        } else {
            EXPECT_TRUE(frame->systemEnable.isEmpty()) << c.type;
        }
    }
    // Editing nothing counts as success: a null item answers S_OK.
    EXPECT_EQ(lesson.switchTo(kCircle)->EditPrimitiveItem(nullptr), S_OK);
    SetMathEditDialogs(nullptr);
}

// --- one maths pen per presentation -------------------------------------------------------

struct Tabs : MathPen {
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    kp::ComPtr<TestFrame> frame = TestFrame::create();
    kp::ComPtr<CKpMathematicsManager> manager = CKpMathematicsManager::create();
    void SetUp() override {
        MathPen::SetUp();
        // The manager reaches the frame through the application, so this must be set before
        // OnConnection, or the events fired by the tests would find no listener.
        app->mainFrame = kp::ComPtr<IKpMainFrame>(frame.get());
        app->keepsPresentation = true;
    }
    // Runs even after a test that has disconnected by itself, which works because a repeated
    // OnDisConnection does nothing more and answers S_OK.
    void TearDown() override { manager->OnDisConnection(); }
    // Plays a change of tab as the frame reports it: "Before" while the old presentation is still
    // the active one, then the change, then "After". With before false the first event is left
    // out.
    void activate(Lesson& lesson, bool before = true) {
        if (before) frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
        app->current = kp::ComPtr<IKpPresentation>(lesson.ip());
        frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    }
    static int mathPens(Lesson& lesson) {
        int n = 0;
        // Looks at the list's registered modules and not at the copies the pens hold, so switching
        // a pen to maths doesn't raise the number.
        for (const auto& module : lesson.modules->prototypes()) {
            ULONG id = 0;
            module->get_ModuleID(&id);
            n += id == 17;
        }
        return n;
    }
};

TEST_F(Tabs, EachPresentationHasItsOwnMathPenAndOutlivesTheOther) {
    // Held by pointer so that this tab can be closed in the middle of the test while the second
    // goes on. Both lessons start without a maths pen, so whatever is counted was added by the
    // manager.
    auto first = std::make_unique<Lesson>(app.get(), false);
    Lesson second(app.get(), false);
    app->current = kp::ComPtr<IKpPresentation>(first->ip());
    ASSERT_EQ(manager->OnConnection(app.get()), S_OK);
    EXPECT_EQ(mathPens(*first), 1);
    EXPECT_NE(manager->presentationCookie(), kNotConnected);
    activate(second);
    // Activating again must find the pen already there. Adding one per event would pile up pens
    // each time the user returns to a tab.
    activate(second);        // activated twice: still one
    activate(second, false); // "After" without "Before"
    EXPECT_EQ(mathPens(second), 1);
    EXPECT_EQ(mathPens(*first), 1);
    // The frame's request adds none where one is.
    frame->events.fire(ev::AddPluginModule, {KpVariant::fromI8(int64_t(reinterpret_cast<intptr_t>(second.ip())))});
    // The presentation travels as a pointer in a 64-bit integer, and 0 stands for none: the event
    // is ignored and no pen is added.
    frame->events.fire(ev::AddPluginModule, {KpVariant::fromI8(0)});
    EXPECT_EQ(mathPens(second), 1);
    EXPECT_NE(first->registered(), second.registered());
    // The first tab closes; the second draws on.
    app->current.reset();
    // The application lets go of the presentation first, so the lesson isn't held there while it
    // is taken down.
    first.reset();
    app->current = kp::ComPtr<IKpPresentation>(second.ip());
    // The command must act on the presentation that is active now. Its effect is checked by
    // drawing: pen 0 of the second lesson has to hold a maths pen, and the stroke has to leave one
    // item.
    EXPECT_EQ(manager->RunCommand(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_CIRCLE"), nullptr), S_OK);
    CKpModuleMathematics* pen = second.pen();
    ASSERT_NE(pen, nullptr);
    pen->PerformLButtonDown(0, 20, 20, 1, 1);
    pen->PerformLButtonUp(0, 90, 90, 2, 1);
    EXPECT_EQ(second.itemCount(), 1u);
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(second.registered());
    kp::ComPtr<IKpPrimitiveItem> item;
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpMath2DCircle"), item.put()), S_OK);
}

TEST_F(Tabs, AConnectionWithoutItsPenIsRefusedAndLeavesNothingListening) {
    Lesson lesson(app.get(), false);
    app->current = kp::ComPtr<IKpPresentation>(lesson.ip());
    // A maker that returns nothing stands for a pen that can't be made. Setting null further down
    // brings the normal maker back, which the second connection relies on.
    SetMathModuleMaker([] { return kp::ComPtr<CKpModuleMathematics>(); });
    // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare with S_OK to
    // notice the refusal.
    EXPECT_EQ(manager->OnConnection(app.get()), S_FALSE);
    SetMathModuleMaker(nullptr);
    // Both subscriptions must be undone on refusal. A frame cookie left behind would let the event
    // fired below add a pen for a plug-in that isn't connected.
    EXPECT_EQ(manager->frameCookie(), kNotConnected);
    EXPECT_EQ(manager->presentationCookie(), kNotConnected);
    EXPECT_EQ(mathPens(lesson), 0);
    // The frame's events reach the refused plug-in no more.
    frame->events.fire(ev::AddPluginModule, {KpVariant::fromI8(int64_t(reinterpret_cast<intptr_t>(lesson.ip())))});
    EXPECT_EQ(mathPens(lesson), 0);
    // Connected again once the pen can be made.
    EXPECT_EQ(manager->OnConnection(app.get()), S_OK);
    EXPECT_EQ(mathPens(lesson), 1);
}

TEST_F(Tabs, EventsOutOfOrderAndWithoutAPresentation) {
    Lesson lesson(app.get(), false);
    // No presentation at connection: no pen anywhere, no presentation sink.
    ASSERT_EQ(manager->OnConnection(app.get()), S_OK);
    EXPECT_EQ(manager->presentationCookie(), kNotConnected);
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))}); // none active
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("after"))});
    app->current = kp::ComPtr<IKpPresentation>(lesson.ip());
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("after"))});
    // Neither the word in small letters nor an event without arguments counts as an activation,
    // even with a presentation active by now, so the count stays at zero.
    frame->events.fire(ev::ChangeActivePresentation, {});
    EXPECT_EQ(mathPens(lesson), 0);
    frame->events.fire(ev::AddPluginModule, {KpVariant::fromI8(int64_t(reinterpret_cast<intptr_t>(lesson.ip())))});
    // The same request twice leaves one pen: the manager looks for an existing one before it adds
    // another.
    frame->events.fire(ev::AddPluginModule, {KpVariant::fromI8(int64_t(reinterpret_cast<intptr_t>(lesson.ip())))});
    EXPECT_EQ(mathPens(lesson), 1);
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    // A second "Before" finds no presentation connected any more and must change nothing.
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("Before"))});
    EXPECT_EQ(manager->presentationCookie(), kNotConnected);
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    EXPECT_EQ(manager->OnDisConnection(), S_OK);
    // After disconnection the frame's events reach nothing.
    frame->events.fire(ev::ChangeActivePresentation, {KpVariant(QStringLiteral("After"))});
    // The lesson is still the active presentation, so a manager that went on listening would have
    // connected to it on this "After" and the cookie would show it.
    EXPECT_EQ(manager->presentationCookie(), kNotConnected);
}

} // namespace
