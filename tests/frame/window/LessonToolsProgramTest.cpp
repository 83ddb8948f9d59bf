// Lesson tools of the standard frame as a teacher meets them in the running
// program (Marmalo --mode 0 on the runner's X server, driven through XTest
// and looked at on the screen): a screen capture of a region lands on the
// page as a picture; a picture with an effect is in the PDF export and in
// its page's thumbnail; a picture with an action is selected by a click in
// the editor and runs its action in the slide show, also from a pen's tap.
#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpItemEffect.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <memory>

using namespace kptest;

namespace {

constexpr int kScreenCapture = 37933, kSelect = 37371, kSmoothPen = 37028, kShowFromFirst = 36624, kExportPdf = 35360,
              kUndo = 0x5A /* Z with Control */;
constexpr int kVkTab = 0x09, kVkSpace = 0x20, kVkEscape = 0x1B, kVkReturn = 0x0D;

const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(210, 40, 40), kBlue = qRgb(30, 80, 200), kGreen = qRgb(40, 170, 60), kYellow = qRgb(230, 200, 30);

kp::ComPtr<IKpSlide> slideAt(IKpPresentation* lesson, LONG index) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    if (lesson && SUCCEEDED(lesson->get_Slides(slides.put())) && slides) slides->get_Slide(index, slide.put());
    return slide;
}

class LessonToolsProgram : public ProgramFrameFixture {
protected:
    // A PNG of one colour in the lesson's folder.
    QString picture(const QString& name, QRgb colour, QSize size = QSize(200, 150)) {
        QDir().mkpath(file("pictures"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = file("pictures/" + name + ".png");
        image.save(path, "PNG");
        return path;
    }
    // A lesson made and saved by a frame of this process, which then goes:
    // the program opens it from its command line.
    QString lesson(const std::function<void(IKpPresentation*)>& make) {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        EXPECT_TRUE(doc);
        if (!doc) return {};
        make(doc);
        const QString path = file("lesson.tev");
        EXPECT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
        return path;
    }
    static kp::ComPtr<IKpPrimitiveItem> place(IKpPresentation* doc, LONG slide, const QString& path, QRectF at) {
        kp::ComPtr<IKpPrimitiveItems> items;
        kp::ComPtr<IKpPrimitiveItem> item;
        kp::ComPtr<IKpSlide> s = slideAt(doc, slide);
        if (s && SUCCEEDED(s->get_PrimitiveItems(items.put())) && items)
            items->AddImageAccordName(path, float(at.x()), float(at.y()), float(at.width()), float(at.height()), -1, item.put());
        EXPECT_TRUE(item) << path.toStdString();
        return item;
    }

    static QRect pageOn(const QImage& shot) { return pageOnScreen(shot); }

};

} // namespace

// Tools > Screen Capture, "Region": the frame leaves the screen, the frozen
// screen says what to do and shows the dragged rectangle; the region then
// lands on the page as a picture with the next click, one undo step. The
// program runs for the second time: the layout file of the first run is
// read, and the frame it shows is no desktop the capture would leave alone.
TEST_F(LessonToolsProgram, AScreenCaptureRegionShowsItsBandAndLandsOnThePageAsOnePicture) {
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    ASSERT_EQ(run.waitForExit(20000), 0) << "the first run did not end";
    ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
    const QImage started = screenShot();
    keepShot(started, "capture-1-started");
    const QRect page = pageOn(started);
    ASSERT_GT(page.width(), 500) << "no page on the screen";

    m_screen.command(kScreenCapture);
    ASSERT_TRUE(turnUntil([] { return windowTitled(QStringLiteral("Image capture")).has_value(); }, 10000))
        << "the capture tool's window did not come" << m_screen.log().toStdString();
    ASSERT_TRUE(m_screen.focus(QStringLiteral("Image capture")));
    m_screen.key(kVkTab); // from "Screen" to "Region"
    m_screen.key(kVkSpace);

    // The frame leaves the screen; the frozen screen (what lies beneath it) is shown.
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), page, kWhite, 2) < page.width() * page.height() / 4; }, 10000))
        << "the frame did not leave the screen for the capture";
    pause(800);
    const QImage frozen = screenShot();
    keepShot(frozen, "capture-2-frozen");
    // A hint on the frozen screen says what to do (light text on the dark desktop).
    EXPECT_GT(pixelsNear(frozen, frozen.rect(), kWhite, 40), 200) << "the frozen screen gives no hint";

    const QRect cut(page.left() + 120, page.top() + 100, 240, 160);
    QImage dragging;
    m_screen.drag(cut.topLeft(), cut.bottomRight() + QPoint(1, 1), [&] {
        dragging = screenShot();
        keepShot(dragging, "capture-3-dragging");
    });
    // The dragged rectangle stands out: a light frame around it, the rest of the screen shaded.
    const int edge = pixelsNear(dragging, QRect(cut.left(), cut.top() - 2, cut.width(), 5), kWhite, 60) +
                     pixelsNear(dragging, QRect(cut.left() - 2, cut.top(), 5, cut.height()), kWhite, 60);
    EXPECT_GT(edge, (cut.width() + cut.height()) / 2) << "the rectangle being dragged is not shown";

    // The frame comes back; the captured region (the desktop beneath an
    // Xvfb frame is black) follows the pen as a picture: the next click
    // places it on the page instead of drawing a dot.
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), page, kWhite, 2) > page.width() * page.height() / 3; }, 10000))
        << "the frame did not come back";
    pause(800);
    keepShot(screenShot(), "capture-4-back");
    // Left of the capture tool's window, which comes back in the page's middle.
    const QPoint spot(page.left() + 150, page.top() + 120);
    const QRect around(spot - QPoint(20, 20), QSize(300, 220));
    m_screen.click(spot);
    pause(800);
    const QImage placed = screenShot();
    keepShot(placed, "capture-5-placed");
    EXPECT_GT(pixelsNear(placed, around, kBlack, 30), 5000) << "the captured region did not land on the page";
    EXPECT_LT(pixelsNear(placed, around, qRgb(230, 30, 30), 60), 20) << "the click drew ink";

    // One Ctrl+Z takes the picture away again.
    m_screen.key(kUndo, true);
    pause(800);
    const QImage undone = screenShot();
    keepShot(undone, "capture-6-undone");
    EXPECT_LT(pixelsNear(undone, around, kBlack, 30), 200) << "one undo did not take the captured picture away";
}

