// Running an item's actions: a click with the selection tool turns to the
// slide its action names, also after the lesson was saved and opened again;
// web links and files go to the desktop from the user-interface thread while
// the action's worker only waits; a click while an action runs is refused;
// a lesson closed while a worker waits ends the wait without running it.
#include "LessonTestKit.h"

#include "canvas/lesson/KpActionButton.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "interfaces/IKpActionSettings.h"
#include "tests/support/KpEventSink.h"
#include "tests/support/TempRoot.h"
#include "tests/support/Waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kptest;
using M = CKpModules;

namespace {
// A click in the slide show (only there does a click run an item's actions).
void clickAt(LessonFixture& f, int x, int y) {
    // State 1 starts the slide show. The press and release go straight to the modules at one spot,
    // with no move between, so they count as a click and not as a drag.
    f.presentation->OnProjectChanged(1);
    f.route(M::MouseDown, mouseText(x, y));
    f.route(M::MouseUp, mouseText(x, y));
}
// Lets the user-interface thread serve queued steps until the condition holds.
template <class C>
bool serveUntil(C done) {
    // The condition is tested before events are served and again after each round of about 10 ms,
    // up to 10 s in all, so it may run many times. Its last answer is kept and returned; it is not
    // asked again after it held.
    QElapsedTimer waited;
    waited.start();
    bool met = false;
    while (!(met = done()) && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return met;
}
} // namespace

TEST(ItemActionRun, AClickTurnsToTheSlideAlsoAfterSaveAndOpen) {
    TempRoot root;
    const QString file = root.file("actions.tev");
    uint64_t third = 0;
    {
        LessonFixture f(3);
        f.slides()->SlideChangeShow(0, nullptr);
        ASSERT_EQ(f.active(), 0);
        auto item = f.placeButton(100, 100, 48, 48);
        auto s = f.setting(CKpActionSetting::kGotoSlide);
        // The index counts from 0, so 2 is the third slide.
        ASSERT_EQ(s->put_Param("SlideIndex|2"), S_OK);
        // detach() empties s and hands its reference to AddAction; from here on the setting is
        // reached through the item.
        kp::query<IKpActionSettings>(item.get())->AddAction(0, s.detach());
        ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
        // The button covers 100 to 148 both ways, so 120, 120 hits it and the later click at 10,
        // 10 misses.
        clickAt(f, 120, 120);
        EXPECT_EQ(f.active(), 2) << "the click turned to slide 3";
        // The id is kept to tell after reopening that index 2 still means the same slide.
        third = f.slideNetId(2);
        f.slides()->SlideChangeShow(0, nullptr);
        clickAt(f, 10, 10);
        EXPECT_EQ(f.active(), 0) << "a click beside the button runs nothing";
        ASSERT_EQ(f.ip()->FileSaveAs(file), S_OK);
    }
    LessonFixture g;
    g.slides()->RemoveAllSlides();  // the lesson opens into an empty presentation
    ASSERT_EQ(g.ip()->FileOpen(file), S_OK);
    ASSERT_EQ(g.slideNetId(2), third);
    g.slides()->SlideChangeShow(0, nullptr);
    ASSERT_EQ(g.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    // No button is placed in g: the item, its position and its action all come from the file.
    clickAt(g, 120, 120);
    EXPECT_EQ(g.active(), 2) << "the reopened lesson's button turns to slide 3";
}

// While the lesson is edited a click with the selection tool selects the
// item with an action and runs nothing; once the slide show has ended, too.
TEST(ItemActionRun, InTheEditorAClickSelectsAnItemWithAnActionAndRunsNothing) {
    LessonFixture f(3);
    f.slides()->SlideChangeShow(0, nullptr);
    auto item = f.placeButton(100, 100, 48, 48);
    auto s = f.setting(CKpActionSetting::kGotoSlide);
    ASSERT_EQ(s->put_Param("SlideIndex|2"), S_OK);
    kp::query<IKpActionSettings>(item.get())->AddAction(0, s.detach());
    ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    // -1 makes no project call at all; 4 first enters the show with 1 and then leaves it.
    for (LONG state : {LONG(-1), LONG(4)}) { // never projected; the show ended
        SCOPED_TRACE(state);
        if (state >= 0) {
            f.presentation->OnProjectChanged(1);
            f.presentation->OnProjectChanged(state);
        }
        f.route(M::MouseDown, mouseText(120, 120));
        f.route(M::MouseUp, mouseText(120, 120));
        EXPECT_EQ(f.active(), 0) << "the click in the editor ran the action";
        VARIANT_BOOL held = VARIANT_FALSE;
        f.modules->pen(0)->selection->IsItemInSelection(item.get(), &held);
        EXPECT_TRUE(held) << "the click in the editor did not select the item";
        // Without clearing, the second round would find the item selected by the first and prove
        // nothing.
        f.modules->pen(0)->selection->ClearItems();
    }
}

TEST(ItemActionRun, LinksOpenFromTheUserInterfaceThreadWhileTheWorkerWaits) {
    LessonFixture f;
    RecordingDesktop desktop;
    std::vector<bool> onGui;
    // This opener takes the place of the recording one: it fills the same list and also notes the
    // calling thread.
    kp::lesson::SetUrlOpener([&](const QUrl& url) {
        desktop.opened << url;
        onGui.push_back(QThread::currentThread() == qApp->thread());
        return true;
    });
    auto item = f.placeButton(100, 100, 48, 48);
    auto s = f.setting(CKpActionSetting::kHyperlink);
    s->put_Param("www.x.org/A|");
    auto settings = kp::query<IKpActionSettings>(item.get());
    settings->AddAction(0, s.detach());
    ASSERT_EQ(settings->ExecuteActions(0), S_OK);
    // The worker waits for a step this thread has to serve, and no events were served since the
    // first call, so the action is still running here.
    EXPECT_EQ(settings->ExecuteActions(0), E_FAIL) << "a click while the action runs is refused";
    ASSERT_TRUE(serveUntil([&] { return !desktop.opened.isEmpty(); }));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().toString(), "http://www.x.org/A");
    EXPECT_EQ(onGui, std::vector<bool>{true});
    // Once the worker is done the next click runs again.
    bool ranAgain = false;
    // The opener has run before the worker is done, so ExecuteActions may be refused for a few
    // rounds. The latch keeps it from being called again after its first S_OK, so one more opening
    // follows and the list ends at 2.
    ASSERT_TRUE(serveUntil([&] { return ranAgain = ranAgain || settings->ExecuteActions(0) == S_OK; }));
    ASSERT_TRUE(serveUntil([&] { return desktop.opened.size() == 2; }));
}

TEST(ItemActionRun, AWorkerWaitingWhenTheLessonClosesRunsNothing) {
    // Declared outside the inner block so that it still records after the lesson is gone.
    RecordingDesktop desktop;
    {
        LessonFixture f;
        auto item = f.placeButton(100, 100, 48, 48);
        auto s = f.setting(CKpActionSetting::kHyperlink);
        s->put_Param("www.x.org|");
        auto settings = kp::query<IKpActionSettings>(item.get());
        settings->AddAction(0, s.detach());
        // The call leaves the opening to this thread, which serves no events until the lesson is
        // closed.
        ASSERT_EQ(settings->ExecuteActions(0), S_OK);
        // The lesson closes before the queued step could run: the module
        // list closes the pool, then the items go (and wait for the worker).
        f.presentation->SetModules(nullptr);
        f.modules->finalRelease();
        EXPECT_EQ(f.modules->GetActionPool(nullptr), E_POINTER);
    }
    // A step left in the queue would run now and show up in the list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(ItemActionRun, AnEffectActionNamingNoEffectOfTheSlideAndASettingWithoutOwnerDoNothing) {
    LessonFixture f;
    auto s = f.setting(CKpActionSetting::kEffect);
    // No effect with id 5 is on the slide; that is no error, and the action returns S_OK.
    s->put_Param("5|");
    EXPECT_EQ(s->ExcuteAction(), S_OK);
    // Without an owner nothing happens either.
    auto loose = CKpActionSetting::Make(CKpActionSetting::kGotoSlide, nullptr);
    loose->put_Param("slideindex|0");
    EXPECT_EQ(loose->ExcuteAction(), S_OK);
}

TEST(ItemActionRun, TheOperationsMenuAddsAnActionThroughItsDialog) {
    LessonFixture f(3);
    f.slides()->SlideChangeShow(0, nullptr);
    auto item = f.placeButton(100, 100, 48, 48);
    std::unique_ptr<QMenu> none(kp::lesson::MakeSelectionActionMenu(f.presentation.get(), {}, nullptr));
    for (QAction* a : none->actions())
        if (!a->isSeparator()) EXPECT_FALSE(a->isEnabled()) << "greyed without one selected item";

    std::unique_ptr<QMenu> menu(kp::lesson::MakeSelectionActionMenu(f.presentation.get(), {item}, nullptr));
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"Open file...", "Hyperlink...", "Turn to slide...", "", "Fly in", "Fly out", "Rotate",
                                  "Fade in", "", "Add to item templates"}));
    // Positions 4 to 7 are the four effect entries; position 3 is a separator.
    for (QAction* a : menu->actions().mid(4, 4)) EXPECT_FALSE(a->isEnabled()) << "no effects without a canvas window";
    bool shown = false;
    // The dialog is modal and holds up AddActionThroughDialog until it closes. The timer is set
    // first and fires in the dialog's own event loop, where it picks the third entry and presses
    // the button.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        shown = true;
        dialog->findChild<QComboBox*>("ctl_214")->setCurrentIndex(2);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ctl_1"), Qt::LeftButton);
    });
    const qsizetype undoBefore = f.undoCount();
    EXPECT_EQ(kp::lesson::AddActionThroughDialog(f.presentation.get(), item.get(), "actionGotoSlide"), S_OK);
    EXPECT_TRUE(shown);
    int32_t count = 0;
    auto settings = kp::query<IKpActionSettings>(item.get());
    settings->GetActionCount(0, &count);
    ASSERT_EQ(count, 1);
    // The addition is one undoable step.
    EXPECT_EQ(f.undoCount(), undoBefore + 1);
    ASSERT_EQ(f.presentation->UndoCommand(), S_OK);
    settings->GetActionCount(0, &count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(f.presentation->RedoCommand(), S_OK);
    settings->GetActionCount(0, &count);
    ASSERT_EQ(count, 1);
    // Unlike a link, turning the slide needs no queued step: the active slide has changed when the
    // call returns.
    ASSERT_EQ(settings->ExecuteActions(0), S_OK);
    EXPECT_EQ(f.active(), 2);
}

