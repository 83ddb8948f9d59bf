// The stored bytes of a large document are exactly those the earlier
// writers produced: speed work on the storage path must not change a
// single byte. The expected digests were taken from
// the writers before that work (and taken again once every slide stored its
// page rectangle, "SlideSourceRect", the one difference).
#include "tests/canvas/document/DocumentTestKit.h"

#include "interfaces/IKpTransform.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

std::string digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// 200 slides of 50 items with fixed NetIDs; every fifth item moved, scaled,
// turned or mirrored, so that item and slide matrices carry real values.
QByteArray documentBytes() {
    DocumentFixture f;
    f.ip()->put_NetID(1700000000000000001ull);
    for (int s = 0; s < 200; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu - uint32_t(s % 3), QString(), nullptr);
        f.slides()->activeSlide()->SetNetID(1700000000000100000ull + uint64_t(s));
        for (int i = 0; i < 50; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(float(i * 3) + 0.125f * float(s % 5), float(i) - 0.3f);
            item->put_NetID(1700000000001000000ull + uint64_t(s * 50 + i));
            auto transform = kp::query<IKpTransform>(item.get());
            switch ((s + i) % 5) {
            case 1: transform->Translate(float(i) / 7.0f, -float(s) / 3.0f, 0); break;
            case 2: transform->Scale(10, 5, 1.0f + float(i) / 64.0f, 0.75f, 0); break;
            case 3: transform->Rotate(float(i), float(s), 0.1f * float(i % 11) - 0.3f, 0); break;
            case 4: transform->Flip(VARIANT_TRUE, VARIANT_FALSE, float(i) * 1.5f, 0, 0); break;
            default: break;
            }
        }
    }
    // The first slide shown, as a document opens.
    f.slides()->SetActiveIndex(0);
    f.slides()->SetActiveSlide(f.slides()->visible()[0]);
    QByteArray out;
    f.presentation->SaveDocumentXml(loadBaseInformation, out);
    return out;
}

} // namespace

TEST(StoredBytes, LargeDocumentIsWrittenAsBefore) {
    const QByteArray bytes = documentBytes();
    EXPECT_EQ(bytes.size(), 3875430);
    EXPECT_EQ(digest(bytes), "6a8b632722c32da7f86bbd2afa10b40d3d8ef61b8261008f03af218deb1968dd");
    // Read back and written again, it stays the same.
    DocumentFixture g;
    ASSERT_EQ(g.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
    ASSERT_EQ(g.slides()->visible().size(), 200u);
    QByteArray again;
    ASSERT_EQ(g.presentation->SaveDocumentXml(loadBaseInformation, again), S_OK);
    EXPECT_EQ(digest(again), digest(bytes));
}

