// A subject plug-in's tools in the standard frame: the tool bar built from
// the plug-in's proxy (captions and pictures), the maths plug-in connected
// for real after a layout load, its handwritten formula routed to it, and
// the commands a plug-in disabled standing greyed.
#include "platform/ui/KpUiWidgets.h"
#include "frame/KpCommandNames.h"
#include "frame/commands/SubjectTools.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/Waits.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using kp::frame::CKpMFCMainFrame;

// A proxy that knows the keys of `texts` (key: command text) and captions
// by command text; every known command has a red picture.
class ToolProxy : public kp::ComObject<ToolProxy, kp::DispatchImpl<ToolProxy, IKpUIElmentProxy>,
                                       kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<ToolProxy>& dispatchTable() {
        static const kp::DispatchTable<ToolProxy> t;
        return t;
    }
    QMap<QString, QString> texts, captions;
    QImage picture = [] {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }();
    bool failing = false; // every question fails
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        if (failing) return E_FAIL;
        if (!value) return S_OK;
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(texts.value(subindex)));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(captions.value(subindex)));
        else if (index.startsWith(u"Image_")) *value = captions.contains(subindex) ? reinterpret_cast<intptr_t>(&picture) : 0;
        return S_OK;
    }
};

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

class SubjectTools : public kptest::FrameFixture {
protected:
    kp::ComPtr<ToolProxy> proxy = ToolProxy::create();
    void SetUp() override {
        FrameFixture::SetUp();
        for (const char* name : {"IDR_SUBJECT_MATH_TOOLBAR", "ID_MATH_2D_DOT", "ID_MATH_2D_SEGMENT_WITH1ARROW", "ID_TOOL_RULER"})
            proxy->texts[QString::fromLatin1(name)] = QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name);
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_MATH_2D_DOT")] = QStringLiteral("Dot");
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW")] = QStringLiteral("Arrow");
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER")] = QStringLiteral("Ruler");
    }
    QToolBar* mathBar() { return m_frame->toolBar(13052); }
    QAction* toolAction(const QString& text) {
        for (QAction* a : mathBar()->actions())
            if (kp::frame::GetCommandNameById(a->data().toInt()) == text ||
                QStringLiteral("MathematicsPlugIn.") + kp::frame::GetCommandNameById(a->data().toInt()) == text)
                return a;
        return nullptr;
    }
};

