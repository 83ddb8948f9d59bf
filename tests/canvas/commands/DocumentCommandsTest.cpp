// The slide and group commands of the command core on the real document
// model: a presentation with its slide list, slides and item lists.
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandSlideChange.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/support/KpEventSink.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/TempRoot.h"
#include "tests/support/KpItemIds.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using List = CKpPrimitiveItems::List;

// The name and C must belong together. The cast is not checked at run time, so a wrong pair
// compiles and then reads the object as the wrong class.
template <class C>
kp::ComPtr<C> make(DocumentFixture& f, const char* name) {
    kp::ComPtr<IKpCommand> command;
    EXPECT_EQ(f.presentation->CreateCommandByName(QString::fromLatin1(name), command.put()), S_OK) << name;
    return kp::ComPtr<C>(static_cast<C*>(command.get()));
}

// Adds the slide through a command, not directly on the list, so that it can be undone. The
// command is returned because its m_ids tell the tests which slide was made.
kp::ComPtr<CKpCommandSlideCreate> addSlide(DocumentFixture& f, LONG index, const QString& type = "Normal") {
    auto command = make<CKpCommandSlideCreate>(f, "Slide_Create");
    command->Init(index, type, 0xFFFFFFFFu, QString(), QString());
    EXPECT_EQ(f.ip()->AddCommand(command.get()), S_OK);
    return command;
}

// A received command: read from its network text, marked as received, added.
void receive(DocumentFixture& f, const char* name, const QString& text) {
    // This function returns void because the ASSERT macros leave it with a plain return.
    kp::ComPtr<IKpCommand> command;
    ASSERT_EQ(f.presentation->CreateCommandByName(QString::fromLatin1(name), command.put()), S_OK);
    // Both flags are needed: the base one reads the common attributes such as IDs, the network one
    // those written only for peers, such as SlideType.
    ASSERT_EQ(command->FromString(text, loadBaseInformation | loadNetworkInformation), S_OK);
    // Has to be set before AddCommand, which uses it to run the network form of the command and to
    // keep it from being published again.
    command->put_NetCommand(-1);
    ASSERT_EQ(f.ip()->AddCommand(command.get()), S_OK);
}

using kptest::netIdOf;

// The first ID is the new slide, the second the slide that was active before it, 0 if there was
// none. Undo takes the slide out of the visible list but keeps it in the pool, so redo brings back
// the same NetID instead of making another slide.
TEST(SlideCreate, OnAnEmptyPresentationUndoAndRedo) {
    DocumentFixture f;
    auto command = addSlide(f, 0);
    ASSERT_EQ(command->m_ids.size(), 2);
    EXPECT_EQ(command->m_ids[1], 0u);  // no slide was active before
    EXPECT_EQ(f.slides()->activeSlide()->netId(), command->m_ids[0]);
    f.ip()->UndoCommand();
    EXPECT_TRUE(f.slides()->visible().empty());
    EXPECT_EQ(f.slides()->activeIndex(), -1);
    EXPECT_EQ(f.slides()->activeSlide(), nullptr);
    EXPECT_EQ(f.slides()->owned().size(), 1u);  // kept in the pool
    f.ip()->RedoCommand();
    ASSERT_EQ(f.slides()->visible().size(), 1u);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    EXPECT_EQ(f.slides()->GetSlideAt(0)->netId(), command->m_ids[0]);
}

TEST(SlideCreate, UndoAtTheFrontRedoesAtTheFront) {
    DocumentFixture f;
    addSlide(f, 0);
    addSlide(f, 1);
    auto front = addSlide(f, 0);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    f.ip()->UndoCommand();
    // Undo notes that the slide stood first. Redo must then put it back at index 0, not behind the
    // slide that is active by then.
    EXPECT_TRUE(front->removedAtFront());
    EXPECT_EQ(f.slides()->visible().size(), 2u);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    f.ip()->RedoCommand();
    EXPECT_EQ(f.slides()->GetSlideAt(0)->netId(), front->m_ids[0]);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
}

// A connected network sink: commands are then published to peers.
class NetworkSink : public kptest::EventSink<NetworkSink, _IPresentationNetworkEvents> {
public:
    // Events are accepted and dropped; being connected is all that is asked of this sink.
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override { return S_OK; }
};

