// The video item's own arithmetic on a scripted player: markers and their
// check, speeds, the end-of-media rewind, transforms of sounds and videos,
// the sizes, state types, volume and mute, names and the file-name line,
// photos, and the default clip for a refused file.
#include "MediaTestKit.h"
#include "resources/KpStoweryStrings.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace kpmedia;

namespace {

struct VideoItem : ::testing::Test {
    kptest::TempRoot root;
    FakePlayers players;
    Canvas canvas;
    QString clip;
    void SetUp() override {
        clip = root.file(QStringLiteral("clip.mp4"));
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is no media; the scripted player accepts the file anyway. Closing it when
        // SetUp returns writes the buffer out before a test opens the clip.
        f.write("scripted");
    }
    // Uses EXPECT because gtest's ASSERT needs a function returning void: a failed open is
    // recorded and the item still comes back. Other tests count on the default box, such as the
    // move that ends at 60, 30.
    kp::ComPtr<CKpItemVideo> opened(KpMediaType type, const QRectF& box = {10, 10, 400, 300}) {
        kp::ComPtr<CKpItemVideo> item = makeItem(type, canvas.handle, box, root.file(QStringLiteral("data")));
        EXPECT_EQ(item->OpenFileName(clip), S_OK);
        return item;
    }
};

TEST_F(VideoItem, MarkersKeepTheirOrderAndEndAtTheLength) {
    kp::ComPtr<CKpItemVideo> item = opened(KpMediaType_Video);
    double v = 0;
    ASSERT_EQ(item->SetEndMarker(5.0), S_OK);
    // A start must lie strictly before the end. Equal to it, the call answers S_FALSE and the
    // start stays unset, which reads as -1; 4.9 is accepted.
    EXPECT_EQ(item->SetStartMarker(5.0), S_FALSE);
    item->GetStartMarker(&v);
    EXPECT_EQ(v, -1.0);
    EXPECT_EQ(item->SetStartMarker(4.9), S_OK);
    item->GetStartMarker(&v);
    EXPECT_EQ(v, 4.9);
    // With a start of 5.0 an end of 5.0 goes.
    item->CleanEndMarker();
    ASSERT_EQ(item->SetStartMarker(5.0), S_OK);
    // The same strict order seen from the other side: an end equal to the start is refused and
    // stays unset.
    EXPECT_EQ(item->SetEndMarker(5.0), S_FALSE);
    item->GetEndMarker(&v);
    EXPECT_EQ(v, -1.0);
    // The end never lies past the media's 60 seconds.
    EXPECT_EQ(item->SetEndMarker(100.0), S_OK);
    item->GetEndMarker(&v);
    EXPECT_EQ(v, 60.0);
    // Start 5.0 and end 60.0 are both set by now, and the timer that checks them is running.
    EXPECT_TRUE(item->MarkerTimerRunning());
    // Numbers that are no time are refused.
    EXPECT_EQ(item->SetStartMarker(std::nan("")), E_INVALIDARG);
    EXPECT_EQ(item->SetEndMarker(INFINITY), E_INVALIDARG);
    // A negative time is an error, E_INVALIDARG, unlike a marker in the wrong order, which is only
    // S_FALSE. So the -1 read for an unset marker cannot be confused with a stored time.
    EXPECT_EQ(item->SetStartMarker(-3.0), E_INVALIDARG);
}

TEST_F(VideoItem, TheMarkerCheckJumpsBackOnlyWhileRunningAndOnlyWithBothMarkers) {
    kp::ComPtr<CKpItemVideo> item = opened(KpMediaType_Video);
    ASSERT_EQ(item->SetStartMarker(10.0), S_OK);
    ASSERT_EQ(item->SetEndMarker(20.0), S_OK);
    FakeMediaBackend* player = fake(item.get());
    struct Case {
        double position;
        bool running;
        double expected;
    };
    // With markers at 10 and 20, a position shortly before the start is tolerated: 9.5 stays,
    // while 8.5 jumps to 10. The end itself already counts as reached, so 20.0 jumps. Paused,
    // neither 25.0 nor 8.5 moves, which leaves the user free to seek outside the markers.
    const Case cases[] = {{8.5, true, 10.0}, {9.5, true, 9.5}, {15.0, true, 15.0}, {20.0, true, 10.0},
                          {25.0, false, 25.0}, {8.5, false, 8.5}};
    for (const Case& c : cases) {
        player->setStateQuietly(c.running ? FakeMediaBackend::Running : FakeMediaBackend::Paused);
        player->setPositionQuietly(c.position);
        // Called by hand, so the outcome does not depend on when the timer fires.
        item->MarkerTimerProc();
        EXPECT_EQ(player->position(), c.expected) << c.position << (c.running ? " running" : " paused");
    }
    // Cleared, the timer goes on but jumps no more.
    item->CleanStartMarker();
    player->setStateQuietly(FakeMediaBackend::Running);
    // The end marker at 20 is still set, so 25.0 would go back to 10 if the start had not been
    // cleared.
    player->setPositionQuietly(25.0);
    item->MarkerTimerProc();
    EXPECT_EQ(player->position(), 25.0);
    EXPECT_TRUE(item->MarkerTimerRunning());
}

TEST_F(VideoItem, PlayAtTheEndRewindsStopsAndRuns) {
    kp::ComPtr<CKpItemVideo> item = opened(KpMediaType_Video);
    FakeMediaBackend* player = fake(item.get());
    player->setStateQuietly(FakeMediaBackend::Paused);
    // 60.0 is the scripted media's full length, so the player stands exactly at its end.
    player->setPositionQuietly(60.0);
    // Empties the log so that its first and last entries belong to this Play.
    players.script->calls.clear();
    EXPECT_EQ(item->Play(), S_OK);
    const QStringList& calls = players.script->calls;
    // Must be fatal: front() and back() on an empty list are undefined.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), QStringLiteral("seek:0"));
    // As the seek is first and the run is last, the stop has to fall between them.
    EXPECT_TRUE(calls.contains(QStringLiteral("stop")));
    EXPECT_EQ(calls.back(), QStringLiteral("run"));
    EXPECT_EQ(player->position(), 0.0);
    LONG state = -1;
    item->GetState(&state);
    EXPECT_EQ(state, 2);
    // In the middle it only runs.
    player->setPositionQuietly(30.0);
    players.script->calls.clear();
    item->Play();
    // Compares the whole log, so an extra seek or stop away from the end would fail too.
    EXPECT_EQ(players.script->calls, QStringList{QStringLiteral("run")});
}

TEST_F(VideoItem, SpeedsHalveAndDoubleWithinAQuarterAndFour) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video);
    FakeMediaBackend* player = fake(video.get());
    // From the normal rate of 1.0 two halvings reach 0.25. At the limit the call answers S_FALSE
    // and leaves the rate alone.
    EXPECT_EQ(video->DecreaseSpeed(), S_OK);
    EXPECT_EQ(player->rate(), 0.5);
    EXPECT_EQ(video->DecreaseSpeed(), S_OK);
    EXPECT_EQ(player->rate(), 0.25);
    EXPECT_EQ(video->DecreaseSpeed(), S_FALSE);
    EXPECT_EQ(player->rate(), 0.25);
    // Set on the player behind the item's back: the next step must start from the player's present
    // rate. Two doublings of 1.0 give 4.0; a remembered 0.25 would give only 1.0.
    player->setRate(1.0);
    EXPECT_EQ(video->IncreaseSpeed(), S_OK);
    EXPECT_EQ(video->IncreaseSpeed(), S_OK);
    EXPECT_EQ(player->rate(), 4.0);
    EXPECT_EQ(video->IncreaseSpeed(), S_FALSE);
    // Stop brings the rate back to 1.
    video->Stop();
    EXPECT_EQ(player->rate(), 1.0);
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio);
    // A sound refuses both directions, even from its normal rate.
    EXPECT_EQ(audio->DecreaseSpeed(), S_FALSE);
    EXPECT_EQ(audio->IncreaseSpeed(), S_FALSE);
}

