// The document model: a presentation with slides and items built through
// commands, undone and redone, stored as "Slides" and "Slide" XML and read
// back; tags, slide attributes, background lines, slide list operations,
// group storage, item lists and refused input.
#include "DocumentTestKit.h"

#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "helpers/KpHelperXml.h"
#include "tests/support/TempRoot.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using List = CKpPrimitiveItems::List;

// Drives presentations through their slide list, item lists and command core, then checks the
// lists, the undo history, the recorded events and the written XML. writeDocument and readDocument
// carry a document between fixtures as a string, so the storage tests build in one fixture, load
// into a second and compare. rangeOf and groupItems prepare what the group command needs before it
// goes to AddCommand. Fixtures are local to a test and share no objects with one another, so
// NetIDs are what links an item to its loaded counterpart.
QString writeDocument(CKpPresentation* presentation, int32_t flags = loadBaseInformation) {
    kp::xml::Document doc;
    kp::xml::Element root = doc.createElement(QStringLiteral("DataManager"));
    doc.setDocumentElement(root);
    // The root is taken from the document again, so SaveToXml fills the element the document
    // holds.
    root = doc.documentElement();
    EXPECT_EQ(presentation->slides()->SaveToXml(doc, root, flags), S_OK);
    return root.xml();
}

// Text that does not parse returns E_INVALIDARG before the slide list is touched. That keeps a
// typing error in a test's XML apart from E_FAIL, the answer BadInput expects for a document
// without Slides.
HRESULT readDocument(CKpPresentation* presentation, const QString& xml, int32_t flags = loadBaseInformation) {
    kp::xml::Result r;
    kp::xml::Document doc = kp::xml::Document::fromXml(xml, &r);
    if (!r) return E_INVALIDARG;
    return presentation->slides()->LoadFromXml(doc, doc.documentElement(), flags);
}

// A new range of the items, as the presentation hands it out to commands.
kp::ComPtr<IKpPrimitiveItemRange> rangeOf(CKpPresentation* p, const std::vector<IKpPrimitiveItem*>& items) {
    kp::ComPtr<IKpPrimitiveItemRange> range;
    static_cast<IKpPresentation*>(p)->GetCommandItemRange(range.put());
    // Items go in by the order of the vector and duplicates are passed on, which the refusal of a
    // doubled item in GroupStorage depends on.
    for (IKpPrimitiveItem* item : items) range->AddPrimitiveItem(VARIANT_TRUE, item);
    return range;
}

// Groups the items through the command core's "ItemRange_Group", made by name.
HRESULT groupItems(CKpPresentation* p, const std::vector<IKpPrimitiveItem*>& items, kp::ComPtr<IKpPrimitiveItem>* out) {
    // Stops at the first step that fails. The out pointer is written after AddCommand, so a range
    // that SetParameters refuses leaves it untouched, while a failure of AddCommand itself still
    // hands out the group.
    kp::ComPtr<IKpPrimitiveItem> group;
    p->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
    kp::ComPtr<IKpCommand> made;
    HRESULT hr = p->CreateCommandByName(QStringLiteral("ItemRange_Group"), made.put());
    if (FAILED(hr)) return hr;
    // A static cast makes no check at run time; it holds because this name is the one that makes a
    // CKpCommandItemRangeGroup.
    auto* command = static_cast<CKpCommandItemRangeGroup*>(made.get());
    hr = command->SetParameters(rangeOf(p, items).get(), group.get());
    if (FAILED(hr)) return hr;
    hr = static_cast<IKpPresentation*>(p)->AddCommand(made.get());
    if (out) *out = group;
    return hr;
}

using kptest::netIdOf;

