// Two presentations in one process joined by a loopback sink: what one
// publishes (files first, then the record) arrives at the other, in order,
// is performed there only when no pen is drawing, and bad records are
// refused without changing the document.
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/network/LoopbackSink.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cstring>
#include <gtest/gtest.h>

namespace {

// One board with its own document, data folder and fake modules. Its first slide is made in the
// constructor, before a sink is subscribed, so it is not sent to anyone; tests therefore compare
// slideIds().mid(1), the slides after it.
struct Peer : DocumentFixture {
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    QString folder;
    // The folder must end with "/", since file names relative to it are appended directly.
    Peer(const QString& dataFolder) : folder(dataFolder) {
        QDir().mkpath(folder);
        presentation->SetDataFolder(folder);
        presentation->SetModules(modules.get());
        presentation->SetCanvasWnd(7);
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    // Handing in a record only checks its lengths and queues it. The document changes when
    // ProcessNetCommands is called afterwards.
    HRESULT receive(const QByteArray& record) {
        return ip()->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()), LONG(record.size()), 0);
    }
    QList<uint64_t> slideIds() const {
        QList<uint64_t> ids;
        for (int i = 0; i < int(slides()->visible().size()); ++i) ids << slides()->GetSlideAt(i)->netId();
        return ids;
    }
};

// A sender and a receiver with their own data folders, the sender's sink
// carrying to the receiver.
struct Classroom {
    // Declared first because both peers build their folders from its path; for the same reason it
    // is destroyed last, after everything that uses those folders.
    kptest::TempRoot root;
    Peer teacher{root.path() + QStringLiteral("/teacher/")};
    Peer pupil{root.path() + QStringLiteral("/pupil/")};
    kp::ComPtr<kptest::LoopbackSink> sink = kptest::LoopbackSink::create();
    DWORD cookie = 0;
    Classroom() {
        // Both folders are set before the sink is subscribed, because the sink needs them to turn
        // the first announced file's place into one below the pupil's folder. Only the teacher has
        // a sink, so traffic runs one way.
        sink->senderFolder = teacher.folder;
        sink->peerFolder = pupil.folder;
        teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie);
    }
    ~Classroom() {
        // A sink still stalled would keep its caller waiting for up to five seconds, so it is let
        // go before the subscription ends and the peers are destroyed.
        sink->release();
        teacher.presentation->m_networkEvents.Unadvise(cookie);
    }
    // Hands every record that arrived to the pupil and performs them.
    void deliver() {
        // Taking the records empties the sink, so a later deliver() hands over only what came
        // since. All are queued first and then performed by one ProcessNetCommands.
        for (const QByteArray& record : sink->takeRecords()) EXPECT_EQ(pupil.receive(record), S_OK);
        EXPECT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
    }
    CKpNetworkPublisher& publisher() { return teacher.presentation->commandBuffer()->Publish().Publisher(); }
};

QByteArray record(const QString& xml, int32_t attachLength = 0) {
    // The attachment is filler of the wanted length. The temporary array lives until the end of
    // the whole expression, so its pointer is valid throughout BuildRecord.
    return kp::network::BuildRecord(xml, QByteArray(attachLength, 'a').constData(), attachLength);
}

// Overwrites one of the two lengths at the head of a record: offset 0 is the text's, offset 4 the
// attachment's. The call to data() detaches the array first, so copies sharing its bytes keep
// their values.
void writeInt(QByteArray& bytes, int offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

} // namespace

