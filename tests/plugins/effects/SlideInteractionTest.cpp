// The manager on a real lesson: loading and storing the active slide's
// interactions, taking pending targets off the slide and putting them back,
// the slide-change notice, clicks, resetting, saving and reopening, paste
// remapping and the registration of linked files.
#include "tests/plugins/effects/LessonKit.h"

#include "helpers/KpHelperXml.h"

// A false return and an empty store are separate results. A tag with no text, with the placeholder
// text or with a cut-off element is refused, while a well-formed text without items loads with
// success and simply leaves no records.
TEST(SlideInteraction, LoadingTakesOnlyRealTextsAndSnapshotsEntrances) {
    Lesson l;
    for (const QString& text : {QString(), QString(kEmptyInteractiveText), QString("<interactive")}) {
        Lesson::setTag(l.active(), text);
        EXPECT_FALSE(l.manager->InitCurrentSlideInteractive()) << text.toStdString();
        EXPECT_TRUE(GetInteractiveStore().records.isEmpty());
    }
    Lesson::setTag(l.active(), " <interactive></interactive>");
    EXPECT_TRUE(l.manager->InitCurrentSlideInteractive());
    EXPECT_TRUE(GetInteractiveStore().records.isEmpty());

    // The order matters: the first three kinds are the ones expected to be snapshotted, and the
    // checks below split the list at index 3. A new entrance kind has to go in front of that
    // boundary and the boundary moved with it.
    const QStringList kinds = {"ANIMATION_FADE_IN", "ANIMATION_WIPE_IN", "ACTION_SHOW", "ANIMATION_FADE_OUT",
                               "ANIMATION_ZOOM", "ACTION_HIDE", "ACTION_GOTOSLIDE"};
    KpInteractiveItem t;
    // Action i gets target 100 + i and uuid i + 1, so a recorded target id tells which action
    // asked for the snapshot: 101 can only come from ANIMATION_WIPE_IN.
    for (int i = 0; i < kinds.size(); ++i) t.actions.append(makeAction(kinds[i], {uint64_t(100 + i)}, uint64_t(i + 1)));
    Lesson::setTag(l.active(), WriteInteractiveXml({t}));
    EXPECT_TRUE(l.manager->InitCurrentSlideInteractive());
    ASSERT_EQ(GetInteractiveStore().records.size(), 1);
    // One request per entrance, in the order of the actions, each with that action's own target
    // list.
    EXPECT_EQ(l.runtime.snapshotTargets, QList<QList<uint64_t>>({{100}, {101}, {102}}));
    const auto& actions = GetInteractiveStore().records[0].actions;
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i].snapshotPath.isEmpty(), i >= 3) << kinds[i].toStdString();
        if (i < 3) {
            EXPECT_EQ(actions[i].snapshotRect, (std::array<float, 4>{1, 2, 3, 4}));
        }
    }
}

