// The stored bytes of a large command file are exactly those the earlier
// writers produced: speed work on the storage path must not change a single
// byte. The expected digest was taken from the writers before that work.
#include "tests/support/KpCommandTestKit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StoredBytes, LargeCommandFileIsWrittenAsBefore) {
    QTemporaryDir dir;
    kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
    for (int i = 0; i < 20000; ++i) {
        kp::ComPtr<IKpCommand> command;
        doc->buffer->CreateCommandByName(QStringLiteral("Item_Create"), command.put());
        auto* create = static_cast<CKpCommandItemCreate*>(command.get());
        create->m_netId = 1700000000000000000ull + uint64_t(i);
        create->m_startTime = 1000000ull * uint64_t(i);
        create->m_endTime = create->m_startTime + 5000;
        create->m_ids = {1699999999999999999ull, 1700000000000000000ull + uint64_t(i)};
        create->m_commandBatchNumber = 1 + i / 1000;
        doc->buffer->Local().Add(command.detach());
    }
    const QString path = dir.filePath(QStringLiteral("large.cnd"));
    ASSERT_EQ(doc->buffer->SaveCommandPump(path, saveBaseInformation, {doc->buffer->Local().Items()}), S_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 3448886);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), "b4b43ed3b12cc4e2475a8f0eb61d26b2a965c83fc968eade0ed62be2c514de67");
    doc->finalRelease();
}
