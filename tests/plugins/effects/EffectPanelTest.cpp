// The effects panel and the "Slide effects" tab: the two element proxies
// (what the main frame asks of them and how they end their frames), the
// effect editor frame's commands and Preview rule, the slide effect frame's
// gallery, speed and sound writing the slide's page effect, and the five
// action dialogs over a real lesson.
#include "platform/win/KpThreadLocale.h"
#include "plugins/effects/ui/KpActionDialogs.h"
#include "plugins/effects/ui/KpEffectPane.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectProxies.h"
#include "plugins/effects/ui/KpEffectStrings.h"
#include "plugins/effects/ui/KpPropertiesView.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpTestApp.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kp::glamorel;

namespace {

// The page-effect object of one slide: its record, what was stored and played.
class FakePageEffect : public IKpPageEffectAccess {
public:
    // A test clears this to play a slide without a page effect: GetPageEffect then answers 0 and
    // leaves the caller's record untouched.
    bool hasRecord = true;
    KpSlideEffectRecord record;
    QStringList stored;   // the types stored
    QStringList previews; // the types played without storing
    int GetPageEffect(KpSlideEffectRecord& out) override {
        if (!hasRecord) return 0;
        out = record;
        return 1;
    }
    // Takes over the whole record but logs only the type. The length of `stored` therefore counts
    // the writes, and a change of speed or sound has to be read from `record`.
    void SetPageEffect(const KpSlideEffectRecord& in) override {
        record = in;
        stored << in.type;
    }
    void PreviewPageEffect(const KpSlideEffectRecord& in) override { previews << in.type; }
};

// The services, the picture folder, the thread locale and the lesson store outlive a single test,
// so the fixture sets them up before each test and puts them back after it. Tests reach the
// slide's effect through `page`, which the frames get from the service function.
class EffectPanel : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        // The old locale is saved before it is replaced. English is fixed because the tests
        // compare captions with English texts, whatever language the machine runs in.
        m_locale = kp::win::GetThreadLocale();
        kp::win::SetThreadLocale(0x0409);
        Services() = EffectServices();
        // Must follow the reset above, which would drop it. The function hands out the address of
        // a fixture member, so it may stay installed only as long as the fixture lives.
        Services().pageEffect = [this]() -> IKpPageEffectAccess* { return &page; };
        Lesson::clearStore();
    }
    void TearDown() override {
        // Drops the functions that tests installed. Some of them hold references to locals of the
        // test body, which no longer exist when TearDown runs.
        Services() = EffectServices();
        SetEffectPictureFolder(QString());
        kp::win::SetThreadLocale(m_locale);
        Lesson::clearStore();
    }
    // The tab's frame with its view, as the slide pane shows it.
    KpSlideEffectFrame* shownTab(kp::ComPtr<CUIBtnSetParam>& proxy) {
        // The proxy goes back through the parameter because the frame's life hangs on it: the
        // caller has to hold it for as long as it uses the plain frame pointer returned here.
        proxy = CUIBtnSetParam::create();
        // EXPECT and not ASSERT: a fatal googletest check returns without a value, which a
        // function returning a pointer does not allow.
        EXPECT_TRUE(proxy->CreateFrameWindow());
        KpSlideEffectFrame* frame = proxy->frame();
        frame->resize(300, 600);
        frame->show();
        // Lets the pending show and resize events run, so that tests measure and click a frame
        // whose layout is settled.
        QCoreApplication::processEvents();
        return frame;
    }
    FakePageEffect page;
    LCID m_locale = 0;
};

QString answerText(IKpUIElmentProxy* proxy, const char* name) {
    intptr_t value = 0;
    if (FAILED(proxy->GetParameter(QString::fromLatin1(name), QString(), &value)) || !value) return QStringLiteral("<none>");
    std::unique_ptr<QString> text(reinterpret_cast<QString*>(value)); // the caller deletes it
    return *text;
}

