// How the document and the commands meet: the document makes commands by
// name with arguments through the command buffer, the commands reach the
// document only through its services, and neither side names the other's
// classes in its code.
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpItemIds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

using kptest::netIdOf;

// Three slides stand ready for each test or table row that builds one of these. Slides are
// remembered by NetID, not by position, so a case can still name one after another slide has been
// inserted or removed in front of it.
struct SeamFixture : DocumentFixture {
    std::vector<uint64_t> ids;              // the slides in their first order
    // ComPtrs local to an arguments lambda release when it returns. Parking a reference here keeps
    // those objects alive until the command has been submitted.
    std::vector<kp::ComPtr<IUnknown>> held; // objects a case's arguments point at

    SeamFixture() {
        for (int i = 0; i < 3; ++i) {
            slides()->AddSlide(i, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            // The NetID is read inside the loop because each added slide becomes the active one;
            // after the loop only the last could be read this way. Indexes 0, 1 and 2 append each
            // time, so ids[i] is the slide at position i.
            ids.push_back(slides()->activeSlide()->netId());
        }
    }
    qsizetype history() const { return presentation->commandBuffer()->Local().Count(); }
    // Searches the owned slides, not the visible ones. Nothing checks i, so it must be 0 to 2.
    IKpSlide* slide(int i) const { return static_cast<IKpSlide*>(slides()->FindOwnedSlideByNetID(ids[size_t(i)])); }
};

// Each row builds its arguments, submits them by command name, then compares the result code, the
// growth of the history and the document. A refused row must add no history record, or undo would
// meet a command that never ran.
TEST(CommandSeam, TheDocumentMakesCommandsByNameWithArguments) {
    struct Case {
        const char* what;
        const char* name;
        std::function<KpCommandArguments(SeamFixture&)> arguments;
        HRESULT expected;
        qsizetype added; // history records the submission adds
        // Null for the refused rows, where the result and the history count are the whole check.
        std::function<void(SeamFixture&)> check;
    };
    const Case cases[] = {
        {"delete by NetID", "Slides_Delete", [](SeamFixture& f) { return KpCommandArguments{.netIds = {f.ids[1]}}; },
         S_OK, 1,
         [](SeamFixture& f) {
             EXPECT_EQ(f.slides()->visible().size(), 2u);
             EXPECT_EQ(f.slides()->FindSlideByNetID(f.ids[1]), nullptr);
         }},
        {"create with its five values", "Slide_Create",
         [](SeamFixture&) {
             // Values go by position: index, slide type, colour, then two texts left empty here.
             // Index 0 puts the slide in front, so the check finds it at position 0.
             return KpCommandArguments{.values = {0, QStringLiteral("Normal"), 0xFF102030u, QString(), QString()}};
         },
         S_OK, 1,
         [](SeamFixture& f) {
             ASSERT_EQ(f.slides()->visible().size(), 4u);
             EXPECT_EQ(f.slides()->GetSlideAt(0)->color(), 0xFF102030u);
             EXPECT_EQ(f.slides()->activeSlide(), f.slides()->GetSlideAt(0));
         }},
        {"colour of named slides", "Slides_Change_Color",
         [](SeamFixture& f) {
             // The colour travels as decimal alpha, red, green and blue, each followed by a comma:
             // 255,1,2,3, becomes 0xFF010203. Slide 1 is not named and must keep 0xFFFFFFFF.
             return KpCommandArguments{.objects = {f.slide(0), f.slide(2)}, .values = {QStringLiteral("255,1,2,3,")}};
         },
         S_OK, 1,
         [](SeamFixture& f) {
             EXPECT_EQ(f.slides()->GetSlideAt(0)->color(), 0xFF010203u);
             EXPECT_EQ(f.slides()->GetSlideAt(1)->color(), 0xFFFFFFFFu);
             EXPECT_EQ(f.slides()->GetSlideAt(2)->color(), 0xFF010203u);
         }},
        {"show needs two NetIDs", "Slide_Change_Show",
         [](SeamFixture& f) { return KpCommandArguments{.netIds = {f.ids[0]}}; }, E_INVALIDARG, 0, nullptr},
        {"ungroup refuses an item that is not a group", "Item_Ungroup",
         [](SeamFixture& f) {
             kp::ComPtr<IKpPrimitiveItem> probe = f.addProbe(0, 0);
             return KpCommandArguments{.objects = {probe.get()}}; // the slide's lists keep it alive
         },
         E_INVALIDARG, 0, nullptr},
        {"group refuses a range of one", "ItemRange_Group",
         [](SeamFixture& f) {
             kp::ComPtr<IKpPrimitiveItem> probe = f.addProbe(0, 0);
             kp::ComPtr<IKpPrimitiveItemRange> range;
             f.ip()->GetCommandItemRange(range.put());
             // Just one member goes in, while the group created below is a real group item, so the
             // refusal comes from the size of the range.
             range->AddPrimitiveItem(VARIANT_TRUE, probe.get());
             kp::ComPtr<IKpPrimitiveItem> group;
             f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
             f.held = {kp::query<IUnknown>(range.get()), kp::query<IUnknown>(group.get())};
             return KpCommandArguments{.objects = {range.get(), group.get()}};
         },
         E_INVALIDARG, 0, nullptr},
        {"an unknown name", "Slide_Vanish", [](SeamFixture&) { return KpCommandArguments{}; }, E_FAIL, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row, so deletions and history from one row cannot shift what the
        // next one counts.
        SeamFixture f;
        KpCommandArguments arguments = c.arguments(f);
        // Counted after the arguments are built, so anything filed while building them stays out
        // of the difference.
        const qsizetype before = f.history();
        // The codes keep two failures apart: a known name with arguments it cannot use gives
        // E_INVALIDARG, an unknown name gives E_FAIL.
        EXPECT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QString::fromLatin1(c.name), arguments), c.expected);
        EXPECT_EQ(f.history() - before, c.added);
        if (c.check) c.check(f);
    }
}

