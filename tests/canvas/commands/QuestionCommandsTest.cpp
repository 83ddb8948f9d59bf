// Putting a question item on a new slide or on the current slide: the
// question and its child items, the slide list's active slide through undo
// and redo, the records (file and peer) and playback.
#include "canvas/commands/KpCommandInsertQuestion2NewSlide.h"
#include "canvas/commands/KpInsertQuestion2CurrentSlide.h"
#include "canvas/window/ThumbnailBoard.h"
#include "tests/canvas/commands/ItemCommandKit.h"
#include "tests/canvas/network/LoopbackSink.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QRegularExpression>

namespace {

using namespace kptest;

// A question with two child items of its own (not yet on any slide).
kp::ComPtr<QuestionProbe> makeQuestion(Board& f) {
    kp::ComPtr<QuestionProbe> q = QuestionProbe::create();
    for (int i = 0; i < 2; ++i) {
        kp::ComPtr<IKpPrimitiveItem> child;
        f.presentation->CreateItemByName(QStringLiteral("KpProbeItem"), child.put());
        child->Initialization(0, 30.0f * float(i + 1), 20, 10);
        child->put_NetID(9000 + uint64_t(i) + uint64_t(f.slides()->owned().size()) * 10);
        q->children.push_back(child);
    }
    return q;
}
IKpPrimitiveItem* asItem(QuestionProbe* q) { return static_cast<IKpPrimitiveItem*>(q); }

HRESULT submit(Board& f, const char* name, IKpPrimitiveItem* question, QVariantList values) {
    KpCommandArguments arguments{.objects = {question}, .values = std::move(values)};
    return CKpCommandsBuffer::SubmitCommand(f.ip(), QString::fromLatin1(name), arguments);
}

bool childrenShown(CKpSlide* slide, QuestionProbe* q) {
    for (const auto& c : q->children)
        if (!slide->itemList()->FindItemByNetID(List::Shown, netIdOf(c.get()))) return false;
    return true;
}

TEST(InsertQuestion, OnANewSlideAtIndexTwoWithUndoAndRedo) {
    Board f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    f.slides()->SetActiveIndex(1);
    f.slides()->SetActiveSlide(f.slides()->visible()[1]);
    ASSERT_EQ(f.slides()->activeIndex(), 1);
    CKpSlide* second = f.slide();
    kp::ComPtr<QuestionProbe> q = makeQuestion(f);
    ASSERT_EQ(submit(f, "InsertQuestion_NewSlide", asItem(q.get()), {2, 1}), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 4u);
    EXPECT_EQ(f.slides()->activeIndex(), 2);
    CKpSlide* made = f.slide();
    ASSERT_NE(made, second);
    EXPECT_EQ(f.slides()->visible()[2], made);
    IKpCommand* command = f.last();
    EXPECT_EQ(idsOf(command), (KpNetIDList{made->netId(), second->netId(), netIdOf(asItem(q.get()))}));
    EXPECT_TRUE(childrenShown(made, q.get()));
    ASSERT_EQ(made->itemList()->GetItemCount(List::Shown), 3);

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.slides()->visible().size(), 3u);
    EXPECT_EQ(f.slide(), second);
    EXPECT_EQ(made->itemList()->GetItemCount(List::Shown), 0) << "the question and its children hidden";
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.slides()->visible()[2], made);
    EXPECT_EQ(f.slide(), made);
    ASSERT_EQ(made->itemList()->GetItemCount(List::Shown), 3);
    EXPECT_EQ(made->itemList()->items(List::Shown)[0], asItem(q.get())) << "back at its former place";

    // The network record carries the new slide's look; a peer does nothing
    // with it; the file record reads back with the same ids.
    QString network;
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &network);
    EXPECT_FALSE(network.contains(QLatin1String("SlideBackColor"))) << "white is the default";
    Board peer, reader;
    const size_t peerSlides = peer.slides()->visible().size();
    ASSERT_EQ(peer.receive(published(command)), S_OK);
    EXPECT_EQ(peer.slides()->visible().size(), peerSlides);
    IKpCommand* loaded = throughFile(f, reader, command);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(idsOf(loaded), idsOf(command));
}

