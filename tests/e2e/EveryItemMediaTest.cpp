// The media of the every-item lesson, made the way a teacher makes them
// through the standard frame's own menus, panes and keyboard: pictures
// (PNG, an animated GIF, an EMF), a video, a sound and a Flash movie placed
// from files through Insert > Insert Picture...; a typed text box with two
// fonts and a bold word, a group, a stroke with a hyperlink, the "Fade in"
// effect and its button turned into a jump to page 3, and an interaction (a
// click on the picture shows the text). The lesson is saved, its file read
// back, and then presented: the fade-in plays, the interaction plays on a
// click on the picture and the action button jumps to page 3.
//
// Like the rest of the every-item lesson it needs Xvfb, openbox, dbus-daemon
// and the accessibility bus; on failure (or with KP_E2E_KEEP set) the
// screenshots and both programs' logs go to "EveryItemMedia" in the test output folder.
#include "e2e/EveryItemLessonKit.h"

#include "canvas/storage/KpStorageSettings.h"
#include "tests/resources/PictureFiles.h"
#include "tests/support/KpMovieFiles.h"
#include "tests/support/KpSoundFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using namespace e2e;

// A two-colour GIF of width x height whose frames alternate between colour
// index 0 (deep blue) and 1 (orange), each shown for `delay` hundredths of a
// second, looping. The picture data is written with 3-bit codes and a clear
// code before every pixel, which any reader decodes.
QByteArray blinkingGif(int width, int height, int frames, int delay) {
    QByteArray b("GIF89a");
    kppic::le16(b, uint16_t(width));
    kppic::le16(b, uint16_t(height));
    b += QByteArray::fromHex("800000");       // a global table of two colours
    b += QByteArray::fromHex("1E3CB4FF9A1E"); // deep blue, orange
    // The looping extension: forever.
    b += QByteArray::fromHex("21FF0B") + QByteArray("NETSCAPE2.0") + QByteArray::fromHex("03010000") + char(0);
    for (int f = 0; f < frames; ++f) {
        b += QByteArray::fromHex("21F90400");
        kppic::le16(b, uint16_t(delay));
        b += QByteArray::fromHex("0000");
        b += char(0x2C);
        kppic::le16(b, 0);
        kppic::le16(b, 0);
        kppic::le16(b, uint16_t(width));
        kppic::le16(b, uint16_t(height));
        b += char(0);
        b += char(2); // the smallest code size
        // Codes of 3 bits: clear (4), the pixel, ... , end (5).
        QByteArray data;
        uint32_t acc = 0;
        int count = 0;
        const auto put = [&](uint32_t code) {
            acc |= code << count;
            count += 3;
            while (count >= 8) {
                data += char(acc & 0xff);
                acc >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < width * height; ++i) {
            put(4);
            put(uint32_t(f % 2));
        }
        put(5);
        if (count > 0) data += char(acc & 0xff);
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            b += char(block.size());
            b += block;
        }
        b += char(0);
    }
    b += char(0x3B);
    return b;
}

class EveryItemMedia : public LessonRun {
protected:
    // The right button pressed and let go at the place (the item menu).
    void rightClick(QPoint at) {
        m_input->moveTo(at);
        taken();
        XTestFakeButtonEvent(m_input->display(), 3, True, 0);
        XTestFakeButtonEvent(m_input->display(), 3, False, 0);
        XFlush(m_input->display());
        atRest();
    }