TEST(ItemActionRun, EveryClickOnTheSelectedButtonRunsItsAction) {
    LessonFixture f;
    RecordingDesktop desktop;
    auto item = f.placeButton(100, 100, 48, 48);
    auto s = f.setting(CKpActionSetting::kHyperlink);
    s->put_Param("www.x.org|");
    auto settings = kp::query<IKpActionSettings>(item.get());
    settings->AddAction(0, s.detach());
    ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    for (int i = 1; i <= 3; ++i) {
        clickAt(f, 120, 120);
        ASSERT_TRUE(serveUntil([&] { return desktop.opened.size() == i; })) << "click " << i;
        // The link is recorded while the worker may still be finishing, and a click in that time
        // is refused. Waiting for the button to be idle makes sure the next round's click counts.
        auto* button = static_cast<CKpActionButton*>(item.get());
        ASSERT_TRUE(serveUntil([&] { return !button->IsActionRunning(); }));
    }
    // The click only fired the button: it shows no handles afterwards, while
    // an item without actions is selected by a click as ever.
    VARIANT_BOOL held = VARIANT_TRUE;
    // held starts true, so the false has to come from the call.
    f.modules->pen(0)->selection->IsItemInSelection(item.get(), &held);
    EXPECT_FALSE(held) << "the clicked button stays selected";
    auto plain = f.placeButton(300, 100, 48, 48);
    clickAt(f, 320, 120);
    f.modules->pen(0)->selection->IsItemInSelection(plain.get(), &held);
    EXPECT_TRUE(held) << "a click selects an item without actions";
    // A drag moves the button and runs nothing.
    f.route(M::MouseDown, mouseText(120, 120));
    // The pointer goes 40 to the right and 20 down by the release, so the press becomes a drag.
    f.route(M::MouseMove, mouseText(140, 130));
    f.route(M::MouseUp, mouseText(160, 140));
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.opened.size(), 3);
}