TEST(NetworkChannel, ASlidesPictureTravelsAheadOfItsRecordAndThePeerFindsItInItsOwnFolder) {
    Classroom room;
    const QString picture = room.root.file(QStringLiteral("board.png"));
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    ASSERT_EQ(room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, picture, nullptr), S_OK);
    ASSERT_TRUE(room.sink->waitForRecords(1));
    const QStringList events = room.sink->eventList();
    ASSERT_EQ(events.size(), 2) << events.join(QLatin1Char('|')).toStdString();
    // The file is announced first, under the sender's folder, "Temp/", "NET_", digits, ".png".
    const QRegularExpression place(QRegularExpression::escape(room.teacher.folder) +
                                   QStringLiteral("Temp/NET_(\\d+)\\.png$"));
    // Drops the five characters of "file:", leaving the remote place. The folder is escaped in the
    // pattern because a path may hold characters with a meaning there, and the captured digits are
    // used below to rebuild the name.
    const QRegularExpressionMatch match = place.match(events[0].mid(5));
    ASSERT_TRUE(events[0].startsWith(QLatin1String("file:")) && match.hasMatch()) << events[0].toStdString();
    EXPECT_EQ(events[1], QStringLiteral("record"));
    const QList<QByteArray> records = room.sink->takeRecords();
    kp::network::Record read;
    ASSERT_TRUE(kp::network::ReadRecord(reinterpret_cast<const uint8_t*>(records[0].constData()), records[0].size(), &read));
    int32_t xmlLength = 0;
    std::memcpy(&xmlLength, records[0].constData(), 4);
    // The length counts bytes of UTF-16 text, two for each QString unit: a text of 100 units is
    // announced as 200.
    EXPECT_EQ(xmlLength, read.xml.size() * 2);
    const QString newName = QStringLiteral("Temp/NET_%1.png").arg(match.captured(1));
    EXPECT_TRUE(read.xml.contains(QStringLiteral("UniqueFileName=\"%1\"").arg(newName))) << read.xml.toStdString();

    for (const QByteArray& r : records) ASSERT_EQ(room.pupil.receive(r), S_OK);
    ASSERT_EQ(room.pupil.presentation->ProcessNetCommands(), S_OK);
    ASSERT_EQ(room.pupil.slideIds().mid(1), room.teacher.slideIds().mid(1));
    QString backFile;
    room.pupil.slides()->activeSlide()->get_SlideBackFile(&backFile);
    // The record carries only the name relative to the data folder, and the pupil puts its own
    // folder in front. The colour check then shows that the picture itself arrived and can be
    // read.
    EXPECT_EQ(backFile, room.pupil.folder + newName);
    EXPECT_EQ(QImage(backFile).pixelColor(3, 3), QColor(Qt::darkGreen));
    // The sender's own command still names the original picture.
    EXPECT_TRUE(QFileInfo::exists(picture));
}

TEST(NetworkChannel, CommandsOfOnePeriodArriveInOrderAndUndoSendsNothing) {
    Classroom room;
    for (int i = 0; i < 3; ++i)
        room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000u + uint32_t(i), QString(), nullptr);
    // Waiting until the publisher is idle, rather than for a third record, lets the next line
    // check that exactly three were sent and not more.
    ASSERT_TRUE(room.publisher().WaitIdle(3000));
    ASSERT_EQ(room.sink->recordCount(), 3);
    room.deliver();
    const QList<uint64_t> sent = room.teacher.slideIds().mid(1);
    EXPECT_EQ(room.pupil.slideIds().mid(1), sent) << "the peer made the three slides in the order made";

    // Read after the three slides have gone out, so that anything sent by the undo or the redo
    // would show as a difference. The sink was emptied by deliver(), so a single new record would
    // also end the wait below early.
    const qsizetype before = room.publisher().Sent();
    ASSERT_EQ(room.teacher.ip()->UndoCommand(), S_OK);
    ASSERT_EQ(room.teacher.ip()->RedoCommand(), S_OK);
    // Three timer periods pass: nothing more is sent.
    EXPECT_FALSE(room.sink->waitForRecords(1, 350));
    EXPECT_EQ(room.publisher().Sent(), before);
    // Received commands are not published again by the peer.
    EXPECT_EQ(room.pupil.presentation->commandBuffer()->Publish().Published(), 0);
}

