// Moving and zooming a slide with its items on the real slide list: the
// transform, its undo (items added later stay put), the text forms of the
// recorded track, playback with the player's pauses, and the paste event
// order with its exact text.
#include "canvas/commands/KpCommandSlidePaste.h"
#include "canvas/commands/KpCommandSlideTransform.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpCommandsPlayer.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpEventSink.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

namespace {

using kp::commands::SlideTransform;

// One active slide carries two probe items at different places, so a scale moves them by different
// amounts. Adding a probe is itself an undoable step, which means the history is not empty when a
// test begins. The tests therefore compare its length with a count taken earlier. Commands are
// either submitted through the buffer, which performs and records them, or only made, for the text
// and playback tests.
struct SlideFixture : DocumentFixture {
    kp::ComPtr<IKpPrimitiveItem> a, b;
    SlideFixture() {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        a = addProbe(100, 50);
        b = addProbe(300, 200);
    }
    CKpSlide* slide() const { return slides()->activeSlide(); }
    // The performed command is fetched as the last entry of the undo list. That is right only when
    // the submission succeeded and was recorded; otherwise the entry before it comes back. C must
    // match the class behind the name, as the cast is unchecked.
    template <class C>
    kp::ComPtr<C> submit(const char16_t* name, QVariantList values) {
        EXPECT_EQ(CKpCommandsBuffer::SubmitCommand(ip(), QString::fromUtf16(name), {.values = values}), S_OK);
        IKpCommand* last = presentation->commandBuffer()->Local().UndoList().Last();
        return kp::ComPtr<C>(static_cast<C*>(last));
    }
    // The command is neither performed nor recorded, so the caller fills it and plays it directly.
    template <class C>
    kp::ComPtr<C> make(const char16_t* name) {
        kp::ComPtr<IKpCommand> command;
        presentation->CreateCommandByName(QString::fromUtf16(name), command.put());
        return kp::ComPtr<C>(static_cast<C*>(command.get()));
    }
};

QRectF boundsOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The tolerance is absolute, a thousandth of a unit, because the bounding box comes back as floats
// while the expected rectangle is computed in doubles.
bool near(const QRectF& x, const QRectF& y) {
    return std::abs(x.left() - y.left()) < 1e-3 && std::abs(x.top() - y.top()) < 1e-3 &&
           std::abs(x.width() - y.width()) < 1e-3 && std::abs(x.height() - y.height()) < 1e-3;
}
// Six numbers are enough, since the tests use only translations and scales and the projective part
// of the matrix stays at its identity values.
bool near(const QTransform& x, const QTransform& y) {
    const qreal d[] = {x.m11() - y.m11(), x.m12() - y.m12(), x.m21() - y.m21(),
                       x.m22() - y.m22(), x.dx() - y.dx(),   x.dy() - y.dy()};
    for (qreal v : d)
        if (std::abs(v) > 1e-3) return false;
    return true;
}

// Stands in for the real player: it notes the pauses asked for and returns at once, so a test can
// check the timing without waiting for it.
class RecordingPlayer : public kp::ComObject<RecordingPlayer, IKpCommandsPlayer> {
public:
    HRESULT put_CommandsPlayBackInfo(LONG*, int32_t) override { return S_OK; }
    HRESULT WaitTime(ULONG ms) override {
        waits.push_back(ms);
        return S_OK;
    }
    std::vector<ULONG> waits;
};

// Records every slide event with its source text.
class SlideEvents : public kptest::EventSink<SlideEvents, _IPresentationEvents> {
public:
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        if (id != kp::presentation_events::SlideChanged || !params || params->cArgs < 2) return S_OK;
        // Automation passes arguments in reverse order. With two arguments, rgvarg[1] is the first
        // one, the event type, and rgvarg[0] the second, the source text.
        types << params->rgvarg[1].bstr();
        sources << params->rgvarg[0].bstr();
        return S_OK;
    }
    QStringList types, sources;
};

KpTransformTrack track(std::initializer_list<KpTransformStep> steps) { return KpTransformTrack(steps); }

} // namespace