// A picture that flies in: the page's thumbnail after a slide show and the
// PDF export both show it beside the picture without an effect.
TEST_F(LessonToolsProgram, APictureWithAnEffectIsInThePdfAndInItsThumbnailAfterASlideShow) {
    const QString path = lesson([&](IKpPresentation* doc) {
        place(doc, 0, picture("plain", kBlue), QRectF(100, 120, 200, 150));
        kp::ComPtr<IKpPrimitiveItem> flying = place(doc, 0, picture("flying", kRed), QRectF(420, 120, 200, 150));
        kp::ComPtr<IKpItemEffectInfos> effects;
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ASSERT_EQ(slideAt(doc, 0)->get_ItemEffectInfos(effects.put()), S_OK);
        ASSERT_EQ(doc->GetCommandItemRange(range.put()), S_OK);
        range->AddPrimitiveItem(VARIANT_TRUE, flying.get());
        ASSERT_EQ(effects->Add(-1, QString::fromUtf16(u"\u98de\u5165") /* fly in */, range.get()), S_OK);
    });
    ASSERT_FALSE(path.isEmpty());
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    keepShot(screenShot(), "effect-1-opened");

    // A slide show from the first page, ended with Escape.
    m_screen.command(kShowFromFirst, 2000);
    keepShot(screenShot(), "effect-2-show");
    m_screen.key(kVkEscape);
    pause(800);
    m_screen.key(kVkReturn); // the question whether to keep what was written in the show
    pause(1500);
    const QImage back = screenShot();
    keepShot(back, "effect-3-after-show");
    // The thumbnail: the small blue area; the red picture stands 320 page
    // units to its right at the thumbnail's scale.
    QRect thumbBlue;
    for (const QRect& r : areasOf(back, kBlue, 60))
        if (r.width() < 120) thumbBlue = r;
    ASSERT_TRUE(thumbBlue.isValid()) << "no thumbnail of the page";
    const double scale = thumbBlue.width() / 200.0;
    const QRect thumbRed = thumbBlue.translated(int(320 * scale), 0).adjusted(2, 2, -2, -2);
    EXPECT_GT(pixelsNear(back, thumbRed, kRed, 40), thumbRed.width() * thumbRed.height() / 2)
        << "the thumbnail lost the picture with the effect";

    // File > Export > PDF, named in its file dialog.
    const QString pdfPath = file("exported.pdf");
    m_screen.command(kExportPdf, 1500);
    keepShot(screenShot(), "effect-4-export-dialog");
    m_screen.type(pdfPath);
    m_screen.key(kVkReturn);
    ASSERT_TRUE(turnUntil([&] { return QFileInfo(pdfPath).size() > 0; }, 20000)) << "no PDF written";
    pause(1000);
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    std::unique_ptr<poppler::page> first(pdf->create_page(0));
    ASSERT_TRUE(first);
    poppler::page_renderer renderer;
    const poppler::image img = renderer.render_page(first.get(), 36, 36);
    ASSERT_TRUE(img.is_valid());
    const QImage pdfPage = QImage(reinterpret_cast<const uchar*>(img.const_data()), img.width(), img.height(),
                                  img.bytes_per_row(), QImage::Format_ARGB32)
                               .convertToFormat(QImage::Format_RGB32);
    keepShot(pdfPage, "effect-5-pdf-page");
    EXPECT_GT(pixelsNear(pdfPage, pdfPage.rect(), kBlue, 40), 200) << "the plain picture is not in the PDF";
    EXPECT_GT(pixelsNear(pdfPage, pdfPage.rect(), kRed, 40), 200) << "the picture with the effect is not in the PDF";
}