TEST_F(VideoItem, SoundsMoveWithoutGrowingAndNothingRotates) {
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio, {10, 10, 200, 200});
    // The requested 200 by 200 is ignored: a sound takes its control's fixed size and keeps only
    // the position.
    EXPECT_EQ(boxOf(audio.get()), QRectF(10, 10, 58, 34));
    EXPECT_EQ(audio->Scale(0, 0, 2, 2, 0), S_OK);
    // Scaling by 2 about the origin moves the corner from 10 to 20, and the size stays.
    EXPECT_EQ(boxOf(audio.get()), QRectF(20, 20, 58, 34));
    ASSERT_TRUE(audio->HostWidget());
    EXPECT_EQ(audio->HostWidget()->geometry(), QRect(20, 20, 58, 34));
    audio->put_LockIn(VARIANT_TRUE);
    EXPECT_EQ(audio->Scale(0, 0, 2, 2, 0), S_FALSE);
    EXPECT_EQ(boxOf(audio.get()), QRectF(20, 20, 58, 34));
    EXPECT_EQ(audio->Rotate(30, 30, 45, 0), S_FALSE);
    // The sound is still locked here; the size calls answer S_OK all the same and change nothing.
    for (auto size : {&CKpItemVideo::S4to3, &CKpItemVideo::S16to9, &CKpItemVideo::Soriginal}) {
        EXPECT_EQ((audio.get()->*size)(), S_OK);
        EXPECT_EQ(boxOf(audio.get()).size(), QSizeF(58, 34));
    }

    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video, {0, 0, 400, 100});
    EXPECT_EQ(video->Rotate(100, 50, 30, 0), S_FALSE);
    EXPECT_EQ(video->S16to9(), S_OK);
    // The width is kept and the height follows from it: 400 * 9 / 16 = 225, and for 4 to 3, 400 *
    // 3 / 4 = 300.
    EXPECT_EQ(boxOf(video.get()), QRectF(0, 0, 400, 225));
    EXPECT_EQ(video->S4to3(), S_OK);
    EXPECT_EQ(boxOf(video.get()), QRectF(0, 0, 400, 300));
    // Changed after the file was opened, so Soriginal has to ask the player for the size when it
    // is called.
    players.script->size = QSize(320, 240);
    EXPECT_EQ(video->Soriginal(), S_OK);
    EXPECT_EQ(boxOf(video.get()), QRectF(0, 0, 320, 240));
    // The host follows the video.
    EXPECT_EQ(video->HostWidget()->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(video->Scale(0, 0, 0.5f, 0.5f, 0), S_OK);
    EXPECT_EQ(video->HostWidget()->geometry(), QRect(0, 0, 160, 120));
}

