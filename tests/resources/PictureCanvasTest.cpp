// Pictures reaching the canvas window with the product's own module list
// (Stowery.so and Inkrill.so from the program folder): a picture file
// dropped on the page and a picture pasted with Ctrl+V become picture items
// on the active slide, selected, and the pen selects again afterwards.
#include "../canvas/window/CanvasTestKit.h"
#include "PictureFiles.h"
#include "interfaces/IKpItemPic.h"
#include "tests/support/TempRoot.h"

#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

kp::ComPtr<IKpPrimitiveItem> itemAt(CanvasFixture& f, int i) {
    kp::ComPtr<IKpPrimitiveItem> item;
    f.items()->Item(KpVariant(int32_t(i)), item.put());
    return item;
}

} // namespace

TEST(PictureCanvas, ADroppedPictureFileIsPlacedWhereItFellInItsOwnSize) {
    kptest::TempRoot root;
    CanvasFixture f{RealPens{}};
    const QString path = root.file(QStringLiteral("drop.png"));
    ASSERT_TRUE(kppic::write(path, kppic::png(48, 24, QColor(200, 30, 30))));
    ASSERT_TRUE(f.canvas->dropFiles({path}, QPoint(120, 80)));
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item = itemAt(f, 0);
    QString type, file;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic"));
    kp::query<IKpItemPic>(item.get())->GetFileName(&file);
    EXPECT_EQ(file, path);
    EXPECT_EQ(boxOf(item.get()), QRectF(120, 80, 48, 24));
    ULONG module = 0, branch = 0;
    f.control->modules()->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 6u);
    // The canvas shows it.
    const QImage shown = f.picture();
    EXPECT_EQ(shown.pixelColor(140, 90), QColor(200, 30, 30));
}

TEST(PictureCanvas, CtrlVOfAPicturePlacesItAsAPictureItem) {
    kptest::TempRoot root;
    CanvasFixture f{RealPens{}};
    // The frame gives the lesson its data folder, where pasted pictures are kept.
    f.presentation()->SetDataFolder(root.file(QStringLiteral("data")));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 160, 60));
    auto* data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(f.canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(f.itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> item = itemAt(f, 0);
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic"));
    QImage* held = nullptr;
    kp::query<IKpItemPic>(item.get())->GetGdiplusImage(&held);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size(), QSize(30, 20));
    EXPECT_EQ(boxOf(item.get()).size(), QSizeF(30, 20));
    QGuiApplication::clipboard()->clear();
}
