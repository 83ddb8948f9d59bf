// The video item in the lesson's XML on a scripted player: which attributes
// it writes and how it reads them back, its frame files and attachments,
// the deferred opening of a video stored with its frame, and stored values
// that are no usable numbers or paths.
#include "MediaTestKit.h"
#include "helpers/KpHelperPath.h"
#include "resources/KpStoweryHelpers.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace kpmedia;

namespace {

// Takes a video item through its stored XML and back without real media, as the clip holds a few
// letters and a scripted player does the playing. A test starts from opened(), which opens the
// clip in a new item, or from read(), which builds an item from XML text, often composed by
// element(). It then compares what write() puts out or what the getters report. Clip, data folder,
// canvas and player script belong to the fixture, so the items of one test share them.
struct VideoStorage : ::testing::Test {
    kptest::TempRoot root;
    FakePlayers players;
    Canvas canvas;
    QString clip, data;
    void SetUp() override {
        data = root.file(QStringLiteral("data"));
        clip = root.file(QStringLiteral("clip.mp4"));
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scripted");
    }
    // Uses EXPECT because a gtest ASSERT returns without a value and doesn't compile in a function
    // that returns an item. The default box is the one element() stores as corners.
    kp::ComPtr<CKpItemVideo> opened(KpMediaType type, const QRectF& box = {10, 10, 320, 240}) {
        kp::ComPtr<CKpItemVideo> item = makeItem(type, canvas.handle, box, data);
        EXPECT_EQ(item->OpenFileName(clip), S_OK);
        return item;
    }
    // Names the root after the item's own type. The document stays in m_doc, which the next call
    // replaces; a test that compares two writings still reads its first element after that, so an
    // element has to stay readable on its own.
    kp::xml::Element write(CKpItemVideo* item, int32_t flags = saveBaseInformation) {
        QString type;
        static_cast<IKpPrimitiveItem*>(item)->get_Type(&type);
        m_doc = kp::xml::Document::fromXml(QStringLiteral("<%1/>").arg(type));
        static_cast<IKpStorage*>(item)->ToXmlElement(m_doc, m_doc.documentElement(), SaveFileOption(flags));
        return m_doc.documentElement();
    }
    // The data folder is set because stored names such as .\123.bmp are resolved against it. The
    // result of the reading isn't checked here, so tests with unusable values judge the item by
    // its getters.
    kp::ComPtr<CKpItemVideo> read(const QString& xml, int32_t flags = loadBaseInformation) {
        kp::ComPtr<CKpItemVideo> item = CKpItemVideo::create();
        item->SetDataFolder(data);
        item->put_CanvasWnd(canvas.handle);
        kp::xml::Document d = kp::xml::Document::fromXml(xml);
        static_cast<IKpStorage*>(item.get())->FromXmlElement(d, d.documentElement(), LoadFileOption(flags));
        // The players are made right after the reading.
        QCoreApplication::processEvents();
        return item;
    }
    // Bound lists four corners, so 10,10 to 330,250 is a box of 320 by 240. One arg() call fills
    // the three places in a single pass, so a percent sign in the path does no harm.
    QString element(const char* tag, const QString& attributes) const {
        return QStringLiteral("<%1 Bound=\"10,10,330,10,330,250,10,250,\" MultiMediaFile=\"%2\" %3/>")
            .arg(QLatin1String(tag), clip, attributes);
    }
    kp::xml::Document m_doc;
};

std::optional<QString> attr(const kp::xml::Element& e, const char* name) { return e.attribute(QLatin1String(name)); }

TEST_F(VideoStorage, AVideoWritesItsFileAFreshFrameFileAndOnlyWhatDiffers) {
    kp::ComPtr<CKpItemVideo> video = opened(KpMediaType_Video);
    ASSERT_EQ(video->SetVolume(0), S_OK);
    QString never;
    // Before the first writing the second attachment has no path, as the frame file comes into
    // being when the item is written.
    static_cast<IKpAttachFileInfo*>(video.get())->GetAttachFile(1, &never);
    EXPECT_TRUE(never.isEmpty());
    const kp::xml::Element e = write(video.get());
    // A missing attribute becomes an empty text without a second part, so the size check ends the
    // test before files[1] is touched.
    const QStringList files = attr(e, "MultiMediaFile").value_or(QString()).split(QLatin1Char('|'));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], clip);
    // The frame file: the item temp folder, the time in nanoseconds, ".bmp".
    const QFileInfo frame(files[1]);
    EXPECT_EQ(frame.absolutePath() + QLatin1Char('/'), QDir(data).filePath(QStringLiteral("Temp/")));
    // toULongLong() gives 0 for a name that isn't a number, so this refuses letters as well.
    EXPECT_TRUE(frame.completeBaseName().toULongLong() > 0) << files[1].toStdString();
    EXPECT_EQ(frame.suffix(), QStringLiteral("bmp"));
    EXPECT_EQ(QImage(files[1]).size(), QSize(320, 240));
    EXPECT_EQ(attr(e, "Lenth"), QStringLiteral("60"));
    EXPECT_EQ(attr(e, "Mute"), QStringLiteral("0"));
    EXPECT_EQ(attr(e, "Volume"), QStringLiteral("0"));
    EXPECT_EQ(attr(e, "State"), QStringLiteral("2"));  // a new video plays
    for (const char* absent : {"StartMarker", "EndMarker", "CurrentPos", "ShowFilename", "MuteVolume"})
        EXPECT_FALSE(attr(e, absent)) << absent;
    QString attached;
    static_cast<IKpAttachFileInfo*>(video.get())->GetAttachFile(1, &attached);
    EXPECT_EQ(attached, files[1]);
    int32_t count = 0;
    static_cast<IKpAttachFileInfo*>(video.get())->GetAttachFileCount(&count);
    EXPECT_EQ(count, 2);
    // Each writing while open makes a new frame file.
    const kp::xml::Element again = write(video.get());
    EXPECT_NE(attr(again, "MultiMediaFile"), attr(e, "MultiMediaFile"));
    // A stopped video writes no state.
    video->Stop();
    EXPECT_FALSE(attr(write(video.get()), "State"));
}

