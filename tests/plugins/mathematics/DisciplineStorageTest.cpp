// The discipline base's members, bound points and storage, on the square
// test kind: the "Discipline_" attributes, the legacy "artobject" archive, the
// conversion of items from old multi-subject documents, and bad input.
#include "TestSquare.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <cmath>

namespace {

// Uses EXPECT because the ASSERT macros work only in functions that return void, and this one
// returns the pointer.
kp::ComPtr<CKpTestSquare> makeSquare() {
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    EXPECT_TRUE(square);
    return square;
}

// The member order matters: element's initializer calls doc, so doc must be declared, and thereby
// constructed, first.
struct Xml {
    kp::xml::Document doc;
    kp::xml::Element element = doc.createElement(QStringLiteral("KpTestSquare"));
};

QString write(CKpTestSquare& square, SaveFileOption option = saveBaseInformation) {
    QString xml;
    static_cast<IKpStorage*>(&square)->ToString(option, &xml);
    return xml;
}

// The option is a plain integer so that tests can pass combined bits or 0; it is cast to the enum
// only here. The document argument is an empty one, and the values come from the element.
HRESULT read(CKpTestSquare& square, const kp::xml::Element& e, int32_t option = loadBaseInformation) {
    return square.ItemFromXmlElement(kp::xml::Document(), e, LoadFileOption(option));
}

// The Base64 text of a placement record and the square's own archive.
QString archiveText(int32_t cx, int32_t cy, int32_t side, int32_t level, int cut = 0) {
    // Writes the placement first, then side and level, which the square reads back into
    // m_controlX[0] and m_controlY[0]. The cut drops bytes from the end before encoding, so a
    // shortened archive is still valid Base64 and is refused for its length, not for its
    // characters.
    CArtInnerObj placement;
    placement.setCenterPointX(cx);
    placement.setCenterPointY(cy);
    QByteArray bytes;
    KpArchive ar(&bytes);
    placement.serializeClass(ar);
    ar.writeI32(side);
    ar.writeI32(level);
    bytes.chop(cut);
    return QString::fromLatin1(bytes.toBase64());
}

// Counts the warnings of the maths category while it lives.
class LogCount {
public:
    // Qt has one message handler per process, so the counter is shared too: creating a second
    // instance while one lives would reset the count of the first. Create it after any setup whose
    // warnings should not be counted.
    LogCount() {
        s_count = 0;
        m_previous = qInstallMessageHandler(&handler);
    }
    ~LogCount() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Static because Qt takes a plain function pointer, which is also why the count is static.
    // Messages are not passed on to the previous handler, so nothing is printed through it while
    // the counter lives. The category is checked for null before it is compared by content.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString&) {
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "kp.numerion") ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

TEST(DisciplineObject, MembersAndControlPoints) {
    auto square = makeSquare();
    EXPECT_EQ(square->m_controlX.size(), 1);
    EXPECT_EQ(square->m_screenY.size(), 1);
    EXPECT_EQ(square->m_regionPaths.size(), 3u);
    for (const FillPickSlot& slot : square->m_pickSlots) {
        EXPECT_EQ(slot.m_shape, nullptr);
        EXPECT_EQ(slot.m_color, nullptr);
    }
    EXPECT_EQ(square->m_outlineStyleA, 0);
    EXPECT_EQ(square->m_outlineStyleB, 1);
    EXPECT_FALSE(square->KeepsProportions());

    // The center handle reports the origin cut toward zero, not rounded or floored: -3.9 gives -3
    // and 7.9 gives 7. The start values 55 and 66 show whether the call wrote anything.
    square->m_originX = -3.9f;
    square->m_originY = 7.9f;
    int32_t x = 55, y = 66;
    square->getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 7);
    x = 55, y = 66;
    // The qualified name calls the base's version directly, even if the square overrides it.
    square->Discipline::getControlEvent(CArtInnerObj::HandleRotate, &x, &y); // other handles: untouched
    EXPECT_EQ(x, 55);
    EXPECT_EQ(y, 66);
}