TEST(DocumentModel, BuildGroupUndoRedoWriteReadWriteAgainIdentically) {
    DocumentFixture f;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 3u);
    // Position -1 appends, and the new slide becomes the shown one, so after three slides the
    // index is 2. The probes below therefore land on the last slide.
    EXPECT_EQ(f.slides()->activeIndex(), 2);
    auto a = f.addProbe(10, 10), b = f.addProbe(50, 10), c = f.addProbe(90, 10);
    ASSERT_TRUE(a && b && c);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    EXPECT_EQ(list->GetItemCount(List::Shown), 3);

    kp::ComPtr<IKpPrimitiveItem> group;
    ASSERT_EQ(groupItems(f.presentation.get(), {a.get(), b.get()}, &group), S_OK);
    // The group goes on top; its children leave the shown list but stay on the slide.
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{c.get(), group.get()}));
    // The full list counts children as well: a, b, c and the group make 4, while the shown list
    // holds 2.
    EXPECT_EQ(list->GetItemCount(List::All), 4);
    kp::ComPtr<IKpPrimitiveItem> parent;
    a->get_ParentGroup(parent.put());
    EXPECT_EQ(parent.get(), group.get());

    // Everything went through the command core: three slides, three items, one group.
    CKpCommandsBuffer* buffer = f.presentation->commandBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Local().UndoList().Count(), 7);
    QStringList names;
    for (IKpCommand* command : buffer->Local().UndoList().Items()) {
        QString name;
        command->get_Name(&name);
        names << name;
    }
    EXPECT_EQ(names, (QStringList{"Slide_Create", "Slide_Create", "Slide_Create", "Item_Create", "Item_Create",
                                  "Item_Create", "ItemRange_Group"}));

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK); // ungroup: the children come back on top
    // Undo does not bring back the order from before the grouping. That was a, b, c; the children
    // are now put after c, which gives c, a, b.
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{c.get(), a.get(), b.get()}));
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK); // item c
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{a.get(), b.get()}));
    // Redo takes the undone commands up again from the last one undone: first the creation of c,
    // then the grouping. The shown list ends as it was right after the group was made.
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(list->items(List::Shown), (CKpPrimitiveItems::ItemVector{c.get(), group.get()}));
    VARIANT_BOOL can = 0;
    // Nothing is left to redo, but the seven commands can be undone again.
    f.ip()->IsRedoCommand(&can);
    EXPECT_EQ(can, 0);
    f.ip()->IsUndoCommand(&can);
    EXPECT_EQ(can, VARIANT_TRUE);
    // The history holds every command and a record of each undo and redo.
    EXPECT_EQ(buffer->Local().Count(), 7 + 4);

    const QString first = writeDocument(f.presentation.get());
    EXPECT_TRUE(first.contains(QLatin1String("GroupSonItems")));
    // The blank after the tag name keeps the enclosing "Slides" element out of the count.
    EXPECT_EQ(first.count(QLatin1String("<Slide ")), 3);

    DocumentFixture g;
    g.slides()->SetRestoreShownSlide(true); // show the slide that was shown, as a dual-board file does
    ASSERT_EQ(readDocument(g.presentation.get(), first), S_OK);
    ASSERT_EQ(g.slides()->visible().size(), 3u);
    CKpPrimitiveItems* readList = g.slides()->GetSlideAt(2)->itemList();
    EXPECT_EQ(readList->GetItemCount(List::Shown), 2);
    EXPECT_EQ(readList->GetItemCount(List::All), 4);
    // The pointers of the first presentation mean nothing in the second, but NetIDs are stored in
    // the XML, so the group and its children can be looked up by the ids of the originals.
    IKpPrimitiveItem* readGroup = readList->FindItemByNetID(List::Shown, netIdOf(group.get()));
    ASSERT_NE(readGroup, nullptr);
    EXPECT_NE(readList->FindItemByNetID(List::All, netIdOf(a.get())), nullptr);
    // A child read back from inside a group belongs to the slide but must stay out of the shown
    // list, just as after grouping.
    EXPECT_EQ(readList->FindItemByNetID(List::Shown, netIdOf(a.get())), nullptr);
    const QString second = writeDocument(g.presentation.get());
    // Equal text covers ids, order, nesting and the shown slide in one comparison. Plain strings
    // are compared so that a failure prints readable text.
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

TEST(DocumentModel, NetIDsAreUniqueAcrossTheDocument) {
    DocumentFixture f;
    std::set<uint64_t> ids;
    uint64_t pid = 0;
    f.ip()->get_NetID(&pid);
    ids.insert(pid);
    for (int s = 0; s < 5; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        ids.insert(f.slides()->activeSlide()->netId());
        for (int i = 0; i < 20; ++i) ids.insert(netIdOf(f.addProbe(float(i), 0).get()));
    }
    // The set drops duplicates, so its size reaches 1 + 5 + 5 * 20 = 106 only if no id occurs
    // twice among presentation, slides and items.
    EXPECT_EQ(ids.size(), 1u + 5u + 100u);
}

TEST(CreationByTypeName, KnownAndUnknownNames) {
    DocumentFixture f;
    // Type names are matched with their case: "kpgroupitem" differs from a known name in nothing
    // else and must make no item, as must an empty name.
    struct Case {
        const char* name;
        const char* type; // null: nothing made
    } cases[] = {{"KpGroupItem", "KpGroupItem"}, {"kpgroupitem", nullptr}, {"KpProbeItem", "KpProbeItem"},
                 {"KpNoSuchItem", nullptr},      {"", nullptr}};
    for (const Case& c : cases) {
        kp::ComPtr<IKpPrimitiveItem> item;
        f.presentation->CreateItemByName(QString::fromUtf8(c.name), item.put());
        // For an unknown name the test looks at the pointer, not at the result code: it has to
        // stay null.
        if (!c.type) {
            EXPECT_FALSE(item) << c.name;
            continue;
        }
        ASSERT_TRUE(item) << c.name;
        QString type;
        item->get_Type(&type);
        EXPECT_EQ(type, QString::fromUtf8(c.type));
        // An item has its NetID as soon as it is made by name, before it is put on a slide.
        EXPECT_NE(netIdOf(item.get()), 0u);
    }
}

