// The interaction player on a real lesson: clicks, chains, slide starts,
// previews, showing and hiding, item effects and their command text, going
// to a slide, and what an interaction may open or run.
#include "tests/plugins/effects/LessonKit.h"

#include "tests/support/KpMainFrameStub.h"

#include <QDir>
#include <QFile>

namespace {

// An action with its mode set, which is what decides when it runs: at a click, at the slide's
// start, or together with or after the action before it.
KpInteractiveAction act(const QString& mode, const QString& kind, QList<uint64_t> targets, uint64_t uuid) {
    KpInteractiveAction a = makeAction(kind, targets, uuid);
    a.activeMode = mode;
    return a;
}

// A lesson with short ways to make items, reach the records and read back the effects sent.
// player() builds a new player for each call, so whatever one call leaves for the next lies in the
// interactive store, on the slides or in the runtime, not in the player object.
struct Player : Lesson {
    explicit Player(int slides = 1) : Lesson(slides) {}
    CKpInteractiveActions player() { return CKpInteractiveActions(app.get(), &runtime); }
    kp::ComPtr<IKpPrimitiveItem> item(float x) { return doc->addProbe(x, 10); }
    // The assertion ends this helper alone; after a failure the calling test goes on with its next
    // line.
    void hide(uint64_t id) { ASSERT_EQ(player().ShowItem(id, false), 0); }
    static CKpInteractiveStore& store() { return GetInteractiveStore(); }
    // Record i, action j, as a reference into the store, so it shows the marks set by the last
    // call. Both indexes must exist.
    static KpInteractiveAction& at(qsizetype i, qsizetype j) { return store().records[i].actions[j]; }
    // The effect commands sent, by action uuid.
    QList<uint64_t> effectsSent() const {
        // Takes the uuids out of the command texts in the order sent. The searched text is 13
        // characters long, so in <uuid value="-2"/> the reading starts at the minus sign and stops
        // before the next quote, giving "-2". Calls without a uuid are passed over.
        QList<uint64_t> keys;
        for (const QString& call : runtime.workspaceCalls) {
            const qsizetype from = call.indexOf("<uuid value=\"");
            if (from < 0) continue;
            const qsizetype start = from + 13;
            keys.append(ParseNetId(call.mid(start, call.indexOf('"', start) - start)));
        }
        return keys;
    }
};

} // namespace

TEST(InteractionPlayer, ClicksRunTheFirstRecordWithAPendingClick) {
    Player l;
    const uint64_t t = Lesson::netId(l.item(10).get()), a = Lesson::netId(l.item(40).get()), b = Lesson::netId(l.item(70).get());
    // An empty store is a failure, while records without a match for the item give 1, as checked
    // further down.
    EXPECT_EQ(l.player().TriggerItem(t, "click"), E_FAIL) << "no records";
    // Hidden beforehand, so that the show action has something to bring back.
    l.hide(a);
    // The second record lists two trigger ids; a click on either belongs to it, and t is the
    // second of them.
    Player::store().records = {makeTrigger({t}, {act("click", "ACTION_SHOW", {a}, 1)}, 100),
                               makeTrigger({5, t}, {act("CLICK", "ACTION_HIDE", {b}, 2)}, 200)};
    EXPECT_EQ(l.player().TriggerItem(t, "click"), 0);
    // The items were made in the order t, a, b. a is last now because an item put back joins the
    // end of the list.
    EXPECT_EQ(l.shown(), QList<uint64_t>({t, b, a}));
    EXPECT_TRUE(Player::at(0, 0).executeState);
    // One click runs one record, although both records name t.
    EXPECT_FALSE(Player::at(1, 0).executeState);
    // The first record is spent: the second answers, its mode in capitals too.
    EXPECT_EQ(l.player().TriggerItem(t, "click"), 0);
    EXPECT_EQ(l.shown(), QList<uint64_t>({t, a}));
    EXPECT_EQ(l.player().TriggerItem(t, "click"), 1) << "every click action ran";
    EXPECT_EQ(l.player().TriggerItem(999, "click"), 1) << "no trigger";
    // "dbclick" is offered by the editor but never started by a click.
    Player::store().records = {makeTrigger({t}, {act("dbclick", "ACTION_HIDE", {a}, 3)})};
    // The answer is the same 1 as for a trigger whose clicks are used up, and a stays as it was.
    EXPECT_EQ(l.player().TriggerItem(t, "click"), 1);
}