    // The selection's menu handle (the grey square at its lower left corner)
    // inside the area of the screen: the centre of its pixels.
    std::optional<QPoint> menuHandleIn(const QRect& area) {
        const QImage shot = m_input->screen();
        long sx = 0, sy = 0, n = 0;
        const QRect a = area & shot.rect();
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - 120) < 5 && std::abs(qGreen(p) - 120) < 5 && std::abs(qBlue(p) - 120) < 5) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n < 80) return std::nullopt;
        return QPoint(int(sx / n), int(sy / n));
    }
    // The operations menu of the selection, opened from its menu handle, and
    // the entry of its last submenu ("Actions and effects") that lies `down`
    // entries below the first, chosen with the keyboard (a popup menu is no
    // window of its own for assistive technology).
    bool chooseActionOrEffect(const QRect& handleArea, int down, const QString& label) {
        // A loaded machine paints the selection a moment after the drag.
        std::optional<QPoint> handle;
        waitFor([&] { return (handle = menuHandleIn(handleArea)).has_value(); }, 5000);
        if (!handle) {
            grab(QStringLiteral("no-menu-handle-") + label);
            ADD_FAILURE() << "no menu handle of the selection for " << label.toStdString();
            return false;
        }
        click(*handle);
        atRest();
        key(XK_Up);
        key(XK_Right);
        atRest();
        for (int i = 0; i < down; ++i) key(XK_Down);
        grab(QStringLiteral("menu-") + label);
        key(XK_Return);
        atRest();
        return true;
    }
    // A dialog of the program by its title, answered through its OK button.
    bool answerDialog(const QString& title, const std::function<void(const AccessibleRef&)>& fill) {
        const AccessibleRef dialog = shown(QStringLiteral("dialog"), title);
        if (dialog.service.isEmpty()) return false;
        atRest();
        fill(dialog);
        std::optional<AccessibleRef> ok = m_access.find(dialog, QStringLiteral("push button"), QStringLiteral("OK"));
        if (!ok) ok = m_access.find(dialog, QStringLiteral("push button"), QStringLiteral("Ok"));
        if (!ok) {
            ADD_FAILURE() << "no OK in " << title.toStdString() << ":\n" << m_access.dump(dialog).toStdString();
            return false;
        }
        click(m_access.extents(*ok).center());
        return waitFor([&] { return !m_access.find(*m_program, QStringLiteral("dialog"), title, 2); }, 5000);
    }

    // Where the screen changed between two shots inside the area: the centre
    // of the changed pixels (none when fewer than `least` changed).
    static std::optional<QPoint> changeIn(const QImage& a, const QImage& b, const QRect& area, int least = 60) {
        long sx = 0, sy = 0, n = 0;
        const QRect r = area & a.rect() & b.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n < least) return std::nullopt;
        return QPoint(int(sx / n), int(sy / n));
    }
    // The bounding rectangle of the pixels near the colour inside the area.
    static QRect boxOf(const QImage& shot, const QRect& area, QRgb colour) {
        QRect box;
        const QRect r = area & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) < 40)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }
    // Dark pixels (text and ink) inside the area.
    static int darkIn(const QImage& shot, const QRect& area) {
        int n = 0;
        const QRect r = area & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(shot.pixel(x, y)) < 110;
        return n;
    }
    // The centre of the pixels near the colour inside the area.
    static std::optional<QPoint> colourIn(const QImage& shot, const QRect& area, QRgb colour, int least = 200) {
        long sx = 0, sy = 0, n = 0;
        const QRect r = area & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) < 40) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n < least) return std::nullopt;
        return QPoint(int(sx / n), int(sy / n));
    }

    // Saves through File > Save as and reads the file back: each page's item
    // types (none when it was not saved).
    std::vector<QStringList> saveAndRead(const QString& lesson) {
        if (!saveAs(lesson)) {
            ADD_FAILURE() << "the lesson was not saved";
            return {};
        }
        return itemTypes(lesson);
    }
};

} // namespace

