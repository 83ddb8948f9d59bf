// The pictures of a formula: painting on a QImage, the BMP and EMF files.
#include "FormulaTestTrees.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"
#include "plugins/mathematics/formula/model/FormulaMetafile.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace kp::formula;
using namespace kp::formula::test;

namespace {

// Builds small formula trees, renders them to a QImage, a BMP file and an EMF file, and checks the
// output by pixel or by byte. Trees are put together from nodes made by the tree itself and hooked
// below its root. A measure canvas supplies the layout, and the symbol rectangles read after it
// serve as pixel coordinates in the image. File tests write into a temporary folder, read the
// bytes back and look up header fields with the two small readers. Two tests can also save an
// enlarged picture when an environment variable names a file.
uint32_t u32(const QByteArray& b, int at) {
    uint32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
// Copying the bytes makes an odd offset legal, which a pointer cast would not. Nothing checks the
// range, so the caller must keep at + 2 within the array; the value comes out in the machine's own
// byte order.
uint16_t u16(const QByteArray& b, int at) {
    uint16_t v;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}

// x over y plus a placeholder, below the begin root.
void sampleFormula(CBinTree& t) {
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* fraction = binary(t, "NT_DIVISION", variable(t, "x"), variable(t, "y"));
    // The root already has a right child after NewTree, so the sample is swapped in for that child
    // instead of being set beside it.
    t.ReplaceNode(root->GetRight(), binary(t, "NT_PLUS", fraction, t.CreateNode("NT_PLACEHOLDER")));
}

TEST(FormulaPicture, PaintedFractionShowsBarHatchAndColours) {
    CBinTree t;
    sampleFormula(t);
    const QImage image = t.ToImage();
    ASSERT_FALSE(image.isNull());
    auto measure = MakeMeasureCanvas();
    // The picture is exactly as large as the measured tree, with no margin added, so node
    // rectangles can be used below as pixel positions without an offset.
    EXPECT_EQ(image.size(), QSize(t.GetTreeRect(*measure).width(), t.GetTreeRect(*measure).height()));
    CNode* fraction = t.GetRoot()->GetRight()->GetLeft();
    CNode* placeholder = t.GetRoot()->GetRight()->GetRight();
    // The bar: a black row across the fraction's width, 2 below the bar box top.
    const FormulaRect bar = fraction->GetSymbolRect();
    const int y = bar.top + 2;
    int dark = 0;
    // The comparison counts as 0 or 1, so the sum is the number of dark pixels in the row.
    for (int x = bar.left; x < bar.right; ++x) dark += qGray(image.pixel(x, y)) < 64;
    // One pixel may be missing: a bar 20 wide passes with 19 dark pixels.
    EXPECT_GE(dark, bar.width() - 1);
    // The hatch of the placeholder: dark blue pixels inside its box.
    const FormulaRect ph = placeholder->GetSymbolRect();
    int blue = 0;
    for (int yy = ph.top; yy < ph.bottom; ++yy)
        for (int x = ph.left; x < ph.right; ++x) {
            // Strong blue with hardly any red or green leaves out both black, which has no blue,
            // and white, whose red is 255.
            const QColor c = image.pixelColor(x, yy);
            blue += c.blue() > 100 && c.red() < 40 && c.green() < 40;
        }
    EXPECT_GT(blue, 10);
    // The variables are dark blue ink (0x800000 is blue 128).
    const FormulaRect xr = fraction->GetLeft()->GetSymbolRect();
    int ink = 0;
    for (int yy = xr.top; yy < xr.bottom; ++yy)
        for (int x = xr.left; x < xr.right; ++x) {
            const QColor c = image.pixelColor(x, yy);
            // Glyph edges are blended with the white ground, so the test is relative. Ink mixed
            // half and half gives about red 127 and blue 191, a gap of 64, and still counts; grey
            // has no gap and does not.
            ink += c.blue() > c.red() + 40;
        }
    EXPECT_GT(ink, 3);
    // Corners stay white.
    EXPECT_EQ(image.pixel(0, image.height() - 1), qRgb(255, 255, 255));
    // Normal runs write nothing. With the variable set to a file name, the picture is saved there
    // at four times its size for looking at by eye.
    if (qEnvironmentVariableIsSet("KP_FORMULA_PICTURE"))
        image.scaled(image.size() * 4).save(qEnvironmentVariable("KP_FORMULA_PICTURE"));
}

TEST(FormulaPicture, OddWidthBitmapFile) {
    QTemporaryDir dir;
    CBinTree t;
    t.NewTree("NT_BEGIN");
    auto measure = MakeMeasureCanvas();
    QString text = "x";
    CNode* v = variable(t, text);
    t.ReplaceNode(t.GetRoot()->GetRight(), v);
    // An odd width gives an odd number of bytes per row, so the rows need padding to reach a
    // multiple of four. The text grows and is measured again until that holds; a width that needs
    // no padding would leave the check below with nothing to look at.
    while (t.GetTreeRect(*measure).width() % 2 == 0 || (t.GetTreeRect(*measure).width() * 3) % 4 == 0) {
        text += "x";
        v->SetDisplayText(text);
    }
    const FormulaRect r = t.GetTreeRect(*measure);
    const QString path = dir.filePath("formula.bmp");
    ASSERT_TRUE(t.WriteBitmapFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Rounds the row up to whole 32-bit units. A width of 9 has 216 bits; 216 + 31 = 247 is cut
    // down to 224, which is 28 bytes: 27 of pixels and 1 of padding.
    const int stride = ((r.width() * 24 + 31) & ~31) / 8;
    ASSERT_EQ(b.size(), 14 + 40 + stride * r.height());
    EXPECT_EQ(u16(b, 0), 0x4D42);
    EXPECT_EQ(u32(b, 2), uint32_t(b.size()));
    EXPECT_EQ(u32(b, 6), 0u);
    // The pixels follow directly after the two headers, 14 + 40 bytes in.
    EXPECT_EQ(u32(b, 10), 54u);
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(int(u32(b, 18)), r.width());
    // The height is positive, which in this format means that the rows are stored from the bottom
    // up.
    EXPECT_EQ(int(u32(b, 22)), r.height());
    EXPECT_EQ(u16(b, 26), 1);
    EXPECT_EQ(u16(b, 28), 24);
    EXPECT_EQ(int(u32(b, 34)), stride * r.height());
    // Row padding is zero; the bottom row (stored first) is white.
    for (int row = 0; row < r.height(); ++row)
        for (int p = r.width() * 3; p < stride; ++p) ASSERT_EQ(b[54 + row * stride + p], 0) << row;
    // The cast matters: where char is signed, a byte of 255 would compare as -1.
    EXPECT_EQ(uint8_t(b[54]), 255);
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(r.width(), r.height()));
    // QImage equality also compares the pixel format, so both sides are brought to the same one
    // before the file is held against the direct rendering.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), t.ToImage().convertToFormat(QImage::Format_RGB32));
}

TEST(FormulaPicture, MetafileHeaderCarriesTheDescriptionAndFrame) {
    QTemporaryDir dir;
    CBinTree t;
    sampleFormula(t);
    const QString path = dir.filePath("formula.emf");
    ASSERT_TRUE(t.WriteMetafile(path, true));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Covers the fixed offsets read below; the furthest of them, the description offset at 64,
    // ends at byte 68.
    ASSERT_GT(b.size(), 88);
    EXPECT_EQ(u32(b, 0), 1u);          // EMR_HEADER
    EXPECT_EQ(u32(b, 40), 0x464D4520u); // " EMF"
    auto measure = MakeMeasureCanvas();
    const FormulaRect r = t.GetTreeRect(*measure);
    const FormulaRect frame = MetafileFrame(r);
    // The frame is in hundredths of a millimetre at 96 pixels per inch, and adding 480, half the
    // divisor, rounds to nearest. A width of 50 gives 1270480 / 960 = 1323, or 13.23 mm.
    EXPECT_EQ(frame.right, (r.width() * 100 * 254 + 480) / 960);
    EXPECT_EQ(int32_t(u32(b, 24)), 0);
    EXPECT_EQ(int32_t(u32(b, 28)), 0);
    EXPECT_EQ(int32_t(u32(b, 32)), frame.right);
    EXPECT_EQ(int32_t(u32(b, 36)), frame.bottom);
    EXPECT_EQ(u32(b, 48), uint32_t(b.size())); // nBytes
    const uint32_t n = u32(b, 60), at = u32(b, 64);
    ASSERT_GE(n, 7u);
    // The length counts UTF-16 units of two bytes each, hence the doubling. This has to hold
    // before the text is read through a raw pointer.
    ASSERT_LE(at + 2 * n, uint32_t(b.size()));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at), 7), QStringLiteral("Formula"));
    // The last record is EMR_EOF.
    EXPECT_EQ(u32(b, b.size() - 20), 14u);
    // No root, no picture.
    CBinTree empty;
    // NewTree was not called on this tree, so there is nothing to measure or paint.
    EXPECT_FALSE(empty.WriteMetafile(dir.filePath("none.emf"), true));
    EXPECT_FALSE(empty.WriteBitmapFile(dir.filePath("none.bmp")));
    // The refused write must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp")));
    // This tree is good and only the folder does not exist, so the failure comes from opening the
    // file.
    EXPECT_FALSE(t.WriteBitmapFile(dir.filePath("missing/folder/x.bmp")));
}

} // namespace