// Runs a table of chains, each started by one click, and compares which actions were marked as run
// and which effects were sent. The rule behind the table: "simultaneity" goes on at once, while
// "after" goes on at once unless the action just before it is an effect.
TEST(InteractionPlayer, ChainsGoOnWithSimultaneityAndAfter) {
    // ranAtClick has one entry for each action of the chain; effects lists the uuids of the effect
    // commands expected from the click, in order.
    const struct {
        const char* name;
        QList<KpInteractiveAction> actions;
        QList<bool> ranAtClick;
        QList<uint64_t> effects;
    } cases[] = {
        // B runs with A; C is "after" B, which is no effect: it runs at once too.
        {"anim, sim show, after anim",
         {act("click", "ANIMATION_FADE_IN", {}, 1), act("simultaneity", "ACTION_SHOW", {}, 2),
          act("after", "ANIMATION_ZOOM", {}, 3)},
         {true, true, true}, {1, 3}},
        // After an effect the chain waits for its end.
        {"anim, after show", {act("click", "ANIMATION_FADE_IN", {}, 1), act("after", "ACTION_SHOW", {}, 2)}, {true, false}, {1}},
        {"show, after show", {act("click", "ACTION_SHOW", {}, 1), act("after", "ACTION_HIDE", {}, 2)}, {true, true}, {}},
        // A mode with a capital letter does not chain.
        {"Simultaneity", {act("click", "ACTION_SHOW", {}, 1), act("Simultaneity", "ACTION_HIDE", {}, 2)}, {true, false}, {}},
        // A second click action waits for its own click.
        {"click, click", {act("click", "ACTION_SHOW", {}, 1), act("click", "ACTION_HIDE", {}, 2)}, {true, false}, {}},
        // A type this edition does not know stops the chain, marked.
        {"unknown", {act("click", "ACTION_SPARKLE", {}, 1), act("simultaneity", "ACTION_HIDE", {}, 2)}, {true, false}, {}},
    };
    for (const auto& c : cases) {
        // A new lesson for each case, with the records replaced as a whole, so no mark of an
        // earlier case is read.
        Player l;
        kp::ComPtr<IKpPrimitiveItem> t = l.item(10), x = l.item(40);
        QList<KpInteractiveAction> actions = c.actions;
        // The table leaves the targets empty because the item ids are not known until the lesson
        // exists; here all actions get the same item x.
        for (auto& a : actions) a.targetIds = {Lesson::netId(x.get())};
        Player::store().records = {makeTrigger({Lesson::netId(t.get())}, actions)};
        const int r = l.player().TriggerItem(Lesson::netId(t.get()), "click");
        // An unknown type makes the call fail although its action is marked as run; a chain that
        // just stops to wait returns 0.
        EXPECT_EQ(r, QString(c.name) == "unknown" ? E_FAIL : 0) << c.name;
        for (qsizetype j = 0; j < c.ranAtClick.size(); ++j) EXPECT_EQ(Player::at(0, j).executeState, c.ranAtClick[j]) << c.name << " " << j;
        EXPECT_EQ(l.effectsSent(), c.effects) << c.name;
    }
}