TEST_F(SubjectTools, TheBarTakesThePluginsToolsWithCaptionsAndPictures) {
    makeFrame();
    ASSERT_TRUE(mathBar());
    const QString list = QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_MATH_2D_DOT;ID_MATH_2D_SEGMENT_WITH1ARROW;ID_TOOL_RULER;");
    // Refused without a change: no category, a key the proxy does not name, no proxy.
    const int before = int(mathBar()->actions().size());
    for (const QString& bad : {QStringLiteral("ID_MATH_2D_DOT;"), QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_UNKNOWN;"),
                               QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\")})
        EXPECT_EQ(m_object->AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()), bad), E_FAIL) << bad.toStdString();
    EXPECT_EQ(m_object->AddSubjectTools(nullptr, list), E_FAIL);
    EXPECT_EQ(int(mathBar()->actions().size()), before);

    ASSERT_EQ(m_object->AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()), list), S_OK);
    QStringList captions;
    for (QAction* a : mathBar()->actions()) {
        captions << a->text();
        EXPECT_EQ(a->icon().pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::red)) << a->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Dot"), QStringLiteral("Arrow"), QStringLiteral("Ruler")}));

    // A tool the frame has no command of its own for goes to the plug-in as its text.
    QAction* arrow = toolAction(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW"));
    ASSERT_TRUE(arrow);
    m_frame->idleUpdate();
    EXPECT_TRUE(arrow->isEnabled());
    arrow->trigger();
    settle();
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW")));
    // Disabled by the plug-in: greyed, and pressing it sends nothing.
    EXPECT_EQ(m_object->EnableCommand(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_SEGMENT_WITH1ARROW"), VARIANT_FALSE), S_OK);
    m_frame->idleUpdate();
    EXPECT_FALSE(arrow->isEnabled());
    m_events->plugin.clear();
    m_frame->OnFrameCommand(arrow->data().toInt());
    settle();
    EXPECT_TRUE(m_events->plugin.isEmpty());
    // The ruler opens the frame's instrument, which this frame does not have.
    QAction* ruler = toolAction(QStringLiteral("MathematicsPlugIn.ID_TOOL_RULER"));
    ASSERT_TRUE(ruler);
    EXPECT_FALSE(ruler->isEnabled());
}

// A tool the plug-in gives no caption is named by the frame's own string
// for its command text (a caption the plug-in gives wins); the button keeps
// the plug-in's command: a plug-in button id, pressed it goes to the
// plug-in, and its name never becomes a frame command.
TEST_F(SubjectTools, AToolWithoutACaptionIsNamedByTheFramesOwnStringAndStaysThePlugins) {
    kp::frame::CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(mathBar());
    for (const char* name : {"ID_MATH_2D_RHOMBUS", "ID_MATH_2D_PLANE", "ID_MATH_2D_UNNAMED"})
        proxy->texts[QString::fromLatin1(name)] = QStringLiteral("MathematicsPlugIn.") + QLatin1StringView(name);
    proxy->captions[QStringLiteral("MathematicsPlugIn.ID_MATH_2D_PLANE")] = QStringLiteral("Plane figure");
    ASSERT_EQ(m_object->AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()),
                                        QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR\\ID_MATH_2D_DOT;ID_MATH_2D_RHOMBUS;"
                                                       "ID_MATH_2D_PLANE;ID_MATH_2D_UNNAMED;")),
              S_OK);
    mathBar()->show();
    settle();
    // The frame's idle pass (every 250 ms, so perhaps run already) run now:
    // a tool it greys keeps its name, its tip then says why it is greyed.
    frame->idleUpdate();
    const struct {
        const char* command;
        const char* text; // and tooltip
        bool described;   // a status line description of its own
    } cases[] = {
        {"MathematicsPlugIn.ID_MATH_2D_DOT", "Dot", true},             // a frame command, the plug-in's caption
        {"MathematicsPlugIn.ID_MATH_2D_RHOMBUS", "Rhombus", true},     // no caption: the frame's own string
        {"MathematicsPlugIn.ID_MATH_2D_PLANE", "Plane figure", false}, // the plug-in's caption wins
        {"MathematicsPlugIn.ID_MATH_2D_UNNAMED", "", false},           // neither has a text
    };
    for (const auto& c : cases) {
        const QString command = QString::fromLatin1(c.command);
        QAction* a = toolAction(command);
        ASSERT_TRUE(a) << c.command;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.text)) << c.command;
        const QString tip = a->isEnabled() || !*c.text ? QString::fromLatin1(c.text)
                                                      : QStringLiteral("%1 - %2").arg(QLatin1StringView(c.text), kp::frame::notAvailableTip());
        EXPECT_EQ(a->toolTip(), tip) << c.command;
        if (c.described) {
            EXPECT_FALSE(a->statusTip().isEmpty()) << c.command;
            EXPECT_NE(a->statusTip(), a->text()) << c.command;
        }
        QWidget* button = mathBar()->widgetForAction(a);
        ASSERT_TRUE(button) << c.command;
        if (*c.text) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_TRUE(accessible) << c.command;
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(c.text)) << c.command;
            EXPECT_EQ(accessible->text(QAccessible::Description), tip) << c.command;
        }
    }
    // The rhombus is the plug-in's: a plug-in button id, no frame name, and
    // pressed through the bar it reaches the plug-in as its command text.
    QAction* rhombus = toolAction(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_RHOMBUS"));
    ASSERT_TRUE(rhombus);
    EXPECT_GE(rhombus->data().toInt(), 43802);
    EXPECT_EQ(kp::frame::GetCommandIdByName(QStringLiteral("ID_MATH_2D_RHOMBUS")), -1);
    m_frame->idleUpdate();
    ASSERT_TRUE(rhombus->isEnabled());
    m_events->plugin.clear();
    rhombus->trigger();
    settle();
    EXPECT_EQ(m_events->plugin, QStringList{QStringLiteral("plugin:1:MathematicsPlugIn.ID_MATH_2D_RHOMBUS")});
}

TEST_F(SubjectTools, ALayoutLoadOffersThePluginsTheirTools) {
    makeFrame();
    m_events->plugin.clear();
    EXPECT_FALSE(m_frame->loadUIState(QString(), QString())); // no file named: nothing at all
    EXPECT_TRUE(m_events->plugin.isEmpty());
    // A layout file that is missing still ends with the notice.
    EXPECT_FALSE(m_frame->loadUIState(file(QStringLiteral("missing.xml")), QString()));
    EXPECT_EQ(m_events->plugin, QStringList{QStringLiteral("plugin:0:")});
}