TEST(SlideTransform, ForwardAndUndoMoveTheSlideAndItsItemsButNotLaterOnes) {
    struct Case {
        const char* what;
        const char16_t* name;
        QVariantList values;
        QTransform forward; // what the slide and its items undergo
    };
    // In Qt the left factor of a product is applied first, so a scale about a point reads as:
    // point to the origin, scale, back again. For 0.8 about (400, 300) the corner (100, 50) goes
    // to (-300, -250), then (-240, -200), and ends at (160, 100).
    const Case cases[] = {
        {"translate (30, -12)", u"Slide_Translate", {30.0f, -12.0f}, QTransform::fromTranslate(30, -12)},
        {"scale 0.8 about (400, 300)", u"Slide_Scale", {400.0f, 300.0f, 0.8f, 0.8f},
         QTransform::fromTranslate(-400, -300) * QTransform::fromScale(0.8, 0.8) * QTransform::fromTranslate(400, 300)},
        {"translate (10, 5), then 2 about (100, 100)", u"Slide_Translate_And_Scale",
         {10.0f, 5.0f, 100.0f, 100.0f, 2.0f, 2.0f},
         QTransform::fromTranslate(10, 5) * QTransform::fromTranslate(-100, -100) * QTransform::fromScale(2, 2) *
             QTransform::fromTranslate(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideFixture f;
        const QRectF a0 = boundsOf(f.a.get()), b0 = boundsOf(f.b.get());
        const QTransform m0 = f.slide()->slideMatrix();
        ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QString::fromUtf16(c.name), {.values = c.values}), S_OK);
        EXPECT_TRUE(near(boundsOf(f.a.get()), c.forward.mapRect(a0)));
        EXPECT_TRUE(near(boundsOf(f.b.get()), c.forward.mapRect(b0)));
        // The new transform is multiplied on the right, so it acts after whatever the slide matrix
        // already held.
        EXPECT_TRUE(near(f.slide()->slideMatrix(), m0 * c.forward));
        // This item comes after the transform and was not moved by it. The undo has to go by the
        // ids recorded at that time, not by what is on the slide now.
        kp::ComPtr<IKpPrimitiveItem> later = f.addProbe(500, 400);
        const QRectF later0 = boundsOf(later.get());
        // Undo the item, then the slide transform.
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_TRUE(near(boundsOf(f.a.get()), a0));
        EXPECT_TRUE(near(boundsOf(f.b.get()), b0));
        EXPECT_TRUE(near(f.slide()->slideMatrix(), m0)) << "the inverse, in the inverse order";
        EXPECT_TRUE(near(boundsOf(later.get()), later0)) << "an item added later is not moved back";
        // Redo takes the step undone last, which is the transform; the later item stays undone.
        ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
        EXPECT_TRUE(near(boundsOf(f.a.get()), c.forward.mapRect(a0)));
    }
}

TEST(SlideTransform, ADeletedSlideIsStillMovedAndBadArgumentsAreRefused) {
    SlideFixture f;
    auto command = f.submit<CKpCommandSlideTranslate>(u"Slide_Translate", {5.0f, 7.0f});
    ASSERT_EQ(command->m_ids.size(), 3) << "the slide and its two items";
    LONG need = 0;
    command->IsNeedItemCommands(kptest::netIdOf(f.b.get()), &need);
    EXPECT_EQ(need, 1);
    command->IsNeedSlideCommands(f.slide()->netId(), &need);
    EXPECT_EQ(need, 1);
    CKpSlide* slide = f.slide();
    // This reference keeps the slide at hand once it is deleted. From the next line on, f.slide()
    // returns the newly added slide.
    kp::ComPtr<CKpSlide> held(slide);
    // A second slide is added so that the list still has one after the deletion. The first slide
    // keeps index 0, which the selection below relies on.
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    f.slides()->SetSelectedThumbnails({0});
    ASSERT_EQ(f.slides()->DeleteMultiSelectSlides(), S_OK);
    ASSERT_FALSE(f.slides()->FindSlideByNetID(held->netId()));
    const QTransform before = held->slideMatrix();
    // Undo is called on the command itself because the newest step in the history is now the
    // deletion. The command must find its slide although the visible list no longer has it, and
    // take back (5, 7).
    command->Undo();
    EXPECT_TRUE(near(held->slideMatrix(), before * QTransform::fromTranslate(-5, -7)));

    const qsizetype history = f.presentation->commandBuffer()->Local().Count();
    // A translation needs two finite numbers. The rows are no value, one value, a NaN and a text
    // that is no number. A scale needs four values, so three are refused below.
    const QVariantList refused[] = {{}, {1.0f}, {std::nanf(""), 0.0f}, {QStringLiteral("x"), 1.0f}};
    for (const QVariantList& values : refused)
        EXPECT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Slide_Translate"), {.values = values}),
                  E_INVALIDARG);
    EXPECT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Slide_Scale"), {.values = {1.0f, 2.0f, 3.0f}}),
              E_INVALIDARG);
    // A refused command must not leave an entry that Undo would then have to step over.
    EXPECT_EQ(f.presentation->commandBuffer()->Local().Count(), history);
}

