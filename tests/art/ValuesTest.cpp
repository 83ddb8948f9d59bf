/*
 * Checks the plain value classes IColor, IPoint, ISize and IFont1, and the placement data of
 * CArtInnerObj. The values are set, written to XML attributes or to a binary archive, and read
 * back into fresh objects. Attributes are left out where the value equals what reading a missing
 * attribute would give, so the writing and reading defaults have to agree. The archive puts the
 * values one after another, so they must be read in the order in which they were written.
 */
#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kp::xml::Document;
using kp::xml::Element;

struct Xml {
    Document doc;
    Element e = doc.createElement(QStringLiteral("V"));
    QString attrs() const {
        QStringList out;
        for (const auto& a : e.attributes()) out << a.name + "=" + a.value;
        return out.join(' ');
    }
};

// The Document is a temporary that ends with this call, so the callers count on the element
// keeping its own hold on the data.
Element element(const QString& xml) { return Document::fromXml(xml).documentElement(); }

TEST(IColorValue, XmlFormAndDefaults) {
    IColor c;
    c.initObject();
    EXPECT_EQ(c.getType(), 201);
    Xml x;
    c.ToXmlElement(x.doc, x.e, saveBaseInformation);
    // 65535 is 0x0000FFFF: blue 0, green 0, red 255, alpha 255. It is written although it is the
    // initial second colour, because a missing attribute reads as 0.
    EXPECT_EQ(x.attrs(), "ScdRGBA=65535"); // "a" is 255, its default
    c.setr(1);
    c.seta(128);
    c.setFillType(2);
    c.setScdRGBA(0xFFFFFFFFu);
    c.setBrushType(5);
    c.setPicturePath(QStringLiteral("/tmp/p.png"));
    Xml y;
    c.ToXmlElement(y.doc, y.e, saveBaseInformation);
    // The second colour is written as an unsigned decimal number; a signed one would turn
    // 0xFFFFFFFF into -1.
    EXPECT_EQ(y.attrs(), "r=1 a=128 FillType=2 ScdRGBA=4294967295 BrushType=5 PicturePath=/tmp/p.png");
    IColor d;
    d.FromXmlElement(y.doc, y.e, loadBaseInformation);
    EXPECT_EQ(d.getRGBA(), c.getRGBA());
    EXPECT_EQ(d.getScdRGBA(), 0xFFFFFFFFu);
    EXPECT_EQ(d.getBrushType(), 5);
    EXPECT_EQ(d.getPicturePath(), c.getPicturePath());
    // Absent attributes give the defaults; numbers keep their low byte.
    IColor e;
    e.setb(9);
    e.FromXmlElement(Document(), element(QStringLiteral("<V r='300' g='x' a='7abc'/>")), loadBaseInformation);
    // 300 is 0x12C, and its low byte 0x2C is 44. Of 7abc the leading 7 counts, x gives 0, and the
    // missing b replaces the 9 set before.
    EXPECT_EQ(e.getr(), 44);
    EXPECT_EQ(e.getg(), 0);
    EXPECT_EQ(e.getb(), 0);
    EXPECT_EQ(e.geta(), 7);
    EXPECT_EQ(e.getScdRGBA(), 0u);
}

TEST(IColorValue, PackedForms) {
    IColor c;
    c.initObject();
    c.seta(0x44);
    // Blue is in the high byte here: 0x11 is blue, 0x22 green and 0x33 red. Alpha is not part of
    // this form and keeps 0x44, which then becomes the low byte of getRGBA.
    c.setRGB(0x112233);
    EXPECT_EQ(c.getr(), 0x33);
    EXPECT_EQ(c.getg(), 0x22);
    EXPECT_EQ(c.getb(), 0x11);
    EXPECT_EQ(c.geta(), 0x44);
    EXPECT_EQ(c.getRGB(), 0x112233u);
    EXPECT_EQ(c.getRGBA(), 0x11223344u);
    c.setRGBA(0xAABBCCDDu);
    EXPECT_EQ(c.getb(), 0xAA);
    EXPECT_EQ(c.getr(), 0xCC);
    EXPECT_EQ(c.geta(), 0xDD);
    EXPECT_EQ(c.getScdRGB(), 0x0000FFu); // the initial second colour is opaque red
    c.setScdRGB(0x00FF00);
    // Setting the three colour bytes keeps the second alpha at FF, and setScdA below changes
    // nothing but that byte.
    EXPECT_EQ(c.getScdRGBA(), 0x00FF00FFu);
    c.setScdA(0x10);
    EXPECT_EQ(c.getScdRGBA(), 0x00FF0010u);
}