TEST_F(EveryItemMedia, PicturesVideoSoundAndFlashPlacedFromFilesShowAndAreSaved) {
    // The teacher's files: a striped PNG, a blinking GIF, an enhanced
    // metafile, a short video, a sound and a Flash movie.
    const QString folder = m_root.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString png = folder + QStringLiteral("/stripes.png"), gif = folder + QStringLiteral("/blink.gif"),
                  emf = folder + QStringLiteral("/square.emf"), video = folder + QStringLiteral("/clip.mp4"),
                  sound = folder + QStringLiteral("/tone.wav"), flash = folder + QStringLiteral("/movie.swf");
    QImage stripes(200, 120, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixel(x, y, (x / 10) % 2 ? qRgb(20, 90, 200) : qRgb(250, 210, 30));
    ASSERT_TRUE(stripes.save(png));
    ASSERT_TRUE(kppic::write(gif, blinkingGif(40, 30, 2, 30)));
    ASSERT_TRUE(kppic::write(emf, kppic::emf(160, 100, 0x0000A000u))); // green
    QByteArray samples;
    for (int i = 0; i < 8000; ++i) samples += char(128 + int(100 * std::sin(i * 2 * M_PI * 440 / 8000)));
    ASSERT_TRUE(kppic::write(sound, kptest::monoPcmWave(8000, 8, samples)));
    ASSERT_TRUE(kppic::write(flash, kptest::fws(kptest::movieBody(0, 320 * 20, 0, 240 * 20, 16, 12, 10))));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"),
                                            QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), video});
    ASSERT_TRUE(ffmpeg.waitForStarted(5000)) << "ffmpeg is needed (package ffmpeg)";
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAll().toStdString();

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("media-1-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";
    ASSERT_GT(page.height(), 380) << "no page on the screen";

    // Six cells of the page, three a row: each file placed at its cell's corner.
    const int cw = page.width() / 3, ch = page.height() / 2;
    const auto cell = [&](int i) { return QRect(page.left() + (i % 3) * cw, page.top() + (i / 3) * ch, cw, ch); };
    struct Placed {
        QString file;
        bool dragged;
    };
    const std::vector<Placed> files = {{png, false}, {gif, true}, {emf, false}, {video, true}, {sound, false}, {flash, true}};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].file.toStdString());
        const QRect c = cell(int(i));
        const QPoint at = c.topLeft() + QPoint(20, 20);
        ASSERT_TRUE(placeFromFile(files[i].file, at, files[i].dragged ? std::optional<QPoint>(at + QPoint(cw - 50, ch / 2)) : std::nullopt));
        // Each lands in its own cell (a click elsewhere ends the selection).
        ASSERT_TRUE(press(QStringLiteral("Select")));
        click(QPoint(page.right() - 5, page.bottom() - 5));
        const QImage now = grab(QStringLiteral("media-2-placed-%1").arg(i));
        EXPECT_GT(changed(empty, now, c.adjusted(10, 10, -10, -10)), 400) << "nothing shows where it was placed";
    }
    grab(QStringLiteral("media-3-all-placed"));

    // The GIF's frames advance on the screen while it is selected: orange
    // and blue in turn.
    const QRect gifArea(cell(1).topLeft() + QPoint(40, 40), cell(1).topLeft() + QPoint(cw - 60, ch / 2 - 20));
    click(gifArea.center());
    const auto orange = [&](const QImage& shot) {
        int n = 0;
        const QRect a = gifArea & shot.rect();
        for (int y = a.top(); y <= a.bottom(); y += 2)
            for (int x = a.left(); x <= a.right(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) > 120 && qGreen(p) < 190 && qBlue(p) < 80;
            }
        return n;
    };
    int mostOrange = 0, leastOrange = 1 << 30;
    waitFor([&] {
        const int n = orange(m_input->screen());
        mostOrange = std::max(mostOrange, n);
        leastOrange = std::min(leastOrange, n);
        return mostOrange > 100 && leastOrange < 10;
    }, 8000);
    EXPECT_GT(mostOrange, 100) << "the GIF's orange frame never showed";
    EXPECT_LT(leastOrange, 10) << "the GIF stayed on its orange frame: its frames do not advance";

    // Saved: each item of its kind, each with its file in the container.
    const QString lesson = m_root.file(QStringLiteral("lessons/media.tev"));
    const std::vector<QStringList> types = saveAndRead(lesson);
    ASSERT_EQ(types.size(), 1u);
    const QString list = types[0].join(u',');
    EXPECT_EQ(types[0].count(QStringLiteral("KpImagePic")), 3) << list.toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpMediaVideo")), 1) << list.toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpMediaAudio")), 1) << list.toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpMediaFlash")), 1) << list.toStdString();
    const QString xml = savedXml(lesson);
    for (const QString name : {QStringLiteral("stripes.png"), QStringLiteral("blink.gif"), QStringLiteral("square.emf"),
                               QStringLiteral("clip.mp4"), QStringLiteral("tone.wav"), QStringLiteral("movie.swf")})
        EXPECT_TRUE(xml.contains(name)) << name.toStdString() << " is not named in the saved lesson:\n" << xml.left(4000).toStdString();
}