TEST(Tags, KeysAndValuesWithSeparatorsSurviveARoundTrip) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    // The stored form joins keys and values with "|$|". The list therefore holds parts of that
    // separator, the whole separator, an empty value, and "%7C%", which contains the URL escape of
    // a bar and must come back as those four characters rather than be decoded.
    const std::pair<QString, QString> tags[] = {{"Lesson", "Fractions"}, {"Level", "2"},     {"a|b", "c$d"},
                                                {"$", "|"},              {"empty", ""},      {"pct", "%7C%"},
                                                {"x|$|y", "|$|"}};
    for (const auto& [k, v] : tags) slide->SetTag(k, v);
    const QString xml = slide->GetXml(kp::slide_xml::WriteBase);
    kp::ComPtr<CKpSlide> copy = CKpSlide::create();
    ASSERT_EQ(copy->LoadXml(xml, loadBaseInformation), S_OK);
    LONG count = 0;
    copy->GetTagCount(&count);
    // The count of 7 shows that no key or value was split into extra tags and that no two were
    // merged.
    EXPECT_EQ(count, LONG(std::size(tags)));
    for (const auto& [k, v] : tags) {
        QString value;
        copy->GetTag(k, &value);
        EXPECT_EQ(value, v) << k.toStdString();
    }
    // Plain tags keep the stored form.
    std::map<QString, QString> plain{{"Level", "2"}, {"Lesson", "Fractions"}};
    // The map sorts by key, so "Lesson" comes before "Level" whatever the order they were given
    // in. The separator follows each part, the last one included.
    EXPECT_EQ(CKpSlide::FormatTags(plain), QStringLiteral("Lesson|$|Fractions|$|Level|$|2|$|"));
    // The presentation's two tables are separate.
    static_cast<IKpTags*>(f.presentation.get())->SetTag(QStringLiteral("k"), QStringLiteral("file"));
    // Both interfaces have a SetTag and a GetTag, so the cast decides which table is meant. The
    // key "k" keeping two different values shows that neither write reached the other table.
    static_cast<IKpAttachTags*>(f.presentation.get())->SetTag(QStringLiteral("k"), QStringLiteral("attach"));
    QString v1, v2;
    static_cast<IKpTags*>(f.presentation.get())->GetTag(QStringLiteral("k"), &v1);
    static_cast<IKpAttachTags*>(f.presentation.get())->GetTag(QStringLiteral("k"), &v2);
    EXPECT_EQ(v1, QStringLiteral("file"));
    EXPECT_EQ(v2, QStringLiteral("attach"));
}

TEST(SlideXml, AttributesAndDefaults) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpSlide* slide = f.slides()->activeSlide();
    kp::xml::Document doc = kp::xml::Document::fromXml(slide->GetXml(kp::slide_xml::WriteBase));
    kp::xml::Element e = doc.documentElement();
    // Attributes at their default are left out of the text. "ID" is one of them because the first
    // slide has id 0; the second slide below has id 1 and writes it.
    for (const char* absent : {"ID", "XOffset", "YOffset", "XRate", "YRate", "ThumbnailRate", "Type", "BackColor",
                               "Transform", "MultiMediaFile", "SlideTagsInfo", "TextureLineType"})
        EXPECT_FALSE(e.hasAttribute(QString::fromUtf8(absent))) << absent;
    // NetID and the screen width are written even for a slide nobody has changed.
    EXPECT_TRUE(e.hasAttribute(QStringLiteral("NetID")));
    EXPECT_EQ(e.attributeOr(QStringLiteral("CXscreen"), {}), QStringLiteral("1024"));

    // A "Transparent" slide is written as "Screen" without "BackColor".
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFF112233u, QStringLiteral("cap.png"), nullptr);
    doc = kp::xml::Document::fromXml(f.slides()->activeSlide()->GetXml(kp::slide_xml::WriteBase));
    e = doc.documentElement();
    EXPECT_EQ(e.attributeOr(QStringLiteral("Type"), {}), QStringLiteral("Screen"));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("BackColor")));
    EXPECT_EQ(e.attributeOr(QStringLiteral("ID"), {}), QStringLiteral("1"));
    EXPECT_EQ(e.attributeOr(QStringLiteral("MultiMediaFile"), {}), QStringLiteral("cap.png"));

    // One-element file lists carry no separator and read back as they were.
    f.slides()->activeSlide()->SetFlashFile(QStringLiteral("intro.swf"));
    const QString flashXml = f.slides()->activeSlide()->GetXml(kp::slide_xml::WriteBase);
    // The document is a temporary here, so the element must keep its tree alive by itself for the
    // next line to read it.
    e = kp::xml::Document::fromXml(flashXml).documentElement();
    EXPECT_EQ(e.attributeOr(QStringLiteral("MultiFlashFile"), {}), QStringLiteral("intro.swf"));
    kp::ComPtr<CKpSlide> flashCopy = CKpSlide::create();
    ASSERT_EQ(flashCopy->LoadXml(flashXml, loadBaseInformation), S_OK);
    EXPECT_EQ(flashCopy->flashFile(), QStringLiteral("intro.swf"));
    // The background file is checked next to the flash file because the two are stored in separate
    // lists and must not be mixed up on reading.
    EXPECT_EQ(flashCopy->backgroundFile(), QStringLiteral("cap.png"));

    // Flag bit 2 alone: only "NetID".
    doc = kp::xml::Document::fromXml(slide->GetXml(kp::slide_xml::WriteNetID));
    EXPECT_EQ(doc.documentElement().attributeCount(), 1);

    // Reading: defaults, first of several files, negative ids refused.
    kp::ComPtr<CKpSlide> s = CKpSlide::create();
    ASSERT_EQ(s->LoadXml(QStringLiteral("<Slide ID=\"-5\" NetID=\"77\" BackColor=\"255,0,128,255,\" "
                                        "MultiMediaFile=\"a.png|b.png|\"/>"),
                         loadBaseInformation),
              S_OK);
    // Starts at 9 so that the 0 expected below must have been written by the call and cannot be
    // left over.
    ULONG id = 9;
    s->get_SlideID(&id);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(s->netId(), 77u);
    // The colour text lists alpha, red, green and blue in decimal: 255, 0, 128, 255 become FF, 00,
    // 80 and FF.
    EXPECT_EQ(s->color(), 0xFF0080FFu);
    QString type, file;
    s->get_SlideType(&type);
    s->get_SlideBackFile(&file);
    EXPECT_EQ(type, QStringLiteral("Normal"));
    // Of "a.png|b.png|" the slide reports the first name as its background file.
    EXPECT_EQ(file, QStringLiteral("a.png"));
    // Huge ids do not wrap into a negative slide number.
    ASSERT_EQ(s->LoadXml(QStringLiteral("<Slide ID=\"99999999999999\" NetID=\"18446744073709551615\"/>"),
                         loadBaseInformation),
              S_OK);
    s->get_SlideID(&id);
    // 99999999999999 does not fit into 32 bits. The test fixes no particular id, just that it
    // stays in the range of a non-negative signed number; a plain cut to 32 bits could exceed
    // that.
    EXPECT_LE(id, 0x7FFFFFFFu);
    EXPECT_EQ(s->LoadXml(QStringLiteral("<Slide"), loadBaseInformation), E_FAIL);
}

