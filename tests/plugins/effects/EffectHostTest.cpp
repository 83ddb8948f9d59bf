// The effect host window and the workspace panel ("Main.swf") on real movie
// files, real PNG pictures and offscreen panels: the movie's start answered
// with the exact call, the follow timer, command names in any case, the
// requests reaching the manager, the slide area, and the effects played on
// the suite clock with their end reports.
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/education/KpWorkspaceMessages.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "plugins/effects/host/KpWorkspacePanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/KpScriptedPanel.h"
#include "platform/win/KpClock.h"
#include "support/KpMovieFiles.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using kp::flash::CKpScriptedPanel;
using kp::flash::FormatInvoke;
using kp::glamorel::CKpEffectHostWindow;
using kp::glamorel::CKpWorkspacePanel;

namespace {

// One report from the host as it reached toManager. The fixture appends them in arrival order, so
// tests can check how many came, in which order, and with which flag.
struct ManagerCall {
    QString name, param;
    int32_t flag;
};

QString writeMovie(const QTemporaryDir& dir, const QString& name) {
    return kptest::writeMovieFile(dir, name);
}

// Each test gets its own host, picture folder and call list. Members are destroyed in reverse
// order, so the host goes before dir and the files outlive the window that loaded them.
class EffectHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        // The panel class is chosen by the movie's file name, so this registration must come
        // before the first LoadMovie of "Scripted.swf". It is made on the class, not on a host,
        // and therefore lasts beyond one fixture until TearDown passes nullptr for the same name.
        kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, [](QWidget* parent) {
            return new CKpScriptedPanel(parent);
        });
        host.toManager = [this](const QString& n, const QString& p, int32_t f) { calls.push_back({n, p, f}); };
    }
    void TearDown() override { kp::flash::KpMovieHost::RegisterPanel(u"Scripted.swf"_qs, nullptr); }

    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value. After a failed load the cast can give null, so callers check the pointer. The fifth
    // argument, 4, is what host.scaleMode holds afterwards.
    CKpScriptedPanel* loadScripted() {
        EXPECT_EQ(host.LoadMovie(writeMovie(dir, u"Scripted.swf"_qs), 0, 0, 0, 4, 0), 1);
        return qobject_cast<CKpScriptedPanel*>(host.window());
    }

    QTemporaryDir dir;
    CKpEffectHostWindow host;
    std::vector<ManagerCall> calls;
};

} // namespace

