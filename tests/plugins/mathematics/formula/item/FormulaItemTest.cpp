// The formula item: what it paints, how its size follows the formula, its
// creation zoom, storage (good and bad "ArtObj_" attributes), content
// update, copies, and the edit through the formula editor.
#include "tests/plugins/mathematics/formula/item/FormulaItemKit.h"

#include "art/Base64.h"
#include "art/KpArchive.h"
#include "plugins/mathematics/formula/editor/FormulaDlg.h"
#include "plugins/mathematics/formula/item/KpFormulaEditing.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "tests/plugins/mathematics/TestSquare.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace kptest;
using kp::numerion::IMathEditDialogs;

// Each channel may lie from 89 to 167, so a slightly blended frame pixel still counts while white
// and pure red do not.
bool isGrey(QRgb c) { return qAbs(qRed(c) - 0x80) < 40 && qAbs(qGreen(c) - 0x80) < 40 && qAbs(qBlue(c) - 0x80) < 40; }
// The limits on green and blue keep white out, and the one on red keeps out the frame's grey,
// whose red is near 128.
bool isReddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; }
// QRect's right() and bottom() are the last column and row inside the area, hence the <=. The area
// must lie inside the image: QRect(125, 0, 275, 200) ends at pixel (399, 199), the last one of a
// 400 x 200 image.
int countIf(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y))) ++n;
    return n;
}
// One channel below 200 is enough. Fainter traces of antialiasing pass as white.
bool notWhite(QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; }

kp::xml::Document parse(const QString& xml) {
    kp::xml::Result result;
    kp::xml::Document doc = kp::xml::Document::fromXml(xml, &result);
    EXPECT_TRUE(result) << xml.toStdString();
    return doc;
}
QString saved(CKpMathToolExpressions& item) {
    QString xml;
    static_cast<IKpStorage*>(&item)->ToString(saveBaseInformation, &xml);
    return xml;
}
// The result of FromString is not checked here, so tests with bad input judge the load by the
// state of the item afterwards.
kp::ComPtr<CKpMathToolExpressions> loaded(const QString& xml) {
    auto item = CKpMathToolExpressions::create();
    static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
    return item;
}

TEST(FormulaItem, EmptyFormulaPaintsTheGreyFrameWithItsCaption) {
    auto item = formulaItem();
    // At scale 1 one item unit is one pixel, so the pixel positions below follow directly from the
    // centre point and the 100 x 50 size.
    item->setScale(1.0);
    item->setCenterPointX(20);
    item->setCenterPointY(30);
    EXPECT_EQ(item->m_width, 100);
    EXPECT_EQ(item->m_height, 50);
    const QImage image = paintFormula(*item);
    // The frame's four sides, 2 pixels wide, on (20, 30)-(120, 80).
    EXPECT_TRUE(isGrey(image.pixel(70, 30))) << std::hex << image.pixel(70, 30);
    EXPECT_TRUE(isGrey(image.pixel(70, 80)));
    EXPECT_TRUE(isGrey(image.pixel(20, 55)));
    EXPECT_TRUE(isGrey(image.pixel(120, 55)));
    // "Formula" in red from (5, 5) of the item, nothing red outside the frame.
    EXPECT_GT(countIf(image, QRect(25, 35, 90, 25), isReddish), 20);
    // These columns, 20 to 23, cover the frame's left side and the gap before the caption, where
    // no red may appear.
    EXPECT_EQ(countIf(image, QRect(20, 36, 4, 40), isReddish), 0);
    // The two outer areas start 5 pixels beyond the frame's right and bottom sides, which leaves
    // room for the width of its lines.
    EXPECT_EQ(countIf(image, QRect(125, 0, 275, 200), notWhite), 0);
    EXPECT_EQ(countIf(image, QRect(0, 85, 400, 115), notWhite), 0);
    // The same in a thumbnail.
    QImage thumb(400, 200, QImage::Format_ARGB32);
    // The images are compared pixel by pixel, so the thumbnail needs the same size, format and
    // white ground as the one from paintFormula.
    thumb.fill(Qt::white);
    QPainter p(&thumb);
    static_cast<IKpPrimitiveItem*>(item.get())->PaintThumbnailImage(&p, 0, 0, 400, 200);
    p.end();
    EXPECT_EQ(thumb, image);
}

