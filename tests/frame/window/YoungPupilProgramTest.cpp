// The young-pupil edition as a child meets it in the running program
// (Marmalo --mode 8 under a window manager, driven through XTest and looked
// at on the screen): the frame covers the screen without menu bar, the
// Window panel's buttons stand on the screen's edges and the recycle bin near
// the bottom-right corner; the palette's colour draws a stroke in that
// colour; the material panel opens; the desktop state and back through the
// Window panel's button; a second start hands over to the running frame;
// Exit ends the program. Without the Window panel's button file the program
// does not come up. Exit with a changed page asks whether to save; a cancel
// keeps the program and the page. The display's stacking keeps a window above others.
// Saving a heavy lesson shows a progress window whose bar moves and whose
// Cancel (or Escape) stops the save.
#include "frame/window/KpPreschoolEducationFrame.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/ui/KpWindowStacking.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kptest;
using kp::frame::CPreschoolEducationFrame;

namespace {

const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

QString shippedPanelData(const QString& movie) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/") + movie;
}

// The panels' buttons where the program lays them out: the same panels made
// here from the shipped files at the program's places.
class PanelLayout {
public:
    explicit PanelLayout(QSize screen) : m_screen(screen) {
        kp::flash::RegisterWindowPanel();
        kp::flash::RegisterPalettePanel();
        m_window.reset(qobject_cast<kp::flash::CKpWindowPanel*>(kp::flash::KpMovieHost::Open(shippedPanelData(u"Window.swf"_qs))));
        // Laid out as shown, but not on the screen.
        if (m_window) {
            m_window->setAttribute(Qt::WA_DontShowOnScreen);
            m_window->setGeometry(QRect(QPoint(), screen));
            m_window->show();
            m_window->CallFunction(kp::flash::FormatInvoke(
                u"onInteractive"_qs, CPreschoolEducationFrame::interactiveArgument(u"/d/"_qs, u"/i/"_qs, screen.width())));
        }
        m_palette.reset(qobject_cast<kp::flash::CKpPalettePanel*>(kp::flash::KpMovieHost::Open(shippedPanelData(u"Palette.swf"_qs))));
        if (m_palette) {
            m_palette->setAttribute(Qt::WA_DontShowOnScreen);
            m_palette->setGeometry(CPreschoolEducationFrame::palettePanelRect(screen));
            m_palette->show();
        }
    }
    bool ok() const { return m_window && m_palette; }
    QPoint button(const QString& command) const {
        const int i = m_window->ButtonOf(command);
        return i >= 0 ? m_window->controls()[i].rect.center() : QPoint(-1, -1);
    }
    QRect buttonRect(const QString& command) const {
        const int i = m_window->ButtonOf(command);
        return i >= 0 ? m_window->controls()[i].rect : QRect();
    }
    // The palette's colour of that value on the screen.
    QPoint colour(QRgb rgb) const {
        for (int i = 0; i < m_palette->colours().size(); ++i)
            if ((m_palette->colours()[i].rgb() & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return CPreschoolEducationFrame::palettePanelRect(m_screen).topLeft() + m_palette->colourRect(i).center();
        return QPoint(-1, -1);
    }

private:
    QSize m_screen;
    std::unique_ptr<kp::flash::CKpWindowPanel> m_window;
    std::unique_ptr<kp::flash::CKpPalettePanel> m_palette;
};

class YoungPupilProgram : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        QString why;
        if (!m_screen.ready(&why)) GTEST_SKIP() << why.toStdString();
        if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "runs under a window manager (openbox)";
    }
    // A blue stroke across the band of the page (the palette's blue picked first).
    void drawBlueStroke(const PanelLayout& layout, QSize size, QRect* band, QPoint* from, QPoint* to) {
        const QRgb blue = qRgb(0, 0, 255);
        m_screen.click(layout.button(u"ID_PALETTE"_qs));
        ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), CPreschoolEducationFrame::palettePanelRect(size), blue, 10) > 200; }, 5000));
        m_screen.click(layout.colour(blue));
        *band = QRect(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 3);
        *from = band->topLeft() + QPoint(20, 60);
        *to = band->topRight() + QPoint(-120, 60);
        m_screen.drag(*from, *to);
    }
    // Exit asks about the changed page; "No" ends the program.
    void exitWithoutSaving(const PanelLayout& layout, RunningProgram& run) {
        m_screen.click(layout.button(u"ID_SYSTEM_EXIT"_qs));
        pause(1500);
        m_screen.key('N');
        EXPECT_EQ(run.waitForExit(20000), 0);
    }
    ProgramOnScreen m_screen;
};

} // namespace

