// Lessons of older editions: edition-0 link items and the action settings
// of editions 1 to 4 become the slides' interaction texts.
#include "tests/plugins/effects/LessonKit.h"

namespace {

// Feeds hand-written XML of older lessons to the manager's two converters and reads the outcome
// back from the slide tags. The Slide elements are matched to the lesson's slides by position, and
// the records are parsed from the tag text with ReadInteractiveXml, so a case checks what is
// stored and not what a converter returns. The cases cover link items in layers, action settings
// per item, texts with parts left out, and the lookups by slide position.
kp::xml::Element rootOf(kp::xml::Document& doc, const QString& slides) {
    EXPECT_TRUE(doc.loadXml("<Doc><DataManager><Slides>" + slides + "</Slides></DataManager></Doc>"));
    return doc.documentElement();
}

// A tag that cannot be read fails the case here, with its text printed, and the list is still
// returned, so callers check its size before indexing.
QList<KpInteractiveItem> recordsOf(CKpSlide* slide) {
    QList<KpInteractiveItem> list;
    EXPECT_EQ(ReadInteractiveXml(Lesson::tag(slide), list), 0) << Lesson::tag(slide).toStdString();
    return list;
}

// The last two values go in through one arg call, so a percent sign with a digit inside gotoInfo
// is not taken for the place of media. Nothing is escaped: an ampersand must arrive as an entity.
QString link(uint64_t id, const QString& gotoInfo, const QString& media = {}) {
    return QString("<KpExternalLink NetID=\"%1\" GotoInfo=\"%2\" MultiMediaFile=\"%3\"/>").arg(id).arg(gotoInfo, media);
}

} // namespace

TEST(OlderEdition, LayeredLinksBecomeOneTriggerEach) {
    // Five slides against four Slide elements, so the last slide shows what happens where the text
    // has no counterpart.
    Lesson l(5);
    // GotoInfo is split at semicolons. Counting from 0, field 6 is the kind (0 file, 1 web, 2
    // slide), field 1 the slide position and field 7 the address. Link 72 has kind 2 and position
    // 3, so it leads to slide(3), while link 71 has kind 0 and takes its file from MultiMediaFile
    // up to the bar, "sheet.pdf". Link 78 stops right after its kind and gives nothing. The
    // KpImage carries the same GotoInfo as link 72 but makes no trigger.
    const QString layered =
        "<Slide><Layers><Layer><Items>" + link(71, "a;b;c;d;e;1;0;own", "sheet.pdf|;other") + link(72, "x;3;c;d;e;0;2;p") +
        "<KpImage NetID=\"73\" GotoInfo=\"x;3;c;d;e;0;2;p\"/>" + "</Items></Layer><Layer/></Layers></Slide>"
        "<Slide/>"  // no layers: its tag stays
        "<Slide><Layers><Layer><Items>" + link(74, "x;9;c;d;e;0;2;p") + link(75, "x;1;c;d;e;0;1;http://a.example/?q=1&amp;r=2") +
        link(76, "x;1;c;d;e;0;7;p") + link(77, "x;1;c;d;e;0") + link(78, "x;1;c;d;e;0;0") +
        "</Items></Layer></Layers></Slide>"
        "<Slide><Layers/></Slide>";
    Lesson::setTag(l.slide(1), "kept");
    kp::xml::Document doc;
    // The folder has no effect on this conversion: the file below stays "sheet.pdf", without a
    // prefix.
    l.manager->ConvertLayeredDocument(rootOf(doc, layered), "ignored/");

    QList<KpInteractiveItem> first = recordsOf(l.slide(0));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].triggerIds, QList<uint64_t>({71}));
    ASSERT_EQ(first[0].actions.size(), 1);
    EXPECT_EQ(first[0].actions[0].interactiveType, "ACTION_OPENFILE");
    EXPECT_EQ(first[0].actions[0].reservation, "sheet.pdf");
    EXPECT_EQ(first[0].actions[0].activeMode, "click");
    EXPECT_EQ(first[1].actions[0].interactiveType, "ACTION_GOTOSLIDE");
    EXPECT_EQ(first[1].actions[0].reservation, Lesson::id(Lesson::netId(l.slide(3))));
    EXPECT_NE(first[0].uuid, first[0].actions[0].uuid);
    EXPECT_NE(first[0].uuid, first[1].uuid);

    EXPECT_EQ(Lesson::tag(l.slide(1)), "kept");

    // Past the last slide: "0"; an address kept whole; a kind outside 0..2
    // or too few fields: nothing.
    QList<KpInteractiveItem> third = recordsOf(l.slide(2));
    ASSERT_EQ(third.size(), 2);
    EXPECT_EQ(third[0].actions[0].reservation, "0");
    EXPECT_EQ(third[1].actions[0].interactiveType, "ACTION_OPENWEB");
    EXPECT_EQ(third[1].actions[0].reservation, "http://a.example/?q=1&r=2");
    // A Layers element without links still overwrites the tag with the empty text, unlike a Slide
    // with no Layers at all.
    EXPECT_EQ(Lesson::tag(l.slide(3)), kEmptyInteractiveText);
    EXPECT_TRUE(Lesson::tag(l.slide(4)).isNull());
}

