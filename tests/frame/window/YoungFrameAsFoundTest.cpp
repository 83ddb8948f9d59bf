// The young-pupil edition as a teacher finds it on a fresh install, in the
// running program (Marmalo --mode 8 under openbox, driven through XTest and
// looked at on the screen): the pen tube holds pens that draw, and the pen
// list dialog's Restore brings them back; the resource and puzzle libraries
// show their pictures above the Window panel's bottom bar, go with Escape and
// stay away after Exit; the page dialog's backgrounds and animations load at
// once, "More colours" opens the colour dialog and the colour is kept, the
// fish chosen there swim behind the ink until the animation is switched off; a
// lesson's page colour reads back when the lesson opens again; the File
// popup reaches the print preview; the panel's buttons are pictures, the
// page is framed and numbered, the palette's cells are a finger wide, and a
// tap on Pen chooses the pen, marked as the tool in use.
#include "frame/KpNotice.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/window/KpPreschoolEducationFrame.h"
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "interfaces/IKpSlides.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/xml/KpXml.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "tests/frame/window/XHands.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <memory>

#undef None
#undef KeyPress
#undef KeyRelease

using namespace kptest;
using kp::frame::CPreschoolEducationFrame;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
// The screen recorder's entry in the Tools popup, counted in Down keys.
constexpr int kRecorderDowns = 2; // past the greyed screen keyboard and the screen capture

QString shippedFile(const QString& relative) { return QCoreApplication::applicationDirPath() + u'/' + relative; }

// The page dialog's outside with the shipped backgrounds and animations.
kp::young::PageBackgroundEnv shippedPageBackgrounds() {
    kp::young::PageBackgroundEnv env;
    env.backgroundFolder = shippedFile(u"Image/Background/"_qs);
    env.backgroundFlashFolder = env.backgroundFolder + u"Backgroundflash/"_qs;
    return env;
}

