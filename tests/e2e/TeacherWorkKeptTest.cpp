// What the teacher made stays as it was, driven in the standard frame under
// openbox through XTest: a screen-annotation page through a long lesson and
// two saves, a question whose text wraps, picture exports made while a maths
// figure is selected (read back by LibreOffice and poppler), and a deck
// LibreOffice wrote in Arial imported with its typeface and sizes.
#include "e2e/EveryItemLessonKit.h"
#include "platform/zip/KpZip.h"

#include <QPainter>
#include <QRasterWindow>
#include <QRegularExpression>

namespace {

using namespace e2e;

// The desktop under the frame: bands of four colours across the screen, so
// a picture of it placed elsewhere, or a later one, shows.
class BandedDesktop : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor bands[] = {QColor(200, 40, 120), QColor(40, 160, 200), QColor(230, 200, 40), QColor(90, 60, 200)};
        const int w = width() / 4 + 1;
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRect(i * w, 0, w, height()), bands[i]);
        // A black cross marks the screen's middle.
        p.fillRect(QRect(width() / 2 - 60, height() / 2 - 4, 120, 8), Qt::black);
        p.fillRect(QRect(width() / 2 - 4, height() / 2 - 60, 8, 120), Qt::black);
    }
};

bool near(QRgb p, QRgb c, int tolerance = 40) {
    return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c)) <= tolerance;
}
// The box of the strongly red pixels inside an area (the pen's ink).
QRect redBox(const QImage& shot, const QRect& area) {
    QRect box;
    const QRect a = area & shot.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90) box |= QRect(x, y, 1, 1);
        }
    return box;
}
// Pixels of a selection handle's green (0, 128, 0) in a picture.
int handleGreen(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            n += qGreen(p) > 100 && qGreen(p) < 160 && qRed(p) < 40 && qBlue(p) < 40;
        }
    return n;
}
// Dark pixels (lines and letters) inside an area.
int darkIn(const QImage& picture, const QRect& area = QRect()) {
    const QRect a = area.isNull() ? picture.rect() : area & picture.rect();
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += qGray(picture.pixel(x, y)) < 100;
    return n;
}
// The rows of an area holding dark pixels, as bands [top, bottom].
QList<QPair<int, int>> inkBands(const QImage& picture, const QRect& area, int darkest = 110) {
    QList<QPair<int, int>> bands;
    const QRect a = area & picture.rect();
    int start = -1;
    for (int y = a.top(); y <= a.bottom() + 1; ++y) {
        bool ink = false;
        for (int x = a.left(); y <= a.bottom() && x <= a.right() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < darkest;
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

// The width of the ink in the rows [top, bottom] of an area.
int inkWidth(const QImage& picture, const QRect& area, int top, int bottom, int darkest = 110) {
    int left = INT_MAX, right = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = area.left(); x <= area.right() && x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < darkest) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}

QString runProgram(const QString& program, const QStringList& arguments, const QString& home = QString(),
                   int ms = 120000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty()) env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return program + QStringLiteral(" does not start");
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return program + QStringLiteral(" did not end");
    }
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAll());
}

