// The maths plug-in's arc tool in the standard frame: the teacher picks it
// on the maths bar, drags an arc on the canvas with the mouse, makes it a
// filled sector by its named properties (as the property grid sets them),
// saves the lesson and opens it again (MathArcFrameUnderXvfb shows it on a
// real display).
#include "frame/window/KpFrameWnd.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

// Delivers one left-button event straight to the widget with sendEvent, so its handler has run
// before this returns, then drains whatever that handler posted. A release reports no button as
// held, since Qt's buttons() gives the state after the event; a press or move reports the left
// button as down.
void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
    settle();
}

// Walks from the presentation to its slides, the active slide and that slide's items. The result
// is null when the presentation is null or a step on the way yields nothing, so callers test it
// before use.
kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) &&
        slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

// Gives the item only when the active slide holds exactly one. An empty slide and a slide with two
// items both give null, so a stray extra item fails the test just as a missing one does.
kp::ComPtr<IKpPrimitiveItem> onlyItem(IKpPresentation* p) {
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(p);
    ULONG count = 0;
    if (items) items->get_Count(&count);
    kp::ComPtr<IKpPrimitiveItem> item;
    if (count == 1) items->Item(KpVariant(int32_t(0)), item.put());
    return item;
}

// Looks the name up as a dispatch id and then reads the value by that id. An item without
// IDispatch or an unknown name gives a default-constructed KpVariant rather than an error.
KpVariant property(IKpPrimitiveItem* item, const QString& name) {
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
    DISPID id = DISPID_UNKNOWN;
    KpVariant value;
    if (dispatch && SUCCEEDED(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)))
        kp::getProperty(dispatch.get(), id, &value);
    return value;
}

// Unlike the reader above, this reports a missing IDispatch or an unknown name as E_FAIL;
// otherwise the result is that of the put itself.
HRESULT setProperty(IKpPrimitiveItem* item, const QString& name, const KpVariant& value) {
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
    DISPID id = DISPID_UNKNOWN;
    if (!dispatch || FAILED(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return E_FAIL;
    return kp::putProperty(dispatch.get(), id, value);
}

// The blue pixels of the canvas widget as drawn now.
int bluePixels(QWidget* canvas) {
    // grab() renders the widget into a pixmap, so the count also works on the offscreen platform,
    // where screenshot() does nothing.
    const QImage image = canvas->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Pure blue (0, 0, 255) counts, while an edge pixel
            // blended half with white, about (128, 128, 255), does not because its red and green
            // are over 60.
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    return blue;
}

void screenshot(CKpMFCMainFrame* frame, const char* name) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    settle();
    frame->window()->screen()->grabWindow(0).toImage().save(
        kptest::testOutputFile(QStringLiteral("%1.png").arg(QLatin1String(name))));
}

class MathArcFrame : public kptest::FrameFixture {};

} // namespace

