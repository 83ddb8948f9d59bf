// Items of a type no item builder serves are kept: a lesson opened where the
// module of its items is missing writes every item back as it was read, in
// its place among the items and with its NetID, shows each as a framed
// placeholder, and lets it be moved and deleted with undo.
#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/items/KpKeptItem.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpItemIds.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A presentation that knows no item type but the group.
struct BareDocument {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    BareDocument() { CKpSlide::SetScreenSize(1024, 768); }
    ~BareDocument() { presentation->finalRelease(); }
    CKpSlides* slides() const { return presentation->slides(); }
    IKpPresentation* ip() const { return static_cast<IKpPresentation*>(presentation.get()); }
    std::vector<IKpPrimitiveItem*> items(size_t slide, CKpPrimitiveItems::List list = CKpPrimitiveItems::List::Shown) {
        return slides()->visible()[slide]->itemList()->items(list);
    }
};

QString typeOf(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    return type;
}

// Three slides of probes; some moved, one hidden, so that the kept items
// carry matrices and a place in the list of all items.
QByteArray probeDocument(QList<uint64_t>* ids = nullptr) {
    DocumentFixture f;
    for (int s = 0; s < 3; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < 4; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(float(10 + 40 * i), float(20 + s));
            if (i == 2) kp::query<IKpTransform>(item.get())->Translate(3.5f, -2.25f, 0);
            if (ids) ids->append(kptest::netIdOf(item.get()));
        }
    }
    // A group of two probes on the last slide: its members are kept inside it.
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(300, 300), b = f.addProbe(340, 300);
    if (ids) *ids << kptest::netIdOf(a.get()) << kptest::netIdOf(b.get());
    kp::ComPtr<IKpPrimitiveItemRange> members;
    f.ip()->GetCommandItemRange(members.put());
    for (auto* item : {a.get(), b.get()}) members->AddPrimitiveItem(VARIANT_TRUE, item);
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
    kp::ComPtr<IKpCommand> grouping;
    f.presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), grouping.put());
    static_cast<CKpCommandItemRangeGroup*>(grouping.get())->SetParameters(members.get(), group.get());
    f.ip()->AddCommand(grouping.get());
    f.slides()->SetActiveIndex(0);
    f.slides()->SetActiveSlide(f.slides()->visible()[0]);
    QByteArray out;
    f.presentation->SaveDocumentXml(loadBaseInformation, out);
    return out;
}

} // namespace

TEST(KeptItem, ALessonOpenedWithoutItsItemModuleIsWrittenBackByteForByte) {
    QList<uint64_t> ids;
    const QByteArray written = probeDocument(&ids);
    ASSERT_FALSE(written.isEmpty());

    BareDocument bare;
    ASSERT_EQ(bare.presentation->LoadDocumentXml(written, loadBaseInformation), S_OK);
    ASSERT_EQ(bare.slides()->visible().size(), 3u);
    QList<uint64_t> read;
    for (size_t s = 0; s < 3; ++s) {
        const auto items = bare.items(s);
        ASSERT_EQ(items.size(), s == 2 ? 5u : 4u) << "slide " << s;
        for (IKpPrimitiveItem* item : items) {
            if (typeOf(item) == QLatin1String("KpGroupItem")) {
                // The group is served by the canvas itself; its members are kept.
                for (const auto& member : kp::commands::groupMembers(item)) {
                    EXPECT_TRUE(kp::query<IKpKeptItem>(member.get()));
                    read << kptest::netIdOf(member.get());
                }
                continue;
            }
            EXPECT_EQ(typeOf(item), QStringLiteral("KpProbeItem"));
            EXPECT_TRUE(kp::query<IKpKeptItem>(item));
            read << kptest::netIdOf(item);
        }
    }
    EXPECT_EQ(read, ids) << "every item in its place with its NetID";
    QByteArray again;
    ASSERT_EQ(bare.presentation->SaveDocumentXml(loadBaseInformation, again), S_OK);
    EXPECT_EQ(again, written);

    // Where the module is there again, the items are probes once more.
    DocumentFixture f;
    ASSERT_EQ(f.presentation->LoadDocumentXml(again, loadBaseInformation), S_OK);
    const auto items = f.slides()->visible()[1]->itemList()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FALSE(kp::query<IKpKeptItem>(items[0]));
    EXPECT_EQ(typeOf(items[0]), QStringLiteral("KpProbeItem"));
}