// A picture that turns to the second page when clicked: in the editor the
// selection tool's click selects it and stays on the page; in the slide
// show the same click turns the page, and so does a pen's tap, which
// writes nothing.
TEST_F(LessonToolsProgram, APictureWithAnActionIsSelectedInTheEditorAndRunsInTheSlideShow) {
    const QString path = lesson([&](IKpPresentation* doc) {
        kp::ComPtr<IKpSlides> slides;
        ASSERT_EQ(doc->get_Slides(slides.put()), S_OK);
        kp::ComPtr<IKpSlide> second;
        ASSERT_EQ(slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFF, QString(), second.put()), S_OK);
        // Items go onto the page that is shown.
        slides->SlideChangeShow(1, nullptr);
        place(doc, 1, picture("second", kYellow), QRectF(300, 200, 200, 150));
        slides->SlideChangeShow(0, nullptr);
        kp::ComPtr<IKpPrimitiveItem> button = place(doc, 0, picture("button", kGreen), QRectF(300, 200, 200, 150));
        kp::ComPtr<IKpModules> modules;
        kp::ComPtr<IKpActionPool> pool;
        kp::ComPtr<IKpActionSetting> prototype, turn;
        ASSERT_EQ(doc->get_Modules(modules.put()), S_OK);
        ASSERT_EQ(modules->GetActionPool(pool.put()), S_OK);
        ASSERT_EQ(pool->GetActionFromPoolByType(QStringLiteral("actionGotoSlide"), prototype.put()), S_OK);
        ASSERT_EQ(prototype->Clone(turn.put()), S_OK);
        ASSERT_EQ(turn->put_Param(QStringLiteral("SlideIndex|1")), S_OK);
        ASSERT_EQ(button.as<IKpActionSettings>()->AddAction(0, turn.get()), S_OK);
        slides->SlideChangeShow(0, nullptr);
    });
    ASSERT_FALSE(path.isEmpty());
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    pause(500);
    const auto largest = [](const QImage& shot, QRgb colour) {
        const QList<QRect> areas = areasOf(shot, colour, 2000);
        return areas.isEmpty() ? QRect() : areas.first();
    };
    QImage shot = screenShot();
    keepShot(shot, "action-1-opened");
    const QRect button = largest(shot, kGreen);
    ASSERT_TRUE(button.isValid()) << "the picture with the action is not shown";

    // The editor: the selection tool's click selects the picture, the page stays.
    m_screen.command(kSelect);
    m_screen.click(button.center());
    pause(700);
    shot = screenShot();
    keepShot(shot, "action-2-editor-click");
    EXPECT_TRUE(largest(shot, kGreen).isValid()) << "the click in the editor ran the action";
    EXPECT_FALSE(largest(shot, kYellow).isValid());
    const QRect around = button.adjusted(-30, -30, 30, 30);
    const int handles = pixelsNear(shot, around, qRgb(0, 160, 80), 30) + pixelsNear(shot, around, qRgb(0, 120, 215), 30);
    EXPECT_GT(handles, 20) << "the clicked picture shows no handles";
    m_screen.key(kVkEscape);

    // The slide show: the same click turns to the second page.
    m_screen.command(kShowFromFirst, 2000);
    shot = screenShot();
    keepShot(shot, "action-3-show");
    QRect shown = largest(shot, kGreen);
    ASSERT_TRUE(shown.isValid()) << "the show does not start on the first page";
    m_screen.command(kSelect);
    m_screen.click(shown.center());
    EXPECT_TRUE(turnUntil([&] { return largest(screenShot(), kYellow).isValid(); }, 5000))
        << "the click in the slide show did not run the action";
    keepShot(screenShot(), "action-4-show-clicked");

    // Back to the first page; a tap of the pen fires the action and writes nothing.
    m_screen.key(0x08); // Backspace: the page before
    ASSERT_TRUE(turnUntil([&] { return largest(screenShot(), kGreen).isValid(); }, 5000));
    m_screen.command(kSmoothPen);
    shown = largest(screenShot(), kGreen);
    m_screen.click(shown.center());
    EXPECT_TRUE(turnUntil([&] { return largest(screenShot(), kYellow).isValid(); }, 5000))
        << "the pen's tap in the slide show did not fire the action";
    shot = screenShot();
    keepShot(shot, "action-5-show-pen-tap");
    // Nothing but the second page's picture and the page colour where the tap was.
    const QRect tapped(shown.center() - QPoint(8, 8), QSize(16, 16));
    EXPECT_EQ(pixelsNear(shot, tapped, kYellow, 40) + pixelsNear(shot, tapped, kWhite, 20), 256) << "the tap left ink";
    m_screen.key(kVkEscape);
}