TEST(BackgroundLines, DefaultsAndXml) {
    KpSlideBackTextureLine set(1024, 768);
    ASSERT_EQ(set.entries().size(), 11u);
    // Row t holds the horizontal and vertical range of type t for a screen of 1024 by 768. Type 1
    // gives 768 / 9 = 85.33 both ways and type 2 gives 1024 / 12, also 85.33. The comparison
    // allows 0.001 for float rounding.
    const float expected[11][2] = {{0, 0},          {768.f / 9, 768.f / 9}, {1024.f / 12, 1024.f / 12},
                                   {128, 128},      {256, 256},             {256, 256},
                                   {51.2f, 30.72f}, {256, 51.2f},           {170.66667f, 34.133335f},
                                   {42.666668f, 25.6f}, {42.666668f, 128}};
    for (int t = 0; t < 11; ++t) {
        EXPECT_EQ(set.entries()[size_t(t)]->Type, t);
        EXPECT_NEAR(set.entries()[size_t(t)]->HorizonRange, expected[t][0], 1e-3) << t;
        EXPECT_NEAR(set.entries()[size_t(t)]->VerticalRange, expected[t][1], 1e-3) << t;
    }
    kp::xml::Document doc = kp::xml::Document::fromXml(set.GetXml());
    const auto props = doc.documentElement().childElements(QStringLiteral("LineProperty"));
    ASSERT_EQ(props.size(), 11);
    // 1 is the default for "Type" and is not written, so the entry of type 1 is the one without
    // the attribute.
    for (int t = 0; t < 11; ++t) EXPECT_EQ(props[t].hasAttribute(QStringLiteral("Type")), t != 1) << t;

    KpSlideBackTextureLine read(1024, 768);
    // Twelve bare elements are enough to be kept as read, so the values checked below are the
    // defaults of a missing attribute and not those of a screen size.
    read.LoadXml(QStringLiteral("<BackTextureLine>") + QStringLiteral("<LineProperty/>").repeated(12) +
                     QStringLiteral("</BackTextureLine>"),
                 1);
    ASSERT_EQ(read.entries().size(), 12u);
    const KpBackTextureLineProperty* p = read.FindProperty(1);
    ASSERT_NE(p, nullptr);
    // A missing "Type" reads as 1, so all twelve entries match and the first of them is returned.
    EXPECT_EQ(p, read.entries()[0].get());
    EXPECT_EQ(p->Color, 0xFF000000u);
    EXPECT_FLOAT_EQ(p->HorizonRange, 30.0f);
    EXPECT_EQ(p->HorizontalCount, 4);
    EXPECT_EQ(p->VerticalCount, 3);
    // A null string, text that does not parse and a set of ten entries must each leave the 11
    // screen defaults. The entry at 3 tells them apart from the entries read above: there it had
    // type 1, in the defaults it has type 3.
    for (const QString& text : {QString(), QStringLiteral("not xml"),
                                QStringLiteral("<B>") + QStringLiteral("<LineProperty/>").repeated(10) + "</B>"}) {
        read.LoadXml(text, 1);
        EXPECT_EQ(read.entries().size(), 11u);
        EXPECT_EQ(read.entries()[3]->Type, 3);
    }
    // The text survives a round trip unchanged.
    read.LoadXml(set.GetXml(), 1);
    EXPECT_EQ(read.GetXml(), set.GetXml());
}