TEST(InsertQuestion, UndoOfTheOnlySlideLeavesNoneActive) {
    Board f;
    ASSERT_EQ(f.presentation->slides()->visible().size(), 1u);
    f.presentation->slides()->RemoveVisibleAt(0);
    f.slides()->SetActiveIndex(-1);
    f.presentation->slides()->SetActiveSlide(nullptr);
    kp::ComPtr<QuestionProbe> q = makeQuestion(f);
    ASSERT_EQ(submit(f, "InsertQuestion_NewSlide", asItem(q.get()), {0, 1}), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 1u);
    EXPECT_EQ(idsOf(f.last())[1], 0u) << "no slide was active before";
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_TRUE(f.slides()->visible().empty());
    EXPECT_EQ(f.slides()->activeIndex(), -1);
    EXPECT_EQ(f.slides()->activeSlide(), nullptr);
}

TEST(InsertQuestion, OnTheCurrentSlideReplacesOnlyTheFirstQuestion) {
    struct Case {
        const char* what;
        int questionsBefore;
        qsizetype ids;
    } cases[] = {{"a slide without a question", 0, 2}, {"a slide with two questions", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board f;
        auto plain = f.addProbe(200, 200);
        std::vector<kp::ComPtr<QuestionProbe>> old;
        for (int i = 0; i < c.questionsBefore; ++i) {
            old.push_back(makeQuestion(f));
            for (auto& child : old.back()->children) child->put_NetID(netIdOf(child.get()) + 100 * uint64_t(i));
            f.list()->AddPrimitiveItem(-1, asItem(old.back().get()), 0);
            old.back()->AttachChildrenToSlide(static_cast<IKpSlide*>(f.slide()));
        }
        const uint64_t first = c.questionsBefore ? netIdOf(asItem(old[0].get())) : 0;
        const uint64_t second = c.questionsBefore ? netIdOf(asItem(old[1].get())) : 0;
        kp::ComPtr<QuestionProbe> q = makeQuestion(f);
        for (auto& child : q->children) child->put_NetID(netIdOf(child.get()) + 1000);
        ASSERT_EQ(submit(f, "InsertQuestion_CurrentSlide", asItem(q.get()), {1}), S_OK);
        const KpNetIDList ids = idsOf(f.last());
        ASSERT_EQ(ids.size(), c.ids);
        EXPECT_EQ(ids.back(), netIdOf(asItem(q.get())));
        EXPECT_TRUE(childrenShown(f.slide(), q.get()));
        if (c.questionsBefore) {
            EXPECT_EQ(ids[1], first);
            EXPECT_FALSE(f.list()->FindItemByNetID(List::Shown, first));
            EXPECT_FALSE(childrenShown(f.slide(), old[0].get()));
            EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, second)) << "later questions stay";
            EXPECT_TRUE(childrenShown(f.slide(), old[1].get()));
        }
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        EXPECT_FALSE(f.list()->FindItemByNetID(List::Shown, ids.back()));
        EXPECT_FALSE(childrenShown(f.slide(), q.get()));
        if (c.questionsBefore) {
            EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, first));
            EXPECT_TRUE(childrenShown(f.slide(), old[0].get()));
        }
        ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
        EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, ids.back()));
        EXPECT_TRUE(childrenShown(f.slide(), q.get()));
        if (c.questionsBefore) EXPECT_FALSE(f.list()->FindItemByNetID(List::Shown, first));
        EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, netIdOf(plain.get())));

        // The record holds the common attributes only; a peer does nothing.
        QString text = published(f.last());
        EXPECT_EQ(text.count(QLatin1Char('=')), text.count(QLatin1String("=\""))) << text.toStdString();
        Board peer;
        peer.slide()->SetNetID(f.slide()->netId());
        ASSERT_EQ(peer.receive(text), S_OK);
        EXPECT_TRUE(peer.shown().empty());
    }
}