// A file converted by LibreOffice (its own profile below `home`); the path written, empty when none.
QString libreOffice(const QString& file, const QString& suffix, const QString& folder, const QString& home,
                    QString* why) {
    QDir().mkpath(folder);
    *why = runProgram(QStringLiteral("soffice"),
                      {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                       suffix, QStringLiteral("--outdir"), folder, file},
                      home);
    const QString out = QDir(folder).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix);
    return QFileInfo(out).size() > 0 ? out : QString();
}
// The pages of a PDF drawn by poppler at a resolution.
QList<QImage> popplerPages(const QString& pdf, int dpi, QString* why) {
    const QString prefix = pdf + QStringLiteral("-page");
    *why = runProgram(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
    QList<QImage> pages;
    const QFileInfo info(prefix);
    for (const QString& name :
         QDir(info.path()).entryList({info.fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pages << QImage(QDir(info.path()).filePath(name)).convertToFormat(QImage::Format_RGB32);
    return pages;
}

class TeacherWork : public LessonRun {
protected:
    void TearDown() override {
        if (m_desktop) {
            m_desktop->kill();
            m_desktop->waitForFinished(5000);
        }
        LessonRun::TearDown();
    }

    // The banded desktop (this program started again); true once it shows.
    bool startDesktop() {
        m_desktop = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xServer().name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KP_BANDED_DESKTOP"), QStringLiteral("1"));
        m_desktop->setProcessEnvironment(env);
        m_desktop->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_desktop->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=TeacherWorkDesktop.Window")});
        if (!m_desktop->waitForStarted(10000)) return false;
        return waitFor(
            [&] {
                const QImage shot = grab(QStringLiteral("desktop"));
                m_shots.pop_back();
                return !shot.isNull() && near(shot.pixel(20, kScreen.height() - 20), qRgb(200, 40, 120), 30) &&
                       near(shot.pixel(kScreen.width() - 20, kScreen.height() - 20), qRgb(90, 60, 200), 30);
            },
            45000);
    }

    // A button or tool of that name anywhere in the frame, clicked.
    bool pressAnywhere(const QString& name) {
        for (const QString role : {QStringLiteral("push button"), QStringLiteral("check box")}) {
            std::optional<AccessibleRef> found;
            if (waitFor(
                    [&] {
                        found = m_access.find(*m_program, role, name, 14);
                        return found && m_access.extents(*found).width() > 0;
                    },
                    3000)) {
                click(m_access.extents(*found).center());
                return true;
            }
        }
        ADD_FAILURE() << "no button \"" << name.toStdString() << "\" on the screen";
        return false;
    }

    // The status bar's "Page n / m": {n, m}, {-1, -1} when it is not shown.
    QPair<int, int> pageShown() {
        static const QRegularExpression pageLabel(QStringLiteral("^Page (\\d+) / (\\d+)$"));
        std::function<QPair<int, int>(const AccessibleRef&, int)> walk = [&](const AccessibleRef& at,
                                                                             int depth) -> QPair<int, int> {
            const QRegularExpressionMatch m = pageLabel.match(m_access.name(at));
            if (m.hasMatch()) return {m.captured(1).toInt(), m.captured(2).toInt()};
            if (depth <= 0) return {-1, -1};
            for (const AccessibleRef& child : m_access.children(at))
                if (const QPair<int, int> n = walk(child, depth - 1); n.first >= 0) return n;
            return {-1, -1};
        };
        return walk(*m_program, 12);
    }
    bool newPage() {
        const int before = pageShown().second;
        return choose(QStringLiteral("Page"), QStringLiteral("New white slide")) &&
               waitFor([&] { return pageShown().second == before + 1; }, 20000);
    }
    // Ctrl+S; a lesson never saved asks for its name first. True once the file changed.
    bool ctrlS(const QString& lesson) {
        const QDateTime before = QFileInfo(lesson).lastModified();
        const qint64 size = QFileInfo(lesson).size();
        key(XK_s, XK_Control_L);
        if (!QFileInfo::exists(lesson))
            answerFileDialog(lesson, QStringLiteral("save-") + QFileInfo(lesson).completeBaseName());
        return waitFor(
            [&] {
                const QFileInfo now(lesson);
                return now.size() > 0 && (now.lastModified() != before || now.size() != size);
            },
            30000);
    }
    // A file of the lesson's exports: File > entry with the name typed; true once written.
    bool exportAs(const QString& entry, const QString& path) {
        if (!choose(QStringLiteral("File"), entry)) return false;
        answerFileDialog(path, QStringLiteral("export-") + QFileInfo(path).fileName());
        return waitFor([&] { return QFileInfo(path).size() > 0; }, 60000);
    }

    std::unique_ptr<QProcess> m_desktop;
};

} // namespace

// The banded desktop window (only when started by a case).
TEST(TeacherWorkDesktop, Window) {
    if (qEnvironmentVariableIsEmpty("KP_BANDED_DESKTOP"))
        GTEST_SKIP() << "started by the cases as the desktop under the frame";
    static int argc = 1;
    static char name[] = "desktop";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    BandedDesktop window;
    window.showFullScreen();
    app.exec(); // killed by the case that started it
}

TEST_F(TeacherWork, AScreenAnnotationPageComesBackAsItWasMadeAfterALongLesson) {
    ASSERT_TRUE(startDesktop()) << "the desktop window did not come";
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QString lesson = m_root.file(QStringLiteral("lessons/annotated.tev"));
    QDir().mkpath(QFileInfo(lesson).path());
    // Pages 1 to 3, then page 4 over the desktop with a pen line on it.
    ASSERT_TRUE(newPage());
    ASSERT_TRUE(newPage());
    ASSERT_TRUE(choose(QStringLiteral("Page"), QStringLiteral("Screen annotation")));
    QRect area = slideArea();
    ASSERT_TRUE(waitFor([&] { return pageShown() == qMakePair(4, 4); }, 20000));
    // The page shows the desktop it was made over once the frame is back over it.
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage shot = grab(QStringLiteral("an-00-annotation"));
            if (m_shots.size() > 1 && m_shots[m_shots.size() - 2].first == m_shots.back().first)
                m_shots.erase(m_shots.end() - 2);
            area = slideArea();
            return area.width() > 300 &&
                   near(shot.pixel(area.left() + area.width() / 8, area.center().y()), qRgb(200, 40, 120), 30);
        },
        20000))
        << "the page does not show the desktop";
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(area.left() + area.width() / 4, area.top() + area.height() / 3),
         QPoint(area.left() + area.width() / 2, area.top() + area.height() / 2));
    QRect inkBox;
    ASSERT_TRUE(waitFor([&] { return (inkBox = redBox(grab(QStringLiteral("an-01-ink")), area)).width() > 50; }, 10000))
        << "no ink";
    const QImage made = grab(QStringLiteral("an-02-made"));
    ASSERT_TRUE(ctrlS(lesson)) << "Ctrl+S wrote no lesson";
    const QString firstSave = m_root.file(QStringLiteral("lessons/first-save.tev"));
    ASSERT_TRUE(QFile::copy(lesson, firstSave));

    // What a lesson goes on with: the Math bar, full screen and back, the
    // clock twice, a region of the screen captured onto the page.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Math")));
    ASSERT_FALSE(shown(QStringLiteral("tool bar"), QStringLiteral("Math")).service.isEmpty());
    ASSERT_TRUE(choose(QStringLiteral("View"), QStringLiteral("Full Screen")));
    ASSERT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3); }, 20000));
    grab(QStringLiteral("an-03-full-screen"));
    key(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("menu bar"), QString(), 3).has_value(); },
                        20000));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Clock")));
        EXPECT_FALSE(shown(QString(), QStringLiteral("Clock")).service.isEmpty());
    }
    grab(QStringLiteral("an-04-clocks"));
    area = slideArea();
    ASSERT_TRUE(choose(QStringLiteral("Tools"), QStringLiteral("Screen Capture")));
    const AccessibleRef region = shown(QStringLiteral("push button"), QStringLiteral("Region"));
    ASSERT_FALSE(region.service.isEmpty()) << "the capture tool did not open";
    const auto toolShown = [&] {
        const std::optional<AccessibleRef> tool =
            m_access.find(*m_program, QStringLiteral("dialog"), QStringLiteral("Image capture"), 2);
        return tool && m_access.has(*tool, AccessibleState::Showing) ? tool : std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return toolShown().has_value(); }, 10000));
    click(m_access.extents(region).center());
    // The frame goes and the screen is frozen under a window of the screen's
    // size, where the rectangle is dragged.
    const auto frozen = [&] {
        const std::optional<AccessibleRef> overlay = m_access.findWhere(
            *m_program,
            [&](const AccessibleRef& r) {
                return m_access.role(r) == u"dialog" && m_access.extents(r) == QRect(QPoint(0, 0), kScreen) &&
                       m_access.has(r, AccessibleState::Showing);
            },
            2);
        return overlay.has_value();
    };
    EXPECT_TRUE(waitFor(frozen, 15000)) << "the screen was not frozen for the rectangle";
    grab(QStringLiteral("an-05-frozen"));
    const QRect captured(inkBox.left() - 20, inkBox.top() - 20, 160, 110);
    drag(captured.topLeft(), captured.bottomRight(), 12);
    const QPoint placeAt(area.left() + area.width() / 2 + 40, area.bottom() - 180);
    const bool ended = waitFor([&] { return toolShown().has_value(); }, 30000);
    grab(QStringLiteral("an-05-captured"));
    ASSERT_TRUE(ended) << "the capture did not end";
    const AccessibleRef captureTool = *toolShown();
    grab(QStringLiteral("an-05-captured"));
    click(placeAt);
    QImage placed;
    EXPECT_TRUE(waitFor(
        [&] {
            placed = grab(QStringLiteral("an-06-placed"));
            return changed(made, placed, QRect(placeAt, QSize(150, 100))) > 3000;
        },
        15000))
        << "the captured picture is not on the page";
    // The capture tool put away with Escape once it has the keyboard; the
    // clocks, kept on top, may stand over it, so it is brought to the front
    // as from the task list.
    ASSERT_TRUE(bringToFront(QStringLiteral("Image capture"))) << "the capture tool could not be brought to the front";
    ASSERT_TRUE(keysTaken(QString(), &captureTool));
    key(XK_Escape);
    EXPECT_TRUE(waitFor(
        [&] { return !m_access.find(*m_program, QStringLiteral("dialog"), QStringLiteral("Image capture"), 2); }, 15000))
        << "Escape left the capture tool open";
    const QImage beforeLeaving = grab(QStringLiteral("an-07-before-leaving"));
    const QRect inkBefore = redBox(beforeLeaving, area);

    // Three more pages; Zoom In and Fit Page on the last; Ctrl+S, Close, Open.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(newPage());
    ASSERT_TRUE(pressAnywhere(QStringLiteral("Zoom In")));
    click(area.center());
    ASSERT_TRUE(pressAnywhere(QStringLiteral("Fit Page")));
    grab(QStringLiteral("an-08-page-seven"));
    ASSERT_TRUE(ctrlS(lesson));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Close the file")));
    ASSERT_TRUE(waitFor([&] { return pageShown().second != 7; }, 20000));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Open")));
    answerFileDialog(lesson, QStringLiteral("an-09-open"));
    ASSERT_TRUE(waitFor([&] { return pageShown().second == 7; }, 30000)) << "the lesson did not open";
    while (pageShown().first < 4 && !HasFailure()) {
        const int at = pageShown().first;
        ASSERT_TRUE(pressAnywhere(QStringLiteral("Next slide")));
        ASSERT_TRUE(waitFor([&] { return pageShown().first == at + 1; }, 10000));
    }
    area = slideArea();
    QImage reopened;
    QRect inkAfter;
    waitFor(
        [&] {
            reopened = grab(QStringLiteral("an-10-reopened"));
            return (inkAfter = redBox(reopened, area)).width() > 50;
        },
        15000);
    // The page shows as it did before it was left: the line where it was
    // drawn (within the canvas), over the same desktop.
    EXPECT_LE((inkAfter.topLeft() - inkBefore.topLeft()).manhattanLength(), 4)
        << "the line moved from " << inkBefore.x() << "," << inkBefore.y() << " to " << inkAfter.x() << ","
        << inkAfter.y();
    const QRect around = inkBefore.adjusted(-60, -60, 60, 60) & area;
    EXPECT_LT(changed(beforeLeaving, reopened, around), around.width() * around.height() / 50)
        << "the desktop around the line is not the one it was drawn on";
    EXPECT_GT(changed(made, reopened, QRect(placeAt, QSize(150, 100))), 3000) << "the captured picture is not shown";

    // In the files: the page keeps the picture of its first save and its
    // line's place; the captured picture is an item within the screen.
    const std::vector<PageRead> first = readLesson(firstSave), last = readLesson(lesson);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(last.size(), 7u);
    const PageRead &was = first[3], &is = last[3];
    ASSERT_FALSE(was.background.isNull());
    ASSERT_FALSE(is.background.isNull()) << "the page lost its picture";
    EXPECT_EQ(is.background, was.background) << "the page's picture was taken again";
    ASSERT_EQ(was.items.size(), 1);
    ASSERT_EQ(is.items.size(), 2) << "a line and the captured picture";
    EXPECT_EQ(is.items[0], was.items[0]) << "the line moved";
    EXPECT_EQ(is.items[1].first, QStringLiteral("KpImagePic"));
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(kScreen)).contains(is.items[1].second))
        << "the captured picture is off the page";
}