namespace {
// The bounding box of the formula's pixels (dark, its blue included) inside the area.
QRect inkBox(const QImage& shot, const QRect& area) {
    QRect box;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) < 110 && qGreen(p) < 110) box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}
} // namespace

// The maths bar's formula: typed into its editor at once, the formula fills
// the area dragged for it; a double-click on it opens the editor again,
// which Escape closes without a change.
TEST_F(LessonToolsProgram, AFormulaFillsTheAreaDrawnForItAndADoubleClickOpensItsEditor) {
    constexpr int kFormulaTool = 40121;
    const QString editor = QStringLiteral("Formula editor");
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
    const QRect page = pageOn(screenShot());
    ASSERT_GT(page.width(), 600) << "no page on the screen";

    m_screen.command(kFormulaTool);
    const QRect area(page.left() + 150, page.top() + 120, 300, 140);
    m_screen.drag(area.topLeft(), area.bottomRight());
    ASSERT_TRUE(turnUntil([&] { return windowTitled(editor).has_value(); }, 10000))
        << "the formula editor did not open" << m_screen.log().toStdString();
    ASSERT_TRUE(m_screen.focus(editor));
    m_screen.type(QStringLiteral("x+1"));
    pause(300);
    const QRect dialog = *windowTitled(editor);
    keepShot(screenShot(), "formula-1-typed");
    // "Ok" stands left of "Cancel" at the dialog's bottom right.
    m_screen.click(QPoint(dialog.right() - 137, dialog.bottom() - 24));
    ASSERT_TRUE(turnUntil([&] { return !windowTitled(editor).has_value(); }, 10000)) << "Ok did not close the editor";
    // A click on the empty page lets the formula go (no handles in the picture).
    m_screen.click(QPoint(page.right() - 60, page.bottom() - 60));
    pause(600);
    const QImage placed = screenShot();
    keepShot(placed, "formula-2-placed");
    const QRect ink = inkBox(placed, area.adjusted(-20, -20, 20, 20));
    ASSERT_TRUE(ink.isValid()) << "the formula is not on the page";
    // Its glyphs: nearly half the area's height, the line's own spacing taken off (before: a seventh).
    EXPECT_GT(ink.height(), area.height() * 45 / 100) << "the formula is " << ink.width() << " x " << ink.height()
                                                    << " in an area of 300 x 140";
    EXPECT_LE(ink.width(), area.width() + 24);

    // A double-click on the formula opens its editor; Escape closes it and leaves the formula.
    // On a loaded machine the two clicks may come too far apart for one
    // double-click: a teacher then tries again, and so does the test.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        m_screen.moveTo(ink.center());
        for (int i = 0; i < 2; ++i) {
            m_screen.press(true);
            m_screen.press(false);
        }
        opened = turnUntil([&] { return windowTitled(editor).has_value(); }, attempt == 2 ? 10000 : 4000);
    }
    ASSERT_TRUE(opened) << "a double-click on the formula did not open its editor";
    keepShot(screenShot(), "formula-3-double-click");
    ASSERT_TRUE(m_screen.focus(editor));
    m_screen.key(kVkEscape);
    EXPECT_TRUE(turnUntil([&] { return !windowTitled(editor).has_value(); }, 10000)) << "Escape left the editor open";
    m_screen.click(QPoint(page.right() - 60, page.bottom() - 60));
    pause(600);
    EXPECT_EQ(inkBox(screenShot(), area.adjusted(-20, -20, 20, 20)), ink) << "Escape changed the formula";
}

