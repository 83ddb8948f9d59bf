// The young-pupil frame with a lesson the standard frame made: a picture and
// a stroke put on the page through the standard frame's menus and saved,
// then opened by the launcher in the young-pupil mode. The pupil's frame
// comes up full screen with its Window panel and shows the page; the
// picture's own bar stands under it; "Changes" gives the picture an effect;
// the lesson is saved from the File button, and the standard frame opens it
// again with everything. Only the frames' own buttons, menus and keys are
// used, found on the screen through the accessibility bus.
#include "e2e/EveryItemLessonKit.h"

#include "canvas/storage/KpHelperArchiveFiles.h"

#include <QDateTime>
#include <QDirIterator>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace e2e;

class EveryItemYoung : public LessonRun {
protected:
    // Pixels of a screenshot near a colour, inside an area.
    static int near(const QImage& shot, const QRect& area, QRgb colour, int tolerance = 24) {
        int n = 0;
        const QRect r = area & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                         std::abs(qBlue(p) - qBlue(colour)) <=
                     tolerance;
            }
        return n;
    }
    // The smallest rectangle around the pixels near a colour.
    static QRect around(const QImage& shot, QRgb colour) {
        QRect box;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                        std::abs(qBlue(p) - qBlue(colour)) <=
                    24)
                    box |= QRect(x, y, 2, 2);
            }
        return box;
    }
    // Every XML file of a saved lesson, by entry name.
    static std::map<QString, QByteArray> xmlOf(const QString& lesson) {
        std::map<QString, QByteArray> out;
        QTemporaryDir folder;
        KpHelperArchiveFiles archive;
        if (!archive.ExtractAll(lesson, folder.path())) return out;
        QDirIterator it(folder.path(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) out[QDir(folder.path()).relativeFilePath(file.fileName())] = file.readAll();
        }
        return out;
    }
};

constexpr QRgb kBlue = qRgb(20, 90, 200);
constexpr QRgb kYellow = qRgb(250, 210, 30);

} // namespace

