// Page effects on a real lesson: the record's XML form and its reader, the
// tag key, storing and clearing on the active slide, and the two show steps
// against a recording workspace (a real host window whose movie confirms the
// background, or never does), with the bad tag texts a document may carry.
#include "plugins/effects/education/KpPageEffect.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/host/KpHostWindow.h"

#include "canvas/paint/KpSlideCache.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/win/KpClock.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/plugins/effects/FolderFrame.h"
#include "tests/support/KpTestApp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

// The workspace as the page effects see it: a host window (no movie panel
// needed: the test plays the movie's confirmations), every call recorded.
class RecordingHost : public IKpPageEffectHost {
public:
    bool show = true;
    bool hasWindow = true;
    int made = 0;
    QStringList calls;
    kp::glamorel::CKpEffectHostWindow window;
    // Called for each call, as the movie would answer it.
    std::function<void(const QString&)> movie;

    bool ShowFlag() const override { return show; }
    bool EnsureWorkspace() override {
        ++made;
        return hasWindow;
    }
    QString CallWorkspace(const QString& text) override {
        calls.append(text);
        if (movie) movie(text);
        return {};
    }
    kp::glamorel::CKpEffectHostWindow* HostWindow() override { return hasWindow ? &window : nullptr; }
    QSize CanvasSize() const override { return {400, 300}; }
    QImage CanvasPicture() const override { return canvasPicture; }
    QImage canvasPicture;
};

struct Show {
    std::unique_ptr<Lesson> lesson;
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    RecordingHost host;
    std::unique_ptr<CKpPageEffect> effect;

    explicit Show(int slides = 2) {
        kptest::ensureWidgetApp();
        lesson = std::make_unique<Lesson>(slides);
        frame->temp = lesson->root->path() + QStringLiteral("\\Temp\\");
        lesson->app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        lesson->doc->presentation->SetCanvasWnd(77);
        for (int i = 0; i < slides; ++i) paint(i);
        effect = std::make_unique<CKpPageEffect>(static_cast<IKpApplication*>(lesson->app.get()), &host);
    }
    // Gives the slide its content picture (its cache), filled with a colour of its own.
    void paint(int index) {
        CKpSlide* s = lesson->slide(index);
        s->SetShowModeRect(QRectF(10, 20, 300, 200));
        s->cache().UpdateCache(QRectF(0, 0, 1024, 768));
        if (QImage* content = const_cast<QImage*>(s->cache().cacheImage())) content->fill(QColor::fromHsv(index * 90, 255, 255));
    }
    void setTag(int index, const QString& text) {
        static_cast<IKpTags*>(lesson->slide(index))->SetTag(PageEffectTagKey(), text);
    }
    QString tag(int index) const {
        QString text;
        static_cast<IKpTags*>(lesson->slide(index))->GetTag(PageEffectTagKey(), &text);
        return text;
    }
    QString id(int index) const { return Lesson::id(Lesson::netId(lesson->slide(index))); }
    QStringList names() const {
        QStringList out;
        for (const QString& c : host.calls) out.append(kp::flash::ParseInvoke(c).value_or(kp::flash::KpInvoke{}).name);
        return out;
    }
    QString argument(int i) const {
        const auto invoke = kp::flash::ParseInvoke(host.calls.value(i));
        return invoke && !invoke->arguments.isEmpty() ? invoke->arguments.first() : QString();
    }
};

// Ends a wait that nothing in a case ends (a fault) by moving the case's
// clock far on after a long while, so that the case fails instead of hanging.
class StuckWaitGuard {
public:
    explicit StuckWaitGuard(kp::win::ManualClock& time) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &time] {
            m_fired = true;
            time.advanceMilliseconds(uint64_t(1) << 40);
        });
        m_timer.start(60000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

const QString kFade = QStringLiteral("<pageEffect><pageImage value= \"\"/>  <type value= \"fade_1_mc\"/>  "
                                     "<pageId value= \"7\"/>  <speed value= \"1\"/>  <sound value= \"\" /> </pageEffect>");

} // namespace