// Elements no reader expects: each is kept, never refused, and written back
// as it stood (a NetID is added where it had none, as for every item).
TEST(KeptItem, HostileElementsAreKeptAsTheyStand) {
    const QString huge(1 << 20, QLatin1Char('z'));
    QString manyChildren;
    for (int i = 0; i < 5000; ++i) manyChildren += QStringLiteral("<Part N=\"%1\">text %1</Part>").arg(i);
    QString deep;
    for (int i = 0; i < 2000; ++i) deep += QStringLiteral("<D>");
    for (int i = 0; i < 2000; ++i) deep += QStringLiteral("</D>");
    const struct {
        const char* what;
        QString element;
    } cases[] = {
        {"a plug-in item", QStringLiteral("<KpMathFormula NetID=\"77\" Bound=\"1.00,2.00,50.00,2.00,50.00,30.00,1.00,"
                                          "30.00,\" Formula=\"x&lt;2 &amp; y\"><Symbols><S v=\"a\"/></Symbols>"
                                          "</KpMathFormula>")},
        {"a huge attribute", QStringLiteral("<KpHuge NetID=\"78\" Data=\"%1\"/>").arg(huge)},
        {"many children", QStringLiteral("<KpMany NetID=\"79\">%1</KpMany>").arg(manyChildren)},
        {"deep nesting", QStringLiteral("<KpDeep NetID=\"80\">%1</KpDeep>").arg(deep)},
        {"broken numbers", QStringLiteral("<KpBroken NetID=\"81\" Bound=\"abc,,1e999,-nan,\" TransformMatrix=\"nan,"
                                          "inf,x,1,2,\" Factor=\"--\" Visible=\"maybe\"/>")},
        {"no NetID", QStringLiteral("<KpNoId Bound=\"0.00,0.00,10.00,0.00,10.00,10.00,0.00,10.00,\"/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString slide = QStringLiteral("<Slide><Items>%1</Items></Slide>").arg(c.element);
        BareDocument bare;
        ASSERT_EQ(bare.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
        CKpSlide* target = bare.slides()->activeSlide();
        ASSERT_EQ(target->LoadXml(slide, loadBaseInformation), S_OK);
        const auto items = bare.items(0);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NE(kptest::netIdOf(items[0]), 0u);
        ASSERT_TRUE(kp::query<IKpKeptItem>(items[0]));
        float x = 0, y = 0, w = 0, h = 0;
        items[0]->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && w > 0 && h > 0)
            << x << " " << y << " " << w << " " << h;

        const QString saved = target->GetXml(saveBaseInformation);
        const kp::xml::Document expected = kp::xml::Document::fromXml(c.element);
        const kp::xml::Document got = kp::xml::Document::fromXml(saved);
        const kp::xml::Element item = got.documentElement().firstChildElement("Items").firstChildElement("");
        ASSERT_FALSE(item.isNull()) << saved.left(300).toStdString();
        // The element as read, with the NetID it was given and the matrix
        // its slide writes for every item.
        kp::xml::Element want = expected.documentElement();
        if (!want.hasAttribute("NetID")) want.setAttributeUInt64("NetID", kptest::netIdOf(items[0]));
        kp::xml::Element have = item.cloneNode(true);
        have.removeAttribute("OnlyItemTransformMatrix");
        EXPECT_EQ(have.xml(), want.xml());
    }
}

// An element that names an attribute twice is no XML: it is refused (kept as
// read, it would be written back so) while the slide keeps its other items,
// and the lesson's text stays the same over a save and a reopen.
TEST(KeptItem, AnElementWithARepeatedAttributeIsRefusedAndTheLessonStaysStable) {
    const QByteArray document =
        "<?xml version='1.0' encoding='UTF-8'?><WorkSpace><DataManager Tev-Version=\"5\" PresentationNetID=\"5\">"
        "<Slides><Slide NetID=\"6\"><Items>"
        "<KpOther NetID=\"91\" Bound=\"0.00,0.00,10.00,0.00,10.00,10.00,0.00,10.00,\"/>"
        "<KpTwice NetID=\"92\" Bound=\"0.00,0.00,10.00,0.00,10.00,10.00,0.00,10.00,\" NetID=\"93\"/>"
        "<KpNested NetID=\"94\"><Part A=\"1\" A=\"2\"/></KpNested>"
        "</Items></Slide></Slides></DataManager></WorkSpace>";
    QByteArray first, second;
    {
        BareDocument bare;
        ASSERT_EQ(bare.presentation->LoadDocumentXml(document, loadBaseInformation), S_OK);
        ASSERT_EQ(bare.slides()->visible().size(), 1u);
        const auto items = bare.items(0, CKpPrimitiveItems::List::All);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(typeOf(items[0]), QStringLiteral("KpOther"));
        ASSERT_EQ(bare.presentation->SaveDocumentXml(saveBaseInformation, first), S_OK);
    }
    EXPECT_FALSE(first.contains("KpTwice"));
    EXPECT_FALSE(first.contains("KpNested"));
    BareDocument reopened;
    ASSERT_EQ(reopened.presentation->LoadDocumentXml(first, loadBaseInformation), S_OK);
    ASSERT_EQ(reopened.presentation->SaveDocumentXml(saveBaseInformation, second), S_OK);
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

TEST(KeptItem, APlaceholderShowsItsTypeAndMovesAndGoesWithUndo) {
    kptest::ensureGuiApp();
    BareDocument bare;
    ASSERT_EQ(bare.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    CKpSlide* slide = bare.slides()->activeSlide();
    ASSERT_EQ(slide->LoadXml(QStringLiteral("<Slide><Items><KpCameraShot NetID=\"5\" Bound=\"20.00,30.00,220.00,"
                                            "30.00,220.00,110.00,20.00,110.00,\" Lens=\"wide\"/></Items></Slide>"),
                             loadBaseInformation),
              S_OK);
    const QString before = slide->GetXml(saveBaseInformation);
    ASSERT_EQ(bare.items(0).size(), 1u);
    IKpPrimitiveItem* item = bare.items(0)[0];
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(20, 30, 200, 80));

    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ASSERT_EQ(item->PerformItemPaint(&painter, 0, 0, 300, 200), S_OK);
    }
    auto dark = [&](int px, int py) { return qGray(image.pixel(px, py)) < 200; };
    int frame = 0;
    for (int px = 20; px <= 220; ++px) frame += dark(px, 30);
    EXPECT_GT(frame, 60) << "a dashed frame along the top edge";
    int inside = 0;
    for (int py = 40; py < 100; ++py)
        for (int px = 30; px < 210; ++px) inside += dark(px, py);
    EXPECT_GT(inside, 20) << "the type name inside the frame";
    EXPECT_FALSE(dark(10, 10));
    EXPECT_FALSE(dark(260, 150));

    // Moved with the item command: the matrix is written into the kept
    // element, and undo gives the element back as it was.
    kp::ComPtr<IKpPrimitiveItemRange> range;
    bare.ip()->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, item);
    KpCommandArguments move{.objects = {range.get()}, .values = {15.0, -5.0}};
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(bare.ip(), QStringLiteral("Item_Translate"), move), S_OK);
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(35, 25, 200, 80));
    const QString moved = slide->GetXml(saveBaseInformation);
    EXPECT_TRUE(moved.contains(QStringLiteral("TransformMatrix=\"1.000000,0.000000,0.000000,1.000000,15.000000,-5.000000,\"")))
        << moved.toStdString();
    EXPECT_TRUE(moved.contains(QStringLiteral("Lens=\"wide\"")));
    ASSERT_EQ(bare.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(slide->GetXml(saveBaseInformation), before);

    // Deleted: gone from the slide and its stored form; undo brings it back.
    kp::ComPtr<IKpPrimitiveItemRange> doomed;
    bare.ip()->GetCommandItemRange(doomed.put());
    doomed->AddPrimitiveItem(VARIANT_TRUE, item);
    ASSERT_EQ(doomed->Delete(), S_OK);
    EXPECT_TRUE(bare.items(0).empty());
    EXPECT_FALSE(slide->GetXml(saveBaseInformation).contains(QStringLiteral("KpCameraShot")));
    ASSERT_EQ(bare.ip()->UndoCommand(), S_OK);
    ASSERT_EQ(bare.items(0).size(), 1u);
    EXPECT_EQ(slide->GetXml(saveBaseInformation), before);
}