TEST(FormulaItem, SizeFollowsTheFormulaAtEachPaintAndTheHandlesWhileEmpty) {
    auto item = formulaItem(9);
    item->setScale(1.0);
    item->setCenterPointX(10);
    item->setCenterPointY(10);
    // The expected size is measured on a separate copy, independently of the item's own paint.
    CBinTree measured;
    measured.CopyFrom(item->tree());
    auto canvas = kp::formula::MakeMeasureCanvas();
    const kp::formula::FormulaRect r = measured.GetTreeRect(*canvas);
    ASSERT_GT(r.width(), 0);
    // A formula as wide as the empty item's 100 would let the checks below pass even if the paint
    // never updated the width.
    ASSERT_NE(r.width(), 100);
    const QImage image = paintFormula(*item);
    // The size is read after the paint, because painting is what brings it in line with the
    // formula.
    LONG w = 0, h = 0;
    item->get_w(&w);
    item->get_h(&h);
    EXPECT_EQ(w, r.width());
    EXPECT_EQ(h, r.height());
    // The formula is on the page, inside its box.
    EXPECT_GT(countIf(image, QRect(10, 10, w, h), notWhite), 10);
    // The strip begins 2 pixels right of the box. Its width of 400 - w - 12 makes it end exactly
    // at the image's last column, since 10 + w + 2 + 400 - w - 12 = 400.
    EXPECT_EQ(countIf(image, QRect(10 + w + 2, 0, 400 - w - 12, 200), notWhite), 0);

    // Puts: 0 and less refused, an unchanged one fails, 200 holds until the
    // next paint with a formula.
    for (LONG bad : {0L, -5L}) {
        EXPECT_EQ(item->put_w(bad), E_INVALIDARG);
        EXPECT_EQ(item->put_h(bad), E_INVALIDARG);
    }
    // The paint has already set the width to w, so this put changes nothing and is reported as a
    // failure rather than as S_OK.
    EXPECT_EQ(item->put_w(w), E_FAIL);
    EXPECT_EQ(item->put_w(200), S_OK);
    EXPECT_EQ(item->m_width, 200);
    EXPECT_EQ(item->getMinRect().right, 200);
    paintFormula(*item);
    EXPECT_EQ(item->m_width, w);

    // Picking: inside the formula's box (left and top in, right and bottom out).
    struct Pick {
        float x, y;
        // With the item at (10, 10), a point hits when 10 <= x < 10 + w and 10 <= y < 10 + h. The
        // cases test both corners that are just inside and one point just outside the right,
        // bottom and left sides.
        bool in;
    } picks[] = {{10, 10, true}, {float(10 + w - 1), float(10 + h - 1), true}, {float(10 + w), 20, false},
                 {20, float(10 + h), false}, {9, 20, false}};
    for (const Pick& p : picks) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        item->HitTest(p.x, p.y, &hit);
        EXPECT_EQ(hit != VARIANT_FALSE, p.in) << p.x << "," << p.y;
    }

    // An empty formula keeps what the handles give it.
    auto empty = formulaItem();
    EXPECT_EQ(empty->put_w(200), S_OK);
    EXPECT_EQ(empty->put_h(70), S_OK);
    paintFormula(*empty);
    EXPECT_EQ(empty->m_width, 200);
    EXPECT_EQ(empty->m_height, 70);
    // Handle 1 sets the width and handle 0 the height. Dragging them to -3 and to 0 must leave the
    // 200 x 70 size alone, as the puts do with such values.
    empty->setControlEvent(1, -3, 0);
    empty->setControlEvent(0, 0, 0);
    EXPECT_EQ(empty->m_width, 200);
    EXPECT_EQ(empty->m_height, 70);
    int32_t hx = 0, hy = 0;
    // Handle positions are relative to the item: the height handle sits at the bottom-left corner
    // and the width handle at the top-right one.
    empty->getControlEvent(0, &hx, &hy);
    EXPECT_EQ(QPoint(hx, hy), QPoint(0, 70));
    empty->getControlEvent(1, &hx, &hy);
    EXPECT_EQ(QPoint(hx, hy), QPoint(200, 0));
    EXPECT_EQ(empty->getControlCursor(0), 1);
    EXPECT_EQ(empty->getControlCursor(1), 2);
    // Index 2 lies past the two handles and gets cursor 0.
    EXPECT_EQ(empty->getControlCursor(2), 0);
    EXPECT_FALSE(empty->canFlipMatrix());
}