TEST(SlideList, OperationsAndTheirEvents) {
    DocumentFixture f;
    IKpSlides* s = static_cast<IKpSlides*>(f.slides());
    // Position 1 lies past the end of an empty list and is refused before an event goes out. Once
    // there is one slide, the same 1 means append, as used below.
    EXPECT_EQ(s->AddSlide(1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), E_FAIL);
    EXPECT_TRUE(f.recorder->events.isEmpty());
    ASSERT_EQ(s->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    // No slide was shown before the first one, so a single ActivateSlide is recorded, between the
    // before and after events. From the second slide on there are two of them, 0 followed by -1.
    EXPECT_EQ(f.recorder->events,
              (QStringList{"SlideChanged:BeforeSlideAdd", "ActivateSlide:-1", "SlideChanged:AfterSlideAdd"}));
    f.recorder->events.clear();
    ASSERT_EQ(s->AddSlide(1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK); // append
    EXPECT_EQ(f.recorder->events, (QStringList{"SlideChanged:BeforeSlideAdd", "ActivateSlide:0", "ActivateSlide:-1",
                                               "SlideChanged:AfterSlideAdd"}));
    ASSERT_EQ(s->AddSlide(0, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK); // in front
    CKpSlide* front = f.slides()->GetSlideAt(0);
    ULONG id = 0;
    front->get_SlideID(&id);
    // Ids follow the order of creation, not the position: 0 and 1 are taken, so the third slide
    // gets 2 although it stands in front.
    EXPECT_EQ(id, 2u);
    LONG count = 0;
    s->get_SlideCount(&count);
    EXPECT_EQ(count, 3);
    kp::ComPtr<IKpSlide> slide;
    // With three slides the valid indexes run from 0 to 2.
    EXPECT_EQ(s->get_Slide(3, slide.put()), E_FAIL);
    EXPECT_EQ(s->get_Slide(2, slide.put()), S_OK);

    f.recorder->events.clear();
    // The slide just added in front is shown at index 0, so there is nothing to change. S_FALSE
    // still passes a SUCCEEDED test, so a caller that needs to know whether the slide changed has
    // to compare the value.
    EXPECT_EQ(s->SlideChangeShow(0, nullptr), S_FALSE); // already shown
    EXPECT_EQ(s->SlideChangeShow(-5, nullptr), E_FAIL);
    EXPECT_EQ(s->SlideChangeShow(3, nullptr), E_FAIL);
    EXPECT_TRUE(f.recorder->events.isEmpty());
    ASSERT_EQ(s->SlideChangeShow(2, nullptr), S_OK);
    EXPECT_EQ(f.recorder->events, (QStringList{"SlideChanged:BeforeSlideChange", "ActivateSlide:0",
                                               "ActivateSlide:-1", "SlideChanged:AfterSlideChange"}));
    EXPECT_EQ(f.slides()->activeIndex(), 2);
    // The change of the shown slide is a command of its own, so one undo goes back from index 2 to
    // 0 and leaves the three slides in place.
    f.ip()->UndoCommand();
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    f.ip()->UndoCommand(); // removes the front slide: the next one is shown
    EXPECT_EQ(f.slides()->visible().size(), 2u);
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    f.ip()->RedoCommand();
    // The addresses are compared: redo puts back the same slide object that undo took out, not a
    // new one with equal values.
    EXPECT_EQ(f.slides()->GetSlideAt(0), front);

    // Loading: shown slide and restore flag.
    const QString xml = writeDocument(f.presentation.get());
    DocumentFixture g;
    // The flag has to be set before reading, because it tells the loader to take over the shown
    // slide.
    g.slides()->SetRestoreShownSlide(true);
    ASSERT_EQ(readDocument(g.presentation.get(), xml), S_OK);
    EXPECT_EQ(g.slides()->activeIndex(), f.slides()->activeIndex());
}

TEST(GroupStorage, BothForms) {
    // Version 4 stands for documents that nest the children inside the group, version 2 for those
    // that list their ids and store the children under DeleteItems. The change lies at version 3.
    for (int version : {4, 2}) {
        DocumentFixture f;
        f.slides()->SetDocumentVersion(version);
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        auto a = f.addProbe(0, 0), b = f.addProbe(30, 0), c = f.addProbe(60, 0);
        kp::ComPtr<IKpPrimitiveItem> inner, outer;
        ASSERT_EQ(groupItems(f.presentation.get(), {a.get(), b.get()}, &inner), S_OK);
        // The inner group becomes a child together with c, so both forms have to store a group
        // within a group.
        ASSERT_EQ(groupItems(f.presentation.get(), {inner.get(), c.get()}, &outer), S_OK);
        const QString xml = writeDocument(f.presentation.get());
        if (version >= 3) {
            EXPECT_TRUE(xml.contains(QLatin1String("GroupSonItems")));
            EXPECT_FALSE(xml.contains(QLatin1String("DeleteItems")));
        } else {
            EXPECT_TRUE(xml.contains(QLatin1String("GroupNetIDs")));
            EXPECT_TRUE(xml.contains(QLatin1String("DeleteItems")));
        }
        DocumentFixture g;
        // The reading side is set to the version the text was written with, before it loads.
        g.slides()->SetDocumentVersion(version);
        ASSERT_EQ(readDocument(g.presentation.get(), xml), S_OK);
        CKpPrimitiveItems* list = g.slides()->activeSlide()->itemList();
        EXPECT_EQ(list->GetItemCount(List::Shown), 1) << version;
        // Shown is the outer group alone; the full list adds the inner group and the three probes,
        // which makes 5.
        EXPECT_EQ(list->GetItemCount(List::All), 5) << version;
        IKpPrimitiveItem* readOuter = list->FindItemByNetID(List::Shown, netIdOf(outer.get()));
        ASSERT_NE(readOuter, nullptr);
        void* obj = nullptr;
        // GetCOMObj hands out an untyped pointer to the implementing object. The cast below is
        // right because the item found is known to be a group; for another type it would go wrong
        // unnoticed.
        readOuter->GetCOMObj(&obj);
        QList<uint64_t> ids;
        ASSERT_EQ(static_cast<CKpGroupItem*>(obj)->CollectChildNetIDs(ids), S_OK);
        // The ids come from all levels below the outer group, without its own: a, b, c and the
        // inner group make 4. Finding a, which sits in the inner group, shows that the walk goes
        // down.
        EXPECT_EQ(ids.size(), 4) << version;
        EXPECT_TRUE(ids.contains(netIdOf(a.get())));
        EXPECT_EQ(writeDocument(g.presentation.get()), xml) << version;
    }
}

TEST(GroupStorage, CyclesAndDeepNestingAreRefused) {
    DocumentFixture f;
    f.slides()->SetDocumentVersion(2);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // Two groups naming each other, and one naming itself.
    const QString xml = QStringLiteral(
        "<DataManager><Slides><Slide NetID=\"5\"><Items>"
        "<KpGroupItem NetID=\"100\" GroupNetIDs=\"200,1,\"/><KpGroupItem NetID=\"300\" GroupNetIDs=\"300,\"/>"
        "</Items><DeleteItems><KpGroupItem NetID=\"200\" GroupNetIDs=\"100,\"/><KpProbeItem NetID=\"1\"/>"
        "</DeleteItems></Slide></Slides></DataManager>");
    // Group 100 names 200 and the probe 1, and 200 names 100 back. Following children without a
    // check would go 100, 200, 100 and on without end; group 300 would do so by itself.
    DocumentFixture g;
    g.slides()->SetDocumentVersion(2);
    ASSERT_EQ(readDocument(g.presentation.get(), xml), S_OK);
    CKpPrimitiveItems* list = g.slides()->activeSlide()->itemList();
    for (IKpPrimitiveItem* item : list->items(List::All)) {
        QRectF r;
        float x, y, w, h;
        EXPECT_EQ(item->GetBoundingBox(&x, &y, &w, &h), S_OK); // terminates
        // The type is asked first and anything but a group gives null, so the untyped pointer is
        // cast just for real groups.
        if (CKpGroupItem* grp = [&] { void* o = nullptr; QString t; item->get_Type(&t);
                                      if (t != "KpGroupItem") return (CKpGroupItem*)nullptr;
                                      item->GetCOMObj(&o); return static_cast<CKpGroupItem*>(o); }()) {
            QList<uint64_t> ids;
            grp->CollectChildNetIDs(ids);
            // The document has four items, so a group can reach three others at most; a larger
            // number would mean that ids were collected repeatedly.
            EXPECT_LE(ids.size(), 3);
        }
    }
    // Very deep nesting in the inside form is refused, not recursed without end.
    QString deep = QStringLiteral("<KpProbeItem NetID=\"9\"/>");
    // Built from the inside out: each pass wraps the text so far in one more group, so the probe
    // ends up 5000 levels deep and the outermost group has NetID 5999.
    for (int i = 0; i < 5000; ++i)
        deep = QStringLiteral("<KpGroupItem NetID=\"%1\"><GroupSonItems>").arg(1000 + i) + deep +
               QStringLiteral("</GroupSonItems></KpGroupItem>");
    DocumentFixture h;
    ASSERT_EQ(readDocument(h.presentation.get(), QStringLiteral("<DataManager><Slides><Slide NetID=\"6\"><Items>") +
                                                     deep + QStringLiteral("</Items></Slide></Slides></DataManager>")),
              S_OK);
    // Loading as a whole succeeds and the slide exists; the refused nesting simply leaves no shown
    // item on it.
    EXPECT_EQ(h.slides()->activeSlide()->itemList()->GetItemCount(List::Shown), 0);
    // A group may not hold itself.
    kp::ComPtr<IKpPrimitiveItem> grp;
    // This group is made by name but not placed on a slide, which is what the first refusal below
    // is about.
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), grp.put());
    auto a = f.addProbe(0, 0);
    EXPECT_TRUE(FAILED(groupItems(f.presentation.get(), {a.get(), grp.get()}, nullptr))); // not on the slide
    CKpCommandItemRangeGroup* raw = nullptr;
    CKpCommandItemRangeGroup::Create(f.ip(), &raw);
    // The command is made directly instead of through groupItems, so that the group to fill can
    // also be passed as a member of the range. The smart pointer takes over what Create handed
    // out.
    kp::ComPtr<CKpCommandItemRangeGroup> cmd = kp::ComPtr<CKpCommandItemRangeGroup>::adopt(raw);
    EXPECT_EQ(cmd->SetParameters(rangeOf(f.presentation.get(), {a.get(), grp.get()}).get(), grp.get()), E_INVALIDARG);
    // The same item twice in one range is refused too; otherwise the group would hold a child two
    // times.
    EXPECT_EQ(groupItems(f.presentation.get(), {a.get(), a.get()}, nullptr), E_INVALIDARG);
}

TEST(ItemList, OrderingAndLookupByNetID) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 5; ++i) items.push_back(f.addProbe(float(10 * i), 0));
    for (int i = 0; i < 5; ++i) {
        // Starts at -1, so a lookup that finds the item but does not report its position would
        // fail the check for item 0 as well.
        int index = -1;
        EXPECT_EQ(list->FindItemByNetID(List::Shown, netIdOf(items[size_t(i)].get()), &index), items[size_t(i)].get());
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(list->FindItemByNetID(List::All, 12345), nullptr);
    KpVariant idx = KpVariant(int32_t(4));
    kp::ComPtr<IKpPrimitiveItem> got;
    EXPECT_EQ(list->Item(idx, got.put()), S_OK);
    EXPECT_EQ(got.get(), items[4].get());
    // Five items allow the indexes 0 to 4, so 5 and -1 lie just outside on either side.
    EXPECT_EQ(list->Item(KpVariant(int32_t(5)), got.put()), E_FAIL);
    EXPECT_EQ(list->Item(KpVariant(int32_t(-1)), got.put()), E_FAIL);
    IKpPrimitiveItem* untouched = nullptr;
    // A string is not turned into an index, not even "0": the call reports S_OK and leaves the
    // pointer alone. A caller has to look at the pointer as well as the result.
    EXPECT_EQ(list->Item(KpVariant(QStringLiteral("0")), &untouched), S_OK);
    EXPECT_EQ(untouched, nullptr);
    // Erasing reports a position past the end as an error, unlike RemoveItemAt below, which
    // ignores it.
    EXPECT_EQ(list->ShowVectorItemsErase(5), E_FAIL);
    EXPECT_EQ(list->ShowVectorItemsErase(0), S_OK);
    // After the erase the shown list is 1, 2, 3, 4, and inserting item 0 at position 2 gives 1, 2,
    // 0, 3, 4. The full list keeps its 5 items throughout, so the item is moved and not doubled.
    EXPECT_EQ(list->ShowVectorItemsInsert(items[0].get(), 2), S_OK);
    EXPECT_EQ(list->items(List::Shown)[2], items[0].get());
    EXPECT_EQ(list->GetItemCount(List::All), 5);
    list->RemoveItemAt(List::Shown, 99); // nothing
    EXPECT_EQ(list->GetItemCount(List::Shown), 5);
    // Items 0 and 4 were placed at x = 0 and x = 40, and the right edge of 60 comes from a probe
    // width of 20. The id 777 belongs to no item and must not widen the box or make the call fail.
    const QRectF box = list->GetItemsBoundingBox({netIdOf(items[0].get()), netIdOf(items[4].get()), 777});
    EXPECT_FLOAT_EQ(float(box.left()), 0.0f);
    EXPECT_FLOAT_EQ(float(box.right()), 60.0f);
    // Unknown item types in the XML are kept as read, before the rest.
    DocumentFixture g;
    ASSERT_EQ(readDocument(g.presentation.get(),
                           QStringLiteral("<DataManager><Slides><Slide><Items><KpNoSuchType NetID=\"4\"/>"
                                          "<KpProbeItem NetID=\"8\"/></Items></Slide></Slides></DataManager>")),
              S_OK);
    ASSERT_EQ(g.slides()->activeSlide()->itemList()->GetItemCount(List::All), 2);
    // The NetID of the unknown type can still be read, so the item can be found by it like any
    // other.
    EXPECT_EQ(netIdOf(g.slides()->activeSlide()->itemList()->items(List::All)[0]), 4u);
    EXPECT_EQ(netIdOf(g.slides()->activeSlide()->itemList()->items(List::All)[1]), 8u);
}