TEST_F(VideoStorage, ASoundHasOneFileAndASilentSoundStaysSilent) {
    kp::ComPtr<CKpItemVideo> audio = opened(KpMediaType_Audio);
    // For a sound 0 is silence, not the default. If the writer left it out, the sound would come
    // back at 50.
    audio->SetVolume(0);
    const kp::xml::Element e = write(audio.get());
    EXPECT_EQ(attr(e, "MultiMediaFile"), clip);
    EXPECT_EQ(attr(e, "Volume"), QStringLiteral("0"));
    int32_t count = 0;
    static_cast<IKpAttachFileInfo*>(audio.get())->GetAttachFileCount(&count);
    EXPECT_EQ(count, 1);
    // Starts at -1, and the expected values 0, 50 and 0 each differ from what the variable held
    // before, so a getter that leaves it untouched is noticed.
    LONG volume = -1;
    read(element("KpMediaAudio", QStringLiteral("Volume=\"0\"")))->GetVolume(&volume);
    EXPECT_EQ(volume, 0);
    // Without a stored volume: half for a sound, full for a video.
    read(element("KpMediaAudio", {}))->GetVolume(&volume);
    EXPECT_EQ(volume, 50);
    read(element("KpMediaVideo", {}))->GetVolume(&volume);
    EXPECT_EQ(volume, 0);
    // A stored length answers before the player knows it.
    double length = 0;
    // Changed before read(), which makes the player. With the player's length at 0, the 12.5 can
    // come from the stored attribute alone.
    players.script->length = 0;
    read(element("KpMediaAudio", QStringLiteral("Lenth=\"12.5\"")))->GetLength(&length);
    EXPECT_EQ(length, 12.5);
}