// The bounding box of the pixels of the area that differ between two shots.
QRect changedBox(const QImage& before, const QImage& now, const QRect& area) {
    QRect box;
    const QRect r = area.intersected(now.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            if (now.pixel(x, y) != before.pixel(x, y)) box = box.united(QRect(x, y, 2, 2));
    return box;
}


// Pixels of the area that differ from the same area of another shot.
int changed(const QImage& before, const QImage& now, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(now.rect()).intersected(before.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += now.pixel(x, y) != before.pixel(x, y);
    return n;
}

// The shipped panels, laid out here as the program lays them out.
class Panels {
public:
    explicit Panels(QSize screen) : m_screen(screen) {
        kp::flash::RegisterWindowPanel();
        kp::flash::RegisterPalettePanel();
        kp::flash::RegisterPenTubePanel();
        m_window.reset(qobject_cast<kp::flash::CKpWindowPanel*>(
            kp::flash::KpMovieHost::Open(shippedFile(u"Image/Interface/Neutrality/Window.swf"_qs))));
        if (m_window) {
            m_window->setAttribute(Qt::WA_DontShowOnScreen);
            m_window->setGeometry(QRect(QPoint(), screen));
            m_window->show();
            m_window->CallFunction(kp::flash::FormatInvoke(
                u"onInteractive"_qs, CPreschoolEducationFrame::interactiveArgument(u"/d/"_qs, u"/i/"_qs, screen.width())));
        }
        m_palette.reset(qobject_cast<kp::flash::CKpPalettePanel*>(
            kp::flash::KpMovieHost::Open(shippedFile(u"Image/Interface/Neutrality/Palette.swf"_qs))));
        m_tube.reset(qobject_cast<kp::flash::CKpPenTubePanel*>(
            kp::flash::KpMovieHost::Open(shippedFile(u"Image/Interface/Neutrality/Pentube.swf"_qs))));
        if (m_tube) {
            m_tube->setAttribute(Qt::WA_DontShowOnScreen);
            m_tube->setGeometry(CPreschoolEducationFrame::penTubePanelRect(screen));
            m_tube->show();
        }
    }
    bool ok() const { return m_window && m_palette && m_tube; }
    QRect button(const QString& command) const {
        const int i = m_window->ButtonOf(command);
        return i >= 0 ? m_window->controls()[i].rect : QRect();
    }
    QRect bottomBar() const { return m_window->BarRect(kp::flash::CKpWindowPanel::Bottom); }
    // The palette's cell of a colour on the screen.
    QRect colour(QRgb rgb) const {
        for (int i = 0; i < m_palette->colours().size(); ++i)
            if ((m_palette->colours()[i].rgb() & 0xFFFFFF) == (rgb & 0xFFFFFF))
                return m_palette->colourRect(i).translated(CPreschoolEducationFrame::palettePanelRect(m_screen).topLeft());
        return QRect();
    }
    // The tube's slot of pen `index` when it holds `count` pens, on the screen.
    QRect penSlot(int index, int count) {
        QStringList pens;
        for (int i = 0; i < count; ++i) pens << u"ID_ITEM_STROKE_SMOOTH;<RenderProperty/>"_qs;
        m_tube->CallFunction(kp::flash::FormatInvoke(u"setPenList"_qs, pens.join(u'|') + u'|'));
        return m_tube->penRect(index).translated(CPreschoolEducationFrame::penTubePanelRect(m_screen).topLeft());
    }
    QRect tube() const { return CPreschoolEducationFrame::penTubePanelRect(m_screen); }
    QRect tubeButton(const QString& command) const {
        for (const kp::flash::KpPanelControl& c : m_tube->controls())
            if (c.command == command) return c.rect.translated(tube().topLeft());
        return QRect();
    }

private:
    QSize m_screen;
    std::unique_ptr<kp::flash::CKpWindowPanel> m_window;
    std::unique_ptr<kp::flash::CKpPalettePanel> m_palette;
    std::unique_ptr<kp::flash::CKpPenTubePanel> m_tube;
};

// The pens of the shipped tube (the Default user's settings of a fresh install).
QList<kp::xml::Element> shippedPens() {
    const kp::xml::Document doc = kp::xml::Document::fromFile(shippedFile(u"Config/Default.Config.xml"_qs));
    return doc.documentElement().selectNodes(u"UsersInfo/PenTube/Pen"_qs);
}

// Where the pen list dialog's parts lie in its window (its layout is fixed):
// the same dialog made here.
struct CPenDialogPlaces {
    CPenDialogPlaces() {
        kp::young::CPenPropertySetting dialog;
        const auto place = [&](QWidget* w) { return w ? QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()) : QRect(); };
        deleteButton = place(dialog.button(14757));
        restore = place(dialog.button(14760));
        ok = place(dialog.button(1));
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            if (group->title() == u"Pen List")
                for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (!qobject_cast<QPushButton*>(child)) list = place(child);
    }
    QRect list, deleteButton, restore, ok;
};

class YoungFrameAsFound : public OpenboxProgramFixture {
protected:
    void SetUp() override {
        OpenboxProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_size = screenShot().size();
        m_panels = std::make_unique<Panels>(m_size);
        ASSERT_TRUE(m_panels->ok()) << "the shipped panel files";
    }
    // Starts the young-pupil frame and waits for its Window panel's pictures
    // and the page (a new lesson's white page unless told otherwise).
    void start(RunningProgram& run, const QStringList& more = {}, bool whitePage = true) {
        ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), QStringList{u"--mode"_qs, u"8"_qs} + more))
            << QString::fromLocal8Bit(run.process.readAll()).toStdString();
        const QRect file = m_panels->button(u"IDR_PRESCHOOLEDU_FILE"_qs);
        ASSERT_TRUE(turnUntil([&] {
            const QImage shot = screenShot();
            return (!whitePage || !areasOf(shot, kWhite, 40000, 2).isEmpty()) &&
                   pixelsNear(shot, file, qRgb(240, 150, 30), 60) > file.width() * file.height() / 3;
        }, 60000)) << "the page and the Window panel did not come";
    }
    // A stroke across the page that waits for its ink step by step.
    void stroke(QPoint from, QPoint to) {
        const QImage before = screenShot();
        m_hands.drag(from, to, [&](QPoint at) { return changed(before, screenShot(), QRect(at - QPoint(12, 12), QSize(24, 24))) > 4; });
    }
    // The user file of the Default user in the program's data folder.
    QString defaultUserFile(const RunningProgram& run) const {
        QDirIterator it(run.data, {u"Default.Config.xml"_qs}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // Exit, and "No" to the save question when one comes; the program ends.
    void exitProgram(RunningProgram& run) {
        const QImage before = screenShot();
        m_hands.click(m_panels->button(u"ID_SYSTEM_EXIT"_qs).center());
        // The save question stands in the middle of the screen.
        const QRect middle(m_size.width() / 2 - 100, m_size.height() / 2 - 70, 200, 60);
        turnUntil([&] {
            return run.process.state() == QProcess::NotRunning ||
                   changed(before, screenShot(), middle) > middle.width() * middle.height() / 2;
        }, 10000);
        // "No" once the question has the keyboard (a window manager on a busy
        // machine gives it a moment after the question shows).
        turnUntil([&] {
            const std::optional<QRect> active = activeWindow();
            return run.process.state() == QProcess::NotRunning || (active && active->width() < m_size.width() / 2);
        }, 10000);
        if (run.process.state() != QProcess::NotRunning) m_hands.key(XK_n);
        EXPECT_EQ(run.waitForExit(20000), 0);
    }
    void shot(const QString& name) {
        const QImage s = screenShot();
        keepShot(s, name);
    }
    QSize m_size;
    std::unique_ptr<Panels> m_panels;
};

} // namespace

