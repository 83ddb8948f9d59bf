// The slide list's operations on a real presentation: adding slides, paste
// from the clipboard with undo and redo, the common slide properties, page
// size and zoom, activation, emptying the list and slide playback.
#include "canvas/commands/KpCommandSlidePaste.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpTestApp.h"

#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Holds a real presentation with the wanted number of slides, the last one active. Events recorded
// during set-up are cleared, so a test sees only its own.
struct ListFixture : DocumentFixture {
    explicit ListFixture(int count = 0) {
        kptest::ensureGuiApp();
        for (int i = 0; i < count; ++i) slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        recorder->events.clear();
    }
    CKpCommandsBuffer& buffer() const { return *presentation->commandBuffer(); }
    static void putOnClipboard(const QString& format, const QByteArray& bytes) {
        // The clipboard takes ownership of the QMimeData, so it is made with new and not deleted
        // here.
        auto* data = new QMimeData;
        data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Takes the newest entry of the local undo list, so it must be called before another command
    // is added or the paste is undone. The name is compared first because static_cast does not
    // check the type itself.
    kp::ComPtr<CKpCommandSlidePaste> lastPaste() const {
        IKpCommand* c = buffer().Local().UndoList().Items().back();
        QString name;
        c->get_Name(&name);
        EXPECT_EQ(name, QStringLiteral("Slide_Paste"));
        return kp::ComPtr<CKpCommandSlidePaste>(static_cast<CKpCommandSlidePaste*>(c));
    }
};

// Collects the NetIDs of the shown items in list order, so comparing two results checks the order
// as well as the members.
std::vector<uint64_t> itemIds(CKpSlide* slide) {
    std::vector<uint64_t> ids;
    for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::Shown)) {
        uint64_t id = 0;
        item->get_NetID(&id);
        ids.push_back(id);
    }
    return ids;
}

// An index may run from 0 to the number of slides, and -1 appends. With three slides, 3 also
// appends, while 4 and -2 are refused. A new slide becomes the active one: index 1 among three
// gives four slides with 1 active. A refused call leaves count and active slide alone, so 2 stays
// active, or -1 in an empty list.
TEST(SlideListOperations, AddSlideIndexTable) {
    struct Case {
        int existing;
        LONG index;
        HRESULT result;
        int countAfter;
        int activeAfter;
    };
    const Case cases[] = {
        {0, -1, S_OK, 1, 0},   {0, 0, S_OK, 1, 0},    {0, 1, E_FAIL, 0, -1}, {3, 3, S_OK, 4, 3},
        {3, 4, E_FAIL, 3, 2},  {3, -1, S_OK, 4, 3},   {3, 1, S_OK, 4, 1},    {3, -2, E_FAIL, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.existing << " slides, index " << c.index);
        // A new presentation for each row, as the slides added by one row would shift the limits
        // of the next.
        ListFixture f(c.existing);
        kp::ComPtr<IKpSlide> added;
        EXPECT_EQ(f.slides()->AddSlide(c.index, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, added.put()), c.result);
        EXPECT_EQ(int(f.slides()->visible().size()), c.countAfter);
        EXPECT_EQ(f.slides()->activeIndex(), c.activeAfter);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(added.get(), static_cast<IKpSlide*>(f.slides()->activeSlide()));
        } else {
            // A failed call must hand out no slide, so the pointer stays empty.
            EXPECT_FALSE(added);
        }
    }
}