// Follows one chain of four over two effect ends. The click starts effect 1; its end runs hide 2
// and, along with it, effect 3; the end of effect 3 runs hide 4. The end report carries the uuid
// of the effect that finished, which tells where to go on.
TEST(InteractionPlayer, TheEffectEndContinuesTheChain) {
    Player l;
    const uint64_t t = Lesson::netId(l.item(10).get()), a = Lesson::netId(l.item(40).get()), b = Lesson::netId(l.item(70).get());
    Player::store().records = {makeTrigger({t}, {act("click", "ANIMATION_FADE_IN", {a}, 1), act("after", "ACTION_HIDE", {b}, 2),
                                                 act("simultaneity", "ANIMATION_FADE_OUT", {a}, 3),
                                                 act("after", "ACTION_HIDE", {a}, 4)}, 100)};
    ASSERT_EQ(l.player().TriggerItem(t, "click"), 0);
    // Action 2 is "after" an effect, so the click leaves it unmarked until the end report.
    EXPECT_FALSE(Player::at(0, 1).executeState);
    EXPECT_FALSE(l.shown().contains(a)) << "off the slide while its effect plays";
    EXPECT_EQ(l.player().ContinueAfterEffect(1), 0);
    // B and, with it, C run; D waits for C's effect.
    EXPECT_TRUE(Player::at(0, 1).executeState);
    EXPECT_TRUE(Player::at(0, 2).executeState);
    EXPECT_FALSE(Player::at(0, 3).executeState);
    EXPECT_EQ(l.effectsSent(), QList<uint64_t>({1, 3}));
    // A repeated report does no harm: action 2 has already run, so nothing is started twice and
    // the answer is 1.
    EXPECT_EQ(l.player().ContinueAfterEffect(1), 1) << "nothing left after A";
    EXPECT_EQ(l.player().ContinueAfterEffect(3), 0);
    EXPECT_TRUE(Player::at(0, 3).executeState);
    // End reports of keys that never played, or of a record.
    EXPECT_EQ(l.player().ContinueAfterEffect(77), E_FAIL);
    // 100 is the uuid of the record, not of an action. The answer is 1, while a key that nobody
    // has gives E_FAIL.
    EXPECT_EQ(l.player().ContinueAfterEffect(100), 1);
}

// A chain stops at a slide change: the follower would run at once after another action, but here
// it stays unmarked.
TEST(InteractionPlayer, GoingToASlideEndsTheChain) {
    Player l(3);
    const uint64_t t = Lesson::netId(l.item(10).get()), x = Lesson::netId(l.item(40).get());
    const uint64_t third = Lesson::netId(l.slide(2));
    KpInteractiveAction go = act("click", "ACTION_GOTOSLIDE", {}, 1);
    // The target slide travels as text in the reservation, written as the slide's net id and not
    // as its position.
    go.reservation = Lesson::id(third);
    Player::store().records = {makeTrigger({t}, {go, act("simultaneity", "ACTION_HIDE", {x}, 2)})};
    EXPECT_EQ(l.player().TriggerItem(t, "click"), 0);
    EXPECT_EQ(l.active(), l.slide(2));
    EXPECT_FALSE(Player::at(0, 1).executeState);
    // Texts that name no slide change nothing.
    for (const char* text : {"abc", "123456789012345678901234567890", "", "-1"}) {
        // Back to the first slide for each text, so a move caused by one of them would show.
        // GotoSlide answers 0 in these cases too, so the active slide has to be compared and not
        // the result alone.
        l.show(0);
        EXPECT_EQ(l.player().GotoSlide(ParseNetId(QString(text))), 0) << text;
        EXPECT_EQ(l.active(), l.slide(0)) << text;
    }
}