TEST(SlideInteraction, PendingEntrancesLeaveTheSlideUntilTheRestore) {
    Lesson l;
    const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
    const uint64_t b = Lesson::netId(l.doc->addProbe(40, 10).get());
    const uint64_t c = Lesson::netId(l.doc->addProbe(70, 10).get());
    const uint64_t d = Lesson::netId(l.doc->addProbe(100, 10).get());
    // The list is compared with its order, so a restore that brings an item back at another
    // position fails as well.
    const QList<uint64_t> before = l.shown();
    // One record holds a case for each rule: A has a pending entrance, B only an exit, C an exit
    // followed by a show, D a show already marked as executed, and 999 names no item on the slide,
    // which must not turn the result into an error.
    GetInteractiveStore().records = {
        makeTrigger({d}, {makeAction("ANIMATION_FADE_IN", {a}), makeAction("ANIMATION_FADE_OUT", {b}),
                          makeAction("ANIMATION_FADE_OUT", {c}), makeAction("ACTION_SHOW", {c}),
                          makeAction("ACTION_SHOW", {d}, 0, true), makeAction("ANIMATION_FADE_IN", {999})})};
    EXPECT_EQ(l.manager->ApplyHiddenTargets(false), 0);
    // A comes off; B is an exit; C was named first by an exit; D's show was played.
    EXPECT_EQ(l.shown(), QList<uint64_t>({b, c, d}));
    ASSERT_EQ(GetInteractiveStore().hiddenItems.size(), 1);
    EXPECT_EQ(l.manager->ApplyHiddenTargets(false), 0);
    EXPECT_EQ(GetInteractiveStore().hiddenItems.size(), 1) << "a second hide takes nothing more";
    EXPECT_EQ(l.manager->ApplyHiddenTargets(true), 0);
    EXPECT_EQ(l.shown(), before) << "put back where it stood";
    EXPECT_TRUE(GetInteractiveStore().hiddenItems.isEmpty());
    // The id set has to empty together with the list of held items; the next hide further down
    // starts from both.
    EXPECT_TRUE(l.manager->m_hiddenTargetIds.isEmpty());
    // Two taken off are both back in their places.
    GetInteractiveStore().records = {makeTrigger({}, {makeAction("ANIMATION_BLIND_IN", {c, a})})};
    // The targets are named as C, A, against their order on the slide. Going from A, B, C, D to B,
    // D and back to the same list shows that the places are remembered and do not follow the order
    // of the targets.
    l.manager->ApplyHiddenTargets(false);
    EXPECT_EQ(l.shown(), QList<uint64_t>({b, d}));
    l.manager->ApplyHiddenTargets(true);
    EXPECT_EQ(l.shown(), before);
}

// A start result of 0 gives a successful load with the target taken off. Both 1 and -5 count as
// failures: the load returns false and the item stays on the slide, so a positive code must not be
// read as success.
TEST(SlideInteraction, PresentingStartsTheSlideAndHidesUnlessTheStartFails) {
    for (const int start : {0, 1, -5}) {
        // A new lesson for each code, so that the item hidden under 0 cannot affect the two
        // failing runs.
        Lesson l;
        const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
        l.runtime.presenting = true;
        l.runtime.slideStartResult = start;
        Lesson::setTag(l.active(), WriteInteractiveXml({makeTrigger({}, {makeAction("ACTION_SHOW", {a})})}));
        EXPECT_EQ(l.manager->InitCurrentSlideInteractive(), start == 0);
        EXPECT_EQ(l.shown().contains(a), start != 0) << start;
    }
}

TEST(SlideInteraction, SavingPutsItemsBackAndStoresTheRecords) {
    Lesson l;
    const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
    // Both actions aim at A. The fade is marked as executed and the show is not, so A still has a
    // pending entrance and is taken off on loading.
    const QString text = WriteInteractiveXml(
        {makeTrigger({a}, {makeAction("ANIMATION_FADE_IN", {a}, 77, true), makeAction("ACTION_SHOW", {a}, 78)}, 76)});
    Lesson::setTag(l.active(), text);
    l.runtime.presenting = true;
    ASSERT_TRUE(l.manager->InitCurrentSlideInteractive());
    EXPECT_FALSE(l.shown().contains(a));
    // The save does two things here: it puts the hidden item back on the slide and writes the
    // records to the tag. The text must come back character for character, including the executed
    // mark on the first action.
    EXPECT_TRUE(l.manager->SaveCurrentSlideInteractive());
    EXPECT_TRUE(l.shown().contains(a));
    EXPECT_EQ(Lesson::tag(l.active()), text);
    // The reset changes the records in the store; the save after it carries the cleared marks into
    // the slide's tag, where a -1 directly before the speed element would be a mark left over.
    l.manager->ResetExecuteStates();
    for (const auto& action : GetInteractiveStore().records[0].actions) EXPECT_FALSE(action.executeState);
    l.manager->SaveCurrentSlideInteractive();
    EXPECT_FALSE(Lesson::tag(l.active()).contains("\"-1\"/><speed"));

    // Kinds this edition does not know are carried as they are.
    Lesson::clearStore();
    // The kind must survive as text: a reader that dropped it or mapped it to a known kind would
    // lose the action at the first save.
    const QString unknown = WriteInteractiveXml({makeTrigger({a}, {makeAction("ANIMATION_SPARKLE_IN2", {a}, 80)}, 79)});
    Lesson::setTag(l.active(), unknown);
    ASSERT_TRUE(l.manager->InitCurrentSlideInteractive());
    l.manager->SaveCurrentSlideInteractive();
    EXPECT_EQ(Lesson::tag(l.active()), unknown);

    // A text the reader cannot take is not overwritten by the empty store.
    Lesson::clearStore();
    Lesson::setTag(l.active(), "<interactive><activeItem");
    EXPECT_FALSE(l.manager->InitCurrentSlideInteractive());
    l.manager->SaveCurrentSlideInteractive();
    EXPECT_EQ(Lesson::tag(l.active()), "<interactive><activeItem");
}

