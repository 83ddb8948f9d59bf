// The action button: made by name, stored and read back with the same XML
// (its actions too), painted with its picture (invisible without it),
// picked by its turned rectangle, cloned and mirrored.
#include "LessonTestKit.h"

#include "canvas/lesson/KpActionButton.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/IKpTransform.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// CreateItemByName's result is not checked here, so a name that makes nothing gives back an empty
// pointer. A test that depends on the item has to assert it first.
kp::ComPtr<IKpPrimitiveItem> button(LessonFixture& f, float x, float y, float w, float h) {
    kp::ComPtr<IKpPrimitiveItem> item;
    f.presentation->CreateItemByName("KpActionButton", item.put());
    if (item) item->Initialization(x, y, w, h);
    return item;
}
QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(saveBaseInformation, &xml);
    return xml;
}
QRectF box(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
// Counts the pixels that are no longer plain opaque white, so anything the item paints in white
// goes uncounted. The zoom scales only the painter; the area handed to the item stays the image
// size in pixels.
int painted(IKpPrimitiveItem* item, QSize size = {200, 200}, qreal zoom = 1) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without the fill the count would mean nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    painter.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}
} // namespace

TEST(ActionButton, MadeByNameStoredAndReadBackWithItsAction) {
    LessonFixture f(3);
    auto item = button(f, 40, 50, 48, 48);
    ASSERT_TRUE(item);
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, "KpActionButton");
    auto s = f.setting(CKpActionSetting::kGotoSlide);
    s->m_gotoSlideNetId = f.slideNetId(2);
    // The pointer is passed while s still holds its reference and will release it at the end of
    // the scope. The AddRef that follows balances this; CloneMovesAndMirrorFlips uses detach()
    // instead and needs no extra count.
    ASSERT_EQ(kp::query<IKpActionSettings>(item.get())->AddAction(0, s.get()), S_OK);
    s.get()->AddRef();  // the trigger took the reference handed to it
    const QString xml = xmlOf(item.get());
    EXPECT_TRUE(xml.startsWith("<KpActionButton")) << xml.toStdString();
    // The NetID is unsigned in memory but written as a signed number, hence the cast before it is
    // put in the expected text.
    EXPECT_TRUE(xml.contains(QStringLiteral("GotoSlideNetID=\"%1\"").arg(qlonglong(f.slideNetId(2))))) << xml.toStdString();

    // The text is read into a second presentation, so nothing but the XML can carry the action
    // over. The NetID belongs to a slide of f and still has to come back unchanged, because the
    // two texts are compared whole.
    LessonFixture g;
    kp::ComPtr<IKpPrimitiveItem> back;
    g.presentation->CreateItemToRead("KpActionButton", back.put());
    ASSERT_TRUE(back);
    ASSERT_EQ(kp::query<IKpStorage>(back.get())->FromString(xml, loadBaseInformation), S_OK);
    EXPECT_EQ(xmlOf(back.get()), xml);
    int32_t count = 0;
    kp::query<IKpActionSettings>(back.get())->GetActionCount(0, &count);
    EXPECT_EQ(count, 1);
}

TEST(ActionButton, PaintsItsPictureAndIsInvisibleWithoutIt) {
    LessonFixture f;
    auto item = button(f, 20, 20, 64, 64);
    const int plain = painted(item.get());
    // 64 * 64 / 2 is 2048 pixels, half of the button's rectangle.
    EXPECT_GT(plain, 64 * 64 / 2) << "the picture fills most of its rectangle";
    // At zoom 2 the 64 by 64 button covers 128 by 128 pixels and ends at (20 + 64) * 2 = 168, well
    // inside the 400 pixel image. The tolerance of a quarter of the plain count leaves room for
    // edge pixels.
    EXPECT_NEAR(painted(item.get(), {400, 400}, 2.0), 4 * plain, plain / 4) << "at 200% it covers four times the area";
    ASSERT_TRUE(QFileInfo::exists(CKpActionButton::PicturePath())) << CKpActionButton::PicturePath().toStdString();

    // The path is set for the class, not for one item, and a new button is made afterwards so that
    // nothing the first one already painted with can take part.
    CKpActionButton::SetPicturePath("/nonexistent/ActionButton.svg");
    auto blind = button(f, 20, 20, 64, 64);
    EXPECT_EQ(painted(blind.get()), 0);
    // Undoes the class-wide setting, which would otherwise stay in force for later tests in the
    // same process. It has to come after the blind button was painted.
    CKpActionButton::SetPicturePath({});
    VARIANT_BOOL hit = VARIANT_FALSE;
    kp::query<IKpPickOperation>(blind.get())->HitTest(30, 30, &hit);
    EXPECT_TRUE(hit) << "still picked";
}

