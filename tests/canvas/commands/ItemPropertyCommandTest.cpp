// A property put on several items as one undoable command: each item gets
// its own former value back on undo, the record's value types, a peer that
// ends with the sender's items, playback of a single item, refused records.
#include "canvas/commands/KpCommandItemsPropertyChange.h"
#include "canvas/items/KpCanvasColor.h"
#include "tests/canvas/commands/ItemEditTestKit.h"

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

namespace {
// Puts one property value on several items through a single command and follows it through undo,
// redo, the written record, a peer and the player. The command keeps one former value for each
// item, so that undo can give different values back although the new value is shared. Properties
// are addressed by number; PictureItem adds a text property of its own so that file names can be
// tested. The remaining tests check how value types are written and read, and which records and
// arguments are refused before anything changes.
const QString kName = QStringLiteral("ItemsProperty_Change");
// This number appears again as ItemProperty="7001" in the record of the file name test; both must
// stay the same.
constexpr DISPID kPicture = 7001;

// An item with a text property naming its picture file.
class PictureItem : public KitItem<PictureItem, IKpRenderPropertyImpl<PictureItem, false>> {
public:
    PictureItem() { m_typeName = QStringLiteral("KpPictureItem"); }
    // The table is built once, on first use, and shared by the items of this class.
    // AddItemProperties fills in the common properties first, and Picture is added to them with
    // its getter and setter, which is how a command that knows only the number reaches it.
    static const kp::DispatchTable<PictureItem>& dispatchTable() {
        static const kp::DispatchTable<PictureItem> table = [] {
            kp::DispatchTable<PictureItem> t;
            AddItemProperties(t);
            t.property(kPicture, u"Picture", &PictureItem::get_Picture, &PictureItem::put_Picture);
            return t;
        }();
        return table;
    }
    HRESULT get_Picture(QString* v) {
        *v = picture;
        return S_OK;
    }
    HRESULT put_Picture(const QString& v) {
        picture = v;
        return S_OK;
    }
    QString picture;
};

// Reads the flags in the order of the document's items, so position i in the result belongs to
// NetID 501 + i.
QList<VARIANT_BOOL> visibility(const EditDocument& d) {
    QList<VARIANT_BOOL> out;
    for (const auto& item : d.items) {
        VARIANT_BOOL v = 0;
        item->get_Visible(&v);
        out << v;
    }
    return out;
}
} // namespace

TEST(ItemProperty, HidingThreeItemsUndoesEachToItsOwnValue) {
    EditDocument d;
    // The middle item is hidden beforehand, so undo must give visible, hidden, visible; one shared
    // former value would show it too.
    d.items[1]->put_Visible(VARIANT_FALSE);
    ASSERT_EQ(d.submit(kName, {.objects = {d.item(0), d.item(1), d.item(2)}, .values = {int(kp::DISPID_Visible), false}}),
              S_OK);
    EXPECT_EQ(visibility(d), (QList<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE}));
    auto* command = static_cast<CKpCommandItemsPropertyChange*>(d.last());
    // The slide's NetID comes first, followed by the items in the order they were handed over.
    EXPECT_EQ(command->m_ids, (KpNetIDList{1001, 501, 502, 503}));
    d.doc->UndoCommand();
    EXPECT_EQ(visibility(d), (QList<VARIANT_BOOL>{VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE}));
    d.doc->RedoCommand();
    EXPECT_EQ(visibility(d), (QList<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE}));

    // The player naming only the third item puts its former value back on it alone.
    KpPlayerNetIDs third({503});
    ASSERT_EQ(command->PlayBackUndo(third.value()), S_OK);
    EXPECT_EQ(visibility(d), (QList<VARIANT_BOOL>{VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE}));
    // With no list of ids nothing is played back, and the answer is S_FALSE.
    EXPECT_EQ(command->PlayBackUndo(nullptr), S_FALSE);
}

// Undo and redo make the slide's picture again where the items are, so an
// undone change (a stroke's width, a colour) shows at once.
TEST(ItemProperty, UndoAndRedoRepaintTheItems) {
    EditDocument d;
    ASSERT_EQ(d.submit(kName, {.objects = {d.item(0), d.item(2)}, .values = {int(kp::DISPID_Visible), false}}), S_OK);
    // Performing the command may have invalidated areas as well; clearing the list makes the count
    // of one belong to the undo alone.
    d.slide->invalidated.clear();
    d.doc->UndoCommand();
    ASSERT_EQ(d.slide->invalidated.size(), 1) << "undo";
    // One rectangle has to cover both items: with boxes 30 wide at x = 10 and x = 210 it reaches
    // at least from 10 to 240.
    const QRectF area = d.slide->invalidated.first();
    EXPECT_TRUE(area.contains(kp::commands::boundsOf(d.item(0)))) << "the first item";
    EXPECT_TRUE(area.contains(kp::commands::boundsOf(d.item(2)))) << "the last item";
    d.slide->invalidated.clear();
    d.doc->RedoCommand();
    EXPECT_EQ(d.slide->invalidated.size(), 1) << "redo";
}

