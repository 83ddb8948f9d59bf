// Where commands enter a presentation: the canvas timer that runs peers'
// records (never under a writing pen), undo and redo with the pens put
// back, pairing of a dual-board main and aid presentation, and the frame's
// projection and active-presentation events.
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds the byte form a peer's record arrives in: two 4-byte lengths in the machine's own byte
// order, then the text as UTF-16 without a terminator. Lengths count bytes, not characters. With
// NetID 901 the text that receive() makes has 48 characters, so the first length is 96, the
// attachment length is 0 and the record has 104 bytes.
QByteArray netRecord(const QString& xml) {
    const int32_t xmlLength = int32_t(xml.size() * 2), attachLength = 0;
    QByteArray r(8, 0);
    std::memcpy(r.data(), &xmlLength, 4);
    std::memcpy(r.data() + 4, &attachLength, 4);
    r.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    return r;
}

// Hands over one peer record that creates a slide; the first number in IDs becomes the new slide's
// NetID. The byte array ends with this function, so a queued record must not point into it when it
// runs later.
HRESULT receive(DocumentFixture& f, uint64_t slideNetId) {
    const QByteArray r = netRecord(
        QStringLiteral("<Slide_Create Name=\"Slide_Create\" IDs=\"%1,0,\"/>").arg(slideNetId));
    return f.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0);
}

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms) {
    // The condition is tested before the first event pass and once more after the loop, so a
    // change made by the very last pass still counts as success.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Unlike waitFor this has no early way out: it lets the full time pass, which is what a check that
// nothing happens needs.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Starts each test with one visible slide. The slide comes last in the constructor, after data
// folder and module list are in place, so later slide counts are one higher than the number of
// slides the test itself makes.
struct WithModules : DocumentFixture {
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kptest::TempRoot root; // peers' slides are only made with a data folder
    WithModules() {
        presentation->SetDataFolder(root.path());
        presentation->SetModules(modules.get());
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
};

} // namespace

TEST(NetworkQueue, RecordsWaitForThePenAndRunInOneTickInArrivalOrder) {
    kptest::ensureGuiApp();
    WithModules f;
    // A canvas window is what turns queueing on. The next test shows the other case: without one
    // there is neither a queue nor a timer.
    f.presentation->SetCanvasWnd(7);
    f.modules->writing = true;
    // S_OK here means the record was accepted, not that it ran; the slide count stays at 1 until
    // the pen lifts.
    ASSERT_EQ(receive(f, 901), S_OK);
    ASSERT_EQ(receive(f, 902), S_OK);
    ASSERT_NE(f.presentation->netQueueTimer(), nullptr);
    EXPECT_TRUE(f.presentation->netQueueTimer()->isActive());
    EXPECT_EQ(f.presentation->netQueueTimer()->interval(), 500);
    // More than two ticks pass while the pen is down: nothing lands.
    spin(1200);
    // The one slide is the fixture's own. A tick under the pen must leave both records queued and
    // the timer running, or they would never be tried again.
    EXPECT_EQ(f.slides()->visible().size(), 1u);
    EXPECT_EQ(f.presentation->queuedNetRecords(), 2);
    EXPECT_TRUE(f.presentation->netQueueTimer()->isActive());
    // The pen lifts: the next tick runs both records, in arrival order,
    // and the timer stops.
    f.modules->writing = false;
    // Three slides are the fixture's plus 901 and 902. The 5000 ms are only an upper limit: with a
    // 500 ms interval the wait normally ends at the next tick.
    ASSERT_TRUE(waitFor([&] { return f.slides()->visible().size() == 3u; }, 5000));
    EXPECT_EQ(f.slides()->GetSlideAt(1)->netId(), 901u);
    EXPECT_EQ(f.slides()->GetSlideAt(2)->netId(), 902u);
    EXPECT_EQ(f.presentation->queuedNetRecords(), 0);
    EXPECT_FALSE(f.presentation->netQueueTimer()->isActive());
}

TEST(NetworkQueue, WithoutCanvasNothingIsQueuedAndADirectRunWaitsForThePen) {
    WithModules f;
    EXPECT_EQ(receive(f, 903), S_OK);
    EXPECT_EQ(f.presentation->queuedNetRecords(), 0);
    EXPECT_EQ(f.presentation->netQueueTimer(), nullptr);
    f.presentation->SetCanvasWnd(7);
    ASSERT_EQ(receive(f, 904), S_OK);
    f.modules->writing = true;
    // A direct call obeys the pen as the timer does: it fails and keeps the record queued, so the
    // same call succeeds once the pen is up.
    EXPECT_EQ(f.presentation->ProcessNetCommands(), E_FAIL);
    EXPECT_EQ(f.presentation->queuedNetRecords(), 1);
    f.modules->writing = false;
    EXPECT_EQ(f.presentation->ProcessNetCommands(), S_OK);
    // Two slides are the fixture's and 904. Record 903 got S_OK without a canvas but left no slide
    // behind.
    EXPECT_EQ(f.slides()->visible().size(), 2u);
}

TEST(UndoRedo, PensAreClearedAndPutBackOnTheSelectionTool) {
    WithModules f;
    kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(10, 10);
    ASSERT_TRUE(item);
    // Pen 3 edits text (module 9), pen 4 draws with the smooth pen (1).
    f.modules->pens[3].module = 9;
    f.modules->pens[4].module = 1;
    // Gives pen 0 a selected item, so that the emptied selection after the undo is a visible
    // effect and not just the starting state.
    f.modules->pens[0].selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
    // The fake's counter runs on from the set-up, so only the difference across the undo is
    // compared.
    const int clearsBefore = f.modules->totalClears();
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.modules->totalClears() - clearsBefore, 11);
    EXPECT_TRUE(f.modules->pens[0].selection->items.empty());
    // Only some tools are put back: pen 3 goes from 9 to 6 and, at the redo, pen 5 from 26 to 6,
    // while pen 4 keeps its drawing module 1.
    EXPECT_EQ(f.modules->pens[3].module, 6u);
    EXPECT_EQ(f.modules->pens[4].module, 1u);
    EXPECT_TRUE(f.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).empty());
    f.modules->pens[5].module = 26;
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.modules->pens[5].module, 6u);
    EXPECT_EQ(f.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).size(), 1u);
    // Without a module list the same calls still undo and redo.
    f.presentation->SetModules(nullptr);
    EXPECT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.ip()->RedoCommand(), S_OK);
}