TEST(ItemActionRun, AFileSavedWithTheLessonOpensFromItsCopyAfterTheUserAgreed) {
    TempRoot root;
    QDir().mkpath(root.file("mine"));
    const QString original = root.file("mine/sheet.pdf");
    {
        QFile out(original);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 sheet");
    }
    const QString lesson = root.file("lesson.tev");
    {
        LessonFixture f;
        auto item = f.placeButton(100, 100, 48, 48);
        auto s = f.setting(CKpActionSetting::kOpen);
        ASSERT_EQ(s->put_Param(original + "|1|"), S_OK);
        kp::query<IKpActionSettings>(item.get())->AddAction(0, s.detach());
        ASSERT_EQ(f.ip()->FileSaveAs(lesson), S_OK);
    }
    // With the original gone, the reopened lesson can only read the file it carried itself.
    QFile::remove(original);
    LessonFixture g;
    g.slides()->RemoveAllSlides();
    ASSERT_EQ(g.ip()->FileOpen(lesson), S_OK);
    kp::ComPtr<IKpPrimitiveItem> item;
    g.slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), item.put());
    ASSERT_TRUE(item);
    auto settings = kp::query<IKpActionSettings>(item.get());
    kp::ComPtr<IKpActionSetting> action;
    ASSERT_EQ(settings->GetAction(0, KpVariant::fromInt(0), action.put()), S_OK);
    auto* open = static_cast<CKpActionSetting*>(action.get());
    // Opening the lesson points the setting to a copy elsewhere; the file name is kept as the end
    // of the path.
    EXPECT_NE(open->m_openFileName, original);
    EXPECT_TRUE(open->m_openFileName.endsWith("sheet.pdf")) << open->m_openFileName.toStdString();
    QFile copy(open->m_openFileName);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "the lesson carried the file";
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 sheet"));

    RecordingDesktop desktop;
    ASSERT_EQ(settings->ExecuteActions(0), S_OK);
    ASSERT_TRUE(serveUntil([&] { return !desktop.opened.isEmpty(); }));
    // The question names the path of the copy, not the original, and comes once for the one
    // opening.
    EXPECT_EQ(desktop.asked, QStringList{open->m_openFileName}) << "the user was asked about the lesson's file";
    EXPECT_EQ(desktop.opened.front(), QUrl::fromLocalFile(open->m_openFileName));
    // Lets the worker finish before the item and the lesson go.
    ASSERT_TRUE(serveUntil([&] { return !static_cast<CKpActionButton*>(item.get())->IsActionRunning(); }));
}