TEST_F(EffectPanel, TheProxiesAnswerTheirNamesCaptionsAndPictures) {
    auto panel = CUIPanelSetParam::create();
    auto tab = CUIBtnSetParam::create();
    struct Row {
        IKpUIElmentProxy* proxy;
        const char* id;
        const char* caption;
    } rows[] = {{panel.get(), "Glamorel.UIPanelSetParam", "Effects interactive panel"},
                {tab.get(), "PlugInEffectBTN_Slide.UIBtnSetParam", "Slide effects"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(answerText(row.proxy, "ID"), QString::fromLatin1(row.id));
        EXPECT_EQ(answerText(row.proxy, "Caption"), QString::fromLatin1(row.caption));
        // "id" and "caption" differ from answered names only in case, so the lookup has to be
        // case-sensitive. A name without an answer is still S_OK, not an error.
        for (const char* unanswered : {"id", "UIEState", "caption", "Unknown"}) {
            // Starting from 77 proves that the proxy does not even write a zero. UIEState starts
            // from 0, so for it the check says only that the answer is still 0. The string_view
            // makes this a comparison of characters, not of pointers.
            intptr_t value = unanswered == std::string_view("UIEState") ? 0 : 77;
            const intptr_t before = value;
            EXPECT_EQ(row.proxy->GetParameter(QString::fromLatin1(unanswered), QString(), &value), S_OK) << unanswered;
            EXPECT_EQ(value, before) << unanswered << " leaves the answer as it was";
        }
        // The missing out pointer is reported even for a name the proxy knows.
        EXPECT_EQ(row.proxy->GetParameter(QStringLiteral("ID"), QString(), nullptr), E_POINTER);
        intptr_t small = 0, large = 0;
        row.proxy->GetParameter(QStringLiteral("Image_Small"), QString(), &small);
        row.proxy->GetParameter(QStringLiteral("Image_Large"), QString(), &large);
        ASSERT_NE(small, 0);
        ASSERT_NE(large, 0);
        // The pointers are only looked at, never deleted: a second request below gives the same
        // image, so a caller that freed it would leave the proxy with a dangling one.
        EXPECT_EQ(reinterpret_cast<QImage*>(small)->size(), QSize(24, 24));
        EXPECT_EQ(reinterpret_cast<QImage*>(large)->size(), QSize(32, 32));
        intptr_t again = 0;
        row.proxy->GetParameter(QStringLiteral("Image_Small"), QString(), &again);
        EXPECT_EQ(again, small) << "the picture stays the proxy's";
    }
}

TEST_F(EffectPanel, CaptionsFollowTheLanguageAndThePanelsNameDoesNot) {
    // The table is incomplete on purpose. It has the captions, the clear and page-start texts and
    // the first gallery label, but not the label "Fade out" or the property captions, so the
    // fallback is tested for single texts as well as for whole languages.
    RegisterEffectStringTable(0x0407, {{102, QStringLiteral("Interaktive Effekte")}, {101, QStringLiteral("Folieneffekte")},
                                       {1010, QStringLiteral("Glamorel.UIPanelSetParam")}, {32834, QStringLiteral("Leeren")},
                                       {32852, QStringLiteral("Seitenbeginn")}, {108, QStringLiteral("Wischen")}});
    auto panel = CUIPanelSetParam::create();
    auto tab = CUIBtnSetParam::create();
    kp::win::SetThreadLocale(0x0407);
    EXPECT_EQ(answerText(panel.get(), "Caption"), u"Interaktive Effekte");
    EXPECT_EQ(answerText(tab.get(), "Caption"), u"Folieneffekte");
    EXPECT_EQ(answerText(panel.get(), "ID"), u"Glamorel.UIPanelSetParam");
    // Both codes share the primary language in their low ten bits: 0x0807 and 0x0407 each give
    // 0x07. French, 0x040C, gives 0x0C, for which no table is registered.
    kp::win::SetThreadLocale(0x0807); // Swiss German reads the German table
    EXPECT_EQ(answerText(panel.get(), "Caption"), u"Interaktive Effekte");
    kp::win::SetThreadLocale(0x040C); // French has no table: English
    EXPECT_EQ(answerText(panel.get(), "Caption"), u"Effects interactive panel");
    EXPECT_EQ(answerText(panel.get(), "ID"), u"Glamorel.UIPanelSetParam");

    // Rapid switches with both frames open end in the last language.
    ASSERT_TRUE(panel->CreateFrameWindow());
    kp::ComPtr<CUIBtnSetParam> shown;
    KpSlideEffectFrame* effects = shownTab(shown);
    panel->frame()->show();
    QCoreApplication::processEvents();
    // The last round decides the expected texts: k ends at 59, which is odd, so German is set
    // last. With an odd number of rounds the loop would end in English and the checks below would
    // fail.
    for (int k = 0; k < 60; ++k) {
        kp::win::SetThreadLocale(k % 2 ? 0x0407 : 0x0409);
        panel->frame()->RefreshLanguage();
        effects->RefreshLanguage(0);
    }
    EXPECT_EQ(panel->frame()->commandAction(ID_PAGE_IN)->text(), u"Seitenbeginn");
    EXPECT_EQ(effects->clearAction()->toolTip(), u"Leeren");
    EXPECT_EQ(effects->gallery()->item(0)->text(), u"Wischen");
    EXPECT_EQ(effects->gallery()->item(17)->text(), u"Fade out") << "a text the table lacks comes in English";
    ASSERT_NE(panel->frame()->GetPropertiesView(), nullptr) << "the pane keeps its view";
    // This caption is missing from the German table too, so it stays English after the switches.
    EXPECT_EQ(panel->frame()->GetPropertiesView()->model()->captions.value(0), u"Trigger object");
    panel->frame()->CloseWindow();
}

TEST_F(EffectPanel, TheLastReleaseClosesTheFrameOnceAndAFrameDestroyedElsewhereIsNotTouched) {
    {
        auto panel = CUIPanelSetParam::create();
        ASSERT_TRUE(panel->CreateFrameWindow());
        // The guarded pointer turns null when the frame is destroyed, so it can be asked after the
        // release where a plain pointer would dangle.
        QPointer<KpMainFrame> frame = panel->frame();
        ASSERT_TRUE(frame);
        EXPECT_NE(panel->frameWindow(), 0);
        EXPECT_FALSE(frame->isVisible()) << "made hidden, without parent";
        int destroyed = 0;
        QObject::connect(frame.data(), &QObject::destroyed, [&destroyed] { ++destroyed; });
        // Drops the last reference. No events are processed before the checks, so the frame has to
        // be destroyed within the release itself and not by a deferred delete.
        panel = nullptr;
        EXPECT_TRUE(frame.isNull());
        EXPECT_EQ(destroyed, 1);
    }
    {
        auto tab = CUIBtnSetParam::create();
        ASSERT_TRUE(tab->CreateFrameWindow());
        KpSlideEffectFrame* frame = tab->frame();
        // The main frame destroys the window (its pane goes): the proxy forgets it.
        delete frame;
        // Both answers have to be cleared by the frame's destruction, or the later release would
        // close a window that is already gone.
        EXPECT_EQ(tab->frame(), nullptr);
        EXPECT_EQ(tab->frameWindow(), 0);
        // The main frame keeps the proxy and may ask it still.
        EXPECT_EQ(answerText(tab.get(), "Caption"), u"Slide effects");
        intptr_t state = 0;
        EXPECT_EQ(tab->GetParameter(QStringLiteral("UIEState"), QString(), &state), S_OK);
        EXPECT_EQ(state, 0);
        tab = nullptr; // nothing to close, nothing touched
    }
}

TEST_F(EffectPanel, AMissingGalleryPictureMakesTheTabsFrameFail) {
    kptest::TempRoot root;
    const QString folder = root.path() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Copies the built-in pictures except 133.png. 133 is the number ClipStringId gives for
    // gallery id 36, so exactly the picture of stripe_4_mc is missing.
    for (const QString& name : QDir(QStringLiteral(":/Glamorel")).entryList())
        if (name != u"133.png") ASSERT_TRUE(QFile::copy(QStringLiteral(":/Glamorel/") + name, folder + u'/' + name));
    SetEffectPictureFolder(folder);
    auto tab = CUIBtnSetParam::create();
    EXPECT_FALSE(tab->CreateFrameWindow()) << "stripe_4_mc has no picture";
    // A failed creation leaves no half-built frame behind: the proxy has neither a frame nor a
    // window to offer.
    EXPECT_EQ(tab->frame(), nullptr);
    EXPECT_EQ(tab->frameWindow(), 0);
    // The panel does without: a command without picture keeps its button.
    QFile::remove(folder + QStringLiteral("/32901.png"));
    // 133.png is still missing at this point, and now the preview command's own picture is gone as
    // well. Neither stops the panel: the action merely has a null icon, while its neighbour keeps
    // one.
    auto panel = CUIPanelSetParam::create();
    ASSERT_TRUE(panel->CreateFrameWindow());
    EXPECT_TRUE(panel->frame()->commandAction(ID_PREVIEW)->icon().isNull());
    EXPECT_FALSE(panel->frame()->commandAction(ID_PAGE_IN)->icon().isNull());
}

// --- effect editor frame

TEST_F(EffectPanel, PreviewIsEnabledByTheRuleAndTheOtherCommandsStayEnabled) {
    // One trigger with five actions, at positions 0 to 4. The expectation table below refers to
    // them by these positions, so a change of order here must be repeated there.
    GetInteractiveStore().records = {
        makeTrigger({11}, {makeAction("ACTION_OPENWEB", {12}, 1), makeAction("ACTION_SHOW", {13}, 2),
                           makeAction("ACTION_GOTOSLIDE", {}, 3), makeAction("ACTION_HIDE", {14}, 4),
                           makeAction("ANIMATION_ZOOM", {15}, 5)},
                    10)};
    bool showing = false;
    // The flag is captured by reference, so the loop below switches the show on and off without
    // installing the service again.
    Services().slideShowRunning = [&showing] { return showing; };
    auto panel = CUIPanelSetParam::create();
    ASSERT_TRUE(panel->CreateFrameWindow());
    KpMainFrame* frame = panel->frame();
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->commandAction(ID_PREVIEW)->isEnabled()) << "no view yet";
    // Creating the frame does not create its properties view. Until the pane's content is made,
    // GetPropertiesView gives null and Preview has no row to judge.
    frame->pane()->ensureContent();
    CPropertiesView* view = frame->GetPropertiesView();
    ASSERT_NE(view, nullptr);
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->commandAction(ID_PREVIEW)->isEnabled()) << "no row selected";

    // Opening a website and the zoom animation can be previewed; show, go to slide and hide
    // cannot. Putting the allowed ones first and last also exercises both ends of the action list.
    const struct {
        int j;
        bool enabled;
    } table[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (bool show : {false, true}) {
        showing = show;
        for (const auto& row : table) {
            SCOPED_TRACE(testing::Message() << "action " << row.j << (show ? " during the show" : ""));
            // The first action shares the trigger's top row, and the others are its children,
            // hence the shift by one: j = 4 is children[3], the zoom animation.
            CMessageRecord* record = row.j == 0 ? view->model()->top(0) : view->model()->top(0)->children[size_t(row.j - 1)].get();
            view->focusRecord(record);
            frame->UpdateCommandStates();
            // A running show overrules the kind of action: all five rows expect a disabled Preview
            // in the second pass.
            EXPECT_EQ(frame->commandAction(ID_PREVIEW)->isEnabled(), row.enabled && !show);
            for (int32_t id : {ID_PAGE_IN, ID_DELETE, ID_UP, ID_DOWN, ID_ADD})
                EXPECT_TRUE(frame->commandAction(id)->isEnabled()) << id;
        }
    }
    // The arguments are the entry, the action within it and whether a show is running. The store
    // holds one entry with actions 0 to 4, so action 5 and entry 1 are the first values past the
    // end.
    EXPECT_TRUE(PreviewAllowed(0, 4, false));
    EXPECT_FALSE(PreviewAllowed(0, 5, false)) << "outside the actions";
    EXPECT_FALSE(PreviewAllowed(1, 0, false)) << "outside the entries";
    EXPECT_FALSE(PreviewAllowed(-1, 0, false));
}