TEST(PageEffectRecord, WritesTheExactFormAndReadsItBackByPosition) {
    KpPageEffectParam r;
    r.pageImage = "/t/42Glamorel.png";
    r.type = "fade_1_mc";
    r.pageId = -5;
    r.speed = 2.5f;
    r.sound = "CHIMES";
    EXPECT_EQ(r.ToXml(), QStringLiteral("<pageEffect><pageImage value= \"/t/42Glamorel.png\"/>  <type value= \"fade_1_mc\"/>  "
                                        "<pageId value= \"-5\"/>  <speed value= \"2.5\"/>  <sound value= \"CHIMES\" /> "
                                        "</pageEffect>"));
    EXPECT_EQ(ReadPageEffectXml(r.ToXml()), r);
    // Values that would break the form are escaped and read back whole.
    r.pageImage = "/a&b/<c>\"d\".png";
    r.sound = "\"&<\n\t";
    EXPECT_EQ(ReadPageEffectXml(r.ToXml()), r);
    EXPECT_FALSE(r.ToXml().contains("a&b"));

    // Readers take the children by position, whatever their names and spacing;
    // a legacy whole speed still reads.
    const KpPageEffectParam legacy = ReadPageEffectXml(
        "<pageEffect><a value=\"p.png\"/><b value=\"push_3_mc\"/><c value=\"12\"/><d value=\"2\"/><e value=\"WIND\"/></pageEffect>");
    EXPECT_EQ(legacy.pageImage, "p.png");
    EXPECT_EQ(legacy.type, "push_3_mc");
    EXPECT_EQ(legacy.pageId, 12);
    EXPECT_EQ(legacy.speed, 2.0f);
    EXPECT_EQ(legacy.sound, "WIND");

    // Defaults: no text, not XML; odd values.
    const KpPageEffectParam none;
    EXPECT_EQ(none.type, "clear");
    EXPECT_EQ(none.speed, 2.5f);
    EXPECT_EQ(none.sound, "");
    EXPECT_FALSE(none.Plays());
    struct Case {
        const char* text;
        const char* type;
        float speed;
        int64_t pageId;
    } cases[] = {
        {"", "clear", 2.5f, 0},
        {"not xml <", "clear", 2.5f, 0},
        {"<pageEffect><a value=\"\"/><b value=\"fade_2_mc\"/><c value=\"3\"/><d value=\"abc\"/><e/></pageEffect>", "fade_2_mc", 0.0f, 3},
        {"<pageEffect><a value=\"x\"/><b value=\"wipe\"/></pageEffect>", "wipe", 0.0f, 0},  // under five children
        {"<pageEffect/>", "", 0.0f, 0},
    };
    for (const Case& c : cases) {
        const KpPageEffectParam read = ReadPageEffectXml(c.text);
        EXPECT_EQ(read.type, c.type) << c.text;
        EXPECT_EQ(read.speed, c.speed) << c.text;
        EXPECT_EQ(read.pageId, c.pageId) << c.text;
    }
}

TEST(PageEffectRecord, TablesAndTheTagKey) {
    EXPECT_STREQ(PageEffectClipNames[0], "erase_1_mc");
    EXPECT_STREQ(PageEffectClipNames[16], "fade_1_mc");
    EXPECT_STREQ(PageEffectClipNames[38], "stripe_6_mc");
    EXPECT_EQ(PageEffectClipStringIds[35], 265);
    EXPECT_EQ(PageEffectClipStringIds[36], 133);
    EXPECT_EQ(PageEffectClipStringIds[38], 268);
    EXPECT_STREQ(PageEffectSoundNames[0].name, "NOSOUND");
    EXPECT_STREQ(PageEffectSoundNames[10].name, "LASER");
    EXPECT_EQ(PageEffectSoundNames[4].captionId, 109);
    EXPECT_EQ(PageEffectSpeeds[1].value, 2.5f);
    EXPECT_STREQ(PageEffectSpeeds[2].caption, "Slow");
    const QString& key = PageEffectTagKey();
    ASSERT_EQ(key.size(), 11);
    EXPECT_EQ(key[0].unicode(), char16_t('P' | 'A' << 8));
    EXPECT_EQ(key[1].unicode(), char16_t('G' | 'E' << 8));
    EXPECT_EQ(key[10].unicode(), char16_t('Y'));
}

