// The print preview and the handwriting recognition page in the running
// program, as a teacher meets them (Marmalo on the runner's X server, driven
// through XTest and looked at on the screen): File > Print Preview of the
// standard frame (--mode 0) shows the lesson's slides on the preview's grey
// and Escape leaves it; in the young-pupil frame (--mode 8, under a window
// manager) the handwriting recognition page opens alone with its own OK and
// Cancel, Escape leaves it and OK writes the choice into the user's file.
#include "frame/UIBuilder.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

using namespace kptest;

namespace {

constexpr int kPrintPreview = 35367, kHandwritingSettings = 38062;
constexpr int kVkEscape = 0x1B, kVkReturn = 0x0D;
const QRgb kPreviewGrey = qRgb(0x80, 0x80, 0x80);
const QRgb kColours[3] = {qRgb(210, 40, 40), qRgb(30, 80, 200), qRgb(40, 170, 60)};

class PrintPreviewProgram : public ProgramFrameFixture {
protected:
    // A lesson of three slides in the three colours, saved by a frame of this process.
    QString lesson() {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        EXPECT_TRUE(doc);
        if (!doc) return {};
        kp::ComPtr<IKpSlides> slides;
        doc->get_Slides(slides.put());
        for (int i = 0; i < 3; ++i) {
            kp::ComPtr<IKpSlide> slide;
            if (i > 0) slides->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000u | kColours[i], {}, slide.put());
            else slides->get_Slide(0, slide.put());
            if (slide) slide->put_SlideColor(0xFF000000u | kColours[i]);
        }
        const QString path = file("preview.tev");
        EXPECT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
        return path;
    }
};

} // namespace

TEST_F(PrintPreviewProgram, TheStandardFramesPreviewShowsTheLessonAndEscapeLeavesIt) {
    const QString path = lesson();
    ASSERT_FALSE(path.isEmpty());
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    pause(500);
    const QImage before = screenShot();
    keepShot(before, "print-preview-program-1-frame");

    // The preview's grey shows along the screen's left edge, beside the first slide.
    auto greyEdge = [](const QImage& s) {
        const QRect edge(1, 60, 6, s.height() - 120);
        return pixelsNear(s, edge, kPreviewGrey, 2) * 10 > edge.width() * edge.height() * 9;
    };
    EXPECT_FALSE(greyEdge(before));
    m_screen.command(kPrintPreview, 1000);
    const bool shown = turnUntil([&] { return greyEdge(screenShot()); }, 15000);
    const QImage preview = screenShot();
    keepShot(preview, "print-preview-program-2-preview");
    ASSERT_TRUE(shown) << "the preview did not cover the screen" << m_screen.log().toStdString();
    // At 100 % the first slide fills the preview's width.
    const QList<QRect> first = areasOf(preview, qRgb(qBlue(kColours[0]), qGreen(kColours[0]), qRed(kColours[0])), 400, 40) +
                               areasOf(preview, kColours[0], 400, 40);
    ASSERT_FALSE(first.isEmpty()) << "the first slide is not in the preview";
    EXPECT_GT(first.first().width(), preview.width() * 3 / 4);

    m_screen.key(kVkEscape);
    const bool left = turnUntil([&] { return !greyEdge(screenShot()); }, 10000);
    keepShot(screenShot(), "print-preview-program-3-left");
    EXPECT_TRUE(left) << "Escape left the preview open";
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);
}

TEST_F(PrintPreviewProgram, TheYoungPupilFramesHandwritingPageRunsAloneAndOkWritesTheChoice) {
    if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "runs under a window manager (openbox)";
    RunningProgram run;
    // The handwriting tool's settings beside the users' files.
    const QString edition = CUIBuilder::editionFolderOf(8);
    const QString config = run.data + QStringLiteral("/ProgramData/") +
                           (edition.isEmpty() ? QStringLiteral("Nuvaroom/BrevBoardPro") : edition) + QStringLiteral("/Config/");
    QDir().mkpath(config);
    QFile settings(config + QStringLiteral("ScribletConfig.xml"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("<RecognizeConfig><Settings RecogLangList=\"2052;1033;\" CurRecogLang=\"1033\" DefaultRecogLang=\"2052\" "
                   "RecogLangTimes=\"500;800;1200\" DefaultRecogTime=\"800\" RecogLangFontSize=\"-1;24;36\" "
                   "DefaultRecogFontSize=\"36\"/></RecognizeConfig>");
    settings.close();
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    ASSERT_TRUE(turnUntil([] { return areasOf(screenShot(), qRgb(255, 255, 255), 40000, 2).size() > 0; }, 20000));
    pause(800);
    const QString title = QStringLiteral("Handwriting recognition");
    auto writtenChoice = [&] {
        QDirIterator files(config, {QStringLiteral("*.Config.xml")}, QDir::Files);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("DisFontSize=\"36\"")) return true;
        }
        return false;
    };

    for (int pass = 0; pass < 2; ++pass) {
        kp::win::PostMessage(run.frame, 0x0111 /* WM_COMMAND */, WPARAM(kHandwritingSettings), 0);
        ASSERT_TRUE(turnUntil([&] { return windowTitled(title).has_value(); }, 10000))
            << "the page did not open" << QString::fromLocal8Bit(run.process.readAll()).toStdString();
        pause(300);
        const QRect page = *windowTitled(title);
        const QImage shot = screenShot();
        keepShot(shot.copy(page.adjusted(-4, -30, 4, 4)), pass == 0 ? "young-handwriting-1-page" : "young-handwriting-2-again");
        ASSERT_TRUE(m_screen.focus(title));
        m_screen.key(pass == 0 ? kVkEscape : kVkReturn);
        EXPECT_TRUE(turnUntil([&] { return !windowTitled(title).has_value(); }, 10000))
            << (pass == 0 ? "Escape" : "Return") << " left the page open";
        pause(300);
        if (pass == 0) EXPECT_FALSE(writtenChoice()) << "Escape wrote the choice";
    }
    EXPECT_TRUE(turnUntil(writtenChoice, 5000)) << "OK did not write the font size into the user's file";
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);
}