TEST_F(EffectPanel, CommandsWithoutAViewDoNothing) {
    GetInteractiveStore().records = {makeTrigger({1}, {makeAction("ACTION_SHOW", {2}, 3)}, 4)};
    // A copy of the records, so that any edit, deletion or reordering shows up in the comparison
    // at the end.
    const QList<KpInteractiveItem> before = GetInteractiveStore().records;
    QStringList raised;
    Services().raiseEvent = [&raised](const QString& name, const QString& param, int32_t) { raised << name + u':' + param; };
    auto panel = CUIPanelSetParam::create();
    ASSERT_TRUE(panel->CreateFrameWindow());
    // Each command is sent twice, directly and through its action. A disabled QAction ignores
    // trigger(), so the direct call is the one sure to reach the frame's handler.
    for (int32_t id : {ID_PAGE_IN, ID_ADD, ID_DELETE, ID_UP, ID_DOWN, ID_PREVIEW}) {
        EXPECT_TRUE(panel->frame()->OnCommand(id));
        panel->frame()->commandAction(id)->trigger();
    }
    EXPECT_EQ(GetInteractiveStore().records, before);
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_EQ(panel->frame()->GetPropertiesView(), nullptr);
    // A known command counts as handled even when there is no view to work on; an id outside the
    // frame's commands is refused.
    EXPECT_FALSE(panel->frame()->OnCommand(32999));
}