TEST(ItemActionRun, AnItemGoingAwayWhileItsWorkerWaitsDoesNotHangTheLesson) {
    LessonFixture f;
    RecordingDesktop desktop;
    // The limit is how long a worker waits for this thread to start its step. The item's
    // destruction blocks this thread until the worker gives up, so a short limit keeps the block
    // below to about 200 ms.
    CKpActionSetting::SetGuiStartLimit(std::chrono::milliseconds(200));
    {
        kp::ComPtr<IKpPrimitiveItem> item;
        // Created but not added to the slide, so that the pointers in this block hold the last
        // references.
        f.presentation->CreateItemByName("KpActionButton", item.put());
        auto s = f.setting(CKpActionSetting::kHyperlink);
        s->put_Param("www.x.org|");
        auto settings = kp::query<IKpActionSettings>(item.get());
        settings->AddAction(0, s.detach());
        ASSERT_EQ(settings->ExecuteActions(0), S_OK);
        // The last reference goes on this thread before it served the step:
        // the item waits for its worker, which gives the step up.
    }
    // The limit is static and would otherwise stay at 200 ms for the tests that follow.
    CKpActionSetting::SetGuiStartLimit(std::chrono::seconds(10));
    // A step still queued for this thread is served here and must open nothing, as its worker has
    // given up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.opened.isEmpty());
}