TEST_F(MathArcFrame, ASectorDrawnWithTheMouseIsFilledSavedAndOpenedAgain) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1280, 860);
    frame->window()->activateWindow();
    auto app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
    app->keepsPresentation = true;
    // The main frame and current presentation are set before Init, which receives this object as a
    // raw pointer. The object is a local, and Uninit at the end of the test runs while it still
    // exists.
    app->current = kp::ComPtr<IKpPresentation>(frame->currentPresentation());
    IKpPluginMgr* plugins = m_object->pluginManager();
    ASSERT_TRUE(plugins);
    // The plug-ins are taken from the Plugin folder beside the program that KP_MARMALO names.
    const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
    ASSERT_EQ(plugins->Init(6, app.get(), pluginMsgRegisterAll, folder), S_OK);
    frame->loadUIState(file(QStringLiteral("missing.xml")), QString());
    settle();
    QAction* arcTool = frame->commandAction(39727);
    ASSERT_TRUE(arcTool);
    EXPECT_EQ(arcTool->text(), QStringLiteral("Arc, fan"));
    frame->idleUpdate();
    EXPECT_TRUE(arcTool->isEnabled()) << "the arc tool item is built";
    QAction* angleTool = frame->commandAction(39724);
    ASSERT_TRUE(angleTool);
    EXPECT_TRUE(angleTool->isEnabled());
    arcTool->trigger();
    settle();
    IKpPresentation* lesson = frame->currentPresentation();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(lesson && canvas);
    kp::ComPtr<IKpModules> modules;
    lesson->get_Modules(modules.put());
    // The result of GetPenModuleID is not checked; starting from zero means a call that fills in
    // nothing still fails both comparisons below. The expected branch is the command number of the
    // triggered tool.
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 17u);
    EXPECT_EQ(branch, 39727u);

    // The drag is set in fractions of the canvas, so it fits whatever size the layout leaves. On a
    // 1200 by 800 canvas it runs from (300, 200) through (600, 400) to (900, 600).
    const QPoint from(canvas->width() / 4, canvas->height() / 4);
    const QPoint to(canvas->width() * 3 / 4, canvas->height() * 3 / 4);
    mouse(canvas, QEvent::MouseButtonPress, from);
    mouse(canvas, QEvent::MouseMove, (from + to) / 2);
    mouse(canvas, QEvent::MouseMove, to);
    mouse(canvas, QEvent::MouseButtonRelease, to);
    kp::ComPtr<IKpPrimitiveItem> arc = onlyItem(lesson);
    ASSERT_TRUE(arc) << "one item drawn";
    QString type;
    arc->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DNewArc"));
    screenshot(frame, "maths-arc-drawn");
    // Counted before the fill, so that blue already on the canvas, such as the arc's own line, is
    // not taken for filling.
    const int blueBefore = bluePixels(canvas);

    EXPECT_EQ(setProperty(arc.get(), QStringLiteral("KindType"), KpVariant::fromI4(2)), S_OK);
    EXPECT_EQ(setProperty(arc.get(), QStringLiteral("IsFill"), KpVariant::fromBool(VARIANT_TRUE)), S_OK);
    // The slide's picture is drawn again where the item is, as after any
    // edit of an item's properties.
    float x = 0, y = 0, w = 0, h = 0;
    arc->GetBoundingBox(&x, &y, &w, &h);
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(lesson);
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    lesson->get_Slides(slides.put());
    slides->get_ActiveSlide(slide.put());
    ASSERT_TRUE(services && slide);
    // The redrawn area reaches 12 beyond the box on each side, hence 24 more in width and height:
    // a box at x 100 with width 200 is redrawn from 88 to 312.
    services->InvalidateSlideRect(slide.get(), x - 12, y - 12, w + 24, h + 24, VARIANT_TRUE);
    canvas->update();
    settle();
    EXPECT_GT(bluePixels(canvas), blueBefore + 2000) << "the sector shows filled";
    screenshot(frame, "maths-sector-filled");

    const QString path = file(QStringLiteral("Sector.tev"));
    ASSERT_EQ(lesson->FileSaveAs(path), S_OK);
    // A new lesson comes between saving and opening, so the item checked below has to come from
    // the file and not from the lesson drawn above.
    ASSERT_EQ(m_object->FileNew(KpVariant()), S_OK);
    ASSERT_EQ(m_object->FileOpen(path), S_OK);
    settle();
    // The presentation and the canvas widget are both asked for again after opening; the earlier
    // pointers belong to the lesson that was current before FileNew.
    IKpPresentation* reopened = frame->currentPresentation();
    ASSERT_TRUE(reopened);
    kp::ComPtr<IKpPrimitiveItem> read = onlyItem(reopened);
    ASSERT_TRUE(read) << "the sector came back";
    read->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DNewArc"));
    EXPECT_EQ(property(read.get(), QStringLiteral("KindType")).i4(), 2);
    // Compared with VARIANT_FALSE rather than VARIANT_TRUE, so any non-zero flag read back counts
    // as filled.
    EXPECT_NE(property(read.get(), QStringLiteral("IsFill")).boolVal(), VARIANT_FALSE);
    QWidget* shown = frame->currentCanvasWidget();
    ASSERT_TRUE(shown);
    shown->update();
    settle();
    // An absolute limit this time, as there is no unfilled picture of the reopened lesson to
    // compare with.
    EXPECT_GT(bluePixels(shown), 2000) << "the reopened sector shows filled";
    screenshot(frame, "maths-sector-reopened");
    plugins->Uninit(KpVariant(int32_t(0)));
}