TEST_F(YoungPupilProgram, ComesUpFullScreenDrawsGoesToTheDesktopAndBackAndHandsOver) {
    const QImage before = screenShot();
    const QSize size = before.size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";

    RunningProgram run;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    // ProgramOnScreen drives the same program.
    ASSERT_TRUE(turnUntil([] { return areasOf(screenShot(), kWhite, 40000, 2).size() > 0; }, 20000));
    pause(800);
    const QImage started = screenShot();
    keepShot(started, "young-1-started");
    // The page covers the screen from its top edge: no caption, no menu bar, no toolbar.
    EXPECT_GT(pixelsNear(started, QRect(100, 8, size.width() - 200, 52), kWhite, 4), (size.width() - 200) * 52 * 95 / 100)
        << "the top of the screen is not the page";
    const QList<QRect> page = areasOf(started, kWhite, 40000, 2);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_GT(page.first().width(), size.width() * 9 / 10);
    EXPECT_GT(page.first().height(), size.height() * 9 / 10);
    // The Window panel's buttons on the edges, the recycle bin near the bottom-right corner.
    for (const char16_t* name : {u"IDR_PRESCHOOLEDU_FILE", u"ID_PEN_TUBE", u"ID_UISTATE_DESKTOP_RETURN"}) {
        const QRect b = layout.buttonRect(QString::fromUtf16(name));
        ASSERT_TRUE(b.isValid());
        EXPECT_GT(b.width() * 4 - pixelsNear(started, QRect(b.left(), b.top(), b.width(), 2), kWhite, 30), 0)
            << "no button edge at " << QString::fromUtf16(name).toStdString();
    }
    const QRect bin(CPreschoolEducationFrame::recycleBinPoint(size), QSize(64, 64));
    EXPECT_GT(bin.width() * bin.height() - pixelsNear(started, bin, kWhite, 30), 400) << "no recycle bin";

    // Colours > blue, then a stroke on the page: blue ink.
    m_screen.click(layout.button(u"ID_PALETTE"_qs));
    const QRect paletteRect = CPreschoolEducationFrame::palettePanelRect(size);
    const QRgb blue = qRgb(0, 0, 255);
    const bool paletteShown = turnUntil([&] { return pixelsNear(screenShot(), paletteRect, blue, 10) > 200; }, 5000);
    keepShot(screenShot(), "young-2-palette");
    ASSERT_TRUE(paletteShown) << "the palette did not come";
    m_screen.click(layout.colour(blue));
    const QRect strokeArea(size.width() / 3, size.height() / 5, size.width() / 3, 80);
    m_screen.drag(strokeArea.topLeft() + QPoint(0, 40), strokeArea.topRight() + QPoint(0, 40));
    const QImage drawn = screenShot();
    keepShot(drawn, "young-3-stroke");
    EXPECT_GT(pixelsNear(drawn, strokeArea, blue, 40), strokeArea.width()) << "no blue stroke on the page";

    // Changes: the material panel beside the button, in the left half.
    m_screen.click(layout.button(u"IDR_SLIDES_EFFECTS"_qs));
    pause(600);
    const QRect material = CPreschoolEducationFrame::materialPanelRect(layout.button(u"IDR_SLIDES_EFFECTS"_qs), size);
    const QImage withMaterial = screenShot();
    keepShot(withMaterial, "young-4-material");
    EXPECT_LT(pixelsNear(withMaterial, material, kWhite, 4), material.width() * material.height() * 9 / 10)
        << "the material panel did not open";
    m_screen.click(layout.button(u"IDR_SLIDES_EFFECTS"_qs));

    // Lesson: the frame goes, the Window panel stays over the (black) desktop.
    m_screen.click(layout.button(u"ID_UISTATE_DESKTOP_RETURN"_qs));
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), strokeArea, kBlack, 10) > strokeArea.width() * strokeArea.height() / 2; }, 8000))
        << "the frame did not leave the screen";
    pause(600);
    const QImage desktop = screenShot();
    keepShot(desktop, "young-5-desktop");
    const QRect lesson = layout.buttonRect(u"ID_UISTATE_DESKTOP_RETURN"_qs);
    EXPECT_LT(pixelsNear(desktop, lesson.adjusted(4, 4, -4, -4), kBlack, 10), lesson.width() * lesson.height() / 3)
        << "the Window panel's button is not over the desktop";
    EXPECT_LT(pixelsNear(desktop, bin, kWhite, 30) + pixelsNear(desktop, bin, qRgb(40, 160, 110), 60), 100)
        << "the recycle bin stays with the frame";
    // And back through the same button, with the stroke still there.
    m_screen.click(layout.button(u"ID_UISTATE_DESKTOP_RETURN"_qs));
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), strokeArea, blue, 40) > strokeArea.width(); }, 8000))
        << "the frame did not come back";
    keepShot(screenShot(), "young-6-back");

    // File: its popup opens at the pointer; torn off, it floats as a window of its own.
    const QPoint file = layout.button(u"IDR_PRESCHOOLEDU_FILE"_qs);
    m_screen.click(file);
    pause(500);
    const QImage popup = screenShot();
    keepShot(popup, "young-7-file-popup");
    const QRect below(file, QSize(120, 100));
    EXPECT_LT(pixelsNear(popup, below, kWhite, 4), below.width() * below.height() * 9 / 10) << "no popup at the pointer";
    m_screen.click(file + QPoint(40, 4)); // the popup's tear-off line
    const bool floating = turnUntil([] { return windowTitled(u"File"_qs).has_value(); }, 5000);
    keepShot(screenShot(), "young-8-torn-off");
    EXPECT_TRUE(floating) << "the torn-off popup does not float";
    if (floating) {
        m_screen.focus(u"File"_qs);
        m_screen.key(0x1B); // Escape
        EXPECT_TRUE(turnUntil([] { return !windowTitled(u"File"_qs).has_value(); }, 5000)) << "Escape leaves it open";
    }

    // A second start hands over to the running frame and ends.
    QProcess second;
    second.setProcessEnvironment(run.process.processEnvironment());
    second.start(QStringLiteral(KP_MARMALO), {u"--mode"_qs, u"8"_qs});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << QString::fromLocal8Bit(second.readAll()).toStdString();
    EXPECT_EQ(run.process.state(), QProcess::Running);

    // Exit first asks whether to save the drawn page: the question stands in
    // the middle of the screen; Escape keeps the program and the page.
    const QRect middle(size.width() / 2 - 100, size.height() / 2 - 70, 200, 60);
    const auto questionShown = [&] { return pixelsNear(screenShot(), middle, kWhite, 4) < middle.width() * middle.height() / 2; };
    m_screen.click(layout.button(u"ID_SYSTEM_EXIT"_qs));
    const bool asked = turnUntil(questionShown, 10000);
    keepShot(screenShot(), "young-9-save-question");
    ASSERT_TRUE(asked) << "Exit with a changed page did not ask whether to save";
    m_screen.key(0x1B); // Escape: cancel
    ASSERT_TRUE(turnUntil([&] { return !questionShown(); }, 8000)) << "Escape leaves the question open";
    EXPECT_EQ(run.process.state(), QProcess::Running) << "a cancelled question ended the program";
    EXPECT_GT(pixelsNear(screenShot(), strokeArea, blue, 40), strokeArea.width()) << "the page lost its stroke";
    // Exit again, "No": the program ends without saving.
    m_screen.click(layout.button(u"ID_SYSTEM_EXIT"_qs));
    ASSERT_TRUE(turnUntil(questionShown, 10000)) << "the second Exit did not ask";
    m_screen.key('N');
    EXPECT_EQ(run.waitForExit(20000), 0);
}

