// The text tool in the standard frame with the product's own modules: the
// frame's idle pass asks the module list for the text tool on every pass
// without taking a reference it was not given, and the Insert > Text
// command switches the pens to it so that a tap opens a box the teacher
// types into (FrameTextToolUnderXvfb shows it on a real display).
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QAction>
#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

using namespace kp::frame;

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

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

class TextToolFrame : public kptest::FrameFixture {};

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
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    EXPECT_TRUE(frame->OnFrameCommand(37148));
    kp::ComPtr<IKpModules> modules;
    lesson->get_Modules(modules.put());
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 9u);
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
        QDir().mkpath(KP_SCREENSHOT_DIR);
        frame->window()->screen()->grabWindow(0).toImage().save(QStringLiteral(KP_SCREENSHOT_DIR "/text-tool-typing.png"));
    }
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
        frame->window()->screen()->grabWindow(0).toImage().save(QStringLiteral(KP_SCREENSHOT_DIR "/text-tool-ended.png"));
    }
}