TEST(BadInput, MissingSlidesAndRates) {
    DocumentFixture f;
    // Without a Slides element there is nothing to load and the call fails. The same fixture then
    // loads the next text, so a failed load must not block a later one.
    EXPECT_EQ(readDocument(f.presentation.get(), QStringLiteral("<DataManager/>")), E_FAIL);
    ASSERT_EQ(readDocument(f.presentation.get(),
                           QStringLiteral("<DataManager SlideChangeRate=\"0\" SlideRateOfChange=\"-3\" "
                                          "SlideChangeRateByView=\"-0\"><Slides SlideBase=\"-7\" ShowSlideID=\"99\" "
                                          "SlideWidth=\"-5\"><Slide/></Slides></DataManager>")),
              S_OK);
    float zoom = 0;
    f.slides()->get_SlideRatioSize(&zoom);
    // None of the zero or negative rates may reach the zoom, which stays at 100.
    EXPECT_FLOAT_EQ(zoom, 100.0f);
    EXPECT_EQ(f.slides()->slideBase(), 0);
    // The text asks for slide 99 to be shown while it has one slide, so the index must end within
    // the list, at 0.
    EXPECT_EQ(f.slides()->activeIndex(), 0);
    const QString xml = writeDocument(f.presentation.get());
    // The refused values are not carried into the next save either: with rates and width back at
    // their defaults, the attributes are left out.
    EXPECT_FALSE(xml.contains(QLatin1String("SlideChangeRate")));
    EXPECT_FALSE(xml.contains(QLatin1String("SlideWidth")));
}