// MakeCommand creates the command and takes its arguments; AddCommand performs it. Looking for the
// group in the shown list before and after AddCommand proves that making alone does not touch the
// slide.
TEST(CommandSeam, AMadeCommandWaitsForAddCommandAndHandsBackItsResult) {
    SeamFixture f;
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(0, 0), b = f.addProbe(30, 0);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, a.get());
    range->AddPrimitiveItem(VARIANT_TRUE, b.get());
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());

    // The range comes first, the group item that will take its members second.
    KpCommandArguments grouping{.objects = {range.get(), group.get()}};
    kp::ComPtr<IKpCommand> command;
    ASSERT_EQ(CKpCommandsBuffer::MakeCommand(f.ip(), QStringLiteral("ItemRange_Group"), grouping, command.put()), S_OK);
    QString name;
    command->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("ItemRange_Group"));
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    EXPECT_EQ(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, netIdOf(group.get())), nullptr)
        << "made, not yet performed";
    ASSERT_EQ(f.ip()->AddCommand(command.get()), S_OK);
    EXPECT_NE(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, netIdOf(group.get())), nullptr);

    KpCommandArguments ungrouping{.objects = {group.get()}};
    kp::ComPtr<IKpCommand> ungroup;
    ASSERT_EQ(CKpCommandsBuffer::MakeCommand(f.ip(), QStringLiteral("Item_Ungroup"), ungrouping, ungroup.put()), S_OK);
    // The result is fetched before the command is added: the range exists as soon as the command
    // is made, but it is filled when the command runs, so its items are read after AddCommand.
    kp::ComPtr<IKpPrimitiveItemRange> members = kp::query<IKpPrimitiveItemRange>(ungrouping.result.get());
    ASSERT_TRUE(members) << "the ungroup hands back the range it fills";
    ASSERT_EQ(f.ip()->AddCommand(ungroup.get()), S_OK);
    std::vector<uint64_t> got;
    for (IKpPrimitiveItem* item : kptest::rangeItems(members.get()))
        got.push_back(netIdOf(item));
    // Vectors compare in order, so the members must come back as they were added, a before b.
    EXPECT_EQ(got, (std::vector<uint64_t>{netIdOf(a.get()), netIdOf(b.get())}));
    EXPECT_EQ(list->FindItemByNetID(CKpPrimitiveItems::List::Shown, netIdOf(group.get())), nullptr);
}