TEST(DisciplineObject, BoundPointsFollowTheMinimumRectangleAndOrigin) {
    auto square = makeSquare();
    square->m_controlX[0] = 100;
    square->m_originX = 10.7f;
    square->m_originY = 20.2f;
    EXPECT_EQ(square->UpdateBoundPoints(), 0);
    // The square is 100 by 100; the corners in their order.
    const QList<QPointF> expected{QPointF(116.7f, 126.2f), QPointF(116.7f, 14.2f), QPointF(4.7f, 14.2f),
                                  QPointF(4.7f, 126.2f)};
    // The rectangle is the figure moved by the origin and widened by 6 on the four sides: x runs
    // from 10.7 - 6 = 4.7 to 10.7 + 100 + 6 = 116.7, y from 14.2 to 126.2. With y pointing down,
    // the order is bottom right, top right, top left, bottom left. Other tests rely on it by
    // index.
    ASSERT_EQ(square->m_boundPoints.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(float(square->m_boundPoints[i].x()), float(expected[i].x())) << i;
        EXPECT_FLOAT_EQ(float(square->m_boundPoints[i].y()), float(expected[i].y())) << i;
    }
    // The bound points are stored without the matrix, and GetBoundRect applies it: the left edge
    // becomes 4.7 * 2 = 9.4 and the width (100 + 12) * 2 = 224.
    square->m_matrix = QTransform::fromScale(2, 1);
    QRectF box;
    square->GetBoundRect(&box);
    EXPECT_NEAR(box.x(), 9.4, 1e-4);
    EXPECT_NEAR(box.width(), 224, 1e-4);

    // A figure without extent keeps the bound points it had.
    LogCount log;
    // The update gives up with one warning and leaves the list alone, so the points from the 100
    // by 100 figure survive.
    square->m_noExtent = true;
    const QList<QPointF> before = square->m_boundPoints;
    square->UpdateBoundPoints();
    EXPECT_EQ(square->m_boundPoints, before);
    EXPECT_EQ(log.count(), 1);
}

TEST(DisciplineStorage, DefaultsWriteTheSharedAttributesOnly) {
    auto square = makeSquare();
    // -1 is the default of a control coordinate and is not written. Together with a zero origin
    // and an unset intelligent flag, this leaves no attribute of the discipline base to write.
    square->m_controlX[0] = -1;
    square->m_controlY[0] = -1;
    auto plain = makeSquare();
    plain->m_controlX[0] = -1;
    plain->m_controlY[0] = -1;
    // The two texts are compared whole, so the ids must agree; a differing one would fail the
    // comparison for a reason unrelated to this test.
    plain->m_netId = square->m_netId;
    const QString xml = write(*square);
    EXPECT_FALSE(xml.contains(QStringLiteral("Discipline_"))) << xml.toStdString();
    // The same element as a bare framework item with the same data writes.
    Xml x;
    plain->SaveItemAttributes(x.doc, x.element, saveBaseInformation);
    EXPECT_EQ(xml, x.element.xml());

    // Each value is judged by itself. A control coordinate of 0 differs from -1 and is written,
    // while its y partner, still -1, is not. An origin of 0.0000005 counts as zero and is left
    // out, but 0.00001 is large enough to be kept.
    square->m_controlX[0] = 0;
    square->m_originX = 0.0000005f;
    square->m_originY = 0.00001f;
    const QString more = write(*square);
    EXPECT_TRUE(more.contains(QStringLiteral("Discipline_xControl0=\"0\""))) << more.toStdString();
    EXPECT_FALSE(more.contains(QStringLiteral("Discipline_yControl0")));
    EXPECT_FALSE(more.contains(QStringLiteral("Discipline_xCreate")));
    EXPECT_TRUE(more.contains(QStringLiteral("Discipline_yCreate")));
}

TEST(DisciplineStorage, TheTestKindRoundTripsToTheSameXml) {
    auto square = makeSquare();
    square->m_controlX[0] = 140;
    square->m_controlY[0] = 35;
    square->m_intelligent = true;
    square->m_originX = 12.5f;
    square->m_originY = -7.25f;
    square->m_fill = 1;
    square->m_netId = 4242;
    square->m_matrix = QTransform(1, 0, 0, 1, 30, 40);
    square->UpdateBoundPoints();
    const QString xml = write(*square);
    EXPECT_TRUE(xml.contains(QStringLiteral("Discipline_isIntelligentObj=\"1\""))) << xml.toStdString();

    auto back = makeSquare();
    static_cast<IKpStorage*>(back.get())->FromString(xml, loadBaseInformation);
    EXPECT_EQ(back->m_controlX[0], 140);
    EXPECT_EQ(back->m_controlY[0], 35);
    EXPECT_TRUE(back->m_intelligent);
    EXPECT_FLOAT_EQ(back->m_originX, 12.5f);
    EXPECT_FLOAT_EQ(back->m_originY, -7.25f);
    EXPECT_EQ(back->m_fill, 1);
    // Comparing the whole text again covers what was written without a check of its own above; a
    // value lost or altered in reading would show up here.
    EXPECT_EQ(write(*back), xml);
}