// At the slide's start every record gets its turn, unlike a click, which stops at the first record
// that answers. Expected here: 1 and 2 run in the first record, 3 waits for a click, effect 4
// starts in the second record, and 5 waits for the end of 4.
TEST(InteractionPlayer, SlideStartRunsEveryRecordsEnterActions) {
    Player l;
    const uint64_t a = Lesson::netId(l.item(10).get()), b = Lesson::netId(l.item(40).get());
    const uint64_t c = Lesson::netId(l.item(70).get()), d = Lesson::netId(l.item(100).get());
    EXPECT_EQ(l.player().StartEnterTargets(), 1) << "no records";
    // The items start off the slide, so a shown item can be put down to an action that ran.
    for (uint64_t id : {a, b, c, d}) l.hide(id);
    // Two adjacent "enter" actions: the second runs in the first one's walk
    // and is passed over when its own key comes up; the later record still
    // starts. An effect ends the walk before an "after".
    Player::store().records = {
        makeTrigger({}, {act("enter", "ACTION_SHOW", {a}, 1), act("enter", "ACTION_SHOW", {b}, 2),
                         act("click", "ACTION_HIDE", {b}, 3)}),
        makeTrigger({}, {act("enter", "ANIMATION_FADE_IN", {c}, 4), act("after", "ACTION_SHOW", {d}, 5)}),
    };
    EXPECT_EQ(l.player().StartEnterTargets(), 0);
    EXPECT_TRUE(l.shown().contains(a));
    EXPECT_TRUE(l.shown().contains(b));
    EXPECT_FALSE(Player::at(0, 2).executeState);
    EXPECT_TRUE(Player::at(1, 0).executeState) << "the later record's enter action ran";
    EXPECT_EQ(l.effectsSent(), QList<uint64_t>({4}));
    EXPECT_FALSE(Player::at(1, 1).executeState);
    // With records present but none of their enter actions left, the answer is 0; the 1 above
    // stands for a store without records.
    EXPECT_EQ(l.player().StartEnterTargets(), 0) << "nothing pending: nothing runs";
    EXPECT_EQ(l.effectsSent().size(), 1);
}

// A preview is addressed by the positions of record and action and leaves the mark alone, so the
// action can still run in the lesson. RunTarget is addressed by the action's uuid and does mark
// it.
TEST(InteractionPlayer, PreviewsRunWithoutMarking) {
    Player l;
    const uint64_t a = Lesson::netId(l.item(10).get());
    Player::store().records = {makeTrigger({}, {act("click", "ACTION_HIDE", {a}, 1), act("click", "ANIMATION_ZOOM", {a}, 2),
                                                act("click", "ACTION_NOSUCH", {}, 3)})};
    EXPECT_EQ(l.player().PreviewTarget(0, 0), 0);
    EXPECT_TRUE(l.shown().contains(a)) << "a preview of a hide hides nothing";
    EXPECT_FALSE(Player::at(0, 0).executeState);
    EXPECT_EQ(l.player().PreviewTarget(0, 1), 0);
    // An effect is really sent in a preview, whereas a show or hide is left out.
    EXPECT_EQ(l.effectsSent(), QList<uint64_t>({2}));
    EXPECT_FALSE(Player::at(0, 1).executeState);
    EXPECT_EQ(l.player().PreviewTarget(0, 2), E_FAIL);
    // The store holds one record with three actions: {1, 0} lies just past the last record and {0,
    // 3} just past the last action. The other two are negative indexes.
    const std::pair<int, int> outside[] = {{1, 0}, {0, 3}, {-1, 0}, {0, -1}};
    for (auto [i, j] : outside) EXPECT_EQ(l.player().PreviewTarget(i, j), 1) << i << "," << j;
    EXPECT_EQ(l.player().RunTarget(99), 1);
    EXPECT_EQ(l.player().RunTarget(1), 0);
    EXPECT_TRUE(Player::at(0, 0).executeState);
    EXPECT_EQ(l.player().RunTarget(1), 1) << "ran already";
}

// Two items share one net id here, which separates the two calls: ShowItem brings back the item
// hidden first, ShowItems brings back all with that id.
TEST(InteractionPlayer, ShowItemPutsBackTheFirstAndShowItemsEvery) {
    Player l;
    kp::ComPtr<IKpPrimitiveItem> a = l.item(10), twin = l.item(40);
    const uint64_t id = Lesson::netId(a.get());
    twin->put_NetID(id);
    l.hide(id);
    // The first call took a off, so the same id now finds the twin.
    l.hide(id);
    ASSERT_EQ(Player::store().hiddenItems.size(), 2);
    EXPECT_TRUE(l.shown().isEmpty());
    EXPECT_EQ(l.player().ShowItem(id, true), 0);
    EXPECT_EQ(l.shown().size(), 1);
    ASSERT_EQ(Player::store().hiddenItems.size(), 1);
    // The twin is still waiting, so it was a, the one hidden first, that came back.
    EXPECT_EQ(Player::store().hiddenItems[0].get(), twin.get());
    l.hide(id);
    EXPECT_EQ(l.player().ShowItems({id}), 0);
    EXPECT_EQ(l.shown().size(), 2);
    EXPECT_TRUE(Player::store().hiddenItems.isEmpty());
    EXPECT_EQ(l.player().ShowItem(id, true), 1) << "nothing hidden";
    EXPECT_EQ(l.player().ShowItem(4242, false), 1) << "not on the slide";
}