TEST_F(SubjectTools, TheMathsPluginPutsUpItsBarAndTakesItsHandwrittenFormula) {
    makeFrame();
    auto app = kptest::FakeApplication::create();
    app->mainFrame = kp::ComPtr<IKpMainFrame>(m_object.get());
    IKpPluginMgr* plugins = m_object->pluginManager();
    ASSERT_TRUE(plugins);
    const QString folder = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/Plugin");
    ASSERT_EQ(plugins->Init(6, app.get(), pluginMsgRegisterAll, folder), S_OK);
    m_frame->loadUIState(file(QStringLiteral("missing.xml")), QString());
    settle();
    ASSERT_TRUE(mathBar());
    EXPECT_EQ(mathBar()->actions().size(), 48); // every tool but the bar's own entry
    QAction* freehand = m_frame->commandAction(40122);
    ASSERT_TRUE(freehand);
    EXPECT_EQ(freehand->text(), QStringLiteral("Hand-drawing mathematical formula"));
    m_frame->idleUpdate();
    EXPECT_TRUE(freehand->isEnabled());
    m_events->plugin.clear();
    freehand->trigger();
    settle();
    EXPECT_TRUE(m_events->plugin.contains(QStringLiteral("plugin:1:MathematicsPlugIn.ID_MATH_TOOL_EXPRESSIONS_FREEHAND")));
    // The figures whose kinds are built can be pressed; the others stand greyed.
    QAction* circle = m_frame->commandAction(39728);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->text(), QStringLiteral("Circle"));
    EXPECT_TRUE(circle->isEnabled());
    QAction* sphere = m_frame->commandAction(39921);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->text(), QStringLiteral("Sphere"));
    EXPECT_TRUE(sphere->isEnabled());
    plugins->Uninit(KpVariant(int32_t(0)));
}

} // namespace

namespace {

// Mouse presses that reach a widget.
struct PressRecorder : QObject {
    QList<QPoint> presses;
    int releases = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) presses << static_cast<QMouseEvent*>(e)->position().toPoint();
        if (e->type() == QEvent::MouseButtonRelease) ++releases;
        return false;
    }
};