// --- slide effect frame

TEST_F(EffectPanel, TheGalleryHolds39PicturesInFourLabelledGroups) {
    kp::ComPtr<CUIBtnSetParam> tab;
    KpSlideEffectFrame* frame = shownTab(tab);
    QListWidget* gallery = frame->gallery();
    // 39 pictures plus 4 labels. The labels take up rows of their own, so a row number is not a
    // gallery id.
    ASSERT_EQ(gallery->count(), 43);
    EXPECT_EQ(gallery->gridSize(), QSize(58, 52));
    const QStringList labels = {"Erase", "Fade out", "Release", "Stripe"};
    // Rows of the labels. Between them lie 16, 5, 12 and 6 pictures. A picture's row is its
    // gallery id plus the labels up to its group: id 4 is row 5, id 32 is row 35 and id 36 is row
    // 40.
    const int positions[] = {0, 17, 23, 36};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(gallery->item(positions[k])->text(), labels[k]);
        EXPECT_FALSE(gallery->item(positions[k])->flags() & Qt::ItemIsSelectable);
    }
    int pictures = 0;
    for (int i = 0; i < gallery->count(); ++i)
        if (!gallery->item(i)->icon().isNull()) ++pictures;
    EXPECT_EQ(pictures, 39);
    EXPECT_EQ(gallery->item(5)->toolTip(), u"erase");
    EXPECT_EQ(gallery->item(40)->toolTip(), u"stripe");
    EXPECT_EQ(ClipName(36), u"stripe_4_mc");
    // The numbers do not run on evenly: ids 35 and 37 give 265 and 267, but 36 between them gives
    // 133. They cannot be computed from the id by adding an offset.
    EXPECT_EQ(ClipStringId(36), 133);
    EXPECT_EQ(ClipStringId(35), 265);
    EXPECT_EQ(ClipStringId(37), 267);
    // The way back from a stored type to the gallery needs an exact match. -1 stands for no
    // picture, which is also the answer for "clear", the type of a slide without an effect.
    EXPECT_EQ(GalleryIdOfClip(QStringLiteral("push_12_mc")), 32);
    EXPECT_EQ(GalleryIdOfClip(QStringLiteral("clear")), -1);
    EXPECT_EQ(GalleryIdOfClip(QStringLiteral("ERASE_1_MC")), -1) << "case counts";
    ASSERT_NE(frame->GetSlideEffectView(), nullptr);
    EXPECT_EQ(frame->GetSlideEffectView()->speedList()->currentText(), u"Medium");
    EXPECT_EQ(frame->GetSlideEffectView()->soundList()->currentText(), u"Mute");
    EXPECT_FALSE(frame->clearAction()->icon().isNull());
}