// Pens: the tube of a fresh install holds the shipped pens; the blue one
// draws blue. More pens: the pen list dialog lists them; two deleted stay
// deleted, and Restore brings the shipped pens back.
TEST_F(YoungFrameAsFound, AFreshInstallsPenTubeHoldsPensThatDrawAndRestoreBringsThemBack) {
    const QList<kp::xml::Element> pens = shippedPens();
    ASSERT_GE(pens.size(), 5) << "the shipped pen tube";
    int blue = -1;
    for (int i = 0; i < pens.size(); ++i)
        if (pens[i].attributeOr(u"Property"_qs, {}).contains(u"255,20,90,220,"_qs)) blue = i;
    ASSERT_GE(blue, 0);
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    shot(u"young-found-start"_qs);

    m_hands.click(m_panels->button(u"ID_PEN_TUBE"_qs).center());
    const QRect slot = m_panels->penSlot(blue, int(pens.size()));
    const QRgb penBlue = qRgb(20, 90, 220);
    const bool shown = turnUntil([&] { return pixelsNear(screenShot(), slot, penBlue, 30) > 60; }, 8000);
    shot(u"young-found-pen-tube"_qs);
    ASSERT_TRUE(shown) << "the tube does not show the blue pen";
    // Every pen has its sample in its slot.
    const QImage tube = screenShot();
    for (int i = 0; i < pens.size(); ++i) {
        const QRect r = m_panels->penSlot(i, int(pens.size())).adjusted(6, 10, -6, -10);
        EXPECT_GT(r.width() * r.height() - pixelsNear(tube, r, kWhite, 8), 80) << "no sample in slot " << i;
    }
    m_hands.click(slot.center());
    const QRect band(m_size.width() / 3, m_size.height() / 5, m_size.width() / 3, 80);
    // The pick puts the tube away, so the next taps write on the page.
    const auto tubeGone = [&] { return pixelsNear(screenShot(), slot, penBlue, 30) < 10; };
    ASSERT_TRUE(turnUntil(tubeGone, 5000)) << "the tube stayed open after the pick";
    stroke(band.topLeft() + QPoint(0, 40), band.topRight() + QPoint(0, 40));
    EXPECT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), band, penBlue, 40) > band.width(); }, 5000))
        << "the blue pen of the tube did not draw blue";

    // The texture pen (the tube's last): it draws with its shipped texture's
    // colours, and no texture was missing on the way.
    int texturePen = -1;
    for (int i = 0; i < pens.size(); ++i)
        if (pens[i].attributeOr(u"Type"_qs, {}) == u"ID_ITEM_STROKE_TEXTURE") texturePen = i;
    ASSERT_GE(texturePen, 0) << "the shipped tube holds a texture pen";
    const QImage swatch = QImage(shippedFile(u"Image/Texture/TE01.bmp"_qs)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(swatch.isNull()) << "the texture pen's swatch ships";
    m_hands.click(m_panels->button(u"ID_PEN_TUBE"_qs).center());
    const QRect textureSlot = m_panels->penSlot(texturePen, int(pens.size()));
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), slot, penBlue, 30) > 60; }, 8000)) << "the tube did not open again";
    m_hands.click(textureSlot.center());
    ASSERT_TRUE(turnUntil(tubeGone, 5000)) << "the tube stayed open after the texture pen's pick";
    const QRect textured(band.left(), band.bottom() + 60, band.width(), 80);
    stroke(textured.topLeft() + QPoint(0, 40), textured.topRight() + QPoint(0, 40));
    // The swatch's colours (its bands) show in the stroke.
    QList<QRgb> bands;
    for (int x = 0; x < swatch.width(); x += 8) {
        const QRgb c = swatch.pixel(x, 0);
        if (!bands.contains(c)) bands << c;
    }
    ASSERT_GE(bands.size(), 4) << "the swatch is a texture of several colours";
    int bandsShown = 0;
    EXPECT_TRUE(turnUntil([&] {
        const QImage now = screenShot();
        bandsShown = 0;
        for (QRgb c : bands) bandsShown += pixelsNear(now, textured, c, 30) > 20;
        return bandsShown >= 4;
    }, 5000)) << "the texture pen shows " << bandsShown << " of the swatch's colours";
    shot(u"young-found-texture-pen"_qs);
    // Pen after it: the plain pen, solid and at the user's pen width, not the
    // texture pen's 18 pixels.
    m_hands.click(m_panels->button(u"ID_ITEM_STROKE_SMOOTH"_qs).center());
    const QRect plainBand(band.left(), textured.bottom() + 60, band.width(), 80);
    const QImage beforePlain = screenShot();
    stroke(plainBand.topLeft() + QPoint(0, 40), plainBand.topRight() + QPoint(0, 40));
    const QRect middle(plainBand.center().x() - 20, plainBand.top(), 40, plainBand.height());
    QRect inked;
    ASSERT_TRUE(turnUntil([&] { return (inked = changedBox(beforePlain, screenShot(), middle)).isValid(); }, 5000)) << "Pen did not draw";
    shot(u"young-found-plain-pen"_qs);
    EXPECT_LE(inked.height(), 12) << "Pen kept the texture pen's width";
    int textureColours = 0;
    const QImage plainStroke = screenShot();
    for (QRgb c : bands) textureColours += pixelsNear(plainStroke, middle, c, 30) > 20;
    EXPECT_LE(textureColours, 1) << "Pen kept the texture";
    EXPECT_FALSE(QString::fromLocal8Bit(run.process.peek(run.process.bytesAvailable())).contains(u"texture picture not found"_qs))
        << "a shipped pen's texture was missing";

    // More pens: the pen list dialog with the tube's pens.
    const QString userFile = defaultUserFile(run);
    ASSERT_FALSE(userFile.isEmpty());
    CPenDialogPlaces places;
    m_hands.click(m_panels->button(u"ID_PEN_TUBE"_qs).center());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), slot, penBlue, 30) > 60; }, 8000)) << "the tube did not open again";
    m_hands.click(m_panels->tubeButton(u"onCustomPen"_qs).center());
    std::optional<QRect> dialog;
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Pen Tube"_qs)).has_value(); }, 8000)) << "no pen list dialog";
    const QRect list = places.list.translated(dialog->topLeft());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), list, penBlue, 30) > 40; }, 5000)) << "the list shows no pens";
    shot(u"young-found-pen-tube-dialog"_qs);
    // The blue pen (the second row) picked: its row is marked. Delete: the
    // blue pen goes and the first pen is picked; Delete again: the red one goes. OK.
    const int rowHeight = 36;
    const QRect secondRow(list.left(), list.top() + rowHeight, list.width(), rowHeight);
    const QRgb rowMark = qRgb(0xFF, 0xC8, 0x50), penRed = qRgb(230, 30, 30);
    m_hands.click(secondRow.center());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), secondRow, rowMark, 12) > 500; }, 5000)) << "the pick is not marked";
    const QRect deleteButton = places.deleteButton.translated(dialog->topLeft());
    m_hands.click(deleteButton.center());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), list, penBlue, 30) < 10; }, 5000)) << "Delete left the blue pen";
    m_hands.click(deleteButton.center() + QPoint(4, 0));
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), list, penRed, 8) < 10; }, 5000)) << "Delete left the red pen";
    m_hands.click(places.ok.translated(dialog->topLeft()).center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Pen Tube"_qs).has_value(); }, 5000));
    exitProgram(run);
    EXPECT_EQ(kp::xml::Document::fromFile(userFile).documentElement().selectNodes(u"UsersInfo/PenTube/Pen"_qs).size(),
              pens.size() - 2)
        << "the two deleted pens";

    // Again with the same data: Restore, OK: the shipped pens are back.
    RunningProgram& again = run;
    ASSERT_NO_FATAL_FAILURE(start(again));
    m_hands.click(m_panels->button(u"ID_PEN_TUBE"_qs).center());
    const QRgb penGreen = qRgb(30, 150, 50);
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), m_panels->tube(), penGreen, 20) > 60; }, 8000));
    m_hands.click(m_panels->tubeButton(u"onCustomPen"_qs).center());
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Pen Tube"_qs)).has_value(); }, 8000));
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), places.list.translated(dialog->topLeft()), penGreen, 20) > 40; }, 5000));
    EXPECT_LT(pixelsNear(screenShot(), places.list.translated(dialog->topLeft()), penBlue, 30), 10) << "the deleted pens came back by themselves";
    m_hands.click(places.restore.translated(dialog->topLeft()).center());
    EXPECT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), places.list.translated(dialog->topLeft()), penBlue, 30) > 40; }, 5000))
        << "Restore did not show the blue pen again";
    m_hands.click(places.ok.translated(dialog->topLeft()).center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Pen Tube"_qs).has_value(); }, 5000));
    const QString againFile = defaultUserFile(again);
    exitProgram(again);
    EXPECT_EQ(kp::xml::Document::fromFile(againFile).documentElement().selectNodes(u"UsersInfo/PenTube/Pen"_qs).size(), pens.size())
        << "Restore did not bring the shipped pens back";
}