// Lays out one network record: the text length in bytes, the attachment length, the text as
// UTF-16, then the attachment. A UTF-16 unit takes two bytes, hence the doubling. Both lengths are
// parameters rather than taken from the data, so a test can write a header that contradicts what
// follows it.
QByteArray record(int32_t xmlLength, int32_t attachLength, const QString& xml, const QByteArray& attach) {
    QByteArray r(8, 0);
    std::memcpy(r.data(), &xmlLength, 4);
    std::memcpy(r.data() + 4, &attachLength, 4);
    r.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    r.append(attach);
    return r;
}

TEST(NetworkRecords, TruncatedOrOversizedRecordsAreRefused) {
    DocumentFixture f;
    kptest::TempRoot root;
    f.presentation->SetDataFolder(root.path());
    f.presentation->SetCanvasWnd(7);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // Two peers' slides of the same length, each naming its own NetID.
    const QString xml = QStringLiteral("<Slide_Create Name=\"Slide_Create\" IDs=\"555,0,\"/>");
    const QString xml2 = QStringLiteral("<Slide_Create Name=\"Slide_Create\" IDs=\"556,0,\"/>");
    // The text has 48 characters, so L is 96 bytes and a record without attachment takes 104.
    const int32_t L = int32_t(xml.size() * 2);
    // The size is passed apart from the bytes. In the odd case one extra byte fills the record up
    // to its stated 97, so the half character alone is the reason to refuse it. In the overflow
    // case 8 + 96 + 0x7FFFFFF0 passes the largest 32-bit signed number; a sum kept in 32 bits
    // could turn negative and seem to fit.
    struct Case {
        QByteArray bytes;
        LONG size;
        HRESULT expected;
    } cases[] = {
        {record(L, 0, xml, {}), LONG(8 + L), S_OK},
        {record(L, 3, xml2, "abc"), LONG(8 + L + 3), S_OK},
        {record(L, 0, xml, {}), LONG(8 + L), S_OK},                    // the first again: queued, makes nothing
        {record(L + 1, 0, xml, "x"), LONG(8 + L + 1), E_INVALIDARG},  // odd length
        {record(-2, 0, xml, {}), LONG(8 + L), E_INVALIDARG},          // negative
        {record(L, -1, xml, {}), LONG(8 + L), E_INVALIDARG},          // negative attachment
        {record(L + 200, 0, xml, {}), LONG(8 + L), E_INVALIDARG},     // longer than the data
        {record(L, 0x7FFFFFF0, xml, {}), LONG(8 + L), E_INVALIDARG},  // overflow of the sum
        {record(L, 0, xml, {}).left(5), 5, E_INVALIDARG},              // truncated header
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(c.bytes.constData()), c.size, 0),
                  c.expected);
    // Accepting a record just queues it; the three good ones, the repeated one included, wait here
    // until ProcessNetCommands runs them.
    EXPECT_EQ(f.presentation->queuedNetRecords(), 3);
    EXPECT_EQ(f.presentation->ProcessNetCommands(), S_OK);
    // One local slide plus 555 and 556 make 3, so the second record for 555 added none. The new
    // slides stand behind the local one in the order they arrived.
    ASSERT_EQ(f.slides()->visible().size(), 3u);
    EXPECT_EQ(f.slides()->GetSlideAt(1)->netId(), 555u);
    EXPECT_EQ(f.slides()->GetSlideAt(2)->netId(), 556u);
    // A record naming an unknown command, or holding broken XML, is dropped.
    const QString bad = QStringLiteral("<X Name=\"NoSuchCommand\"/>");
    QByteArray r = record(int32_t(bad.size() * 2), 0, bad, {});
    // The header fits the data, so the record is accepted. The command name is not judged until
    // the queue is processed, and that call also returns S_OK, so a bad record does not stop the
    // queue.
    EXPECT_EQ(f.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0), S_OK);
    EXPECT_EQ(f.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(f.slides()->visible().size(), 3u);
}