class SubjectPane : public SubjectTools {
protected:
    void SetUp() override {
        SubjectTools::SetUp();
        proxy->texts[QStringLiteral("a")] = QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_2D");
        proxy->texts[QStringLiteral("b")] = QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_PLANE");
        proxy->texts[QStringLiteral("t1")] = QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS");
        proxy->texts[QStringLiteral("t2")] = QStringLiteral("MathematicsPlugIn.ID_MATH_2D_DOT");
        proxy->captions[QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_2D")] = QStringLiteral("Geometry");
        proxy->captions[QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_PLANE")] = QStringLiteral("Plane");
        proxy->captions[QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS")] = QStringLiteral("Compass");
    }
    IKpUIElmentProxy* p() { return static_cast<IKpUIElmentProxy*>(proxy.get()); }
};

} // namespace

TEST_F(SubjectPane, NestedCategoriesTakeTheToolsAndEveryCallAppendsThemAgain) {
    makeFrame();
    kp::frame::CPaneSubject* pane = m_frame->subjectPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->count(), 3);
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_SUBJECT_TOOLS), 0);
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_MATERIAL), 1);
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_SUBJECT_TEMPLATES), 2);
    EXPECT_EQ(pane->tabText(2), QStringLiteral("Subject templates"));
    kp::frame::CSubjectToolFrame* tools = m_frame->subjectToolFrame();
    ASSERT_TRUE(tools);

    // Refused without a change: one part only, a key the proxy names no command for.
    for (const QString& bad : {QStringLiteral("x"), QStringLiteral("a\\b\\t1;unknown"), QStringLiteral("\\;"), QStringLiteral("\\")})
        EXPECT_EQ(m_object->AddSubjectTools(p(), bad), E_FAIL) << bad.toStdString();
    EXPECT_EQ(tools->tree()->topLevelItemCount(), 0);

    ASSERT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\b\\t1;t2")), S_OK);
    ASSERT_EQ(tools->tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* geometry = tools->tree()->topLevelItem(0);
    EXPECT_EQ(geometry->text(0), QStringLiteral("Geometry"));
    ASSERT_EQ(geometry->childCount(), 1);
    QTreeWidgetItem* plane = geometry->child(0);
    EXPECT_EQ(plane->text(0), QStringLiteral("Plane"));
    const int32_t planeId = plane->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(tools->toolsOf(planeId), QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS;MathematicsPlugIn.ID_MATH_2D_DOT;"));
    // The same call again: the categories are found again, the tools listed twice.
    ASSERT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\b\\t1;t2")), S_OK);
    EXPECT_EQ(tools->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(geometry->childCount(), 1);
    EXPECT_EQ(tools->toolsOf(planeId).count(u';'), 4);

    // The subject tools tab's entry selects the category; a plain category with no tools of its own lists nothing.
    EXPECT_TRUE(m_frame->selectSubjectTool(QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_PLANE")));
    EXPECT_EQ(tools->list()->GetItemCount(), 4);
    EXPECT_EQ(tools->list()->grid()->slot(0).caption, QStringLiteral("Compass"));
    EXPECT_TRUE(m_frame->selectSubjectTool(QStringLiteral("MathematicsPlugIn.IDR_GEOMETRY_2D")));
    EXPECT_EQ(tools->list()->GetItemCount(), 0);
    EXPECT_FALSE(m_frame->selectSubjectTool(QStringLiteral("MathematicsPlugIn.ID_NOWHERE")));

    // A click runs the tool as the plug-in's command.
    m_events->plugin.clear();
    tools->runTool(QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS"));
    EXPECT_EQ(m_events->plugin, QStringList{QStringLiteral("plugin:1:MathematicsPlugIn.ID_TOOL_COMPASS")});

    // The list's pictures: the plug-in's own for a tool without a shipped one.
    const QString pictures = m_builder->tempFolder + QStringLiteral("SubjectTools/");
    EXPECT_EQ(tools->listFolder(), QDir::cleanPath(pictures));
    EXPECT_EQ(QImage(pictures + QStringLiteral("ID_TOOL_COMPASS.png")).pixelColor(5, 5), QColor(Qt::red));
    const QStringList kept = QDir(pictures).entryList(QDir::Files);
    EXPECT_EQ(kept, (QStringList{QStringLiteral("ID_MATH_2D_DOT.png"), QStringLiteral("ID_TOOL_COMPASS.png")}));
    // A tool name that is no plain name never becomes a file.
    proxy->texts[QStringLiteral("evil")] = QStringLiteral("MathematicsPlugIn../../../escaped");
    proxy->captions[QStringLiteral("MathematicsPlugIn../../../escaped")] = QStringLiteral("Evil");
    ASSERT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\evil")), S_OK);
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files), kept);
    EXPECT_FALSE(QFileInfo::exists(m_builder->tempFolder + QStringLiteral("escaped.png")));
}

TEST_F(SubjectPane, ADroppedFigureToolClicksWhereItLandsAndAnInstrumentOnlyStarts) {
    makeFrame();
    m_frame->window()->resize(1100, 800);
    m_frame->window()->show();
    settle();
    kp::frame::CSubjectToolFrame* tools = m_frame->subjectToolFrame();
    ASSERT_TRUE(tools);
    ASSERT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\b\\t1;t2")), S_OK);
    QWidget* canvas = m_frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    PressRecorder recorder;
    canvas->installEventFilter(&recorder);
    m_events->plugin.clear();
    const QPoint at = canvas->mapToGlobal(QPoint(200, 150));
    const int32_t compass = kp::frame::GetCommandIdByName(QStringLiteral("ID_TOOL_COMPASS"));
    tools->dropTool(QStringLiteral("MathematicsPlugIn.ID_TOOL_COMPASS"), compass, at);
    settle();
    EXPECT_TRUE(recorder.presses.isEmpty()) << "an instrument is not clicked on the slide";
    const int32_t dot = kp::frame::GetCommandIdByName(QStringLiteral("ID_MATH_2D_DOT"));
    ASSERT_GT(dot, 0);
    tools->dropTool(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_DOT"), dot, at);
    settle();
    ASSERT_EQ(recorder.presses.size(), 1);
    EXPECT_EQ(recorder.presses.first(), QPoint(200, 150));
    EXPECT_EQ(recorder.releases, 1);
    canvas->removeEventFilter(&recorder);
}

TEST_F(SubjectPane, PictureFromLibraryShowsTheMaterialTabAndPluginsAddResourceTabs) {
    makeFrame();
    m_frame->window()->show();
    settle();
    kp::frame::CPaneSubject* pane = m_frame->subjectPane();
    ASSERT_TRUE(pane && pane->material());
    m_frame->idleUpdate();
    QAction* fromLibrary = m_frame->commandAction(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB);
    ASSERT_TRUE(fromLibrary);
    EXPECT_TRUE(m_frame->hasCommandHandler(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB));
    pane->setCurrentIndex(0);
    m_frame->OnFrameCommand(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB);
    settle();
    EXPECT_EQ(pane->currentIndex(), kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_MATERIAL));
    EXPECT_EQ(kp::frame::FindPaneTab(pane->material(), kp::frame::ID_PANE_LOCAL_RESOURCES), 0);
    EXPECT_TRUE(pane->material()->localResources()->view()->insertResourceItem) << "a dragged resource lands on the slide";

    // A plug-in's resource tab joins the material tab, once per id.
    auto* child = new QWidget;
    EXPECT_EQ(m_frame->addPaneTab(kp::frame::KpFrameWindow::TabPane::Resource, 44001, QStringLiteral("Maps"), QImage(),
                                  kp::ui::windowHandleOf(child)),
              1);
    EXPECT_EQ(pane->material()->count(), 2);
    EXPECT_EQ(pane->material()->tabText(1), QStringLiteral("Maps"));
    EXPECT_EQ(m_frame->addPaneTab(kp::frame::KpFrameWindow::TabPane::Resource, 44001, QStringLiteral("Maps"), QImage(),
                                  kp::ui::windowHandleOf(child)),
              0);
    EXPECT_TRUE(m_frame->selectResourceTab(44001));
    EXPECT_EQ(pane->material()->currentIndex(), 1);
}

TEST_F(SubjectPane, WithTheMaterialTabHiddenThereIsNoResourcePane) {
    m_builder->configurationHidden.insert(kp::frame::ID_PANE_MATERIAL);
    makeFrame();
    kp::frame::CPaneSubject* pane = m_frame->subjectPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->count(), 2) << "the subject tools and the templates";
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_MATERIAL), -1);
    EXPECT_FALSE(pane->material());
    EXPECT_FALSE(m_frame->hasCommandHandler(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB)) << "greyed: nothing to show";
    auto* child = new QWidget;
    EXPECT_EQ(m_frame->addPaneTab(kp::frame::KpFrameWindow::TabPane::Resource, 44001, QStringLiteral("Maps"), QImage(),
                                  kp::ui::windowHandleOf(child)),
              -1);
    delete child;
}