namespace {

// Square root, sum with limits, bracket, integral, function, power and a
// matrix side by side: every part paints inside the picture.
TEST(FormulaPicture, GalleryOfKindsPaints) {
    CBinTree t;
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* sqrt = binary(t, "NT_ROOT", binary(t, "NT_DIVISION", variable(t, "a"), variable(t, "b")), nullptr);
    CNode* sum = t.CreateNode("NT_SUM");
    // A new sum comes with a left child that holds its limits. They are hung below that child,
    // which is why this node is not built with binary(): that helper deletes the children it
    // finds.
    sum->GetLeft()->SetLeft(variable(t, "n"));
    sum->GetLeft()->SetRight(binary(t, "NT_EQUATION", variable(t, "i"), t.CreateNode("NT_NUMBER")));
    sum->SetRight(binary(t, "NT_POWERTO", variable(t, "x"), variable(t, "i")));
    CNode* brace = binary(t, "NT_BRACE", binary(t, "NT_MINUS", variable(t, "p"), t.CreateNode("NT_PI")), nullptr);
    brace->SetVariant(1);
    CNode* integral = t.CreateNode("NT_INTEGRAL");
    integral->SetRight(binary(t, "NT_FUNC", nullptr, binary(t, "NT_BRACE", variable(t, "t"), nullptr)));
    // Elements form a linked list through their right children; a null next ends the row.
    auto element = [&](const char* text, CNode* next) { return binary(t, "NT_ELEMENT", variable(t, text), next); };
    // Rows are linked through the left child and hold their elements on the right. The outer line
    // has a and b, the inner one c and dd, giving two rows of two.
    CNode* matrix = binary(t, "NT_MATRIX",
                           binary(t, "NT_LINE", binary(t, "NT_LINE", nullptr, element("c", element("dd", nullptr))),
                                  element("a", element("b", nullptr))),
                           nullptr);
    CNode* vec = binary(t, "NT_VECTOR", variable(t, "v"), nullptr);
    vec->SetVariant(7);
    CNode* chain = binary(t, "NT_PLUS", sqrt,
                          binary(t, "NT_PLUS", sum,
                                 binary(t, "NT_TIMES", brace,
                                        binary(t, "NT_EQUATION", integral,
                                               binary(t, "NT_CROSS", vec, binary(t, "NT_BRACE", matrix, nullptr))))));
    t.ReplaceNode(root->GetRight(), chain);
    const QImage image = t.ToImage();
    ASSERT_FALSE(image.isNull());
    auto measure = MakeMeasureCanvas();
    // The returned size is not needed. The call measures the tree before its symbol boxes are
    // read.
    t.GetTreeRect(*measure);
    // Each symbol's box lies inside the picture and has ink in it.
    for (CNode* n : {sqrt, sum, brace, integral, vec}) {
        const FormulaRect r = n->GetSymbolRect();
        // Asserted ahead of the pixel loop, because QImage::pixel has no valid answer for a
        // position outside the image.
        ASSERT_GE(r.left, 0);
        ASSERT_LE(r.right, image.width());
        ASSERT_LE(r.bottom, image.height());
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(ink, 5) << n->GetKindName().toStdString();
    }
    if (qEnvironmentVariableIsSet("KP_FORMULA_GALLERY"))
        image.scaled(image.size() * 2).save(qEnvironmentVariable("KP_FORMULA_GALLERY"));
}

} // namespace

