// The background line patterns drawn on a 1024 x 768 page: reference
// pictures for every pattern, and the geometry and colour rules probed pixel
// by pixel.
#include "canvas/document/KpSlideBackTextureLine.h"
#include "support/KpTestApp.h"

#include <QDir>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The page colour is used twice: it fills the image and is handed to Draw, which picks the line
// colour against it. Without a set, default properties for a 1024 x 768 screen are used, whatever
// `size` says. One scale serves both axes.
QImage drawPattern(int type, uint32_t page = 0xFFFFFFFFu, const QTransform& matrix = {}, float scale = 1.0f,
                   bool smooth = true, const KpSlideBackTextureLine* set = nullptr, QSize size = {1024, 768}) {
    KpSlideBackTextureLine defaults(1024, 768);
    QImage image(size, QImage::Format_ARGB32);
    // fromRgba keeps the alpha byte, which a QColor made straight from a QRgb would lose; the
    // half-transparent page below depends on it.
    image.fill(QColor::fromRgba(page));
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, smooth);
    (set ? *set : defaults).Draw(matrix, type, page, scale, scale, &g, QRectF(0, 0, size.width(), size.height()));
    return image;
}

// Pixels whose channels differ by more than 8 from the reference.
int differingPixels(const QImage& a, const QImage& b) {
    // A pixel counts once however many of its channels differ, and alpha is not compared. The loop
    // takes its bounds from `a`, so `b` must be at least as large.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++n;
        }
    return n;
}

// All three channels must be low. A black rule of alpha 0xB2 on white gives 255 - 178 = 77, well
// under 160, while the bare white page is far above it.
bool dark(QRgb p) { return qRed(p) < 160 && qGreen(p) < 160 && qBlue(p) < 160; }
// A row (or column) near the coordinate holds ink along the probe line.
bool lineNearRow(const QImage& img, double y, int x) {
    // Looks one row to either side, as rounding may put a rule on a neighbouring row: for y =
    // 85.33 it reads rows 84 to 86. The bounds check drops row -1 when y is 0.
    for (int r = int(std::floor(y)) - 1; r <= int(std::floor(y)) + 1; ++r)
        if (r >= 0 && r < img.height() && dark(img.pixel(x, r))) return true;
    return false;
}

} // namespace

TEST(LinePattern, EveryPatternMatchesItsReferencePicture) {
    kptest::ensureGuiApp();
    const QString dir = QStringLiteral(KP_PAINT_GOLDEN_DIR);
    // With the variable set, each picture is written and then read back, so the comparison below
    // runs against the file just saved and mainly proves that it can be loaded.
    const bool update = qEnvironmentVariableIsSet("KP_UPDATE_GOLDEN");
    if (update) QDir().mkpath(dir);
    for (int type = 1; type <= 10; ++type) {
        const QImage drawn = drawPattern(type);
        const QString file = dir + QStringLiteral("/lines-%1.png").arg(type);
        if (update) ASSERT_TRUE(drawn.save(file)) << file.toStdString();
        const QImage reference(file);
        ASSERT_FALSE(reference.isNull()) << "missing reference " << file.toStdString();
        // Sizes must agree before the pixel loop runs. The limit below comes to 393 pixels; a rule
        // one pixel high that moves by one row across the page changes about 2048, so it cannot
        // slip through.
        ASSERT_EQ(reference.size(), drawn.size());
        // A small tolerance for rasteriser differences, none for a moved line.
        EXPECT_LE(differingPixels(drawn, reference.convertToFormat(QImage::Format_ARGB32)), 1024 * 768 / 2000)
            << "type " << type;
        // Guards against a blank drawing that agrees with an equally blank reference.
        EXPECT_NE(drawn, drawPattern(0)) << "type " << type << " draws something";
    }
}

TEST(LinePattern, RulesFollowTheLineMatrixAndTheScale) {
    kptest::ensureGuiApp();
    // Type 1 rules lie a ninth of the screen height apart, about 85.33 pixels.
    const double V = 768.0f / 9.0f;
    struct Case {
        QTransform matrix;
        float scale;
        double first;
        double period;
    };
    // Moving up by 30 takes the rule at 0 off the page, so the first one seen is the second, at
    // 85.33 - 30 = 55.33. Scale 2 doubles the period to 170.67.
    const Case cases[] = {{QTransform(), 1.0f, 0, V},
                          {QTransform::fromTranslate(10, 10), 1.0f, 10, V},
                          {QTransform(), 2.0f, 0, 2 * V},
                          {QTransform::fromTranslate(0, -30), 1.0f, V - 30, V}};
    for (const Case& c : cases) {
        const QImage img = drawPattern(1, 0xFFFFFFFFu, c.matrix, c.scale, false);
        for (double y = c.first; y < 768; y += c.period) {
            EXPECT_TRUE(lineNearRow(img, y, 500)) << "rule at " << y << " scale " << c.scale;
            const double between = y + c.period / 2;
            // The middle of the last gap can lie below the page: at scale 2 the last rule is at
            // 682.67 and the middle at 768, which has no pixel to read.
            if (between < 767) EXPECT_FALSE(dark(img.pixel(500, int(between)))) << "gap at " << between;
        }
        // The second rule is read at the first and last column, so a shifted matrix must not leave
        // a margin at either side.
        for (int x : {0, 1023}) EXPECT_TRUE(lineNearRow(img, c.first + c.period, x)) << "rules span the area";
    }
}