namespace {

// The lesson seen through a slide whose show-mode area is what the test says.
class SizedSlide : public kp::ComObject<SizedSlide, kptest::SlideStub> {
public:
    // Must be set before the slide is used: the calls below go straight through this pointer.
    kp::ComPtr<IKpSlide> real;
    QList<KpVariant> area;
    // Hands out the real slide's items, so hiding and showing act on the lesson's own list and can
    // be checked there.
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) override { return real->get_PrimitiveItems(items); }
    HRESULT get_NetID(uint64_t* id) override { return real->get_NetID(id); }
    HRESULT get_SlideParameter(const QString& name, KpVariant* value) override {
        // Just the area is replaced; other parameters still come from the real slide.
        if (name != "ShowMode-SlideSize") return real->get_SlideParameter(name, value);
        *value = KpVariant(area);
        return S_OK;
    }
};
// Returns the sized slide as the active one, with a reference added for the caller to release.
class SizedSlides : public kp::ComObject<SizedSlides, kptest::SlidesStub> {
public:
    kp::ComPtr<SizedSlide> slide = SizedSlide::create();
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        *out = static_cast<IKpSlide*>(slide.get());
        (*out)->AddRef();
        return S_OK;
    }
};
// Stands in for the current presentation: it leads the player to the sized slide and keeps a list
// of the areas it is asked to repaint.
class SizedPresentation : public kp::ComObject<SizedPresentation, kptest::PresentationStub> {
public:
    kp::ComPtr<SizedSlides> slides = SizedSlides::create();
    QList<QRectF> repaints;
    HRESULT get_Slides(IKpSlides** out) override {
        *out = static_cast<IKpSlides*>(slides.get());
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT RepaintRect(float x, float y, float w, float h, VARIANT_BOOL) override {
        repaints.append(QRectF(x, y, w, h));
        return S_OK;
    }
};

// The whole expected command, compared as one text, so a change in the order of elements or in the
// number of decimals fails the test. Width, height, scale and uuid are the same in all cases and
// are written in; the arguments are what differs.
QString effectCall(const QString& page, const QString& picture, const QString& x, const QString& y, const QString& speed) {
    return "<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string><workspace><command "
           "value=\"onInteractive\"><action value=\"onShowItemEffect\"/><pages><page><pageId value=\"" + page +
           "\"/><effects><effect><uuid value=\"-2\"/><type value=\"ANIMATION_FADE_IN\"/><snapshot "
           "value=\"" + picture + "\"/><width value=\"3.000000\"/><height value=\"4.000000\"/><x value=\"" + x +
           "\"/><y value=\"" + y + "\"/><speed value=\"" + speed + "\"/><scale value=\"1.500000\"/><loops "
           "value=\"1\"/></effect></effects></page></pages></command></workspace></string></arguments></invoke>";
}

} // namespace