TEST(SlideCreate, TypesXmlAndPublishing) {
    struct Case {
        const char* type;
        // OfficePluginAnnotation is turned into Transparent, in the slide as well as in the
        // command. It is the changed type that keeps the command from being published.
        const char* storedType;  // the slide's and the record's type afterwards
        bool published;
    } cases[] = {{"Normal", "Normal", true},
                 {"Transparent", "Transparent", false},
                 {"OfficePluginAnnotation", "Transparent", false},
                 {"Screen", "Screen", true}};
    for (const Case& c : cases) {
        DocumentFixture f;
        kp::ComPtr<NetworkSink> net = NetworkSink::create();
        DWORD cookie = 0;
        // Connected before the slide is added, because the buffer decides on publishing while it
        // adds the command.
        ASSERT_EQ(f.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(net.get()), &cookie), S_OK);
        auto command = addSlide(f, 0, QString::fromLatin1(c.type));
        EXPECT_EQ(command->slideType(), QString::fromLatin1(c.storedType)) << c.type;
        EXPECT_EQ(f.slides()->activeSlide()->type(), QString::fromLatin1(c.storedType)) << c.type;
        EXPECT_EQ(f.presentation->commandBuffer()->Publish().Published(), c.published ? 1 : 0) << c.type;
        // The same command is written twice to show which attributes belong to the network form
        // only.
        QString plain, network;
        command->ToString(saveBaseInformation, &plain);
        command->ToString(saveBaseInformation | saveNetworkInformation, &network);
        EXPECT_FALSE(plain.contains("SlideType")) << c.type;
        EXPECT_TRUE(network.contains(QStringLiteral("SlideType=\"%1\"").arg(c.storedType))) << c.type;
        EXPECT_FALSE(network.contains("SlideBackColor")) << "the default colour is left out";
        f.presentation->m_networkEvents.Unadvise(cookie);
    }
    // A colour other than the default is written and read back.
    DocumentFixture f;
    auto command = make<CKpCommandSlideCreate>(f, "Slide_Create");
    // Here the last text is given: it appears in the XML as BGFlash. The colour has an alpha of
    // 0x80, so the comparison below also covers the highest byte.
    command->Init(0, "Normal", 0x80102030u, QString(), QStringLiteral("movie.swf"));
    QString text;
    command->ToString(saveBaseInformation | saveNetworkInformation, &text);
    auto back = make<CKpCommandSlideCreate>(f, "Slide_Create");
    ASSERT_EQ(back->FromString(text, loadBaseInformation | loadNetworkInformation), S_OK);
    EXPECT_EQ(back->slideBackColor(), 0x80102030u);
    EXPECT_TRUE(text.contains("BGFlash=\"movie.swf\""));
}

