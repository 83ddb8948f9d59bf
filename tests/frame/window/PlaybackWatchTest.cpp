// The recording playback bar's watcher, tick by tick with a recording whose
// state the test sets: the bar placed on the first tick that is not stopped,
// play and pause following the state, the interface enabled on the tick
// that sees the end, the finished recording closed once when it asks, and
// a recording that never stops keeping the interface off. The Office bars
// on the same tick with an Office object whose window the test puts under
// the canvas: the slide-show bar placed once and then kept where the
// teacher put it, the slide commands off during the show only, and the end
// of the show during a desktop annotation.
#include "frame/window/KpPlaybackWatch.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "interfaces/IKpOfficeDocOperating.h"

#include <QHash>
#include <QSet>

#include <QStringList>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

struct FakeRecording : IKpCommandsRecordingAndPlay {
    int32_t type = 2;
    LONG close = 0;
    HRESULT QueryInterface(const IID&, void** out) override { *out = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT StartDpbRecord() override { return S_OK; }
    HRESULT StopDpbRecord() override { return S_OK; }
    HRESULT SaveOwnDefineFile(const QString&) override { return S_OK; }
    HRESULT StartPlayPreOwnFile(const QString&) override { return S_OK; }
    HRESULT CommansdPaused() override { return S_OK; }
    HRESULT CommandsStop() override { return S_OK; }
    HRESULT ResumePlayBack() override { return S_OK; }
    HRESULT CommandsSpeedSetting() override { return S_OK; }
    HRESULT PutAudioRecordingDate(uint32_t, LONG) override { return S_OK; }
    HRESULT GetPlayBackConsoleType(int32_t* t) override { *t = type; return S_OK; }
    HRESULT GetCloseDpbFileFlag(LONG* c) override { *c = close; return S_OK; }
};

struct Bar : PlaybackBarSeam {
    QStringList log;
    bool visible = false, ui = true;
    void showBar(bool show, bool next) override {
        visible = show;
        log << QStringLiteral("show %1 %2").arg(show).arg(next);
    }
    bool barVisible() override { return visible; }
    void moveBar(QPoint at) override { log << QStringLiteral("move %1,%2").arg(at.x()).arg(at.y()); }
    void enableButton(int32_t id, bool on) override { log << QStringLiteral("button %1 %2").arg(id).arg(on); }
    void enableMainUI(bool on) override { ui = on; }
    void closeRecording() override { log << QStringLiteral("close"); }
};

const QRect kScreen(0, 0, 1280, 800);

TEST(PlaybackWatch, ThePlaybackFromStartToTheClosedRecording) {
    FakeRecording recording;
    Bar bar;
    KpPlaybackWatch watch;
    watch.Enter(bar, true);
    EXPECT_FALSE(bar.ui);
    EXPECT_EQ(bar.log, QStringList({u"show 1 1"_qs}));
    bar.log.clear();
    recording.type = 0;
    watch.Tick(bar, &recording, true, kScreen);
    EXPECT_EQ(bar.log, QStringList({u"move 1080,650"_qs, u"button 37734 0"_qs, u"button 37735 1"_qs, u"button 37736 1"_qs}));
    // Later ticks keep the teacher's place.
    bar.log.clear();
    recording.type = 1;
    watch.Tick(bar, &recording, true, kScreen);
    EXPECT_EQ(bar.log, QStringList({u"button 37734 1"_qs, u"button 37735 0"_qs, u"button 37736 1"_qs}));
    // The end: the interface comes back on this very tick and the bar goes.
    bar.log.clear();
    recording.type = 2;
    watch.Tick(bar, &recording, true, kScreen);
    EXPECT_TRUE(bar.ui);
    EXPECT_FALSE(watch.playback());
    EXPECT_EQ(bar.log, QStringList({u"show 0 0"_qs}));
    // The recording is closed once, when it asks.
    bar.log.clear();
    watch.Tick(bar, &recording, true, kScreen);
    EXPECT_TRUE(bar.log.isEmpty());
    recording.close = 1;
    watch.Tick(bar, &recording, true, kScreen);
    watch.Tick(bar, &recording, true, kScreen);
    EXPECT_EQ(bar.log, QStringList({u"close"_qs}));
}

TEST(PlaybackWatch, NoRecordingNoLessonOrOneThatNeverStops) {
    FakeRecording recording;
    Bar bar;
    KpPlaybackWatch watch;
    watch.Enter(bar, false);
    bar.log.clear();
    watch.Tick(bar, nullptr, true, kScreen);
    EXPECT_TRUE(bar.log.isEmpty());
    // Without a lesson the bar is not placed, until there is one.
    recording.type = 0;
    watch.Tick(bar, &recording, false, kScreen);
    EXPECT_FALSE(bar.log.contains(u"move 1080,650"_qs));
    for (int tick = 0; tick < 1000; ++tick) watch.Tick(bar, &recording, true, kScreen);
    EXPECT_EQ(bar.log.count(u"move 1080,650"_qs), 1);
    EXPECT_FALSE(bar.ui);
    EXPECT_TRUE(watch.playback());
}

struct FakeOffice : IKpOfficeDocOperating {
    int32_t type = 0;
    LONG shown = 0;
    int asked = 0;
    HRESULT QueryInterface(const IID&, void** out) override { *out = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ShowPptPrevious() override { return S_OK; }
    HRESULT ShowPptNext() override { return S_OK; }
    HRESULT PptEnd(LONG) override { return S_OK; }
    HRESULT DocEmbed() override { return S_OK; }
    HRESULT PutMouseMode(LONG) override { return S_OK; }
    HRESULT OfficeToolbarShow(int32_t* t, LONG* s) override {
        ++asked;
        *t = type;
        *s = shown;
        return S_OK;
    }
    HRESULT GetMouseMode(LONG* m) override { *m = 0; return S_OK; }
};

// The bars as windows with places, the commands' enabled states as the builder keeps them.
struct OfficeBars : OfficeBarsSeam {
    QHash<int32_t, QPoint> place;
    QSet<int32_t> visible, hiddenButtons;
    QHash<int32_t, bool> enabled;
    QStringList log;
    bool transparent = true, annotating = false;
    void showBar(int32_t bar, bool show) override {
        if (show) visible.insert(bar);
        else visible.remove(bar);
    }
    bool barVisible(int32_t bar) override { return visible.contains(bar); }
    QPoint barPlace(int32_t bar) override { return place.value(bar); }
    void moveBar(int32_t bar, QPoint at) override {
        place[bar] = at;
        log << QStringLiteral("move %1 %2,%3").arg(bar).arg(at.x()).arg(at.y());
    }
    void showButton(int32_t, int32_t id, bool show) override {
        if (show) hiddenButtons.remove(id);
        else hiddenButtons.insert(id);
    }
    void enableCommand(int32_t id, bool on) override { enabled[id] = on; }
    bool transparentSlide() override { return transparent; }
    bool desktopAnnotating() override { return annotating; }
    void returnToMouseMode() override {
        annotating = false;
        log << QStringLiteral("mouse mode");
    }
    void trayToFront() override { log << QStringLiteral("tray"); }
};

TEST(OfficeBarsWatch, TheSlideShowBarIsPlacedOnceThenStaysWhereTheTeacherPutIt) {
    FakeOffice office;
    OfficeBars bars;
    KpOfficeBarsWatch watch;
    OfficeTick tick;
    tick.primary = kScreen;
    // No Office window: no bar, nothing placed.
    watch.Tick(bars, &office, tick);
    EXPECT_TRUE(bars.visible.isEmpty());
    // A slide show under the canvas: its bar at (sw-400, sh-150), the
    // mouse-mode button only in the edition that hides the frame.
    office.type = 3;
    office.shown = 1;
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.visible, QSet<int32_t>({kSlideShowBar}));
    EXPECT_EQ(bars.place.value(kSlideShowBar), QPoint(880, 650));
    EXPECT_TRUE(bars.hiddenButtons.contains(kOfficeMouseMode));
    EXPECT_TRUE(watch.inSlideShow());
    for (int32_t id : {kPptPrevious, kPptNext, kPptEnd, kOfficeMouseMode}) EXPECT_TRUE(bars.enabled.value(id)) << id;
    for (int32_t id : {kNewTransparentSlide, kDeleteSlide}) EXPECT_FALSE(bars.enabled.value(id, true)) << id;
    EXPECT_TRUE(bars.enabled.value(kDocEmbed));
    // The teacher moves it; later ticks of the same show leave it there
    // (laid out again once: nudged by a pixel and put back).
    bars.place[kSlideShowBar] = QPoint(100, 120);
    bars.log.clear();
    for (int i = 0; i < 5; ++i) watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.log, QStringList({u"move 13127 99,119"_qs, u"move 13127 100,120"_qs}));
    EXPECT_EQ(bars.place.value(kSlideShowBar), QPoint(100, 120));
    // Another Office window: the embed bar instead, where the teacher had the other bar.
    office.type = 1;
    bars.transparent = false;
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.visible, QSet<int32_t>({kEmbedBar}));
    EXPECT_FALSE(bars.enabled.value(kDocEmbed, true));
    for (int32_t id : {kNewTransparentSlide, kDeleteSlide}) EXPECT_TRUE(bars.enabled.value(id)) << id;
    for (int32_t id : {kPptPrevious, kPptNext, kPptEnd}) EXPECT_FALSE(bars.enabled.value(id, true)) << id;
    // The show again: its bar is nudged by a pixel and put back once.
    office.type = 3;
    bars.log.clear();
    watch.Tick(bars, &office, tick);
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.log, QStringList({u"move 13127 99,119"_qs, u"move 13127 100,120"_qs}));
    // No Office window: both bars go; the next show places its bar again.
    office.shown = 0;
    office.type = 0;
    watch.Tick(bars, &office, tick);
    EXPECT_TRUE(bars.visible.isEmpty());
    EXPECT_FALSE(watch.inSlideShow());
    office.type = 3;
    office.shown = 1;
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.place.value(kSlideShowBar), QPoint(880, 650));
}

