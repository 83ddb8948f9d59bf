// View > Language Select in the running program (Marmalo --mode 0 on the
// runner's X server, clicked through XTest, read back from the screen): a
// translated string table beside the program is a language to choose, and
// choosing it puts its texts on the menus; with no table there is nothing to
// choose and the entry is not in the menu. Escape closes the menu.
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kptest;

namespace {

constexpr int kVkEscape = 0x1B;

// Dark (text) pixels: the sum of the channels below this.
constexpr int kDark = 240;

bool dark(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < kDark; }

// The menu bar: the topmost band of rows with text in the frame, and the
// titles in it, as runs of columns with text (letters of one title stand
// closer than the titles).
struct MenuBar {
    QRect band;
    QList<QRect> titles;
};
MenuBar menuBarOn(const QImage& shot) {
    MenuBar bar;
    int top = -1, bottom = -1;
    // The frame's top: the first light row (the screen around it is black).
    int frameTop = 0;
    while (frameTop < shot.height() / 2 && !(qRed(shot.pixel(2, frameTop)) + qGreen(shot.pixel(2, frameTop)) + qBlue(shot.pixel(2, frameTop)) > 600))
        ++frameTop;
    for (int y = frameTop; y < std::min(shot.height(), frameTop + 80) && bottom < 0; ++y) {
        bool text = false;
        for (int x = 0; x < shot.width() / 2 && !text; ++x) text = dark(shot.pixel(x, y));
        if (text && top < 0) top = y;
        if (!text && top >= 0) bottom = y - 1;
    }
    if (top < 0 || bottom < 0) return bar;
    bar.band = QRect(0, top, shot.width(), bottom - top + 1);
    int start = -1, last = -1;
    for (int x = 0; x < shot.width() / 2; ++x) {
        bool text = false;
        for (int y = top; y <= bottom && !text; ++y) text = dark(shot.pixel(x, y));
        if (!text) continue;
        if (start >= 0 && x - last > 7) {
            bar.titles << QRect(start, top, last - start + 1, bottom - top + 1);
            start = -1;
        }
        if (start < 0) start = x;
        last = x;
    }
    if (start >= 0) bar.titles << QRect(start, top, last - start + 1, bottom - top + 1);
    return bar;
}

// Where two pictures of the screen differ inside an area.
QRect changedIn(const QImage& before, const QImage& after, const QRect& area) {
    QRect changed;
    const QRect a = area.intersected(before.rect()).intersected(after.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed = changed.united(QRect(x, y, 1, 1));
    return changed;
}

// The lines of text in an area (a menu's entries), top to bottom, with the
// darkest pixel of each (greyed text is lighter).
struct TextLine {
    QRect rect;
    int darkest = 765;
    int text = 765; // the darkest right of the icon column
};
// A menu entry's icon stands in the menu's first pixels.
constexpr int kIconColumn = 26;
QString describe(const QList<TextLine>& lines) {
    QStringList out;
    for (const TextLine& l : lines)
        out << QStringLiteral("(%1,%2 %3x%4 text %5)").arg(l.rect.x()).arg(l.rect.y()).arg(l.rect.width()).arg(l.rect.height()).arg(l.text);
    return out.join(u' ');
}
QList<TextLine> textLines(const QImage& shot, const QRect& area, int threshold = 600) {
    QList<TextLine> lines;
    TextLine current;
    bool open = false;
    const QRect a = area.intersected(shot.rect()).adjusted(4, 2, -4, -2);
    for (int y = a.top(); y <= a.bottom(); ++y) {
        int darkest = 765, left = -1, right = -1;
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            const int sum = qRed(p) + qGreen(p) + qBlue(p);
            if (sum < threshold) {
                if (left < 0) left = x;
                right = x;
            }
            darkest = std::min(darkest, sum);
        }
        if (left >= 0) {
            const QRect row(left, y, right - left + 1, 1);
            current.rect = open ? current.rect.united(row) : row;
            current.darkest = open ? std::min(current.darkest, darkest) : darkest;
            open = true;
            // The text's own darkest pixel, right of the entry's icon.
            int text = 765;
            for (int x = a.left() + kIconColumn; x <= a.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                text = std::min(text, qRed(p) + qGreen(p) + qBlue(p));
            }
            current.text = std::min(current.text, text);
        } else if (open) {
            // A taller run is no entry: the popup ends above it.
            if (current.rect.height() > 24) return lines;
            if (current.rect.height() >= 5) lines << current;
            current = TextLine();
            open = false;
        }
    }
    if (open && current.rect.height() >= 5 && current.rect.height() <= 24) lines << current;
    return lines;
}

class LanguageSelectProgram : public ::testing::Test {
protected:
    void SetUp() override {
        frameWindowApp();
        QString why;
        if (!m_screen.ready(&why)) GTEST_SKIP() << why.toStdString();
    }
    // A program folder of the run's own, its frame data with the tables given.
    QString programWith(RunningProgram& run, const QList<std::pair<QString, QByteArray>>& tables) {
        const QString program = run.programCopy(QStringLiteral(KP_MARMALO), {QStringLiteral("FrameData")});
        const QString built = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/FrameData");
        const QString data = QFileInfo(program).absolutePath() + QStringLiteral("/FrameData");
        QDir().mkpath(data + QStringLiteral("/Strings"));
        QFile::link(built + QStringLiteral("/Commands.xml"), data + QStringLiteral("/Commands.xml"));
        for (const auto& [name, xml] : tables) {
            QFile f(data + QStringLiteral("/Strings/") + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        return program;
    }
    // Where a popup below the title (a menu) or beside a menu (its sub-menu)
    // may stand: not over the status bar, whose tips change with the entries.
    static QRect below(const QImage& shot, const MenuBar& bar, int left) {
        return QRect(left, bar.band.bottom() + 2, 420, shot.height() - bar.band.bottom() - 90);
    }
    // Opens the View menu (the menu bar's second title) and answers the menu's place.
    QRect openView(const QImage& before, const MenuBar& bar) {
        m_screen.click(bar.titles[1].center());
        const QRect area = below(before, bar, bar.titles[1].left() - 12);
        turnUntil([&] { return changedIn(before, screenShot(), area).height() > 60; }, 5000);
        pause(300);
        return changedIn(before, screenShot(), area);
    }
    ProgramOnScreen m_screen;
};

} // namespace

TEST_F(LanguageSelectProgram, ATranslatedTableBesideTheProgramIsChosenInTheViewMenu) {
    RunningProgram run;
    const QString program = programWith(
        run, {{QStringLiteral("1031.xml"),
               QByteArray("<Strings><String id=\"12204\">Fenster und Seite&#10;Ansicht des Fensters&#10;Ansicht</String>"
                          "<String id=\"12045\">Datei&#10;Datei&#10;Datei</String></Strings>")}});
    ASSERT_TRUE(m_screen.start(run, program, {})) << m_screen.log().toStdString();
    pause(800);
    const QImage started = screenShot();
    keepShot(started, "language-select-1-started");
    const MenuBar bar = menuBarOn(started);
    ASSERT_GE(bar.titles.size(), 3) << "no menu bar at the top of the screen";

    const QRect menu = openView(started, bar);
    const QImage opened = screenShot();
    keepShot(opened, "language-select-2-view-menu");
    const QList<TextLine> entries = textLines(opened, menu);
    ASSERT_GE(entries.size(), 3) << "the View menu did not open";
    const TextLine language = entries.last();
    EXPECT_LT(language.text, kDark) << "the last entry, Language Select, is greyed: " << describe(entries).toStdString();

    // Its popup lists English and the table's language.
    m_screen.moveTo(QPoint(language.rect.left() + 40, language.rect.center().y() - 2));
    m_screen.click(QPoint(language.rect.left() + 44, language.rect.center().y()));
    const QRect beside = below(opened, bar, menu.right() + 1);
    turnUntil([&] { return changedIn(opened, screenShot(), beside).width() > 40; }, 5000);
    pause(300);
    const QImage listed = screenShot();
    keepShot(listed, "language-select-3-languages");
    const QList<TextLine> choices = textLines(listed, changedIn(opened, listed, beside));
    ASSERT_EQ(choices.size(), 2) << "English and German: " << describe(choices).toStdString();

    // Choosing German puts the table's texts on the menu bar.
    m_screen.click(choices[1].rect.center());
    const int viewWidth = bar.titles[1].width(), fileWidth = bar.titles[0].width();
    MenuBar after;
    EXPECT_TRUE(turnUntil([&] {
        after = menuBarOn(screenShot());
        return after.titles.size() >= 3 && after.titles[0].width() != fileWidth && after.titles[1].width() > viewWidth;
    }, 20000)) << "the menu bar did not take the table's texts";
    // The bar is read once it stands still: a loaded machine can show it
    // between two titles' changes.
    const QImage german = kptest::screenAtRest();
    keepShot(german, "language-select-4-german");
    after = menuBarOn(german);
    ASSERT_GE(after.titles.size(), 3);
    EXPECT_NE(after.titles[0].width(), fileWidth) << "\"Datei\" in place of \"File\"";
    EXPECT_GT(after.titles[1].width(), viewWidth) << "\"Ansicht\" in place of \"View\"";
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);
}

TEST_F(LanguageSelectProgram, WithNothingToChooseTheEntryIsNotShownAndEscapeClosesTheMenu) {
    RunningProgram run;
    const QString program = programWith(run, {});
    ASSERT_TRUE(m_screen.start(run, program, {})) << m_screen.log().toStdString();
    pause(800);
    const QImage started = screenShot();
    const MenuBar bar = menuBarOn(started);
    ASSERT_GE(bar.titles.size(), 3) << "no menu bar at the top of the screen";
    const QRect menu = openView(started, bar);
    const QImage opened = screenShot();
    keepShot(opened, "language-select-5-none");
    const QList<TextLine> entries = textLines(opened, menu);
    ASSERT_GE(entries.size(), 3) << "the View menu did not open";
    // Language Select would be the last entry, and greyed: the last one is a
    // state command written in black.
    EXPECT_LT(entries.last().text, kDark) << "a greyed last entry: " << describe(entries).toStdString();
    m_screen.key(kVkEscape);
    const QRect area = below(started, bar, bar.titles[1].left() - 12);
    EXPECT_TRUE(turnUntil([&] { return changedIn(started, screenShot(), area).height() < 40; }, 5000))
        << "Escape leaves the menu open";
    keepShot(screenShot(), "language-select-6-escaped");
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);
}