// The store is empty at both saves, yet the results are opposite. What decides is whether the
// active slide's own text was loaded: before that an empty store says nothing about the slide,
// afterwards it means that the interactions were removed.
TEST(SlideInteraction, ASlideLeftBeforeItsInteractionsWereLoadedKeepsThem) {
    Lesson l(2, false);
    const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
    const QString text = WriteInteractiveXml({makeTrigger({a}, {makeAction("ANIMATION_FADE_IN", {a}, 5)}, 4)});
    Lesson::clearStore();
    l.manager->InitCurrentSlideInteractive(); // the first slide: nothing on it
    Lesson::setTag(l.slide(1), text);
    // The second slide is now the active one, while the last load was that of the first slide.
    l.doc->slides()->SlideChangeShow(1, nullptr);
    // Left (saved) without the new slide ever being loaded: its text stays.
    EXPECT_TRUE(l.manager->SaveCurrentSlideInteractive());
    EXPECT_EQ(Lesson::tag(l.slide(1)), text);
    // Loaded, then emptied by the teacher: the empty store is written.
    ASSERT_TRUE(l.manager->InitCurrentSlideInteractive());
    GetInteractiveStore().records.clear();
    l.manager->SaveCurrentSlideInteractive();
    EXPECT_NE(Lesson::tag(l.slide(1)), text);
}

TEST(SlideInteraction, ALessonSavedAndReopenedKeepsItsInteractionTexts) {
    kptest::TempRoot root;
    QDir().mkpath(root.file("lessons"));
    const QString file = root.file("lessons/interactions.tev");
    QStringList texts;
    {
        Lesson l(2, false);
        const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
        // This uuid is 2^63 + 1. It does not fit a signed 64-bit number, and a double would round
        // it to 2^63, so it must stay an unsigned 64-bit integer all the way.
        KpInteractiveAction web = makeAction("ACTION_OPENWEB", {}, 9223372036854775809ull);
        // The ampersand and the quote need escaping in XML and must come back as they were, while
        // %7C must stay encoded and not turn into a bar.
        web.reservation = "http://x.example/?a=1&b=|$|%7C\"";
        KpInteractiveAction fade = makeAction("ANIMATION_FADE_IN", {a}, 5);
        // 0.75 is exact in binary floating point, so rounding cannot disturb the comparison of the
        // texts.
        fade.speed = 0.75f;
        // The second text holds an element outside the record format. Saving the document has to
        // carry the tag as it is and not rebuild it from parsed records.
        texts << WriteInteractiveXml({makeTrigger({a, 3}, {web, fade}, 4)}) << "<interactive><unknown x=\"1\"/></interactive>";
        Lesson::setTag(l.slide(0), texts[0]);
        Lesson::setTag(l.slide(1), texts[1]);
        ASSERT_EQ(l.doc->ip()->FileSaveAs(file), S_OK);
    }
    // No manager call comes between opening and comparing, so the texts are those the file itself
    // gave back.
    DocumentFixture reopened;
    ASSERT_EQ(reopened.ip()->FileOpen(file), S_OK);
    ASSERT_EQ(reopened.slides()->visible().size(), 2u);
    EXPECT_EQ(Lesson::tag(reopened.slides()->visible()[0]), texts[0]);
    EXPECT_EQ(Lesson::tag(reopened.slides()->visible()[1]), texts[1]);
    QList<KpInteractiveItem> records;
    ASSERT_EQ(ReadInteractiveXml(texts[0], records), 0);
    EXPECT_EQ(WriteInteractiveXml(records), texts[0]);
}