namespace {
// The program's visible top-level windows on the X server (xdotool by its process id).
int windowsOf(const QProcess& process) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                             QString::number(process.processId()), QStringLiteral("")});
    if (!search.waitForFinished(5000)) return -1;
    return int(QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

// The pen's red in a band of the page.
int redIn(const QImage& shot, const QRect& band) { return pixelsNear(shot, band, qRgb(230, 30, 30), 70); }

class TeacherLessonProgram : public LessonToolsProgram {};
} // namespace

// A lesson as a teacher gives it, through the running program's own input
// and screen: three lines with the pen, one rubbed out with the eraser and
// one taken by the object eraser, full screen and back by its command, F11
// and Escape, every instrument and shade of the Tools menu opened and
// closed with Escape, saved, the program left and started again on the
// lesson: the line that stayed is there, the erased ones are not.
TEST_F(TeacherLessonProgram, DrawEraseFullScreenToolsSaveAndReopenLoseNothing) {
    constexpr int kPixelEraser = 36929, kObjectEraser = 36926, kFullScreen = 35337, kSave = 35354, kExit = 35311;
    constexpr int kVkF11 = 0x7A;
    const QString path = lesson([](IKpPresentation*) {});
    ASSERT_FALSE(path.isEmpty());
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    pause(500);
    QImage shot = screenShot();
    const QRect page = pageOn(shot);
    ASSERT_GT(page.width(), 600) << "no page on the screen";
    const int left = page.left() + 60, right = page.right() - 60;
    const int ys[3] = {page.top() + page.height() / 4, page.top() + page.height() / 2, page.top() + page.height() * 3 / 4};
    const auto band = [&](int i) { return QRect(left - 10, ys[i] - 14, right - left + 20, 28); };

    // Draw.
    m_screen.command(kSmoothPen);
    for (int y : ys) m_screen.drag(QPoint(left, y), QPoint(right, y));
    pause(500);
    shot = screenShot();
    keepShot(shot, "teacher-1-drawn");
    int drawn[3];
    for (int i = 0; i < 3; ++i) {
        drawn[i] = redIn(shot, band(i));
        ASSERT_GT(drawn[i], (right - left) / 2) << "line " << i << " was not drawn";
    }

    // Erase: the eraser rubs the first line out along its length, the object
    // eraser's stroke across the second takes all of it.
    m_screen.command(kPixelEraser);
    m_screen.drag(QPoint(left - 20, ys[0]), QPoint(right + 20, ys[0]));
    m_screen.command(kObjectEraser);
    m_screen.drag(QPoint((left + right) / 2, ys[1] - 40), QPoint((left + right) / 2 + 10, ys[1] + 40));
    pause(500);
    shot = screenShot();
    keepShot(shot, "teacher-2-erased");
    EXPECT_LT(redIn(shot, band(0)), drawn[0] / 3) << "the eraser left the first line";
    EXPECT_LT(redIn(shot, band(1)), drawn[1] / 20) << "the object eraser left the second line";
    EXPECT_GT(redIn(shot, band(2)), drawn[2] * 9 / 10) << "the third line was touched";

    // Full screen and back: its command again, F11, Escape.
    const QString title = kp::win::GetWindowText(run.frame);
    const std::optional<QRect> windowed = windowTitled(title);
    ASSERT_TRUE(windowed.has_value()) << title.toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto fills = [&] {
        const std::optional<QRect> now = windowTitled(title);
        return now && now->size() == screen.size();
    };
    const auto restored = [&] {
        const std::optional<QRect> now = windowTitled(title);
        return now && now->size() == windowed->size();
    };
    for (int leave : {0, 1, 2}) {
        m_screen.command(kFullScreen);
        ASSERT_TRUE(turnUntil(fills, 8000)) << "full screen was not entered (" << leave << ")";
        m_screen.moveTo(screen.center());
        if (leave == 0) m_screen.command(kFullScreen);
        else m_screen.key(leave == 1 ? kVkF11 : kVkEscape);
        EXPECT_TRUE(turnUntil(restored, 8000)) << "full screen was not left (" << leave << ")";
    }
    keepShot(screenShot(), "teacher-3-back-from-full-screen");

    // Every instrument and shade of the Tools menu: it comes, Escape takes it away.
    const int alone = windowsOf(run.process);
    ASSERT_GT(alone, 0);
    const struct { const char* name; int id; } tools[] = {
        {"ruler", 37939}, {"30/60 set square", 37941}, {"45/45 set square", 37942}, {"compasses", 37938},
        {"protractor", 37937}, {"spotlight", 37932}, {"curtain", 37950}, {"wrap screen", 37934}, {"writing panel", 37946}};
    for (const auto& tool : tools) {
        m_screen.command(tool.id, 200);
        ASSERT_TRUE(turnUntil([&] { return windowsOf(run.process) > alone; }, 8000)) << tool.name << " did not come";
        keepShot(screenShot(), QStringLiteral("teacher-4-%1").arg(tool.id));
        m_screen.moveTo(QPoint(page.left() + 20, page.bottom() - 20)); // the keyboard goes where the pointer is
        m_screen.key(kVkEscape);
        EXPECT_TRUE(turnUntil([&] { return windowsOf(run.process) == alone; }, 8000)) << "Escape left the " << tool.name;
    }

    // Save, leave, start again on the lesson.
    ASSERT_TRUE(m_screen.save(kSave, path)) << "the lesson was not saved" << m_screen.log().toStdString();
    m_screen.command(kExit);
    ASSERT_EQ(run.waitForExit(20000), 0) << "the program did not end after Save and Exit" << m_screen.log().toStdString();
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    pause(800);
    shot = screenShot();
    keepShot(shot, "teacher-5-reopened");
    const QRect again = pageOn(shot);
    ASSERT_EQ(again.size(), page.size()) << "the page is laid out otherwise after the reopening";
    // The window may stand elsewhere on the screen: the lines are found on the page.
    const QPoint moved = again.topLeft() - page.topLeft();
    EXPECT_GT(redIn(shot, band(2).translated(moved)), drawn[2] * 9 / 10) << "the line that stayed is lost";
    EXPECT_LT(redIn(shot, band(0).translated(moved)), drawn[0] / 3) << "the rubbed-out line came back";
    EXPECT_LT(redIn(shot, band(1).translated(moved)), drawn[1] / 20) << "the erased line came back";
    m_screen.command(kExit);
    EXPECT_EQ(run.waitForExit(20000), 0);
}