TEST_F(EveryItemYoung, TheLessonOfTheStandardFrameIsShownBarredGivenAnEffectAndSavedForTheStandardFrame) {
    // A picture of the teacher's: blue and yellow stripes.
    const QString picture = m_root.file(QStringLiteral("pictures/stripes.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    QImage stripes(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 8) % 2 ? kBlue : kYellow);
    ASSERT_TRUE(stripes.save(picture));
    const QString lesson = m_root.file(QStringLiteral("lessons/for-the-pupils.tev"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lesson).path()));

    // The popups of the picture and of the File button are found by their entries.
    ASSERT_TRUE(m_access.announceShownObjects());

    // The standard frame: a stroke and the picture, saved under a name.
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("young-lesson-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400);
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int y = page.bottom() - page.height() / 6;
    drag(QPoint(page.left() + page.width() / 5, y), QPoint(page.right() - page.width() / 5, y));
    ASSERT_TRUE(placeFromFile(picture, QPoint(page.center().x(), page.top() + page.height() / 3)));
    ASSERT_TRUE(waitFor([&] { return near(grab(QStringLiteral("young-lesson-2-placed")), page, kBlue) > 2000; }, 5000))
        << "no picture on the page";
    ASSERT_TRUE(saveAs(lesson)) << "the lesson was not saved";
    ASSERT_TRUE(exitProgram()) << "File > Exit did not end the program";
    const std::vector<QStringList> made = itemTypes(lesson);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].size(), 2) << made[0].join(u',').toStdString();
    const std::map<QString, QByteArray> savedByTheTeacher = xmlOf(lesson);

    // The young-pupil frame with that lesson: full screen, its Window panel,
    // and the page with the picture and the stroke.
    ASSERT_TRUE(startMode(8, {lesson}, QStringLiteral("push button"), QStringLiteral("Pen"))) << m_appLog.toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    AccessibleRef frame;
    for (const AccessibleRef& window : m_access.children(*m_program))
        if (m_access.role(window) == u"frame") frame = window;
    ASSERT_FALSE(frame.service.isEmpty());
    EXPECT_EQ(m_access.extents(frame), screen) << "the young-pupil frame is not full screen";
    for (const QString button : {QStringLiteral("File"), QStringLiteral("Changes"), QStringLiteral("Select"), QStringLiteral("Exit")})
        EXPECT_FALSE(shown(QStringLiteral("push button"), button).service.isEmpty()) << "the Window panel has no " << button.toStdString();
    QImage opened;
    ASSERT_TRUE(waitFor([&] { return near(opened = grab(QStringLiteral("young-lesson-3-opened")), screen, kBlue) > 2000; }, 8000))
        << "the young-pupil frame does not show the lesson's picture";
    const QRect shownPicture = around(opened, kBlue);
    EXPECT_GT(near(opened, shownPicture, kYellow), 1000) << "the picture is not shown whole";

    // Selected, the picture's own bar stands under it (its menu's "Show toolbar").
    ASSERT_TRUE(press(QStringLiteral("Select"), QString()));
    click(shownPicture.center());
    const QImage plain = grab(QStringLiteral("young-lesson-4-selected"));
    m_input->moveTo(shownPicture.center());
    const qsizetype beforeMenu = m_access.shownCount();
    m_input->click(shownPicture.center(), 3);
    ASSERT_TRUE(chooseInPopup(beforeMenu, QStringLiteral("Show toolbar")));
    const QRect under(shownPicture.left() - 4, shownPicture.bottom() + 10, 260, 60);
    EXPECT_TRUE(waitFor([&] { return changed(plain, grab(QStringLiteral("young-lesson-6-bar")), under) > 600; }, 30000))
        << "no bar under the picture";

    // "Changes" opens the effect tiles; "Fade" gives the selected picture its
    // effect, and "Close" puts the tiles away.
    click(shownPicture.center());
    ASSERT_TRUE(press(QStringLiteral("Changes"), QString()));
    const AccessibleRef fade = shown(QStringLiteral("push button"), QStringLiteral("Fade"));
    ASSERT_FALSE(fade.service.isEmpty()) << "the effect tiles did not open";
    grab(QStringLiteral("young-lesson-7-effects"));
    click(m_access.extents(fade).center());
    const AccessibleRef close = shown(QStringLiteral("push button"), QStringLiteral("Close"));
    ASSERT_FALSE(close.service.isEmpty());
    click(m_access.extents(close).center());
    EXPECT_TRUE(waitFor([&] { return !m_access.find(*m_program, QStringLiteral("push button"), QStringLiteral("Fade")); }, 3000))
        << "the effect tiles stayed";
    grab(QStringLiteral("young-lesson-8-effect-given"));

    // Saved from the File button's "Save" under the same name.
    const QDateTime before = QFileInfo(lesson).lastModified();
    const qsizetype beforeFileMenu = m_access.shownCount();
    ASSERT_TRUE(press(QStringLiteral("File"), QString()));
    ASSERT_TRUE(chooseInPopup(beforeFileMenu, QStringLiteral("Save")));
    const bool saved = waitFor([&] { return QFileInfo(lesson).lastModified() != before; }, 15000);
    grab(QStringLiteral("young-lesson-11-saved"));
    ASSERT_TRUE(saved) << "the lesson was not saved again";
    ASSERT_TRUE(press(QStringLiteral("Exit"), QString())); // taken once the save is done: the program does one thing at a time
    ASSERT_TRUE(m_app->state() == QProcess::NotRunning || m_app->waitForFinished(20000)) << "Exit did not end the program";

    // The file keeps both items, and the picture now carries its effect.
    const std::vector<QStringList> kept = itemTypes(lesson);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], made[0]);
    const std::map<QString, QByteArray> savedByThePupils = xmlOf(lesson);
    QByteArray all;
    for (const auto& [name, bytes] : savedByThePupils) all += bytes;
    // The page of the pupils' workspace is kept with the slide, the picture's
    // entity carrying the effect.
    EXPECT_TRUE(all.contains("EDU_ITEM_INTERACTIVE")) << "the pupils' page is not in the saved lesson";
    EXPECT_TRUE(all.contains("value=&quot;Fade&quot;") || all.contains("value=\"Fade\"")) << "the effect is not in the saved lesson";

    // The standard frame opens it and shows the picture and the stroke.
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    QImage again;
    EXPECT_TRUE(waitFor([&] { return near(again = grab(QStringLiteral("young-lesson-12-standard-frame")), slideArea(), kBlue) > 2000; }, 8000))
        << "the standard frame does not show the picture";
}