// Three notices give two calls: the first is swallowed, and each later one sends the same message
// to the workspace.
TEST(SlideInteraction, TheFirstSlideChangeNoticeSendsNothing) {
    Lesson l;
    l.manager->NotifyFlashSlideChange();
    EXPECT_TRUE(l.runtime.workspaceCalls.isEmpty());
    l.manager->NotifyFlashSlideChange();
    l.manager->NotifyFlashSlideChange();
    ASSERT_EQ(l.runtime.workspaceCalls.size(), 2);
    EXPECT_EQ(l.runtime.workspaceCalls[0],
              "<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string><workspace><command "
              "value=\"onInteractive\"><action value=\"onSlideChange\"/></command></workspace></string></arguments></invoke>");
    kp::ComPtr<IKpPrimitiveItem> item = l.doc->addProbe(1, 1);
    l.manager->OnItemClick(item.get(), nullptr);
    EXPECT_EQ(l.runtime.clicked, QList<uint64_t>({Lesson::netId(item.get())}));
}

TEST(SlideInteraction, ShowTargetsOfConvertedLessonsBecomeVisible) {
    Lesson l;
    kp::ComPtr<IKpPrimitiveItem> a = l.doc->addProbe(10, 10), b = l.doc->addProbe(30, 10);
    // Both items start invisible, so a visible A can only be the work of the load, and B shows
    // that being the target of a hide is not enough.
    for (auto* item : {a.get(), b.get()}) kp::query<IKpItemProperties>(item)->put_Visible(VARIANT_FALSE);
    Lesson::setTag(l.active(), WriteInteractiveXml({makeTrigger(
                                   {}, {makeAction("ACTION_SHOW", {Lesson::netId(a.get()), 4242}, 1, true),
                                        makeAction("ACTION_HIDE", {Lesson::netId(b.get())})})}));
    // The field is set before the load because the load is the step that makes the show targets
    // visible. The unknown target 4242 beside A must not stop it.
    l.manager->m_ancientEdition = 0;
    ASSERT_TRUE(l.manager->InitCurrentSlideInteractive());
    VARIANT_BOOL visible = VARIANT_FALSE;
    kp::query<IKpItemProperties>(a.get())->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // The variable still holds VARIANT_TRUE from A, so a getter that wrote nothing would fail the
    // check for B instead of passing it.
    kp::query<IKpItemProperties>(b.get())->get_Visible(&visible);
    EXPECT_EQ(visible, VARIANT_FALSE);
}