TEST_F(VideoStorage, AVideoStoredWithItsFrameOpensWhenSelected) {
    QImage still(320, 240, QImage::Format_RGB32);
    still.fill(QColor(200, 20, 20));
    const QString frame = QDir(data).filePath(QStringLiteral("Temp/123.bmp"));
    // QImage::save doesn't create folders, so Temp has to exist first. BMP keeps colours exactly,
    // which allows the pixel comparison below.
    QDir().mkpath(QFileInfo(frame).absolutePath());
    ASSERT_TRUE(still.save(frame));
    kp::ComPtr<CKpItemVideo> video =
        read(QStringLiteral("<KpMediaVideo Bound=\"10,10,330,10,330,250,10,250,\" MultiMediaFile=\"%1|.\\123.bmp\" "
                            "CurrentPos=\"7.5\" Volume=\"-1500\"/>")
                 .arg(clip));
    EXPECT_EQ(video->FrameFilePath(), frame);
    EXPECT_EQ(video->SnapshotImage().pixelColor(5, 5), QColor(200, 20, 20));
    EXPECT_FALSE(video->HostWidget());
    EXPECT_FALSE(video->GraphOpen());
    // Written again before it was opened, it keeps its frame and position.
    const kp::xml::Element e = write(video.get());
    // The frame was read in the short form but is written with its full path. A different name
    // here would mean that a new frame had been made for a video that isn't open yet.
    EXPECT_EQ(attr(e, "MultiMediaFile"), clip + QStringLiteral("|") + frame);
    EXPECT_EQ(attr(e, "CurrentPos"), QStringLiteral("7.5"));
    EXPECT_EQ(attr(e, "Volume"), QStringLiteral("-1500"));
    ASSERT_EQ(video->put_StateType(StateSelect), S_OK);
    EXPECT_TRUE(video->GraphOpen());
    double position = 0;
    video->GetPosition(&position);
    EXPECT_EQ(position, 7.5);
    // The stored volume is in hundredths of a decibel: -1500 is -15 dB, a linear factor of 10 to
    // the power -0.75, about 0.178.
    EXPECT_NEAR(fake(video.get())->linearVolume(), std::pow(10.0, -1500 / 2000.0), 1e-9);
    EXPECT_EQ(video->Play(), S_OK);
    ASSERT_TRUE(video->HostWidget());
    EXPECT_TRUE(video->HostWidget()->isVisibleTo(canvas.widget));

    // Without a frame file the player is made at once and the item stays still.
    kp::ComPtr<CKpItemVideo> plain = read(element("KpMediaFile", QStringLiteral("CurrentPos=\"3\"")));
    QString type;
    static_cast<IKpPrimitiveItem*>(plain.get())->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMediaVideo"));
    EXPECT_TRUE(plain->GraphOpen());
    ASSERT_TRUE(plain->HostWidget());
    EXPECT_TRUE(plain->HostWidget()->isHidden());
    StateType state{};
    plain->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
    plain->GetPosition(&position);
    EXPECT_EQ(position, 3.0);
}

TEST_F(VideoStorage, MarkersAndMuteComeBackConsistent) {
    double start = 0, end = 0;
    // An end of 20 can't follow a start of 30. The start wins and the end goes back to -1, which
    // means no marker.
    kp::ComPtr<CKpItemVideo> crossed = read(element("KpMediaVideo", QStringLiteral("StartMarker=\"30\" EndMarker=\"20\"")));
    crossed->GetStartMarker(&start);
    crossed->GetEndMarker(&end);
    EXPECT_EQ(start, 30.0);
    EXPECT_EQ(end, -1.0);
    // A muted video keeps the volume it had before muting.
    kp::ComPtr<CKpItemVideo> muted =
        read(element("KpMediaVideo", QStringLiteral("Volume=\"-10000\" MuteVolume=\"-2000\" Mute=\"-1\"")));
    // Mute is stored as the number of a VARIANT_BOOL, where true is -1. The stored Volume of
    // -10000 is the silence in force, and MuteVolume holds the -2000 that unmuting brings back.
    VARIANT_BOOL mute = VARIANT_FALSE;
    muted->GetMute(&mute);
    EXPECT_EQ(mute, VARIANT_TRUE);
    muted->SetMute(VARIANT_FALSE);
    LONG volume = 0;
    muted->GetVolume(&volume);
    EXPECT_EQ(volume, -2000);
    // Not muted: the stored volume stands.
    kp::ComPtr<CKpItemVideo> loud = read(element("KpMediaVideo", QStringLiteral("Volume=\"-700\" Mute=\"0\"")));
    loud->GetVolume(&volume);
    EXPECT_EQ(volume, -700);
    const kp::xml::Element e = write(muted.get());
    EXPECT_EQ(attr(e, "MuteVolume"), QStringLiteral("-2000"));
    EXPECT_EQ(attr(e, "Mute"), QStringLiteral("0"));
}