TEST_F(EffectPanel, AGalleryChoiceIsStoredAndPlayedAndClearTakesItOff) {
    kp::ComPtr<CUIBtnSetParam> tab;
    KpSlideEffectFrame* frame = shownTab(tab);
    // Changed after the tab was shown. Choosing a picture therefore has to start from the slide's
    // present record; building one from values read earlier would lose these two.
    page.record.speed = 5.0f;
    page.record.sound = QStringLiteral("WIND");
    frame->OnGalleryClicked(4);
    EXPECT_EQ(page.record.type, u"erase_6_mc");
    EXPECT_EQ(page.stored, QStringList{u"erase_6_mc"_qs}) << "stored, which plays it";
    EXPECT_EQ(page.record.speed, 5.0f) << "the other fields kept";
    EXPECT_EQ(page.record.sound, u"WIND");
    EXPECT_EQ(frame->selectedEffect(), 4);
    // The sync after the next presentation event keeps it checked.
    frame->SyncWithSlide(QStringLiteral("AfterSlideChange"));
    // The sync reads the slide's record again and sets gallery and lists from it: erase_6_mc gives
    // id 4 in row 5, speed 5 gives Slow and WIND gives Wind.
    EXPECT_EQ(frame->selectedEffect(), 4);
    ASSERT_EQ(frame->gallery()->selectedItems().size(), 1);
    EXPECT_EQ(frame->gallery()->row(frame->gallery()->selectedItems().first()), 5);
    EXPECT_EQ(frame->GetSlideEffectView()->speedList()->currentText(), u"Slow");
    EXPECT_EQ(frame->GetSlideEffectView()->soundList()->currentText(), u"Wind");

    // A click on the picture itself.
    QListWidgetItem* stripe = frame->gallery()->item(40); // gallery id 36
    // Row 40 may lie below the visible part, and visualItemRect gives viewport coordinates.
    // Scrolling first puts the centre of the picture where a mouse click can reach it.
    frame->gallery()->scrollToItem(stripe);
    QTest::mouseClick(frame->gallery()->viewport(), Qt::LeftButton, {}, frame->gallery()->visualItemRect(stripe).center());
    EXPECT_EQ(page.record.type, u"stripe_4_mc");
    EXPECT_EQ(frame->selectedEffect(), 36);

    frame->clearAction()->trigger();
    EXPECT_EQ(page.record.type, u"clear");
    EXPECT_EQ(frame->selectedEffect(), -1);
    EXPECT_TRUE(frame->gallery()->selectedItems().isEmpty());
    // A sync that finds "clear" on the slide must not bring back the last choice.
    frame->SyncWithSlide(QString());
    EXPECT_EQ(frame->selectedEffect(), -1) << "clear is no gallery item";

    // Asks by viewport position, as a pointer over the gallery would. 1 means that a picture was
    // found there and played; a label gives 0. The slide's record stays out of it.
    EXPECT_EQ(frame->PreviewAt(frame->gallery()->visualItemRect(stripe).center()), 1);
    EXPECT_EQ(page.previews, QStringList{u"stripe_4_mc"_qs});
    EXPECT_EQ(page.record.type, u"clear") << "a preview stores nothing";
    EXPECT_EQ(frame->PreviewAt(frame->gallery()->visualItemRect(frame->gallery()->item(0)).center()), 0) << "a label";
}