// The Tools popup from the Window panel: its shapes open as a submenu and,
// torn off, float as a bar of their own, 400 pixels wide under the caption
// "Shapes"; Escape closes the bar and Exit without changes ends the program.
TEST_F(YoungPupilProgram, TheToolsPopupsShapesTearOffAndFloat) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    RunningProgram run;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    ASSERT_TRUE(turnUntil([] { return areasOf(screenShot(), kWhite, 40000, 2).size() > 0; }, 20000));
    pause(800);
    const QPoint tools = layout.button(u"IDR_PRESCHOOLEDU_SUB_TOOLS"_qs);
    ASSERT_GE(tools.x(), 0);
    m_screen.click(tools);
    pause(500);
    const QImage popup = screenShot();
    keepShot(popup, "young-10-tools-popup");
    // Up from the top to the last entry, the shapes; Right opens them with their first shape marked.
    m_screen.key(0x26);
    m_screen.key(0x27);
    pause(400);
    const QImage opened = screenShot();
    keepShot(opened, "young-11-shapes");
    // The marked rows: the shapes' entry in the tools and the first shape, further right.
    const QRgb marked = qRgb(48, 140, 198);
    QList<QRect> rows = areasOf(opened, marked, 200, 30);
    ASSERT_GE(rows.size(), 2) << "no marked rows in the popup and its submenu";
    std::sort(rows.begin(), rows.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    const QRect first = rows.last();
    EXPECT_GT(first.left(), rows.first().left() + 40) << "the shapes did not open beside the tools";
    // The tear-off line lies just above the first entry.
    m_screen.click(QPoint(first.center().x(), first.top() - 4));
    const bool floating = turnUntil([] { return windowTitled(u"Shapes"_qs).has_value(); }, 5000);
    pause(300);
    keepShot(screenShot(), "young-12-shapes-torn-off");
    ASSERT_TRUE(floating) << "the torn-off shapes do not float";
    EXPECT_GE(windowTitled(u"Shapes"_qs)->width(), 400);
    m_screen.focus(u"Shapes"_qs);
    m_screen.key(0x1B); // Escape
    EXPECT_TRUE(turnUntil([] { return !windowTitled(u"Shapes"_qs).has_value(); }, 5000)) << "Escape leaves the shapes open";
    m_screen.click(layout.button(u"ID_SYSTEM_EXIT"_qs));
    EXPECT_EQ(run.waitForExit(20000), 0);
}