// A value object (a colour the property browser made) travels among the
// values as a KpVariant and becomes the command's new value.
TEST(ItemProperty, AValueObjectIsTakenAsTheNewValue) {
    EditDocument d;
    CKpCanvasColor* made = nullptr;
    ASSERT_EQ(CreateCanvasColor(&made), S_OK);
    kp::ComPtr<IKpColor> color;
    // The created object arrives as a raw pointer with a reference of its own, which attach takes
    // over without adding another.
    color.attach(made);
    color->put_Green(200);
    const QVariant value = QVariant::fromValue(KpVariant(static_cast<IUnknown*>(color.get())));
    ASSERT_EQ(d.submit(kName, {.objects = {d.item(0)}, .values = {7002, value}}), S_OK);
    auto* command = static_cast<CKpCommandItemsPropertyChange*>(d.last());
    ASSERT_EQ(command->NewValue().vt(), VT_UNKNOWN);
    // COM identity is compared through IUnknown: asking one object for that interface gives the
    // same pointer each time, whichever interface one starts from.
    EXPECT_EQ(command->NewValue().unknown(), kp::query<IUnknown>(color.get()).get());
    // Anything else that is no plain value is still refused.
    EXPECT_EQ(d.submit(kName, {.objects = {d.item(0)}, .values = {7002, QVariant::fromValue(KpVariant(QStringList{}))}}),
              E_INVALIDARG);
}

TEST(ItemProperty, ValueTypesInTheRecord) {
    struct Case {
        const char* what;
        DISPID dispid;
        QVariant value;
        const char* attribute;  // the new value as written
        VARTYPE readAs;
    };
    // The number 42 is handed over as an integer but written under the float name and read back as
    // VT_R4, so a reader must not expect the type that was submitted. A bool is written as 0 or 1,
    // not as the -1 that VARIANT_TRUE stands for.
    const Case cases[] = {
        {"false is written as 0", kp::DISPID_LockIn, false, R"(BOOLboolVal="0")", VT_BOOL},
        {"true is written as 1", kp::DISPID_LockIn, true, R"(BOOLboolVal="1")", VT_BOOL},
        {"a whole number comes back as a float", kp::DISPID_RectLeft, 42, R"(R4fltVal="42")", VT_R4},
        {"a float", kp::DISPID_RectTop, 12.5f, R"(R4fltVal="12.5")", VT_R4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditDocument d;
        ASSERT_EQ(d.submit(kName, {.objects = {d.item(0), d.item(1)}, .values = {int(c.dispid), c.value}}), S_OK);
        QString text;
        // Only the base option is used here, so the new value and the state of the items are part
        // of the record even without network information.
        d.last()->ToString(saveBaseInformation, &text);
        EXPECT_TRUE(text.contains(QLatin1String(c.attribute))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("ItemsNetValue="))) << "each item's state travels";
        kp::ComPtr<IKpCommand> read;
        // Reading goes into a new command, so the values checked below can come only from the
        // text.
        d.doc->CreateCommandByName(kName, read.put());
        ASSERT_EQ(read->FromString(text, loadBaseInformation), S_OK);
        auto* back = static_cast<CKpCommandItemsPropertyChange*>(read.get());
        EXPECT_EQ(back->Property(), c.dispid);
        EXPECT_EQ(back->NewValue().vt(), c.readAs);
        EXPECT_EQ(back->PreviousValues().size(), 2) << "one former value per item";
    }
    // A record without "BOOLboolVal" reads as true.
    EditDocument d;
    kp::ComPtr<IKpCommand> read;
    d.doc->CreateCommandByName(kName, read.put());
    ASSERT_EQ(read->FromString(R"(<ItemsProperty_Change IDs="1001,501," ItemProperty="6001" RgvargType="11,"/>)",
                               loadBaseInformation),
              S_OK);
    // The type list alone says that the value is a bool; with its attribute left out the value
    // falls back to true, not to false.
    EXPECT_EQ(static_cast<CKpCommandItemsPropertyChange*>(read.get())->NewValue().boolVal(), VARIANT_TRUE);
}

TEST(ItemProperty, APeerEndsWithTheSendersItemsAndUndoesThem) {
    EditDocument sender, peer;
    // Both items get the same left edge, so 10 and 210 become 300 and 300.
    ASSERT_EQ(sender.submit(kName, {.objects = {sender.item(0), sender.item(2)}, .values = {int(kp::DISPID_RectLeft), 300.0f}}),
              S_OK);
    ASSERT_EQ(receive(peer, networkText(sender.last())), S_OK);
    expectNear(boxOf(peer.item(0)), boxOf(sender.item(0)));
    expectNear(boxOf(peer.item(2)), boxOf(sender.item(2)));
    EXPECT_NEAR(boxOf(peer.item(0)).x(), 300, 1e-3);
    // The undo on the peer must tell the two items apart again although they now share one
    // position: 300 goes back to 10 for the first and to 210 for the last.
    peer.doc->UndoCommand();
    EXPECT_NEAR(boxOf(peer.item(0)).x(), 10, 1e-3);
    EXPECT_NEAR(boxOf(peer.item(2)).x(), 210, 1e-3);
}