TEST_F(EveryItemMedia, TextInTwoFontsAGroupAndAHyperlinkAreMadeFromTheMenusAndSaved) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("text-01-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";
    ASSERT_GT(page.height(), 380) << "no page on the screen";
    const QPoint nowhere(page.right() - 10, page.bottom() - 10); // a click there ends the selection

    // A text box: "serif" in another font, "bold" bold, chosen on the text bar.
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Text")));
    const QPoint textAt(page.left() + 60, page.top() + 200);
    click(textAt);
    type(QStringLiteral("Plain bold serif"));
    for (int i = 0; i < 5; ++i) key(XK_Left, XK_Shift_L);
    const AccessibleRef textBar = shown(QStringLiteral("tool bar"), QStringLiteral("Text box"));
    ASSERT_FALSE(textBar.service.isEmpty()) << "no text bar while typing";
    const std::optional<AccessibleRef> font = m_access.find(textBar, QStringLiteral("combo box"), QString(), 1);
    ASSERT_TRUE(font) << m_access.dump(textBar).toStdString();
    const QRect fontBox = m_access.extents(*font);
    click(QPoint(fontBox.left() + 20, fontBox.center().y()));
    // The font box has the keys before the name is typed and shows the font
    // chosen before the selection is made (a busy program takes each step late).
    const auto fontHasKeys = [&] { return m_access.has(*font, AccessibleState::Focused) || m_access.focused(*font).has_value(); };
    EXPECT_TRUE(waitFor(fontHasKeys, 20000)) << "the font box does not take the keys";
    key(XK_a, XK_Control_L);
    type(QStringLiteral("DejaVu Serif"));
    key(XK_Return);
    EXPECT_TRUE(waitFor([&] { return m_access.name(*font) == QStringLiteral("DejaVu Serif"); }, 20000))
        << "the font box shows " << m_access.name(*font).toStdString();
    atRest();
    key(XK_Left);
    key(XK_Left);
    for (int i = 0; i < 4; ++i) key(XK_Left, XK_Shift_L);
    ASSERT_TRUE(press(QStringLiteral("Bold"), QStringLiteral("Text box")));
    const QImage typed = grab(QStringLiteral("text-02-typed"));
    EXPECT_GT(darkIn(typed, QRect(textAt.x() - 10, textAt.y() - 20, 260, 50)), 150) << "no text on the screen";

    // Two strokes joined into a group from the item menu (Group > Group),
    // and a third stroke low down for the hyperlink.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int gx = page.left() + page.width() / 2 + 40, gy = page.top() + 60;
    drag(QPoint(gx, gy), QPoint(gx + 120, gy + 10));
    drag(QPoint(gx, gy + 50), QPoint(gx + 120, gy + 60));
    const int hy = page.bottom() - 60;
    drag(QPoint(gx, hy), QPoint(gx + 160, hy));
    ASSERT_TRUE(press(QStringLiteral("Select")));
    drag(QPoint(gx - 20, gy - 20), QPoint(gx + 150, gy + 80));
    key(XK_c, XK_Control_L); // Paste is offered from now on: the entries keep their places
    rightClick(QPoint(gx + 60, gy + 5));
    for (int i = 0; i < 6; ++i) key(XK_Down); // Cut, Copy, Paste, Delete, Align, Group
    key(XK_Right);
    grab(QStringLiteral("text-03-group-menu"));
    key(XK_Return);
    atRest();

    // "Hyperlink..." on the third stroke from its right-click menu's
    // "Actions and effects" (the same entries as its menu handle's): its
    // dialog takes the address.
    click(nowhere);
    rightClick(QPoint(gx + 80, hy));
    key(XK_Up);    // the last entry: "Actions and effects"
    key(XK_Right); // its first: "Action panel"
    for (int i = 0; i < 3; ++i) key(XK_Down); // Effects panel, Open file..., Hyperlink...
    grab(QStringLiteral("text-04-hyperlink-entry"));
    key(XK_Return);
    EXPECT_TRUE(answerDialog(QStringLiteral("Set action"), [&](const AccessibleRef&) {
        type(QStringLiteral("http"));
        key(XK_semicolon, XK_Shift_L);
        type(QStringLiteral("//example.org/lesson"));
    })) << "the right-click menu's Actions and effects offer no Hyperlink...";
    click(nowhere);
    grab(QStringLiteral("text-05-made"));

    // Saved: the text with both fonts and its bold word, the group of two
    // strokes, the stroke with its hyperlink.
    const QString lesson = m_root.file(QStringLiteral("lessons/text.tev"));
    const std::vector<QStringList> types = saveAndRead(lesson);
    ASSERT_EQ(types.size(), 1u);
    const QString list = types[0].join(u',');
    EXPECT_EQ(types[0].count(QStringLiteral("KpTextBoard")), 1) << list.toStdString();
    EXPECT_EQ(types[0].count(QStringLiteral("KpGroupItem")), 1) << list.toStdString();
    EXPECT_EQ(types[0].size(), 3) << "the text, the group and the linked stroke: " << list.toStdString();
    const QString xml = savedXml(lesson);
    const QRegularExpressionMatch text = QRegularExpression(QStringLiteral("<KpTextBoard [^>]*Text=\"([^\"]*)\"")).match(xml);
    ASSERT_TRUE(text.hasMatch()) << "no text box in the saved lesson";
    const QString rtf = text.captured(1);
    EXPECT_TRUE(rtf.contains(QStringLiteral("DejaVu Serif;"))) << "the second font is not in the text: " << rtf.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\\\f0[^\\\\]*\\\\fs\\d+ Plain")).match(rtf).hasMatch())
        << "the first word is not in the first font: " << rtf.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\\\f1\\\\fs\\d+ serif")).match(rtf).hasMatch())
        << "\"serif\" is not in the second font: " << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b bold\\plain"))) << "\"bold\" alone is not bold: " << rtf.toStdString();
    const QRegularExpressionMatch group =
        QRegularExpression(QStringLiteral("<GroupSonItems>(.*)</GroupSonItems>"), QRegularExpression::DotMatchesEverythingOption).match(xml);
    ASSERT_TRUE(group.hasMatch()) << "no group in the saved lesson";
    EXPECT_EQ(group.captured(1).count(QStringLiteral("<KpSmoothStroke ")), 2) << "the group does not hold the two strokes";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<actionHyperlink [^>]*HyperLink=\"http://example.org/lesson\"")).match(xml).hasMatch())
        << "the hyperlink is not saved";
}

