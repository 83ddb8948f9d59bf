// The command handlers reached through the standard frame's dispatcher on
// real documents: the pens of the canvas's module list, slides added and
// deleted, a lesson saved under a non-ASCII name and opened again, and the
// slides printed to a PDF file.
#include "frame/commands/FileCommands.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/commands/window/CommandFrameFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

using namespace kp::frame;

namespace {

class StandardFrameCommandsTest : public kptest::CommandFrameFixture {};

TEST_F(StandardFrameCommandsTest, PenShapeAndEraserCommandsSwitchTheCanvasPens) {
    makeFrame();
    ASSERT_TRUE(m_frame->currentPresentation());
    const struct { int32_t id; ULONG module, branch; } cases[] = {
        {37008, 2, 0}, {37015, 2, 0}, {37048, 3, 0}, {37068, 5, 0}, {36926, 7, 244}, {36929, 7, 245},
        {37088, 25, 0}, {37028, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(m_frame->OnFrameCommand(c.id)) << c.id;
        EXPECT_EQ(penTool(), std::make_pair(c.module, c.branch)) << c.id;
    }
}

TEST_F(StandardFrameCommandsTest, SlidesAreAddedAndDeletedThroughTheMenus) {
    makeFrame();
    const LONG before = slideCount();
    ASSERT_GE(before, 1);
    EXPECT_TRUE(m_frame->OnFrameCommand(36305)); // a black slide
    EXPECT_TRUE(m_frame->OnFrameCommand(36307)); // a screen slide
    EXPECT_EQ(slideCount(), before + 2);
    EXPECT_TRUE(m_frame->OnFrameCommand(36509));
    EXPECT_EQ(slideCount(), before + 1);
    EXPECT_EQ(commandFrameOf(*m_frame).lastNewSlideKind, 36307);
}

TEST_F(StandardFrameCommandsTest, ALessonIsSavedUnderANonAsciiNameAndOpenedAgain) {
    makeFrame();
    const QString path = file(QStringLiteral("Brüche – Übung.tev"));
    kptest::scriptedQuestions(*m_frame).file = [&](bool save, const QString&) { (void)save; return path; };
    EXPECT_TRUE(m_frame->OnFrameCommand(36306)); // something to keep: a blue slide
    const LONG slides = slideCount();
    EXPECT_TRUE(m_frame->OnFrameCommand(35355));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_GT(QFileInfo(path).size(), 0);
    // New empties the document (nothing changed since the save: no question), open brings it back.
    EXPECT_TRUE(m_frame->OnFrameCommand(35353));
    EXPECT_NE(slideCount(), slides);
    EXPECT_TRUE(m_frame->OnFrameCommand(35356));
    EXPECT_EQ(slideCount(), slides);
    QString opened;
    m_frame->currentPresentation()->get_PathName(&opened);
    EXPECT_EQ(QFileInfo(opened).fileName(), QFileInfo(path).fileName());
}

struct PdfPrinting : StandardFrameCommands {
    using StandardFrameCommands::StandardFrameCommands;
    QString out;
    std::optional<PrintChoice> printDialog(QPrinter& printer, int, int) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return PrintChoice{false, 2, 3, 1};
    }
    QSize screenSize() const override { return {1024, 768}; }
};

TEST_F(StandardFrameCommandsTest, PagesTwoAndThreeOfFiveRealSlidesBecomeTwoPdfPages) {
    makeFrame();
    while (slideCount() < 5) m_frame->OnFrameCommand(36304);
    PdfPrinting printing(*m_frame);
    printing.out = file(QStringLiteral("Ausdruck.pdf"));
    EXPECT_EQ(OnFileCommand(printing, 35366), 1);
    QFile pdf(printing.out);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/") +
                  data.count("/Type /Page>"),
              2);
}

} // namespace