TEST(PageEffect, StoresClearsAndKeepsASoundAlone) {
    Show s;
    s.host.show = false;
    KpPageEffectParam r;
    ASSERT_EQ(s.effect->GetPageEffect(&r), 1);
    EXPECT_EQ(r, KpPageEffectParam()) << "no tag reads as the defaults";
    EXPECT_EQ(s.effect->GetPageEffect(nullptr), 0);

    r.type = "fade_1_mc";
    r.speed = 5.0f;
    s.effect->SetPageEffect(r);
    EXPECT_EQ(ReadPageEffectXml(s.tag(0)).type, "fade_1_mc");
    EXPECT_EQ(ReadPageEffectXml(s.tag(0)).speed, 5.0f);
    // A real effect is previewed: the slide's picture at the canvas size.
    ASSERT_EQ(s.names(), QStringList({"showPageEffect"}));
    const KpPageEffectParam sent = ReadPageEffectXml(s.argument(0));
    EXPECT_EQ(sent.pageId, int64_t(Lesson::netId(s.lesson->slide(0))));
    EXPECT_TRUE(sent.pageImage.endsWith(s.id(0) + "Glamorel.png")) << sent.pageImage.toStdString();
    EXPECT_EQ(QImage(sent.pageImage).size(), QSize(400, 300));

    // Clear removes the tag; a sound alone stays, in a record that never plays.
    r.type = "CLEAR";
    r.sound.clear();
    s.effect->SetPageEffect(r);
    EXPECT_TRUE(s.tag(0).isNull());
    r.type = "clear";
    r.sound = "WIND";
    s.effect->SetPageEffect(r);
    EXPECT_EQ(ReadPageEffectXml(s.tag(0)).sound, "WIND");
    EXPECT_FALSE(ReadPageEffectXml(s.tag(0)).Plays());
    EXPECT_EQ(s.host.calls.size(), 1) << "a record without an effect is not previewed";
    s.host.show = true;
    s.effect->ShowPageEffect();
    EXPECT_EQ(s.host.calls.size(), 1) << "the sound-only record never plays";
}

TEST(PageEffect, APreviewPlaysThePageAsTheCanvasShowsIt) {
    // The canvas shows the page at 70% with grey around it; the slide's own
    // picture (red) is at its full size. The preview's picture is the
    // canvas's; in a show the slide's own picture is used.
    Show s;
    s.host.show = false;
    QImage shown(400, 300, QImage::Format_ARGB32);
    shown.fill(Qt::gray);
    QPainter(&shown).fillRect(QRect(60, 45, 280, 210), Qt::white);
    s.host.canvasPicture = shown;
    s.lesson->slide(0)->cache().UpdateCache(QRectF(0, 0, 1024, 768));
    const_cast<QImage*>(s.lesson->slide(0)->cache().cacheImage())->fill(Qt::red);
    KpPageEffectParam r;
    r.type = "erase_29_mc";
    s.effect->PreviewPageEffect(r);
    ASSERT_EQ(s.names(), QStringList({"showPageEffect"}));
    const QImage sent(ReadPageEffectXml(s.argument(0)).pageImage);
    ASSERT_EQ(sent.size(), QSize(400, 300));
    EXPECT_EQ(sent.pixelColor(10, 10), QColor(Qt::gray)) << "the canvas around the page";
    EXPECT_EQ(sent.pixelColor(200, 150), QColor(Qt::white)) << "the page where the canvas shows it";
}