// Resources: the resource library shows the shipped pictures in a strip
// above the Window panel's bottom bar, which stays free; Escape, with no
// click on the strip first, puts it away. The puzzle library shows the
// pieces of its first subject; its Exit puts it away, and it stays away.
TEST_F(YoungFrameAsFound, TheLibrariesShowTheirResourcesAboveTheBottomBarAndGoWithEscapeOrExit) {
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    const QRect bar = m_panels->bottomBar().adjusted(-2, -2, 2, 2);
    const QRect above(60, m_size.height() / 2, m_size.width() - 120, bar.top() - 4 - m_size.height() / 2);
    const struct {
        const char* name;
        int downs;   // its entry in the Resources popup: Insert picture, the resource library, the puzzle library
        QRgb colour; // a colour of its first pictures: the sun's, the Science jigsaw's night
        bool exit;   // put away with its Exit button, else with Escape
    } libraries[] = {{"resource library", 2, qRgb(255, 190, 0), false}, {"puzzle library", 3, qRgb(20, 30, 80), true}};
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.name);
        const QImage plain = screenShot();
        const QRect resources = m_panels->button(u"IDR_PRESCHOOLEDU_RESOURCE"_qs);
        m_hands.click(resources.center());
        const QRect menu(resources.center(), QSize(200, 120));
        ASSERT_TRUE(turnUntil([&] { return changed(plain, screenShot(), menu) > 3000; }, 5000)) << "no Resources popup";
        for (int i = 0; i < library.downs; ++i) m_hands.key(XK_Down);
        m_hands.key(XK_Return);
        if (library.exit) {
            // The two libraries share the folder last shown (the resource
            // library's): the Science button shows the Science puzzles.
            ASSERT_TRUE(turnUntil([&] { return changed(plain, screenShot(), above) > above.width() * 20; }, 10000)) << "no puzzle strip";
            const QRect strip = changedBox(plain, screenShot(), above);
            kp::frame::CResourceLibExFrame local(nullptr);
            ASSERT_TRUE(local.CreateTopBar());
            local.setAttribute(Qt::WA_DontShowOnScreen);
            local.setGeometry(QRect(QPoint(0, 0), strip.size()));
            local.show();
            QWidget* science = local.toolBar()->widgetForAction(local.commandAction(kp::frame::ID_PUZZLE_SCIENCE));
            ASSERT_NE(science, nullptr);
            m_hands.click(strip.topLeft() + science->mapTo(&local, science->rect().center()));
        }
        const bool shown = turnUntil([&] {
            const QImage now = screenShot();
            return changed(plain, now, above) > above.width() * 20 && pixelsNear(now, above, library.colour, 24) > 300;
        }, 10000);
        const QImage withStrip = screenShot();
        shot(library.exit ? u"young-found-puzzle-strip"_qs : u"young-found-library-strip"_qs);
        ASSERT_TRUE(shown) << "no strip with the shipped pictures above the bottom bar";
        EXPECT_LT(changed(plain, withStrip, bar), 40) << "the strip covers the Window panel's bottom bar";
        const QRect strip = changedBox(plain, withStrip, above);
        // The recycle bin beside the bar stays free as well.
        const QRect bin(CPreschoolEducationFrame::recycleBinPoint(m_size), QSize(64, 64));
        EXPECT_LT(strip.right(), bin.left()) << "the strip runs under the recycle bin";
        const auto gone = [&] { return changed(plain, screenShot(), above) < above.width() * 2; };
        if (!library.exit) {
            m_hands.key(XK_Escape);
            EXPECT_TRUE(turnUntil(gone, 5000)) << "Escape did not put the strip away";
            continue;
        }
        // Exit: the strip's last toolbar button, where the same strip made here has it.
        kp::frame::CResourceLibExFrame local(nullptr);
        ASSERT_TRUE(local.CreateTopBar());
        local.setAttribute(Qt::WA_DontShowOnScreen);
        local.setGeometry(QRect(QPoint(0, 0), strip.size()));
        local.show();
        QWidget* exitButton = local.toolBar()->widgetForAction(local.commandAction(kp::frame::ID_RESOURCE_EXIT));
        ASSERT_NE(exitButton, nullptr);
        const QPoint exitAt = strip.topLeft() + exitButton->mapTo(&local, exitButton->rect().center());
        m_hands.click(exitAt);
        EXPECT_TRUE(turnUntil(gone, 5000)) << "Exit did not put the strip away";
        // It stays away: no return within three seconds.
        EXPECT_FALSE(turnUntil([&] { return !gone(); }, 3000)) << "the strip came back after Exit";
        shot(u"young-found-puzzle-exited"_qs);
    }
    exitProgram(run);
}

