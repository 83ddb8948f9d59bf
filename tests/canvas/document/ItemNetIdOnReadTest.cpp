// Items made to read a stored element take their NetID from it; an item
// made for any other use, or read from an element without a NetID, gets a
// NetID of its own.
#include "tests/canvas/document/DocumentTestKit.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

uint64_t idOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}

} // namespace

TEST(ItemNetIdOnRead, MadeItemsHaveTheirOwnNetIDAndItemsToReadWaitForTheirs) {
    DocumentFixture f;
    kp::ComPtr<IKpPrimitiveItem> made;
    ASSERT_EQ(f.presentation->CreateItemByName(QStringLiteral("KpProbeItem"), made.put()), S_OK);
    EXPECT_NE(idOf(made.get()), 0u);

    kp::ComPtr<IKpPrimitiveItem> toRead;
    ASSERT_EQ(f.presentation->CreateItemToRead(QStringLiteral("KpProbeItem"), toRead.put()), S_OK);
    EXPECT_EQ(idOf(toRead.get()), 0u);
    CKpPresentation::GiveOwnNetID(toRead.get());
    const uint64_t given = idOf(toRead.get());
    EXPECT_NE(given, 0u);
    CKpPresentation::GiveOwnNetID(toRead.get());
    EXPECT_EQ(idOf(toRead.get()), given) << "a NetID it holds is kept";

    kp::ComPtr<IKpPrimitiveItem> unknown;
    EXPECT_EQ(f.presentation->CreateItemToRead(QStringLiteral("NoSuchItem"), unknown.put()), E_FAIL);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(f.presentation->CreateItemToRead(QStringLiteral("KpProbeItem"), nullptr), E_POINTER);
}

TEST(ItemNetIdOnRead, ReadItemsKeepTheStoredNetIDsAndOnesWithoutGetTheirOwn) {
    QByteArray bytes;
    std::vector<uint64_t> stored;
    {
        DocumentFixture f;
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < 4; ++i) stored.push_back(idOf(f.addProbe(float(i * 30), 5).get()));
        ASSERT_EQ(f.presentation->SaveDocumentXml(loadBaseInformation, bytes), S_OK);
    }
    // The second and fourth items lose their NetID attribute.
    QString text = QString::fromUtf8(bytes);
    for (int k : {3, 1}) {
        const QString attribute = QStringLiteral(" NetID=\"%1\"").arg(stored[size_t(k)]);
        ASSERT_TRUE(text.contains(attribute)) << k;
        text.remove(attribute);
    }
    DocumentFixture g;
    ASSERT_EQ(g.presentation->LoadDocumentXml(text.toUtf8(), loadBaseInformation), S_OK);
    ASSERT_FALSE(g.slides()->visible().empty());
    const auto items = g.slides()->visible().front()->itemList()->items(CKpPrimitiveItems::List::Shown);
    ASSERT_EQ(items.size(), stored.size());
    QSet<uint64_t> seen;
    for (size_t i = 0; i < items.size(); ++i) {
        const uint64_t id = idOf(items[i]);
        if (i == 1 || i == 3) {
            EXPECT_NE(id, 0u) << i;
            EXPECT_NE(id, stored[i]) << i;
        } else {
            EXPECT_EQ(id, stored[i]) << i;
        }
        EXPECT_FALSE(seen.contains(id)) << "NetIDs of their own differ";
        seen.insert(id);
        // The lists find every item by the NetID it holds now.
        EXPECT_EQ(g.slides()->visible().front()->itemList()->FindItemByNetID(CKpPrimitiveItems::List::All, id),
                  items[i]);
    }
}