// The item menu as a child meets it: a blue stroke, Select, a right click on
// the stroke opens the item menu at the pointer; Cloning makes a second
// stroke beside it and Ctrl+Z takes it back.
TEST_F(YoungPupilProgram, TheItemMenuOnAStrokeClonesItAndCtrlZTakesTheCloneBack) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    RunningProgram run;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    ASSERT_TRUE(turnUntil([] { return areasOf(screenShot(), kWhite, 40000, 2).size() > 0; }, 20000));
    pause(800);
    const QRgb blue = qRgb(0, 0, 255);
    QRect band;
    QPoint from, to;
    ASSERT_NO_FATAL_FAILURE(drawBlueStroke(layout, size, &band, &from, &to));
    pause(300);
    const int one = pixelsNear(screenShot(), band, blue, 40);
    ASSERT_GT(one, band.width() / 3) << "no blue stroke on the page";
    m_screen.click(layout.button(u"ID_ITEM_SELECT"_qs));
    const QPoint on = (from + to) / 2;
    const QRect menuArea(on + QPoint(2, 2), QSize(160, 200));
    const QImage plain = screenShot();
    const auto changed = [&](const QImage& now) {
        int n = 0;
        for (int y = menuArea.top(); y <= menuArea.bottom(); ++y)
            for (int x = menuArea.left(); x <= menuArea.right(); ++x) n += now.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    m_screen.click(on, kp::input::Button::Right);
    // The menu's frame and its entries' texts.
    const bool menuShown = turnUntil([&] { return changed(screenShot()) > 1500; }, 5000);
    keepShot(screenShot(), "young-13-item-menu");
    ASSERT_TRUE(menuShown) << "no item menu at the pointer";
    // Cut, Copy, Paste, Delete, (Save as is greyed for a stroke), Group, Lock, Visibility, Drag cloning, Cloning.
    for (int i = 0; i < 9; ++i) m_screen.key(0x28);
    keepShot(screenShot(), "young-14-item-menu-cloning");
    m_screen.key(0x0D);
    const bool cloned = turnUntil([&] { return pixelsNear(screenShot(), band, blue, 40) > one * 17 / 10; }, 5000);
    keepShot(screenShot(), "young-15-cloned");
    ASSERT_TRUE(cloned) << "Cloning made no second stroke";
    m_screen.key('Z', true);
    const bool undone = turnUntil([&] { return pixelsNear(screenShot(), band, blue, 40) < one * 13 / 10; }, 5000);
    keepShot(screenShot(), "young-16-clone-undone");
    EXPECT_TRUE(undone) << "Ctrl+Z left the clone";
    exitWithoutSaving(layout, run);
}