TEST(FormulaItem, CreationZoomOutsideItsRangeChangesNothing) {
    struct Case {
        float x, y;
        bool zooms;
    } cases[] = {
        {30.0f, 15.0f, false},   // 0.3
        {1200.0f, 600.0f, false}, // 12
        {200.0f, 100.0f, true},  // 2
    };
    for (const Case& c : cases) {
        auto item = formulaItem();
        // The drag is measured from the point given here, so CreateStart has to come first. With
        // the start at (0, 0) and an empty item of 100 x 50, a drag to (200, 100) gives 200 / 100
        // = 2 in both directions.
        item->CreateStart(0, 0, 0, 1, 1);
        const double zoom = item->getScale();
        const int32_t cx = item->getCenterPointX();
        item->CreateDrag(c.x, c.y, 0, 1, 1);
        if (c.zooms) {
            EXPECT_DOUBLE_EQ(item->getScale(), 2.0);
        } else {
            // A refused zoom must leave the position alone too, not just the scale.
            EXPECT_DOUBLE_EQ(item->getScale(), zoom) << c.x;
            EXPECT_EQ(item->getCenterPointX(), cx);
        }
    }
    // A formula without extent is never zoomed.
    auto flat = formulaItem();
    flat->CreateStart(0, 0, 0, 1, 1);
    // The field is set directly because put_h refuses 0. The drag would otherwise be a valid zoom
    // of 2 in x, while its y ratio has no height to divide by.
    flat->m_height = 0;
    const double zoom = flat->getScale();
    flat->CreateDrag(200, 100, 0, 1, 1);
    EXPECT_DOUBLE_EQ(flat->getScale(), zoom);
}

TEST(FormulaItem, StoredTreeReadsBackOverLinesAndSpaces) {
    auto item = formulaItem(40);
    item->setCenterPointX(33);
    // This is what an empty tree stores. Comparing it with the formula's record below makes sure
    // that the later matches are not between two empty formulas.
    const QByteArray record = CBinTree().Store();
    const QString xml = saved(*item);
    const QString encoded = item->EncodedTree();
    ASSERT_GT(encoded.size(), 200);
    EXPECT_TRUE(encoded.contains(QStringLiteral("\r\n")));
    // The encoded text is broken into lines of 100 characters, so the first line break stands at
    // index 100.
    EXPECT_EQ(encoded.indexOf(QStringLiteral("\r\n")), 100);
    CBinTree expected;
    expected.CopyFrom(item->tree());
    const QByteArray want = expected.Store();
    ASSERT_NE(want, record);

    auto back = loaded(xml);
    // tree() gives const access and Store() is not a const method, hence the cast here and in the
    // tests below.
    EXPECT_EQ(const_cast<CBinTree&>(back->tree()).Store(), want);
    EXPECT_EQ(back->getCenterPointX(), 33);
    EXPECT_EQ(back->m_width, item->m_width);
    // Read and written again: the same element.
    const QString again = saved(*back);
    // The text saved after one load is compared with the text saved after a second one, so nothing
    // may drift or get lost from one round to the next.
    EXPECT_EQ(saved(*loaded(again)).toStdString(), again.toStdString());
    // The same text written with its lines, and with the spaces XML
    // normalisation makes of the line breaks.
    for (const QString& separator : {QStringLiteral("&#13;&#10;"), QStringLiteral(" ")}) {
        QString text = encoded;
        text.replace(QStringLiteral("\r\n"), separator);
        const QString element =
            QStringLiteral("<KpMathToolExpressions ArtObj_BTree=\"%1\" ArtObj_MW=\"77\"/>").arg(text);
        auto other = loaded(element);
        EXPECT_EQ(const_cast<CBinTree&>(other->tree()).Store(), want) << separator.toStdString();
        // No paint has happened yet. A paint would replace the stored 77 with the formula's own
        // width.
        EXPECT_EQ(other->m_width, 77);
    }
}