TEST_F(EveryItemMedia, AFadeInAJumpAndAnInteractionAreSavedAndPlayInTheShow) {
    const QString png = m_root.file(QStringLiteral("media/sun.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(png).path()));
    QImage sun(160, 100, QImage::Format_RGB32);
    sun.fill(qRgb(250, 210, 30));
    ASSERT_TRUE(sun.save(png));
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("show-01-started"));
    const QRect page = pageIn(empty, slideArea());
    ASSERT_GT(page.width(), 400) << "no page on the screen";
    ASSERT_GT(page.height(), 380) << "no page on the screen";
    const QPoint nowhere(page.right() - 10, page.bottom() - 10); // a click there ends the selection

    // Pages 2 and 3 (a stroke low on page 3), then back to page 1.
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    ASSERT_TRUE(press(QStringLiteral("New white slide")));
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    drag(QPoint(page.left() + 80, page.bottom() - 80), QPoint(page.right() - 80, page.bottom() - 80));
    ASSERT_TRUE(press(QStringLiteral("Previous slide")));
    ASSERT_TRUE(press(QStringLiteral("Previous slide")));
    atRest();

    // The picture top left, a text box under it, two strokes right.
    ASSERT_TRUE(placeFromFile(png, page.topLeft() + QPoint(30, 30)));
    const QPoint picture = page.topLeft() + QPoint(30 + 40, 30 + 30);
    ASSERT_TRUE(choose(QStringLiteral("Insert"), QStringLiteral("Text")));
    const QPoint textAt(page.left() + 60, page.top() + 200);
    click(textAt);
    type(QStringLiteral("Hello class"));
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int gx = page.left() + page.width() / 2 + 40, gy = page.top() + 60;
    drag(QPoint(gx, gy), QPoint(gx + 120, gy + 10));
    ASSERT_TRUE(press(QStringLiteral("Select")));

    // "Fade in" on the text, "Rotate" on the stroke: each puts its button beside its items.
    click(nowhere);
    atRest();
    const QImage beforeEffects = m_input->screen();
    pastDoubleClickTime(); // apart from the next click: no double click
    click(textAt + QPoint(10, 5));
    ASSERT_TRUE(chooseActionOrEffect(QRect(textAt.x() - 50, textAt.y() - 10, 100, 80), 8, QStringLiteral("fade-in")));
    click(nowhere);
    atRest();
    const QImage faded = m_input->screen();
    const std::optional<QPoint> fadeButton = changeIn(beforeEffects, faded, page);
    ASSERT_TRUE(fadeButton) << "no button came with the fade-in";
    pastDoubleClickTime();
    click(QPoint(gx + 60, gy + 5));
    ASSERT_TRUE(chooseActionOrEffect(QRect(gx - 40, gy - 30, 80, 80), 7, QStringLiteral("rotate")));
    click(nowhere);
    atRest();
    const QImage rotated = grab(QStringLiteral("show-02-effects"));
    const std::optional<QPoint> jumpButton = changeIn(faded, rotated, page);
    ASSERT_TRUE(jumpButton) << "no button came with the rotation";

    // The rotation's button also turns to page 3 ("Turn to slide...", the third slide).
    drag(*jumpButton - QPoint(30, 30), *jumpButton + QPoint(30, 30));
    ASSERT_TRUE(chooseActionOrEffect(QRect(jumpButton->x() - 45, jumpButton->y(), 45, 45), 4, QStringLiteral("turn-to-slide")));
    EXPECT_TRUE(answerDialog(QStringLiteral("Set action"), [&](const AccessibleRef& dialog) {
        const std::optional<AccessibleRef> slides = m_access.find(dialog, QStringLiteral("combo box"), QString());
        ASSERT_TRUE(slides);
        const QRect box = m_access.extents(*slides);
        click(QPoint(box.left() + 15, box.center().y()));
        key(XK_Down);
        key(XK_Down);
        grab(QStringLiteral("show-03-slide-three"));
    })) << "the slide dialog did not take page 3";
    // On the "Action panel" (its first entry) the jump goes up before the
    // rotation: the button's first click turns the page.
    ASSERT_TRUE(chooseActionOrEffect(QRect(jumpButton->x() - 45, jumpButton->y(), 45, 45), 0, QStringLiteral("action-panel")));
    const AccessibleRef actions = shown(QStringLiteral("frame"), QStringLiteral("Action panel"));
    ASSERT_FALSE(actions.service.isEmpty());
    const auto rowOf = [&](const QString& name) {
        const std::optional<AccessibleRef> row = m_access.find(actions, QStringLiteral("tree item"), name);
        return row ? m_access.extents(*row) : QRect();
    };
    ASSERT_FALSE(rowOf(QStringLiteral("Turn to Slide")).isEmpty()) << m_access.dump(actions).toStdString();
    ASSERT_FALSE(rowOf(QStringLiteral("Special effects ...")).isEmpty()) << m_access.dump(actions).toStdString();
    click(rowOf(QStringLiteral("Turn to Slide")).center());
    const AccessibleRef up = shown(QStringLiteral("push button"), QStringLiteral("Up"), &actions);
    ASSERT_FALSE(up.service.isEmpty());
    click(m_access.extents(up).center());
    EXPECT_TRUE(waitFor([&] { return rowOf(QStringLiteral("Turn to Slide")).top() < rowOf(QStringLiteral("Special effects ...")).top(); }, 3000))
        << "Up did not put the jump first";
    grab(QStringLiteral("show-03b-action-panel"));

    // The interaction: on the "Effects interactive panel" the picture dropped
    // on the trigger cell, the text on the result cell, and "Show the object"
    // picked as its action.
    click(nowhere);
    const AccessibleRef tab = shown(QStringLiteral("page tab"), QStringLiteral("Effects interactive panel"));
    ASSERT_FALSE(tab.service.isEmpty());
    click(m_access.extents(tab).center());
    const AccessibleRef panel = shown(QStringLiteral("frame"), QStringLiteral("Effects interactive panel"));
    ASSERT_FALSE(panel.service.isEmpty());
    const auto cells = [&] {
        QList<QRect> out;
        if (const std::optional<AccessibleRef> tree = m_access.find(panel, QStringLiteral("tree"), QString()))
            for (const AccessibleRef& c : m_access.children(*tree))
                if (m_access.role(c) == u"tree item") out << m_access.extents(c);
        return out;
    };
    const QRect panelArea = m_access.extents(panel);
    ASSERT_GE(cells().size(), 4) << m_access.dump(panel).toStdString();
    atRest();
    click(picture);
    atRest();
    pastDoubleClickTime(); // the drag's press is no second click
    drag(picture, cells()[0].center(), 40);
    // The result cell lies right of the panel's edge: the list is scrolled to
    // it with the arrow key.
    click(cells()[0].center());
    for (int i = 0; i < 40 && !panelArea.contains(cells().value(1).center()); ++i) key(XK_Right);
    ASSERT_TRUE(panelArea.contains(cells().value(1).center())) << "the result cell never came into sight";
    atRest();
    click(textAt + QPoint(10, 5));
    atRest();
    pastDoubleClickTime(); // the drag's press is no second click
    drag(textAt + QPoint(10, 5), cells()[1].center(), 40);
    click(cells()[1].center());
    for (int i = 0; i < 60 && !panelArea.contains(cells().value(3).center()); ++i) key(XK_Right);
    ASSERT_TRUE(panelArea.contains(cells().value(3).center())) << "the action cell never came into sight";
    const QRect actionCell = cells()[3];
    click(actionCell.center());
    click(actionCell.center());
    atRest();
    type(QStringLiteral("Show"));
    key(XK_Return);
    atRest();
    grab(QStringLiteral("show-04-interaction"));

    // Saved: both buttons, the jump, the effect and the interaction.
    const QString lesson = m_root.file(QStringLiteral("lessons/show.tev"));
    const std::vector<QStringList> types = saveAndRead(lesson);
    ASSERT_EQ(types.size(), 3u);
    const QString list = types[0].join(u',');
    EXPECT_EQ(types[0].count(QStringLiteral("KpActionButton")), 2) << list.toStdString();
    const QString xml = savedXml(lesson);
    const auto netIds = [&](const QString& element) {
        QStringList ids;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("<") + element + QStringLiteral(" [^>]*NetID=\"(\\d+)\"")).globalMatch(xml);
        while (it.hasNext()) ids << it.next().captured(1);
        return ids;
    };
    const QStringList pictureIds = netIds(QStringLiteral("KpImagePic")), textIds = netIds(QStringLiteral("KpTextBoard")),
                      slideIds = netIds(QStringLiteral("Slide"));
    ASSERT_EQ(pictureIds.size(), 1);
    ASSERT_EQ(textIds.size(), 1);
    ASSERT_EQ(slideIds.size(), 3) << "three pages";
    // The fade-in names the text; a button plays it; another button goes to the third page.
    const QRegularExpressionMatch fade =
        QRegularExpression(QStringLiteral("<Effect EffectName=\"\u6e10\u73b0\"[^>]*EffectNetID=\"(\\d+)\" EffectRangeNetIDs=\"(\\d+),\"")).match(xml);
    ASSERT_TRUE(fade.hasMatch()) << "no fade-in in the saved lesson";
    EXPECT_EQ(fade.captured(2), textIds[0]) << "the fade-in is not on the text";
    EXPECT_TRUE(xml.contains(QStringLiteral("<actionEffect ActionType=\"actionEffect\" EffectsNetID=\"") + fade.captured(1) + u','))
        << "no button plays the fade-in";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<MouseLeftDown><actionGotoSlide [^>]*GotoSlideNetID=\"") +
                                   slideIds[2] + QStringLiteral("\"/><actionEffect "))
                    .match(xml)
                    .hasMatch())
        << "no button goes to page 3 first: "
        << QRegularExpression(QStringLiteral("<KpActionButton .*?</KpActionButton>")).globalMatch(xml).next().captured(0).toStdString();
    // The interaction: a click on the picture shows the text.
    const QString interaction = QString(xml).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<activeItem value=\"") + pictureIds[0] + QStringLiteral("\"[^>]*><targetItem value=\"") +
                                   textIds[0] + QStringLiteral("\"[^>]*><activeMode value=\"click\"/><interactiveType value=\"ACTION_SHOW\"/>"))
                    .match(interaction)
                    .hasMatch())
        << "the interaction is not saved";

    // The show from the first page: the text waits for its interaction.
    const QRect editedPicture = boxOf(m_input->screen(), page, qRgb(250, 210, 30));
    const AccessibleRef play = shown(QStringLiteral("push button"), QStringLiteral("Play from the first slide"));
    ASSERT_FALSE(play.service.isEmpty());
    click(m_access.extents(play).center());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect shownPicture;
    ASSERT_TRUE(waitFor([&] {
        shownPicture = boxOf(m_input->screen(), screen, qRgb(250, 210, 30));
        return !m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar")) && shownPicture.width() > 20;
    }, 10000)) << "the show did not start with page 1";
    atRest();
    // The page on the show's screen: the edited page's points scaled about the picture.
    const double scale = double(shownPicture.width()) / double(editedPicture.width());
    const auto onShow = [&](QPoint edited) {
        return shownPicture.topLeft() + ((edited - editedPicture.topLeft()) * scale);
    };
    // Each button where its blue face shows near its edited place.
    const QImage first = grab(QStringLiteral("show-05-first-page"));
    const auto buttonOnShow = [&](QPoint edited) {
        const QPoint near = onShow(edited);
        return colourIn(first, QRect(near - QPoint(40, 40), QSize(80, 80)), qRgb(60, 130, 220), 30).value_or(near);
    };
    // The fade-in's button stands right of the text, the rotation's right of the stroke.
    const QPoint textOnShow = onShow(textAt), strokeEnd = onShow(QPoint(gx + 120, gy + 10));
    const QPoint fadeShown = colourIn(first, QRect(textOnShow.x(), textOnShow.y() - 50, 420, 100), qRgb(60, 130, 220), 30)
                                 .value_or(buttonOnShow(*fadeButton));
    const QPoint jumpShown = colourIn(first, QRect(strokeEnd.x(), strokeEnd.y() - 80, 200, 160), qRgb(60, 130, 220), 30)
                                 .value_or(buttonOnShow(*jumpButton));
    // The text's band ends left of its button.
    const QRect textShown(onShow(textAt - QPoint(10, 20)), QPoint(fadeShown.x() - 25, onShow(textAt + QPoint(0, 25)).y()));
    EXPECT_LT(darkIn(first, textShown), 20) << "the text shows before its interaction";
    // A click on the picture shows the text.
    click(shownPicture.center());
    EXPECT_TRUE(waitFor([&] { return darkIn(m_input->screen(), textShown) > 100; }, 8000)) << "a click on the picture did not show the text";
    grab(QStringLiteral("show-06-picture-clicked"));
    // The fade-in's button fades the text in: it comes over several frames,
    // looked at from the click on until the text stands at full strength
    // (three looks alike).
    clickAndLook(fadeShown);
    std::vector<int> frames;
    waitFor([&] {
        const QImage shot = m_input->screen();
        frames.push_back(darkIn(shot, textShown));
        if (frames.size() % 8 == 1 && frames.size() < 200) m_shots.emplace_back(QStringLiteral("show-07-fading-%1").arg(frames.size()), shot);
        const size_t n = frames.size();
        return n >= 3 && frames[n - 1] > 100 && frames[n - 1] == frames[n - 2] && frames[n - 2] == frames[n - 3];
    }, 30000);
    grab(QStringLiteral("show-07-faded-in"));
    ASSERT_FALSE(frames.empty());
    const int shownText = frames.back(), faintest = *std::min_element(frames.begin(), frames.end());
    EXPECT_GT(shownText, 100) << "the text is not there after its fade-in";
    EXPECT_LT(faintest, shownText / 2) << "the fade-in did not start from a faint text";
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](int n) { return n > faintest + 10 && n < shownText - 10; }))
        << "no frame between faint and full: the text did not fade in";
    // The other button goes to page 3: the picture goes.
    click(jumpShown);
    EXPECT_TRUE(waitFor([&] { return boxOf(m_input->screen(), screen, qRgb(250, 210, 30)).width() < 5; }, 8000))
        << "the action button did not leave page 1";
    const QImage third = grab(QStringLiteral("show-08-page-3"));
    EXPECT_GT(darkIn(third, QRect(0, screen.height() / 2, screen.width(), screen.height() / 2)) +
                  boxOf(third, QRect(0, screen.height() / 2, screen.width(), screen.height() / 2), qRgb(255, 0, 0)).width(),
              100)
        << "page 3's stroke is not on the screen";
    // Escape ends the show; the frame asks whether to keep what was written during it: "No".
    key(XK_Escape);
    const AccessibleRef no = shown(QStringLiteral("push button"), QStringLiteral("No"));
    ASSERT_FALSE(no.service.isEmpty()) << "no question on ending the show";
    click(m_access.extents(no).center());
    EXPECT_TRUE(waitFor([&] { return m_access.find(*m_program, QStringLiteral("tool bar"), QStringLiteral("Main toolbar")).has_value(); }, 5000))
        << "the frame did not come back after the show";
}