// The switch replaces one exact value only. 0xFFFFFFFF becomes 0xFFCCE7CF, but 0xFFFFFFFE, one
// step away, and 0x00FFFFFF, white with zero alpha, stay as given.
TEST(SlideListOperations, WhiteToGreenAndLecturePagesOverTheDesktop) {
    struct Case {
        bool green;
        uint32_t color;
        uint32_t expected;
    } cases[] = {{false, 0xFFFFFFFFu, 0xFFFFFFFFu},
                 {true, 0xFFFFFFFFu, 0xFFCCE7CFu},
                 {true, 0xFFFFFFFEu, 0xFFFFFFFEu},
                 {true, 0x00FFFFFFu, 0x00FFFFFFu}};
    for (const Case& c : cases) {
        // Declared before the fixture and so released after it; the presentation never outlives
        // the application it was given.
        kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
        ListFixture f;
        application->switches.insert(QStringLiteral("BO_Slatewell_WhiteSlideColor_ChangeToGreen"),
                                     c.green ? QStringLiteral("1") : QStringLiteral("0"));
        // Has to come before AddSlide, because the colour is settled while the slide is made.
        f.ip()->put_Application(application.get());
        ASSERT_EQ(f.slides()->AddSlide(-1, QStringLiteral("Normal"), c.color, {}, nullptr), S_OK);
        EXPECT_EQ(f.slides()->activeSlide()->color(), c.expected) << std::hex << c.color;
    }
    // With this option on and no projection running, both transparent page types turn into
    // "Screen".
    ListFixture f;
    f.presentation->SetBuildOption(QStringLiteral("BO_Slatewell_UseSlideRangeSet"), true);
    ASSERT_FALSE(f.presentation->isProjecting());
    for (const char* type : {"Transparent", "Transparent_PPT"}) {
        f.slides()->AddSlide(-1, QString::fromLatin1(type), 0xFFFFFFFFu, {}, nullptr);
        EXPECT_EQ(f.slides()->activeSlide()->type(), QStringLiteral("Screen")) << type;
    }
}