TEST(FormulaItem, OlderArtObjectArchiveAloneRestoresTheItem) {
    auto item = formulaItem(12);
    item->setCenterPointX(44);
    // 123 and 45 differ from the empty item's 100 x 50 and from the 9 in the element below, so the
    // checks can tell where a size came from.
    item->m_width = 123;
    item->m_height = 45;
    QByteArray bytes;
    {
        // The class part goes in before the item's data, and the block ends the archive's life
        // before the bytes are encoded.
        KpArchive ar(&bytes);
        item->serializeClass(ar);
        item->serialize(ar);
    }
    const QString element = QStringLiteral("<KpMathToolExpressions artobject=\"%1\" ArtObj_MW=\"9\"/>")
                                .arg(QString::fromLatin1(bytes.toBase64()));
    auto back = loaded(element);
    CBinTree expected;
    expected.CopyFrom(item->tree());
    EXPECT_EQ(const_cast<CBinTree&>(back->tree()).Store(), expected.Store());
    EXPECT_EQ(back->getCenterPointX(), 44);
    EXPECT_EQ(back->m_width, 123); // "ArtObj_MW" is not read after the archive
    EXPECT_EQ(back->m_height, 45);
}

TEST(FormulaItem, BadStoredAttributesGiveAnEmptyFormulaAndNothingWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray garbage("\x01\x02garbage that is no formula record\xff\xfe", 40);
    // A run of 'A' is well-formed Base64 and decodes to zero bytes, here 37.5 MB of them. It gets
    // past a check of the alphabet and has to be turned down for its size or content.
    QString huge(50 * 1024 * 1024, QLatin1Char('A'));
    const QString big = QStringLiteral("<KpMathToolExpressions ArtObj_BTree=\"%1\"/>").arg(huge);
    // The element holds its own copy of the text, so the 50 million characters need not stay in
    // memory twice.
    huge.clear();
    struct Case {
        const char* name;
        QString element;
    } cases[] = {
        {"absent", QStringLiteral("<KpMathToolExpressions/>")},
        {"empty", QStringLiteral("<KpMathToolExpressions ArtObj_BTree=\"\"/>")},
        {"not Base64", QStringLiteral("<KpMathToolExpressions ArtObj_BTree=\"!!!*** ###\"/>")},
        {"garbage", QStringLiteral("<KpMathToolExpressions ArtObj_BTree=\"%1\"/>")
                        .arg(QString::fromLatin1(garbage.toBase64()))},
        {"50 MB", big},
    };
    for (const Case& c : cases) {
        auto item = loaded(c.element);
        // A null root is how an empty formula shows. The paint that follows must cope with it and
        // keep the default width of 100.
        EXPECT_EQ(item->tree().GetRoot(), nullptr) << c.name;
        paintFormula(*item);
        EXPECT_EQ(item->m_width, 100) << c.name;
    }

    // Picture paths from a document are kept for writing back, never written.
    const QString trap = dir.filePath(QStringLiteral("bintree.wmf"));
    for (const QString& path : {QStringLiteral("/etc/passwd"), QStringLiteral("~/.bashrc"), trap}) {
        const QString element = QStringLiteral("<KpMathToolExpressions ArtObj_TEMPFILE=\"%1\" ArtObj_BTree=\"%2\"/>")
                                    .arg(path, formulaItem(5)->EncodedTree());
        auto item = loaded(element);
        // The tree must have loaded, so that the paint below draws a real formula and not the
        // empty frame.
        ASSERT_TRUE(item->tree().GetRoot());
        paintFormula(*item);
        EXPECT_EQ(item->m_pictureFile, path);
        EXPECT_TRUE(saved(*item).contains(path));
    }
    EXPECT_FALSE(QFile::exists(trap));
    EXPECT_FALSE(QFile::exists(QStringLiteral("~/.bashrc")));
    // An item that has its path keeps it.
    auto own = formulaItem();
    // The path is set before the load, so the attribute meets a value that is already there and
    // must not replace it.
    own->m_pictureFile = QStringLiteral("mine");
    static_cast<IKpStorage*>(own.get())->FromString(QStringLiteral("<KpMathToolExpressions ArtObj_TEMPFILE=\"theirs\"/>"),
                                                    loadBaseInformation);
    EXPECT_EQ(own->m_pictureFile, QStringLiteral("mine"));

    // Sizes that no formula has are not taken.
    for (const char* size : {"-5", "2147483647"}) {
        auto item = loaded(QStringLiteral("<KpMathToolExpressions ArtObj_MW=\"%1\" ArtObj_MH=\"%1\"/>")
                               .arg(QLatin1String(size)));
        EXPECT_EQ(item->m_width, 100) << size;
        EXPECT_EQ(item->m_height, 50) << size;
        paintFormula(*item);
    }
}