TEST(ActionButton, PickedByItsTurnedRectangle) {
    LessonFixture f;
    auto item = button(f, 0, 0, 100, 20);
    // Turns the button about its own centre, (50, 10). With 45 degrees the half extent of a tight
    // box is (50 + 10) * 0.707, about 42.4, so the box runs from about (7.6, -32.4) to (92.4,
    // 52.4) and its corners lie clear of the rectangle.
    kp::query<IKpTransform>(item.get())->Rotate(50, 10, 45, 0);
    const QRectF bounds = box(item.get());
    // The box's corner region meets the box but not the turned rectangle.
    QPainterPath corner;
    corner.addRect(QRectF(bounds.topLeft(), QSizeF(3, 3)));
    // Starts as true so that the refusal must be written by the call; a PickByRegion that left its
    // output alone would fail here. The same holds for hit below.
    VARIANT_BOOL picked = VARIANT_TRUE;
    auto pick = kp::query<IKpPickOperation>(item.get());
    pick->PickByRegion(&corner, &picked);
    EXPECT_FALSE(picked);
    QPainterPath middle;
    // Surrounds the turning centre (50, 10), which lies in the rectangle at every angle.
    middle.addRect(QRectF(45, 5, 10, 10));
    pick->PickByRegion(&middle, &picked);
    EXPECT_TRUE(picked);
    VARIANT_BOOL hit = VARIANT_TRUE;
    pick->HitTest(float(bounds.left() + 2), float(bounds.top() + 2), &hit);
    EXPECT_FALSE(hit);
    pick->HitTest(50, 10, &hit);
    EXPECT_TRUE(hit);
}

TEST(ActionButton, CloneMovesAndMirrorFlips) {
    LessonFixture f;
    auto item = button(f, 10, 20, 30, 40);
    // Selects the original so that the check below can tell a state reset by Clone from one that
    // was copied.
    item->put_StateType(StateSelect);
    auto s = f.setting(CKpActionSetting::kHyperlink);
    s->m_hyperlink = "www.x.org";
    kp::query<IKpActionSettings>(item.get())->AddAction(0, s.detach());
    kp::ComPtr<IKpPrimitiveItem> copy;
    ASSERT_EQ(item->Clone(5, 7, copy.put()), S_OK);
    EXPECT_EQ(box(copy.get()), QRectF(15, 27, 30, 40));
    // StateEdit is neither the original's state nor the expected one, so it shows up if
    // get_StateType writes nothing.
    StateType state = StateEdit;
    copy->get_StateType(&state);
    EXPECT_EQ(state, StateStatic);
    int32_t count = 0;
    kp::query<IKpActionSettings>(copy.get())->GetActionCount(0, &count);
    EXPECT_EQ(count, 1) << "the copy carries the action";

    const struct {
        DirectionType direction;
        bool horizontal, vertical;
    } cases[] = {{Left, true, false}, {Top, false, true}, {DirectionType(4), false, false}};
    for (const auto& c : cases) {
        kp::ComPtr<IKpPrimitiveItem> mirrored;
        // The numbers are the mirror lines x = 100 and y = 200. Left gives x = 2 * 100 - 10 - 30 =
        // 160 and Top gives y = 2 * 200 - 20 - 40 = 340; the size and the other coordinate stay.
        // Direction 4 still succeeds but neither flips nor moves the copy.
        ASSERT_EQ(item->Mirror(c.direction, 100, 200, mirrored.put()), S_OK);
        auto* b = static_cast<CKpActionButton*>(static_cast<IKpPrimitiveItem*>(mirrored.get()));
        EXPECT_EQ(b->m_horizontalFlip != 0, c.horizontal) << int(c.direction);
        EXPECT_EQ(b->m_verticalFlip != 0, c.vertical) << int(c.direction);
        const QRectF r = box(mirrored.get());
        if (c.horizontal) EXPECT_EQ(r, QRectF(160, 20, 30, 40));
        if (c.vertical) EXPECT_EQ(r, QRectF(10, 340, 30, 40));
        if (!c.horizontal && !c.vertical) EXPECT_EQ(r, QRectF(10, 20, 30, 40));
    }
}

TEST(ActionButton, AbsurdStoredSizesAreRefused) {
    LessonFixture f;
    kp::ComPtr<IKpPrimitiveItem> item;
    f.presentation->CreateItemToRead("KpActionButton", item.put());
    kp::xml::Document document;
    // 1e30 still fits a 32-bit float, so the text reads as a proper number and it is the size that
    // has to be refused.
    ASSERT_TRUE(document.loadBytes("<KpActionButton Bound=\"0,0,1e30,0,0,0,0,1e30\"/>"));
    EXPECT_EQ(kp::query<IKpStorage>(item.get())->FromXmlElement(document, document.documentElement(), loadBaseInformation),
              E_INVALIDARG);
}

TEST(ActionButton, TheCanvasServerMakesItByName) {
    void* out = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule("Slatewell.dll", QStringLiteral("Slatewell.KpActionButton"), &out), S_OK);
    ASSERT_TRUE(out);
    // adopt takes over the reference that came with the raw pointer instead of adding one, so the
    // object is released once when unknown goes. The other interfaces are then asked for through
    // query, each with its own reference.
    kp::ComPtr<IUnknown> unknown = kp::ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(out));
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(unknown.get());
    ASSERT_TRUE(item);
    QString type;
    item->get_Type(&type);
    EXPECT_EQ(type, "KpActionButton");
    EXPECT_TRUE(kp::query<IKpActionSettings>(unknown.get()));
    EXPECT_TRUE(kp::query<IKpActionButton>(unknown.get()));
}