TEST(SlideListOperations, PasteInsertsAfterTheActiveSlideUndoRedoAndRefusals) {
    ListFixture f(3);
    // addProbe draws on the active slide, so the slide to be copied is activated first.
    f.slides()->ShowSlideByIndex(0);
    CKpSlide* source = f.slides()->activeSlide();
    f.addProbe(10, 10);
    f.addProbe(40, 40);
    source->SetSlideColor(0xFF336699u);
    ASSERT_EQ(source->Copy(), S_OK);
    // Moves the active slide away from the source. The paste then shows that it goes by the active
    // slide, 1 + 1 = 2, and not by the copied one, which would give index 1.
    f.slides()->ShowSlideByIndex(1);
    f.recorder->events.clear();

    IKpSlideRange* range = nullptr;  // no slide range object in this build: stays null
    ASSERT_EQ(f.slides()->Paste(7, &range), S_OK);
    EXPECT_EQ(range, nullptr);
    ASSERT_EQ(f.slides()->visible().size(), 4u);
    EXPECT_EQ(f.slides()->activeIndex(), 2) << "after the slide that was active";
    CKpSlide* pasted = f.slides()->activeSlide();
    ASSERT_EQ(pasted, f.slides()->GetSlideAt(2));
    // The copy needs its own NetID, as lookups by NetID could not tell two slides with the same
    // one apart.
    EXPECT_NE(pasted->netId(), source->netId());
    EXPECT_EQ(pasted->color(), 0xFF336699u);
    auto command = f.lastPaste();
    // The command names the source first and the new slide second. A receiver needs both: one to
    // find what to copy, the other to give the copy the same identity.
    EXPECT_EQ(command->m_ids, (KpNetIDList{source->netId(), pasted->netId()}));
    // Fresh item NetIDs, listed against the ones they carried.
    const std::vector<uint64_t> sourceItems = itemIds(source), pastedItems = itemIds(pasted);
    ASSERT_EQ(pastedItems.size(), 2u);
    // The two item lists run in parallel: entry n of the source list is the old NetID of entry n
    // in the new one. A peer's copy gets the same item NetIDs through them.
    EXPECT_EQ(command->sourceNetIds(), (KpNetIDList{sourceItems[0], sourceItems[1]}));
    EXPECT_EQ(command->m_wholeNetIds, (KpNetIDList{pastedItems[0], pastedItems[1]}));
    EXPECT_NE(pastedItems[0], sourceItems[0]);
    EXPECT_EQ(itemIds(source), sourceItems) << "the copied slide keeps its items";
    ASSERT_GE(f.recorder->events.size(), 2);
    // AfterSlidePaste has to be the last event; the paste also raises AfterSlideAdd before it.
    EXPECT_EQ(f.recorder->events.last(), QStringLiteral("SlideChanged:AfterSlidePaste"));
    EXPECT_TRUE(f.recorder->events.contains(QStringLiteral("SlideChanged:AfterSlideAdd")));

    // Undo takes the slide out of the visible list but not out of the pool. That is why the raw
    // pointer stays valid and why redo can show the very same object, with its NetIDs, instead of
    // making another.
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slides()->visible().size(), 3u);
    // Undo also gives the activation back to the slide that was active before the paste.
    EXPECT_EQ(f.slides()->activeIndex(), 1);
    EXPECT_FALSE(f.slides()->FindSlideByNetID(pasted->netId()));
    EXPECT_TRUE(f.slides()->FindOwnedSlideByNetID(pasted->netId())) << "kept in the pool";
    f.ip()->RedoCommand();
    EXPECT_EQ(f.slides()->GetSlideAt(2), pasted);
    EXPECT_EQ(f.slides()->activeSlide(), pasted);

    // A peer that holds the copied slide makes the same slide with the
    // sender's NetIDs.
    ListFixture peer;
    peer.presentation->SetDataFolder(QStringLiteral("/tmp"));
    peer.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    CKpSlide* peerSource = peer.slides()->activeSlide();
    // Loads the source's content into the peer's own slide. Without a slide under the source's
    // NetID the record would have nothing to copy from.
    ASSERT_EQ(peerSource->LoadXml(source->GetXml(kp::slide_xml::WriteBase), loadBaseInformation), S_OK);
    kp::ComPtr<IKpCommand> received;
    peer.presentation->CreateCommandByName(QStringLiteral("Slide_Paste"), received.put());
    QString record;
    // The network part is written here and read again below with the matching flag; the NetIDs
    // checked further down have to survive this trip through text.
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &record);
    received->FromString(record, loadBaseInformation | loadNetworkInformation);
    // Marks the command as a peer's before it is added.
    received->put_NetCommand(VARIANT_TRUE);
    peer.ip()->AddCommand(received.get());
    ASSERT_EQ(peer.slides()->visible().size(), 2u);
    EXPECT_EQ(peer.slides()->activeSlide()->netId(), pasted->netId());
    EXPECT_EQ(itemIds(peer.slides()->activeSlide()), pastedItems);
    // A record may arrive twice. The slide with that NetID is there already, so the second run
    // leaves the count at 2.
    peer.ip()->AddCommand(received.get());
    EXPECT_EQ(peer.slides()->visible().size(), 2u) << "the same record twice adds one slide";

    // No "KpSlide" data, or data that is no slide: nothing changes.
    const qsizetype commands = f.buffer().Local().Count();
    ListFixture::putOnClipboard(QStringLiteral("text/plain"), "hello");
    EXPECT_EQ(f.slides()->Paste(0, &range), E_FAIL);
    EXPECT_EQ(f.buffer().Local().Count(), commands);
    const QString notSlide = QStringLiteral("<Items/>");
    // The text has 8 characters, so 17 bytes go out: 16 of text and one zero byte from the
    // string's terminator. The format name is right and only the content is wrong, so this gets
    // further than the plain text above.
    ListFixture::putOnClipboard(QStringLiteral("KpSlide"),
                                QByteArray(reinterpret_cast<const char*>(notSlide.utf16()), notSlide.size() * 2 + 1));
    f.slides()->Paste(0, &range);
    EXPECT_EQ(f.slides()->visible().size(), 4u);
    // The range pointer is required even though the range itself comes back null.
    EXPECT_EQ(f.slides()->Paste(0, nullptr), E_FAIL);
    EXPECT_EQ(f.slides()->visible().size(), 4u);
}

TEST(SlideListOperations, CutAndDeleteTakeTheSlideOutUndoably) {
    ListFixture f(3);
    CKpSlide* middle = f.slides()->GetSlideAt(1);
    // Cut copies first and removes afterwards: the slide is on the clipboard and gone from the
    // visible list, and undo brings the same object back to its place.
    ASSERT_EQ(middle->Cut(), S_OK);
    EXPECT_FALSE(f.slides()->FindSlideByNetID(middle->netId()));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("KpSlide")));
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slides()->GetSlideAt(1), middle);
    middle->SetPptPage(true);
    // S_OK does not mean the slide was deleted. For such a page the call succeeds without doing
    // anything, so a caller has to look at the list.
    EXPECT_EQ(middle->Delete(), S_OK);
    EXPECT_EQ(f.slides()->GetSlideAt(1), middle) << "a captured PowerPoint page stays";
}