TEST(ValueClasses, ArchiveRoundTripsAndLayouts) {
    IColor c;
    c.initObject();
    c.setRGBA(0x01020304u);
    c.setFillType(3); // not archived
    IPoint p;
    p.initObject();
    p.setx(-7);
    p.sety(70000);
    ISize s;
    s.initObject();
    s.setcx(3);
    s.setcy(-4);
    IFont1 f;
    f.initObject();
    f.seth(-24);
    f.setb(700);
    f.seti(true);
    f.setfn(QStringLiteral("DejaVu Sans"));
    QByteArray bytes;
    KpArchive out(&bytes);
    // Nothing marks where one value ends and the next begins, so the reading side below must call
    // serialize in this same order.
    c.serialize(out);
    p.serialize(out);
    s.serialize(out);
    f.serialize(out);
    // Colour: red, green, blue, alpha bytes; point and size two 32-bit values each.
    EXPECT_EQ(bytes.left(4), QByteArray("\x03\x02\x01\x04", 4));
    int32_t xy[2];
    // The point begins after the 4 colour bytes. Copying avoids reading 32-bit numbers through a
    // pointer that may not be aligned.
    std::memcpy(xy, bytes.constData() + 4, 8);
    EXPECT_EQ(xy[0], -7);
    EXPECT_EQ(xy[1], 70000);
    // Font: character set and clip precision bytes, escapement, then the face name.
    EXPECT_EQ(bytes.at(20), char(1));
    // After one byte each for character set and clip precision and four for the escapement, the
    // name begins at 26. FF FE FF marks a UTF-16 string, and 0B is its length, the 11 characters
    // of DejaVu Sans.
    EXPECT_EQ(bytes.mid(26, 4), QByteArray("\xFF\xFE\xFF\x0B", 4));

    KpArchive in(bytes);
    IColor c2;
    IPoint p2;
    ISize s2;
    IFont1 f2;
    c2.serialize(in);
    p2.serialize(in);
    s2.serialize(in);
    f2.serialize(in);
    ASSERT_TRUE(in.ok());
    // Nothing may be left over; otherwise some value read fewer bytes than it wrote.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(c2.getRGBA(), 0x01020304u);
    EXPECT_EQ(c2.getFillType(), 0);
    EXPECT_EQ(p2.getx(), -7);
    EXPECT_EQ(p2.gety(), 70000);
    EXPECT_EQ(s2.getcy(), -4);
    EXPECT_EQ(f2.geth(), -24);
    EXPECT_EQ(f2.getb(), 700);
    EXPECT_TRUE(f2.geti());
    EXPECT_EQ(f2.getfn(), QStringLiteral("DejaVu Sans"));

    // A short archive changes nothing and reports the end of the data.
    for (qsizetype cut : {qsizetype(2), qsizetype(30), bytes.size() - 1}) {
        // The cuts fall inside the colour (2 of 4 bytes), right after the length of the face name
        // (26 + 4 = 30) and one byte before the end. The font is incomplete in each case and must
        // keep its initial name.
        KpArchive shortIn(bytes.left(cut));
        IColor c3;
        IPoint p3;
        ISize s3;
        IFont1 f3;
        c3.serialize(shortIn);
        p3.serialize(shortIn);
        s3.serialize(shortIn);
        f3.serialize(shortIn);
        EXPECT_EQ(shortIn.error(), KpArchive::Error::EndOfFile) << cut;
        EXPECT_EQ(f3.getfn(), QStringLiteral("System")) << cut;
    }
}