TEST_F(EffectPanel, SpeedAndSoundAreReadAndWrittenOneFieldAtATime) {
    kp::ComPtr<CUIBtnSetParam> tab;
    KpSlideEffectFrame* frame = shownTab(tab);
    KpSlideEffectView* view = frame->GetSlideEffectView();
    ASSERT_NE(view, nullptr);
    // Speeds 2, 2.5 and 3 all read as Medium. Sounds match by exact code only, so the unknown BOOM
    // and the lower-case "wind" both show Mute.
    const struct {
        float speed;
        const char* sound;
        const char* speedShown;
        const char* soundShown;
    } table[] = {{2.0f, "WIND", "Medium", "Wind"},   {3.0f, "LASER", "Medium", "Laser"},
                 {1.0f, "BOOM", "Fast", "Mute"},     {5.0f, "", "Slow", "Mute"},
                 {2.5f, "wind", "Medium", "Mute"},   {1.0f, "APPLAUSE", "Fast", "Applause"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.sound);
        page.record.speed = row.speed;
        page.record.sound = QString::fromLatin1(row.sound);
        const KpSlideEffectRecord shown = view->ShowSlidePageEffect();
        // An unmatched sound shows as Mute but is handed on as it was read, so merely looking at a
        // slide does not replace its value.
        EXPECT_EQ(shown.sound, page.record.sound) << "the record read is given";
        EXPECT_EQ(view->speedList()->currentText(), QString::fromLatin1(row.speedShown));
        EXPECT_EQ(view->soundList()->currentText(), QString::fromLatin1(row.soundShown));
    }
    page.record.type = QStringLiteral("fade_2_mc");
    // setCurrentIndex does not emit activated, which Qt's combo box keeps for choices by the user.
    // The test emits it by hand to start the write.
    view->speedList()->setCurrentIndex(0);
    emit view->speedList()->activated(0);
    EXPECT_EQ(page.record.speed, 1.0f);
    view->soundList()->setCurrentIndex(9);
    emit view->soundList()->activated(9);
    EXPECT_EQ(page.record.sound, u"APPLAUSE");
    EXPECT_EQ(page.record.type, u"fade_2_mc");
    // One write for each of the two choices. The six reads in the loop stored nothing.
    EXPECT_EQ(page.stored.size(), 2);
    // Without a record the lists stay.
    page.hasRecord = false;
    // With no record to read, the answer is a record of type "clear", and the sound list stays on
    // the last choice instead of jumping to Mute.
    EXPECT_EQ(view->ShowSlidePageEffect().type, u"clear");
    EXPECT_EQ(view->soundList()->currentText(), u"Applause");
    // Without page-effect object nothing is written.
    Services().pageEffect = nullptr;
    // The service function itself is empty here, not one that answers null, so both write paths
    // have to test it before calling it.
    emit view->speedList()->activated(2);
    frame->OnClear();
    EXPECT_EQ(page.stored.size(), 2);
}