TEST_F(TeacherWork, AQuestionsTextStandsAboveItsOptionsInTheEditorAfterReopeningAndInThePdf) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    insertChoiceQuestion(
        QStringLiteral("Plants"), QStringLiteral("Which do plants need?"),
        {QStringLiteral("Light"), QStringLiteral("Sand"), QStringLiteral("Noise"), QStringLiteral("Plastic")}, 1, false,
        QStringLiteral("q-01"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QRect area = slideArea();
    click(QPoint(area.right() - 20, area.bottom() - 20));
    const QImage editor = grab(QStringLiteral("q-02-editor"));
    const QString lesson = m_root.file(QStringLiteral("lessons/question.tev"));
    ASSERT_TRUE(saveAs(lesson));

    // The saved parts: the text box of the question's text, then the four options, each below the one before.
    const std::vector<PageRead> pages = readLesson(lesson);
    ASSERT_FALSE(pages.empty());
    QList<QRectF> boxes;
    for (const auto& [type, box] : pages.back().items)
        if (type == u"KpTextBoard") boxes << box;
    ASSERT_GE(boxes.size(), 5) << "the question's text boxes";
    EXPECT_GT(boxes[0].height(), 60) << "the question's text did not wrap onto a second line";
    for (int i = 1; i < boxes.size(); ++i)
        EXPECT_GE(boxes[i].top(), boxes[i - 1].bottom()) << "part " << i << " lies over the one before";

    // The ink on the screen: the text's two lines and four options, six bands apart.
    // The canvas shows the whole page (the screen's size) scaled into its white rectangle.
    const QRect pdfColumn(int(boxes[0].left()) - 10, int(boxes[0].top()) - 5, 460,
                          int(boxes.back().bottom() - boxes[0].top()) + 20);
    const QRect page = pageIn(editor, area);
    const double scale = double(page.width()) / kScreen.width();
    const QRect editorColumn(page.left() + int(pdfColumn.left() * scale), page.top() + int(pdfColumn.top() * scale),
                             int(pdfColumn.width() * scale), int(pdfColumn.height() * scale));
    const int editorBands = int(inkBands(editor, editorColumn).size());
    EXPECT_GE(editorBands, 6) << "the question's lines run into each other on the screen";

    // Opened again, the same; exported to PDF, read back by poppler, the same bands.
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Close the file")));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Open")));
    answerFileDialog(lesson, QStringLiteral("q-03-open"));
    QImage again;
    EXPECT_TRUE(waitFor(
        [&] {
            again = grab(QStringLiteral("q-04-reopened"));
            return difference(pageOf(editor), pageOf(again)) < 0.01;
        },
        20000))
        << "the question does not look as it was saved";
    const QString pdf = m_root.file(QStringLiteral("out/question.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    ASSERT_TRUE(exportAs(QStringLiteral("Export PDF file"), pdf));
    QString why;
    ASSERT_TRUE(waitFor([&] { return !popplerPages(pdf, 72, &why).isEmpty(); }, 30000)) << why.toStdString();
    const QImage printed = popplerPages(pdf, 72, &why).last();
    m_shots.emplace_back(QStringLiteral("q-05-pdf"), printed);
    EXPECT_EQ(int(inkBands(printed, pdfColumn).size()), editorBands) << "the PDF's question differs from the editor's";
}

TEST_F(TeacherWork, PictureExportsShowASelectedMathsFigureWithoutItsHandles) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Math")));
    const AccessibleRef bar = shown(QStringLiteral("tool bar"), QStringLiteral("Math"));
    ASSERT_FALSE(bar.service.isEmpty());
    // The bar moves the page down: the page once it has settled.
    QRect area, page;
    ASSERT_TRUE(waitFor(
        [&] {
            const QRect was = page;
            area = slideArea();
            page = pageIn(grab(QStringLiteral("mx-01-math-bar")), area);
            return page.width() > 400 && page == was;
        },
        20000));
    const QImage empty = grab(QStringLiteral("mx-01-empty"));
    const std::optional<AccessibleRef> triangle =
        m_access.find(bar, QStringLiteral("push button"), QStringLiteral("Arbitrary triangle"), 3);
    ASSERT_TRUE(triangle) << m_access.dump(bar, 1).toStdString();
    click(m_access.extents(*triangle).center());
    drag(QPoint(page.left() + page.width() / 4, page.top() + page.height() / 4),
         QPoint(page.left() + page.width() / 2, page.top() + page.height() / 2));
    // Chosen with the selection tool on one of its lines: its corners carry green squares.
    QRect lines;
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage drawn = grab(QStringLiteral("mx-02-drawn"));
            lines = QRect();
            for (int y = page.top(); y <= page.bottom(); ++y)
                for (int x = page.left(); x <= page.right(); ++x)
                    if (qGray(drawn.pixel(x, y)) < 100 && changed(empty, drawn, QRect(x, y, 1, 1)))
                        lines |= QRect(x, y, 1, 1);
            return lines.width() > 60;
        },
        10000))
        << "the figure is not on the page";
    ASSERT_TRUE(press(QStringLiteral("Select")));
    QImage chosen;
    bool handles = false;
    for (const QPoint at :
         {QPoint(lines.center().x(), lines.bottom()), QPoint(lines.left(), lines.center().y()), lines.center()}) {
        click(at);
        if ((handles = waitFor(
                 [&] { return handleGreen((chosen = grab(QStringLiteral("mx-03-chosen"))).copy(area)) > 100; }, 4000)))
            break;
    }
    ASSERT_TRUE(handles) << "the figure shows no handles when chosen";
    const int figureInk = darkIn(chosen, lines.adjusted(-3, -3, 3, 3));
    ASSERT_GT(figureInk, 200);

    // Each export made while it is chosen; what is read back shows the figure
    // and no green square.
    const QString out = m_root.file(QStringLiteral("out"));
    const QString home = m_root.file(QStringLiteral("office-home"));
    QDir().mkpath(out);
    QDir().mkpath(home);
    const auto expectClean = [&](const QString& what, const QImage& picture) {
        ASSERT_FALSE(picture.isNull()) << what.toStdString();
        m_shots.emplace_back(QStringLiteral("mx-read-") + what, picture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(handleGreen(picture.convertToFormat(QImage::Format_RGB32)), 0)
            << what.toStdString() << " carries the handles";
        EXPECT_GT(darkIn(picture.convertToFormat(QImage::Format_RGB32)), 100)
            << what.toStdString() << " lacks the figure";
    };
    ASSERT_TRUE(exportAs(QStringLiteral("Export Image file"), QDir(out).filePath(QStringLiteral("page.png"))));
    waitFor([&] { return !QImage(QDir(out).filePath(QStringLiteral("page.png"))).isNull(); }, 10000);
    expectClean(QStringLiteral("png"), QImage(QDir(out).filePath(QStringLiteral("page.png"))));
    // The frame shows the figure as before, its page picture the same lines.
    {
        // The page picture is the whole page (the screen's size); the canvas shows it scaled.
        const QImage exported =
            QImage(QDir(out).filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
        const double scale = double(exported.width()) / page.width();
        const QRect there(int((lines.left() - page.left()) * scale), int((lines.top() - page.top()) * scale),
                          int(lines.width() * scale), int(lines.height() * scale));
        EXPECT_GT(darkIn(exported, there.adjusted(-6, -6, 6, 6)), figureInk / 2)
            << "the exported page's figure is not where the screen shows it";
        EXPECT_LT(darkIn(exported) - darkIn(exported, there.adjusted(-6, -6, 6, 6)), 50)
            << "the exported page holds more than the figure";
    }
    const struct {
        const char* entry;
        const char* file;
    } office[] = {
        {"Export PPT files", "lesson.pptx"}, {"Export DOC file", "lesson.docx"}, {"Export EXCEL file", "lesson.xlsx"}};
    for (const auto& kind : office) {
        SCOPED_TRACE(kind.entry);
        const QString path = QDir(out).filePath(QString::fromLatin1(kind.file));
        ASSERT_TRUE(exportAs(QString::fromLatin1(kind.entry), path));
        QString why;
        QString pdf;
        ASSERT_TRUE(waitFor(
            [&] {
                return !(pdf = libreOffice(path, QStringLiteral("pdf"), QDir(out).filePath(QStringLiteral("lo")), home,
                                           &why))
                            .isEmpty();
            },
            90000))
            << "LibreOffice did not read " << kind.file << ": " << why.toStdString();
        const QList<QImage> pages = popplerPages(pdf, 60, &why);
        ASSERT_FALSE(pages.isEmpty()) << why.toStdString();
        expectClean(QString::fromLatin1(kind.file), pages.first());
    }
    const QString html = QDir(out).filePath(QStringLiteral("lesson.htm"));
    ASSERT_TRUE(exportAs(QStringLiteral("Export HTML file"), html));
    const QDir pictures(QDir(out).filePath(QStringLiteral("lesson.files")));
    ASSERT_TRUE(waitFor([&] { return !pictures.entryList(QDir::Files).isEmpty(); }, 20000));
    expectClean(QStringLiteral("html"), QImage(pictures.filePath(pictures.entryList(QDir::Files).first())));
    // The PDF made now has none either.
    const QString pdf = QDir(out).filePath(QStringLiteral("lesson.pdf"));
    ASSERT_TRUE(exportAs(QStringLiteral("Export PDF file"), pdf));
    QString why;
    QList<QImage> printed;
    ASSERT_TRUE(waitFor([&] { return !(printed = popplerPages(pdf, 60, &why)).isEmpty(); }, 30000))
        << why.toStdString();
    expectClean(QStringLiteral("pdf"), printed.first());
}

namespace {

// A deck as LibreOffice keeps it: a title of two words lines and a body, both in Arial.
QByteArray arialDeck() {
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:font-face-decls><style:font-face style:name="Arial" svg:font-family="Arial" style:font-family-generic="swiss"/></office:font-face-decls>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="25.4cm" fo:page-height="19.05cm" style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"/>
<style:style style:name="T1" style:family="text"><style:text-properties style:font-name="Arial" fo:font-family="Arial" fo:font-size="36pt" fo:color="#000000"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties style:font-name="Arial" fo:font-family="Arial" fo:font-size="24pt" fo:color="#000000"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>
<draw:page draw:name="one" draw:master-page-name="Default" draw:style-name="dp1">
<draw:frame draw:name="Title" svg:x="1.5cm" svg:y="1.2cm" svg:width="22cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Where the water goes</text:span></text:p><text:p><text:span text:style-name="T1">when it rains</text:span></text:p></draw:text-box></draw:frame>
<draw:frame draw:name="Body" svg:x="1.5cm" svg:y="5.2cm" svg:width="22cm" svg:height="8cm"><draw:text-box><text:p><text:span text:style-name="T2">Rain falls on the hills and runs down to the river.</text:span></text:p><text:p><text:span text:style-name="T2">The river carries it to the sea.</text:span></text:p></draw:text-box></draw:frame>
</draw:page>
</office:presentation></office:body></office:document>
)");
}

} // namespace