TEST(SlideCreate, ReceivedSlidesAndTheirPictures) {
    kptest::TempRoot root;
    QFile picture(root.file("Temp/NET_1.png"));
    ASSERT_TRUE(QDir(root.path()).mkpath("Temp"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    // Closed before the slides are received, so the bytes are written out and the file can be
    // opened by others.
    picture.close();
    struct Case {
        // Both kinds of slash are accepted as separators. A name that leads to no picture below
        // the data folder costs only the picture: the slide is still made, with an empty back
        // file.
        const char* unique;  // the name the sender gave the picture below the data folder
        bool found;
    } cases[] = {{"Temp\\NET_1.png", true}, {"Temp/NET_1.png", true}, {"Temp\\NET_2.png", false},
                 {"..\\Temp\\NET_1.png", false}, {"Temp\\..\\..\\etc\\passwd", false},
                 {"/etc/passwd", false}, {"C:\\Windows\\win.ini", false}};
    for (const Case& c : cases) {
        DocumentFixture f;
        // Needed before anything is received; without a data folder a received slide is not
        // created at all.
        f.presentation->SetDataFolder(root.path());
        addSlide(f, 0);
        // The IDs name the new slide, 900, and the slide active before, 0 for none. The file name
        // is escaped so that it cannot break the attribute it is placed in.
        const QString text = QStringLiteral("<Slide_Create Name=\"Slide_Create\" IDs=\"900,0,\" UniqueFileName=\"%1\"/>")
                                 .arg(QString::fromLatin1(c.unique).toHtmlEscaped());
        receive(f, "Slide_Create", text);
        ASSERT_EQ(f.slides()->visible().size(), 2u) << c.unique;
        CKpSlide* made = f.slides()->GetSlideAt(1);
        EXPECT_EQ(made->netId(), 900u);
        QString back;
        made->get_SlideBackFile(&back);
        EXPECT_EQ(!back.isEmpty(), c.found) << c.unique;
        // The NetID 900 is already present, so repeating the record must leave the count at two.
        receive(f, "Slide_Create", text);  // the same slide again: nothing new
        EXPECT_EQ(f.slides()->visible().size(), 2u);
    }
    DocumentFixture f;  // no data folder: no slide
    receive(f, "Slide_Create", "<Slide_Create Name=\"Slide_Create\" IDs=\"901,0,\"/>");
    EXPECT_TRUE(f.slides()->visible().empty());
}

TEST(SlideChange, ShowsPooledSlidesAndIgnoresUnknownOnes) {
    DocumentFixture f;
    // Declarators run from left to right, so a, b and c are created at 0, 1 and 2, and the undo
    // that follows takes away c.
    auto a = addSlide(f, 0), b = addSlide(f, 1), c = addSlide(f, 2);
    f.ip()->UndoCommand();  // c leaves the visible list, stays in the pool
    ASSERT_EQ(f.slides()->visible().size(), 2u);
    f.slides()->SlideChangeShow(0, nullptr);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    auto show = make<CKpCommandSlideChange>(f, "Slide_Change_Show");
    // The first ID is the slide being left, the second the slide to show.
    show->SetParameters(a->m_ids[0], c->m_ids[0]);
    // Emptied first, so that the first event checked below belongs to this command and not to the
    // setup.
    f.recorder->events.clear();
    f.ip()->AddCommand(show.get());
    ASSERT_EQ(f.slides()->visible().size(), 3u);
    // The visible order was a, b. Showing the pooled slide c from a inserts it behind a, which
    // gives a, c, b and moves b to index 2.
    EXPECT_EQ(f.slides()->GetSlideAt(1)->netId(), c->m_ids[0]);  // right after the slide shown
    EXPECT_EQ(f.slides()->activeIndex(), 1);
    EXPECT_EQ(f.recorder->events.first(), "SlideChanged:BeforeSlideChange");
    auto nowhere = make<CKpCommandSlideChange>(f, "Slide_Change_Show");
    // This NetID belongs to no slide. The command must leave the active slide alone and must not
    // leave slide changes blocked.
    nowhere->SetParameters(c->m_ids[0], 424242);
    f.ip()->AddCommand(nowhere.get());
    EXPECT_EQ(f.slides()->activeIndex(), 1);
    EXPECT_TRUE(f.slides()->changeAllowed());
    EXPECT_EQ(f.slides()->SlideChangeShow(2, nullptr), S_OK);  // later changes still work
    EXPECT_EQ(f.slides()->GetSlideAt(2)->netId(), b->m_ids[0]);
}

TEST(ItemRangeGroup, IdsUndoRedoAndAPeerThatHoldsTheGroupHidden) {
    DocumentFixture f;
    addSlide(f, 0);
    auto a = f.addProbe(0, 0), b = f.addProbe(30, 0), c = f.addProbe(60, 0);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    // The order in which the items enter the range is the order of their NetIDs in the command.
    for (auto* item : {a.get(), b.get(), c.get()}) range->AddPrimitiveItem(VARIANT_TRUE, item);
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName("KpGroupItem", group.put());
    auto command = make<CKpCommandItemRangeGroup>(f, "ItemRange_Group");
    ASSERT_EQ(command->SetParameters(range.get(), group.get()), S_OK);
    f.ip()->AddCommand(command.get());
    const uint64_t slide = f.slides()->activeSlide()->netId();
    // Fixed layout: slide, group, then the members. The receiving side reads the IDs by these
    // positions.
    EXPECT_EQ(command->m_ids, (KpNetIDList{slide, netIdOf(group.get()), netIdOf(a.get()), netIdOf(b.get()),
                                           netIdOf(c.get())}));
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{group.get()}));
    f.ip()->UndoCommand();
    // The members return in their former order, and the group leaves the shown list without being
    // destroyed.
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{a.get(), b.get(), c.get()}));
    kp::ComPtr<IKpPrimitiveItem> parent;
    a->get_ParentGroup(parent.put());
    EXPECT_EQ(parent.get(), group.get()) << "children keep their group while it is hidden";
    // A peer's record of the same group only shows the hidden group again.
    QString text;
    command->ToString(saveBaseInformation | saveNetworkInformation, &text);
    // This document plays the peer: it already holds the group, hidden by the undo, under the
    // NetID in the text.
    receive(f, "ItemRange_Group", text);
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{group.get()}));
    // Three items and one group. A fifth entry would mean that the record had built a second group
    // instead of showing the first.
    EXPECT_EQ(list->GetItemCount(List::All), 4);
    LONG need = 0;
    // A member does not claim the command for itself, although its NetID is in m_ids. For saving,
    // the NetID of the slide is enough.
    command->IsNeedItemCommands(netIdOf(a.get()), &need);
    EXPECT_EQ(need, 0);
    command->IsNeedToSaveCommands(slide, &need);
    EXPECT_EQ(need, 1);
}