TEST_F(EffectPanel, TheGalleryTakesTheFramesHeightLessAHundredAndACloseRequestOnlyHides) {
    kp::ComPtr<CUIBtnSetParam> tab;
    KpSlideEffectFrame* frame = shownTab(tab);
    frame->resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->height(), 400);
    // The gallery gets the frame's height less 100: 400 gives 300, and 700 below gives 600.
    EXPECT_EQ(frame->gallery()->galleryHeight(), 300);
    EXPECT_EQ(frame->gallery()->height(), 300);
    frame->resize(300, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->gallery()->height(), 600);
    QPointer<KpSlideEffectFrame> alive = frame;
    frame->close();
    QCoreApplication::processEvents();
    // The guarded pointer shows that closing did not delete the frame. It is hidden and moved far
    // off the screen, and the proxy still gives the same frame.
    ASSERT_TRUE(alive);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->pos(), QPoint(99999, 99999));
    EXPECT_EQ(tab->frame(), frame);
}

// --- dialogs

// Runs the dialog modally and lets `act` work on it while it is open; a
// dialog still open after that is cancelled. Answers how it ended.
template <class Dialog>
int runModal(Dialog& dialog, const std::function<void(Dialog&)>& act) {
    // exec() blocks, so the work is queued first and runs once the dialog's own event loop has
    // started. Capturing by reference holds because this function does not return before exec()
    // does. Callers name the dialog type because it cannot be deduced from a lambda.
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog);
        // Without this a failed action would leave the dialog open and the test hanging. After an
        // accepted OK the dialog is no longer visible, so its result stands.
        if (dialog.isVisible()) dialog.reject();
    });
    return dialog.exec();
}

TEST_F(EffectPanel, TheGoToDialogListsTheSlidesAndGivesTheChosenSlidesNetId) {
    Lesson lesson(3);
    CGotoSlideDlg dialog(lesson.app.get());
    // A page set beforehand does not preselect anything: the list opens on "1" all the same.
    dialog.pageText = QStringLiteral("2");
    bool stayedOpen = false;
    const int result = runModal<CGotoSlideDlg>(dialog, [&](CGotoSlideDlg& d) {
        EXPECT_EQ(d.list()->count(), 3);
        EXPECT_EQ(d.list()->itemText(0), u"1");
        EXPECT_EQ(d.list()->itemText(2), u"3");
        EXPECT_EQ(d.list()->currentText(), u"1") << "always opens on the first";
        d.list()->setCurrentIndex(2);
        d.okButton()->click();
        stayedOpen = d.isVisible();
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.pageText, u"3");
    // Entries count from 1 and slides from 0, so "3" belongs to slide(2). The value is the NetID
    // as signed decimal text.
    EXPECT_EQ(dialog.slideValue, QString::number(qint64(Lesson::netId(lesson.slide(2)))));
}

// Ten thousand slides, answered by count only.
class ManySlides : public kp::ComObject<ManySlides, kptest::SlidesStub> {
public:
    LONG count = 10000;
    HRESULT get_SlideCount(LONG* out) override {
        *out = count;
        return S_OK;
    }
    // Every fetch of a slide fails, so the list can be filled from the count alone.
    HRESULT get_Slide(LONG, IKpSlide**) override { return E_FAIL; }
};
class ManySlidesLesson : public kp::ComObject<ManySlidesLesson, kptest::PresentationStub> {
public:
    kp::ComPtr<ManySlides> slides = ManySlides::create();
    HRESULT get_Slides(IKpSlides** out) override {
        *out = slides.get();
        // By COM rules the caller releases what it gets, so it needs a reference of its own beside
        // the one held by `slides`.
        slides->AddRef();
        return S_OK;
    }
};

TEST_F(EffectPanel, TheGoToDialogWithoutSlidesStaysOpenAndTakesManySlides) {
    auto app = kptest::FakeApplication::create();
    CGotoSlideDlg empty(app.get());
    bool open = false;
    runModal<CGotoSlideDlg>(empty, [&](CGotoSlideDlg& d) {
        EXPECT_EQ(d.list()->count(), 0);
        d.okButton()->click();
        open = d.isVisible();
    });
    EXPECT_TRUE(open) << "OK without an entry does nothing";
    EXPECT_TRUE(empty.slideValue.isEmpty());

    auto lesson = ManySlidesLesson::create();
    app->keepsPresentation = true;
    app->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(lesson.get()));
    CGotoSlideDlg many(app.get());
    runModal<CGotoSlideDlg>(many, [&](CGotoSlideDlg& d) {
        EXPECT_EQ(d.list()->count(), 10000);
        EXPECT_EQ(d.list()->itemText(9999), u"10000");
        d.list()->setCurrentIndex(9999);
        d.okButton()->click();
    });
    // The entry can be chosen, but get_Slide fails when its NetID is wanted, and the value becomes
    // "0".
    EXPECT_EQ(many.slideValue, u"0") << "a slide that cannot be had";
}

