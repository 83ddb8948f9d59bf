// The text tool in the standard frame with the product's own modules: the
// frame's idle pass asks the module list for the text tool on every pass
// without taking a reference it was not given, and the Insert > Text
// command switches the pens to it so that a tap opens a box the teacher
// types into, which keeps its size when the typing ends and is edited again
// by a tap on its line (FrameTextToolUnderXvfb shows it on a real display).
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/scrivane/SyntheticInk.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>
#include <QTextEdit>

#include <mutex>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

void tap(QWidget* w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    settle();
}

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) &&
        slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// The references held on an object, read without changing them.
ULONG referencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Presses, moves and releases of the left button along a stroke.
void write(QWidget* w, const scrivane::Stroke& stroke, QPoint offset) {
    auto send = [&](QEvent::Type type, const scrivane::InkPoint& p, Qt::MouseButtons buttons) {
        const QPointF at(p.x + offset.x(), p.y + offset.y());
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, stroke.front(), Qt::LeftButton);
    for (size_t i = 1; i + 1 < stroke.size(); ++i) {
        QMouseEvent e(QEvent::MouseMove, QPointF(stroke[i].x + offset.x(), stroke[i].y + offset.y()),
                      w->mapToGlobal(QPointF(stroke[i].x + offset.x(), stroke[i].y + offset.y())), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    send(QEvent::MouseButtonRelease, stroke.back(), Qt::NoButton);
    settle();
}

// The texts of the slide's text boxes.
QStringList boxTexts(IKpPresentation* p) {
    QStringList out;
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(p);
    ULONG count = 0;
    if (items) items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        QString type, text;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item || FAILED(item->get_Type(&type)) ||
            type != QLatin1String("KpTextBoard"))
            continue;
        if (kp::ComPtr<IKpItemTextBox> box = kp::query<IKpItemTextBox>(item.get()); box && SUCCEEDED(box->GetString(&text)))
            out << text.trimmed();
    }
    return out;
}

// The frame's log lines while a test runs.
struct LogLines {
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
    LogLines() : previous(qInstallMessageHandler(&LogLines::handle)) {}
    ~LogLines() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> guard(lock());
        lines() << text;
    }
    static QString all() {
        std::lock_guard<std::mutex> guard(lock());
        return lines().join(QLatin1Char('\n'));
    }
};

class TextToolFrame : public kptest::FrameFixture {
protected:
    // A shown frame whose pens the command switched to the text tool.
    CKpMFCMainFrame* frameWithTextTool(int32_t command) {
        CKpMFCMainFrame* frame = makeFrame();
        frame->window()->resize(1280, 860);
        frame->window()->activateWindow();
        settle();
        IKpPresentation* lesson = frame->currentPresentation();
        EXPECT_TRUE(lesson && frame->currentCanvasWidget());
        EXPECT_TRUE(frame->OnFrameCommand(command));
        kp::ComPtr<IKpModules> modules;
        if (lesson) lesson->get_Modules(modules.put());
        ULONG module = 0, branch = 0;
        if (modules) modules->GetPenModuleID(-1, &module, &branch);
        EXPECT_EQ(module, 9u);
        return frame;
    }
};

} // namespace

TEST_F(TextToolFrame, TheIdlePassLeavesTheInstalledTextToolAsItFoundIt) {
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    IKpModule* text = nullptr; // the list's own prototype: no reference is handed out
    ASSERT_EQ(modules->FindModules(9, VARIANT_FALSE, &text), S_OK);
    ASSERT_TRUE(text) << "the text tool of Stowery.so is installed";
    const ULONG before = referencesOf(text);
    for (int i = 0; i < 25; ++i) frame->idleUpdate();
    EXPECT_EQ(referencesOf(text), before);
    QAction* command = frame->commandAction(37148);
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled()) << "Insert > Text has its pen module";
    IKpModule* again = nullptr;
    EXPECT_EQ(modules->FindModules(9, VARIANT_FALSE, &again), S_OK);
    EXPECT_EQ(again, text);
}