namespace {

kp::ComPtr<IKpPrimitiveItems> activeItemsOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
        slide->get_PrimitiveItems(items.put());
    return items;
}

ULONG countOf(IKpPrimitiveItems* items) {
    ULONG count = 0;
    if (items) items->get_Count(&count);
    return count;
}

} // namespace

// "Add to Templates" on a selection keeps it as a kit in the user's own
// folder, the template tab lists it, a thumbnail gone is rendered again by
// the lesson, and the kit is applied on the slide through the frame.
TEST_F(SubjectPane, TheSelectionKeptAsATemplateIsListedAndAppliedFromTheTemplateTab) {
    makeFrame();
    m_frame->window()->resize(1200, 800);
    m_frame->window()->show();
    settle();
    kp::frame::CPaneSubject* pane = m_frame->subjectPane();
    ASSERT_TRUE(pane);
    kp::frame::CResourceObjectTemplateFrame* templates = m_frame->templateFrame();
    ASSERT_TRUE(templates);
    const QString userFolder = m_builder->GetObjectTemplateFolder();
    EXPECT_TRUE(QFileInfo(userFolder).isDir()) << "the user's folder is made with the tab";
    EXPECT_TRUE(QFileInfo(m_builder->objectTemplateFolder + QStringLiteral("Physics")).isDir());
    EXPECT_EQ(templates->folderOf(kp::frame::ID_USER_OBJECT_TEMPLATE), userFolder);
    EXPECT_EQ(templates->folderOf(kp::frame::ID_SYSTEM_OBJECT_TEMPLATE), m_builder->objectTemplateFolder);

    IKpPresentation* lesson = m_frame->currentPresentation();
    ASSERT_TRUE(lesson);
    kp::ComPtr<IKpPrimitiveItems> items = activeItemsOf(lesson);
    ASSERT_TRUE(items);
    const QString picture = file(QStringLiteral("red.png"));
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(items->AddImageAccordName(picture, 50, 50, 60, 40, -1, item.put()), S_OK);
    ASSERT_TRUE(item);
    const ULONG before = countOf(items.get());

    // Without a selection the command stands greyed; with one it is enabled.
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_EQ(modules->get_Selection(-1, selection.put()), S_OK);
    QAction* keep = m_frame->commandAction(36838);
    ASSERT_TRUE(keep);
    selection->ClearItems();
    m_frame->idleUpdate();
    EXPECT_FALSE(keep->isEnabled());
    selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
    m_frame->idleUpdate();
    EXPECT_TRUE(keep->isEnabled());
    keep->trigger();
    settle();
    const QStringList kits = QDir(userFolder).entryList({QStringLiteral("*.kit")}, QDir::Files);
    ASSERT_EQ(kits.size(), 1) << "kept in " << userFolder.toStdString();
    const QString kit = userFolder + kits.first();
    const QString thumbnail = kit.left(kit.size() - 3) + QStringLiteral("png");
    EXPECT_EQ(templates->GetCurrentFolder(), userFolder) << "the template tab lists the user's folder";
    EXPECT_EQ(templates->tree()->currentItem(), templates->findCategory(kp::frame::ID_USER_OBJECT_TEMPLATE))
        << "its category shows as chosen";
    EXPECT_EQ(templates->shownCategory(), kp::frame::ID_USER_OBJECT_TEMPLATE);
    ASSERT_EQ(templates->listFrame()->GetItemCount(), 1);
    EXPECT_EQ(templates->listFrame()->view()->grid()->slot(0).fileName, QFileInfo(thumbnail).fileName());
    // The folders the frame reports: the template list's and the local resources'.
    QString reported;
    EXPECT_EQ(m_object->GetDiverseInfo(17, &reported), S_OK);
    EXPECT_EQ(reported, userFolder);
    EXPECT_EQ(m_object->GetDiverseInfo(16, &reported), S_OK);
    EXPECT_EQ(reported, m_frame->localResourceFrame()->GetCurrentFolder());

    // A thumbnail gone is rendered by the lesson before the folder is listed.
    ASSERT_TRUE(QFile::remove(thumbnail));
    EXPECT_EQ(m_object->AddToResource(17, kit), S_OK);
    EXPECT_TRUE(QFileInfo::exists(thumbnail));
    EXPECT_EQ(templates->listFrame()->GetItemCount(), 1);
    EXPECT_EQ(m_object->AddToResource(17, file(QStringLiteral("nowhere/x.kit"))), E_FAIL);

    // A drop applies it on the slide through the frame.
    QWidget* canvas = m_frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint at = canvas->mapToGlobal(QPoint(300, 200));
    kp::frame::CResourceObjectListView* view = templates->listFrame()->view();
    ASSERT_TRUE(view->insertResourceItem);
    EXPECT_EQ(view->insertResourceItem(kit, QStringLiteral("KpItemsTemplates"), float(at.x()), float(at.y()), 80, 80), 1);
    EXPECT_EQ(countOf(items.get()), before + 1);
    kp::ComPtr<IKpPrimitiveItem> applied;
    ASSERT_EQ(items->Item(KpVariant(int32_t(countOf(items.get()) - 1)), applied.put()), S_OK);
    QString type;
    applied->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpImagePic")) << "the kept picture, placed again";
}