TEST_F(TeacherWork, ADeckInArialComesInWithItsTypefaceAndItsLinesInTheirBoxes) {
    const QString sources = m_root.file(QStringLiteral("sources"));
    const QString home = m_root.file(QStringLiteral("office-home"));
    QDir().mkpath(sources);
    QDir().mkpath(home);
    const QString flat = QDir(sources).filePath(QStringLiteral("water.fodp"));
    {
        QFile f(flat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arialDeck());
    }
    QString why;
    const QString deck = libreOffice(flat, QStringLiteral("pptx"), sources, home, &why);
    ASSERT_FALSE(deck.isEmpty()) << "LibreOffice wrote no deck: " << why.toStdString();
    // The deck as LibreOffice itself draws it.
    const QString reference =
        libreOffice(deck, QStringLiteral("pdf"), QDir(sources).filePath(QStringLiteral("reference")), home, &why);
    ASSERT_FALSE(reference.isEmpty()) << why.toStdString();

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    ASSERT_EQ(pageShown().second, 1);
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Import external file...")));
    answerFileDialog(deck, QStringLiteral("deck-01-import"));
    ASSERT_TRUE(waitFor([&] { return pageShown().second == 2; }, 90000))
        << "the deck's slide did not come after the lesson's first page";
    EXPECT_EQ(pageShown().first, 2) << "the deck's slide is not the page shown";
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QRect area = slideArea();
    click(QPoint(area.right() - 10, area.bottom() - 10));
    const QImage shot = grab(QStringLiteral("deck-02-imported"));
    const QString lesson = m_root.file(QStringLiteral("lessons/water.tev"));
    ASSERT_TRUE(saveAs(lesson));

    // The text boxes keep the deck's typeface; their lines stand apart.
    const QString xml = savedXml(lesson);
    EXPECT_TRUE(xml.contains(QStringLiteral("Arial"))) << "the imported text lost its typeface";
    EXPECT_FALSE(xml.contains(QStringLiteral("DejaVu"))) << "the imported text took the default typeface";
    const std::vector<PageRead> pages = readLesson(lesson);
    ASSERT_EQ(pages.size(), 2u) << "the lesson's page and the deck's slide";
    QList<QRectF> texts;
    for (const auto& [type, box] : pages[1].items)
        if (type == u"KpTextBoard") texts << box;
    ASSERT_EQ(texts.size(), 2);
    EXPECT_LE(texts[0].bottom(), texts[1].top() + 1) << "the title runs into the body";

    // The lines as the frame shows them and as LibreOffice draws the deck,
    // at the same scale: as many lines, of the same heights.
    const QList<QImage> drawn = popplerPages(reference, 96, &why);
    ASSERT_FALSE(drawn.isEmpty()) << why.toStdString();
    m_shots.emplace_back(QStringLiteral("deck-03-libreoffice"), drawn.first());
    // The canvas shows the whole page scaled into its white rectangle.
    const QRect page = pageIn(shot, area);
    const double scale = double(page.width()) / kScreen.width();
    const auto onScreen = [&](const QRectF& box) {
        return QRect(page.left() + int(box.left() * scale), page.top() + int(box.top() * scale),
                     int(box.width() * scale) + 1, int(box.height() * scale) + 1);
    };
    const auto bands = [](const QList<QPair<int, int>>& b) {
        QString s;
        for (const auto& [top, bottom] : b)
            s += QStringLiteral("%1-%2 ").arg(top).arg(bottom);
        return s.toStdString();
    };
    const QList<QPair<int, int>> titleLines = inkBands(shot, onScreen(texts[0])),
                                 bodyLines = inkBands(shot, onScreen(texts[1]));
    EXPECT_EQ(titleLines.size(), 2) << "the title's lines on the screen: " << bands(titleLines);
    EXPECT_EQ(bodyLines.size(), 2) << "the body's lines on the screen: " << bands(bodyLines);
    // LibreOffice's page at 96 dots per inch: the deck's boxes in centimetres;
    // its letters are black on the frames' blue.
    const auto onReference = [](double x, double y, double w, double h) {
        const double px = 96 / 2.54;
        return QRect(int(x * px), int(y * px), int(w * px), int(h * px));
    };
    const QList<QPair<int, int>> titleThere = inkBands(drawn.first(), onReference(1.5, 1.2, 22, 3), 60),
                                 bodyThere = inkBands(drawn.first(), onReference(1.5, 5.2, 22, 8), 60);
    EXPECT_EQ(titleThere.size(), titleLines.size()) << bands(titleThere);
    EXPECT_EQ(bodyThere.size(), bodyLines.size()) << bands(bodyThere);
    // Each line as tall and its first letters' start as far down its box as LibreOffice draws them.
    const double f = texts[0].width() / (22 / 2.54 * 96) * scale;
    const int titleTop = onScreen(texts[0]).top(), titleTopThere = onReference(1.5, 1.2, 22, 3).top();
    for (int i = 0; i < std::min(titleLines.size(), titleThere.size()); ++i) {
        const int here = titleLines[i].second - titleLines[i].first, there = titleThere[i].second - titleThere[i].first;
        EXPECT_NEAR(here, there * f, 3) << "title line " << i << " is drawn at another size";
        EXPECT_NEAR(titleLines[i].first - titleTop, (titleThere[i].first - titleTopThere) * f, 6)
            << "title line " << i << " stands elsewhere";
        const int wide = inkWidth(shot, onScreen(texts[0]), titleLines[i].first, titleLines[i].second),
                  wideThere = inkWidth(drawn.first(), onReference(1.5, 1.2, 22, 3), titleThere[i].first,
                                       titleThere[i].second, 60);
        EXPECT_NEAR(wide, wideThere * f, wideThere * f * 0.04 + 3) << "title line " << i << " runs to another width";
    }
}