TEST_F(EffectPanel, ThePropertyDialogSelectsTheMatchingEntriesAndKeepsUnmatchedValues) {
    // Here only an exact speed finds its entry: 3.0 shows nothing, although the slide effect tab
    // reads it as Medium. A ratio of 2.0 has no entry either.
    const struct {
        float speed, ratio;
        int flag;
        const char* speedShown;
        const char* ratioShown;
    } table[] = {{2.5f, 1.2f, 1, "Medium", "120%"}, {3.0f, 0.75f, 0, "", "75%"}, {1.0f, 2.0f, 1, "Fast", ""}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.speed);
        CPropertySetDlg dialog;
        dialog.speed = row.speed;
        dialog.ratio = row.ratio;
        dialog.ratioFlag = row.flag;
        const int result = runModal<CPropertySetDlg>(dialog, [&](CPropertySetDlg& d) {
            EXPECT_EQ(d.speedList()->count(), 3);
            EXPECT_EQ(d.speedList()->currentText(), QString::fromLatin1(row.speedShown));
            EXPECT_EQ(d.ratioList()->currentText(), QString::fromLatin1(row.ratioShown)) << "shown even when disabled";
            EXPECT_EQ(d.ratioList()->isEnabled(), row.flag != 0);
            // OK is pressed with nothing chosen. Where a list shows no entry, it must not
            // overwrite the value, so 3.0 and 2.0 have to come out as they went in.
            d.okButton()->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.speed, row.speed) << "OK without a choice keeps the value";
        EXPECT_EQ(dialog.ratio, row.ratio);
    }
    CPropertySetDlg picked;
    runModal<CPropertySetDlg>(picked, [](CPropertySetDlg& d) {
        // Index 2 is speed 5 and index 3 is 150%. Setting the index is enough here; no activated
        // signal is needed as with the tab's lists.
        d.speedList()->setCurrentIndex(2);
        d.ratioList()->setCurrentIndex(3);
        d.okButton()->click();
    });
    EXPECT_EQ(picked.speed, 5.0f);
    EXPECT_EQ(picked.ratio, 1.5f);
}

TEST_F(EffectPanel, TheTextDialogsShowTheirValueAndGiveTheBoxesTextUnchanged) {
    CCmdDlg command;
    command.value = QStringLiteral("ID_TOOL_RULER");
    runModal<CCmdDlg>(command, [](CCmdDlg& d) {
        EXPECT_EQ(d.edit()->text(), u"ID_TOOL_RULER");
        // An emptied box is a valid answer: OK passes the empty text on and does not fall back to
        // the old command.
        d.edit()->clear();
        d.okButton()->click();
    });
    EXPECT_EQ(command.value, u"");
    CWebDlg web;
    web.value = QStringLiteral("old");
    // The typed text reaches `value` only through OK. The same dialog is then run again with the
    // same text to show the difference.
    const int cancelled = runModal<CWebDlg>(web, [](CWebDlg& d) {
        d.edit()->setText(QStringLiteral("  http://example.org  "));
        d.reject();
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(web.value, u"old");
    runModal<CWebDlg>(web, [](CWebDlg& d) {
        d.edit()->setText(QStringLiteral("  http://example.org  "));
        d.okButton()->click();
    });
    EXPECT_EQ(web.value, u"  http://example.org  ") << "no trimming";
    CFileDlg file;
    file.value = QStringLiteral("/kept");
    QString next;
    // Takes the place of the file chooser, so no system window opens. `next` is read at each call,
    // which lets the two clicks get different answers.
    file.chooseFile = [&next](QWidget*) { return next; };
    runModal<CFileDlg>(file, [&](CFileDlg& d) {
        d.viewButton()->click(); // cancelled
        EXPECT_EQ(d.edit()->text(), u"/kept");
        next = QStringLiteral("/tmp/lesson.pdf");
        d.viewButton()->click();
        EXPECT_EQ(d.edit()->text(), u"/tmp/lesson.pdf");
        d.okButton()->click();
    });
    EXPECT_EQ(file.value, u"/tmp/lesson.pdf");
    EXPECT_EQ(command.windowTitle(), u"Command");
    EXPECT_EQ(file.windowTitle(), u"Open the file");
    EXPECT_EQ(web.windowTitle(), u"Visit website");
}

} // namespace