// Without the subject pane the resource pane is docked on its own: Picture
// from Library and the material entry bring it up, plug-in tabs join it.
TEST_F(SubjectPane, WithTheSubjectPaneHiddenTheResourcePaneIsDockedOnItsOwn) {
    m_builder->configurationHidden.insert(kp::frame::cmd::IDR_MENU_SUBJECT_SWITCH);
    makeFrame();
    m_frame->window()->show();
    settle();
    EXPECT_FALSE(m_frame->subjectPane());
    EXPECT_FALSE(m_frame->templateFrame());
    QDockWidget* dock = m_frame->pane(QStringLiteral("ID_ITEM_IMAGE_FROMLIB"));
    ASSERT_TRUE(dock);
    kp::frame::CPaneResource* resource = m_frame->resourcePane();
    ASSERT_TRUE(resource);
    EXPECT_EQ(m_frame->paneContent(QStringLiteral("ID_ITEM_IMAGE_FROMLIB")), static_cast<QWidget*>(resource));
    ASSERT_TRUE(resource->localResources());
    EXPECT_TRUE(resource->localResources()->view()->insertResourceItem) << "a dragged resource lands on the slide";

    EXPECT_TRUE(m_frame->hasCommandHandler(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB));
    dock->hide();
    m_frame->OnFrameCommand(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB);
    settle();
    EXPECT_TRUE(dock->isVisible());
    dock->hide();
    m_frame->OnFrameCommand(kp::frame::ID_PANE_MATERIAL);
    settle();
    EXPECT_TRUE(dock->isVisible()) << "the material entry shows the pane in the subject pane's place";

    // A plug-in's resource tab joins it; the folders it reports are its own.
    auto* child = new QWidget;
    EXPECT_EQ(m_frame->addPaneTab(kp::frame::KpFrameWindow::TabPane::Resource, 44001, QStringLiteral("Maps"), QImage(),
                                  kp::ui::windowHandleOf(child)),
              1);
    EXPECT_EQ(resource->count(), 2);
    EXPECT_TRUE(m_frame->selectResourceTab(44001));
    EXPECT_EQ(resource->currentIndex(), 1);
    QString folder;
    EXPECT_EQ(m_object->GetDiverseInfo(16, &folder), S_OK);
    EXPECT_EQ(folder, resource->localResources()->GetCurrentFolder());
    EXPECT_EQ(m_object->GetDiverseInfo(17, &folder), E_FAIL) << "no template tab";
}