TEST(DisciplineStorage, ControlPointsKeepTheKindsCount) {
    Xml x;
    // Writes five points, (10, 20) to (14, 24), although the square has one. The reader goes by
    // the size of the kind's own lists, so it takes point 0 and neither grows the lists nor fails
    // on the surplus.
    for (int i = 0; i < 5; ++i) {
        char nx[40], ny[40];
        kp::numerion::ControlAttributeNames(i, nx, ny);
        x.element.setAttributeInt32(nx, 10 + i);
        x.element.setAttributeInt32(ny, 20 + i);
    }
    auto square = makeSquare();
    EXPECT_EQ(read(*square, x.element), S_OK);
    ASSERT_EQ(square->m_controlX.size(), 1);
    EXPECT_EQ(square->m_controlX[0], 10);
    EXPECT_EQ(square->m_controlY[0], 20);

    // No "Discipline_" attribute at all: -1, false, (0, 0).
    Xml bare;
    // Values other than the defaults are set first, to prove that reading resets them when the
    // attributes are missing. The option is 0, so the reset does not depend on the
    // loadBaseInformation bit.
    square->m_intelligent = true;
    square->m_originX = 3;
    EXPECT_EQ(read(*square, bare.element, 0), S_OK);
    EXPECT_EQ(square->m_controlX[0], -1);
    EXPECT_EQ(square->m_controlY[0], -1);
    EXPECT_FALSE(square->m_intelligent);
    EXPECT_EQ(square->m_originX, 0.0f);
    EXPECT_EQ(square->m_originY, 0.0f);
}

TEST(DisciplineStorage, BadNumbersKeepTheDefaults) {
    struct Case {
        const char* text;
        int32_t control;
        float origin;
        int warnings;
    };
    // The same text goes into an integer and a float attribute, so a text that troubles both gives
    // two warnings. "1e400" is read as 1 by the integer reader, which stops at the "e", but
    // overflows as a float and gives 0. " 12abc" keeps its leading number and still warns.
    // "-2147483649" is one below the int32 range, so only the integer falls back to -1. An empty
    // text and surrounding spaces pass without a warning.
    const Case cases[] = {
        {"NaN", -1, 0.0f, 2},
        {"1e400", 1, 0.0f, 2},
        {" 12abc", 12, 12.0f, 2},
        {"", -1, 0.0f, 0},
        {"-2147483649", -1, -2147483649.0f, 1},
        {" 7 ", 7, 7.0f, 0},
    };
    for (const Case& c : cases) {
        Xml x;
        x.element.setAttribute("Discipline_xControl0", c.text);
        x.element.setAttribute("Discipline_xCreate", c.text);
        auto square = makeSquare();
        // Starts after the square is made, so only warnings from reading are counted.
        LogCount log;
        EXPECT_EQ(read(*square, x.element), S_OK);
        EXPECT_EQ(square->m_controlX[0], c.control) << c.text;
        EXPECT_FLOAT_EQ(square->m_originX, c.origin) << c.text;
        EXPECT_EQ(log.count(), c.warnings) << c.text;
    }
}