TEST(SlideListOperations, SetSlidesPropertyAndUndo) {
    ListFixture f(2);
    CKpSlide* active = f.slides()->activeSlide();
    active->SetSlideColor(0xFF445566u);
    active->SetBackgroundFile(QStringLiteral("/pics/old.png"));
    active->SetFlashFile(QStringLiteral("old.swf"));
    auto fake = kptest::FakeModules::create();
    f.presentation->SetModules(fake.get());
    // The colour goes in with red in the lowest byte, while a slide stores alpha, red, green,
    // blue. 0x00302010 means red 10, green 20, blue 30 (hex) and is stored as 0xFF102030.
    // GetSlidesProperty turns it back into the form given here.
    ASSERT_EQ(f.slides()->SetSlidesProperty(0x00302010u, QStringLiteral("/pics/new.png"), QStringLiteral("new.swf")), S_OK);
    EXPECT_GT(fake->totalClears(), 0);
    EXPECT_EQ(active->color(), 0xFF102030u);
    EXPECT_EQ(active->backgroundFile(), QStringLiteral("/pics/new.png"));
    EXPECT_EQ(active->flashFile(), QStringLiteral("new.swf"));
    uint32_t color = 0;
    QString file, flash;
    f.slides()->GetSlidesProperty(&color, &file, &flash);
    EXPECT_EQ(color, 0x00302010u);
    EXPECT_EQ(file, QStringLiteral("/pics/new.png"));
    // The white passed in is ignored for this slide type, and the colour set above is used.
    f.slides()->AddSlide(-1, QStringLiteral("EarlyChildhoodEducationSlide"), 0xFFFFFFFFu, {}, nullptr);
    EXPECT_EQ(f.slides()->activeSlide()->color(), 0xFF102030u) << "new pupil slides take the slides colour";
    f.ip()->UndoCommand();  // the added slide
    // A single undo step restores colour, background and flash file together, and the following
    // redo sets them again.
    f.ip()->UndoCommand();
    EXPECT_EQ(active->color(), 0xFF445566u);
    EXPECT_EQ(active->backgroundFile(), QStringLiteral("/pics/old.png"));
    EXPECT_EQ(active->flashFile(), QStringLiteral("old.swf"));
    f.ip()->RedoCommand();
    EXPECT_EQ(active->color(), 0xFF102030u);
    // The fake is declared after the fixture and so goes first; it is taken off the presentation
    // before that happens.
    f.presentation->SetModules(nullptr);
}

// "FullSlideSize" takes a ratio and uses the largest page of that ratio that fits. 4:3 on 1920 x
// 1080 is limited by the height: 1080 * 4 / 3 = 1440. On 1280 x 1024 the width limits it: 1280 * 3
// / 4 = 960. "SlideSize" is taken as it stands, fractions included. Zero or negative sides are
// refused, and an unknown name returns S_OK without effect.
TEST(SlideListOperations, FullSlideSizeFitsThePageIntoTheScreen) {
    struct Case {
        QSize screen;
        const char* type;
        const char* w;
        const char* h;
        float width, height;
        HRESULT result;
    } cases[] = {
        {{1920, 1080}, "FullSlideSize", "4", "3", 1440, 1080, S_OK},
        {{1280, 1024}, "FullSlideSize", "4", "3", 1280, 960, S_OK},
        {{1920, 1080}, "FullSlideSize", "16", "9", 1920, 1080, S_OK},
        {{1280, 1024}, "SlideSize", "800.5", "600", 800.5f, 600, S_OK},
        {{1280, 1024}, "FullSlideSize", "0", "3", 1024, 768, E_INVALIDARG},  // the page keeps its size
        {{1280, 1024}, "SlideSize", "-5", "600", 1024, 768, E_INVALIDARG},
        {{1280, 1024}, "OtherSize", "4", "3", 1024, 768, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.w << "x" << c.h);
        ListFixture f(1);
        // The screen size is static and shared by all slides of the process, so it is set for each
        // row and put back to 1024 x 768 at the end.
        CKpSlide::SetScreenSize(c.screen.width(), c.screen.height());
        const KpVariant value(QList<KpVariant>{KpVariant(QString::fromLatin1(c.w)), KpVariant(QString::fromLatin1(c.h))});
        EXPECT_EQ(f.slides()->put_SlidesParameter(QString::fromLatin1(c.type), value), c.result);
        EXPECT_FLOAT_EQ(f.slides()->slideWidth(), c.width);
        EXPECT_FLOAT_EQ(f.slides()->slideHeight(), c.height);
        // In this table a width of 1024 marks the rows where the page is unchanged; the other
        // successful rows must leave the slide marked for a refit.
        if (c.result == S_OK && c.width != 1024) {
            EXPECT_TRUE(f.slides()->activeSlide()->needsRefit());
        }
    }
    CKpSlide::SetScreenSize(1024, 768);
}