TEST(Pairing, AidSharesTheMainBufferAndBothListsKnowThePair) {
    DocumentFixture main;
    // On the heap because the test has to destroy the aid while the main presentation is still
    // alive.
    auto aid = std::make_unique<DocumentFixture>();
    main.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    aid->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    EXPECT_EQ(aid->ip()->SetAidPresentationParamters(nullptr), E_FAIL);
    ASSERT_EQ(aid->ip()->SetAidPresentationParamters(main.ip()), S_OK);
    EXPECT_TRUE(aid->presentation->isAidPresentation());
    EXPECT_FALSE(aid->presentation->autoSaveAllowed());
    EXPECT_FALSE(aid->presentation->autoSaveEnabled());
    EXPECT_TRUE(main.presentation->autoSaveAllowed());
    // Each list holds both pointers, its own side included, so either one can find the other.
    for (CKpSlides* list : {main.slides(), aid->slides()}) {
        EXPECT_EQ(list->pairMain(), main.presentation.get());
        EXPECT_EQ(list->pairAid(), aid->presentation.get());
    }
    // The aid's own history is gone; what it adds from now on is undone
    // through the main presentation's buffer.
    VARIANT_BOOL canUndo = VARIANT_TRUE;
    aid->ip()->IsUndoCommand(&canUndo);
    EXPECT_EQ(canUndo, VARIANT_TRUE); // main's slide creation, shared
    ASSERT_TRUE(aid->addProbe(5, 5));
    EXPECT_EQ(aid->slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).size(), 1u);
    // The item was added on the aid's slide, yet the undo is called on the main presentation and
    // takes it away there, which only works with a shared buffer.
    ASSERT_EQ(main.ip()->UndoCommand(), S_OK);
    EXPECT_TRUE(aid->slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).empty());

    // Unpairing only detaches the aid's slide list.
    EXPECT_EQ(aid->ip()->ClearAidPresentationParamters(nullptr), E_FAIL);
    ASSERT_EQ(aid->ip()->ClearAidPresentationParamters(main.ip()), S_OK);
    // After unpairing the aid's list has no slides at all, neither shown nor in the pool, but its
    // presentation() still leads to the main presentation.
    EXPECT_EQ(aid->slides()->activeSlide(), nullptr);
    EXPECT_TRUE(aid->slides()->visible().empty());
    EXPECT_TRUE(aid->slides()->owned().empty());
    EXPECT_EQ(aid->slides()->presentation(), main.presentation.get());
    EXPECT_EQ(main.slides()->visible().size(), 1u);

    // The aid goes first: the main list forgets it instead of keeping a
    // pointer to a destroyed presentation.
    aid.reset();
    EXPECT_EQ(main.slides()->pairAid(), nullptr);
    // A projection change reaches the paired side too, so this call would use a dead pointer if
    // the main list still held the aid.
    EXPECT_EQ(main.presentation->OnProjectChanged(1), S_OK);
}