TEST(SlideInteraction, PasteMapsWholeNetIdsAndGivesFreshUuids) {
    Lesson l;
    const uint64_t n1 = Lesson::netId(l.doc->addProbe(10, 10).get());
    const uint64_t n2 = Lesson::netId(l.doc->addProbe(30, 10).get());
    const uint64_t slideNew = Lesson::netId(l.active());
    // The copied slide's ids, chosen so that one is part of another and of
    // the uuids, paths and addresses.
    const uint64_t o1 = 12, o2 = 123, slideOld = 1;
    // The reservation of a go-to-slide action is a slide id, here the copied slide's 1, and has to
    // follow the slide to its new id. In the file and web actions below it is a path or an address
    // and must stay untouched.
    KpInteractiveAction go = makeAction("ACTION_GOTOSLIDE", {}, 1123);
    go.reservation = "1";
    KpInteractiveAction file = makeAction("ACTION_OPENFILE", {}, 1212);
    file.reservation = "/lessons/12/123.pdf";
    KpInteractiveAction web = makeAction("ACTION_OPENWEB", {}, 1213);
    web.reservation = "http://1.12.123.1/";
    Lesson::setTag(l.active(), WriteInteractiveXml({makeTrigger({o1}, {makeAction("ACTION_SHOW", {o2, o1}, 12), go, file, web}, 123)}));
    // The presentation keeps the file under the uuid of the file action, 1212. When the paste
    // gives that action a new uuid, the entry has to be found under the new key too.
    static_cast<IKpAttachTags*>(l.doc->presentation.get())->SetTag("1212", "/kept/123.pdf");
    // The pasted slide comes first with the new ids, the copied one second with the old ids. Items
    // pair up by position: 12 becomes n1 and 123 becomes n2.
    const QString description = QString("<data><Slide NetID=\"%1\"><Items><I NetID=\"%2\"/><I NetID=\"%3\"/></Items></Slide>"
                                        "<Slide NetID=\"%4\"><Items><I NetID=\"%5\"/><I NetID=\"%6\"/></Items></Slide></data>")
                                    .arg(slideNew).arg(n1).arg(n2).arg(slideOld).arg(o1).arg(o2);
    l.manager->RemapPastedSlideInteractive(description);
    QList<KpInteractiveItem> records;
    ASSERT_EQ(ReadInteractiveXml(Lesson::tag(l.active()), records), 0);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].triggerIds, QList<uint64_t>({n1}));
    // Ids are matched whole. Replacing 12 inside the text would turn 123 into n1 followed by a 3.
    EXPECT_EQ(records[0].actions[0].targetIds, QList<uint64_t>({n2, n1}));
    EXPECT_EQ(records[0].actions[1].reservation, Lesson::id(slideNew));
    EXPECT_EQ(records[0].actions[2].reservation, "/lessons/12/123.pdf");
    EXPECT_EQ(records[0].actions[3].reservation, "http://1.12.123.1/");
    QList<uint64_t> uuids = {records[0].uuid};
    for (const auto& a : records[0].actions) uuids.append(a.uuid);
    for (const uint64_t old : {123ull, 12ull, 1123ull, 1212ull, 1213ull}) EXPECT_FALSE(uuids.contains(old)) << old;
    // The trigger and its four actions must have five different uuids; two sharing one would also
    // share a key in the presentation's tags.
    EXPECT_EQ(QSet<uint64_t>(uuids.begin(), uuids.end()).size(), uuids.size());
    QString kept;
    static_cast<IKpAttachTags*>(l.doc->presentation.get())->GetTag(Lesson::id(records[0].actions[2].uuid), &kept);
    EXPECT_EQ(kept, "/kept/123.pdf");
    // The slide was loaded again.
    EXPECT_EQ(GetInteractiveStore().records.size(), 1);

    // Descriptions that do not hold two slides with items change nothing.
    const QString before = Lesson::tag(l.active());
    // In turn: three slides instead of two, a second slide without an item list, XML that breaks
    // off, and no text.
    for (const QString& bad : {QString("<data><Slide NetID=\"1\"><Items/></Slide><Slide NetID=\"2\"><Items/></Slide>"
                                       "<Slide NetID=\"3\"><Items/></Slide></data>"),
                               QString("<data><Slide NetID=\"%1\"><Items><I NetID=\"%2\"/></Items></Slide>"
                                       "<Slide NetID=\"9\"/></data>").arg(slideNew).arg(n1),
                               QString("<data><Slide"), QString()}) {
        // The tag still holds one record, so a reload would show up as a record in the emptied
        // store.
        Lesson::clearStore();
        l.manager->RemapPastedSlideInteractive(bad);
        EXPECT_EQ(Lesson::tag(l.active()), before) << bad.toStdString();
        EXPECT_TRUE(GetInteractiveStore().records.isEmpty()) << "not reloaded";
    }
}