// Page: the page dialog's seven background pictures show within a second of
// the dialog; its animation box shows the shipped animations' pictures.
// Page color, "+": the system colour dialog; the colour chosen there colours
// the page and is kept in Default.Config.xml.
TEST_F(YoungFrameAsFound, ThePageDialogsBackgroundsLoadAtOnceAndMoreColoursKeepsTheColour) {
    // The same dialog made here: where its cells lie, and what the presets show.
    const kp::young::PageBackgroundEnv env = shippedPageBackgrounds();
    kp::young::CPagePropertyDlgNew local(env);
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(&local, QPoint(0, 0)), w->size()); };
    const QStringList presets = kp::young::BackgroundPresets(env.backgroundFolder);
    ASSERT_EQ(presets.size(), 7) << "seven shipped backgrounds";
    ASSERT_GE(kp::young::AnimationFolders(env.backgroundFlashFolder).size(), 1) << "shipped background animations";
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    m_hands.click(m_panels->button(u"IDR_SLIDES_PROPERTY"_qs).center());
    std::optional<QRect> dialog;
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Page Properties"_qs)).has_value(); }, 8000)) << "no page dialog";
    QElapsedTimer since;
    since.start();
    // A preset cell shows its picture: the middle of the cell is the middle of its thumbnail.
    const auto showsPicture = [&](const QImage& now, int i) {
        const QRect cell = place(local.imageTab()->imagePage()->cell(kp::young::CPageBGImageDlg::kPresetCells[i]))
                               .translated(dialog->topLeft());
        const QImage thumbnail = kp::young::PictureThumbnail(presets[i], 64).convertToFormat(QImage::Format_RGB32);
        long difference = 0;
        int n = 0;
        for (int y = -12; y < 12; y += 2)
            for (int x = -12; x < 12; x += 2) {
                const QRgb a = now.pixel(cell.center() + QPoint(x, y)), b = thumbnail.pixel(32 + x, 32 + y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                ++n;
            }
        return difference / n < 60;
    };
    const bool loaded = turnUntil([&] {
        const QImage now = screenShot();
        for (int i = 0; i < 7; ++i)
            if (!showsPicture(now, i)) return false;
        return true;
    }, 10000);
    const qint64 took = since.elapsed();
    shot(u"young-found-page-properties"_qs);
    ASSERT_TRUE(loaded) << "the background pictures did not show";
    EXPECT_LE(took, 1000) << "the background pictures took " << took << " ms";
    // The animation cells show the animations' first pictures (their skies
    // and seas), once the movie reader has read them.
    const QRect animations = place(local.flashTab()).translated(dialog->topLeft());
    const auto stills = [&] {
        const QImage now = screenShot();
        int n = 0;
        for (QRgb sky : {qRgb(120, 200, 240), qRgb(60, 90, 150), qRgb(150, 160, 180), qRgb(30, 120, 200), qRgb(190, 235, 160), qRgb(20, 30, 80)})
            n += pixelsNear(now, animations, sky, 12);
        return n;
    };
    EXPECT_TRUE(turnUntil([&] { return stills() > 1500; }, 30000)) << "the animation cells show no pictures";
    shot(u"young-found-page-properties-animations"_qs);
    const QImage now = screenShot();

    // Page color, then "+".
    QTabBar* tabs = local.imageTab()->tabBar();
    m_hands.click(dialog->topLeft() + tabs->mapTo(&local, tabs->tabRect(1).center()));
    const QRect more = place(local.imageTab()->colorPage()->cell(kp::young::CPageBGColorDlg::kMoreCell)).translated(dialog->topLeft());
    const QImage colourPage = screenShot();
    ASSERT_TRUE(turnUntil([&] { return changed(now, screenShot(), more) > 200; }, 5000)) << "the Page color tab did not open";
    m_hands.click(more.center());
    std::optional<QRect> colours;
    const bool asked = turnUntil([&] { return (colours = windowPlace(u"Select Color"_qs)).has_value(); }, 8000);
    shot(u"young-found-more-colours"_qs);
    ASSERT_TRUE(asked) << "More colours opened no colour dialog";
    ASSERT_TRUE(m_screen.focus(u"Select Color"_qs));
    m_hands.key(XK_h, XK_Alt_L);
    m_hands.key(XK_a, XK_Control_L);
    m_hands.type(u"#00a050"_qs);
    m_hands.key(XK_Return);
    const QRgb green = qRgb(0, 160, 80);
    const bool coloured = turnUntil([&] {
        return !windowTitled(u"Select Color"_qs) && pixelsNear(screenShot(), QRect(QPoint(), m_size), green, 6) > m_size.width() * m_size.height() / 3;
    }, 8000);
    EXPECT_TRUE(coloured) << "the chosen colour did not colour the page";
    (void)colourPage;
    // Kept as the first custom colour of the settings file.
    const QString file = defaultUserFile(run);
    std::optional<uint32_t> kept;
    EXPECT_TRUE(turnUntil([&] {
        const auto text = kp::xml::Document::fromFile(file).documentElement().firstChildElement(u"CustomColor"_qs).attribute(u"Color1"_qs);
        if (text) kept = kp::young::ParseColorText(*text);
        return kept.has_value();
    }, 5000)) << "no custom colour in " << file.toStdString();
    if (kept) EXPECT_EQ(*kept, 0x0050A000u) << "the custom colour kept";
    m_hands.click(place(local.exitButton()).translated(dialog->topLeft()).center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Page Properties"_qs).has_value(); }, 5000));
    exitProgram(run);
}

// Page, "Animals", Fish: the fish swim across the page behind the child's
// ink (two looks at the screen some hundred milliseconds apart differ on the
// page, and the ink's pixels stay as drawn); "Set page background animation"
// cleared, the page stands still again.
TEST_F(YoungFrameAsFound, TheFishChosenInThePageDialogSwimBehindTheInk) {
    const kp::young::PageBackgroundEnv env = shippedPageBackgrounds();
    kp::young::CPagePropertyDlgNew local(env);
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(&local, QPoint(0, 0)), w->size()); };
    const int animals = int(local.folders().indexOf(u"Animals"_qs));
    ASSERT_GE(animals, 0) << "the shipped Animals folder";
    kp::young::CPageBGFlashDlg* page = local.flashTab()->page(animals);
    int fish = 0;
    for (int k = 1; k <= kp::young::CPageBGFlashDlg::kCells; ++k)
        if (page->path(k).endsWith(u"/Fish.swf"_qs)) fish = k;
    ASSERT_GT(fish, 0) << "the shipped fish";
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));

    // The child's ink across the page, with Pen.
    m_hands.click(m_panels->button(u"ID_ITEM_STROKE_SMOOTH"_qs).center());
    const QImage blank = screenShot();
    const QRect band(m_size.width() / 3, m_size.height() / 2 - 40, m_size.width() / 3, 80);
    stroke(band.topLeft() + QPoint(0, 40), band.topRight() + QPoint(0, 40));
    ASSERT_TRUE(turnUntil([&] { return changed(blank, screenShot(), band) > band.width(); }, 5000))
        << "the pen did not draw";
    const QImage inked = screenShot();
    // The ink: the colour most of the band's changed pixels have, where it lies.
    std::map<QRgb, int> colours;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (inked.pixel(x, y) != blank.pixel(x, y)) ++colours[inked.pixel(x, y)];
    QRgb ink = 0;
    for (const auto& [c, n] : colours)
        if (n > colours[ink]) ink = c;
    const auto inkIn = [&](const QImage& shot) {
        std::vector<QPoint> at;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (shot.pixel(x, y) == ink) at.emplace_back(x, y);
        return at;
    };
    const std::vector<QPoint> drawn = inkIn(inked);
    ASSERT_GT(drawn.size(), size_t(band.width())) << "no ink of one colour";

    // Page, the Animals tab, the fish, Exit.
    m_hands.click(m_panels->button(u"IDR_SLIDES_PROPERTY"_qs).center());
    std::optional<QRect> dialog;
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Page Properties"_qs)).has_value(); }, 8000))
        << "no page dialog";
    QTabBar* tabs = local.flashTab()->tabBar();
    m_hands.click(dialog->topLeft() + tabs->mapTo(&local, tabs->tabRect(animals).center()));
    const QRect cell = place(page->cell(fish)).translated(dialog->topLeft());
    // The fish movie's cell shows its still (the sea) once the tab is on show.
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), cell, qRgb(30, 120, 200), 12) > 200; }, 30000))
        << "the Animals tab does not show the fish";
    shot(u"young-found-fish-chosen"_qs);
    m_hands.click(cell.center());
    const QRect exit = place(local.exitButton()).translated(dialog->topLeft());
    // The cell shows itself chosen.
    turnUntil([&] { return pixelsNear(screenShot(), cell, qRgb(0x33, 0x33, 0xFF), 12) > 20; }, 3000);
    m_hands.click(exit.center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Page Properties"_qs).has_value(); }, 5000));

    // Two looks some hundred milliseconds apart: the page moved outside the
    // ink, and the ink is as drawn in both.
    const QRect screen(QPoint(), m_size);
    QImage first, second;
    ASSERT_TRUE(turnUntil([&] {
        first = screenShot();
        return changed(inked, first, screen) > 2000;
    }, 10000)) << "the page shows no animation";
    QElapsedTimer apart;
    apart.start();
    const bool moved = turnUntil([&] {
        second = screenShot();
        return apart.elapsed() >= 300 && changed(first, second, screen) - changed(first, second, band) > 300;
    }, 10000);
    keepShot(first, u"young-found-fish-1"_qs);
    keepShot(second, u"young-found-fish-2"_qs);
    EXPECT_TRUE(moved) << "the fish did not move";
    EXPECT_GE(apart.elapsed(), 300);
    EXPECT_EQ(inkIn(first), drawn) << "the ink changed under the animation";
    EXPECT_EQ(inkIn(second), drawn) << "the ink changed with the frame";

    // The box cleared: the page is the page it was before the fish again,
    // and stays so.
    m_hands.click(m_panels->button(u"IDR_SLIDES_PROPERTY"_qs).center());
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Page Properties"_qs)).has_value(); }, 8000));
    const QRect box = place(local.animationBox()).translated(dialog->topLeft());
    const QImage beforeBox = screenShot();
    m_hands.click(box.topLeft() + QPoint(8, box.height() / 2));
    turnUntil([&] { return changed(beforeBox, screenShot(), box) > 10; }, 3000); // the box shows cleared
    shot(u"young-found-fish-box-cleared"_qs);
    m_hands.click(place(local.exitButton()).translated(dialog->topLeft()).center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Page Properties"_qs).has_value(); }, 5000));
    const auto plainPage = [&] { return changed(inked, screenShot(), screen) < 50; };
    EXPECT_TRUE(turnUntil(plainPage, 10000)) << "the animation did not go";
    pause(400); // frames of a timer still running have their chance to show
    const QImage still = screenShot();
    keepShot(still, u"young-found-fish-off"_qs);
    EXPECT_LT(changed(inked, still, screen), 50) << "the page moves again without an animation";
    EXPECT_EQ(inkIn(still), drawn);
    exitProgram(run);
}

// A lesson whose page was given orange opens again orange, and the page
// dialog starts from that colour: a picture choice there (the blank page)
// keeps the page orange.
TEST_F(YoungFrameAsFound, ALessonsPageColourReadsBackWhenItOpensAgain) {
    const QRgb orange = qRgb(255, 102, 0);
    QString path;
    {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        ASSERT_TRUE(doc);
        kp::ComPtr<IKpSlides> slides;
        ASSERT_EQ(doc->get_Slides(slides.put()), S_OK);
        // The page dialog's preset 14707: 0x0066FF, orange.
        ASSERT_EQ(slides->SetSlidesProperty(0x000066FFu, QString(), QString()), S_OK);
        path = file(u"orange.tev"_qs);
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
    }
    kp::young::CPagePropertyDlgNew local(kp::young::PageBackgroundEnv{});
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(&local, QPoint(0, 0)), w->size()); };
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run, {path}, false));
    const QRect screen(QPoint(), m_size);
    const auto orangePage = [&] { return pixelsNear(screenShot(), screen, orange, 6) > m_size.width() * m_size.height() / 2; };
    ASSERT_TRUE(turnUntil(orangePage, 10000)) << "the lesson did not open orange";
    m_hands.click(m_panels->button(u"IDR_SLIDES_PROPERTY"_qs).center());
    std::optional<QRect> dialog;
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Page Properties"_qs)).has_value(); }, 8000));
    const QRect blank = place(local.imageTab()->imagePage()->cell(kp::young::CPageBGImageDlg::kBlankCell)).translated(dialog->topLeft());
    const QImage before = screenShot();
    m_hands.click(blank.center());
    // The click is taken when the cell shows pressed or chosen; the page stays orange.
    turnUntil([&] { return changed(before, screenShot(), blank) > 50; }, 3000);
    m_hands.click(place(local.exitButton()).translated(dialog->topLeft()).center());
    ASSERT_TRUE(turnUntil([] { return !windowTitled(u"Page Properties"_qs).has_value(); }, 5000));
    shot(u"young-found-reopened-orange"_qs);
    EXPECT_TRUE(orangePage()) << "a picture choice wrote white over the lesson's orange";
    exitProgram(run);
}