TEST(OfficeBarsWatch, TheEndOfTheShowEndsTheDesktopAnnotationOnceAndOnlyWhatTheShowTurnedOffComesOn) {
    FakeOffice office;
    OfficeBars bars;
    KpOfficeBarsWatch watch;
    OfficeTick tick;
    tick.primary = kScreen;
    tick.orvane = true;
    // Without a show the watcher never turns the slide commands on: a
    // lesson mode that turned them off keeps them off.
    bars.enabled[kNewTransparentSlide] = false;
    office.type = 1;
    office.shown = 1;
    watch.Tick(bars, &office, tick);
    office.shown = 0;
    watch.Tick(bars, &office, tick);
    EXPECT_FALSE(bars.enabled.value(kNewTransparentSlide));
    // A show with the mouse-mode button in this edition.
    office.type = 3;
    office.shown = 1;
    watch.Tick(bars, &office, tick);
    EXPECT_FALSE(bars.hiddenButtons.contains(kOfficeMouseMode));
    // The show ends while the teacher writes over the desktop.
    bars.annotating = true;
    bars.log.clear();
    office.type = 0;
    office.shown = 0;
    watch.Tick(bars, &office, tick);
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(bars.log, QStringList({u"mouse mode"_qs, u"tray"_qs}));
    EXPECT_TRUE(bars.enabled.value(kNewTransparentSlide));
}