namespace {
// Records the presentation's item clicks; with `take` it answers that it
// played the click.
class ClickSink : public EventSink<ClickSink, _IPresentationEvents> {
public:
    // Plain pointers for comparing only; they hold no reference.
    QList<IKpPrimitiveItem*> clicked;
    bool take = false;
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        // Other events, and calls without exactly two arguments, are answered with S_OK and not
        // recorded.
        if (id != kp::presentation_events::ClickSelectionItem || !params || params->cArgs != 2) return S_OK;
        // The arguments travel reversed: the item, then the flag's address.
        clicked << kp::query<IKpPrimitiveItem>(params->rgvarg[1].unknown()).get();
        // The flag's address arrives as a 64-bit integer, so the sink can write into the sender's
        // variable: leaving -1 lets the item's actions run, 0 keeps them from running.
        auto* flag = reinterpret_cast<int32_t*>(static_cast<intptr_t>(params->rgvarg[0].i8()));
        if (flag && *flag != -1) ADD_FAILURE() << "the flag comes preset to -1";
        if (take && flag) *flag = 0;
        return S_OK;
    }
};
} // namespace

TEST(ItemActionRun, AClickIsAnnouncedAndASinkThatPlaysItKeepsTheItemsActionsFromRunning) {
    LessonFixture f;
    RecordingDesktop desktop;
    auto item = f.placeButton(100, 100, 48, 48);
    auto s = f.setting(CKpActionSetting::kHyperlink);
    s->put_Param("www.x.org|");
    kp::query<IKpActionSettings>(item.get())->AddAction(0, s.detach());
    kp::ComPtr<ClickSink> sink = ClickSink::create();
    kp::ComPtr<IConnectionPoint> point = kp::ConnectionPointOf(f.ip(), kp::iidOf<_IPresentationEvents>());
    ASSERT_TRUE(point);
    DWORD cookie = 0;
    // The cookie identifies this connection and is what Unadvise takes at the end.
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
    ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    clickAt(f, 120, 120);
    ASSERT_EQ(sink->clicked.size(), 1);
    EXPECT_EQ(sink->clicked[0], item.get());
    ASSERT_TRUE(serveUntil([&] { return desktop.opened.size() == 1; })) << "no sink took it: the item's action ran";
    auto* button = static_cast<CKpActionButton*>(item.get());
    // A click during a running action is refused anyway. The button has to be idle here, or the
    // next click would open nothing whether or not the sink took it.
    ASSERT_TRUE(serveUntil([&] { return !button->IsActionRunning(); }));
    sink->take = true;
    clickAt(f, 120, 120);
    EXPECT_EQ(sink->clicked.size(), 2);
    kptest::letTimePass(100); // a second run that must not come has its chance
    EXPECT_EQ(desktop.opened.size(), 1) << "the sink played it: nothing ran a second time";
    clickAt(f, 10, 10);
    EXPECT_EQ(sink->clicked.size(), 2) << "a click beside every item announces nothing";
    point->Unadvise(cookie);
}