TEST(SlideTransform, TranslateActiveSlideIsOneUndoableCommand) {
    SlideFixture f;
    const QRectF a0 = boundsOf(f.a.get());
    EXPECT_EQ(f.slides()->TranslateActiveSlide({1.0f}), E_INVALIDARG);
    ASSERT_EQ(f.slides()->TranslateActiveSlide({-20.0f, 15.0f}), S_OK);
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0.translated(-20, 15)));
    f.ip()->UndoCommand();
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0));
    // A document without slides has no active slide to move, so even a well-formed offset fails.
    DocumentFixture empty;
    EXPECT_EQ(empty.slides()->TranslateActiveSlide({1.0f, 1.0f}), E_FAIL);
}

TEST(SlideTransform, FitPageUndoesTheZoomToolsAsOneUndoStep) {
    // Zoom In twice, a zoom to a drawn rectangle and a pan, then Fit Page:
    // the content is where it started, the content zoom is 1 again, and one
    // Undo brings the zoomed page back.
    SlideFixture f;
    // The canvas and the slide frame have the same size, so the content starts at zoom 1 and the
    // item bounds taken next are the ones that Fit Page must restore.
    f.slide()->cache().SetClientSize(QSize(1024, 768));
    f.slide()->SetSlideRect(QRectF(0, 0, 1024, 768));
    const QRectF a0 = boundsOf(f.a.get()), b0 = boundsOf(f.b.get());
    EXPECT_FLOAT_EQ(f.slides()->contentZoom(), 1.0f);
    f.submit<IKpCommand>(u"Slide_Scale", {300.0f, 200.0f, 1.25f, 1.25f});
    EXPECT_NEAR(f.slides()->contentZoom(), 1.25f, 1e-4);
    // Fitting again (the window restored) is for a page that was fitted: this one was not yet.
    ASSERT_EQ(f.slides()->put_SlideRatioSize(-10001.0f), S_OK);
    EXPECT_NEAR(f.slides()->contentZoom(), 1.25f, 1e-4);
    f.submit<IKpCommand>(u"Slide_Scale", {120.0f, 80.0f, 1.25f, 1.25f});
    // Zooms multiply: 1.25 * 1.25 = 1.5625. The 1.6 in the next command brings the total to 2.5,
    // and the pan after it does not change the zoom. Fit Page therefore has to scale the content
    // by 1 / 2.5 = 0.4.
    EXPECT_NEAR(f.slides()->contentZoom(), 1.5625f, 1e-4);
    f.submit<IKpCommand>(u"Slide_Translate_And_Scale", {-40.0f, 25.0f, 512.0f, 384.0f, 1.6f, 1.6f});
    f.submit<IKpCommand>(u"Slide_Translate", {30.0f, -12.0f});
    // Taken after the last of the four commands: one undo of Fit Page must lead back to this
    // state, not to an earlier zoom.
    const QRectF zoomed = boundsOf(f.a.get());
    ASSERT_EQ(f.slides()->put_SlideRatioSize(-10000.0f), S_OK);
    EXPECT_NEAR(f.slides()->contentZoom(), 1.0f, 1e-4);
    const QRectF a1 = boundsOf(f.a.get()), b1 = boundsOf(f.b.get());
    // The tolerance is wider than in near() because the rounding of four transforms and of the one
    // that reverses them adds up.
    EXPECT_NEAR(a1.left(), a0.left(), 0.01);
    EXPECT_NEAR(a1.top(), a0.top(), 0.01);
    EXPECT_NEAR(a1.width(), a0.width(), 0.01);
    EXPECT_NEAR(b1.left(), b0.left(), 0.01);
    EXPECT_NEAR(b1.bottom(), b0.bottom(), 0.01);
    f.ip()->UndoCommand();
    EXPECT_TRUE(near(boundsOf(f.a.get()), zoomed)) << "Undo takes Fit Page back";
    // Fitting a fitted page changes nothing and adds no undo step.
    f.ip()->RedoCommand();
    const int history = f.presentation->commandBuffer()->Local().Count();
    ASSERT_EQ(f.slides()->put_SlideRatioSize(-10000.0f), S_OK);
    EXPECT_EQ(f.presentation->commandBuffer()->Local().Count(), history);
    // Once fitted, fitting again takes a later zoom back too.
    f.submit<IKpCommand>(u"Slide_Scale", {300.0f, 200.0f, 1.25f, 1.25f});
    // The same value left the zoom at 1.25 near the start of the test. Here it brings it back to
    // 1, because the page has been fitted in the meantime.
    ASSERT_EQ(f.slides()->put_SlideRatioSize(-10001.0f), S_OK);
    EXPECT_NEAR(f.slides()->contentZoom(), 1.0f, 1e-4);
}