namespace {

// The stand-in of the handwriting formula items keys pure black out of its
// picture, so it draws with a copy whose window-text entries are 0x010101.
TEST(FormulaPicture, WindowTextCopyLeavesNoPureBlack) {
    CBinTree t;
    sampleFormula(t);
    CBinTreeFormat copy;
    copy.CopyFrom(DefaultFormulaFormat());
    // Renders afresh on each call, so the same count can be taken before and after the format
    // changes.
    auto blackPixels = [&] {
        const QImage image = t.ToImage().convertToFormat(QImage::Format_RGB32);
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) black += image.pixel(x, y) == qRgb(0, 0, 0);
        return black;
    };
    // Without black in the default picture, the zero expected at the end would prove nothing.
    EXPECT_GT(blackPixels(), 0); // the bar and the plus sign
    // One step above black in each channel: the eye sees no difference, but an exact comparison
    // does.
    copy.SetWindowTextColour(0x010101);
    t.ApplyFormat(&copy);
    EXPECT_EQ(blackPixels(), 0);
}

TEST(FormulaPicture, SongFaceStandsForWenQuanYi) {
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter p(&image);
    PainterCanvas canvas(&p); // registers the face aliases
    p.end();
    // QFontInfo reports the font that was really matched, not the one asked for, so this needs
    // WenQuanYi Zen Hei to be installed.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("WenQuanYi Zen Hei"));
}

} // namespace