// No item has the NetID 777 here, so the command has to create the group, give it that number and
// move the two listed items into it.
TEST(ItemRangeGroup, APeerBuildsTheGroupFromItsOwnItems) {
    DocumentFixture f;
    addSlide(f, 0);
    auto a = f.addProbe(0, 0), b = f.addProbe(30, 0);
    const uint64_t slide = f.slides()->activeSlide()->netId();
    receive(f, "ItemRange_Group",
            QStringLiteral("<ItemRange_Group Name=\"ItemRange_Group\" IDs=\"%1,777,%2,%3,\"/>")
                .arg(slide).arg(netIdOf(a.get())).arg(netIdOf(b.get())));
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    // Asserted because the next line takes the first shown item without a check.
    ASSERT_EQ(list->GetItemCount(List::Shown), 1);
    IKpPrimitiveItem* group = list->items(List::Shown)[0];
    EXPECT_EQ(netIdOf(group), 777u);
    void* object = nullptr;
    group->GetCOMObj(&object);
    QList<uint64_t> ids;
    // GetCOMObj hands out an untyped pointer to the implementation, so this cast is right only if
    // the shown item really is a group.
    static_cast<CKpGroupItem*>(object)->CollectChildNetIDs(ids);
    EXPECT_EQ(ids, (QList<uint64_t>{netIdOf(a.get()), netIdOf(b.get())}));
}

// A module's command builder is asked after the built-in factory.
class NameBuilder : public kp::ComObject<NameBuilder, IKpCommandBuilder> {
public:
    HRESULT GetSupportCommand(const QString& name, IKpCommand** command) override {
        asked << name;
        // Failing here lets the search end with E_FAIL for names that no builder knows.
        if (name != QLatin1String("Module_Thing")) return E_FAIL;
        CKpCommandSlideChange* made = nullptr;  // any command class serves as the module's own
        CKpCommandSlideChange::Create(nullptr, &made);
        *command = made;
        return S_OK;
    }
    QStringList asked;
};

TEST(PresentationFactory, BuiltInFirstThenTheBuilders) {
    DocumentFixture f;
    kp::ComPtr<NameBuilder> builder = NameBuilder::create();
    f.ip()->AddCommandBuilder(static_cast<IKpCommandBuilder*>(builder.get()));
    // An item builder is registered in the same way. It offers no commands, and the lookup has to
    // get past it without harm.
    f.ip()->AddCommandBuilder(static_cast<IUnknown*>(static_cast<IKpItemBuilder*>(CKpProbeBuilder::create().get())));
    struct Case {
        const char* name;
        HRESULT result;
        bool asked;
    } cases[] = {{"Slide_Create", S_OK, false}, {"Module_Thing", S_OK, true},
                 {"No_Such", E_FAIL, true}};
    for (const Case& c : cases) {
        // The builder is shared by all rows, so its list is emptied to show only the names asked
        // for in this one.
        builder->asked.clear();
        kp::ComPtr<IKpCommand> command;
        EXPECT_EQ(f.presentation->CreateCommandByName(QString::fromLatin1(c.name), command.put()), c.result) << c.name;
        // The pointer must be set exactly when the call succeeds, so callers may test either one.
        EXPECT_EQ(bool(command), SUCCEEDED(c.result));
        // Slide_Create never reaches the builder, so a module cannot replace a built-in command by
        // offering the same name.
        EXPECT_EQ(builder->asked.contains(QString::fromLatin1(c.name)), c.asked) << c.name;
    }
}

} // namespace