TEST(SlideInteraction, OnlyExistingFilesOfTheLessonAreAttached) {
    kptest::TempRoot root;
    std::unique_ptr<Lesson> opened = ReopenedLesson(root.file("lessons/files.tev"));
    ASSERT_TRUE(opened);
    Lesson& l = *opened;
    const QString folder = l.doc->presentation->extractionFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The second file is never written, and the third exists but lies outside the lesson's folder,
    // so neither the place nor the existence is enough alone.
    const QString inside = folder + "/sheet.pdf", deleted = folder + "/gone.pdf", outside = root.file("elsewhere.pdf");
    WriteTestFile(inside, "pdf");
    WriteTestFile(outside, "pdf");
    auto open = [](const QString& path, uint64_t uuid) {
        KpInteractiveAction a = makeAction("ACTION_OPENFILE", {}, uuid);
        a.reservation = path;
        return a;
    };
    // This action points at the very file that is accepted for uuid 1, which shows that the kind
    // of the action counts as well as the path.
    KpInteractiveAction web = makeAction("ACTION_OPENWEB", {}, 5);
    web.reservation = inside;
    // The path for uuid 6 begins with the lesson's folder and then climbs out of it, so a plain
    // comparison of the beginning would let it through.
    Lesson::setTag(l.active(), WriteInteractiveXml({makeTrigger(
                                   {}, {open(inside, 1), open(deleted, 2), open(outside, 3), open("/etc/passwd", 4),
                                        open(folder + "/../../elsewhere.pdf", 6), web})}));
    l.manager->AttachInteractiveFiles();
    auto* tags = static_cast<IKpAttachTags*>(l.doc->presentation.get());
    QString value;
    tags->GetTag("1", &value);
    EXPECT_EQ(value, inside);
    for (const char* key : {"2", "3", "4", "5", "6"}) {
        // Cleared for each key, so that a lookup which writes nothing cannot show the path found
        // for the key before.
        value.clear();
        tags->GetTag(key, &value);
        EXPECT_TRUE(value.isEmpty()) << key << " " << value.toStdString();
    }
}

namespace {
// The lesson's slides behind a presentation that records the repaints.
class RepaintSpy : public kp::ComObject<RepaintSpy, kptest::PresentationStub> {
public:
    kp::ComPtr<IKpPresentation> real;
    QList<QRectF> rects;
    // Slides come from the real presentation, so the manager finds the lesson's items there while
    // the repaint requests end in this class.
    HRESULT get_Slides(IKpSlides** slides) override { return real->get_Slides(slides); }
    HRESULT RepaintRect(float x, float y, float width, float height, VARIANT_BOOL) override {
        rects.append(QRectF(x, y, width, height));
        return S_OK;
    }
};
} // namespace

TEST(SlideInteraction, RepaintsCoverTheItemWithItsBorder) {
    Lesson l;
    kp::ComPtr<IKpPrimitiveItem> a = l.doc->addProbe(100, 50);
    kp::ComPtr<RepaintSpy> spy = RepaintSpy::create();
    spy->real = l.doc->ip();
    // The manager reaches the presentation through the application, so the spy has to be in place
    // before the first hide.
    l.app->current = static_cast<IKpPresentation*>(spy.get());
    float x = 0, y = 0, w = 0, h = 0;
    a->GetBoundingBox(&x, &y, &w, &h);
    ASSERT_GT(w, 0);
    GetInteractiveStore().records = {makeTrigger({}, {makeAction("ANIMATION_FADE_IN", {Lesson::netId(a.get())})})};
    l.manager->ApplyHiddenTargets(false);
    l.manager->ApplyHiddenTargets(true);
    // Ten units are added on each side, hence 20 on the width and height: a box of 30 by 20 at
    // (100, 50) would give 50 by 40 at (90, 40).
    const QRectF covered(x - 10, y - 10, w + 20, h + 20);
    // One repaint for taking the item off and one for putting it back, both over the same area.
    EXPECT_EQ(spy->rects, QList<QRectF>({covered, covered}));
}