TEST(SlideTransform, FitPageLeavesAPageAtItsOwnSizeWhereItIs) {
    // A lesson just opened: its page is not laid out in the canvas yet (the
    // slide's frame at the origin, the canvas wider). The fit that follows
    // the open moves no item and adds no undo step.
    SlideFixture f;
    // The canvas is wider and higher than the frame. A fit that centred the frame would shift the
    // items by (1280 - 1024) / 2 = 128 and (800 - 768) / 2 = 16, which the checks below would
    // catch.
    f.slide()->cache().SetClientSize(QSize(1280, 800));
    f.slide()->SetSlideRect(QRectF(0, 0, 1024, 768));
    const QRectF a0 = boundsOf(f.a.get()), b0 = boundsOf(f.b.get());
    const int history = f.presentation->commandBuffer()->Local().Count();
    ASSERT_EQ(f.slides()->put_SlideRatioSize(-10000.0f), S_OK);
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0));
    EXPECT_TRUE(near(boundsOf(f.b.get()), b0));
    EXPECT_EQ(f.presentation->commandBuffer()->Local().Count(), history);
}

TEST(SlideTransform, TrackTextRoundTripsAndIncompleteRecordsFailToRead) {
    SlideFixture f;
    auto translate = f.make<CKpCommandSlideTranslate>(u"Slide_Translate");
    translate->SetParameters(track({{12.4f, -3.6f, 0, 1000}, {13.0f, 0.0f, 0, 1040}}), 13.0f, 0.0f);
    QString text;
    translate->ToString(saveBaseInformation, &text);
    // Values are rounded to whole numbers, and each step after the first is written as its
    // difference from the one before, padded to four characters. 12.4 and -3.6 become 12 and -4;
    // then 13 - 12 = 1 and 0 - (-4) = 4. Times works alike: 1000, then 1040 - 1000 = 40.
    EXPECT_TRUE(text.contains(QLatin1String("Offsets=\"  12,  -4,   1,   4,\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Times=\"1000,40,\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("O=\"13\""))) << text.toStdString();
    // The leading space ties the search to the start of an attribute name, so a longer name that
    // ends in the same letter cannot match.
    EXPECT_FALSE(text.contains(QLatin1String(" P="))) << "a value at its default is left out";
    auto back = f.make<CKpCommandSlideTranslate>(u"Slide_Translate");
    ASSERT_EQ(back->FromString(text, loadBaseInformation), S_OK);
    ASSERT_EQ(back->track().size(), 2);
    // Reading adds the differences up again but cannot bring back the lost fractions, so 12 and -4
    // are right here, not 12.4 and -3.6. Whole numbers are exact in a float, which allows
    // comparing with ==.
    EXPECT_EQ(back->track()[0].first, 12.0f);
    EXPECT_EQ(back->track()[0].second, -4.0f);
    EXPECT_EQ(back->track()[1].first, 13.0f);
    EXPECT_EQ(back->track()[1].second, 0.0f);
    EXPECT_EQ(back->track()[1].tick, 1040u);
    EXPECT_EQ(back->m_ids, translate->m_ids);

    auto scale = f.make<CKpCommandSlideScale>(u"Slide_Scale");
    // The tick is above 2147483647, the largest signed 32-bit value, so a writer that treated it
    // as signed would put out a negative time.
    scale->SetParameters(track({{1.25f, 1.25f, 0, 4000000000u}}), 400, 300, 1.25f, 1.25f);
    scale->ToString(saveBaseInformation, &text);
    EXPECT_TRUE(text.contains(QLatin1String("Rates=\"1.250000,1.250000,\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Times=\"4000000000,\""))) << text.toStdString();

    // For a translate or scale, the steps and their times must both be there and fit together: one
    // time needs exactly two finite offsets. The combined command is more lenient: no track at all
    // gives S_FALSE, and rates without offsets are read. S_FALSE is a success code, so SUCCEEDED
    // would not tell it from S_OK.
    struct Bad {
        const char16_t* name;
        const char* record;
        HRESULT read;
    } bad[] = {
        {u"Slide_Translate", "<Slide_Translate O=\"3\" Times=\"1,\"/>", E_FAIL},
        {u"Slide_Translate", "<Slide_Translate Offsets=\"1,2,\"/>", E_FAIL},
        {u"Slide_Translate", "<Slide_Translate Offsets=\"1,2,3,\" Times=\"1,\"/>", E_FAIL},
        {u"Slide_Translate", "<Slide_Translate Offsets=\"1,nan,\" Times=\"1,\"/>", E_FAIL},
        {u"Slide_Scale", "<Slide_Scale R=\"2\" Times=\"1,\"/>", E_FAIL},
        {u"Slide_Translate_And_Scale", "<Slide_Translate_And_Scale M=\"2\"/>", S_FALSE},
        {u"Slide_Translate_And_Scale", "<Slide_Translate_And_Scale Rates=\"2,2,\" Times=\"5,\"/>", S_OK},
    };
    for (const Bad& c : bad) {
        kp::ComPtr<IKpCommand> command = f.make<IKpCommand>(c.name);
        EXPECT_EQ(command->FromString(QString::fromLatin1(c.record), loadBaseInformation), c.read) << c.record;
    }
    // Without a track the translate and scale writers fail, the combined one answers S_FALSE.
    kp::xml::Document document;
    kp::xml::Element element = document.createElement("x");
    EXPECT_EQ(f.make<IKpCommand>(u"Slide_Translate")->ToXmlElement(document, element, saveBaseInformation), E_FAIL);
    EXPECT_EQ(f.make<IKpCommand>(u"Slide_Scale")->ToXmlElement(document, element, saveBaseInformation), E_FAIL);
    EXPECT_EQ(f.make<IKpCommand>(u"Slide_Translate_And_Scale")->ToXmlElement(document, element, saveBaseInformation),
              S_FALSE);
    // Old dual-board records carry an extra leading id.
    auto old = f.make<CKpCommandSlideTranslate>(u"Slide_Translate");
    old->FromString(QStringLiteral("<Slide_Translate IDs=\"9,8,7,\" Offsets=\"1,1,\" Times=\"1,\"/>"),
                    LoadFileOption(loadBaseInformation | loadOldDpbInformation));
    // With the old format flag the first id, 9, is dropped and the remaining ones keep their
    // order.
    EXPECT_EQ(old->m_ids, (KpNetIDList{8, 7}));
}

