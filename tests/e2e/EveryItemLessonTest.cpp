// A lesson made the way a teacher makes it, through the frame's own menus,
// toolbars and keyboard only: the board service runs with a simulated EM
// board on a pseudo-terminal, the whiteboard application in the standard
// mode on an X server of the test's own. Menu entries and buttons are found
// on the screen by their role and name through the accessibility bus, and
// clicked and typed on through the XTest extension; nothing calls into the
// programs. The lesson is checked on the screen and, after it is saved and
// the application quit, in the file and in a second start.
//
// It needs Xvfb, dbus-daemon and the accessibility bus (at-spi2-core), which
// the packages install: without them it fails instead of skipping. On
// failure (or with KP_E2E_KEEP set) the screenshots and both programs' logs
// go to "EveryItemLesson" in the test output folder.
#include "e2e/EveryItemLessonKit.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

using namespace e2e;

class EveryItemLesson : public LessonRun {};

} // namespace

TEST_F(EveryItemLesson, InkTextAndMathsMadeThroughTheFramesOwnInterfaceAreSavedAndOpenedAgain) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("01-started"));
    const QRect slide = pageIn(empty, slideArea());
    ASSERT_GT(slide.width(), 400) << "no page on the screen";
    ASSERT_GT(slide.height(), 380) << "no page on the screen";

    // Page 1: a stroke of each pen from the main toolbar, one row each.
    const QStringList pens = {QStringLiteral("Smooth pen"), QStringLiteral("Brush"), QStringLiteral("Bamboo pen"),
                              QStringLiteral("Highlight Pen")};
    const int left = slide.left() + slide.width() / 6, right = slide.right() - slide.width() / 6;
    QList<QRect> rows;
    for (int i = 0; i < pens.size(); ++i) {
        ASSERT_TRUE(press(pens[i]));
        const int y = slide.top() + 60 + i * 50;
        drag(QPoint(left, y), QPoint(right, y + 10));
        rows << QRect(left, y - 8, right - left, 26);
    }
    const QImage inked = grab(QStringLiteral("02-pens"));
    for (int i = 0; i < pens.size(); ++i)
        EXPECT_GT(changed(empty, inked, rows[i]), 100) << pens[i].toStdString() << " left no ink on the screen";

    // The laser pen's stroke shows, then fades by itself.
    ASSERT_TRUE(press(QStringLiteral("Laser pen")));
    const int laserY = slide.top() + 60 + 4 * 50;
    const QRect laserRow(left, laserY - 8, right - left, 26);
    drag(QPoint(left, laserY), QPoint(right, laserY));
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("03-laser")), laserRow) < 20; }, 10000))
        << "the laser stroke did not fade";

    // Insert > Text: a box typed at a click.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Text")));
    const QPoint textAt(left, slide.top() + 60 + 5 * 50);
    click(textAt);
    type(QStringLiteral("Hello board"));
    const QRect textBand(textAt.x() - 10, textAt.y() - 25, 300, 60);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QImage typed = grab(QStringLiteral("04-text"));
    EXPECT_GT(changed(empty, typed, textBand), 60) << "the typed text is not on the screen";
    // Ctrl+Z takes the box away, Ctrl+Y brings it back.
    key(XK_z, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("05-undone")), textBand) < 20; }, 3000))
        << "Ctrl+Z left the box";
    key(XK_y, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(empty, grab(QStringLiteral("06-redone")), textBand) > 60; }, 3000))
        << "Ctrl+Y did not bring the box back";
    const QImage page1 = pageOf(grab(QStringLiteral("07-page-1")));

    // Page 2: maths figures from the Math bar (Insert > Math shows it).
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    atRest();
    const QImage empty2 = grab(QStringLiteral("08-page-2-empty"));
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Math")));
    shown(QStringLiteral("tool bar"), QStringLiteral("Math"));
    const QStringList figures = {QStringLiteral("Segment"), QStringLiteral("Circle"), QStringLiteral("Ellipse"),
                                 QStringLiteral("Arbitrary triangle"), QStringLiteral("Square, rectangle"),
                                 QStringLiteral("Parallelogram, rhombus")};
    QList<QRect> cells;
    const QRect area = pageIn(grab(QStringLiteral("08-math-bar")), slideArea());
    for (int i = 0; i < figures.size(); ++i) {
        ASSERT_TRUE(press(figures[i], QStringLiteral("Math")));
        const QRect cell(area.left() + 40 + (i % 3) * (area.width() - 80) / 3, area.top() + 60 + (i / 3) * 170,
                         (area.width() - 80) / 3 - 30, 130);
        drag(cell.topLeft() + QPoint(15, 15), cell.bottomRight() - QPoint(15, 15));
        cells << cell;
    }
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QImage page2 = grab(QStringLiteral("09-page-2"));
    const QImage page2Alone = pageOf(page2);
    for (int i = 0; i < figures.size(); ++i)
        EXPECT_GT(changed(empty2, page2, cells[i]), 80) << figures[i].toStdString() << " drew nothing";

    // Undo every step back to the empty lesson, then redo them all: the page
    // goes empty and comes back as it was.
    const int undone = pressUntilGreyed(QStringLiteral("Undo"), 60);
    EXPECT_GE(undone, int(pens.size() + figures.size() + 1)) << "fewer steps to undo than were made";
    EXPECT_FALSE(enabledOnMainToolbar(QStringLiteral("Undo"))) << "still more to undo after " << undone << " steps";
    const QImage allUndone = pageOf(grab(QStringLiteral("09a-all-undone")));
    EXPECT_LT(difference(pageOf(empty), allUndone), 0.005) << "the page is not empty after undoing every step";
    EXPECT_EQ(pressUntilGreyed(QStringLiteral("Redo"), undone), undone);
    // The selection handles of the last figure do not come back with it.
    EXPECT_LT(difference(page2Alone, pageOf(grab(QStringLiteral("09b-all-redone")))), 0.01)
        << "the page did not come back as it was";

    // File > Save as: the name typed into the dialog; File > Exit ends the program.
    const QString lesson = m_root.file(QStringLiteral("lessons/every-item.tev"));
    ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
    ASSERT_TRUE(exitProgram()) << "File > Exit did not end the program";
    m_appLog += m_app->readAll();
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit);

    // The file: two pages, the four pens' strokes and the text on the first.
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].size(), pens.size() + 1) << types[0].join(u',').toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpTextBoard")), 1) << types[0].join(u',').toStdString();
    EXPECT_EQ(types[1].size(), figures.size()) << types[1].join(u',').toStdString();

    // A second start with the file shows both pages as they were (the frame
    // may come back at another place: the pages are compared, not the screens).
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    atRest();
    // It opens on one of the two pages; the other is a page button away.
    const QImage first = pageOf(grab(QStringLiteral("11-reopened")));
    const bool onFirst = difference(page1, first) < difference(page2Alone, first);
    EXPECT_LT(difference(onFirst ? page1 : page2Alone, first), 0.01) << "the page shown does not look as it was saved";
    ASSERT_TRUE(press(onFirst ? QStringLiteral("Next slide") : QStringLiteral("Previous slide")));
    atRest();
    const QImage second = pageOf(grab(QStringLiteral("12-reopened-other-page")));
    EXPECT_LT(difference(onFirst ? page2Alone : page1, second), 0.01) << "the other page does not look as it was saved";
}