// File: its popup reaches the print preview (after Print), which covers the
// screen and goes with Escape.
TEST_F(YoungFrameAsFound, TheFilePopupReachesThePrintPreview) {
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    const QImage plain = screenShot();
    const QRect file = m_panels->button(u"IDR_PRESCHOOLEDU_FILE"_qs);
    m_hands.click(file.center());
    ASSERT_TRUE(turnUntil([&] { return changed(plain, screenShot(), QRect(file.center(), QSize(200, 200))) > 3000; }, 5000));
    // New, Open, Save, Save as, Export PDF, Print, Print preview.
    for (int i = 0; i < 7; ++i) m_hands.key(XK_Down);
    shot(u"young-found-file-popup"_qs);
    m_hands.key(XK_Return);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    const auto previewShown = [&] {
        const QImage now = screenShot();
        const QRect edge(1, 100, 6, m_size.height() - 200);
        return pixelsNear(now, edge, grey, 4) * 10 > edge.width() * edge.height() * 9;
    };
    const bool shown = turnUntil(previewShown, 15000);
    shot(u"young-found-print-preview"_qs);
    ASSERT_TRUE(shown) << "the File popup did not open the print preview";
    m_hands.key(XK_Escape);
    EXPECT_TRUE(turnUntil([&] { return !previewShown(); }, 8000)) << "Escape left the preview open";
    exitProgram(run);
}