TEST_F(VideoItem, StateChangesAreRefusedFromStaticToUnselectAndWithoutMedia) {
    kp::ComPtr<CKpItemVideo> item = opened(KpMediaType_Video);
    StateType state{};
    ASSERT_EQ(item->put_StateType(StateStatic), S_OK);
    // isVisibleTo asks whether the host would show if the canvas did, so the canvas itself need
    // not be on screen.
    EXPECT_FALSE(item->HostWidget()->isVisibleTo(canvas.widget));
    // A static item must be selected before it can be unselected; the refusal leaves it static.
    EXPECT_EQ(item->put_StateType(StateUnselect), S_FALSE);
    item->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
    EXPECT_EQ(item->put_StateType(StateSelect), S_OK);
    EXPECT_TRUE(item->HostWidget()->isVisibleTo(canvas.widget));
    EXPECT_EQ(item->put_StateType(StateUnselect), S_OK);

    // A lesson's item whose file is gone refuses every state.
    kp::ComPtr<CKpItemVideo> gone = makeItem(KpMediaType_Video, canvas.handle);
    kp::xml::Document d = kp::xml::Document::fromXml(
        QStringLiteral("<KpMediaVideo Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\"%1\"/>")
            .arg(root.file(QStringLiteral("gone.mp4"))));
    // Reads the item from XML naming a file that was never created.
    static_cast<IKpStorage*>(gone.get())->FromXmlElement(d, d.documentElement(), loadBaseInformation);
    EXPECT_FALSE(gone->MediaReady());
    for (StateType s : {StateSelect, StateUnselect, StateStatic, StateEdit}) EXPECT_EQ(gone->put_StateType(s), S_FALSE);
}