TEST_F(EffectHostTest, AnswersTheMoviesStartAndFollowsTheSlide) {
    // A failed load returns 0 and leaves no movie to call, which CallFunction reports with a null
    // string. A loaded movie that has no answer gives an empty string that is not null; a later
    // test checks that difference.
    EXPECT_EQ(host.LoadMovie(dir.filePath(u"Missing.swf"_qs), 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(host.CallFunction(u"<invoke name=\"x\"/>"_qs).isNull());
    CKpScriptedPanel* panel = loadScripted();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(host.scaleMode, 4);
    // Loading alone does not start the follow timer; the movie's own start command does, and its
    // answer is already in panel->calls when Send returns.
    EXPECT_FALSE(host.timerRunning());
    panel->Send(u"EFFECTSCREENINIT"_qs);
    ASSERT_EQ(panel->calls.size(), 1);
    // The whole text is compared, so attribute order and spacing count. The function's name
    // appears twice: as the invoke name and as the string argument, where it keeps literal double
    // quotes.
    EXPECT_EQ(panel->calls.first(),
              u"<invoke name=\"effectScreenCreateComplete\" returntype=\"xml\"><arguments><string>"
              "\"effectScreenCreateComplete\"</string></arguments></invoke>"_qs);
    EXPECT_TRUE(host.timerRunning());

    // The timer moves the window onto the canvas, or onto the slide area in
    // show mode; three values leave it where it is.
    bool showMode = false;
    // The placement callbacks read these locals by reference at each tick, so changing a variable
    // changes what the timer sees. The host outlives the test body, so the timer has to be
    // stopped, as Destroy does below, before they leave scope.
    QStringList slideSize;
    host.placement.showMode = [&] { return showMode; };
    host.placement.canvasScreenRect = [] { return std::optional<QRect>(QRect(40, 30, 800, 600)); };
    host.placement.slideSize = [&] { return std::optional<QStringList>(slideSize); };
    // The macro runs the event loop until the geometry matches, so here it is the real timer that
    // moves the window, not a direct call.
    QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), QRect(40, 30, 800, 600), 5000);
    showMode = true;
    // The expected rectangle follows from dropping fractions and adding 2 to the left and top
    // only: 10.9 gives 10 + 2 = 12, 20.2 gives 20 + 2 = 22, and 640.7 by 480 gives 640 by 480.
    slideSize = {u"10.9"_qs, u"20.2"_qs, u"640.7"_qs, u"480"_qs};
    QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), QRect(12, 22, 640, 480), 5000);
    slideSize = {u"100"_qs, u"100"_qs, u"300"_qs};
    // A direct tick makes the negative check immediate, with no waiting for something that must
    // not happen. Had the short list been used, the left edge would have moved from 12 to 102.
    EXPECT_EQ(host.OnHostTimer(), 0);
    EXPECT_EQ(panel->geometry(), QRect(12, 22, 640, 480));
    // The count is right but the third entry is not a number. The list is taken whole or not at
    // all: the valid 1 and 2 must not move the window either.
    slideSize = {u"1"_qs, u"2"_qs, u"three"_qs, u"4"_qs};
    host.OnHostTimer();
    EXPECT_EQ(panel->geometry(), QRect(12, 22, 640, 480));

    // After the window is gone the start is ignored.
    host.Destroy();
    EXPECT_FALSE(host.timerRunning());
    // Given to the host directly, since its window has been destroyed. The same command started
    // the timer earlier; without a window it must not.
    host.OnFlashCommand(u"effectScreenInit"_qs, QString());
    EXPECT_FALSE(host.timerRunning());
    EXPECT_EQ(host.OnHostTimer(), 0);
}

TEST_F(EffectHostTest, DispatchesTheMoviesCommandsInAnyCase) {
    CKpScriptedPanel* panel = loadScripted();
    ASSERT_NE(panel, nullptr);
    // Cleared first, so that the true value below can only come from the command.
    host.effectOut = false;
    panel->Send(u"EFFECTOUT"_qs);
    EXPECT_TRUE(host.effectOut);
    // The two signals are separate: the end of an effect must not also announce a ready
    // background.
    EXPECT_FALSE(host.backgroundReady.IsSet());
    panel->Send(u"effectpageeffectbgcreated"_qs);
    EXPECT_TRUE(host.backgroundReady.Wait(0));
    panel->Send(u"OnEndPlayItemEffect"_qs, u"11;22"_qs);
    panel->Send(u"onoutplayitemeffect"_qs, u"33;44"_qs);
    panel->Send(u"OnEndEffect"_qs, u"x"_qs);
    panel->Send(u"onDeleteInteractive"_qs, u"5"_qs);
    panel->Send(u"ONPRESENTATIONSAVE"_qs, u"p"_qs);
    panel->Send(u"onMouseEventCallback"_qs, u"1"_qs);
    // Eight commands were sent and four reach the manager. "effectOut" and the background message
    // change only the host's state, while "OnEndEffect" and "onMouseEventCallback" produce no
    // report. The fatal check also guards the indexing below.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, u"OnEndPlayItemEffect"_qs);
    EXPECT_EQ(calls[0].param, u"11;22"_qs);
    EXPECT_EQ(calls[0].flag, 1);
    // Both item endings are forwarded under one name, and only the flag separates them: 1 for
    // "OnEndPlayItemEffect", 0 for "onOutPlayItemEffect".
    EXPECT_EQ(calls[1].name, u"OnEndPlayItemEffect"_qs);
    EXPECT_EQ(calls[1].param, u"33;44"_qs);
    EXPECT_EQ(calls[1].flag, 0);
    // The manager gets fixed names, whatever the movie sent: the delete command is renamed, and
    // the save sent in capitals arrives in its usual spelling.
    EXPECT_EQ(calls[2].name, u"OnDeleteInteractiveHandle"_qs);
    EXPECT_EQ(calls[3].name, u"onPresentationSave"_qs);
}