TEST(InsertQuestion, RefusesAMissingQuestionAndAnAnnotationTypeMakesATransparentSlide) {
    Board f;
    EXPECT_EQ(submit(f, "InsertQuestion_NewSlide", nullptr, {1, 1}), E_INVALIDARG);
    EXPECT_EQ(submit(f, "InsertQuestion_CurrentSlide", nullptr, {1}), E_INVALIDARG);
    kp::ComPtr<IKpCommand> made;
    f.presentation->CreateCommandByName(QStringLiteral("InsertQuestion_NewSlide"), made.put());
    auto* command = static_cast<CKpCommandInsertQuestion2NewSlide*>(made.get());
    kp::ComPtr<QuestionProbe> q = makeQuestion(f);
    ASSERT_EQ(command->SetParameters(asItem(q.get()), 1, 1), S_OK);
    command->m_slideType = QStringLiteral("OfficePluginAnnotation");
    ASSERT_EQ(f.ip()->AddCommand(made.get()), S_OK);
    QString type;
    static_cast<IKpSlide*>(f.slide())->get_SlideType(&type);
    EXPECT_EQ(type, QStringLiteral("Transparent"));
    EXPECT_EQ(command->m_slideType, QStringLiteral("Transparent"));
}

TEST(InsertQuestion, ThumbnailBoardsHearOfTheNewSlideAndOfChangesOnTheCurrentSlide) {
    Board f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    ThumbnailNotices notices(f.presentation.get());
    kp::ComPtr<QuestionProbe> q = makeQuestion(f);
    ASSERT_EQ(submit(f, "InsertQuestion_NewSlide", asItem(q.get()), {2, 1}), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"Refresh:-1"});
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"Refresh:-1"});
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"Refresh:-1"});
    ASSERT_EQ(f.slides()->activeIndex(), 2);

    // On the current slide (index 2), replacing the question just made.
    kp::ComPtr<QuestionProbe> next = makeQuestion(f);
    for (auto& child : next->children) child->put_NetID(netIdOf(child.get()) + 500);
    ASSERT_EQ(submit(f, "InsertQuestion_CurrentSlide", asItem(next.get()), {1}), S_OK);
    ASSERT_EQ(idsOf(f.last()).size(), 3);
    notices.take();
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:2"});
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:2"});

    // A real board lays itself out again for the slide that came and went.
    kptest::ensureWidgetApp();
    CThumbnailBoard board;
    board.resize(200, 900);
    board.setPresentation(f.presentation.get());
    ASSERT_EQ(board.layout().count, 3);
    // Every step back to before the new slide and forth again (the
    // question's children came as item creations of their own): the board
    // shows as many slides as the list.
    const auto& undoList = f.presentation->commandBuffer()->Local().UndoList();
    int steps = 0;
    for (QString name; steps < undoList.Count() && name != QLatin1String("InsertQuestion_NewSlide"); ++steps)
        undoList.At(undoList.Count() - 1 - steps)->get_Name(&name);
    for (int i = 0; i < steps; ++i) {
        ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
        ASSERT_EQ(board.layout().count, int(f.slides()->visible().size())) << "undo " << i;
    }
    ASSERT_LT(board.layout().count, 3);
    for (int i = 0; i < steps; ++i) {
        ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
        ASSERT_EQ(board.layout().count, int(f.slides()->visible().size())) << "redo " << i;
    }
    ASSERT_EQ(board.layout().count, 3);
    board.setPresentation(nullptr);
    notices.take();
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:2"}) << "the other listener still hears";
}