TEST_F(VideoItem, MuteSilencesAndUnmuteGivesTheVolumeBack) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video);
    FakeMediaBackend* player = fake(video.get());
    // Both variables start at values the getters should not return, so a getter that writes
    // nothing is noticed.
    VARIANT_BOOL mute = VARIANT_TRUE;
    LONG volume = 1;
    ASSERT_EQ(video->SetVolume(-2000), S_OK);
    // A video's volume is in hundredths of a decibel: -2000 is -20 dB, and 10^(-20/20) = 0.1 as
    // the linear volume.
    EXPECT_NEAR(player->linearVolume(), 0.1, 1e-9);
    video->GetMute(&mute);
    EXPECT_EQ(mute, VARIANT_FALSE);
    video->SetMute(VARIANT_TRUE);
    video->GetMute(&mute);
    EXPECT_EQ(mute, VARIANT_TRUE);
    EXPECT_EQ(player->linearVolume(), 0.0);
    video->SetMute(VARIANT_FALSE);
    video->GetVolume(&volume);
    EXPECT_EQ(volume, -2000);
    // A silent volume alone reads as muted; values beyond the range are held to it.
    video->SetVolume(-10000);
    video->GetMute(&mute);
    EXPECT_EQ(mute, VARIANT_TRUE);
    video->SetVolume(-50000);
    video->GetVolume(&volume);
    EXPECT_EQ(volume, -10000);
    video->SetVolume(300);
    video->GetVolume(&volume);
    EXPECT_EQ(volume, 0);

    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio);
    audio->GetVolume(&volume);
    // A sound uses another scale, 0 to 100, and starts at 50. 150 is held to 100, which unmuting
    // brings back as linear 1.0.
    EXPECT_EQ(volume, 50);
    audio->SetVolume(150);
    audio->GetVolume(&volume);
    EXPECT_EQ(volume, 100);
    audio->SetMute(VARIANT_TRUE);
    EXPECT_EQ(fake(audio.get())->linearVolume(), 0.0);
    audio->SetMute(VARIANT_FALSE);
    EXPECT_EQ(fake(audio.get())->linearVolume(), 1.0);
}

TEST_F(VideoItem, NamesAndTheFileNameLine) {
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio, {30, 40, 58, 34});
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video);
    QString name;
    audio->get_Name(&name);
    EXPECT_EQ(name, kp::stowery::StoweryString(13124));
    // Guards the comparison above, which would also pass if the string were missing on both sides.
    EXPECT_FALSE(name.isEmpty());
    video->get_Name(&name);
    EXPECT_EQ(name, kp::stowery::StoweryString(13125));
    EXPECT_NE(name, kp::stowery::StoweryString(13124));
    EXPECT_EQ(audio->put_ShowFilename(VARIANT_TRUE), S_OK);
    // The line adds 15 to the height, 34 + 15 = 49. The repeated call must not add it again, or
    // hiding the line once would not return to 34.
    EXPECT_EQ(boxOf(audio.get()), QRectF(30, 40, 58, 49));
    EXPECT_EQ(audio->put_ShowFilename(VARIANT_TRUE), S_FALSE);
    EXPECT_EQ(audio->put_ShowFilename(VARIANT_FALSE), S_OK);
    EXPECT_EQ(boxOf(audio.get()), QRectF(30, 40, 58, 34));
    const QRectF before = boxOf(video.get());
    // S_FALSE here means only that the box did not change: the flag is stored and reads back as
    // true.
    EXPECT_EQ(video->put_ShowFilename(VARIANT_TRUE), S_FALSE);
    EXPECT_EQ(boxOf(video.get()), before);
    VARIANT_BOOL shown = VARIANT_FALSE;
    video->get_ShowFilename(&shown);
    EXPECT_EQ(shown, VARIANT_TRUE);
    QString display;
    EXPECT_EQ(video->GetPropertyDisplayName(kp::DISPID_ShowFilename, &display), S_OK);
    EXPECT_EQ(display, kp::stowery::StoweryString(106));
    EXPECT_EQ(video->GetPropertyDisplayName(5002, &display), E_FAIL);
}

