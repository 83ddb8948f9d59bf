// The recording playback bar's watcher, tick by tick with a recording whose
// state the test sets: the bar placed on the first tick that is not stopped,
// play and pause following the state, the interface enabled on the tick
// that sees the end, the finished recording closed once when it asks, and
// a recording that never stops keeping the interface off.
#include "frame/window/KpPlaybackWatch.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"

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

} // namespace