TEST(SlideListOperations, ZoomScalesEveryItemButGroupsAndActivationClearsPens) {
    ListFixture f(1);
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(100, 100);
    kp::ComPtr<IKpPrimitiveItem> b = f.addProbe(300, 200);
    QRectF before;
    // Measured before any zoom call. The checks below compare with this rectangle, so they also
    // show that the values 100 and 0 left no lasting change in scale.
    dynamic_cast<CKpProbeItem*>(a.get())->GetBoundRect(&before);
    EXPECT_EQ(f.slides()->put_SlideRatioSize(100.0f), S_OK);
    EXPECT_EQ(f.slides()->put_SlideRatioSize(0.0f), S_OK);
    ASSERT_EQ(f.slides()->put_SlideRatioSize(200.0f), S_OK);
    float zoom = 0;
    f.slides()->get_SlideRatioSize(&zoom);
    EXPECT_FLOAT_EQ(zoom, 200.0f);
    // The zoom is a percentage and the view rate a factor, so 200 gives 2.0.
    EXPECT_FLOAT_EQ(f.slides()->viewRate(), 2.0f);
    QRectF after;
    dynamic_cast<CKpProbeItem*>(a.get())->GetBoundRect(&after);
    // Doubled about the centre (512, 384) of the 1024 x 768 client area.
    EXPECT_FLOAT_EQ(float(after.width()), float(before.width() * 2));
    // Distances from the centre double, so items left of it move outwards: a left edge at 100
    // would land at 512 + (100 - 512) * 2 = -312.
    EXPECT_FLOAT_EQ(float(after.left()), float(512 + (before.left() - 512) * 2));

    // Activating another slide clears the pens and hands on the paste memory.
    auto fake = kptest::FakeModules::create();
    f.presentation->SetModules(fake.get());
    CKpSlide* first = f.slides()->activeSlide();
    // Only two of the values are set. The new slide must show 0, 0, 70, 80, so the whole memory is
    // handed over and not just the part that was changed.
    first->itemList()->pasteRem()->values[2] = 70;
    first->itemList()->pasteRem()->values[3] = 80;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
    EXPECT_GT(fake->totalClears(), 0);
    const float* memory = f.slides()->activeSlide()->itemList()->pasteRem()->values;
    EXPECT_EQ((std::vector<float>{memory[0], memory[1], memory[2], memory[3]}), (std::vector<float>{0, 0, 70, 80}));
    f.presentation->SetModules(nullptr);

    // Emptying the list: no active slide, ActivateSlide for every shown slide.
    f.recorder->events.clear();
    f.slides()->RemoveAllSlides();
    // The whole sequence is compared, so a missing, extra or reordered event fails the test.
    EXPECT_EQ(f.recorder->events,
              (QStringList{"ActivateSlide:0", "ActivateSlide:-1", "ActivateSlide:-1"}));
    EXPECT_TRUE(f.slides()->visible().empty());
    EXPECT_EQ(f.slides()->activeIndex(), -1);
}