TEST(PageEffect, InAShowTheOldPageGoesFirstThenTheTransitionOfTheNewOne) {
    Show s;
    s.setTag(1, kFade);
    s.host.movie = [&](const QString& call) {
        if (call.contains("showPageEffectBg")) s.host.window.OnFlashCommand("effectPageEffectBgCreated", {});
    };
    // The clock does not move: only the answer can end the wait.
    kp::win::ManualClock time(1000000000);
    StuckWaitGuard guard(time);
    {
        const kp::win::ScopedClock useTime(time);
        s.effect->ShowPageEffectBg(s.id(1));
    }
    EXPECT_FALSE(guard.fired()) << "the answer did not end the wait";
    ASSERT_EQ(s.names(), QStringList({"showPageEffectBg"}));
    const QString old = s.argument(0);
    EXPECT_TRUE(old.endsWith(s.id(0) + "Glamorel.png"));
    // The show-mode area of the slide being left.
    EXPECT_EQ(QImage(old).size(), QSize(300, 200));
    EXPECT_EQ(QImage(old).pixel(5, 5), QColor::fromHsv(0, 255, 255).rgb());
    EXPECT_FALSE(s.host.window.backgroundReady.IsSet()) << "reset after the wait";

    s.lesson->show(1);
    s.effect->ShowPageEffect();
    ASSERT_EQ(s.names(), QStringList({"showPageEffectBg", "showPageEffect"}));
    const KpPageEffectParam played = ReadPageEffectXml(s.argument(1));
    EXPECT_EQ(played.type, "fade_1_mc");
    EXPECT_EQ(played.speed, 1.0f);
    EXPECT_EQ(QImage(played.pageImage).pixel(5, 5), QColor::fromHsv(90, 255, 255).rgb());
    EXPECT_FALSE(s.host.window.effectOut) << "cleared while the transition plays";

    // Outside a show nothing happens.
    s.host.show = false;
    s.effect->ShowPageEffectBg(s.id(0));
    s.effect->ShowPageEffect();
    EXPECT_EQ(s.host.calls.size(), 2);
}

TEST(PageEffect, OnlyTheParsedTypeSuppressesATransition) {
    Show s;
    struct Case {
        QString tag;
        bool plays;
    } cases[] = {
        {QString(), false},
        {kFade, true},
        {QString(kFade).replace("fade_1_mc", "Clear"), false},
        {QString(kFade).replace("fade_1_mc", ""), false},
        {QString(kFade).replace("value= \"\"/>", "value= \"/clear/unclear.png\"/>"), true},  // "clear" in a path
        {QString(kFade).replace("value= \"\" />", "value= \"clearly\" />"), true},
        {"<junk", false},
        {"<pageEffect><a/></pageEffect>", false},
    };
    for (const Case& c : cases) {
        s.host.calls.clear();
        static_cast<IKpTags*>(s.lesson->slide(1))->RemoveTag(PageEffectTagKey());
        if (!c.tag.isNull()) s.setTag(1, c.tag);
        s.effect->backgroundWaitMs = 10;
        s.lesson->show(0);
        s.paint(0);  // a slide left loses its picture; the canvas paints the one shown
        s.effect->ShowPageEffectBg(s.id(1));
        s.lesson->show(1);
        s.paint(1);
        s.effect->ShowPageEffect();
        EXPECT_EQ(s.host.calls.size(), c.plays ? 2 : 0) << c.tag.toStdString();
    }
    // A 1 MB tag is read like any other (and plays by its type).
    QString big = kFade;
    big.replace("value= \"\" />", "value= \"" + QString(1 << 20, 'x') + "\" />");
    s.setTag(1, big);
    s.host.calls.clear();
    s.effect->ShowPageEffect();
    EXPECT_EQ(s.host.calls.size(), 1);
}