// Each case plays the same effect on two items, one of them already hidden, and looks at the
// command, the slide and the repainted areas. While presenting, the position is given relative to
// the show area; without four area values no command goes out.
TEST(InteractionPlayer, ItemEffectsSendTheExactCommandAndTakeTheItemsOff) {
    const struct {
        bool show;
        QList<KpVariant> area;
        float speed;
        // The area's first two values are taken off the picture's position (1, 2): with an area
        // starting at (100, 50.5) the command carries 1 - 100 = -99 and 2 - 50.5 = -48.5. When not
        // presenting, the position is sent as it is.
        QString x, y, speedText;
        bool sent;
    } cases[] = {
        {false, {}, 0.0f, "1.000000", "2.000000", "0.000000", true},
        {false, {}, 2.5f, "1.000000", "2.000000", "2.500000", true},
        {true, {KpVariant(QString("100")), KpVariant(QString("50.5")), KpVariant(QString("800")), KpVariant(QString("600"))},
         0.0f, "-99.000000", "-48.500000", "0.000000", true},
        // Three values: nothing is sent and the items stay shown.
        {true, {KpVariant(QString("100")), KpVariant(QString("50")), KpVariant(QString("800"))}, 0.0f, "", "", "", false},
        {true, {}, 0.0f, "", "", "", false},
    };
    for (const auto& c : cases) {
        Player l;
        kp::ComPtr<IKpPrimitiveItem> a = l.item(10), b = l.item(40);
        const uint64_t ia = Lesson::netId(a.get()), ib = Lesson::netId(b.get());
        kp::ComPtr<SizedPresentation> spy = SizedPresentation::create();
        spy->slides->slide->real = kp::ComPtr<IKpSlide>(static_cast<IKpSlide*>(l.active()));
        spy->slides->slide->area = c.area;
        l.app->current = static_cast<IKpPresentation*>(spy.get());
        l.runtime.presenting = c.show;
        l.hide(ib);  // hidden by an earlier action: pictured with the rest
        // The uuid -2 becomes the largest 64-bit value but one, which shows how the number is
        // written: unsigned in the picture's name, signed in the command.
        KpInteractiveAction fade = act("click", "ANIMATION_FADE_IN", {ia, ib}, uint64_t(-2));
        fade.speed = c.speed;
        fade.scale = 1.5f;
        // The result is 0 even when the area is unusable, so the checks below look at the calls
        // and the slide to tell the cases apart.
        EXPECT_EQ(l.player().ShowItemEffect(fade), 0);
        EXPECT_EQ(l.runtime.snapshotTargets.last(), QList<uint64_t>({ia, ib}));
        // The recording routine names the picture by the number it is given.
        const QString picture = QString::number(uint64_t(-2)) + ".png";
        // The path made by the picture routine is written back into the action.
        EXPECT_EQ(fade.snapshotPath, picture);
        const QString page = QString::number(qint64(Lesson::netId(l.active())));
        if (c.sent) {
            ASSERT_EQ(l.runtime.workspaceCalls.size(), 1);
            EXPECT_EQ(l.runtime.workspaceCalls[0], effectCall(page, picture, c.x, c.y, c.speedText));
            EXPECT_TRUE(l.shown().isEmpty());
            // Two, although the second item was hidden twice: once by the test and once by the
            // effect. It is not kept in duplicate.
            EXPECT_EQ(Player::store().hiddenItems.size(), 2);
            float x = 0, y = 0, w = 0, h = 0;
            a->GetBoundingBox(&x, &y, &w, &h);
            // The repainted area is the item's box with 20 more on each side. A box at x 50 and 30
            // wide gives x 30 and a width of 30 + 40 = 70.
            EXPECT_TRUE(spy->repaints.contains(QRectF(x - 20, y - 20, w + 40, h + 40)));
        } else {
            EXPECT_TRUE(l.runtime.workspaceCalls.isEmpty());
            // The item hidden beforehand is shown as well: it was put back for the picture, and
            // without a command nothing took it off again.
            EXPECT_EQ(l.shown(), QList<uint64_t>({ia, ib}));
        }
    }
}

// One missing target stops the effect as a whole: the item that does exist stays on the slide and
// no command is sent. An empty target list gives the milder 1.
TEST(InteractionPlayer, AnEffectWithAnItemOffTheSlideHidesNothing) {
    Player l;
    const uint64_t a = Lesson::netId(l.item(10).get());
    KpInteractiveAction fade = act("click", "ANIMATION_FADE_IN", {a, 4242}, 5);
    EXPECT_EQ(l.player().ShowItemEffect(fade), E_FAIL);
    EXPECT_EQ(l.shown(), QList<uint64_t>({a}));
    EXPECT_TRUE(l.runtime.workspaceCalls.isEmpty());
    // No ids, no picture: 1, nothing sent.
    KpInteractiveAction none = act("click", "ANIMATION_FADE_IN", {}, 6);
    EXPECT_EQ(l.player().ShowItemEffect(none), 1);
    EXPECT_TRUE(l.runtime.workspaceCalls.isEmpty());
}