TEST(FormulaItem, ContentUpdateNamesAndCopies) {
    auto source = formulaItem(10);
    // These sizes are set by hand and nothing is painted before the checks, so 150 and 60 on the
    // target can only have come from the source's fields, not from measuring the formula.
    source->m_width = 150;
    source->m_height = 60;
    auto target = formulaItem();
    EXPECT_EQ(target->ItemUpdateContent(static_cast<IKpPrimitiveItem*>(source.get())), S_OK);
    CBinTree expected;
    expected.CopyFrom(source->tree());
    EXPECT_EQ(const_cast<CBinTree&>(target->tree()).Store(), expected.Store());
    EXPECT_EQ(target->m_width, 150);
    EXPECT_EQ(target->getMinRect().bottom, 60);

    auto square = CKpTestSquare::create();
    auto kept = formulaItem(6);
    const QByteArray before = const_cast<CBinTree&>(kept->tree()).Store();
    // An item of another kind and a null pointer both give S_FALSE, and the formula already held
    // must survive both calls.
    EXPECT_EQ(kept->ItemUpdateContent(static_cast<IKpPrimitiveItem*>(square.get())), S_FALSE);
    EXPECT_EQ(kept->ItemUpdateContent(nullptr), S_FALSE);
    EXPECT_EQ(const_cast<CBinTree&>(kept->tree()).Store(), before);

    ULONG module = 0, branch = 0;
    KpVariant param;
    EXPECT_EQ(kept->GetEditModuleInfo(&module, &branch, &param), S_OK);
    EXPECT_EQ(module, 17u);
    EXPECT_EQ(branch, 65u);
    EXPECT_EQ(param.vt(), VT_BSTR);
    QString name;
    kept->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Mathematical formula"));
    CLSID page{};
    EXPECT_EQ(kept->MapPropertyToPage(kp::numerion::kDispidFormulaContent, &page), S_OK);
    EXPECT_EQ(page, kp::numerion::kExpressionsPropertyPage);
    // page still holds the class id from the call before, so the next check proves that a failing
    // call clears it.
    EXPECT_EQ(kept->MapPropertyToPage(kp::numerion::kDispidFormulaWidth, &page), E_FAIL);
    EXPECT_EQ(page, CLSID{});
    // The builder makes the kind by its type name.
    kp::ComPtr<IKpPrimitiveItem> made;
    EXPECT_EQ(kp::numerion::MakeMathItem(QStringLiteral("KpMathToolExpressions"), nullptr, made.put()), S_OK);
    EXPECT_TRUE(made);
}

