// Page 3 of the every-item lesson, made through the standard frame's own
// menus, panes and keyboard only (Marmalo --mode 0 on an X server of the
// test's own, the board service with a simulated EM board): a question with
// four options from the question wizard; an item template kept from the
// selection's menu and dragged back from the subject pane, a slide template
// kept from the Page menu and dragged from the slide pane; a page transition
// from the "Slide effects" tab; handwriting recognised into a text box; the
// document camera (its test source, KP_CAMERA_TEST_SOURCE=1) with its
// toolbar, whose OCR button works only for the camera the camera-control
// library drives and so stays greyed here; a note of the tools written on
// and closed; a screen capture placed on the page. Each case saves the
// lesson, reads the file back and opens it in a second start, where the
// page must look as it was saved.
#include "e2e/EveryItemLessonKit.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "tests/platform/scrivane/SyntheticInk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace e2e;

class EveryItemPageThree : public LessonRun {
protected:
    void SetUp() override {
        // The document camera shows generated frames where no camera exists.
        qputenv("KP_CAMERA_TEST_SOURCE", "1");
        LessonRun::SetUp();
    }
    void TearDown() override {
        LessonRun::TearDown();
        qunsetenv("KP_CAMERA_TEST_SOURCE");
    }

    void rightClick(QPoint at) {
        m_input->moveTo(at);
        taken();
        XTestFakeButtonEvent(m_input->display(), 3, True, 0);
        XTestFakeButtonEvent(m_input->display(), 3, False, 0);
        XFlush(m_input->display());
        atRest();
    }
    // A pen line through the points, as a hand writes it.
    void stroke(const std::vector<QPoint>& points) {
        if (points.empty()) return;
        Display* d = m_input->display();
        m_input->moveTo(points.front());
        taken();
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        // Each step taken before the next, as a hand moves.
        for (const QPoint& p : points) {
            m_input->moveTo(p);
            taken();
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        atRest();
    }
    // A part of the screen (not kept with the run's screenshots).
    static QImage screenPart(const QRect& part) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage().convertToFormat(QImage::Format_RGB32)
                      : QImage();
    }
    // The box of the pixels near a colour inside an area of a screenshot.
    static QRect colourIn(const QImage& shot, const QRect& area, QRgb colour, int tolerance = 40) {
        QRect box;
        const QRect a = area & shot.rect();
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }
    // The box of the reddish pixels (the pen's ink, also scaled down in a picture) inside an area.
    static QRect inkIn(const QImage& shot, const QRect& area) {
        QRect box;
        const QRect a = area & shot.rect();
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) - std::max(qGreen(p), qBlue(p)) > 50) box |= QRect(x, y, 1, 1);
            }
        return box;
    }
    // The document XML of a saved lesson, unpacked as the program unpacks it.
    QByteArray documentXml(const QString& lesson) {
        const QString folder = m_root.file(QStringLiteral("unpacked/") + QFileInfo(lesson).baseName());
        QDir(folder).removeRecursively();
        if (!QDir().mkpath(folder) || !KpHelperArchiveFiles().ExtractAll(lesson, folder)) return {};
        QFile xml(QDir(folder).filePath(QFileInfo(lesson).baseName() + QStringLiteral(".xml")));
        return xml.open(QIODevice::ReadOnly) ? xml.readAll() : QByteArray();
    }
    // File > Save as with the name typed into the dialog, then File > Exit.
    void saveAndExit(const QString& lesson) {
        ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
        ASSERT_TRUE(exitProgram()) << "File > Exit did not end the program";
    }
    // A second start of the program, the lesson opened with File > Open.
    bool reopen(const QString& lesson) {
        if (!startApplication()) return false;
        if (!choose(QStringLiteral("File"), QStringLiteral("Open")) || !keysTaken()) return false;
        type(lesson);
        key(XK_Return);
        // The lesson's name shown on its document tab and in the status bar.
        const QString name = QFileInfo(lesson).completeBaseName();
        const bool opened = waitFor(
            [&] {
                return m_access.dump(*m_program, 4).contains(QStringLiteral("label \"") + name + u'"');
            },
            15000);
        atRest();
        if (!opened) ADD_FAILURE() << m_access.dump(*m_program, 3).toStdString();
        return opened;
    }
    // The last of three pages, reached from the status bar's page count.
    void toPageThree() {
        for (int i = 0; i < 4 && !m_access.find(*m_program, QStringLiteral("label"), QStringLiteral("Page 3 / 3")); ++i) {
            press(QStringLiteral("Next slide"));
            atRest();
        }
        atRest();
    }
};

} // namespace