// A stroke selected with Select and dragged onto the recycle bin goes from
// the page; Ctrl+Z brings it back where it was drawn.
TEST_F(YoungPupilProgram, AStrokeDraggedOntoTheRecycleBinGoesAndCtrlZBringsItBack) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    pause(800);
    const QRgb blue = qRgb(0, 0, 255);
    QRect band;
    QPoint from, to;
    ASSERT_NO_FATAL_FAILURE(drawBlueStroke(layout, size, &band, &from, &to));
    const auto strokePixels = [&] { return pixelsNear(screenShot(), band, blue, 40); };
    ASSERT_TRUE(turnUntil([&] { return strokePixels() > band.width() / 3; }, 5000)) << "no blue stroke on the page";
    const int drawn = strokePixels();
    keepShot(screenShot(), "young-21-stroke-to-bin");
    m_screen.click(layout.button(u"ID_ITEM_SELECT"_qs));
    const QPoint on = (from + to) / 2;
    m_screen.click(on); // selected
    const QRect bin(CPreschoolEducationFrame::recycleBinPoint(size), QSize(64, 64));
    m_screen.drag(on, bin.center(), [&] { keepShot(screenShot(), "young-22-stroke-over-bin"); });
    const bool gone = turnUntil([&] { return strokePixels() < drawn / 10; }, 5000);
    keepShot(screenShot(), "young-23-stroke-binned");
    ASSERT_TRUE(gone) << "the stroke dropped on the bin stayed on the page";
    // Nothing of it was left over the bin either.
    EXPECT_LT(pixelsNear(screenShot(), bin.adjusted(-60, -60, 60, 60), blue, 40), drawn / 10);
    m_screen.key('Z', true);
    const bool back = turnUntil([&] { return strokePixels() > drawn * 8 / 10; }, 5000);
    keepShot(screenShot(), "young-24-stroke-back");
    EXPECT_TRUE(back) << "Ctrl+Z did not bring the stroke back where it was";
    exitWithoutSaving(layout, run);
}

// The Resources button's popup opens the resource and the puzzle library
// along the bottom of the screen; each takes the keyboard as it comes, so
// Escape puts it away without a click on it first.
TEST_F(YoungPupilProgram, TheLibrariesFromTheResourcesPopupGoWithEscape) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    pause(800);
    // Along the bottom, between the Window panel's bottom buttons and the screen's edge.
    const QRect strip(100, size.height() - 64 - 200, size.width() - 200, 190);
    const struct {
        const char* name;
        int downs; // the entry in the popup: Insert Picture, the resource library, the puzzle library
    } libraries[] = {{"resource library", 2}, {"puzzle library", 3}};
    int shot = 25;
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.name);
        const QImage plain = screenShot();
        const auto changed = [&](const QImage& now) {
            int n = 0;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x) n += now.pixel(x, y) != plain.pixel(x, y);
            return n;
        };
        m_screen.click(layout.button(u"IDR_PRESCHOOLEDU_RESOURCE"_qs));
        pause(500);
        for (int i = 0; i < library.downs; ++i) m_screen.key(0x28);
        keepShot(screenShot(), QStringLiteral("young-%1-resources-popup").arg(shot++));
        m_screen.key(0x0D);
        const bool shown = turnUntil([&] { return changed(screenShot()) > strip.width() * 20; }, 8000);
        keepShot(screenShot(), QStringLiteral("young-%1-library-shown").arg(shot++));
        ASSERT_TRUE(shown) << "no library along the bottom";
        pause(400);
        m_screen.key(0x1B); // Escape, no click on the library first
        const bool gone = turnUntil([&] { return changed(screenShot()) < strip.width() * 2; }, 5000);
        keepShot(screenShot(), QStringLiteral("young-%1-library-escaped").arg(shot++));
        EXPECT_TRUE(gone) << "Escape did not put the library away";
        if (!gone) m_screen.command(library.downs == 2 ? 37209 : 37211);
    }
    exitWithoutSaving(layout, run);
}

