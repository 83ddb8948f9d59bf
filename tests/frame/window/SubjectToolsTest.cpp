// A subject plug-in's tools in the standard frame: the tool bar built from
// the plug-in's proxy (captions and pictures), the maths plug-in connected
// for real after a layout load, its handwritten formula routed to it, and
// the commands a plug-in disabled standing greyed.
#include "platform/ui/KpUiWidgets.h"
#include "frame/KpCommandNames.h"
#include "frame/commands/SubjectTools.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/KpFakeApplication.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QToolBar>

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
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        if (!value) return S_OK;
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(texts.value(subindex)));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(captions.value(subindex)));
        else if (index.startsWith(u"Image_")) *value = captions.contains(subindex) ? reinterpret_cast<intptr_t>(&picture) : 0;
        return S_OK;
    }
};

void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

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
    EXPECT_EQ(pane->count(), 2);
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_SUBJECT_TOOLS), 0);
    EXPECT_EQ(kp::frame::FindPaneTab(pane, kp::frame::ID_PANE_MATERIAL), 1);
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
    settle(10);
    EXPECT_TRUE(recorder.presses.isEmpty()) << "an instrument is not clicked on the slide";
    const int32_t dot = kp::frame::GetCommandIdByName(QStringLiteral("ID_MATH_2D_DOT"));
    ASSERT_GT(dot, 0);
    tools->dropTool(QStringLiteral("MathematicsPlugIn.ID_MATH_2D_DOT"), dot, at);
    settle(10);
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
    EXPECT_EQ(pane->count(), 1);
    EXPECT_FALSE(pane->material());
    EXPECT_FALSE(m_frame->hasCommandHandler(kp::frame::cmd::ID_ITEM_IMAGE_FROMLIB)) << "greyed: nothing to show";
    auto* child = new QWidget;
    EXPECT_EQ(m_frame->addPaneTab(kp::frame::KpFrameWindow::TabPane::Resource, 44001, QStringLiteral("Maps"), QImage(),
                                  kp::ui::windowHandleOf(child)),
              -1);
    delete child;
}
