// The document XML as bytes, as the document container stores it: written
// and read back to the same bytes, and refused when it is not a document.
#include "tests/canvas/document/DocumentTestKit.h"

#include <gtest/gtest.h>

// Saves a presentation to bytes, loads them into a second one and saves again, then offers a
// filled presentation bytes it has to refuse. Both tests go through LoadDocumentXml and use the
// NetID to tell whether a document was taken over. The fixture that wrote the first bytes is gone
// before they are read, so the bytes alone carry the document across.
TEST(DocumentBytes, WriteReadWriteGivesTheSameBytes) {
    QByteArray first;
    uint64_t netId = 0;
    {
        DocumentFixture f;
        for (int s = 0; s < 3; ++s) {
            f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF102030u + uint32_t(s), QString(), nullptr);
            // Fractions and a negative start, such as x = -3 and 7.125 or y = 0.005, make number
            // formatting part of the byte comparison.
            for (int i = 0; i < 4; ++i) f.addProbe(float(i) * 10.125f - 3, float(s) * 0.005f);
        }
        f.slides()->activeSlide()->SetFlashFile(QStringLiteral("a.swf"));
        // The first slide shown, as a document opens (the shown slide is not restored).
        f.slides()->SetActiveIndex(0);
        f.slides()->SetActiveSlide(f.slides()->visible()[0]);
        ASSERT_EQ(f.presentation->SaveDocumentXml(loadBaseInformation, first), S_OK);
        f.ip()->get_NetID(&netId);
    }
    ASSERT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WorkSpace><DataManager Tev-Version=\"5\""))
        << first.left(120).toStdString();
    EXPECT_TRUE(first.contains(QByteArray("PresentationNetID=\"") + QByteArray::number(netId) + '"'));
    EXPECT_TRUE(first.contains("MultiFlashFile=\"a.swf\""));

    DocumentFixture g;
    ASSERT_EQ(g.presentation->LoadDocumentXml(first, loadBaseInformation), S_OK);
    EXPECT_EQ(g.slides()->visible().size(), 3u);
    EXPECT_EQ(g.slides()->documentVersion(), 5);
    uint64_t readId = 0;
    g.ip()->get_NetID(&readId);
    EXPECT_EQ(readId, netId);
    QByteArray second;
    ASSERT_EQ(g.presentation->SaveDocumentXml(loadBaseInformation, second), S_OK);
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

TEST(DocumentBytes, BytesThatAreNoDocumentChangeNothing) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    f.addProbe(1, 2);
    uint64_t before = 0;
    f.ip()->get_NetID(&before);
    // In turn: no bytes, tags left open, a DataManager without WorkSpace around it, a WorkSpace
    // without DataManager, and text that is not XML. Slide count and NetID are checked after each
    // one, because the same presentation takes the next.
    for (const QByteArray& bad : {QByteArray(), QByteArray("<WorkSpace><DataManager>"), QByteArray("<DataManager/>"),
                                  QByteArray("<WorkSpace/>"), QByteArray("not xml")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(f.presentation->LoadDocumentXml(bad, loadBaseInformation), E_FAIL);
        EXPECT_EQ(f.slides()->visible().size(), 1u);
        uint64_t now = 0;
        f.ip()->get_NetID(&now);
        EXPECT_EQ(now, before);
    }
    // An old document without version or NetID.
    DocumentFixture g;
    ASSERT_EQ(g.presentation->LoadDocumentXml("<WorkSpace><DataManager><Slides><Slide/></Slides></DataManager></WorkSpace>",
                                              loadBaseInformation),
              S_OK);
    // A missing version reads as 0, and the NetID must be non-zero although the text gives none.
    EXPECT_EQ(g.slides()->documentVersion(), 0);
    uint64_t fresh = 0;
    g.ip()->get_NetID(&fresh);
    EXPECT_NE(fresh, 0u);
}