TEST(OlderEdition, MissingStructureChangesNothing) {
    Lesson l(1);
    Lesson::setTag(l.slide(0), "kept");
    // Each text breaks off one level deeper, and the last has a child that is not a Slide. Both
    // converters must leave the tag alone for all four.
    for (const char* text : {"<Doc/>", "<Doc><DataManager/></Doc>", "<Doc><DataManager><Slides/></DataManager></Doc>",
                             "<Doc><DataManager><Slides><Page/></Slides></DataManager></Doc>"}) {
        kp::xml::Document doc;
        ASSERT_TRUE(doc.loadXml(text));
        l.manager->ConvertLayeredDocument(doc.documentElement(), {});
        l.manager->ConvertActionSettingsDocument(doc.documentElement(), {});
        EXPECT_EQ(Lesson::tag(l.slide(0)), "kept") << text;
    }
    // More slides in the text than in the presentation: the extra are dropped.
    kp::xml::Document doc;
    l.manager->ConvertLayeredDocument(rootOf(doc, "<Slide><Layers/></Slide><Slide><Layers/></Slide>"), {});
    EXPECT_EQ(Lesson::tag(l.slide(0)), kEmptyInteractiveText);
}

TEST(OlderEdition, ActionSettingsBecomeOneTriggerPerItem) {
    Lesson l(2);
    // Both probes land on the active slide, which is slide 0, so the second slide has neither of
    // them.
    const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
    const uint64_t b = Lesson::netId(l.doc->addProbe(30, 10).get());
    const QString A = Lesson::id(a), B = Lesson::id(b);
    const auto item = [](const QString& id, const QString& settings) {
        return QString("<KpProbeItem NetID=\"%1\">%2</KpProbeItem>").arg(id, settings);
    };
    // Item A holds ten settings and eight become actions: the sound and the show of A with the
    // unknown 999 give none. Showing "A,B," keeps only B, because A is the trigger itself, while
    // hiding "A,B," keeps both.
    const QString text =
        "<Slide><Items>" +
        item(A, "<ActionSettings><MouseLeftDown>"
                "<actionOpen OpenFileName=\"C:\\old\\lesson\\worksheet.doc\"/>"
                "<actionOpen OpenFileName=\"../../x\"/><actionOpen OpenFileName=\"/etc/passwd\"/>"
                "<actionHyperlink HyperLink=\"http://a.example/?x=1&amp;y=2\"/>"
                "<actionVisiable ItemNetIDShow=\"" + A + "," + B + ",\" ItemNetIDHide=\"\"/>"
                "<actionVisiable ItemNetIDShow=\"" + B + "\"/>"
                "<actionVisiable ItemNetIDShow=\"\" ItemNetIDHide=\"" + A + "," + B + ",\"/>"
                "<actionVisiable ItemNetIDShow=\"" + A + ",999,\"/>"
                "<actionGotoSlide GotoSlideNetID=\"4711\"/><actionSound/>"
                "</MouseLeftDown></ActionSettings>") +
        item(B, "<ActionSettings/>") + item("5", "<ActionSettings><MouseLeftDown/></ActionSettings>") +
        item("6", "<ActionSettings><MouseLeftDown><actionSound/></MouseLeftDown></ActionSettings>") +
        "</Items></Slide>"
        // The same show on a slide without B: the trigger has no action.
        "<Slide><Items>" + item("8", "<ActionSettings><MouseLeftDown><actionVisiable ItemNetIDShow=\"" + A + "," + B +
                                         ",\"/></MouseLeftDown></ActionSettings>") +
        "</Items></Slide>";
    kp::xml::Document doc;
    // From a stored file path only the last name survives, whether it is split by slashes or
    // backslashes, and it is put after this folder: "../../x" becomes "/lessons/files/x".
    l.manager->ConvertActionSettingsDocument(rootOf(doc, text), "/lessons/files/");

    const QList<KpInteractiveItem> first = recordsOf(l.slide(0));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].triggerIds, QList<uint64_t>({a}));
    const auto& acts = first[0].actions;
    ASSERT_EQ(acts.size(), 8);
    const struct {
        const char* kind;
        QString reservation;
        QList<uint64_t> targets;
    } expected[] = {
        {"ACTION_OPENFILE", "/lessons/files/worksheet.doc", {}},
        {"ACTION_OPENFILE", "/lessons/files/x", {}},
        {"ACTION_OPENFILE", "/lessons/files/passwd", {}},
        {"ACTION_OPENWEB", "http://a.example/?x=1&y=2", {}},
        {"ACTION_SHOW", "", {b}},
        {"ACTION_SHOW", "", {b}},  // without its trailing comma the last NetID stays whole
        {"ACTION_HIDE", "", {a, b}},
        {"ACTION_GOTOSLIDE", "4711", {}},
    };
    // The size assertion above keeps these eight reads inside the list.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(acts[i].interactiveType, expected[i].kind) << i;
        EXPECT_EQ(acts[i].reservation, expected[i].reservation) << i;
        EXPECT_EQ(acts[i].targetIds, expected[i].targets) << i;
        EXPECT_EQ(acts[i].activeMode, "click");
        EXPECT_FALSE(acts[i].executeState);
    }
    // Item 6 has a setting under MouseLeftDown, so it gets a trigger even though its sound
    // converts to nothing. B and item 5 have no setting there and get no trigger.
    EXPECT_EQ(first[1].triggerIds, QList<uint64_t>({6}));
    EXPECT_TRUE(first[1].actions.isEmpty());

    const QList<KpInteractiveItem> second = recordsOf(l.slide(1));
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second[0].actions.isEmpty());
}