// An IKpSlide of another server: the document's services must refuse it
// rather than treat it as one of their own slides.
class ForeignSlide : public kp::ComObject<ForeignSlide, kptest::SlideStub> {};

// Nine of the calls pass a slide of another class, the last four an ordinary item where a group is
// needed. Each must return E_INVALIDARG and leave slides, active slide and item as they were.
TEST(CommandSeam, TheServicesRefuseSlidesAndGroupsThatAreNotTheDocumentsOwn) {
    SeamFixture f;
    kp::ComPtr<ForeignSlide> foreign = ForeignSlide::create();
    IKpSlide* stranger = static_cast<IKpSlide*>(foreign.get());
    kp::ComPtr<IKpPrimitiveItem> probe = f.addProbe(0, 0);
    IKpDocumentServices* s = f.presentation.get();
    QString text;
    uint32_t color = 0;
    QList<uint64_t> netIds;
    LONG count = 0;
    qsizetype position = 0;
    // Building this table calls nothing. The lambdas refer to the locals and run in the loop
    // below, after the state to compare with has been saved.
    const std::pair<const char*, std::function<HRESULT()>> refusals[] = {
        {"InsertVisibleSlide", [&] { return s->InsertVisibleSlide(stranger, 0); }},
        {"SetActiveSlide", [&] { return s->SetActiveSlide(stranger); }},
        {"AddSlideToPool", [&] { return s->AddSlideToPool(stranger); }},
        {"InitializeSlide", [&] { return s->InitializeSlide(stranger, 1, QStringLiteral("Normal"), 0, {}, 0, 0); }},
        {"GetSlideLook", [&] { return s->GetSlideLook(stranger, &color, &text, &text); }},
        {"SetSlideColor", [&] { return s->SetSlideColor(stranger, 0xFF000000u); }},
        {"SetSlideBackFile", [&] { return s->SetSlideBackFile(stranger, QStringLiteral("/x.png")); }},
        {"SetSlideNetID", [&] { return s->SetSlideNetID(stranger, 5); }},
        {"GetSlideXml", [&] { return s->GetSlideXml(stranger, kp::slide_xml::WriteBase, &text); }},
        {"CollectGroupNetIDs", [&] { return s->CollectGroupNetIDs(probe.get(), &netIds); }},
        {"RenewGroupNetIDs", [&] { return s->RenewGroupNetIDs(probe.get()); }},
        {"CountGroupItems", [&] { return s->CountGroupItems(probe.get(), &count); }},
        {"SetGroupNetIDs",
         [&] {
             return s->SetGroupNetIDs(probe.get(), {1, 2}, &position);
         }},
    };
    // Held as a copy; a reference to the live list would only be compared with itself.
    const std::vector<CKpSlide*> visible = f.slides()->visible();
    const uint64_t probeId = netIdOf(probe.get());
    for (const auto& [what, call] : refusals) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(), E_INVALIDARG);
    }
    EXPECT_EQ(f.slides()->visible(), visible);
    // The fixture's last slide was active before the calls, so the refused SetActiveSlide has
    // neither cleared nor moved it.
    EXPECT_EQ(f.slides()->activeSlide(), visible.back());
    EXPECT_EQ(netIdOf(probe.get()), probeId);
    // The list starts with an entry, so the empty check shows that GetItems clears it even on
    // failure. Its code is E_FAIL, so it cannot be a row of the table above.
    QList<IKpPrimitiveItem*> items{probe.get()};
    EXPECT_EQ(s->GetItems(stranger, itemListWhole, &items), E_FAIL);
    EXPECT_TRUE(items.isEmpty());
}