TEST_F(EveryItemLesson, TheDesktopToolsOpenFromTheToolsMenuAndGoWithEscape) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage before = grab(QStringLiteral("tools-0-started"));
    for (const QString tool : {QStringLiteral("Clock"), QStringLiteral("Lock Screen"), QStringLiteral("Screen Loupe")}) {
        SCOPED_TRACE(tool.toStdString());
        ASSERT_TRUE(choose(QStringLiteral("Tools"), tool));
        // Its window is on the screen under its name, and shows something.
        const AccessibleRef window = shown(QString(), tool);
        ASSERT_FALSE(window.service.isEmpty());
        const QRect place = m_access.extents(window);
        atRest();
        EXPECT_GT(changed(before, grab(QStringLiteral("tools-") + tool), place), place.width() * place.height() / 50)
            << "its window shows nothing";
        key(XK_Escape);
        EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QString(), tool, 2); }, 5000)) << "Escape left it on the screen";
    }
}

TEST_F(EveryItemLesson, TheYoungPupilFrameDrawsBinsAndBringsBackAndSavesForTheStandardFrame) {
    ASSERT_TRUE(startMode(8, {}, QStringLiteral("push button"), QStringLiteral("Pen"))) << m_appLog.toStdString();
    // Full screen, with the Window panel's buttons and the recycle bin.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    AccessibleRef frame;
    for (const AccessibleRef& window : m_access.children(*m_program))
        if (m_access.role(window) == u"frame") frame = window;
    ASSERT_FALSE(frame.service.isEmpty());
    EXPECT_EQ(m_access.extents(frame), screen) << "the young-pupil frame is not full screen";
    const AccessibleRef bin = shown(QString(), QStringLiteral("Trash"));
    ASSERT_FALSE(bin.service.isEmpty());
    const QImage before = grab(QStringLiteral("young-1-started"));

    // The pen tube opens from "Pens" and closes again; the pen it leaves
    // chosen draws a stroke across the middle of the screen.
    ASSERT_TRUE(press(QStringLiteral("Pens"), QString()));
    const AccessibleRef closeTube = shown(QStringLiteral("push button"), QStringLiteral("Close"));
    ASSERT_FALSE(closeTube.service.isEmpty()) << "the pen tube did not open";
    click(m_access.extents(closeTube).center());
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("push button"), QStringLiteral("Close")); }, 3000));
    const int y = screen.height() / 2;
    const QRect band(screen.width() / 4, y - 12, screen.width() / 2, 24);
    drag(QPoint(band.left(), y), QPoint(band.right(), y));
    const QImage drawn = grab(QStringLiteral("young-2-drawn"));
    ASSERT_GT(changed(before, drawn, band), 150) << "the pen drew nothing";

    // Selected and dragged onto the recycle bin it goes; Ctrl+Z brings it back.
    ASSERT_TRUE(press(QStringLiteral("Select"), QString()));
    click(QPoint(band.center().x(), y));
    drag(QPoint(band.center().x(), y), m_access.extents(bin).center(), 40);
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("young-3-binned")), band) < 30; }, 3000))
        << "the stroke dropped on the recycle bin stayed";
    key(XK_z, XK_Control_L);
    EXPECT_TRUE(waitFor([&] { return changed(before, grab(QStringLiteral("young-4-back")), band) > 150; }, 3000))
        << "Ctrl+Z did not bring the stroke back";

    // File > Save (the third entry of the File button's menu, reached with
    // the arrow keys: a popup menu is no window of its own for assistive
    // technology) asks for a name; the standard frame's reading finds the stroke.
    const QString lesson = m_root.file(QStringLiteral("lessons/young.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));
    ASSERT_TRUE(press(QStringLiteral("File"), QString()));
    atRest();
    grab(QStringLiteral("young-5-file-menu"));
    for (int i = 0; i < 3; ++i) key(XK_Down);
    key(XK_Return);
    keysTaken(QString(), nullptr, 30000, false);
    atRest();
    grab(QStringLiteral("young-6-save-dialog"));
    type(lesson);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lesson); }, 15000)) << "the lesson was not saved";
    atRest();
    ASSERT_TRUE(press(QStringLiteral("Exit"), QString()));
    const bool ended = m_app->state() == QProcess::NotRunning || m_app->waitForFinished(20000);
    if (!ended) grab(QStringLiteral("young-7-not-ended"));
    ASSERT_TRUE(ended) << "Exit did not end the program";
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].size(), 1) << types[0].join(u',').toStdString();

    // The standard frame opens the file and shows the stroke.
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    atRest();
    const QImage page = pageOf(grab(QStringLiteral("young-8-standard-frame")));
    int ink = 0;
    for (int py = 0; py < page.height(); ++py)
        for (int px = 0; px < page.width(); ++px) ink += (page.pixel(px, py) & 0xffffff) != 0xffffff;
    EXPECT_GT(ink, 100) << "the standard frame shows no stroke on the page";
}

