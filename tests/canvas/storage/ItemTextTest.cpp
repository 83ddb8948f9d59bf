// The document bytes write items as text without building their elements;
// they must be exactly the bytes the element tree of the same document
// prints, for the shown items and for an item whose element
// holds what the text path does not take (written through the tree).
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/storage/PlainProbe.h"

#include "interfaces/IKpTransform.h"

#include <gtest/gtest.h>

namespace {

// A probe that also writes a note as text and a comment into its element.
class CKpNotedProbe : public CKpPlainProbe<CKpNotedProbe> {
public:
    CKpNotedProbe() { m_typeName = QStringLiteral("KpNotedProbe"); }
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        const HRESULT hr = SaveItemAttributes(d, e, o);
        kp::xml::Element note = d.createElement("Note");
        note.setText(QStringLiteral("a & b < c"));
        e.appendChild(note);
        e.appendChild(d.createComment(QStringLiteral("noted")));
        return hr;
    }
};

// The same document through the tree: what the bytes were before items
// were written as text.
QByteArray throughTheTree(DocumentFixture& f, int32_t options) {
    kp::xml::Document document;
    document.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    const kp::xml::Element workSpace = document.setDocumentElement(document.createElement("WorkSpace"));
    const kp::xml::Element dataManager = workSpace.appendChildElement("DataManager");
    dataManager.setAttributeInt32("Tev-Version", 5);
    uint64_t netId = 0;
    f.ip()->get_NetID(&netId);
    if (netId) dataManager.setAttributeUInt64("PresentationNetID", netId);
    EXPECT_EQ(f.slides()->SaveToXml(document, dataManager, options), S_OK);
    return document.toBytes();
}

} // namespace

TEST(ItemText, DocumentBytesAreThoseOfTheElementTree) {
    DocumentFixture f;
    for (int s = 0; s < 3; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < 6; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(float(i) * 2.5f, float(s) - 0.7f);
            ASSERT_TRUE(item);
            if (i % 3 == 1) kp::query<IKpTransform>(item.get())->Rotate(1, 2, 0.3f * float(i), 0);
        }
        // One noted item in the middle of the others.
        kp::ComPtr<CKpNotedProbe> noted = CKpNotedProbe::create();
        auto* item = static_cast<IKpPrimitiveItem*>(noted.get());
        item->Initialization(5, 5, 20, 10);
        CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
        list->InsertItemAt(item, 3, CKpPrimitiveItems::List::All);
        list->InsertItemAt(item, 3, CKpPrimitiveItems::List::Shown);
        // Two items no longer shown, still listed.
        list->RemoveItemAt(CKpPrimitiveItems::List::Shown, 0);
        list->RemoveItemAt(CKpPrimitiveItems::List::Shown, 4);
    }
    for (const int32_t options : {int32_t(saveBaseInformation), int32_t(saveBaseInformation | saveDPBInformation)}) {
        QByteArray bytes;
        ASSERT_EQ(f.presentation->SaveDocumentXml(options, bytes), S_OK);
        const QByteArray expected = throughTheTree(f, options);
        EXPECT_EQ(bytes, expected) << options;
        // The noted item's text and comment are there, once per slide.
        EXPECT_EQ(bytes.count("<Note>a &amp; b &lt; c</Note><!--noted-->"), 3) << options;
        // The items no longer shown are left out.
        EXPECT_EQ(bytes.count("<KpProbeItem "), 12) << options;
    }
}