// With the text tool a tap on the page makes a text box; the pupil types,
// and the text bar stands under the box. Twice: the Window panel's Undo,
// pressed while the box is typed into, takes the box back and its bar with
// it; Select ends the typing and the bar goes, and Ctrl+Z then takes the box
// back (while typing Ctrl+Z takes back the typed letters).
TEST_F(YoungPupilProgram, ATypedTextBoxShowsTheTextBarUntilTheTypingEndsOrUndoTakesTheBoxBack) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    pause(800);
    const QImage plain = screenShot();
    const auto changed = [&](const QRect& area) {
        const QImage now = screenShot();
        int n = 0;
        const QRect r = area.intersected(now.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += now.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    int shot = 31;
    for (const bool select : {false, true}) {
        SCOPED_TRACE(select ? "Select, then Ctrl+Z" : "the Window panel's Undo");
        m_screen.command(37148); // the text tool
        const QPoint at(size.width() / 3, size.height() / 4);
        m_screen.click(at);
        pause(400);
        m_screen.type(u"Hello board"_qs);
        // The box where the pupil tapped, the bar under it.
        const QRect boxArea(at.x() - 20, at.y() - 20, 400, 80);
        const QRect barArea(at.x() - 40, at.y() + 30, 700, 120);
        ASSERT_TRUE(turnUntil([&] { return changed(boxArea) > 200; }, 5000)) << "no typed text box";
        const bool barShown = turnUntil([&] { return changed(barArea) > 3000; }, 5000);
        keepShot(screenShot(), QStringLiteral("young-%1-text-bar").arg(shot++));
        ASSERT_TRUE(barShown) << "no text bar under the typed box";
        if (select) {
            m_screen.click(layout.button(u"ID_ITEM_SELECT"_qs));
            const bool barGone = turnUntil([&] { return changed(barArea) < 200; }, 5000);
            keepShot(screenShot(), QStringLiteral("young-%1-text-selected").arg(shot++));
            EXPECT_TRUE(barGone) << "the text bar stayed after the typing ended";
            m_screen.key('Z', true);
        } else {
            m_screen.click(layout.button(u"ID_KP_EDIT_UNDO"_qs));
        }
        const bool gone = turnUntil([&] { return changed(boxArea) < 50 && changed(barArea) < 200; }, 5000);
        keepShot(screenShot(), QStringLiteral("young-%1-text-undone").arg(shot++));
        EXPECT_TRUE(gone) << "the undo left the box or its bar";
    }
    exitWithoutSaving(layout, run);
}

// A picture placed from Insert Picture, then its item menu's Show toolbar:
// the picture bar stands under it, and dragging the bar's transparency
// slider fades the picture on the page.
TEST_F(YoungPupilProgram, APicturesBarStandsUnderItAndItsSliderFadesThePicture) {
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    QTemporaryDir folder;
    QImage red(120, 80, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QString file = folder.filePath(u"red.png"_qs);
    ASSERT_TRUE(red.save(file));
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    pause(800);
    m_screen.command(37210, 1200); // Insert Picture: the file dialog
    m_screen.type(file);
    m_screen.key(0x0D);
    pause(800);
    const QRect band(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 3);
    m_screen.click(band.topLeft() + QPoint(40, 40));
    const QRgb pure = qRgb(255, 0, 0);
    const bool placed = turnUntil([&] { return !areasOf(screenShot(), pure, 400, 20).isEmpty(); }, 5000);
    keepShot(screenShot(), "young-17-picture");
    ASSERT_TRUE(placed) << "no picture on the page";
    const QRect picture = areasOf(screenShot(), pure, 400, 20).first();
    m_screen.click(layout.button(u"ID_ITEM_SELECT"_qs));
    const QImage plain = screenShot();
    m_screen.click(picture.center(), kp::input::Button::Right);
    pause(600);
    // From the menu's end: Change center of rotation, Shows the center, Show toolbar.
    for (int i = 0; i < 3; ++i) m_screen.key(0x26);
    keepShot(screenShot(), "young-18-picture-menu");
    m_screen.key(0x0D);
    const QRect under(picture.left() - 4, picture.bottom() + 10, 260, 60);
    const auto changed = [&](const QImage& now, const QRect& area) {
        int n = 0;
        const QRect r = area.intersected(now.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += now.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    const bool barShown = turnUntil([&] { return changed(screenShot(), under) > 600; }, 5000);
    const QImage withBar = screenShot();
    keepShot(withBar, "young-19-picture-bar");
    ASSERT_TRUE(barShown) << "no bar under the picture";
    // The slider is the bar's first control, at full opacity (its handle at the right end).
    const int sliderY = picture.bottom() + 25 + 16;
    const int before = pixelsNear(screenShot(), picture.adjusted(10, 10, -10, -10), pure, 20);
    m_screen.drag(QPoint(picture.left() + 78, sliderY), QPoint(picture.left() - 40, sliderY));
    const bool faded = turnUntil([&] { return pixelsNear(screenShot(), picture.adjusted(10, 10, -10, -10), pure, 20) < before / 2; }, 5000);
    keepShot(screenShot(), "young-20-picture-faded");
    EXPECT_TRUE(faded) << "the slider did not fade the picture";
    m_screen.click(layout.button(u"ID_SYSTEM_EXIT"_qs));
    pause(1500);
    m_screen.key('N');
    EXPECT_EQ(run.waitForExit(20000), 0);
}

namespace {

uint32_t crc32Of(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small red picture whose file carries `extra` bytes of noise in a
// private chunk that picture readers pass over: a lesson holding it takes
// seconds to write, whatever the machine.
bool writeHeavyPicture(const QString& path, qsizetype extra) {
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!red.save(&buffer, "PNG")) return false;
    QByteArray chunk("kaPs");
    chunk.resize(4 + extra);
    QRandomGenerator noise(172);
    noise.fillRange(reinterpret_cast<quint32*>(chunk.data() + 4), extra / 4);
    QByteArray framed;
    const auto be32 = [&framed](uint32_t v) {
        for (int shift : {24, 16, 8, 0}) framed.append(char((v >> shift) & 0xFF));
    };
    be32(uint32_t(extra));
    framed.append(chunk);
    be32(crc32Of(chunk));
    png.insert(png.size() - 12, framed); // before the closing IEND chunk
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(png) == png.size();
}

// Where a progress window of this size has its Cancel button, from the
// window's top left: the same window laid out here, off the screen.
QPoint cancelButtonIn(QSize window) {
    QProgressDialog local;
    local.setAttribute(Qt::WA_DontShowOnScreen);
    auto* cancel = new QPushButton(QProgressDialog::tr("Cancel"));
    local.setCancelButton(cancel);
    local.setRange(0, 0);
    local.show();
    local.resize(window);
    QCoreApplication::processEvents();
    return cancel->geometry().center();
}

// Puts the pointer at a point of the active window (xdotool places it by
// the window's own corner, which its reported geometry may not give under
// a window manager's frame).
bool pointIntoActiveWindow(QPoint at) {
    QProcess move;
    move.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("mousemove"), QStringLiteral("--window"),
                                           QStringLiteral("%1"), QString::number(at.x()), QString::number(at.y())});
    return move.waitForFinished(5000) && move.exitCode() == 0;
}

} // namespace

// A lesson being written: the progress window's bar moves while it is
// written, and its Cancel (a click on the button, then Escape for a second
// save) stops the save: no file at the chosen name and nothing left beside
// it, the program goes on with the lesson.
TEST_F(YoungPupilProgram, TheProgressWindowOfASaveMovesAndItsCancelStopsTheSave) {
    if (!hasXdotool()) GTEST_SKIP() << "types and finds windows with xdotool";
    const QSize size = screenShot().size();
    PanelLayout layout(size);
    ASSERT_TRUE(layout.ok()) << "the shipped panel files";
    QTemporaryDir folder;
    const QString file = folder.filePath(u"heavy.png"_qs);
    ASSERT_TRUE(writeHeavyPicture(file, qsizetype(160) << 20));
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {u"--mode"_qs, u"8"_qs})) << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    pause(800);
    m_screen.command(37210, 1200); // Insert Picture: the file dialog
    m_screen.type(file);
    m_screen.key(0x0D);
    pause(800);
    const QRect band(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 3);
    m_screen.click(band.topLeft() + QPoint(40, 40));
    const bool placed = turnUntil([&] { return !areasOf(screenShot(), qRgb(255, 0, 0), 400, 20).isEmpty(); }, 20000);
    ASSERT_TRUE(placed) << "no picture on the page";
    m_screen.click(layout.button(u"ID_ITEM_SELECT"_qs));
    const std::optional<QRect> frame = activeWindow();
    int shot = 41;
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "Cancel clicked" : "Escape");
        const QString target = folder.filePath(click ? u"clicked.tev"_qs : u"escaped.tev"_qs);
        m_screen.command(35355, 1200); // Save as: the file dialog
        std::optional<QRect> dialog;
        ASSERT_TRUE(turnUntil([&] {
            dialog = activeWindow();
            return dialog && dialog != frame;
        }, 10000)) << "no file dialog";
        m_screen.type(target);
        m_screen.key(0x0D);
        // The progress window: the next window with the keyboard, neither
        // the file dialog nor the frame.
        std::optional<QRect> busy;
        const bool up = turnUntil([&] {
            busy = activeWindow();
            return busy && busy != dialog && busy != frame && busy->width() < size.width() / 2;
        }, 10000);
        ASSERT_TRUE(up) << "no progress window";
        const QRect bar = busy->adjusted(8, 8, -8, -8);
        const QImage first = screenShot().copy(bar);
        EXPECT_TRUE(turnUntil([&] { return screenShot().copy(bar) != first; }, 3000)) << "the bar stands still";
        pause(300);
        keepShot(screenShot(), QStringLiteral("young-%1-save-progress").arg(shot++));
        EXPECT_EQ(activeWindow(), busy) << "the save ended before its Cancel";
        if (click) {
            // The pointer onto the window's Cancel, the click through XTest.
            ASSERT_TRUE(pointIntoActiveWindow(cancelButtonIn(busy->size())));
            m_screen.press(true);
            m_screen.press(false);
        }
        else m_screen.key(0x1B);
        const bool gone = turnUntil([&] {
            const std::optional<QRect> now = activeWindow();
            return !now || now->width() >= size.width() / 2;
        }, 20000);
        keepShot(screenShot(), QStringLiteral("young-%1-save-cancelled").arg(shot++));
        EXPECT_TRUE(gone) << "the progress window stayed";
        EXPECT_EQ(activeWindow(), frame) << "the frame has the keyboard again";
        EXPECT_FALSE(QFileInfo::exists(target)) << "a cancelled save writes no lesson";
        EXPECT_TRUE(QDir(folder.path()).entryList({u".*saving*"_qs}, QDir::Files | QDir::Hidden).isEmpty())
            << "a cancelled save leaves nothing beside the lesson";
    }
    EXPECT_FALSE(areasOf(screenShot(), qRgb(255, 0, 0), 400, 20).isEmpty()) << "the lesson is still there";
    exitWithoutSaving(layout, run);
}