TEST_F(EveryItemPageThree, AQuestionTemplatesFromBothPanesAndATransitionAreSavedAndShownAgain) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("p3a-01-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";

    // Page 1: a stroke kept as an item template from the selection's menu
    // (its last entry but one) while the subject pane shows the teacher's templates.
    ASSERT_TRUE(openTab(QStringLiteral("Switch Subject")));
    ASSERT_TRUE(openTab(QStringLiteral("Subject templates")));
    const AccessibleRef own = shown(QStringLiteral("tree item"), QStringLiteral("User defined templates"));
    ASSERT_FALSE(own.service.isEmpty());
    click(m_access.extents(own).center());
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const QPoint from(page.left() + page.width() / 5, page.top() + page.height() / 4);
    const QPoint to(page.left() + page.width() / 2, page.top() + page.height() / 4 + 30);
    drag(from, to);
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click((from + to) / 2);
    rightClick((from + to) / 2);
    grab(QStringLiteral("p3a-02-item-menu"));
    key(XK_Up);
    key(XK_Up);
    key(XK_Return);
    const AccessibleRef subject = shown(QStringLiteral("frame"), QStringLiteral("Switch Subject"));
    ASSERT_FALSE(subject.service.isEmpty());
    const QRect subjectPane = m_access.extents(subject);
    QRect itemTemplate;
    ASSERT_TRUE(waitFor([&] { return (itemTemplate = inkIn(grab(QStringLiteral("p3a-03-item-template")), subjectPane)).width() > 20; }, 8000))
        << "the kept stroke is not among the subject pane's templates";

    // Page 2: blue, kept as a slide template from the Page menu.
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("New blue slide")));
    atRest();
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("Add to slide templates")));
    atRest();

    // Page 3: the slide template dragged from the slide pane's "Slide template" tab.
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    atRest();
    ASSERT_TRUE(openTab(QStringLiteral("Slide template")));
    const AccessibleRef userSlides = shown(QStringLiteral("tree item"), QStringLiteral("User slide template"));
    ASSERT_FALSE(userSlides.service.isEmpty());
    click(m_access.extents(userSlides).center());
    const AccessibleRef slidePane = shown(QStringLiteral("frame"), QStringLiteral("Thumbnail"));
    ASSERT_FALSE(slidePane.service.isEmpty());
    QRect slideTemplate;
    ASSERT_TRUE(waitFor([&] { return (slideTemplate = colourIn(grab(QStringLiteral("p3a-04-slide-templates")), m_access.extents(slidePane), qRgb(0, 0, 255))).width() > 20; }, 8000))
        << "the kept blue page is not among the slide pane's templates";
    drag(slideTemplate.center(), page.center(), 30);
    atRest();
    const QImage templated = grab(QStringLiteral("p3a-05-slide-template-applied"));
    EXPECT_GT(colourIn(templated, page, qRgb(0, 0, 255)).width(), page.width() * 9 / 10) << "the page did not take the template's background";

    // The item template dragged from the subject pane to the page's lower half.
    const QPoint dropAt(page.left() + page.width() / 3, page.bottom() - page.height() / 4);
    // The stroke runs along the foot of its square picture: the cell's middle is half a width above.
    drag(QPoint(itemTemplate.center().x(), itemTemplate.bottom() - itemTemplate.width() / 2), dropAt, 30);
    atRest();
    const QRect lower(page.left(), page.center().y(), page.width(), page.height() / 2);
    EXPECT_GT(inkIn(grab(QStringLiteral("p3a-06-item-template-dropped")), lower).width(), 50)
        << "the dropped template put no stroke on the page";

    // Insert > Question...: a single choice with four options, the second right.
    insertChoiceQuestion(QStringLiteral("Food"), QStringLiteral("Which one is a fruit"),
                         {QStringLiteral("Stone"), QStringLiteral("Apple"), QStringLiteral("Chair"), QStringLiteral("Cloud")}, 2, false,
                         QStringLiteral("p3a-07"));
    if (HasFatalFailure()) return;

    // The page's transition from the slide pane's "Slide effects" tab.
    ASSERT_TRUE(openTab(QStringLiteral("Slide effects")));
    const AccessibleRef fade = shown(QStringLiteral("list item"), QStringLiteral("Fade out 2"));
    ASSERT_FALSE(fade.service.isEmpty()) << "the effects of the gallery have no names";
    click(m_access.extents(fade).center());
    atRest(); // the preview played out
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(QPoint(page.right() - 20, page.top() + 20)); // nothing selected
    atRest();
    const QImage made = grab(QStringLiteral("p3a-09-page-3"));
    const QRect madePage = colourIn(made, slideArea(), qRgb(0, 0, 255));
    const QImage page3 = made.copy(madePage);

    const QString lesson = m_root.file(QStringLiteral("lessons/page-three-a.tev"));
    saveAndExit(lesson);
    if (HasFatalFailure()) return;

    // The file: three pages; the first holds the kept stroke, the third the
    // template's stroke and the question with its text and four options.
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], QStringList{QStringLiteral("KpSmoothStroke")}) << types[0].join(u',').toStdString();
    const QStringList expected = {QStringLiteral("KpSmoothStroke"), QStringLiteral("KpQuestion"), QStringLiteral("KpTextBoard"),
                                  QStringLiteral("KpTextBoard"), QStringLiteral("KpTextBoard"), QStringLiteral("KpTextBoard"),
                                  QStringLiteral("KpTextBoard")};
    EXPECT_EQ(types[2], expected) << types[2].join(u',').toStdString();
    // The page's own record: blue from the template, the transition in its tags.
    const QString xml = QString::fromUtf8(documentXml(lesson));
    const QRegularExpression slides(QStringLiteral("<Slide (?:[^>\"]|\"[^\"]*\")*>")); // '>' stands unescaped in values
    QStringList heads;
    for (auto m = slides.globalMatch(xml); m.hasNext();) heads << m.next().captured(0);
    ASSERT_EQ(heads.size(), 3) << xml.left(2000).toStdString();
    EXPECT_TRUE(heads[2].contains(QStringLiteral("BackColor=\"255,0,0,255,\""))) << heads[2].left(600).toStdString();
    EXPECT_TRUE(heads[2].contains(QStringLiteral("&lt;type value= &quot;fade_2_mc&quot;/>"))) << "no transition on page 3: " << heads[2].left(900).toStdString();
    EXPECT_FALSE(heads[0].contains(QStringLiteral("fade_2_mc"))) << "the transition went to page 1 too";
    EXPECT_TRUE(xml.contains(QStringLiteral("QuestionTitle=\"Food\""))) << "the question's title is not kept";
    EXPECT_TRUE(xml.contains(QStringLiteral("TextContent=\"2.   Apple\""))) << "the question's options are not kept";

    // A second start shows page 3 as it was.
    ASSERT_TRUE(reopen(lesson)) << "the lesson did not open again";
    toPageThree();
    const QImage shot = grab(QStringLiteral("p3a-10-reopened"));
    const QImage again = shot.copy(colourIn(shot, slideArea(), qRgb(0, 0, 255)));
    EXPECT_LT(difference(page3, again), 0.01) << "page 3 does not look as it was saved";
    const QRect lowerHalf(0, page3.height() / 2, page3.width(), page3.height() / 2);
    EXPECT_GT(inkIn(again, lowerHalf).width(), 50) << "the template's stroke is not on the reopened page";
}