TEST_F(VideoStorage, UnusableStoredValuesAreRefusedAndTheItemStillWorks) {
    struct Case {
        const char* attributes;
        double position, start, end;
        LONG volume;
    };
    // A refused value falls back without touching its neighbours: in the second case EndMarker NaN
    // gives -1 while StartMarker 2 stays. 1e400 is too large for a double and is refused too.
    // Volumes of 99999 and -99999 end at 0 and -10000, full and silent.
    const Case cases[] = {
        {"CurrentPos=\"nan\" StartMarker=\"inf\" EndMarker=\"-5\"", 0.0, -1.0, -1.0, 0},
        {"CurrentPos=\"-3\" StartMarker=\"2\" EndMarker=\"NaN\" Volume=\"x\"", 0.0, 2.0, -1.0, 0},
        {"CurrentPos=\"1e400\" Lenth=\"-inf\" Volume=\"99999\"", 0.0, -1.0, -1.0, 0},
        {"StartMarker=\"1\" EndMarker=\"4\" Volume=\"-99999\"", 0.0, 1.0, 4.0, -10000},
    };
    for (const Case& c : cases) {
        kp::ComPtr<CKpItemVideo> item = read(element("KpMediaVideo", QString::fromLatin1(c.attributes)));
        // The start values -9 and 7 are expected in no case, so a getter that writes nothing can't
        // pass.
        double position = -9, start = -9, end = -9;
        LONG volume = 7;
        item->GetPosition(&position);
        item->GetStartMarker(&start);
        item->GetEndMarker(&end);
        item->GetVolume(&volume);
        EXPECT_EQ(position, c.position) << c.attributes;
        EXPECT_EQ(start, c.start) << c.attributes;
        EXPECT_EQ(end, c.end) << c.attributes;
        EXPECT_EQ(volume, c.volume) << c.attributes;
        EXPECT_TRUE(item->MediaReady());
        EXPECT_EQ(item->put_StateType(StateSelect), S_OK);
    }
    // Paths that leave the item's folder are not used.
    kp::ComPtr<CKpItemVideo> escape = read(QStringLiteral(
        "<KpMediaVideo Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\".\\..\\..\\etc\\passwd|.\\..\\x.bmp\"/>"));
    EXPECT_FALSE(escape->MediaReady());
    EXPECT_FALSE(escape->FilePath().contains(QStringLiteral("passwd")));
    EXPECT_TRUE(escape->FrameFilePath().isEmpty());
    // A peer's names with ".." or "/" are refused.
    for (const char* name : {"..\\..\\etc\\passwd", "a/b.mp4", "/etc/passwd"}) {
        // arg() fills both places marked %1, so the name is tried as the media file and as the
        // original name.
        kp::ComPtr<CKpItemVideo> peer = read(
            QStringLiteral("<KpMediaVideo Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\"%1|%1\"/>").arg(QLatin1String(name)),
            loadNetworkInformation);
        EXPECT_EQ(peer->FilePath(), CKpItemVideo::DefaultMediaPath()) << name;
    }
    // A peer's bare name is found in the item's data folder.
    QDir().mkpath(data);
    // QFile::copy doesn't create the target folder, hence the mkpath before it.
    ASSERT_TRUE(QFile::copy(clip, QDir(data).filePath(QStringLiteral("sent.mp4"))));
    kp::ComPtr<CKpItemVideo> sent = read(
        QStringLiteral("<KpMediaVideo Bound=\"0,0,10,0,10,10,0,10,\" MultiMediaFile=\"sent.mp4|orig.mp4\"/>"),
        loadNetworkInformation);
    EXPECT_EQ(sent->FilePath(), QDir(data).filePath(QStringLiteral("sent.mp4")));
    LONG state = 0;
    sent->GetState(&state);
    EXPECT_EQ(state, 2);
    // The network form names the peer's copy and the original name.
    sent->SetAttachFilePath(0, QStringLiteral("Temp/"), QStringLiteral("net.mp4"));
    // The second part is sent.mp4, the name of the file the item has now, and not the orig.mp4
    // that came in with the XML.
    EXPECT_EQ(attr(write(sent.get(), saveNetworkInformation), "MultiMediaFile"), QStringLiteral("Temp/net.mp4|sent.mp4"));
}

} // namespace