// The look: the Window panel's buttons are pictures, the page has a frame
// along the screen's edge and its number at the top right, the palette's
// cells are at least 48 pixels, and a tap on Pen chooses the pen (no
// dialog), marked as the tool in use in place of Select.
TEST_F(YoungFrameAsFound, ThePanelShowsPicturesAFramedNumberedPageWideSwatchesAndPenChoosesThePen) {
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    const QImage started = screenShot();
    const QRect file = m_panels->button(u"IDR_PRESCHOOLEDU_FILE"_qs);
    EXPECT_GT(pixelsNear(started, file, qRgb(240, 150, 30), 60), file.width() * file.height() / 3) << "the File button is no picture";
    const QRect leftEdge(1, 100, 3, m_size.height() - 200);
    EXPECT_GT(pixelsNear(started, leftEdge, qRgb(0x7E, 0x57, 0xC2), 10), leftEdge.width() * leftEdge.height() * 9 / 10) << "no page frame";
    // The page number: "1 / 1" in white on the frame's colour at the top right.
    const QRect number(m_size.width() - 200, 0, 200, 80);
    EXPECT_GT(pixelsNear(started, number, qRgb(0x7E, 0x57, 0xC2), 10), 2000) << "no page number";

    m_hands.click(m_panels->button(u"ID_PALETTE"_qs).center());
    const QRect blueCell = m_panels->colour(qRgb(0, 0, 255));
    ASSERT_TRUE(blueCell.isValid());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), blueCell, qRgb(0, 0, 255), 10) > 1000; }, 5000)) << "no palette";
    shot(u"young-found-palette"_qs);
    const QList<QRect> blue = areasOf(screenShot(), qRgb(0, 0, 255), 400, 10);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_GE(blue.first().width(), 46) << "the palette's cells are narrower than a finger";
    EXPECT_GE(blue.first().height(), 46);
    m_hands.click(m_panels->button(u"ID_PALETTE"_qs).center());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), blueCell, qRgb(0, 0, 255), 10) < 50; }, 5000)) << "Colours left the palette open";

    const QRgb mark = qRgb(255, 170, 0);
    const QRect select = m_panels->button(u"ID_ITEM_SELECT"_qs), pen = m_panels->button(u"ID_ITEM_STROKE_SMOOTH"_qs);
    ASSERT_TRUE(pen.isValid()) << "the Pen button chooses the smooth pen";
    m_hands.click(select.center());
    ASSERT_TRUE(turnUntil([&] { return pixelsNear(screenShot(), select, mark, 20) > 80; }, 5000)) << "Select is not marked";
    m_hands.click(pen.center());
    const bool marked = turnUntil([&] {
        const QImage now = screenShot();
        return pixelsNear(now, pen, mark, 20) > 80 && pixelsNear(now, select, mark, 20) < 20;
    }, 5000);
    shot(u"young-found-pen-chosen"_qs);
    EXPECT_TRUE(marked) << "the mark did not move to Pen";
    EXPECT_FALSE(windowTitled(u"Pen Attributes"_qs).has_value()) << "a tap on Pen opened a dialog";
    const QImage before = screenShot();
    const QRect band(m_size.width() / 3, m_size.height() / 4, m_size.width() / 3, 80);
    stroke(band.topLeft() + QPoint(0, 40), band.topRight() + QPoint(0, 40));
    EXPECT_TRUE(turnUntil([&] { return changed(before, screenShot(), band) > band.width(); }, 5000)) << "the pen did not draw";
    exitProgram(run);
}