TEST(OfficeBarsWatch, PlaybackHidesTheBarsAndAHiddenFrameWatchesNothing) {
    FakeOffice office;
    OfficeBars bars;
    KpOfficeBarsWatch watch;
    OfficeTick tick;
    tick.primary = kScreen;
    office.type = 3;
    office.shown = 1;
    watch.Tick(bars, &office, tick);
    ASSERT_TRUE(bars.visible.contains(kSlideShowBar));
    tick.playback = true;
    watch.Tick(bars, &office, tick);
    EXPECT_TRUE(bars.visible.isEmpty());
    // The frame put away in the desktop state does not even ask the document.
    tick.playback = false;
    tick.desktop = true;
    tick.frameVisible = false;
    const int asked = office.asked;
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(office.asked, asked);
    EXPECT_TRUE(bars.visible.isEmpty());
    // A canvas that is not shown lies over no Office window: the document is not asked.
    tick.desktop = false;
    tick.frameVisible = true;
    tick.canvasShown = false;
    watch.Tick(bars, &office, tick);
    EXPECT_EQ(office.asked, asked);
    // Without a document object nothing happens either.
    tick.canvasShown = true;
    watch.Tick(bars, nullptr, tick);
    EXPECT_TRUE(bars.visible.isEmpty());
}

} // namespace