TEST(SlideListOperations, PlaybackResetsStatesGroupsBySlideAndBatchAndEndsInTheFinalState) {
    ListFixture f(2);
    f.slides()->ShowSlideByIndex(0);
    CKpSlide* first = f.slides()->GetSlideAt(0);
    CKpSlide* second = f.slides()->GetSlideAt(1);
    // The batch number applies to the commands made after it, so it is set ahead of each change.
    f.buffer().Local().SetBatchNumber(3);
    first->put_SlideColor(0x000000FFu);       // batch 3
    f.buffer().Local().SetBatchNumber(1000000000);
    // The gap to batch 3 is almost a billion. Grouping has to go by the numbers that occur;
    // counting through the gap would take about as many steps.
    first->put_SlideBackFile(QStringLiteral("/pics/x.png"));  // a batch number as a file may carry
    f.slides()->ShowSlideByIndex(1);
    f.buffer().Local().SetBatchNumber(5);
    second->put_SlideColor(0x0000FF00u);
    kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(5, 5);
    // A state other than 0, so that the reset by the playback can be seen; the variable below
    // starts at 9 for the same reason.
    item->put_StateType(StateType(2));

    kp::win::ManualClock clock(1000000000000ull);
    kp::playback::KpManualPlaybackTimer timer(clock);
    // Replaces real time before the playback starts, so it moves only when the test drives the
    // timer. Both objects are locals of this test and are taken out again once it has ended.
    f.buffer().Playback().SetClockAndTimer(&clock, &timer);
    // The two arguments are the first and last slide index, both included, so 0 and 1 give two
    // groups.
    ASSERT_EQ(f.slides()->SlidesPlayback(0, 1), S_OK);
    StateType state = StateType(9);
    item->get_StateType(&state);
    EXPECT_EQ(state, StateType(0));
    const QList<QList<KpCommandBatch>>& groups = f.buffer().PlaybackGroups();
    ASSERT_EQ(groups.size(), 2);
    // The first slide's own creation is not replayed; the second slide's is.
    std::vector<std::pair<int32_t, QString>> firstLayout, secondLayout;
    for (const KpCommandBatch& batch : groups[0])
        for (const kp::ComPtr<IKpCommand>& c : batch.commands) {
            QString name;
            c->get_Name(&name);
            firstLayout.emplace_back(batch.batchNumber, name);
        }
    for (const KpCommandBatch& batch : groups[1])
        for (const kp::ComPtr<IKpCommand>& c : batch.commands) {
            QString name;
            c->get_Name(&name);
            secondLayout.emplace_back(batch.batchNumber, name);
        }
    EXPECT_EQ(firstLayout, (std::vector<std::pair<int32_t, QString>>{{3, "Slides_Change_Color"},
                                                                     {1000000000, "Slide_Change_BackFile"}}));
    EXPECT_EQ(secondLayout, (std::vector<std::pair<int32_t, QString>>{{1, "Slide_Create"}, {5, "Slides_Change_Color"}, {5, "Item_Create"}}));
    // Two commands of the first slide and three of the second.
    EXPECT_EQ(f.buffer().PlaybackTotal(), 5);
    // The playback runs on its timer and ends with every command performed again.
    EXPECT_EQ(f.buffer().PlaybackState(), 0);
    // Starting a playback first undoes what it is about to show, so the background file is empty
    // until its command runs again.
    EXPECT_EQ(first->backgroundFile(), QString()) << "undone before it plays";
    // The state goes from 0 while playing to 2 at the end.
    timer.runUntil([&] { return f.buffer().PlaybackState() == 2; });
    EXPECT_EQ(f.buffer().PlaybackState(), 2);
    // The colour was given with red in the lowest byte: 0x000000FF is full red and is stored as
    // 0xFFFF0000.
    EXPECT_EQ(first->color(), 0xFFFF0000u);
    EXPECT_EQ(first->backgroundFile(), QStringLiteral("/pics/x.png"));
    EXPECT_EQ(second->color(), 0xFF00FF00u);
    EXPECT_EQ(f.slides()->visible().size(), 2u);
    uint64_t itemId = 0;
    item->get_NetID(&itemId);
    EXPECT_EQ(itemIds(second), (std::vector<uint64_t>{itemId})) << "the item is shown again";
    f.buffer().Playback().SetClockAndTimer(nullptr, nullptr);

    // Nothing to play but the slide's creation: state 2 at once.
    ListFixture empty(1);
    // Set to 0 beforehand, so the 2 found afterwards must come from the call itself.
    empty.buffer().SetPlaybackState(0);
    EXPECT_EQ(empty.slides()->SlidesPlayback(0, 0), S_OK);
    EXPECT_EQ(empty.buffer().PlaybackState(), 2);
    EXPECT_TRUE(empty.buffer().PlaybackGroups().isEmpty());
}

} // namespace