TEST_F(TextToolFrame, InsertTextOpensABoxWhereTheTeacherTapsAndTypes) {
    CKpMFCMainFrame* frame = frameWithTextTool(37148);
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    const QPoint at(canvas->width() / 3, canvas->height() / 3);
    tap(canvas, at);
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(lesson);
    ULONG count = 0;
    items->get_Count(&count);
    ASSERT_EQ(count, 1u);
    kp::ComPtr<IKpPrimitiveItem> box;
    items->Item(KpVariant(int32_t(0)), box.put());
    StateType state = StateStatic;
    box->get_StateType(&state);
    EXPECT_EQ(state, StateEdit);
    auto* edit = canvas->findChild<QTextEdit*>(QStringLiteral("RICHEDIT50W"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("Hello board"));
    settle();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        frame->window()->screen()->grabWindow(0).toImage().save(
            kptest::testOutputFile(QStringLiteral("text-tool-typing.png")));
    }
    float bx = 0, by = 0, bw = 0, bh = 0;
    box->GetBoundingBox(&bx, &by, &bw, &bh);
    const QRect whileTyping = edit->geometry();
    const QRectF boundsTyping(bx, by, bw, bh);
    tap(canvas, QPoint(canvas->width() * 2 / 3, canvas->height() * 2 / 3));
    box->get_StateType(&state);
    EXPECT_NE(state, StateEdit);
    // What was shown while typing stays.
    box->GetBoundingBox(&bx, &by, &bw, &bh);
    EXPECT_EQ(QRectF(bx, by, bw, bh), boundsTyping);
    // Insert > Text again and a tap on the line: the line is edited, no second box opens.
    EXPECT_TRUE(frame->OnFrameCommand(37148));
    settle();
    tap(canvas, whileTyping.center() - QPoint(whileTyping.width() / 4, 0));
    items->get_Count(&count);
    EXPECT_EQ(count, 1u);
    box->get_StateType(&state);
    EXPECT_EQ(state, StateEdit);
    EXPECT_TRUE(edit->isVisible());
    tap(canvas, QPoint(canvas->width() * 2 / 3, canvas->height() * 2 / 3));
    box->get_StateType(&state);
    EXPECT_NE(state, StateEdit);
    EXPECT_FALSE(edit->isVisible());
    items->get_Count(&count);
    EXPECT_EQ(count, 1u);
    QString text;
    kp::query<IKpItemTextBox>(box.get())->GetString(&text);
    EXPECT_EQ(text, QStringLiteral("Hello board"));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        settle();
        frame->window()->screen()->grabWindow(0).toImage().save(
            kptest::testOutputFile(QStringLiteral("text-tool-ended.png")));
    }
}

// Insert > Handwriting Recognition in the frame: written letters become a
// text box one delay after the last stroke (the frame takes the tool's
// request for its text bar), and the lesson saved and opened again holds
// the text.
TEST_F(TextToolFrame, HandwritingBecomesATextBoxThatTheLessonKeeps) {
    LogLines log;
    CKpMFCMainFrame* frame = frameWithTextTool(37949);
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    for (const scrivane::Stroke& s : kptest::ink::BlockWord("HELLO", 0, 0, 90)) write(canvas, s, QPoint(120, 120));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxTexts(lesson).contains(QStringLiteral("HELLO")); }, 15000))
        << boxTexts(lesson).join(QLatin1Char('|')).toStdString();
    settle();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        kptest::screenAtRest();
        settle();
        frame->window()->screen()->grabWindow(0).toImage().save(
            kptest::testOutputFile(QStringLiteral("handwriting-recognised.png")));
    }
    EXPECT_FALSE(log.all().contains(QStringLiteral("frame request 39 refused"))) << log.all().toStdString();
    // The text bar knows the box: its size box shows the size the text is written in.
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(lesson);
    LONG written = 0;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        items->Item(KpVariant(int32_t(i)), item.put());
        if (kp::ComPtr<IKpItemTextBox> box = item ? kp::query<IKpItemTextBox>(item.get()) : nullptr) box->GetSize(&written);
    }
    EXPECT_GT(written, 20) << "written larger than a typed box's default";
    for (int i = 0; i < 3; ++i) frame->idleUpdate();
    settle();
    QStringList shown;
    for (QComboBox* sizes : frame->window()->findChildren<QComboBox*>(QStringLiteral("Control37150")))
        if (sizes->isVisible()) shown << sizes->currentText();
    EXPECT_EQ(shown, QStringList{QString::number(written)});
    // Another tool: the text stays a text box.
    EXPECT_TRUE(frame->OnFrameCommand(37148));
    settle();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Handwriting.tev"));
    ASSERT_EQ(frame->FileSaveAs(nullptr, path), S_OK);
    // Opened again in the frame (a copy, so the open reads the file).
    const QString copy = folder.filePath(QStringLiteral("Reopened.tev"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_EQ(frame->FileNew(), S_OK);
    settle();
    EXPECT_TRUE(boxTexts(frame->currentPresentation()).isEmpty());
    ASSERT_EQ(frame->FileOpen(nullptr, copy), S_OK);
    settle();
    IKpPresentation* reopened = frame->currentPresentation();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(boxTexts(reopened), QStringList{QStringLiteral("HELLO")});
}
