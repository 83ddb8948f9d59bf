// The slide colour, background-file, position, property and paste commands
// on the real slide list: made by name, their XML attributes, undo and redo
// through the presentation, and records received from peers.
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandSlidePaste.h"
#include "canvas/commands/KpCommandSlidesChangeBackFile.h"
#include "canvas/commands/KpCommandSlidesChangeColor.h"
#include "canvas/commands/KpCommandSlidesChangePos.h"
#include "canvas/commands/KpCommandSlidesPropertyChange.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tests name a slide by its place in the first order, whatever its present position. The ids
// vector keeps that link through NetIDs, so a slide that was moved or hidden can still be reached
// and its new place reported.
struct SlideListFixture : DocumentFixture {
    std::vector<uint64_t> ids;  // the slides in their first order

    // Reading the NetID from activeSlide() right after AddSlide relies on the new slide becoming
    // the active one. The last slide added is therefore active when a test begins. The recorder is
    // emptied at the end so that set-up events do not mix with those of the test.
    explicit SlideListFixture(int count) {
        for (int i = 0; i < count; ++i) {
            slides()->AddSlide(i, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            ids.push_back(slides()->activeSlide()->netId());
        }
        recorder->events.clear();
    }
    // Looks among the owned slides, not the visible ones, so the tests can still read a slide
    // after hide() has taken it out of the list.
    CKpSlide* slide(int original) const { return slides()->FindOwnedSlideByNetID(ids[size_t(original)]); }
    // Translates the visible list into first positions: {1, 2, 0} means that the former first
    // slide now stands last. A hidden slide is missing from the result, and a slide the
    // constructor did not add would show up as ids.size().
    std::vector<int> order() const {
        std::vector<int> out;
        for (CKpSlide* s : slides()->visible())
            out.push_back(int(std::find(ids.begin(), ids.end(), s->netId()) - ids.begin()));
        return out;
    }
    // C must be the class that the factory makes for this name, because static_cast checks nothing
    // at run time. A failed creation is reported by EXPECT_EQ but does not stop the test.
    template <class C>
    kp::ComPtr<C> make(const char* name) {
        kp::ComPtr<IKpCommand> made;
        EXPECT_EQ(presentation->CreateCommandByName(QString::fromLatin1(name), made.put()), S_OK) << name;
        return kp::ComPtr<C>(static_cast<C*>(made.get()));
    }
    // Deletes the slide at its current position through the selected thumbnails.
    void hide(int original) {
        // The index is looked up afresh because earlier moves or deletions shift positions. A
        // failed ASSERT leaves only this helper, not the test that called it.
        int index = 0;
        ASSERT_TRUE(slides()->FindSlideByNetID(ids[size_t(original)], &index));
        slides()->SetSelectedThumbnails({index});
        ASSERT_EQ(slides()->DeleteMultiSelectSlides(), S_OK);
    }
    // A record as a peer sends it, performed through AddCommand.
    kp::ComPtr<IKpCommand> receive(const QString& name, const QString& xml) {
        kp::ComPtr<IKpCommand> command;
        presentation->CreateCommandByName(name, command.put());
        if (!command) return {};
        // The network information has to be read and the command marked as a net command before
        // AddCommand performs it. The command is returned so that a test can call Undo on it
        // directly, without going through the local history.
        command->FromString(xml, loadBaseInformation | loadNetworkInformation);
        command->put_NetCommand(VARIANT_TRUE);
        ip()->AddCommand(command.get());
        return command;
    }
};

QString xmlOf(IKpCommand* command) {
    QString text;
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The second and third commands are compared with the text the first one wrote, not with the
// hand-written record. The writer may thus format a value differently from the table, as long as
// reading its own output and writing again gives the same text.
TEST(SlideCommands, FactoryMakesEachNameAndItsOwnAttributesRoundTrip) {
    SlideListFixture f(2);
    struct Case {
        const char* name;
        QStringList own;     // attributes the filled command writes
        QString filled;      // a record with every own attribute
    };
    // The own lists leave out IDs even where the record carries it, since only the attributes
    // particular to the command are checked. The second row is used again by its index after the
    // loop, so new rows belong at the end.
    const Case cases[] = {
        {"Slides_Change_Color", {"CurrentColor"}, R"(<Slides_Change_Color IDs="5," CurrentColor="255,1,2,3,"/>)"},
        {"Slide_Change_BackFile",
         {"CurrentFile", "CurrentMatrix", "OrgFile", "UniqueFileName", "OrgMatrix"},
         R"(<Slide_Change_BackFile IDs="5,6,7," CurrentFile="/p/b.png" CurrentMatrix="2.000000,0.000000,0.000000,2.000000,5.000000,6.000000," OrgFile="a.png||c.png|" UniqueFileName="Temp/NET_1.png" OrgMatrix="1.000000,0.000000,0.000000,1.000000,3.000000,0.000000,"/>)"},
        {"Slide_Change_Pos", {"OffsetPos", "ChangePosSideIDs"},
         R"(<Slide_Change_Pos OffsetPos="-3,2," ChangePosSideIDs="11,12,"/>)"},
        {"SlidesProperty_Change", {"ChangedColor", "ChangedBackFile", "ChangedBackFlash"},
         R"(<SlidesProperty_Change IDs="5," ChangedColor="255,0,128,255," ChangedBackFile="b.png" ChangedBackFlash="m.swf"/>)"},
        {"Slide_Paste", {"SourceNetID"}, R"(<Slide_Paste IDs="5,6," SourceNetID="100,101,"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<IKpCommand> fresh;
        ASSERT_EQ(f.presentation->CreateCommandByName(QString::fromLatin1(c.name), fresh.put()), S_OK);
        QString name;
        fresh->get_Name(&name);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        // Values equal to the defaults a reader substitutes are not written.
        fresh->FromString(QStringLiteral("<%1/>").arg(QString::fromLatin1(c.name)), loadBaseInformation);
        const QString empty = xmlOf(fresh.get());
        for (const QString& attribute : c.own) EXPECT_FALSE(empty.contains(attribute + "=")) << empty.toStdString();

        ASSERT_EQ(fresh->FromString(c.filled, loadBaseInformation), S_OK);
        const QString written = xmlOf(fresh.get());
        for (const QString& attribute : c.own) EXPECT_TRUE(written.contains(attribute + "=")) << written.toStdString();
        kp::ComPtr<IKpCommand> again;
        // A new command does the second reading, so that no value left from the first reading can
        // hide an attribute that failed to load.
        f.presentation->CreateCommandByName(QString::fromLatin1(c.name), again.put());
        again->FromString(written, loadBaseInformation);
        EXPECT_EQ(xmlOf(again.get()), written);
        // A copy (undo and redo records, the published copy) writes the same.
        kp::ComPtr<IKpCommand> copy;
        ASSERT_EQ(fresh->GetCopyCommand(copy.put()), S_OK);
        EXPECT_EQ(xmlOf(copy.get()), written);
    }
    // An empty picture name keeps its place among the former pictures.
    kp::ComPtr<IKpCommand> back;
    f.presentation->CreateCommandByName(QStringLiteral("Slide_Change_BackFile"), back.put());
    back->FromString(cases[1].filled, loadBaseInformation);
    // A bar closes each name, so "a.png||c.png|" gives three entries for the three IDs 5, 6 and 7.
    // If the empty one were dropped, c.png would slide over to slide 6 on undo.
    EXPECT_EQ(static_cast<CKpCommandSlidesChangeBackFile*>(back.get())->orgFiles(),
              (QStringList{"a.png", "", "c.png"}));
}

TEST(SlideCommands, ColourOnSeveralSlidesSkipsHiddenOnesAndUndoRestoresEach) {
    SlideListFixture f(3);
    const uint32_t before[] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    for (int i = 0; i < 3; ++i) f.slide(i)->SetSlideColor(before[i]);
    auto command = f.make<CKpCommandSlidesChangeColor>("Slides_Change_Color");
    // The old colours are taken here, before the command is performed, one for each slide passed
    // in and in the same order.
    command->SetParameters({f.slide(0), f.slide(1), f.slide(2)}, QStringLiteral("255,1,2,3,"));
    EXPECT_EQ(command->oldColors(), (QList<uint32_t>{before[0], before[1], before[2]}));
    // Hiding comes between SetParameters and AddCommand on purpose: the command already holds
    // three slides and must pass over the middle one without losing the pairing of the third with
    // its old colour.
    f.hide(1);
    ASSERT_EQ(f.ip()->AddCommand(command.get()), S_OK);
    EXPECT_EQ(f.slide(0)->color(), 0xFF010203u);
    EXPECT_EQ(f.slide(1)->color(), before[1]) << "a hidden slide is passed over";
    EXPECT_EQ(f.slide(2)->color(), 0xFF010203u);
    LONG need = 0;
    command->IsNeedSlideCommands(f.ids[0], &need);
    EXPECT_EQ(need, 1);
    // The colour command was added after the deletion, so a single undo takes back the colours and
    // leaves slide 1 hidden.
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slide(0)->color(), before[0]);
    EXPECT_EQ(f.slide(2)->color(), before[2]);
    f.ip()->RedoCommand();
    EXPECT_EQ(f.slide(2)->color(), 0xFF010203u);

    // The slide's own colour property and transparency go the same road.
    ASSERT_EQ(f.slide(0)->put_SlideColor(0x00FF8040u), S_OK);  // colour reference: red 0x40
    // A colour reference has blue in the high byte and red in the low one: 0x00FF8040 is blue FF,
    // green 80, red 40. The slide keeps alpha, red, green, blue, hence 0xFF4080FF with full alpha.
    EXPECT_EQ(f.slide(0)->color(), 0xFF4080FFu);
    ASSERT_EQ(f.slide(0)->PutTransparentColor(0x000000FFu, 128), S_OK);
    // Red FF comes from the low byte of the colour reference and the alpha of 128 becomes the top
    // byte 0x80.
    EXPECT_EQ(f.slide(0)->color(), 0x80FF0000u);
    // Both property calls recorded a step of their own, so it takes two undos to get back to the
    // colour that the redo above had left.
    f.ip()->UndoCommand();
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slide(0)->color(), 0xFF010203u);

    // A peer's record finds its slides by NetID and has nothing to undo with.
    auto received = f.receive(QStringLiteral("Slides_Change_Color"),
                              QStringLiteral("<Slides_Change_Color IDs=\"%1,\" CurrentColor=\"255,9,9,9,\"/>").arg(f.ids[2]));
    EXPECT_EQ(f.slide(2)->color(), 0xFF090909u);
    received->Undo();
    EXPECT_EQ(f.slide(2)->color(), 0xFF090909u);
}

TEST(SlideCommands, BackgroundFileOnSeveralSlidesAndFromPeers) {
    // Declared before the fixture so that it is destroyed after it, since the presentation is
    // given a data folder below this root.
    kptest::TempRoot root;
    SlideListFixture f(3);
    f.slide(0)->SetBackgroundFile(QStringLiteral("/pics/a.png"));
    f.slide(2)->SetBackgroundFile(QStringLiteral("/pics/c.png"));
    auto command = f.make<CKpCommandSlidesChangeBackFile>("Slide_Change_BackFile");
    command->SetParameters({f.slide(0), f.slide(1), f.slide(2)}, QStringLiteral("/pics/new.png"));
    // A slide without a picture adds an empty string, which keeps this list in step with the
    // slides.
    EXPECT_EQ(command->orgFiles(), (QStringList{"/pics/a.png", "", "/pics/c.png"}));
    f.hide(1);
    ASSERT_EQ(f.ip()->AddCommand(command.get()), S_OK);
    EXPECT_EQ(f.slide(0)->backgroundFile(), QStringLiteral("/pics/new.png"));
    EXPECT_EQ(f.slide(1)->backgroundFile(), QString());
    EXPECT_EQ(f.slide(2)->backgroundFile(), QStringLiteral("/pics/new.png"))
        << "slides after a hidden one still get the picture";
    // The count is of files to send, not of slides: several slides share the one new picture.
    int32_t files = 0;
    command->GetAttachFileCount(&files);
    EXPECT_EQ(files, 1);
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slide(0)->backgroundFile(), QStringLiteral("/pics/a.png"));
    EXPECT_EQ(f.slide(2)->backgroundFile(), QStringLiteral("/pics/c.png"));
    // Through the slide's own property.
    ASSERT_EQ(f.slide(0)->put_SlideBackFile(QStringLiteral("/pics/own.png")), S_OK);
    EXPECT_EQ(f.slide(0)->backgroundFile(), QStringLiteral("/pics/own.png"));
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slide(0)->backgroundFile(), QStringLiteral("/pics/a.png"));

    // Received: the picture is looked for below the data folder only.
    const QString data = root.path() + QStringLiteral("/data");
    QDir().mkpath(data + QStringLiteral("/Temp"));
    QFile picture(data + QStringLiteral("/Temp/NET_1.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    // The content is not a real image. The test expects the path to be taken over because the file
    // exists, without the picture being decoded.
    picture.write("png");
    picture.close();
    f.presentation->SetDataFolder(data);
    // Only the first name is accepted. The third one climbs out of the data folder and comes back
    // to the very file that exists, so it must be refused for its form and not for a missing file.
    // A refused name leaves the slide with no picture.
    struct Case {
        const char* unique;
        QString expected;
    } cases[] = {{"Temp/NET_1.png", data + QStringLiteral("/Temp/NET_1.png")},
                 {"Temp/missing.png", QString()},
                 {"../data/Temp/NET_1.png", QString()},
                 {"/etc/passwd", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique);
        // The old picture is set again in each round, so an empty result shows that this record
        // cleared it and is not left over from the round before.
        f.slide(2)->SetBackgroundFile(QStringLiteral("/pics/c.png"));
        // CurrentFile is a path on the sender's machine and must not reach the slide. The expected
        // results depend on UniqueFileName alone.
        f.receive(QStringLiteral("Slide_Change_BackFile"),
                  QStringLiteral("<Slide_Change_BackFile IDs=\"%1,\" CurrentFile=\"C:\\x.png\" UniqueFileName=\"%2\"/>")
                      .arg(f.ids[2])
                      .arg(QString::fromLatin1(c.unique)));
        EXPECT_EQ(f.slide(2)->backgroundFile(), c.expected);
    }
    // This differs from a name that cannot be found: without a data folder the record leaves the
    // present picture alone instead of clearing it.
    f.presentation->SetDataFolder(QString());
    f.slide(2)->SetBackgroundFile(QStringLiteral("/pics/c.png"));
    f.receive(QStringLiteral("Slide_Change_BackFile"),
              QStringLiteral("<Slide_Change_BackFile IDs=\"%1,\" UniqueFileName=\"Temp/NET_1.png\"/>").arg(f.ids[2]));
    EXPECT_EQ(f.slide(2)->backgroundFile(), QStringLiteral("/pics/c.png")) << "no data folder: nothing changes";
}

TEST(SlideCommands, PositionChangeTableWithUndo) {
    // The numbers in moved and after are first positions, as order() reports them. An offset is
    // the target minus the old index, one for each slide to move.
    struct Case {
        const char* what;
        std::vector<int> moved;  // original positions of the slides to move
        int target;
        std::vector<int> after;
        QList<int32_t> offsets;
        int active;
    };
    // In the first row slide 4 goes to index 1, so its offset is 1 - 4 = -3 and slides 1, 2 and 3
    // move up by one. In the third row both offsets are recorded, 0 - 3 and 0 - 5, yet only slide
    // 3 changes its place.
    const Case cases[] = {
        {"4 to 1 of six", {4}, 1, {0, 4, 1, 2, 3, 5}, {-3}, 4},
        {"1 to 4 of six", {1}, 4, {0, 2, 3, 4, 1, 5}, {3}, 1},
        {"two to one target: the smaller index moves", {3, 5}, 0, {3, 0, 1, 2, 4, 5}, {-3, -5}, 3},
        {"to the end", {0}, 5, {1, 2, 3, 4, 5, 0}, {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideListFixture f(6);
        f.slides()->ShowSlideByIndex(2);
        auto command = f.make<CKpCommandSlidesChangePos>("Slide_Change_Pos");
        std::vector<IKpSlide*> range;
        for (int m : c.moved) range.push_back(f.slide(m));
        command->SetParameters(range, c.target);
        ASSERT_EQ(f.ip()->AddCommand(command.get()), S_OK);
        EXPECT_EQ(f.order(), c.after);
        EXPECT_EQ(command->offsetPos(), c.offsets);
        // The active slide and the active index are kept separately, so a move that shifts the
        // list has to leave the two agreeing.
        EXPECT_EQ(f.slides()->activeSlide(), f.slides()->GetSlideAt(f.slides()->activeIndex()));
        f.ip()->UndoCommand();
        EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        f.ip()->RedoCommand();
        EXPECT_EQ(f.order(), c.after);
    }
    // A target outside the list moves nothing; a slide already there records nothing.
    SlideListFixture f(3);
    auto outside = f.make<CKpCommandSlidesChangePos>("Slide_Change_Pos");
    // Three slides have the indexes 0 to 2, so 7 is out of range.
    outside->SetParameters({f.slide(1)}, 7);
    f.ip()->AddCommand(outside.get());
    EXPECT_EQ(f.order(), (std::vector<int>{0, 1, 2}));
    auto same = f.make<CKpCommandSlidesChangePos>("Slide_Change_Pos");
    same->SetParameters({f.slide(1)}, 1);
    f.ip()->AddCommand(same.get());
    EXPECT_TRUE(same->offsetPos().isEmpty());
    // A peer's record with more NetIDs than offsets uses only the pairs.
    f.receive(QStringLiteral("Slide_Change_Pos"),
              QStringLiteral("<Slide_Change_Pos OffsetPos=\"2,\" ChangePosSideIDs=\"%1,%2,\"/>").arg(f.ids[0]).arg(f.ids[1]));
    // The single offset 2 belongs to the first NetID, so slide 0 goes from index 0 to 2. The
    // second NetID has no offset and its slide is only shifted by that move.
    EXPECT_EQ(f.order(), (std::vector<int>{1, 2, 0}));
}

TEST(SlideCommands, PropertyCopiesCarryTheValuesAndPeersUndoToTheirOwn) {
    SlideListFixture f(2);
    f.slide(1)->SetSlideColor(0xFF223344u);
    f.slide(1)->SetBackgroundFile(QStringLiteral("/pics/old.png"));
    auto command = f.make<CKpCommandSlidesPropertyChange>("SlidesProperty_Change");
    // No slide is passed in: the command takes the active one, which is slide 1 as the last added,
    // and reads its old values now. It is not performed here, so the copy below can have them only
    // from this call.
    command->SetParameters(QStringLiteral("255,10,20,30,"), QStringLiteral("/pics/b.png"), QStringLiteral("m.swf"));
    // The undo record in the history is a copy: played back it must give
    // the slide the old values, not black.
    kp::ComPtr<IKpCommand> copy;
    command->GetCopyCommand(copy.put());
    auto* c = static_cast<CKpCommandSlidesPropertyChange*>(copy.get());
    // The text lists alpha, red, green and blue in decimal: 10, 20 and 30 are 0A, 14 and 1E.
    EXPECT_EQ(c->changedColor(), 0xFF0A141Eu);
    EXPECT_EQ(c->oldColor(), 0xFF223344u);
    EXPECT_EQ(c->oldBackFile(), QStringLiteral("/pics/old.png"));

    auto received = f.receive(QStringLiteral("SlidesProperty_Change"),
                              QStringLiteral("<SlidesProperty_Change IDs=\"%1,\" ChangedColor=\"255,1,1,1,\" "
                                             "ChangedBackFile=\"/pics/peer.png\"/>")
                                  .arg(f.ids[1]));
    EXPECT_EQ(f.slide(1)->color(), 0xFF010101u);
    EXPECT_EQ(f.slide(1)->backgroundFile(), QStringLiteral("/pics/peer.png"));
    // The record carries no old values, so the command must have read them from the slide when it
    // was performed. A received Slides_Change_Color, in contrast, leaves the slide as it is on
    // Undo.
    received->Undo();
    EXPECT_EQ(f.slide(1)->color(), 0xFF223344u);
    EXPECT_EQ(f.slide(1)->backgroundFile(), QStringLiteral("/pics/old.png"));
}

} // namespace