TEST(ValueClasses, ArchiveStringLengthBeyondTheDataIsRefused) {
    QByteArray bytes("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9); // UTF-16 string of 2^31-1 characters
    KpArchive in(bytes);
    EXPECT_TRUE(in.readString().isEmpty());
    EXPECT_EQ(in.error(), KpArchive::Error::EndOfFile);
    // A string without the marker has a one-byte length and one byte per character. The literal is
    // split because a, b and c are hex digits and would be taken into the escape.
    KpArchive narrow(QByteArray("\x03" "abc", 4));
    EXPECT_EQ(narrow.readString(), QStringLiteral("abc"));
    QByteArray longText;
    KpArchive out(&longText);
    // 300 characters do not fit the one-byte length, so this goes through a longer length form.
    out.writeString(QString(300, QChar(u'é')));
    KpArchive back(longText);
    EXPECT_EQ(back.readString(), QString(300, QChar(u'é')));
}

TEST(ValueClasses, PointSizeAndFontXml) {
    IPoint p;
    p.initObject();
    Xml x;
    p.ToXmlElement(x.doc, x.e, saveBaseInformation);
    EXPECT_EQ(x.attrs(), "");
    p.setx(5);
    p.sety(-6);
    p.ToXmlElement(x.doc, x.e, saveBaseInformation);
    EXPECT_EQ(x.attrs(), "x=5 y=-6");
    IPoint q;
    q.FromXmlElement(x.doc, x.e, loadBaseInformation);
    EXPECT_EQ(q.getx(), 5);
    EXPECT_EQ(q.gety(), -6);
    ISize s;
    s.initObject();
    s.setcx(10);
    Xml y;
    s.ToXmlElement(y.doc, y.e, saveBaseInformation);
    EXPECT_EQ(y.attrs(), "cx=10");

    IFont1 f;
    f.initObject();
    EXPECT_EQ(f.getfn(), QStringLiteral("System"));
    Xml z;
    f.ToXmlElement(z.doc, z.e, saveBaseInformation);
    // The height of -2 must be written even though it is the initial value, because a missing
    // lfHeight reads as 0, as the check on g shows.
    EXPECT_EQ(z.attrs(), "lfCharSet=1 lfFaceName=System lfHeight=-2");
    const QString forty(40, QChar(u'W'));
    IFont1 g;
    g.FromXmlElement(Document(), element("<F lfFaceName='" + forty + "' lfWeight='700' lfUnderline='1'/>"),
                     loadBaseInformation);
    // The face name field of a LOGFONT has room for 32 characters including the closing zero, so
    // 31 of the 40 remain.
    EXPECT_EQ(g.getfn(), forty.left(31));
    EXPECT_EQ(g.getb(), 700);
    EXPECT_TRUE(g.getu());
    EXPECT_EQ(g.geth(), 0);
    g.logFont().lfItalic = 2; // flags read true only for a stored 1
    EXPECT_FALSE(g.geti());
}

// Counts the centre events and passes each one on to the base class, which still has to store the
// position. It shows that reading XML moves the centre through this virtual call.
class Figure : public CArtInnerObj {
public:
    int centreEvents = 0;
    void setControlEvent(int32_t h, int32_t x, int32_t y) override {
        if (h == HandleCenter) ++centreEvents;
        CArtInnerObj::setControlEvent(h, x, y);
    }
};

TEST(ArtInnerObjXml, DefaultsAndRoundTrip) {
    Figure a;
    a.initObject();
    Xml x;
    a.ToXmlElement(x.doc, x.e, saveBaseInformation);
    // Both flips are written while they are off, because a missing flip attribute reads as set.
    EXPECT_EQ(x.attrs(), "ArtInner_HorzFlip=0 ArtInner_VertFlip=0");

    a.setControlEvent(CArtInnerObj::HandleCenter, 10, -20);
    a.setRotateV(15); // before the rotation centre moves, so the offset is not turned
    a.setRotateX(3);
    a.setOSX(0.5);
    a.setXScale(2.25);
    a.setYScale(1.0000001); // within 1e-6 of the default
    a.FilpMatrix(1);
    a.setVisible(false);
    Xml y;
    a.ToXmlElement(y.doc, y.e, saveBaseInformation);
    // HorzFlip is absent because it is on, and the vertical zoom because 1.0000001 counts as the
    // default 1. That is why b reads back exactly 1.0 for it below.
    EXPECT_EQ(y.attrs().toStdString(),
              "ArtInner_Visible=0 ArtInner_CenterPointX=10 ArtInner_CenterPointY=-20 ArtInner_RpX=3 "
              "ArtInner_Rotate=15 ArtInner_OfpX=0.5 ArtInner_Zoom=2.25 ArtInner_VertFlip=0");
    Figure b;
    b.initObject();
    b.FromXmlElement(y.doc, y.e, loadBaseInformation);
    // Both centre coordinates arrive in a single event, not one for each.
    EXPECT_EQ(b.centreEvents, 1);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.getCenterPointY(), -20);
    EXPECT_EQ(b.getRotateX(), 3);
    EXPECT_EQ(b.getStoredAngle(), 15);
    EXPECT_EQ(b.getOSX(), 0.5);
    EXPECT_EQ(b.getXScale(), 2.25);
    EXPECT_EQ(b.getYScale(), 1.0);
    EXPECT_TRUE(b.isHorzFlip());
    EXPECT_FALSE(b.isVertFlip());

    // An element without attributes gives a visible figure with both flips set.
    Figure c;
    c.FromXmlElement(Document(), element(QStringLiteral("<F/>")), loadBaseInformation);
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(c.isHorzFlip());
    EXPECT_TRUE(c.isVertFlip());
    EXPECT_EQ(c.getXScale(), 1.0);
    // A flag is false only for the exact text "0".
    Figure d;
    d.FromXmlElement(Document(), element(QStringLiteral("<F ArtInner_Visible='00' ArtInner_HorzFlip='0' "
                                                         "ArtInner_Zoom='3.5x' ArtInner_Rotate='12deg'/>")),
                     loadBaseInformation);
    // The text 00 is not exactly 0, so the figure is visible. The numbers below are read up to the
    // first character that does not fit: 3.5x gives 3.5 and 12deg gives 12.
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isHorzFlip());
    EXPECT_EQ(d.getXScale(), 3.5);
    EXPECT_EQ(d.getStoredAngle(), 12);
}

} // namespace