TEST(SlideTransform, PlaybackWaitsBetweenStepsAndUndoPlaysAtOnce) {
    SlideFixture f;
    const QRectF a0 = boundsOf(f.a.get());
    auto translate = f.make<CKpCommandSlideTranslate>(u"Slide_Translate");
    // The steps are separate moves: 2 + 3 + 5 = 10 across and 0 + 0 + 1 = 1 down, the same as the
    // totals passed after them. The pauses are the differences of the ticks, 40 and 60, so three
    // steps give two waits and there is none before the first.
    translate->SetParameters(track({{2, 0, 0, 1000}, {3, 0, 0, 1040}, {5, 1, 0, 1100}}), 10, 1);
    kp::ComPtr<RecordingPlayer> player = RecordingPlayer::create();
    // A list made without ids puts no limit on the items. It is not the same as a null pointer,
    // which gives S_FALSE further down.
    kp::commands::KpPlayerNetIDs all;
    ASSERT_EQ(translate->LocalPlayBack(all.value(), player.get()), S_OK);
    EXPECT_EQ(player->waits, (std::vector<ULONG>{40, 60}));
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0.translated(10, 1))) << "the steps add up to the total";
    player->waits.clear();
    // With this type LocalPlayBack runs the whole move backwards in one go. The waits were cleared
    // just before, so an empty list shows that no pause was asked for.
    translate->put_ExecuteType(cmdExecuteUndo);
    ASSERT_EQ(translate->LocalPlayBack(all.value(), player.get()), S_OK);
    EXPECT_TRUE(player->waits.empty());
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0));
    EXPECT_EQ(translate->LocalPlayBack(nullptr, player.get()), S_FALSE);
    EXPECT_EQ(translate->PlayBackUndo(nullptr), S_FALSE);
    // This command has no track, so it answers E_FAIL to the same null argument for which the
    // filled translate gave S_FALSE.
    EXPECT_EQ(f.make<IKpCommand>(u"Slide_Scale")->PlayBackUndo(nullptr), E_FAIL);
    // The player names one item: only that one moves with the slide.
    translate->put_ExecuteType(cmdExecuteYes);
    const QRectF b0 = boundsOf(f.b.get());
    kp::commands::KpPlayerNetIDs onlyA(KpNetIDList{kptest::netIdOf(f.a.get())});
    ASSERT_EQ(translate->PlayBackRedo(onlyA.value()), S_OK);
    // The undo above had put the item back at a0, so the full offset (10, 1) is counted from
    // there.
    EXPECT_TRUE(near(boundsOf(f.a.get()), a0.translated(10, 1)));
    EXPECT_TRUE(near(boundsOf(f.b.get()), b0));
}