namespace {
// A frame that runs nothing and notes the command names, with "/async" added where asynchronous
// running was asked for.
class CommandFrame : public kp::ComObject<CommandFrame, kptest::MainFrameStub> {
public:
    QStringList ran;
    HRESULT ExecuteCommand(const QString& name, VARIANT_BOOL asynchronous) override {
        ran.append(name + (asynchronous ? "/async" : ""));
        return S_OK;
    }
};

// Takes the place of the address opener and the refusal notice, so the tests start no program and
// show no message, and both kinds of outcome can be counted. The hooks are static and hold a
// pointer to this object, so it must live as long as the player is used.
struct Recorder {
    QList<QUrl> opened;
    QStringList refused;
    Recorder() {
        CKpInteractiveActions::UrlOpener() = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        CKpInteractiveActions::RefusalNotice() = [this](const QString& text) { refused.append(text); };
    }
    // The hooks point into this object and would dangle in later tests if they were left set.
    ~Recorder() {
        CKpInteractiveActions::UrlOpener() = nullptr;
        CKpInteractiveActions::RefusalNotice() = nullptr;
    }
};

} // namespace

TEST(InteractionPlayer, OnlyWebAddressesOpen) {
    Recorder rec;
    Player l;
    EXPECT_EQ(l.player().OpenWithShell("https://school.example/lesson?a=1"), 0);
    // Blanks around the address are dropped before it is judged.
    EXPECT_EQ(l.player().OpenWithShell(" http://school.example/ "), 0);
    ASSERT_EQ(rec.opened.size(), 2);
    EXPECT_EQ(rec.opened[0].toString(), "https://school.example/lesson?a=1");
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://x.example/", "http://",
                            "smb://server/share", "", "HTTPS:/no-host"}) {
        EXPECT_EQ(l.player().OpenWithShell(bad), E_FAIL) << bad;
    }
    EXPECT_EQ(rec.opened.size(), 2) << "nothing refused was started";
    // One notice for each of the eight texts, the empty one included; the two opened addresses add
    // none.
    EXPECT_EQ(rec.refused.size(), 8);
}

