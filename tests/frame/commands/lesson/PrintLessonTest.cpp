// A real lesson printed to PDF through the file menu's print command: the
// page count of the file (pdfinfo) for the whole lesson and a range, and
// where the slide lands on A4 (the page rendered back by pdftoppm) for a
// wide and a very wide slide size; the part of a slide printed from a band
// drawn over the canvas window.
#include "frame/commands/FileCommands.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/frame/commands/CommandDocument.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

bool haveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// "Pages:" of pdfinfo; -1 when it cannot read the file.
int pdfinfoPages(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(20000) || info.exitCode() != 0) return -1;
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(QString::fromLatin1(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The first page rendered at `perMillimetre` pixels per millimetre (254 dots per inch for 10).
QImage firstPage(const QString& pdf, const QString& folder, int perMillimetre) {
    const QString stem = folder + QStringLiteral("/page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(25.4 * perMillimetre),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    if (!render.waitForFinished(30000) || render.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

// The rows (in millimetres, top and bottom) where the column x shows the colour.
std::pair<double, double> rowsOf(const QImage& page, int x, QRgb colour, int perMillimetre) {
    int top = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        if (near(page.pixel(x, y), colour)) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {double(top) / perMillimetre, double(bottom + 1) / perMillimetre};
}

struct PrintLesson : DocumentFixture {
    kptest::CallLog log;
    kptest::LogFrame frame;
    kptest::TempRoot root;
    QString target;
    int from = 1, to = 1;
    bool all = true;

    PrintLesson() {
        kptest::ensureGuiApp();
        frame.log = &log;
        frame.current = ip();
        frame.printAnswer = [this](QPrinter& printer, int, int) -> std::optional<PrintChoice> {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            return PrintChoice{all, from, to, 1};
        };
    }
    void addSlides(int n) {
        for (int i = 0; i < n; ++i)
            slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000u | uint32_t(0x2040C0 + i * 0x300000), {}, nullptr);
    }
    void slideSize(const char* w, const char* h) {
        ASSERT_EQ(slides()->put_SlidesParameter(QStringLiteral("SlideSize"),
                                                KpVariant(QList<KpVariant>{KpVariant(QString::fromLatin1(w)),
                                                                           KpVariant(QString::fromLatin1(h))})),
                  S_OK);
    }
};

} // namespace

TEST(PrintLesson, ThePdfHoldsOnePagePerSlideOfTheRange) {
    if (!haveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is missing";
    PrintLesson f;
    f.addSlides(3);
    f.target = f.root.file(QStringLiteral("Klasse 3b & <Brüche> \"alle\".pdf"));
    EXPECT_EQ(OnFileCommand(f.frame, 35366), IDOK);
    EXPECT_EQ(pdfinfoPages(f.target), 3);
    f.all = false;
    f.from = 2;
    f.to = 3;
    f.target = f.root.file(QStringLiteral("range.pdf"));
    EXPECT_EQ(OnFileCommand(f.frame, 35366), IDOK);
    EXPECT_EQ(pdfinfoPages(f.target), 2);
    // A range reaching past the end prints up to the last slide.
    f.from = 3;
    f.to = 9;
    f.target = f.root.file(QStringLiteral("past.pdf"));
    EXPECT_EQ(OnFileCommand(f.frame, 35366), IDOK);
    EXPECT_EQ(pdfinfoPages(f.target), 1);
}

TEST(PrintLesson, TheSlideSizeIsFittedOnThePaperNotTheScreen) {
    if (!haveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
    constexpr int kPerMm = 5;
    struct Case {
        const char *w, *h;
        double top, bottom; // millimetres on A4 portrait
    } cases[] = {
        // s = 210 / 1920 = 0.109375, dy = (297 - 1080 s) / 2 = 89.4375 mm.
        {"1920", "1080", 89.4375, 89.4375 + 1080 * 0.109375},
        // A 2048 x 768 page lies whole on the paper: s = 210 / 2048.
        {"2048", "768", (297 - 768 * 210.0 / 2048) / 2, (297 + 768 * 210.0 / 2048) / 2},
    };
    for (const Case& c : cases) {
        PrintLesson f;
        f.addSlides(1);
        f.slideSize(c.w, c.h);
        const QRgb colour = 0xFF2040C0u;
        f.target = f.root.file(QStringLiteral("fit.pdf"));
        ASSERT_EQ(OnFileCommand(f.frame, 35366), IDOK);
        const QImage page = firstPage(f.target, f.root.path(), kPerMm);
        ASSERT_FALSE(page.isNull());
        ASSERT_NEAR(page.width(), 210 * kPerMm, 2);
        // The page colour spans the paper's width, left edge to right edge.
        const int middle = int((c.top + c.bottom) / 2 * kPerMm);
        EXPECT_TRUE(near(page.pixel(2, middle), colour)) << c.w;
        EXPECT_TRUE(near(page.pixel(page.width() - 3, middle), colour)) << c.w;
        for (int x : {2, page.width() / 2, page.width() - 3}) {
            const auto [top, bottom] = rowsOf(page, x, colour, kPerMm);
            EXPECT_NEAR(top, c.top, 0.6) << c.w << " x " << x;
            EXPECT_NEAR(bottom, c.bottom, 0.6) << c.w << " x " << x;
        }
    }
}

TEST(PrintLesson, APartDrawnOverTheCanvasPrintsThatPartOfThePage) {
    if (!haveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
    constexpr int kPerMm = 5;
    PrintLesson f;
    f.addSlides(1);
    f.slideSize("1920", "1080");
    CKpSlide* slide = f.slides()->activeSlide();
    // The page stands at half size in the canvas window, 100 pixels in.
    slide->SetSlideRect(QRectF(100, 50, 960, 540));
    // The band is the page's left half in the window: x 100 .. 580.
    struct PartFrame : kptest::LogFrame {
        QRect part;
        QRect printPartDialog() override { return part; }
    } frame;
    frame.current = f.ip();
    frame.printAnswer = f.frame.printAnswer;
    frame.part = QRect(100, 50, 480, 540);
    f.target = f.root.file(QStringLiteral("part.pdf"));
    ASSERT_EQ(OnFileCommand(frame, 35371), IDOK);
    const QImage page = firstPage(f.target, f.root.path(), kPerMm);
    ASSERT_FALSE(page.isNull());
    const int middle = int(148.5 * kPerMm);
    const QRgb colour = 0xFF2040C0u;
    EXPECT_TRUE(near(page.pixel(10 * kPerMm, middle), colour)) << "the left half is printed";
    EXPECT_TRUE(near(page.pixel(100 * kPerMm, middle), colour));
    EXPECT_FALSE(near(page.pixel(110 * kPerMm, middle), colour)) << "the right half is left out";
    EXPECT_FALSE(near(page.pixel(200 * kPerMm, middle), colour));
}