TEST_F(EffectHostTest, StripsAnswersAndSurvivesAManagerThatDestroysTheHost) {
    CKpScriptedPanel* panel = loadScripted();
    // The canned answer loses both its string element and the trailing semicolon, so
    // "<string>7;</string>" comes back as "7".
    panel->answers.insert(u"get"_qs, u"<string>7;</string>"_qs);
    EXPECT_EQ(host.CallFunction(FormatInvoke(u"get"_qs, QString())), u"7"_qs);
    const QString none = host.CallFunction(FormatInvoke(u"other"_qs, QString()));
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(none.isEmpty());

    // Lives on the heap because its own callback deletes it in the middle of a command. The host
    // must not touch its members once toManager has returned, and the lambda, stored in the host,
    // must not read its captures after the delete.
    auto* doomed = new CKpEffectHostWindow;
    ASSERT_EQ(doomed->LoadMovie(writeMovie(dir, u"Scripted.swf"_qs), 0, 0, 0, 0, 0), 1);
    // The only handle to the window once the host is gone; a QPointer becomes null when its object
    // is destroyed.
    QPointer<kp::flash::CKpMoviePanel> other(doomed->window());
    doomed->toManager = [&](const QString&, const QString&, int32_t) { delete doomed; };
    qobject_cast<CKpScriptedPanel*>(other.data())->Send(u"OnEndPlayItemEffect"_qs, u"1;2"_qs);
    // The host was deleted while its panel was still inside Send. Deferred deletions wait for an
    // event loop, and none runs here, so they are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());  // the window went with its host
}

namespace {

// Writes a picture of one solid colour, so a single pixel tells which picture is drawn. The format
// is passed explicitly and does not depend on the name's suffix; an existing file of that name is
// overwritten.
QString snapshot(const QTemporaryDir& dir, const char* name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(QString::fromUtf8(name));
    image.save(path, "PNG");
    return path;
}

// Builds the message for one item effect, with everything fixed but type, picture and speed. The
// picture covers x 20 to 59 and y 10 to 39, so (30, 20) lies inside and (5, 5) outside. Its end is
// reported as "123456789012;-5", uuid before page. Type and path are inserted without escaping, so
// they must hold no XML special characters.
QString itemEffect(const QString& type, const QString& picture, double speed) {
    return FormatInvoke(
        u"onInteractive"_qs,
        u"<workspace><command value=\"onInteractive\"><action value=\"onShowItemEffect\"/><pages><page>"
        "<pageId value=\"-5\"/><effects><effect><uuid value=\"123456789012\"/><type value=\""_qs + type +
            u"\"/><snapshot value=\""_qs + picture +
            u"\"/><width value=\"40.000000\"/><height value=\"30.000000\"/><x value=\"20.000000\"/>"
            "<y value=\"10.000000\"/><speed value=\""_qs + QString::number(speed, 'f', 6) +
            u"\"/><scale value=\"1.000000\"/><loops value=\"1\"/></effect></effects></page></pages></command>"
            "</workspace>"_qs);
}

} // namespace