TEST(ItemProperty, BadRecordsAndArgumentsAreRefused) {
    // In order: property number 0, a value type that is not accepted, a former value of a type
    // that is not accepted, no ids, and a type that is not a number.
    const char* records[] = {
        R"(<ItemsProperty_Change IDs="1001,501," ItemProperty="0" RgvargType="11," BOOLboolVal="0"/>)",
        R"(<ItemsProperty_Change IDs="1001,501," ItemProperty="6000" RgvargType="20," BOOLboolVal="0"/>)",
        R"(<ItemsProperty_Change IDs="1001,501," ItemProperty="6000" RgvargType="11," MutilControPropertyType="9,"/>)",
        R"(<ItemsProperty_Change IDs="" ItemProperty="6000" RgvargType="11," BOOLboolVal="0"/>)",
        R"(<ItemsProperty_Change IDs="1001,501," ItemProperty="6000" RgvargType="eleven,"/>)",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        EditDocument peer;
        EXPECT_TRUE(FAILED(receive(peer, QString::fromLatin1(record))));
        // The records that ask for hiding would show here as a false flag; the items stay visible
        // and nothing enters the undo list.
        EXPECT_EQ(visibility(peer), (QList<VARIANT_BOOL>{VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE}));
        EXPECT_EQ(peer.doc->buffer->Local().Count(), 0);
    }
    EditDocument d;
    // The three calls fail for different reasons: property number 0, a point that is no plain
    // value, and no items to work on.
    EXPECT_EQ(d.submit(kName, {.objects = {d.item(0)}, .values = {0, false}}), E_INVALIDARG);
    EXPECT_EQ(d.submit(kName, {.objects = {d.item(0)}, .values = {6000, QVariant::fromValue(QPointF())}}), E_INVALIDARG);
    EXPECT_EQ(d.submit(kName, {.values = {6000, false}}), E_INVALIDARG);
    EXPECT_EQ(d.doc->buffer->Local().Count(), 0);
}

TEST(ItemProperty, AReceivedFileNameStaysInsideTheTemporaryFolder) {
    struct Case {
        const char* netName;  // the name the file got for the receiver; empty: no file travelled
        QString expected;
    };
    const QString folder = QStringLiteral("/data/class");
    // A plain name is looked up under the data folder's Temp folder. A name that climbs out or is
    // absolute gives an empty property: "sub/../../x.png" enters sub, returns to Temp and then
    // steps up to /data/class. With no name for the receiver the path from the record is taken as
    // it stands.
    const Case cases[] = {
        {"pic.png", folder + QStringLiteral("/Temp/pic.png")},
        {"../../etc/passwd", QString()},
        {"sub/../../x.png", QString()},
        {"/etc/passwd", QString()},
        {"C:\\x.png", QString()},
        {"", QStringLiteral("lesson/pic.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netName);
        // The document starts with no items, because the standard ones have no Picture property;
        // the picture item is added by hand under NetID 901, the id the record names.
        EditDocument peer(0);
        peer.doc->dataFolder = folder;
        kp::ComPtr<PictureItem> item = PictureItem::create();
        IKpPrimitiveItem* p = static_cast<IKpPrimitiveItem*>(item.get());
        p->put_NetID(901);
        // The item goes into whole before shown, since whole is the list that holds the reference.
        peer.slide->whole << kp::ComPtr<IKpPrimitiveItem>(p);
        peer.slide->shown << p;
        // This equals the former value written in the record, so the undo has one expected result
        // for every case.
        item->picture = QStringLiteral("old.png");
        QString record = QStringLiteral(R"(<ItemsProperty_Change IDs="1001,901," ItemProperty="7001" RgvargType="8,")"
                                        R"( BSTRbstrVal="lesson/pic.png" MutilControPropertyType="8,")"
                                        R"( BSTRbstrValMutilControProperty="old.png")");
        // The attribute is left out altogether for the empty case, which stands for a change where
        // no file travelled.
        if (*c.netName) record += QStringLiteral(R"( ItemsNetAttachFileName="%1")").arg(QString::fromLatin1(c.netName));
        // Reading succeeds even for a name that is not taken; the effect is seen in the property's
        // value, not in the result code.
        ASSERT_EQ(receive(peer, record + QStringLiteral("/>")), S_OK);
        EXPECT_EQ(item->picture, c.expected);
        peer.doc->UndoCommand();
        // The former name comes back in each case, also where the new value had become empty.
        EXPECT_EQ(item->picture, QStringLiteral("old.png"));
    }
}
