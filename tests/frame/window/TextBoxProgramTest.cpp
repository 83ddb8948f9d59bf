// Text boxes and handwriting as a teacher meets them in the running program
// (Marmalo --mode 0 on the runner's X server under openbox, driven through
// XTest and xdotool and looked at on the screen, on the page's default view):
// typed text keeps the size it had in the editor and its box keeps its
// width, an edit is one undo step; capitals written with the mouse become
// a text of their size where they stand, with the text bar under it. What
// the program saved is read back by a frame of this process.
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/scrivane/SyntheticInk.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "support/TestOutput.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace kptest;

namespace {

constexpr int kInsertText = 37148, kHandwriting = 37949, kSave = 35354, kExit = 35311;
constexpr int kVkZ = 0x5A, kVkY = 0x59;

// Text and ink: dark, in the pen's colour or grey (the selection's coloured handles are not).
bool dark(QRgb p) {
    const bool grey = std::abs(qRed(p) - qGreen(p)) < 40 && std::abs(qGreen(p) - qBlue(p)) < 40;
    return qGray(p) < 110 && (grey || qRed(p) > 150);
}

// The dark pixels' bounds in the area of the shot (none: a null rectangle).
QRect darkIn(const QImage& shot, const QRect& area) {
    QRect ink;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (dark(line[x])) ink = ink.united(QRect(x, y, 1, 1));
    }
    return ink;
}

int darkCount(const QImage& shot, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) n += dark(line[x]);
    }
    return n;
}

struct SavedBox {
    QString text;
    LONG points = 0;
};

class TextBoxProgram : public ProgramFrameFixture {
protected:
    // An empty lesson saved by a frame of this process, which then goes: the
    // program opens it from its command line and saves into it.
    QString lesson() {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        EXPECT_TRUE(doc);
        if (!doc) return {};
        const QString path = file("lesson.tev");
        EXPECT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
        return path;
    }
    // The text boxes of the lesson as a frame of this process reads them.
    std::vector<SavedBox> savedBoxes(const QString& path) {
        std::vector<SavedBox> out;
        IKpPresentation* doc = makeFrame()->currentPresentation();
        const HRESULT opened = doc ? doc->FileOpen(path) : E_FAIL;
        EXPECT_EQ(opened, S_OK) << path.toStdString();
        if (opened != S_OK) return out;
        kp::ComPtr<IKpSlides> slides;
        LONG slideCount = 0;
        if (FAILED(doc->get_Slides(slides.put())) || !slides || FAILED(slides->get_SlideCount(&slideCount))) return out;
        std::vector<kp::ComPtr<IKpPrimitiveItem>> boxes;
        for (LONG s = 0; s < slideCount; ++s) {
            kp::ComPtr<IKpSlide> slide;
            kp::ComPtr<IKpPrimitiveItems> items;
            ULONG count = 0;
            if (FAILED(slides->get_Slide(s, slide.put())) || !slide || FAILED(slide->get_PrimitiveItems(items.put())) ||
                !items || FAILED(items->get_Count(&count)))
                continue;
            for (ULONG i = 0; i < count; ++i) {
                kp::ComPtr<IKpPrimitiveItem> item;
                QString type;
                if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), item.put())) && item && SUCCEEDED(item->get_Type(&type)) &&
                    type == QLatin1String("KpTextBoard"))
                    boxes.push_back(item);
            }
        }
        for (const kp::ComPtr<IKpPrimitiveItem>& item : boxes) {
            SavedBox box;
            if (kp::ComPtr<IKpItemTextBox> text = kp::query<IKpItemTextBox>(item.get())) {
                text->GetString(&box.text);
                text->SetSelectAll();
                text->GetSize(&box.points);
            }
            box.text = box.text.trimmed();
            out.push_back(box);
        }
        return out;
    }
    // The program started on an empty lesson of its own; the page on the screen (null when none shows).
    QRect startOnLesson(RunningProgram& run, QString* path) {
        *path = lesson();
        if (path->isEmpty() || !m_screen.start(run, {*path})) return {};
        pause(500);
        return pageOnScreen(screenShot());
    }
    void saveAndLeave(RunningProgram& run, const QString& path) {
        ASSERT_TRUE(m_screen.save(kSave, path)) << "the lesson was not saved";
        m_screen.command(kExit);
        ASSERT_EQ(run.waitForExit(20000), 0) << "the program did not end after Save and Exit" << m_screen.log().toStdString();
    }

};

} // namespace