TEST_F(VideoItem, PhotosAreProposedBesideTheVideoAndStaggered) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video, {100, 50, 320, 240});
    // The first photo lies 23 right of the video's right edge, 100 + 320 + 23 = 443, level with
    // its top. Each further one moves 20 right and 20 down.
    const QPoint expected[] = {{443, 50}, {463, 70}, {483, 90}};
    for (int i = 0; i < 3; ++i) {
        LONG x = 0, y = 0, w = 0, h = 0;
        const QString path = root.file(QStringLiteral("photos/%1.bmp").arg(i));
        ASSERT_EQ(video->TakePhoto(path, &x, &y, &w, &h), S_OK);
        EXPECT_EQ(QPoint(x, y), expected[i]);
        EXPECT_EQ(QSize(w, h), QSize(320, 240));
        const QImage photo(path);
        EXPECT_EQ(photo.size(), QSize(320, 240));
        EXPECT_EQ(photo.pixelColor(10, 10), players.script->color);
    }
    // Moving the video starts again beside it.
    video->Translate(10, 0, 0);
    LONG x = 0, y = 0, w = 0, h = 0;
    video->TakePhoto(root.file(QStringLiteral("photos/3.bmp")), &x, &y, &w, &h);
    // 110 + 320 + 23 = 453. Without the restart the fourth photo would be offset by three steps of
    // 20.
    EXPECT_EQ(QPoint(x, y), QPoint(453, 50));
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio);
    EXPECT_EQ(audio->TakePhoto(root.file(QStringLiteral("photos/a.bmp")), &x, &y, &w, &h), E_FAIL);
}

TEST_F(VideoItem, ARefusedFileFallsBackToTheDefaultClipWithTheRefusal) {
    kp::ComPtr<CKpItemVideo> item = makeItem(KpMediaType_Video, canvas.handle);
    // The failure is reported even though the item ends up with a usable clip, so a caller cannot
    // take E_FAIL to mean an empty item.
    EXPECT_EQ(item->OpenFileName(root.file(QStringLiteral("missing.mp4"))), E_FAIL);
    EXPECT_EQ(item->FilePath(), CKpItemVideo::DefaultMediaPath());
    EXPECT_EQ(item->FileExtension(), QStringLiteral("avi"));
    EXPECT_TRUE(QFileInfo(item->FilePath()).isFile());
    // Without a canvas no player can be made: the item stays still.
    kp::ComPtr<CKpItemVideo> headless = makeItem(KpMediaType_Video, 0);
    // The clip exists, so it is the missing canvas that makes this open fail.
    EXPECT_EQ(headless->OpenFileName(clip), E_FAIL);
    StateType state{};
    headless->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
}

TEST_F(VideoItem, MovingAVideoPausesItShowsItsFrameAndResumes) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video);
    video->put_StateType(StateSelect);
    video->Play();
    ASSERT_EQ(video->BeginTransform(translateTransform, 0), S_OK);
    // During the move the live host is hidden, and the picture taken from the player stands in for
    // it.
    EXPECT_FALSE(video->HostWidget()->isVisibleTo(canvas.widget));
    EXPECT_EQ(video->SnapshotImage().pixelColor(5, 5), players.script->color);
    LONG state = -1;
    video->GetState(&state);
    EXPECT_EQ(state, 1);
    video->Translate(50, 20, 0);
    ASSERT_EQ(video->EndTransform(translateTransform, 0), S_OK);
    EXPECT_TRUE(video->HostWidget()->isVisibleTo(canvas.widget));
    // The default box at 10, 10 moved by 50 and 20; the host is placed there again when the
    // transform ends.
    EXPECT_EQ(video->HostWidget()->geometry(), QRect(60, 30, 400, 300));
    video->GetState(&state);
    EXPECT_EQ(state, 2);
    // Rotation is already refused at its beginning, as Rotate itself refuses it.
    EXPECT_EQ(video->BeginTransform(rotateTransform, 0), S_FALSE);
}

} // namespace

namespace {

TEST_F(VideoItem, TheHostFollowsTheCanvasViewOfThePage) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video, {100, 60, 400, 300});
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio, {600, 400, 58, 34});
    EXPECT_EQ(video->HostWidget()->geometry(), QRect(100, 60, 400, 300));
    // Zoomed out, the hosts move with the page; a video shrinks, a sound keeps its control's size.
    canvas.widget->setZoom(50);
    // Taken after the zoom, since the matrix describes the view as it is now.
    const QTransform view = canvas.widget->pageTransform();
    // toAlignedRect rounds outwards to whole pixels, so the host covers the mapped box completely.
    EXPECT_EQ(video->HostWidget()->geometry(), view.mapRect(QRectF(100, 60, 400, 300)).toAlignedRect());
    EXPECT_EQ(video->HostWidget()->size(), QSize(200, 150));
    // For a sound only the top-left corner goes through the view; its size is not scaled.
    EXPECT_EQ(audio->HostWidget()->geometry(),
              QRect(view.map(QPointF(600, 400)).toPoint(), QSize(58, 34)));
}

} // namespace