TEST_F(EffectHostTest, TheWorkspaceFadesTheSnapshotInAndReportsTheEnd) {
    // Time stands still unless the test advances this clock, which makes the half-way frames
    // repeatable. The scope object is declared second and so is destroyed first, while the clock
    // it refers to still exists.
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    const QString main = writeMovie(dir, u"Main.swf"_qs);
    ASSERT_EQ(host.LoadMovie(main, 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    ASSERT_NE(panel, nullptr);
    QSignalSpy sent(panel, &kp::flash::CKpMoviePanel::FsCommand);
    // Unlike the scripted panel, this one sends its start command by itself, so the event loop has
    // to run until the host has answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.timerRunning(); }, 5000));  // "effectScreenInit" answered
    panel->setGeometry(0, 0, 100, 80);

    host.CallFunction(itemEffect(u"ANIMATION_FADE_IN"_qs, snapshot(dir, "red.png", {40, 30}, Qt::red), 1.0));
    ASSERT_TRUE(panel->playing());
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0) / 2);
    // No Step comes before the grab, so painting has to take the progress from the clock. Half of
    // 255 is about 127; the bounds of 90 and 170 surround it without demanding a strictly linear
    // fade.
    const QImage half = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb inside = half.pixel(30, 20);
    EXPECT_GT(qAlpha(inside), 90);
    EXPECT_LT(qAlpha(inside), 170);
    EXPECT_EQ(qAlpha(half.pixel(5, 5)), 0);  // beside the picture nothing is drawn
    EXPECT_TRUE(panel->mask().contains(QPoint(30, 20)));
    EXPECT_FALSE(panel->mask().contains(QPoint(80, 70)));  // input there goes below
    EXPECT_TRUE(calls.empty());
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0));
    // The clock now stands at one and a half durations. Step is what notices the end, and it sends
    // the report before it returns.
    panel->Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, u"OnEndPlayItemEffect"_qs);
    EXPECT_EQ(calls[0].param, u"123456789012;-5"_qs);
    EXPECT_EQ(calls[0].flag, 1);
    EXPECT_FALSE(panel->playing());

    // Larger speeds play longer.
    EXPECT_GT(CKpWorkspacePanel::DurationNs(5.0), CKpWorkspacePanel::DurationNs(1.0));
}