TEST_F(EveryItemLesson, APictureAndAStrokeExportToAPdfWithThePictureAsItsOnlyImage) {
    // A picture file of the teacher's: stripes a lossy export would blur.
    const QString picture = m_root.file(QStringLiteral("pictures/stripes.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    QImage stripes(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 8) % 2 ? qRgb(20, 90, 200) : qRgb(250, 210, 30));
    ASSERT_TRUE(stripes.save(picture));

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("pdf-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400);

    // A stroke of the pen, then Insert > Insert Picture... with the file typed into its dialog.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int y = page.bottom() - page.height() / 6;
    drag(QPoint(page.left() + page.width() / 5, y), QPoint(page.right() - page.width() / 5, y));
    // The chosen picture goes where the teacher clicks.
    ASSERT_TRUE(placeFromFile(picture, QPoint(page.center().x(), page.top() + page.height() / 3)));
    atRest();
    const QImage placed = grab(QStringLiteral("pdf-3-placed"));
    ASSERT_GT(changed(empty, placed, page.adjusted(0, 0, 0, -page.height() / 3)), 5000) << "no picture on the page";

    // File > Export PDF file with the name typed into its dialog.
    const QString pdf = m_root.file(QStringLiteral("exports/lesson.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).path()));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export PDF file")));
    keysTaken(QString(), nullptr, 30000, false);
    atRest();
    grab(QStringLiteral("pdf-4-export-dialog"));
    type(pdf);
    key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pdf).size() > 0; }, 20000)) << "no PDF was written";
    atRest();
    grab(QStringLiteral("pdf-5-exported"));

    // Read back with poppler: one page, one image, and that image lossless;
    // the stroke is drawn as a path, not as a picture.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    const QStringList lines = QString::fromLocal8Bit(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << "pdfimages printed no header";
    const QStringList rows = lines.mid(2); // the header and its rule
    ASSERT_EQ(rows.size(), 1) << lines.join(u'\n').toStdString();
    const QStringList fields = rows.first().simplified().split(u' ');
    ASSERT_GE(fields.size(), 9) << rows.first().toStdString();
    EXPECT_EQ(fields[0], u"1") << "the picture is on the first page";
    EXPECT_NE(fields[8], u"jpeg") << "the picture was made lossy: " << rows.first().toStdString();
    EXPECT_EQ(fields[3], u"320") << rows.first().toStdString();
    EXPECT_EQ(fields[4], u"200") << rows.first().toStdString();
}