TEST(FormulaItem, CloneAndMirrorCopyTheFormula) {
    auto item = formulaItem(8);
    item->setScale(1.0);
    item->setCenterPointX(100);
    item->setCenterPointY(50);
    CBinTree expected;
    expected.CopyFrom(item->tree());
    kp::ComPtr<IKpPrimitiveItem> copy;
    // The two numbers are an offset added to the original's centre point: 100 + 30 = 130 and 50 +
    // 40 = 90.
    ASSERT_EQ(item->Clone(30, 40, copy.put()), S_OK);
    ASSERT_TRUE(copy);
    void* object = nullptr;
    copy->GetCOMObj(&object);
    // A cast from void* is not checked at run time. It holds here because a clone has the same
    // class as its original.
    auto* clone = static_cast<CKpMathToolExpressions*>(object);
    EXPECT_EQ(const_cast<CBinTree&>(clone->tree()).Store(), expected.Store());
    EXPECT_EQ(clone->getCenterPointX(), 130);
    EXPECT_EQ(clone->getCenterPointY(), 90);
    EXPECT_EQ(item->Clone(0, 0, nullptr), E_FAIL);

    kp::ComPtr<IKpPrimitiveItem> mirrored;
    // The mirror axis is the vertical line x = 300, so a centre at x moves to 600 - x: one at 120
    // would land at 480. The tolerance of 2 allows for rounding to whole coordinates.
    ASSERT_EQ(item->Mirror(DirectionType(0), 300, 0, mirrored.put()), S_OK);
    mirrored->GetCOMObj(&object);
    auto* mirror = static_cast<CKpMathToolExpressions*>(object);
    EXPECT_EQ(const_cast<CBinTree&>(mirror->tree()).Store(), expected.Store());
    QRectF a, b;
    item->GetBoundRect(&a);
    mirror->GetBoundRect(&b);
    EXPECT_NEAR(b.center().x(), 600 - a.center().x(), 2.0);
}

TEST(FormulaItem, FormulaGoesToVectorPagesAndThumbnails) {
    auto item = formulaItem(9);
    item->setScale(1.0);
    item->setCenterPointX(10);
    item->setCenterPointY(10);
    QPicture picture;
    QPainter recorder(&picture);
    static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&recorder, 0, 0, 400, 200);
    // Recording has to end before the picture is measured and played back.
    recorder.end();
    EXPECT_GT(picture.size(), 200u);
    QImage replay(400, 200, QImage::Format_ARGB32);
    replay.fill(Qt::white);
    QPainter p(&replay);
    picture.play(&p);
    p.end();
    EXPECT_GT(countIf(replay, QRect(10, 10, 80, 40), notWhite), 10);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    const QString blank = dir.filePath(QStringLiteral("blank.pdf"));
    // Both files are written the same way, but only the first gets the formula. The blank page
    // gives the size of the bare PDF, and the drawing must add more than 200 bytes to it.
    for (const QString& path : {pdf, blank}) {
        QPdfWriter writer(path);
        QPainter page(&writer);
        if (path == pdf) static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&page, 0, 0, 400, 200);
        page.end();
    }
    EXPECT_GT(QFile(pdf).size(), QFile(blank).size() + 200);

    // A thumbnail draws it at its own scale.
    QImage thumb(100, 50, QImage::Format_ARGB32);
    thumb.fill(Qt::white);
    QPainter t(&thumb);
    // At a quarter of the size, the item's corner (10, 10) lands at 2.5. The area counted below
    // therefore starts at (2, 2), and its 30 x 15 pixels cover 120 x 60 item units.
    t.scale(0.25, 0.25);
    static_cast<IKpPrimitiveItem*>(item.get())->PaintThumbnailImage(&t, 0, 0, 100, 50);
    t.end();
    EXPECT_GT(countIf(thumb, QRect(2, 2, 30, 15), notWhite), 3);
}

// Stands in for the screen: it joins the areas passed to UpdateScreen into one rectangle and
// accepts the other calls without doing anything.
class RecordingPainter : public kp::ComObject<RecordingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float, float, float, float) override { return S_OK; }
    HRESULT UpdateScreen(LONG, float x, float y, float w, float h) override {
        // Uniting with a null rectangle gives the other one unchanged, so the first update after a
        // reset is taken as it is.
        updated = updated.united(QRectF(x, y, w, h));
        return S_OK;
    }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
    QRectF updated;
};