TEST(DisciplineStorage, MultiSubjectItemsAreConverted) {
    const int32_t options = loadMultiSubjectVersion | loadBaseInformation;
    Xml x;
    x.element.setAttribute("ArtInner_CenterPointX", "120");
    auto square = makeSquare();
    // A leftover origin, to show that the conversion sets it to zero and does not merely leave it.
    square->m_originX = 9;
    // The conversion needs both the multi-subject bit and a missing Discipline_xCreate. The center
    // then moves into the matrix as a translation: x is 120, and y is 0 because its attribute is
    // absent.
    EXPECT_EQ(read(*square, x.element, options), S_OK);
    EXPECT_FLOAT_EQ(float(square->m_matrix.dx()), 120.0f);
    EXPECT_FLOAT_EQ(float(square->m_matrix.dy()), 0.0f);
    EXPECT_EQ(square->m_originX, 0.0f);
    EXPECT_EQ(square->m_originY, 0.0f);
    ASSERT_EQ(square->m_boundPoints.size(), 4);
    // The bound points are computed anew during the conversion, from the zeroed origin: the top
    // left corner is 0 - 6 on both axes. The translation stays in the matrix and does not appear
    // here.
    EXPECT_EQ(square->m_boundPoints[2], QPointF(-6, -6));

    // Old documents write both flips; unflipped, the matrix is a translation.
    x.element.setAttribute("ArtInner_HorzFlip", "0");
    x.element.setAttribute("ArtInner_VertFlip", "0");
    auto unflipped = makeSquare();
    read(*unflipped, x.element, options);
    EXPECT_EQ(unflipped->m_matrix, QTransform::fromTranslate(120, 0));

    // "NaN" counts as missing: converted the same way.
    x.element.setAttribute("Discipline_xCreate", "NaN");
    auto nan = makeSquare();
    EXPECT_EQ(read(*nan, x.element, options), S_OK);
    EXPECT_FLOAT_EQ(float(nan->m_matrix.dx()), 120.0f);

    // A present origin is read normally.
    x.element.setAttribute("Discipline_xCreate", "15");
    auto normal = makeSquare();
    EXPECT_EQ(read(*normal, x.element, options), S_OK);
    // The center of 120 is still in the element, but with an origin present it is not turned into
    // a translation.
    EXPECT_TRUE(normal->m_matrix.isIdentity());
    EXPECT_EQ(normal->m_originX, 15.0f);

    // Without the multi-subject bit nothing is converted.
    x.element.removeAttribute("Discipline_xCreate");
    auto current = makeSquare();
    EXPECT_EQ(read(*current, x.element, loadBaseInformation), S_OK);
    EXPECT_TRUE(current->m_matrix.isIdentity());
}

TEST(DisciplineStorage, ConversionRotatesZoomsAndFlips) {
    struct Case {
        const char* angle;
        const char* zx;
        const char* zy;
        int zoomMode;
        bool hflip;
        QTransform expected;
        int warnings;
    };
    // The stored angle changes its sign on the way into the matrix, so 30 is expected as a
    // rotation by -30 degrees.
    const double c = std::cos(-30 * M_PI / 180), s = std::sin(-30 * M_PI / 180);
    // With zoomMode 0 a single factor serves both axes. If both zooms enlarge, the larger wins (2
    // and 3 give 3); if both shrink, the smaller wins (0.5 and 0.25 give 0.25). With zoomMode 1
    // they stay separate. A horizontal flip negates the x scale, so m11 is -1. Zooms of 0 and -3
    // are each replaced by 1 with a warning, hence two. The center (100, 50) is the translation
    // throughout.
    const Case cases[] = {
        {"30", "2", "3", 0, false, QTransform(3 * c, 3 * s, -3 * s, 3 * c, 100, 50), 0},
        {"0", "0.5", "0.25", 0, false, QTransform(0.25, 0, 0, 0.25, 100, 50), 0},
        {"0", "2", "0.5", 0, false, QTransform(2, 0, 0, 2, 100, 50), 0},   // one of each: the x zoom
        {"0", "2", "0.5", 1, false, QTransform(2, 0, 0, 0.5, 100, 50), 0}, // kept apart
        {"0", "1", "1", 0, true, QTransform(-1, 0, 0, 1, 100, 50), 0},
        {"0", "0", "-3", 1, false, QTransform(1, 0, 0, 1, 100, 50), 2}, // no usable zoom: 1
    };
    for (const Case& k : cases) {
        Xml x;
        x.element.setAttribute("ArtInner_CenterPointX", "100");
        x.element.setAttribute("ArtInner_CenterPointY", "50");
        x.element.setAttribute("ArtInner_Rotate", k.angle);
        x.element.setAttribute("ArtInner_Zoom", k.zx);
        x.element.setAttribute("ArtInner_Zoom_Y", k.zy);
        x.element.setAttribute("ArtInner_HorzFlip", k.hflip ? "1" : "0");
        x.element.setAttribute("ArtInner_VertFlip", "0");
        auto square = makeSquare();
        // Must be set before reading, since the conversion runs inside the read.
        square->m_zoomMode = k.zoomMode;
        LogCount log;
        read(*square, x.element, loadMultiSubjectVersion | loadBaseInformation);
        const QTransform& m = square->m_matrix;
        // Compared entry by entry with a tolerance, because the rotated case does not give exact
        // numbers. The first entry names std::pair so that the type of the braced ones after it
        // can be deduced.
        for (auto [got, want] : {std::pair{m.m11(), k.expected.m11()},
                                 {m.m12(), k.expected.m12()},
                                 {m.m21(), k.expected.m21()},
                                 {m.m22(), k.expected.m22()},
                                 {m.dx(), k.expected.dx()},
                                 {m.dy(), k.expected.dy()}})
            EXPECT_NEAR(got, want, 1e-5) << k.angle << " " << k.zx << " " << k.zy;
        EXPECT_EQ(log.count(), k.warnings) << k.zx;
    }
}