TEST_F(EveryItemLesson, TheLessonIsPresentedFromTheFirstPageAndPagedThroughWithTheKeyboard) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("show-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400);
    // Page 1: a stroke high up; page 2: a stroke low down.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(page.left() + page.width() / 4, page.top() + page.height() / 4),
         QPoint(page.right() - page.width() / 4, page.top() + page.height() / 4));
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    atRest();
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(page.left() + page.width() / 4, page.bottom() - page.height() / 4),
         QPoint(page.right() - page.width() / 4, page.bottom() - page.height() / 4));

    // The status bar's "Play from the first slide": the show covers the screen with page 1.
    const AccessibleRef play = shown(QStringLiteral("push button"), QStringLiteral("Play from the first slide"));
    ASSERT_FALSE(play.service.isEmpty());
    click(m_access.extents(play).center());
    atRest();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage first = grab(QStringLiteral("show-2-first-page"));
    // Ink in the upper half, none in the lower half.
    const auto redIn = [](const QImage& shot, const QRect& band) {
        int n = 0;
        const QRect area = band & shot.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                n += qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;
            }
        return n;
    };
    const QRect upper(0, 0, screen.width(), screen.height() / 2), lower(0, screen.height() / 2, screen.width(), screen.height() / 2);
    EXPECT_GT(redIn(first, upper), 100) << "the show does not start with page 1";
    EXPECT_LT(redIn(first, lower), 20) << "the show does not start with page 1";
    // The frame's bars are out of sight while the show runs.
    EXPECT_FALSE(m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar"))) << "the main toolbar stays over the show";
    // Page Down goes to page 2, Escape ends the show.
    key(XK_Next);
    atRest();
    const QImage second = grab(QStringLiteral("show-3-second-page"));
    EXPECT_GT(redIn(second, lower), 100) << "Page Down did not show page 2";
    EXPECT_LT(redIn(second, upper), 20) << "Page Down did not show page 2";
    // Escape ends the show; the frame asks whether to keep what was written
    // during it (nothing was): "No".
    key(XK_Escape);
    const AccessibleRef no = shown(QStringLiteral("push button"), QStringLiteral("No"));
    ASSERT_FALSE(no.service.isEmpty()) << "no question on ending the show";
    grab(QStringLiteral("show-4-question"));
    click(m_access.extents(no).center());
    EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar")).has_value(); }, 5000))
        << "the frame did not come back after the show";
    grab(QStringLiteral("show-5-ended"));
}