TEST(Projection, EndingItInAMultiDocumentUndoesTheDrawingButKeepsTheSlide) {
    WithModules f;
    f.presentation->SetPresentationType(QStringLiteral("MDIDoc"));
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    ASSERT_EQ(f.slides()->activeIndex(), 1);
    // Drawing from here on is what the end of the projection takes back: two items on slide 1 and,
    // after the page change, one on slide 0.
    ASSERT_EQ(f.presentation->OnProjectChanged(1), S_OK);
    EXPECT_TRUE(f.presentation->isProjecting());
    ASSERT_TRUE(f.addProbe(1, 1));
    ASSERT_TRUE(f.addProbe(2, 2));
    IKpSlide* shown = nullptr;
    ASSERT_EQ(f.slides()->SlideChangeShow(0, &shown), S_OK);
    // The slide comes back with a reference that the caller has to give up.
    if (shown) shown->Release();
    ASSERT_TRUE(f.addProbe(3, 3));
    const int clearsBefore = f.modules->totalClears();
    // Codes 32 and 64 are not projection changes.
    EXPECT_EQ(f.presentation->OnProjectChanged(32), S_OK);
    EXPECT_TRUE(f.presentation->isProjecting());
    ASSERT_EQ(f.presentation->OnProjectChanged(0), S_OK);
    EXPECT_FALSE(f.presentation->isProjecting());
    EXPECT_EQ(f.slides()->activeIndex(), 0); // the slide change stays
    for (CKpSlide* slide : f.slides()->visible())
        EXPECT_TRUE(slide->itemList()->items(CKpPrimitiveItems::List::Shown).empty());
    EXPECT_GE(f.modules->totalClears() - clearsBefore, 11);
}

TEST(Projection, TheAidSideFollowsTheMainProjectionAndPage) {
    // The aid is declared second and so destroyed first, the same order in which the pairing test
    // ends.
    DocumentFixture main, aid;
    main.presentation->SetBuildOption(QStringLiteral("BO_Twinpane"), true);
    ASSERT_EQ(aid.ip()->SetAidPresentationParamters(main.ip()), S_OK);
    main.slides()->put_SlidesParameter(
        QStringLiteral("SlideSize"), KpVariant(QList<KpVariant>{KpVariant(QStringLiteral("1600")),
                                                                KpVariant(QStringLiteral("900"))}));
    // Code 2 starts the projection on both sides and carries the page size over; code 4 ends it on
    // both. The size was set on the main list alone, so 1600 x 900 on the aid must come from
    // there.
    ASSERT_EQ(main.presentation->OnProjectChanged(2), S_OK);
    EXPECT_TRUE(aid.presentation->isProjecting());
    KpVariant size;
    aid.slides()->get_SlidesParameter(QStringLiteral("SlideSize"), &size);
    const QList<KpVariant> parts = size.arrayElements();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_FLOAT_EQ(parts[0].toText().value_or(QString()).toFloat(), 1600.0f);
    EXPECT_FLOAT_EQ(parts[1].toText().value_or(QString()).toFloat(), 900.0f);
    ASSERT_EQ(main.presentation->OnProjectChanged(4), S_OK);
    EXPECT_FALSE(aid.presentation->isProjecting());
}

TEST(ActivePresentation, BeforeMakesTheItemsStaticAndOtherTextsDoNothing) {
    WithModules f;
    kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(1, 1);
    ASSERT_TRUE(item);
    item->put_StateType(StateSelect);
    // The match is exact and case-sensitive: "before" and "After" leave the item selected and
    // still return S_OK.
    for (const char* text : {"before", "After", "", "Other"}) {
        EXPECT_EQ(f.presentation->OnChangeActivePresentation(QString::fromLatin1(text)), S_OK);
        // The variable starts with the value that is not expected, so a getter that writes nothing
        // fails the check.
        StateType state = StateStatic;
        item->get_StateType(&state);
        EXPECT_EQ(state, StateSelect) << text;
    }
    EXPECT_EQ(f.presentation->OnChangeActivePresentation(QStringLiteral("Before")), S_OK);
    StateType state = StateSelect;
    item->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
}

TEST(MessageRouting, PointerMessagesGoToTheModuleListOnlyWithAnActiveSlide) {
    // The plain fixture is used because WithModules already adds a slide, and the first call needs
    // a presentation without one.
    DocumentFixture f;
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<IKpMessageMgr> router = kp::query<IKpMessageMgr>(f.ip());
    ASSERT_TRUE(router);
    EXPECT_EQ(router->MessageRouting(513, QStringLiteral("0;1;2;0;1;0;")), E_FAIL); // no slide
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    EXPECT_EQ(router->MessageRouting(513, QStringLiteral("0;1;2;0;1;0;")), S_OK); // no module list
    f.presentation->SetModules(modules.get());
    // S_FALSE differs from the S_OK given without a module list, which proves that the module
    // list's own answer is passed back.
    modules->routeResult = S_FALSE;
    EXPECT_EQ(router->MessageRouting(514, QStringLiteral("0;5;6;0;1;0;")), S_FALSE);
    // One entry only: both earlier messages came before the module list was set. The entry joins
    // message number and text with a colon.
    EXPECT_EQ(modules->routed, QStringList{QStringLiteral("514:0;5;6;0;1;0;")});
}