TEST(PageEffect, TheBackgroundWaitEndsByItsDeadlineAndSurvivesEventsMeanwhile) {
    Show s(3);
    s.setTag(1, kFade);
    s.setTag(2, kFade);
    // The wait's deadline is on the suite's clock, which moves here only
    // when a case moves it: whatever the machine's load, a wait ends only by
    // what the case does during it.
    kp::win::ManualClock time(1000000000);
    const kp::win::ScopedClock useTime(time);
    StuckWaitGuard guard(time);
    // What the movie's call queues runs among the events of the wait.
    std::function<void()> meanwhile;
    s.host.movie = [&](const QString& call) {
        if (call.contains("name=\"showPageEffectBg\"")) QTimer::singleShot(0, [&meanwhile] { if (meanwhile) meanwhile(); });
    };
    s.effect->backgroundWaitMs = 150;
    // No answer: the deadline ends it, not before. A slide change asked for
    // during the wait (an event run meanwhile) neither waits again nor plays
    // the old slide.
    int nested = 0;
    bool waitingBeforeTheDeadline = false;
    meanwhile = [&] {
        ++nested;
        EXPECT_TRUE(s.effect->waiting());
        s.effect->ShowPageEffectBg(s.id(2));
        s.effect->ShowPageEffect();
        time.advanceMilliseconds(149);
        QTimer::singleShot(0, [&] {
            waitingBeforeTheDeadline = s.effect->waiting();
            time.advanceMilliseconds(1);
        });
    };
    s.effect->ShowPageEffectBg(s.id(1));
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(waitingBeforeTheDeadline) << "the wait ended before its deadline";
    EXPECT_FALSE(guard.fired()) << "the deadline did not end the wait";
    EXPECT_EQ(s.names(), QStringList({"showPageEffectBg"}));
    EXPECT_FALSE(s.effect->waiting());

    // A target matching no slide still sends the old page; a workspace with
    // no movie window gets nothing (nothing could confirm it).
    meanwhile = [&] { time.advanceMilliseconds(150); };
    s.host.calls.clear();
    s.effect->ShowPageEffectBg("123456789");
    EXPECT_EQ(s.names(), QStringList({"showPageEffectBg"}));
    s.host.calls.clear();
    s.host.hasWindow = false;
    s.effect->ShowPageEffectBg(s.id(1));
    EXPECT_TRUE(s.host.calls.isEmpty());

    // The presentation closed during the wait: the wait runs out and touches
    // nothing of it.
    s.host.hasWindow = true;
    s.host.calls.clear();
    meanwhile = [&] {
        s.lesson->app->current = nullptr;
        time.advanceMilliseconds(150);
    };
    s.effect->ShowPageEffectBg(s.id(1));
    EXPECT_EQ(s.names(), QStringList({"showPageEffectBg"}));
    s.effect->ShowPageEffect();
    EXPECT_EQ(s.host.calls.size(), 1) << "no presentation: nothing to play";
    s.lesson->app->current = s.lesson->doc->ip();

    // The workspace window destroyed during the wait: the wait ends at once
    // (the clock does not move, so nothing else could end it).
    {
        auto window = std::make_unique<kp::glamorel::CKpEffectHostWindow>();
        struct OwnWindow : RecordingHost {
            kp::glamorel::CKpEffectHostWindow* own = nullptr;
            kp::glamorel::CKpEffectHostWindow* HostWindow() override { return own; }
        } host;
        host.own = window.get();
        host.movie = [&](const QString&) { QTimer::singleShot(0, [&] { window.reset(); }); };
        CKpPageEffect effect(static_cast<IKpApplication*>(s.lesson->app.get()), &host);
        effect.backgroundWaitMs = 5000;
        effect.ShowPageEffectBg(s.id(1));
        EXPECT_EQ(window, nullptr);
        EXPECT_FALSE(effect.waiting());
        EXPECT_FALSE(guard.fired()) << "the destroyed window did not end the wait";
    }

    // The page effects destroyed during the wait: the wait ends untouched.
    s.host.hasWindow = true;
    s.effect->backgroundWaitMs = 5000;
    meanwhile = [&] { s.effect.reset(); };
    s.effect->ShowPageEffectBg(s.id(1));
    EXPECT_EQ(s.effect, nullptr);
    EXPECT_FALSE(guard.fired()) << "the destroyed page effects did not end the wait";
}

TEST(PageEffect, AnUnwritableTempFolderSendsAnEmptyPicture) {
    Show s;
    s.setTag(1, kFade);
    QFile blocker(s.lesson->root->path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.frame->temp = blocker.fileName() + "/Temp/";  // below a plain file: cannot be made
    s.lesson->show(1);
    s.effect->ShowPageEffect();
    ASSERT_EQ(s.names(), QStringList({"showPageEffect"}));
    EXPECT_TRUE(ReadPageEffectXml(s.argument(0)).pageImage.isEmpty());
    EXPECT_FALSE(s.argument(0).contains("pageImage value")) << "the empty path removes the attribute";
    // Without a content picture nothing is sent.
    s.host.calls.clear();
    s.lesson->slide(1)->cache().FreeCacheBitmaps();
    s.effect->ShowPageEffect();
    EXPECT_TRUE(s.host.calls.isEmpty());
}