TEST(FormulaItem, EditorOkGivesTheItemTheEditedFormulaAndCancelNothing) {
    auto item = formulaItem();
    item->setScale(2.5);
    item->setCenterPointX(300);
    item->setCenterPointY(200);
    auto painter = RecordingPainter::create();
    item->put_DefaultCreatingPainter(painter.get());
    // The area of the empty formula is kept before any edit, as the edited formula is later
    // compared with it.
    QRectF oldBox;
    item->GetBoundRect(&oldBox);
    int changes = 0;
    // Plays the user in the dialog: true stands for OK and false for Cancel. The dialog is shown
    // and its events are processed before the tree is read, and an edit is counted only once it
    // has been carried out.
    auto insertFraction = [&](kp::formula::CFormulaDlg& dlg) {
        dlg.show();
        QApplication::processEvents();
        CNode* root = dlg.tree.GetRoot();
        if (!root) return false;
        dlg.tree.SetSelection(root->GetRight(), 1);
        dlg.OnPaletteEntry(0, 33000);
        ++changes;
        return true;
    };
    auto* primitive = static_cast<IKpPrimitiveItem*>(item.get());
    // The callback changes the dialog's tree and then cancels. The item must still have no root,
    // so the dialog may not work directly on the item's formula.
    EXPECT_EQ(kp::numerion::EditFormulaItem(primitive, nullptr, [](kp::formula::CFormulaDlg& dlg) {
                  dlg.tree.NewTree(QStringLiteral("NT_BEGIN"));
                  return false;
              }),
              IMathEditDialogs::Cancel);
    EXPECT_EQ(item->tree().GetRoot(), nullptr);
    EXPECT_DOUBLE_EQ(item->getScale(), 2.5);

    // Through the maths pen's seam, as the product wires it.
    painter->updated = QRectF();
    kp::numerion::SetMathEditDialogs(std::make_shared<kp::numerion::CFormulaEditDialogs>(insertFraction));
    EXPECT_EQ(kp::numerion::MathEditDialogs().EditFormula(primitive, 0), IMathEditDialogs::Ok);
    // The callback refers to local variables of this test, so the shared dialogs must be reset
    // before the test ends.
    kp::numerion::SetMathEditDialogs(nullptr);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(item->tree().GetRoot());
    EXPECT_EQ(item->tree().GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_DIVISION"));
    auto canvas = kp::formula::MakeMeasureCanvas();
    CBinTree copy;
    copy.CopyFrom(item->tree());
    // No paint has run since the edit, so the edit itself must have measured the new formula and
    // set the width.
    EXPECT_EQ(item->m_width, copy.GetTreeRect(*canvas).width());
    EXPECT_TRUE(item->m_requiresSave);
    // The new formula fills the 250 x 125 area drawn for the empty one, its
    // proportions kept, from the same top-left corner.
    QRectF box;
    item->GetBoundRect(&box);
    EXPECT_LE(box.width(), oldBox.width() + 2);
    EXPECT_LE(box.height(), oldBox.height() + 2);
    // One side must reach the old area's size while the other may stay smaller. A box of 100 x 125
    // in the 250 x 125 area passes through its height.
    EXPECT_TRUE(std::fabs(box.width() - oldBox.width()) <= 2 || std::fabs(box.height() - oldBox.height()) <= 2)
        << "the formula is " << box.width() << " x " << box.height() << " in an area of " << oldBox.width()
        << " x " << oldBox.height();
    EXPECT_NEAR(box.left(), oldBox.left(), 2);
    EXPECT_NEAR(box.top(), oldBox.top(), 2);
    // The screen is repainted where the empty formula's frame was.
    EXPECT_TRUE(painter->updated.contains(oldBox));
    // A later edit keeps the size the characters are shown at.
    const double shown = item->getScale();
    EXPECT_GT(shown, 1.0);
    kp::numerion::SetMathEditDialogs(std::make_shared<kp::numerion::CFormulaEditDialogs>(insertFraction));
    // The item now holds a formula, so this edit must not fit it to an area again. The scale has
    // to stay the same although the formula changes.
    EXPECT_EQ(kp::numerion::MathEditDialogs().EditFormula(primitive, 0), IMathEditDialogs::Ok);
    kp::numerion::SetMathEditDialogs(nullptr);
    EXPECT_DOUBLE_EQ(item->getScale(), shown);
    // Other items are not edited.
    auto square = CKpTestSquare::create();
    EXPECT_EQ(kp::numerion::EditFormulaItem(static_cast<IKpPrimitiveItem*>(square.get()), nullptr, insertFraction),
              IMathEditDialogs::Cancel);
    // The count stays at 2, one for each edit confirmed with OK, which shows that the callback
    // made no edit for the square.
    EXPECT_EQ(changes, 2);
}

} // namespace