TEST_F(EveryItemPageThree, HandwritingTheCameraANoteAndAScreenCaptureAreSavedAndShownAgain) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("p3b-01-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";

    // Insert > Handwriting Recognition: block capitals written with the
    // pointer (as large as a teacher writes on the board) become a text box.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Handwriting Recognition")));
    const QPoint origin(page.left() + page.width() / 8, page.top() + page.height() / 10);
    int wordRight = origin.x();
    for (const kptest::ink::Stroke& s : kptest::ink::BlockWord("HEAT", 0, 0, 100)) {
        std::vector<QPoint> points;
        for (const auto& p : s) points.push_back(origin + QPoint(int(p.x), int(p.y)));
        for (const QPoint& p : points) wordRight = std::max(wordRight, p.x());
        stroke(points);
    }
    const QRect writing(origin - QPoint(10, 10), QSize(520, 130));
    // The program may be behind the pointer: the word's ink comes on the
    // screen when it has caught up (the letters of the word then stand
    // there until the recogniser's pause after the last line): the ink from
    // the first line to the last.
    const bool inkedAll = waitFor(
        [&] {
            const QRect ink = inkIn(screenPart(writing), QRect(QPoint(0, 0), writing.size())).translated(writing.topLeft());
            return ink.width() > 300 && ink.right() >= wordRight - 12;
        },
        30000);
    const QImage inked = grab(QStringLiteral("p3b-02-ink"));
    if (!inkedAll) stacksOfApplication(); // where the program stands when it does not draw
    ASSERT_TRUE(inkedAll) << "the pointer's lines are not all drawn";
    // The ink gives way to typed letters.
    const QImage inkedWriting = inked.copy(writing);
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage now = screenPart(writing);
            return changed(inkedWriting, now, now.rect()) > 800;
        },
        30000))
        << "the handwriting was not turned into text";
    grab(QStringLiteral("p3b-03-recognised"));
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(QPoint(page.right() - 20, page.bottom() - 20)); // nothing selected

    // Insert > Document Camera: a rectangle dragged on the page shows the
    // camera's moving picture; its toolbar names its buttons.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Document Camera")));
    const QRect camera(QPoint(page.left() + page.width() / 8, page.center().y() - 10),
                       QPoint(page.center().x() - 20, page.bottom() - page.height() / 8));
    const QImage beforeCamera = grab(QStringLiteral("p3b-04-before-camera"));
    drag(camera.topLeft(), camera.bottomRight(), 10);
    const QRect inside = camera.adjusted(10, 10, -10, -40);
    ASSERT_TRUE(waitFor([&] { return changed(beforeCamera, grab(QStringLiteral("p3b-05-camera")), inside) > 2000; }, 10000))
        << "the camera shows no picture";
    const AccessibleRef ocr = shown(QStringLiteral("push button"), QStringLiteral("OCR"));
    ASSERT_FALSE(ocr.service.isEmpty()) << "the camera's toolbar has no OCR button";
    // Reading the picture's text needs the camera the camera-control library
    // drives; the generated frames come from none, so OCR stays greyed.
    EXPECT_FALSE(m_access.has(ocr, AccessibleState::Enabled)) << "OCR offered for a camera without control";
    const AccessibleRef stop = shown(QStringLiteral("push button"), QStringLiteral("Stop"));
    ASSERT_FALSE(stop.service.isEmpty());
    ASSERT_TRUE(m_access.has(stop, AccessibleState::Enabled));
    click(m_access.extents(stop).center()); // the picture stands still from here on
    atRest();
    const QImage stopped = grab(QStringLiteral("p3b-06-stopped"));
    kptest::letTimePass(600); // a stopped camera has this long to move on
    EXPECT_LT(changed(stopped, grab(QStringLiteral("p3b-07-still")), inside), 30) << "a stopped camera goes on moving";
    click(QPoint(page.right() - 20, page.bottom() - 20));

    // Tools > Writing Panel: a note with a page of its own; the pen writes
    // on it, not on the lesson; Escape closes it.
    const QImage beforeNote = grab(QStringLiteral("p3b-08-before-note"));
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Writing Panel")));
    const AccessibleRef note = shown(QString(), QStringLiteral("Writing Panel"));
    ASSERT_FALSE(note.service.isEmpty()) << "no note on the screen";
    atRest();
    const QRect noteArea = m_access.extents(note);
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const QImage noteEmpty = grab(QStringLiteral("p3b-09-note"));
    const int noteY = noteArea.center().y();
    drag(QPoint(noteArea.left() + noteArea.width() / 5, noteY), QPoint(noteArea.right() - noteArea.width() / 3, noteY + 20));
    const QRect noteBand(noteArea.left() + noteArea.width() / 5, noteY - 10, noteArea.width() / 2, 40);
    EXPECT_GT(changed(noteEmpty, grab(QStringLiteral("p3b-10-note-written")), noteBand), 100) << "the pen did not write on the note";
    const AccessibleRef closeNote = shown(QStringLiteral("push button"), QStringLiteral("Close"));
    EXPECT_FALSE(closeNote.service.isEmpty()) << "the note's close button has no name";
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QString(), QStringLiteral("Writing Panel"), 2); }, 5000))
        << "Escape left the note on the screen";
    // The page is painted again where the note stood (late on a busy
    // machine); ink on the lesson would keep it changed.
    int left = 0;
    waitFor([&] { return (left = changed(beforeNote, grab(QStringLiteral("p3b-11-note-closed")), page)) < 30; }, 15000);
    EXPECT_LT(left, 30) << "the note's ink went onto the lesson";
    ASSERT_TRUE(press(QStringLiteral("Select")));

    // Tools > Screen Capture with "Capture writing content" (the frame stays
    // on the screen), "Region": a rectangle dragged over the frozen screen
    // (the recognised word) is placed on the page with a click.
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Screen Capture")));
    const AccessibleRef region = shown(QStringLiteral("push button"), QStringLiteral("Region"));
    ASSERT_FALSE(region.service.isEmpty()) << "the capture tool did not open";
    atRest();
    const AccessibleRef import = shown(QStringLiteral("radio button"), QStringLiteral("Import"));
    EXPECT_TRUE(m_access.has(import, AccessibleState::Checked)) << "the capture does not go onto the page";
    const AccessibleRef content = shown(QStringLiteral("check box"), QStringLiteral("Capture writing content "));
    ASSERT_FALSE(content.service.isEmpty());
    const QRect contentBox = m_access.extents(content);
    click(QPoint(contentBox.left() + 8, contentBox.center().y()));
    EXPECT_TRUE(waitFor([&] { return m_access.has(content, AccessibleState::Checked); }, 3000));
    const std::vector<Window> coveringBefore = windowsCovering(QGuiApplication::primaryScreen()->geometry());
    click(m_access.extents(region).center());
    // The screen frozen under the overlay (it comes after the tool's window has gone).
    const Window overlay = newWindowOverScreen(coveringBefore);
    EXPECT_NE(overlay, Window(0)) << "no overlay over the screen";
    grab(QStringLiteral("p3b-12-frozen"));
    drag(writing.topLeft(), writing.bottomRight(), 12);
    EXPECT_TRUE(waitFor([&] { return !overScreen(overlay); }, 30000))
        << "the overlay stayed after the region was drawn";
    atRest();
    // Below the capture tool's window, which comes back where it stood.
    const QRect tool = m_access.extents(shown(QStringLiteral("dialog"), QStringLiteral("Image capture")));
    const QPoint clickAt(std::max(page.center().x() + 40, tool.left()), std::max(page.center().y(), tool.bottom() + 30));
    const QRect placeAt(clickAt - QPoint(5, 5), QPoint(page.right(), page.bottom()));
    grab(QStringLiteral("p3b-13-captured"));
    click(clickAt);
    atRest();
    const QImage placed = grab(QStringLiteral("p3b-14-placed"));
    EXPECT_GT(inkIn(placed, placeAt).width(), 120) << "the captured word is not on the page";
    // The capture tool's window goes with Escape.
    const AccessibleRef captureTool = shown(QStringLiteral("dialog"), QStringLiteral("Image capture"));
    if (!captureTool.service.isEmpty()) {
        click(m_access.extents(captureTool).topLeft() + QPoint(60, 10));
        key(XK_Escape);
        EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), QStringLiteral("Image capture"), 2); }, 5000))
            << "Escape left the capture tool on the screen";
    }
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(QPoint(page.right() - 20, page.top() + 20)); // nothing selected
    atRest();
    const QImage made = pageOf(grab(QStringLiteral("p3b-15-page")));

    const QString lesson = m_root.file(QStringLiteral("lessons/page-three-b.tev"));
    saveAndExit(lesson);
    if (HasFatalFailure()) return;

    // The file: the recognised text box, the camera with its still picture, the captured picture.
    const std::vector<QStringList> types = itemTypes(lesson);
    ASSERT_EQ(types.size(), 1u);
    const QStringList expected = {QStringLiteral("KpTextBoard"), QStringLiteral("KpVisualizerNew"), QStringLiteral("KpImagePic")};
    EXPECT_EQ(types[0], expected) << types[0].join(u',').toStdString();
    const QString xml = QString::fromUtf8(documentXml(lesson));
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("TextContent=\"HEAT\\s*\""))))
        << "the handwriting was not read as HEAT: " << xml.mid(xml.indexOf(QStringLiteral("<KpTextBoard")), 600).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<KpVisualizerNew "))) << xml.left(3000).toStdString();

    // A second start shows the page as it was.
    ASSERT_TRUE(reopen(lesson)) << "the lesson did not open again";
    const QImage again = pageOf(grab(QStringLiteral("p3b-16-reopened")));
    EXPECT_LT(difference(made, again), 0.01) << "the page does not look as it was saved";
}

// A lesson named on the command line ("Marmalo --mode 0 lesson.tev") is read
// before the window takes its size, which then moves the page: its text boxes
// still show where they were saved, as after File > Open.
TEST_F(EveryItemPageThree, ALessonNamedAtTheStartShowsItsTextBoxesWhereTheyWereSaved) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QRect page = pageIn(grab(QStringLiteral("p3c-01-started")), slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Text")));
    click(QPoint(page.left() + page.width() / 5, page.top() + page.height() / 5));
    type(QStringLiteral("Where am I"));
    ASSERT_TRUE(press(QStringLiteral("Select")));
    click(QPoint(page.right() - 20, page.bottom() - 20));
    atRest();
    const QImage made = pageOf(grab(QStringLiteral("p3c-02-typed")));
    const QString lesson = m_root.file(QStringLiteral("lessons/named.tev"));
    saveAndExit(lesson);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    atRest();
    EXPECT_LT(difference(made, pageOf(grab(QStringLiteral("p3c-03-named")))), 0.0005) << "the text box stands elsewhere";
}
