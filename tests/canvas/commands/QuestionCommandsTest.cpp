// Putting a question item on a new slide or on the current slide: the
// question and its child items, the slide list's active slide through undo
// and redo, the records (file and peer) and playback.
#include "canvas/commands/KpCommandInsertQuestion2NewSlide.h"
#include "canvas/commands/KpInsertQuestion2CurrentSlide.h"
#include "tests/canvas/commands/ItemCommandKit.h"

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

} // namespace