TEST(SlidePaste, EventsInOrderWithTheExactPasteText) {
    SlideFixture f;
    kp::ComPtr<SlideEvents> events = SlideEvents::create();
    DWORD cookie = 0;
    // The sink is connected only after the fixture has added its slide, so the recorded events
    // come from the paste alone. The cookie is needed to disconnect it at the end.
    f.presentation->m_events.Advise(static_cast<IDispatch*>(events.get()), &cookie);
    QString copied;
    f.presentation->GetSlideXml(f.slide(), kp::slide_xml::WriteBase | kp::slide_xml::WriteNetID, &copied);
    ASSERT_FALSE(copied.isEmpty());
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Slide_Paste"), {.values = {copied}}), S_OK);
    // The paste is announced after the ordinary pair of add events, when the new slide is already
    // in the list.
    EXPECT_EQ(events->types, (QStringList{"BeforeSlideAdd", "AfterSlideAdd", "AfterSlidePaste"}));
    QString pasted;
    // The paste has made the new slide active, so f.slide() now returns that one and not the slide
    // copied from. The flags must be the same as for the first text, because the comparison below
    // is character by character.
    f.presentation->GetSlideXml(f.slide(), kp::slide_xml::WriteBase | kp::slide_xml::WriteNetID, &pasted);
    ASSERT_EQ(events->sources.size(), 3);
    // The source text is one document with two parts: the slide as it was pasted, followed by the
    // text it was pasted from, unchanged. Swapping the two would break a listener that reads them
    // by position.
    EXPECT_EQ(events->sources[2], QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><data>") + pasted + copied +
                                      QStringLiteral("</data>"));
    f.presentation->m_events.Unadvise(cookie);
}