TEST(LinePattern, LineColourAgainstThePageColour) {
    kptest::ensureGuiApp();
    struct Case {
        uint32_t page;
        QRgb expected; // the line pixel on an opaque page
    };
    // Black rules, alpha 0xB2, over the page.
    auto over = [](uint32_t line, uint32_t page) {
        // Blends each channel with the fixed alpha and ignores the line's own alpha byte. Black
        // over white gives 77, black over 0x80 grey gives 39, and red over black gives a red of
        // 178.
        const double a = 0xB2 / 255.0;
        auto ch = [&](int l, int p) { return int(std::lround(l * a + p * (1 - a))); };
        return qRgb(ch(qRed(line), qRed(page)), ch(qGreen(line), qGreen(page)), ch(qBlue(line), qBlue(page)));
    };
    const Case cases[] = {{0xFFFFFFFFu, over(0xFF000000u, 0xFFFFFFFFu)},
                          {0xFF000000u, over(0xFFFF0000u, 0xFF000000u)},
                          {0xFF808080u, over(0xFF000000u, 0xFF808080u)}};
    for (const Case& c : cases) {
        // Smoothing is off so that the probed pixel carries the full blend instead of a share of
        // it.
        const QImage img = drawPattern(2, c.page, {}, 1.0f, false);
        // Type 2 on a 1024 wide screen: columns every 1024 / 12 from 0.
        const QRgb p = img.pixel(int(std::lround(1024.0 / 12)), 300);
        EXPECT_NEAR(qRed(p), qRed(c.expected), 2) << std::hex << c.page;
        EXPECT_NEAR(qGreen(p), qGreen(c.expected), 2) << std::hex << c.page;
        EXPECT_NEAR(qBlue(p), qBlue(c.expected), 2) << std::hex << c.page;
    }
    // Opaque blue lines on a half-transparent blue page are drawn black.
    KpSlideBackTextureLine set(1024, 768);
    // The colour is added by editing the set's own XML. replace() does nothing when the text is
    // not found, so the assertion on Color also proves that the edit took hold. The attribute is
    // read as alpha, red, green, blue: "255,0,0,255," becomes 0xFF0000FF.
    QString xml = set.GetXml();
    xml.replace(QStringLiteral("<LineProperty Type=\"2\" "), QStringLiteral("<LineProperty Type=\"2\" color=\"255,0,0,255,\" "));
    set.LoadXml(xml, 1);
    ASSERT_EQ(set.FindProperty(2)->Color, 0xFF0000FFu);
    // Line and page have the same red, green and blue and differ only in alpha, so the clash must
    // be found without comparing alpha.
    const QImage img = drawPattern(2, 0x800000FFu, {}, 1.0f, false, &set);
    const QRgb p = img.pixel(int(std::lround(1024.0 / 12)), 300);
    EXPECT_LT(qBlue(p), 0x80) << "black over the page, not blue";
}

TEST(LinePattern, NothingOrABoundedPatternForTypesAndSpacingsThatCannotBeDrawn) {
    kptest::ensureGuiApp();
    // Type 0 leaves the bare page, the yardstick for the types on both sides of 1 to 10 and for
    // the bad spacings.
    const QImage blank = drawPattern(0);
    EXPECT_EQ(drawPattern(11), blank);
    EXPECT_EQ(drawPattern(-3), blank);
    struct Case {
        const char* spacing;
    };
    // Stepping by 0 or -5 would never reach the far edge of the page, and nan compares false with
    // every bound. Each of these spacings must give a blank page for all ten types.
    for (const char* spacing : {"0", "-5", "0.0001", "nan"}) {
        KpSlideBackTextureLine set(1024, 768);
        QString xml;
        for (int t = 0; t <= 10; ++t)
            xml += QStringLiteral("<LineProperty Type=\"%1\" HorizonRange=\"%2\" VerticalRange=\"%2\"/>")
                       .arg(t)
                       .arg(QLatin1String(spacing));
        set.LoadXml(QStringLiteral("<BackTextureLine>") + xml + QStringLiteral("</BackTextureLine>"), 1);
        // Confirms that the bad entries were loaded and kept, types 0 to 10; otherwise the blank
        // pictures would say nothing about the spacings.
        ASSERT_EQ(set.entries().size(), 11u);
        for (int type = 1; type <= 10; ++type)
            EXPECT_EQ(drawPattern(type, 0xFFFFFFFFu, {}, 1.0f, true, &set), blank) << spacing << " type " << type;
    }
}