// The picture the question commands carry reaches the peer's data folder
// ahead of the record (two presentations joined by a loopback sink); the
// peer changes nothing in its document.
TEST(InsertQuestion, TheSlidesPictureTravelsAheadOfTheRecordIntoThePeersFolder) {
    struct Case {
        const char* name;
        bool newSlide;
    } cases[] = {{"InsertQuestion_NewSlide", true}, {"InsertQuestion_CurrentSlide", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board teacher, pupil;
        kp::ComPtr<LoopbackSink> sink = LoopbackSink::create();
        sink->senderFolder = teacher.root.path() + QLatin1Char('/');
        sink->peerFolder = pupil.root.path() + QLatin1Char('/');
        DWORD cookie = 0;
        ASSERT_EQ(teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
        const QString picture = teacher.root.file(QStringLiteral("board.png"));
        QImage image(12, 6, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));

        kp::ComPtr<QuestionProbe> q = makeQuestion(teacher);
        kp::ComPtr<IKpCommand> made;
        teacher.presentation->CreateCommandByName(QString::fromLatin1(c.name), made.put());
        ASSERT_TRUE(made);
        if (c.newSlide) {
            auto* command = static_cast<CKpCommandInsertQuestion2NewSlide*>(made.get());
            ASSERT_EQ(command->SetParameters(asItem(q.get()), 1, 1), S_OK);
            command->m_bstrFileName = picture;
        } else {
            teacher.slide()->SetBackgroundFile(picture);
            ASSERT_EQ(static_cast<CKpInsertQuestion2CurrentSlide*>(made.get())->SetParameters(asItem(q.get()), 1), S_OK);
        }
        const size_t pupilSlides = pupil.slides()->visible().size();
        ASSERT_EQ(teacher.ip()->AddCommand(made.get()), S_OK);
        QString backFile;
        static_cast<IKpSlide*>(teacher.slide())->get_SlideBackFile(&backFile);
        EXPECT_EQ(backFile, picture);
        kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(made.get());
        ASSERT_TRUE(files);
        int32_t count = 0;
        files->GetAttachFileCount(&count);
        EXPECT_EQ(count, 1);

        ASSERT_TRUE(teacher.presentation->commandBuffer()->Publish().Publisher().WaitIdle(3000));
        // The question's children came as item creations of their own,
        // published before it; the picture goes just ahead of the question's record.
        const QStringList events = sink->eventList();
        const QStringList sent = events.filter(QRegularExpression(QStringLiteral("^file:")));
        ASSERT_EQ(sent.size(), 1) << events.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(events.indexOf(sent[0]), events.size() - 2) << events.join(QLatin1Char('|')).toStdString();
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(QStringLiteral("file:") + sink->senderFolder) +
                               QStringLiteral("(Temp/\\d+\\.png)$"))
                .match(sent[0]);
        ASSERT_TRUE(match.hasMatch()) << sent[0].toStdString();
        const QString arrived = pupil.root.file(match.captured(1));
        EXPECT_EQ(QImage(arrived).pixelColor(2, 2), QColor(Qt::darkCyan)) << "the picture is in the peer's folder";

        const QList<QByteArray> records = sink->takeRecords();
        ASSERT_EQ(records.size(), events.count(QStringLiteral("record")));
        kp::network::Record read;
        ASSERT_TRUE(kp::network::ReadRecord(reinterpret_cast<const uint8_t*>(records.back().constData()),
                                            records.back().size(), &read));
        EXPECT_TRUE(read.xml.startsWith(QStringLiteral("<") + QString::fromLatin1(c.name))) << read.xml.toStdString();
        if (c.newSlide) {
            EXPECT_TRUE(read.xml.contains(QStringLiteral("UniqueFileName=\"%1\"").arg(match.captured(1))))
                << read.xml.toStdString();
            EXPECT_TRUE(read.xml.contains(QLatin1String("AttchFileCount=\"1\"")));
        } else {
            EXPECT_FALSE(read.xml.contains(QLatin1String("FileName"))) << "the common attributes only";
            EXPECT_EQ(static_cast<CKpInsertQuestion2CurrentSlide*>(made.get())->receivedFileName(), QString())
                << "the sender's own command is not renamed, only its published copy";
        }
        ASSERT_EQ(pupil.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(records.back().constData()),
                                               LONG(records.back().size()), 0),
                  S_OK);
        ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
        EXPECT_EQ(pupil.slides()->visible().size(), pupilSlides);
        EXPECT_TRUE(pupil.shown().empty());
        sink->release();
        teacher.presentation->m_networkEvents.Unadvise(cookie);
    }
}

} // namespace