TEST(CommandSeam, TheVisibleListAnswersOutsideItsEndsWithNothing) {
    SeamFixture f;
    IKpDocumentServices* s = f.presentation.get();
    // With three slides the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (LONG index : {-1L, 3L, 1000L}) {
        SCOPED_TRACE(index);
        kp::ComPtr<IKpSlide> slide;
        // SUCCEEDED accepts S_FALSE, so a caller has to compare with S_OK or test the pointer
        // before using the slide.
        EXPECT_EQ(s->GetVisibleSlide(index, slide.put()), S_FALSE);
        EXPECT_FALSE(slide);
    }
    kp::ComPtr<IKpSlide> last;
    ASSERT_EQ(s->GetVisibleSlide(2, last.put()), S_OK);
    uint64_t lastId = 0;
    last->get_NetID(&lastId);
    EXPECT_EQ(lastId, f.ids[2]);
    ULONG first = 0, second = 0;
    ASSERT_EQ(s->TakeSlideNumber(&first), S_OK);
    ASSERT_EQ(s->TakeSlideNumber(&second), S_OK);
    EXPECT_EQ(second, first + 1);
    // slideBase holds the number to be given next: had the two calls returned 4 and 5, it would
    // now read 6.
    EXPECT_EQ(ULONG(f.slides()->slideBase()), second + 1);
}

// The source tree this test was built from.
QString sourceRoot() { return QStringLiteral(KP_SOURCE_DIR); }

// "file:line: text" for every include of the folder's sources that the pattern matches.
QStringList includesMatching(const QString& folder, const QRegularExpression& pattern) {
    QStringList hits;
    QDirIterator it(sourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // A file that cannot be read counts as a hit, so the rule fails instead of passing on
            // text nobody looked at.
            hits << path + QStringLiteral(": unreadable");
            continue;
        }
        int line = 0;
        while (!file.atEnd()) {
            // Counts each line read, not only includes, and starts at 1, so a hit shows the line
            // number an editor shows.
            ++line;
            const QString text = QString::fromUtf8(file.readLine()).trimmed();
            // The text is trimmed first, so indented includes are caught as well. The pattern
            // alone would also match paths in comments or strings.
            if (text.startsWith(QLatin1String("#include")) && pattern.match(text).hasMatch())
                hits << QStringLiteral("%1:%2: %3").arg(QDir(sourceRoot()).relativeFilePath(path)).arg(line).arg(text);
        }
    }
    return hits;
}

TEST(CommandSeam, TheCommandsNameNoDocumentClassAndTheDocumentNoCommandClass) {
    // Without this check a wrong source path would give the iterator no files, no hits, and a pass
    // for each rule.
    ASSERT_TRUE(QFileInfo(sourceRoot() + QStringLiteral("/canvas/commands/KpCommandImpl.h")).isFile())
        << "source tree not found at " << sourceRoot().toStdString();
    const struct {
        const char* folder;
        // A regular expression for includes that may not appear. The (?!...) part lets the listed
        // headers through: canvas/commands/KpCommandsBuffer.h gives no match, while
        // canvas/commands/KpCommandSlideCreate.h gives one.
        const char* forbidden;
    } rules[] = {
        // Commands see the document through interfaces only.
        {"canvas/commands", R"(canvas/(document|items)/)"},
        // The document reaches commands through the buffer and the template only.
        {"canvas/document", R"(canvas/commands/(?!KpCommandsBuffer\.h|KpCommandImpl\.h|KpCommandArguments\.h))"},
        {"canvas/items", R"(canvas/commands/(?!KpCommandsBuffer\.h|KpCommandImpl\.h|KpCommandArguments\.h))"},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.folder);
        const QStringList hits =
            includesMatching(QString::fromLatin1(rule.folder), QRegularExpression(QString::fromLatin1(rule.forbidden)));
        EXPECT_TRUE(hits.isEmpty()) << hits.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