TEST_F(YoungPupilProgram, WithoutTheWindowPanelsButtonFileTheProgramDoesNotComeUp) {
    RunningProgram run;
    const QString program = run.programCopy(QStringLiteral(KP_MARMALO), {u"Image"_qs});
    // The picture folder as built, but without Window.xml.
    const QDir built(QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + u"/Image"_qs);
    const QString image = QFileInfo(program).absolutePath() + u"/Image"_qs;
    const std::function<void(const QString&, const QString&)> mirror = [&](const QString& from, const QString& to) {
        QDir().mkpath(to);
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() == u"Window.xml") continue;
            if (entry.isDir() && (entry.fileName() == u"Interface" || entry.fileName() == u"Neutrality"))
                mirror(entry.absoluteFilePath(), to + u'/' + entry.fileName());
            else QFile::link(entry.absoluteFilePath(), to + u'/' + entry.fileName());
        }
    };
    mirror(built.path(), image);
    ASSERT_FALSE(QFileInfo::exists(image + u"/Interface/Neutrality/Window.xml"_qs));
    ASSERT_TRUE(QFileInfo::exists(image + u"/Interface/Neutrality/Window.swf"_qs));
    run.start(program, {u"--mode"_qs, u"8"_qs}); // its message window may show for a moment
    EXPECT_EQ(run.waitForExit(20000), 3);
    EXPECT_TRUE(QString::fromLocal8Bit(run.process.readAll()).contains(u"Window panel"_qs));
}