// The young-pupil frame's effects, in the plug-in's own message texts: the
// items come in as entities, the effect plays once and the pictures stay in
// place; the same item again gets the second effect; a save is answered at
// once with every page; another slide hides them and the stored page brings
// them back; "Remove" and "Remove all" give them back with their places.
TEST_F(EffectHostTest, ThePupilsEffectsAreHeldShownSavedAndGivenBack) {
    namespace msg = KpWorkspaceMessages;
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    ASSERT_EQ(host.LoadMovie(writeMovie(dir, u"Main.swf"_qs), 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.timerRunning(); }, 5000));
    panel->setGeometry(0, 0, 200, 150);
    // Red covers x 20 to 59 and y 10 to 39, blue x 100 to 129 and y 60 to 79. The points used
    // below follow from this: (30, 20) is in red, (110, 65) in blue, and (80, 40) in neither.
    KpEntityInfo red(11), blue(22);
    red.picturePath = snapshot(dir, "11.png", {40, 30}, Qt::red);
    red.x = 20, red.y = 10, red.width = 40, red.height = 30;
    // The name holds characters that XML must escape. It has to survive the message, the panel's
    // page and the save, where it is compared again.
    blue.picturePath = snapshot(dir, "22 & <more>.png", {30, 20}, Qt::blue);
    blue.x = 100, blue.y = 60, blue.width = 30, blue.height = 20;

    host.CallFunction(msg::InvokeText(msg::AddMessage(u"Fade"_qs, u"-7"_qs, {red, blue})));
    ASSERT_TRUE(panel->playing()) << "the new effect does not play";
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0) * 2);
    panel->Step();
    EXPECT_FALSE(panel->playing());
    // The text after << is evaluated only when the check fails, which means calls is not empty, so
    // front() is valid there.
    EXPECT_TRUE(calls.empty()) << "a pupil's effect reported an end: " << calls.front().name.toStdString();
    // Grabs a new frame for each question and accepts full opacity only, so a picture still fading
    // does not count as shown.
    const auto shows = [&](QPoint at) { return qAlpha(panel->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(at)) == 255; };
    EXPECT_TRUE(shows({30, 20}));
    EXPECT_TRUE(shows({110, 65}));
    EXPECT_FALSE(shows({5, 5}));
    EXPECT_TRUE(panel->mask().contains(QPoint(110, 65)));
    EXPECT_FALSE(panel->mask().contains(QPoint(80, 40))) << "input between the pictures must reach the canvas";

    // Item 11 is already on the page, so it gains a second effect instead of a second entry. The
    // clock does not move before the save, which therefore cannot depend on this effect having
    // ended.
    host.CallFunction(msg::InvokeText(msg::AddMessage(u"Jump"_qs, u"-7"_qs, {red})));
    ASSERT_EQ(panel->pages().size(), 1);
    ASSERT_EQ(panel->pages()[0].entities.size(), 2);
    EXPECT_EQ(panel->pages()[0].entities[0].effects, (QStringList{u"Fade"_qs, u"Jump"_qs}));

    // The save: answered inside the call, in the form the plug-in stores.
    host.CallFunction(msg::InvokeText(msg::BeforeSaveMessage(u"-7"_qs)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, u"onPresentationSave"_qs);
    kp::xml::Document doc;
    kp::xml::Element root;
    ASSERT_TRUE(msg::LoadCallback(calls[0].param, doc, root)) << calls[0].param.toStdString();
    const kp::xml::Element page = root.firstChildElement(u"pages"_qs).firstChildElement(u"page"_qs);
    uint64_t pageId = 0;
    ASSERT_TRUE(msg::NetIdOf(page.firstChildElement(), pageId));
    // Ids travel as unsigned 64-bit values, so -7 is held as 18446744073709551609 and the cast
    // back restores the sign.
    EXPECT_EQ(int64_t(pageId), -7);
    const kp::xml::Element first = page.firstChildElement(u"entities"_qs).firstChildElement(u"entity"_qs);
    const kp::xml::Element second = first.nextSiblingElement();
    // The children are read by position: the id comes first and the picture path second. The
    // effects are listed in the order they were added, so the last one is "Jump".
    EXPECT_EQ(msg::ValueOf(first.firstChildElement()), u"11"_qs);
    EXPECT_EQ(msg::ValueOf(second.firstChildElement().nextSiblingElement()), blue.picturePath) << "the picture path lost its characters";
    EXPECT_EQ(msg::ValueOf(first.firstChildElement(u"effects"_qs).lastChildElement().firstChildElement()), u"Jump"_qs);
    const QString stored = page.xml();

    // Another slide shows none of them; the stored page brings them back.
    host.CallFunction(msg::InvokeText(msg::InitSlideMessage(u"-8"_qs, QString())));
    EXPECT_FALSE(shows({30, 20}));
    EXPECT_FALSE(panel->mask().contains(QPoint(30, 20)));
    // The stored page replaces what is held under -7: the effects below are still two, not four.
    // The pictures are fully opaque without any clock advance, so restoring does not replay the
    // effects.
    host.CallFunction(msg::InvokeText(msg::InitSlideMessage(u"-7"_qs, stored)));
    EXPECT_TRUE(shows({30, 20}));
    EXPECT_EQ(panel->pages()[0].entities[0].effects, (QStringList{u"Fade"_qs, u"Jump"_qs}));

    // "Remove" gives the last back, "Remove all" the rest, each with its place.
    calls.clear();
    // The last means the last in the page's entity list. That is 22, although 11 was the last to
    // be given an effect.
    host.CallFunction(msg::InvokeText(msg::PageActionMessage(u"onDeleteInteractive"_qs, u"-7"_qs)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, u"OnDeleteInteractiveHandle"_qs);
    ASSERT_TRUE(msg::LoadCallback(calls[0].param, doc, root));
    kp::xml::Element back = root.firstChildElement(u"entities"_qs).firstChildElement(u"entity"_qs);
    EXPECT_EQ(msg::ValueOf(back.firstChildElement()), u"22"_qs);
    // In this message the second child is the x position, not the picture path as in the saved
    // page. Comparing as a number accepts any count of decimals.
    EXPECT_EQ(msg::ValueOf(back.firstChildElement().nextSiblingElement()).toDouble(), 100.0);
    EXPECT_TRUE(back.nextSiblingElement().isNull());
    EXPECT_FALSE(shows({110, 65}));
    host.CallFunction(msg::InvokeText(msg::PageActionMessage(u"onDeleteAllInteractive"_qs, u"-7"_qs)));
    // One more message, not one per item. The page itself stays in the list with no entities, so
    // index 0 remains valid below.
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_TRUE(msg::LoadCallback(calls[1].param, doc, root));
    EXPECT_EQ(msg::ValueOf(root.firstChildElement(u"entities"_qs).firstChildElement(u"entity"_qs).firstChildElement()), u"11"_qs);
    EXPECT_TRUE(panel->pages()[0].entities.isEmpty());
    EXPECT_FALSE(shows({30, 20}));
    // Nothing left: another "Remove" sends nothing.
    host.CallFunction(msg::InvokeText(msg::PageActionMessage(u"onDeleteInteractive"_qs, u"-7"_qs)));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EffectHostTest, EveryItemEffectKindDrawsAndEndsAndBadPicturesEndAtOnce) {
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    ASSERT_EQ(host.LoadMovie(writeMovie(dir, u"Main.swf"_qs), 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    panel->setGeometry(0, 0, 100, 80);
    const QString picture = snapshot(dir, "blue.png", {40, 30}, Qt::blue);
    const char* kinds[] = {"ANIMATION_FLY_LEFT_IN", "ANIMATION_FLY_LEFT_OUT", "ANIMATION_ZOOM", "ANIMATION_BLIND_IN",
                           "ANIMATION_BLIND_OUT", "ANIMATION_CIRCLE_IRIS_IN", "ANIMATION_CIRCLE_IRIS_OUT",
                           "ANIMATION_ROTATE", "ANIMATION_PHOTO", "ANIMATION_FADE_IN", "ANIMATION_FADE_OUT",
                           "ANIMATION_SQUEEZE_IN", "ANIMATION_SQUEEZE_OUT", "ANIMATION_WIPE_IN", "ANIMATION_WIPE_OUT",
                           "ANIMATION_DISSOLVE_IN", "ANIMATION_DISSOLVE_OUT"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        calls.clear();
        // A speed of zero still has to give a playable duration, as the next check shows.
        host.CallFunction(itemEffect(QString::fromUtf8(kind), picture, 0.0));
        ASSERT_TRUE(panel->playing());
        // Half-way every kind shows part of the picture: neither nothing nor all of it.
        clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(0.0) / 2 - 10'000'000);
        // Taken 10 ms before the middle of the effect.
        const QImage frame = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        qint64 alpha = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 20; x < 60; ++x) alpha += qAlpha(frame.pixel(x, y));
        EXPECT_GT(alpha, 0);
        // The area holds 40 * 30 = 1200 pixels, so a fully opaque picture would sum to 306000.
        // Staying strictly between 0 and that proves a partial drawing without fixing how each
        // kind looks.
        EXPECT_LT(alpha, qint64(40 * 30 * 255));
        clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(0.0));
        panel->Step();
        // Exactly one report for each kind. The fatal check stops at the first kind that differs,
        // and the trace names it.
        ASSERT_EQ(calls.size(), 1u);
    }
    // Missing pictures, other formats and folders play nothing but still end.
    QFile notPng(dir.filePath(u"fake.png"_qs));
    notPng.open(QIODevice::WriteOnly);
    notPng.write("GIF89a not a png");
    notPng.close();
    QImage jpeg(8, 8, QImage::Format_RGB32);
    jpeg.fill(Qt::green);
    // A real JPEG under a PNG name, which Qt can decode by content when its JPEG support is
    // present. It must be turned down for its format, not for being unreadable.
    jpeg.save(dir.filePath(u"photo.png"_qs), "JPG");
    for (const QString& bad : {dir.filePath(u"none.png"_qs), dir.filePath(u"fake.png"_qs), dir.filePath(u"photo.png"_qs),
                               dir.path(), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        calls.clear();
        host.CallFunction(itemEffect(u"ANIMATION_FADE_IN"_qs, bad, 1.0));
        EXPECT_FALSE(panel->playing());
        // The report arrives inside the call, with no Step and no clock advance, so whoever waits
        // for the end is not left waiting.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].param, u"123456789012;-5"_qs);
    }
    // Texts that are not for it are ignored.
    calls.clear();
    // Three different ways to miss: XML that breaks off, a well-formed message with an unknown
    // action, and a function name the panel does not have.
    for (const QString& junk : {u"<invoke name=\"onInteractive\"><arguments><string>not xml"_qs,
                                FormatInvoke(u"onInteractive"_qs, u"<workspace><command><action value=\"x\"/>"
                                                                  "</command></workspace>"_qs),
                                FormatInvoke(u"unknownFunction"_qs, u"1"_qs)}) {
        host.CallFunction(junk);
        EXPECT_FALSE(panel->playing());
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(EffectHostTest, PageEffectsConfirmTheBackgroundAndEndWithEffectOut) {
    kp::win::ManualClock clock(1'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    ASSERT_EQ(host.LoadMovie(writeMovie(dir, u"Main.swf"_qs), 0, 0, 0, 0, 0), 1);
    auto* panel = qobject_cast<CKpWorkspacePanel*>(host.window());
    panel->setGeometry(0, 0, 64, 48);
    // Reset first, so that the set state can only come from the next call. The confirmation comes
    // before CallFunction returns; nothing here waits for it.
    host.backgroundReady.Reset();
    host.CallFunction(FormatInvoke(u"showPageEffectBg"_qs, snapshot(dir, "old.png", {64, 48}, Qt::red)));
    EXPECT_TRUE(host.backgroundReady.IsSet());
    host.effectOut = false;
    const QString page = snapshot(dir, "new.png", {64, 48}, Qt::blue);
    host.CallFunction(FormatInvoke(u"showPageEffect"_qs, u"<pageEffect><pageImage value=\""_qs + page +
                                                             u"\"/><type value=\"erase_3_mc\"/><pageId value=\"3\"/>"
                                                             "<speed value=\"1\"/><sound value=\"\"/></pageEffect>"_qs));
    ASSERT_TRUE(panel->playing());
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0) / 2);
    const QImage frame = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Half-way, the edge of the wipe is near x = 32 of 64, so x = 5 already shows the new blue
    // page and x = 60 the red background.
    EXPECT_EQ(QColor(frame.pixel(5, 20)), QColor(Qt::blue));  // wiped in from the left (wipe right)
    EXPECT_EQ(QColor(frame.pixel(60, 20)), QColor(Qt::red));  // the old page still shows
    EXPECT_FALSE(host.effectOut);
    clock.advanceNanoseconds(CKpWorkspacePanel::DurationNs(1.0));
    panel->Step();
    EXPECT_TRUE(host.effectOut);
    // A missing picture still ends the effect.
    host.effectOut = false;
    // With nothing to play, effectOut is set within the call itself, with no clock advance or
    // Step.
    host.CallFunction(FormatInvoke(u"showPageEffect"_qs, u"<pageEffect><pageImage value=\"/nowhere.png\"/>"
                                                         "<type value=\"fade\"/><pageId value=\"3\"/><speed value=\"1\"/>"
                                                         "<sound value=\"\"/></pageEffect>"_qs));
    EXPECT_TRUE(host.effectOut);
}

// The router's workspace calls reach the attached window's movie; with none
// attached (or after it went) they answer nothing.
TEST_F(EffectHostTest, TheRouterCallsTheAttachedWorkspace) {
    CKpScriptedPanel* panel = loadScripted();
    panel->answers.insert(u"ask"_qs, u"<string>yes</string>"_qs);
    // Held by pointer so that it can be destroyed before the host, the order this test is about.
    auto router = std::make_unique<CKpEduEventRouter>(nullptr);
    EXPECT_TRUE(router->CallWorkspace(FormatInvoke(u"ask"_qs, QString())).isEmpty());
    // Attaching also takes over host.toManager from the fixture's recorder, which does not get it
    // back when the router goes.
    router->AttachWorkspace(&host);
    EXPECT_EQ(router->CallWorkspace(FormatInvoke(u"ask"_qs, QString())), u"yes"_qs);
    // Only one call reached the movie: the one made before attaching was answered by the router
    // alone.
    EXPECT_EQ(panel->calls.size(), 1);
    ASSERT_TRUE(host.toManager);
    router.reset();
    EXPECT_FALSE(host.toManager);  // no report reaches a router that is gone
    // The movie can still report after the router has gone. With toManager empty, the host has to
    // drop the report instead of calling it.
    panel->Send(u"OnEndPlayItemEffect"_qs, u"1;2"_qs);
}