TEST(NetworkChannel, ASlideMovedOnOneBoardMovesTheSameOnTheOtherAndAnUndoRecordTakesItBack) {
    Classroom room;
    room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    ASSERT_TRUE(room.sink->waitForRecords(1));
    room.deliver();
    // The pointer stays good for the whole test, since the records that follow move this slide and
    // neither add nor remove one.
    CKpSlide* theirs = room.pupil.slides()->activeSlide();
    ASSERT_EQ(theirs->netId(), room.teacher.slides()->activeSlide()->netId());
    const QTransform before = theirs->slideMatrix();
    ASSERT_EQ(room.teacher.slides()->TranslateActiveSlide({30.0f, -12.0f}), S_OK);
    ASSERT_TRUE(room.sink->waitForRecords(1));
    const QList<QByteArray> records = room.sink->takeRecords();
    ASSERT_EQ(records.size(), 1);
    ASSERT_EQ(room.pupil.receive(records[0]), S_OK);
    ASSERT_EQ(room.pupil.presentation->ProcessNetCommands(), S_OK);
    // The move is applied after the slide's existing matrix, hence the order of the product. From
    // an identity matrix the result would be a plain shift of 30 and -12.
    EXPECT_EQ(theirs->slideMatrix(), before * QTransform::fromTranslate(30, -12));
    EXPECT_EQ(theirs->slideMatrix(), room.teacher.slides()->activeSlide()->slideMatrix());
    // The same record as an undo record (ExecuteType 3) takes the move back.
    kp::network::Record read;
    ASSERT_TRUE(kp::network::ReadRecord(reinterpret_cast<const uint8_t*>(records[0].constData()), records[0].size(), &read));
    QString undoText = read.xml;
    // Only the attribute is added and the distances stay as sent, so the pupil has to work out the
    // opposite move from the same numbers. The record is then rebuilt through record(), because
    // the longer text needs a new length.
    undoText.replace(QStringLiteral("<Slide_Translate "), QStringLiteral("<Slide_Translate ExecuteType=\"3\" "));
    ASSERT_EQ(room.pupil.receive(record(undoText)), S_OK);
    ASSERT_EQ(room.pupil.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(theirs->slideMatrix(), before);
    // A move the sender had on screen already (ExecuteType 1) is performed by the peer.
    QString shownText = read.xml;
    // Made from the text as first received, not from undoText, so ExecuteType occurs once. The
    // undo has put the slide back, so one more move ends at 30 and -12 and not at twice that.
    shownText.replace(QStringLiteral("<Slide_Translate "), QStringLiteral("<Slide_Translate ExecuteType=\"1\" "));
    ASSERT_EQ(room.pupil.receive(record(shownText)), S_OK);
    ASSERT_EQ(room.pupil.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(theirs->slideMatrix(), before * QTransform::fromTranslate(30, -12));
}

TEST(NetworkChannel, AReceivedCommandWaitsWhileAPenIsDrawing) {
    Classroom room;
    room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    ASSERT_TRUE(room.sink->waitForRecords(1));
    for (const QByteArray& r : room.sink->takeRecords()) ASSERT_EQ(room.pupil.receive(r), S_OK);
    room.pupil.modules->writing = true;
    // The refusal leaves the command in the queue: after pen up the same call performs it without
    // the record being received again.
    EXPECT_EQ(room.pupil.presentation->ProcessNetCommands(), E_FAIL);
    EXPECT_EQ(room.pupil.slideIds().size(), 1);
    room.pupil.modules->writing = false; // pen up
    EXPECT_EQ(room.pupil.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(room.pupil.slideIds().size(), 2);
}

TEST(NetworkChannel, AStalledSinkNeverHoldsUpTheEditorAndLaterRecordsKeepTheirOrder) {
    Classroom room;
    room.sink->stall = true;
    room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // The sink stores and counts a record before it stalls, so this returns while the publisher's
    // call is still held inside the sink.
    ASSERT_TRUE(room.sink->waitForRecords(1));
    // The sink now sits in its first record; editing goes on.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    EXPECT_EQ(room.sink->recordCount(), 1);
    // The record the sink is sitting in still counts as pending: that one and the four added since
    // make five.
    EXPECT_EQ(room.publisher().Pending(), 5);
    room.sink->release();
    ASSERT_TRUE(room.publisher().WaitIdle(3000));
    room.deliver();
    EXPECT_EQ(room.pupil.slideIds().mid(1), room.teacher.slideIds().mid(1));
}

TEST(NetworkChannel, BadRecordsAreRefusedAndTheDocumentStaysAsItWas) {
    kptest::TempRoot root;
    Peer pupil(root.path() + QStringLiteral("/pupil/"));
    // A file outside the data folder, which a peer's name must never reach.
    const QString outside = root.file(QStringLiteral("secret.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(outside);
    QDir().mkpath(pupil.folder + QStringLiteral("Temp"));
    QFile::copy(outside, pupil.folder + QStringLiteral("Temp/ok.png"));
    // Each arg() fills the lowest marker left, so the calls must come in the order name, slide id,
    // file. The good record asks for slide 501 with Temp/ok.png as its background.
    const QString create = QStringLiteral("<Slide_Create Name=\"%1\" IDs=\"%2,0,\" SlideType=\"Normal\" UniqueFileName=\"%3\"/>");
    const QByteArray good = record(create.arg("Slide_Create").arg(501).arg("Temp/ok.png"));

    // Records can fail in two places. Wrong lengths are refused on entry with E_INVALIDARG; a
    // record with sound lengths but an unusable text is accepted on entry and dropped when
    // processed. In backFile, null means no new slide, while an empty string means a slide made
    // without a background.
    struct Case {
        const char* what;
        QByteArray bytes;
        LONG size;             // -1: the bytes' own length
        HRESULT entry;         // AddCommandString's answer
        int slidesAfter;       // visible slides after processing
        const char* backFile;  // the new slide's background, relative to the folder; null: no new slide
    };
    QByteArray negativeX = good, negativeA = good, oddX = good, longX = good, longA = good;
    writeInt(negativeX, 0, -2);
    writeInt(negativeA, 4, -1);
    writeInt(oddX, 0, 7);
    // The text is said to be as long as the whole record, but the two lengths take the first 8
    // bytes, so it would end at least 8 bytes past the end.
    writeInt(longX, 0, good.size());
    // A positive number that fits its field, so only a comparison with the bytes actually present
    // can refuse it.
    writeInt(longA, 4, 1 << 30);
    // The good record comes first and shows that the template works, so a later refusal is due to
    // the one thing changed. The climbing name leads from pupil/Temp up two folders to where
    // secret.png was saved, so following it would find a real file.
    const Case cases[] = {
        {"the good record", good, -1, S_OK, 2, "Temp/ok.png"},
        {"negative text length", negativeX, -1, E_INVALIDARG, 1, nullptr},
        {"negative attached length", negativeA, -1, E_INVALIDARG, 1, nullptr},
        {"odd text length", oddX, -1, E_INVALIDARG, 1, nullptr},
        {"text beyond the bytes", longX, -1, E_INVALIDARG, 1, nullptr},
        {"attachment beyond the bytes", longA, -1, E_INVALIDARG, 1, nullptr},
        {"size shorter than the record", good, LONG(good.size() - 1), E_INVALIDARG, 1, nullptr},
        {"no room for the lengths", good.left(6), -1, E_INVALIDARG, 1, nullptr},
        {"two names in one", record(create.arg("Slide_Create;Item_Create").arg(502).arg("")), -1, S_OK, 1, nullptr},
        {"a name and a separator", record(create.arg("Slide_Create;").arg(503).arg("")), -1, S_OK, 1, nullptr},
        {"a name in other letters", record(create.arg("slide_create").arg(504).arg("")), -1, S_OK, 1, nullptr},
        {"an unknown name", record(create.arg("Slide_Explode").arg(505).arg("")), -1, S_OK, 1, nullptr},
        {"text that is no XML", record(QStringLiteral("<Slide_Create Name=")), -1, S_OK, 1, nullptr},
        {"a climbing file name", record(create.arg("Slide_Create").arg(506).arg("Temp/../../secret.png")), -1, S_OK, 2, ""},
        {"an absolute file name", record(create.arg("Slide_Create").arg(507).arg(outside)), -1, S_OK, 2, ""},
        {"a drive-letter file name", record(create.arg("Slide_Create").arg(508).arg("C:\\\\secret.png")), -1, S_OK, 2, ""},
    };
    for (const Case& c : cases) {
        // A new document for each case, so a slide made by one does not count in the next. The
        // folder is shared, which keeps Temp/ok.png in place.
        Peer doc(root.path() + QStringLiteral("/pupil/"));
        const LONG size = c.size < 0 ? LONG(c.bytes.size()) : c.size;
        EXPECT_EQ(doc.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size, 0), c.entry)
            << c.what;
        EXPECT_EQ(doc.presentation->ProcessNetCommands(), S_OK) << c.what;
        EXPECT_EQ(int(doc.slides()->visible().size()), c.slidesAfter) << c.what;
        // Without a new slide the active one is the peer's own first slide, whose background says
        // nothing about the record.
        if (!c.backFile) continue;
        QString backFile;
        doc.slides()->activeSlide()->get_SlideBackFile(&backFile);
        EXPECT_EQ(backFile, *c.backFile ? doc.folder + QString::fromLatin1(c.backFile) : QString()) << c.what;
    }
    // A slide NetID the peer holds already: the repeat changes nothing.
    ASSERT_EQ(pupil.receive(good), S_OK);
    // The repeat is accepted on entry like the first and dropped only when processed, leaving the
    // peer's own slide and a single 501.
    ASSERT_EQ(pupil.receive(good), S_OK);
    ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(pupil.slideIds(), (QList<uint64_t>{pupil.slideIds()[0], 501}));
}

// A pupil whose board joins after the lesson began: the first command it is
// sent brings every one before it, so its lesson holds the teacher's slides
// in the teacher's order; the pupil who was there all along gets each once.
TEST(NetworkChannel, APupilJoiningLateIsSentTheWholeLessonFirst) {
    Classroom room;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000u + uint32_t(i), QString(), nullptr), S_OK);
    ASSERT_TRUE(room.publisher().WaitIdle(3000));
    // The first pupil is brought up to date and its sink emptied before the late one joins, so its
    // next deliver() should hold the fourth slide alone.
    room.deliver();

    Peer late{room.root.path() + QStringLiteral("/late/")};
    kp::ComPtr<kptest::LoopbackSink> lateSink = kptest::LoopbackSink::create();
    lateSink->senderFolder = room.teacher.folder;
    lateSink->peerFolder = late.folder;
    DWORD lateCookie = 0;
    // The late sink gets the same sender folder but a target folder of its own. The backlog comes
    // with the next published command, which is why a fourth slide is added right after.
    ASSERT_EQ(room.teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(lateSink.get()), &lateCookie), S_OK);
    ASSERT_EQ(room.teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF0000FFu, QString(), nullptr), S_OK);
    ASSERT_TRUE(room.publisher().WaitIdle(3000));
    // Four records: the three made before it joined and the one that set off the catching up.
    ASSERT_TRUE(lateSink->waitForRecords(4));
    for (const QByteArray& record : lateSink->takeRecords()) EXPECT_EQ(late.receive(record), S_OK);
    EXPECT_EQ(late.presentation->ProcessNetCommands(), S_OK);
    room.deliver();

    const QList<uint64_t> teachers = room.teacher.slideIds().mid(1);
    ASSERT_EQ(teachers.size(), 4);
    EXPECT_EQ(late.slideIds().mid(1), teachers) << "the late pupil's lesson differs from the teacher's";
    EXPECT_EQ(room.pupil.slideIds().mid(1), teachers) << "the first pupil got a command twice or missed one";
    // The classroom's destructor gives up only its own cookie, so this second subscription is
    // ended here.
    room.teacher.presentation->m_networkEvents.Unadvise(lateCookie);
}