// Proxies that fail, lists too long to take and names in other alphabets:
// refused whole or taken without a file named after them.
TEST_F(SubjectPane, BadToolListsAreRefusedWholeAndOddNamesMakeNoFiles) {
    makeFrame();
    kp::frame::CSubjectToolFrame* tools = m_frame->subjectToolFrame();
    ASSERT_TRUE(tools);
    proxy->failing = true;
    EXPECT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\b\\t1;t2")), E_FAIL);
    proxy->failing = false;
    EXPECT_EQ(tools->tree()->topLevelItemCount(), 0);

    QString many = QStringLiteral("a\\");
    for (int i = 0; i < 10000; ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        proxy->texts[key] = QStringLiteral("BenchPlugIn.ID_MANY_%1").arg(i);
        many += key + u';';
    }
    EXPECT_EQ(m_object->AddSubjectTools(p(), many), E_FAIL) << "10,000 tools at once";
    EXPECT_EQ(tools->tree()->topLevelItemCount(), 0);
    EXPECT_LT(kp::frame::GetCommandIdByName(QStringLiteral("BenchPlugIn.ID_MANY_0")), 0) << "no command was made";
    // The most one list may hold is taken.
    QString most = QStringLiteral("a\\");
    for (int i = 0; i < int(kp::frame::kMaxSubjectToolsPerList); ++i) most += QStringLiteral("k%1;").arg(i);
    EXPECT_EQ(m_object->AddSubjectTools(p(), most), S_OK);
    ASSERT_EQ(tools->tree()->topLevelItemCount(), 1);
    const int32_t category = tools->tree()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(tools->toolsOf(category).count(u';'), int(kp::frame::kMaxSubjectToolsPerList));

    proxy->texts[QStringLiteral("w")] = QStringLiteral("MathematicsPlugIn.ID_W\u00DCRFEL_\u7ACB\u65B9");
    proxy->captions[QStringLiteral("MathematicsPlugIn.ID_W\u00DCRFEL_\u7ACB\u65B9")] = QStringLiteral("W\u00FCrfel");
    const QStringList before = QDir(tools->pictureFolder).entryList(QDir::Files);
    EXPECT_EQ(m_object->AddSubjectTools(p(), QStringLiteral("a\\w")), S_OK);
    EXPECT_EQ(QDir(tools->pictureFolder).entryList(QDir::Files), before) << "no picture file under that name";
    EXPECT_TRUE(tools->toolsOf(category).endsWith(QStringLiteral("MathematicsPlugIn.ID_W\u00DCRFEL_\u7ACB\u65B9;")));
}