// Insert > Text, a tap on the page and typing: the text shows as large in
// the editor as on the page after a click away, the box keeps its width;
// tapped again, what is typed stays on its line; Ctrl+Z takes that edit
// back (the box stays), Ctrl+Y does it again; the lesson keeps the text.
TEST_F(TextBoxProgram, TypedTextKeepsItsSizeAndWidthAndAnEditIsOneUndoStep) {
    QString path;
    RunningProgram run;
    const QRect page = startOnLesson(run, &path);
    ASSERT_GT(page.width(), 600) << "no page on the screen" << m_screen.log().toStdString();
    const QPoint tap = page.topLeft() + QPoint(120, 120), away = page.bottomRight() - QPoint(120, 120);
    // The line of text and no more (the text bar stands under the box).
    const QRect line(page.left() + 100, tap.y() - 12, page.width() - 120, 44);
    const auto shot = [&](const QString& name) {
        pause(400);
        const QImage image = screenShot();
        keepShot(image, "textbox-" + name);
        return darkIn(image, line);
    };

    m_screen.command(kInsertText);
    m_screen.click(tap);
    m_screen.type(QStringLiteral("Plants need light"));
    const QRect typing = shot("1-typing");
    ASSERT_GT(typing.width(), 60) << "nothing typed shows";
    m_screen.click(away);
    const QRect ended = shot("2-ended");
    // (While typing, the caret stands a little higher and lower than the letters.)
    EXPECT_NEAR(ended.width(), typing.width(), 4) << "typed " << typing.width() << " px wide, shown " << ended.width();
    EXPECT_NEAR(ended.height(), typing.height(), 5);
    EXPECT_NEAR(ended.left(), typing.left(), 3);

    // Tapped behind the last letter, one more character: the line grows.
    m_screen.click(QPoint(ended.right(), ended.center().y()));
    m_screen.type(QStringLiteral("!"));
    const QRect added = shot("3-added");
    EXPECT_NEAR(added.height(), typing.height(), 3) << "the line wrapped";
    EXPECT_GT(added.width(), ended.width());
    m_screen.click(away);
    const QRect edited = shot("4-edited");
    EXPECT_NEAR(edited.height(), ended.height(), 3);
    EXPECT_GT(edited.width(), ended.width() + 2);

    // Ctrl+Z takes the edit back, not the box; Ctrl+Y does it again.
    m_screen.key(kVkZ, true);
    const QRect undone = shot("5-undone");
    ASSERT_FALSE(undone.isNull()) << "undo took the whole box";
    EXPECT_NEAR(undone.width(), ended.width(), 2);
    m_screen.key(kVkY, true);
    const QRect redone = shot("6-redone");
    EXPECT_NEAR(redone.width(), edited.width(), 2);

    saveAndLeave(run, path);
    const std::vector<SavedBox> boxes = savedBoxes(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Plants need light!"));
}

// Insert > Handwriting Recognition, capitals about 120 pixels tall written
// with the mouse, a stroke every 0.35 s: one delay after the last stroke
// they become the word, as tall as the writing and where it stood, and the
// text bar stands under the text; the lesson keeps the word.
TEST_F(TextBoxProgram, CapitalsWrittenWithTheMouseBecomeTextOfTheirSizeWithTheBarUnderIt) {
    QString path;
    RunningProgram run;
    const QRect page = startOnLesson(run, &path);
    ASSERT_GT(page.width(), 600) << "no page on the screen" << m_screen.log().toStdString();

    m_screen.command(kHandwriting);
    const float height = 120;
    const QPoint origin = page.topLeft() + QPoint(100, 150);
    QRect written;
    for (const scrivane::Stroke& line : kptest::ink::BlockWord("HELL", float(origin.x()), float(origin.y()), height)) {
        // The mouse's points along the line, about 12 pixels apart.
        std::vector<QPoint> points;
        float walked = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) walked += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            if (i == 0 || i + 1 == line.size() || walked >= 12) {
                points.push_back(QPoint(int(line[i].x), int(line[i].y)));
                walked = 0;
            }
        }
        for (const QPoint& p : points) written = written.united(QRect(p, QSize(1, 1)));
        m_screen.moveTo(points.front());
        m_screen.press(true);
        for (size_t i = 1; i < points.size(); ++i) m_screen.moveTo(points[i]);
        m_screen.press(false);
        pause(310); // with the press's own 40 ms, 0.35 s to the next stroke
    }
    const QRect area = written.adjusted(-60, -60, 200, 60);
    const QImage ink = screenShot();
    keepShot(ink, "handwriting-1-written");
    const int inkPixels = darkCount(ink, area);
    ASSERT_GT(inkPixels, 200) << "the writing does not show";
    // The ink goes and the text comes: the page there changes.
    const auto changed = [&] {
        const QImage now = screenShot();
        int differing = 0;
        const QRect r = area.intersected(now.rect());
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                differing += dark(now.pixel(x, y)) != dark(ink.pixel(x, y));
        return differing * 4 > inkPixels / 2;
    };
    ASSERT_TRUE(turnUntil(changed, 20000)) << "the writing stayed as it was" << m_screen.log().toStdString();
    pause(800);
    const QImage read = screenShot();
    keepShot(read, "handwriting-2-read");
    if (QFile log(kptest::testOutputFile(QStringLiteral("handwriting-program.log"))); log.open(QIODevice::WriteOnly))
        log.write(m_screen.log().toUtf8());
    const QRect text = darkIn(read, area.adjusted(0, 0, 300, 0));
    ASSERT_FALSE(text.isNull());
    EXPECT_NEAR(text.height(), written.height(), written.height() * 0.2)
        << "text " << text.height() << " px tall, writing " << written.height();
    EXPECT_NEAR(text.top(), written.top(), written.height() * 0.2);
    EXPECT_NEAR(text.left(), written.left(), written.height() * 0.25);
    // The text bar under the text, not far below it.
    const std::optional<QRect> bar = windowTitled(QStringLiteral("Text box"));
    ASSERT_TRUE(bar.has_value()) << "no text bar";
    EXPECT_GE(bar->top(), text.bottom()) << "the bar covers the text";
    // (Below the letters: the line's descent, then the bar's own distance from its box.)
    EXPECT_LE(bar->top(), text.bottom() + text.height() * 3 / 4) << "the bar is far below the text";

    saveAndLeave(run, path);
    const std::vector<SavedBox> boxes = savedBoxes(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("HELL"));
    EXPECT_GT(boxes[0].points, 60) << "the text is not as large as the writing";
}