TEST(Presentation, StringChannelApplicationAndOverlapListeners) {
    DocumentFixture f;
    KpVariant v;
    // The string has a target, an action and an argument, parted by semicolons. The command made
    // comes back as an object in the variant.
    EXPECT_EQ(f.ip()->ShortCut(QStringLiteral("Presentation;CreateCommandAccordName;Slide_Change_Show"), &v), S_OK);
    EXPECT_NE(v.unknown(), nullptr);
    // The target is compared with its case, so a small "p" is enough to fail. The next two calls
    // fail on the action asked for and on a command name that does not exist.
    EXPECT_EQ(f.ip()->ShortCut(QStringLiteral("presentation;CreateCommandAccordName;Slide_Change_Show"), &v), E_FAIL);
    EXPECT_EQ(f.ip()->ShortCut(QStringLiteral("AllInOne;PerformPaint;"), &v), E_FAIL);
    EXPECT_EQ(f.ip()->ShortCut(QStringLiteral("AllInOne;CreateCommandAccordName;Nope"), &v), E_FAIL);
    EXPECT_EQ(f.ip()->put_Application(nullptr), S_OK);
    // The application can be set once; the first call counts even though it passed null.
    EXPECT_EQ(f.ip()->put_Application(nullptr), E_FAIL);
    ISelectionOverlapCenter* center = f.presentation.get();
    EXPECT_EQ(center->AddListener(nullptr), E_FAIL);
    EXPECT_EQ(center->AddListener(static_cast<ISelectionOverlapListener*>(f.presentation.get())), S_OK);
    EXPECT_EQ(center->AddListener(static_cast<ISelectionOverlapListener*>(f.presentation.get())), S_OK);
    kp::ComPtr<ISelectionOverlapListener> l;
    // The same listener was added twice and holds two places, 0 and 1, so index 2 is the first one
    // past the end.
    EXPECT_EQ(center->GetListener(2, l.put()), E_FAIL);
    EXPECT_EQ(center->GetListener(-1, l.put()), E_FAIL);
    // The listener is removed through another interface of the same object, so it has to be
    // matched by object and not by pointer value. One call takes out one of the two entries, which
    // leaves 1.
    EXPECT_EQ(center->RemoveListener(static_cast<ISelectionOverlapCenter*>(f.presentation.get())), S_OK);
    LONG count = 0;
    center->GetListenerCount(&count);
    EXPECT_EQ(count, 1);
    center->RemoveListener(static_cast<ISelectionOverlapCenter*>(f.presentation.get()));
    kp::ComPtr<IKpSlides> s;
    EXPECT_EQ(f.ip()->get_Slides(s.put()), S_OK);
}

} // namespace