TEST(DisciplineStorage, LegacyArchiveIsReadAndStopsTheKindsReader) {
    Xml x;
    x.element.setAttribute("artobject", archiveText(5, 6, 80, 30));
    x.element.setAttribute("ArtObj_Fill", "1");
    x.element.setAttribute("Discipline_xControl0", "999");
    x.element.setAttribute("Discipline_isIntelligentObj", "1");
    auto square = makeSquare();
    square->m_originX = 4;
    // S_FALSE reports that the archive was used. Placement, side and level come from it, while the
    // intelligent flag is still taken from its attribute. Callers must not treat this result as a
    // failure.
    EXPECT_EQ(read(*square, x.element), S_FALSE);
    EXPECT_EQ(square->getCenterPointX(), 5);
    EXPECT_EQ(square->getCenterPointY(), 6);
    EXPECT_EQ(square->m_controlX[0], 80); // from the archive, not the attribute
    EXPECT_EQ(square->m_controlY[0], 30);
    EXPECT_TRUE(square->m_intelligent);
    EXPECT_EQ(square->m_fill, 0);       // the kind's own attribute is not read
    EXPECT_EQ(square->m_originX, 4.0f); // kept
    ASSERT_EQ(square->m_boundPoints.size(), 4);
    // The bottom right corner shows that the points were updated with the archive's side and the
    // kept origin: x is 4 + 80 + 6 = 90 and y is 0 + 80 + 6 = 86.
    EXPECT_EQ(square->m_boundPoints[0], QPointF(90, 86));

    // Line breaks inside the text are allowed.
    QString wrapped = archiveText(5, 6, 80, 30);
    // The break falls between two groups of four characters, and the decoded values are the same
    // as without it.
    wrapped.insert(8, QStringLiteral("\r\n"));
    x.element.setAttribute("artobject", wrapped);
    auto again = makeSquare();
    EXPECT_EQ(read(*again, x.element), S_FALSE);
    EXPECT_EQ(again->m_controlX[0], 80);
}

TEST(DisciplineStorage, BadLegacyArchivesKeepTheDefaults) {
    struct Case {
        const char* what;
        QString text;
    };
    // The texts fail at different stages. The first has characters outside the alphabet, the
    // second a stray padding sign after a complete group. The two shortened archives decode but
    // end too early. The last consists of a valid letter only and exceeds the limit by four
    // characters, so its length is what counts.
    const Case cases[] = {
        {"not Base64", QStringLiteral("@@@@not-base64!!")},
        {"bad padding", QStringLiteral("QUJD=")},
        {"truncated", archiveText(5, 6, 80, 30, 6)},
        {"only a part of the placement", archiveText(5, 6, 80, 30, 40)},
        {"over 1 MB", QString(kp::numerion::kMaxArtObjectText + 4, QLatin1Char('A'))},
    };
    for (const Case& c : cases) {
        Xml x;
        x.element.setAttribute("artobject", c.text);
        x.element.setAttribute("ArtObj_Fill", "1");
        auto square = makeSquare();
        LogCount log;
        // Read as a current element: the attributes it carries, defaults for the rest.
        EXPECT_EQ(read(*square, x.element), S_OK) << c.what;
        // Nothing from a partly readable archive is applied: the center stays 0 and not 5, even if
        // the cut only hit the numbers behind the placement.
        EXPECT_EQ(square->getCenterPointX(), 0) << c.what;
        EXPECT_EQ(square->m_controlX[0], -1) << c.what;
        EXPECT_EQ(square->m_controlY[0], -1) << c.what;
        // Unlike after a good archive, the kind's own reader runs here and takes its attribute.
        EXPECT_EQ(square->m_fill, 1) << c.what;
        // One warning per bad archive; the missing attributes that fall back to defaults add none.
        EXPECT_EQ(log.count(), 1) << c.what;
    }
}

} // namespace