// The display's stacking as the frame's upkeep reads and changes it: the
// window shown later lies above, names this process, and goes below once the
// first window is asked to be kept above the others.
TEST_F(YoungPupilProgram, TheDisplaysStackingNamesTheWindowsAboveAndKeepsOneOnTop) {
    kp::ui::WindowStacking& z = kp::ui::desktopStacking();
    QWidget below, above;
    below.setGeometry(100, 100, 300, 200);
    above.setGeometry(200, 150, 300, 200);
    below.show();
    ASSERT_TRUE(turnUntil([&] { return below.isVisible() && below.windowHandle() && below.windowHandle()->isExposed(); }, 5000));
    above.show();
    ASSERT_TRUE(turnUntil([&] { return above.windowHandle() && above.windowHandle()->isExposed(); }, 5000));
    const int64_t self = int64_t(QCoreApplication::applicationPid());
    const auto ours = [&](QWidget* w) {
        int n = 0;
        for (const kp::ui::StackedWindow& s : z.windowsAbove(w)) n += s.viewable && s.pid == self;
        return n;
    };
    ASSERT_TRUE(turnUntil([&] { return ours(&below) == 1; }, 5000)) << "the later window is not listed above the first";
    EXPECT_FALSE(z.isAbove(&below));
    z.setAbove(&below);
    EXPECT_TRUE(turnUntil([&] { return z.isAbove(&below); }, 5000)) << "the window manager did not keep it above";
    EXPECT_TRUE(turnUntil([&] { return ours(&below) == 0 && ours(&above) == 1; }, 5000)) << "the first window did not come on top";
}