TEST(OlderEdition, SlideLookupsByPosition) {
    Lesson l(2);
    const uint64_t a = Lesson::netId(l.doc->addProbe(10, 10).get());
    EXPECT_EQ(l.manager->GetSlideNetIDByIndex(1), Lesson::netId(l.slide(1)));
    // Positions run from 0, so with two slides 2 is already past the end. The answer 0 means no
    // slide, and it is what a layered link past the last slide stores as "0".
    EXPECT_EQ(l.manager->GetSlideNetIDByIndex(2), 0u);
    EXPECT_EQ(l.manager->GetSlideNetIDByIndex(-1), 0u);
    EXPECT_TRUE(l.manager->TargetsExistOnSlide(Lesson::id(a) + ",", 0));
    EXPECT_FALSE(l.manager->TargetsExistOnSlide(Lesson::id(a) + ",", 1)) << "targets on another slide";
    // Only separators, so there is no target to find, and that counts as false.
    EXPECT_FALSE(l.manager->TargetsExistOnSlide(",,", 0));
    EXPECT_FALSE(l.manager->TargetsExistOnSlide(Lesson::id(a), 5));
    // With no application there is no presentation to ask, and both lookups must still answer with
    // 0 and false.
    CKpGeneralEduManager alone(nullptr, nullptr);
    EXPECT_EQ(alone.GetSlideNetIDByIndex(0), 0u);
    EXPECT_FALSE(alone.TargetsExistOnSlide(Lesson::id(a), 0));
}