TEST(InteractionPlayer, OnlyTheLessonsOwnDocumentsOpen) {
    Recorder rec;
    kptest::TempRoot root;
    std::unique_ptr<Lesson> opened = ReopenedLesson(root.file("lessons/files.tev"));
    ASSERT_TRUE(opened);
    Lesson& l = *opened;
    const QString folder = l.doc->presentation->extractionFolder();
    // With an empty folder the paths below would begin at the root of the file system, so the test
    // stops here.
    ASSERT_FALSE(folder.isEmpty());
    WriteTestFile(folder + "/sheet.pdf", "%PDF-1.4");
    // Same name ending and content as sheet.pdf; the last argument alone differs, and the table
    // expects a refusal.
    WriteTestFile(folder + "/run.pdf", "%PDF-1.4", true);
    WriteTestFile(folder + "/start.desktop", "[Desktop Entry]\nExec=xterm\n");
    WriteTestFile(folder + "/tool.sh", "#!/bin/sh\n");
    WriteTestFile(folder + "/script", "#!/bin/sh\necho\n");
    WriteTestFile(root.file("elsewhere.pdf"), "%PDF-1.4");
    WriteTestFile(root.file("kept/notes.txt"), "notes");
    // The link lies in the lesson's folder but leads outside it. Its refusal shows that the place
    // of the real file counts, not that of the link.
    QFile::link(root.file("elsewhere.pdf"), folder + "/link.pdf");
    // The tag's name is the uuid of an action: an action with key 77 falls back to this path when
    // its own file is missing, even though the path lies outside the folder. Key 78 shows that a
    // tagged path can still be refused.
    static_cast<IKpAttachTags*>(l.doc->presentation.get())->SetTag("77", root.file("kept/notes.txt"));
    static_cast<IKpAttachTags*>(l.doc->presentation.get())->SetTag("78", "/bin/sh");
    // A path with backslashes is expected to open the same file as its form with slashes. The
    // folder itself, a file without an ending and a path that climbs out with ".." are refused.
    const struct {
        QString path;
        uint64_t key;
        QString opened;  // empty: refused
    } cases[] = {
        {folder + "/sheet.pdf", 1, folder + "/sheet.pdf"},
        {QString(folder + "/sheet.pdf").replace('/', '\\'), 1, folder + "/sheet.pdf"},
        {folder + "/run.pdf", 1, ""},
        {folder + "/start.desktop", 1, ""},
        {folder + "/tool.sh", 1, ""},
        {folder + "/script", 1, ""},
        {folder + "/link.pdf", 1, ""},
        {root.file("elsewhere.pdf"), 1, ""},
        {folder + "/../../elsewhere.pdf", 1, ""},
        {"/etc/passwd", 1, ""},
        {folder, 1, ""},
        {folder + "/missing.pdf", 77, root.file("kept/notes.txt")},
        {"", 78, ""},
    };
    for (const auto& c : cases) {
        // Both lists are emptied for each case, because the checks below expect exactly one entry
        // in one of them.
        rec.opened.clear();
        rec.refused.clear();
        KpInteractiveAction open = act("click", "ACTION_OPENFILE", {}, c.key);
        open.reservation = c.path;
        const int r = CKpInteractiveActions(l.app.get(), &l.runtime).OpenFile(open);
        EXPECT_EQ(r, c.opened.isEmpty() ? E_FAIL : 0) << c.path.toStdString();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(rec.opened.isEmpty()) << c.path.toStdString();
            EXPECT_EQ(rec.refused.size(), 1) << c.path.toStdString();
        } else {
            ASSERT_EQ(rec.opened.size(), 1) << c.path.toStdString();
            // Canonical paths are compared, so a link somewhere in the temp folder's own path
            // makes no difference.
            EXPECT_EQ(QFileInfo(rec.opened[0].toLocalFile()).canonicalFilePath(), QFileInfo(c.opened).canonicalFilePath());
        }
    }
}

// A command runs when its exact name is in the player's table. A name in small letters, an empty
// name and two names joined by a semicolon are refused like a name the table lacks.
TEST(InteractionPlayer, OnlyCommandsOfTheTableRun) {
    Recorder rec;
    Player l;
    kp::ComPtr<CommandFrame> frame = CommandFrame::create();
    // Without a frame the call fails but gives no refusal notice; the eight notices counted at the
    // end all belong to the refused names.
    EXPECT_EQ(l.player().RunFrameCommand("ID_SLIDE_NEXT"), E_FAIL) << "no frame";
    l.app->mainFrame = static_cast<IKpMainFrame*>(frame.get());
    for (const char* name : {"ID_SLIDE_NEXT", "ID_ITEM_STROKE_PENCIL", "ID_ITEM_DELETE_PIXEL", "ID_TOOL_SPOTLIGHT"})
        EXPECT_EQ(l.player().RunFrameCommand(name), 0) << name;
    for (const char* name : {"ID_APP_EXIT", "ID_FILE_SAVE", "ID_KP_FILE_PRINT_SLIDEPART", "ID_TOOL_SCREENRECORDER",
                             "ID_TOOL_COMPUTER", "id_slide_next", "", "ID_SLIDE_NEXT;ID_APP_EXIT"})
        EXPECT_EQ(l.player().RunFrameCommand(name), E_FAIL) << name;
    // The frame saw the four accepted names, in order and all asynchronous; none of the refused
    // ones reached it.
    EXPECT_EQ(frame->ran, QStringList({"ID_SLIDE_NEXT/async", "ID_ITEM_STROKE_PENCIL/async", "ID_ITEM_DELETE_PIXEL/async",
                                       "ID_TOOL_SPOTLIGHT/async"}));
    EXPECT_EQ(rec.refused.size(), 8);
    // The frame is declared after the lesson and is therefore let go first, so the application is
    // detached from it here.
    l.app->mainFrame = nullptr;
}