// The frame's windows carry the product's name (the Window panel over the
// page and the recycle bin, as the frame's own window), never the program's
// file name. Tools > Screen recorder: while it records a red mark at the top
// of the screen says so; a tap on it stops the recording and the recorder
// asks where the video goes.
TEST_F(YoungFrameAsFound, TheWindowsCarryTheProductNameAndTheRecorderShowsItsMarkWhileItRecords) {
    RunningProgram run;
    ASSERT_NO_FATAL_FAILURE(start(run));
    const QString product = kp::frame::ProductName(nullptr);
    ASSERT_NE(product, u"Marmalo"_qs);
    QProcess search;
    search.start(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Marmalo$"_qs});
    ASSERT_TRUE(search.waitForFinished(5000));
    EXPECT_TRUE(search.readAllStandardOutput().trimmed().isEmpty()) << "a shown window is titled with the program's file name";
    const std::optional<QRect> panel = windowPlace(product);
    ASSERT_TRUE(panel.has_value()) << "no window titled " << product.toStdString();
    EXPECT_GE(panel->width(), m_size.width() - 2) << "the screen-wide window carries the product's name";

    const QRgb red = qRgb(0xD0, 0x10, 0x10);
    const QRect top(m_size.width() / 4, 0, m_size.width() / 2, 90);
    ASSERT_LT(pixelsNear(screenShot(), top, red, 10), 50);
    const QImage plain = screenShot();
    const QRect tools = m_panels->button(u"IDR_PRESCHOOLEDU_SUB_TOOLS"_qs);
    m_hands.click(tools.center());
    ASSERT_TRUE(turnUntil([&] { return changed(plain, screenShot(), QRect(tools.center(), QSize(200, 160))) > 3000; }, 5000))
        << "no Tools popup";
    shot(u"young-found-tools-popup"_qs);
    for (int i = 0; i < kRecorderDowns; ++i) m_hands.key(XK_Down);
    m_hands.key(XK_Return);
    const auto marked = [&] { return pixelsNear(screenShot(), top, red, 10) > 2000; };
    const bool shown = turnUntil(marked, 15000);
    shot(u"young-found-recording"_qs);
    ASSERT_TRUE(shown) << "the recorder shows nothing while it records\n" << QString::fromLocal8Bit(run.process.readAll()).toStdString();
    const QList<QRect> mark = areasOf(screenShot(), red, 2000, 10);
    ASSERT_FALSE(mark.isEmpty());
    m_hands.click(mark.first().center());
    EXPECT_TRUE(turnUntil([&] { return !marked(); }, 15000)) << "a tap on the mark did not stop the recording";
    std::optional<QRect> save;
    EXPECT_TRUE(turnUntil([&] { return (save = windowPlace(u"Save the recording"_qs)).has_value(); }, 15000))
        << "the recorder did not ask where the video goes";
    shot(u"young-found-recording-save"_qs);
    if (save) {
        ASSERT_TRUE(m_screen.focus(u"Save the recording"_qs));
        m_hands.key(XK_Escape);
        EXPECT_TRUE(turnUntil([&] { return !windowPlace(u"Save the recording"_qs).has_value(); }, 10000));
    }
    exitProgram(run);
}
