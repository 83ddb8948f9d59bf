// Plug-in panels and slide-pane tabs in the standard frame: a panel becomes a
// pane tabbed with the last pane, holding the plug-in's window under the
// proxy's caption and icon; a slide-pane tab stands beside the thumbnails;
// second adds of a name are answered without a second element, and windows
// that are none are refused.
#include "frame/library/frames/PaneSubject.h"
#include "frame/KpCommandNames.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "platform/ui/KpUiWidgets.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

namespace {

using kp::frame::CKpMFCMainFrame;

class PaneProxy : public kp::ComObject<PaneProxy, kp::DispatchImpl<PaneProxy, IKpUIElmentProxy>,
                                       kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    // One table without entries serves all proxies; as a function-local static it is built at the
    // first call.
    static const kp::DispatchTable<PaneProxy>& dispatchTable() {
        static const kp::DispatchTable<PaneProxy> t;
        return t;
    }
    QString id, caption;
    // The lambda runs at once for each new proxy, so the picture is a filled 24 by 24 image from
    // the start. A null image here would make the icon checks below fail.
    QImage picture = [] {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }();
    // Values travel as pointers packed into an integer, with two kinds of lifetime. The ID and the
    // caption are a new heap QString at each call, to which the proxy keeps no pointer; the
    // picture is the address of a member and is valid only while the proxy lives. An unknown name
    // also returns S_OK but leaves *value as it was, so a caller has to set it beforehand.
    HRESULT GetParameter(const QString& index, const QString&, intptr_t* value) override {
        if (!value) return E_POINTER;
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(id));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(caption));
        else if (index == u"Image_Small") *value = reinterpret_cast<intptr_t>(&picture);
        return S_OK;
    }
};

// Adds proxies and content windows to the frame fixture. Windows are remembered so that those no
// widget has taken over still get deleted.
class PluginPanes : public kptest::FrameFixture {
protected:
    kp::ComPtr<PaneProxy> proxy(const char* id, const char* caption) {
        auto p = PaneProxy::create();
        p->id = QString::fromLatin1(id);
        p->caption = QString::fromLatin1(caption);
        return p;
    }
    // A plug-in's content window: made hidden and without parent.
    QMainWindow* pluginWindow() {
        auto* w = new QMainWindow(nullptr, Qt::Tool);
        w->setObjectName(QStringLiteral("PluginContent"));
        m_windows << w;
        return w;
    }
    // The base class goes first. Any content window destroyed along with its parent there has
    // already cleared its QPointer, so the loop deletes null for it, which does nothing, and frees
    // the windows that are left.
    void TearDown() override {
        FrameFixture::TearDown();
        for (QPointer<QMainWindow>& w : m_windows) delete w.data();
    }
    // Guarded pointers, because a window can die before TearDown, through its parent or by a
    // test's own delete; raw pointers would then be deleted twice.
    QList<QPointer<QMainWindow>> m_windows;
};

// Climbs the parent chain starting at w itself, so a widget counts as inside itself and a null w
// gives false.
bool isInside(const QWidget* w, const QWidget* container) {
    for (; w; w = w->parentWidget())
        if (w == container) return true;
    return false;
}

TEST_F(PluginPanes, APanelIsAPaneTabbedWithTheLastPaneHoldingThePluginsWindow) {
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* content = pluginWindow();
    auto panel = proxy("Glamorel.UIPanelSetParam", "Effects interactive panel");
    ASSERT_EQ(m_object->AddPanel(panel.get(), kp::ui::windowHandleOf(content)), S_OK);

    QDockWidget* pane = frame->pane(QStringLiteral("Glamorel.UIPanelSetParam"));
    ASSERT_NE(pane, nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(); // the tab bars come with the layout
    EXPECT_EQ(pane->windowTitle(), u"Effects interactive panel");
    EXPECT_FALSE(pane->windowIcon().isNull()) << "the proxy's small picture";
    EXPECT_TRUE(isInside(content, pane));
    // Having the pane as an ancestor is not enough: a widget that keeps its Qt::Tool flag stays a
    // top-level window even with a parent.
    EXPECT_FALSE(content->isWindow()) << "the plug-in's window became the pane's child";
    // The new pane is expected at the end of the order, so its predecessor is at size - 2: with
    // five names, index 3.
    QDockWidget* last = frame->pane(frame->paneOrder().value(frame->paneOrder().size() - 2));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(frame->window()->tabifiedDockWidgets(pane).contains(last))
        << "tabbed together with the last pane";
    EXPECT_EQ(frame->paneOrder().last(), u"Glamorel.UIPanelSetParam");
    const int32_t id = kp::frame::GetCommandIdByName(u"Glamorel.UIPanelSetParam"_qs);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(m_object->holdsProxy(u"Glamorel.UIPanelSetParam"_qs, panel.get()));

    // The same name again: answered, nothing added, the first proxy kept.
    auto again = proxy("Glamorel.UIPanelSetParam", "Other");
    EXPECT_EQ(m_object->AddPanel(again.get(), kp::ui::windowHandleOf(pluginWindow())), S_OK);
    // S_OK is also the answer to a first add, so the count of dock widgets with this object name
    // is what shows that no second pane was made.
    EXPECT_EQ(frame->window()->findChildren<QDockWidget*>(u"Glamorel.UIPanelSetParam"_qs).size(), 1);
    EXPECT_TRUE(m_object->holdsProxy(u"Glamorel.UIPanelSetParam"_qs, panel.get()));
}

TEST_F(PluginPanes, WindowsThatAreNoneAreRefused) {
    CKpMFCMainFrame* frame = makeFrame();
    auto p = proxy("Gizmo.Panel", "Panel");
    QWidget* gone = pluginWindow();
    // The handle is taken while the window still lives; the delete that follows turns it stale.
    const intptr_t stale = kp::ui::windowHandleOf(gone);
    delete gone;
    EXPECT_EQ(m_object->AddPanel(p.get(), stale), E_FAIL) << "a window that no longer exists";
    EXPECT_EQ(m_object->AddPanel(p.get(), 0x99), E_FAIL);
    EXPECT_EQ(m_object->AddSildePaneTab(p.get(), stale), E_FAIL);
    // A refusal must leave nothing behind, neither a pane nor a held proxy.
    EXPECT_EQ(frame->pane(u"Gizmo.Panel"_qs), nullptr);
    EXPECT_FALSE(m_object->holdsProxy(u"Gizmo.Panel"_qs, p.get()));
    ASSERT_NE(frame->slidePaneTabs(), nullptr);
    EXPECT_EQ(frame->slidePaneTabs()->count(), 2) << "the page list and the slide templates only";
    EXPECT_EQ(m_object->AddResourceTab(p.get(), stale), E_FAIL) << "a resource tab of a window that no longer exists";
    // A living window is a tab of the subject pane's material tab.
    EXPECT_EQ(m_object->AddResourceTab(p.get(), kp::ui::windowHandleOf(pluginWindow())), S_OK);
    ASSERT_TRUE(frame->subjectPane() && frame->subjectPane()->material());
    // The two include the tab just added, so a tab left over from the refused call would make
    // three.
    EXPECT_EQ(frame->subjectPane()->material()->count(), 2);
}

TEST_F(PluginPanes, ASlidePaneTabStandsBesideTheThumbnails) {
    CKpMFCMainFrame* frame = makeFrame();
    QDockWidget* slides = frame->pane(u"ID_TABS_THUMBNAIL"_qs);
    ASSERT_NE(slides, nullptr);
    ASSERT_NE(frame->slidePaneTabs(), nullptr) << "the slide pane's tab control holds the page list and the templates";
    // Remembered before the add, so that the later comparison shows the same widget still in first
    // place.
    QWidget* thumbnails = frame->slidePaneTabs()->widget(0);
    QMainWindow* content = pluginWindow();
    auto tab = proxy("PlugInEffectBTN_Slide.UIBtnSetParam", "Slide effects");
    ASSERT_EQ(m_object->AddSildePaneTab(tab.get(), kp::ui::windowHandleOf(content)), S_OK);

    QTabWidget* tabs = frame->slidePaneTabs();
    ASSERT_NE(tabs, nullptr);
    // Two tabs of the frame's own plus the new one. This is an ASSERT because the checks below
    // read index 2.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->widget(0), thumbnails) << "the thumbnails are the first tab";
    EXPECT_EQ(tabs->tabBar()->tabData(1).toInt(), 38452) << "then the slide templates";
    // The plug-in's window is itself the tab's page, with no wrapper around it.
    EXPECT_EQ(tabs->widget(2), content);
    EXPECT_EQ(tabs->tabText(2), u"Slide effects");
    EXPECT_FALSE(tabs->tabIcon(2).isNull());
    const int32_t id = kp::frame::GetCommandIdByName(u"PlugInEffectBTN_Slide.UIBtnSetParam"_qs);
    // The tab bar's data carries the command id registered for the proxy's name, and
    // FindSlidePaneTab is expected to turn such an id back into the tab's index, or -1 when no tab
    // has it.
    EXPECT_EQ(tabs->tabBar()->tabData(2).toInt(), id);
    EXPECT_EQ(frame->FindSlidePaneTab(id), 2) << "the plug-in's tab is found by its id";
    EXPECT_EQ(frame->FindSlidePaneTab(38452), 1);
    EXPECT_EQ(frame->FindSlidePaneTab(4711), -1);
    EXPECT_TRUE(m_object->holdsProxy(u"PlugInEffectBTN_Slide.UIBtnSetParam"_qs, tab.get()));

    // A tab of that id exists: answered, nothing added.
    EXPECT_EQ(m_object->AddSildePaneTab(proxy("PlugInEffectBTN_Slide.UIBtnSetParam", "x").get(),
                                        kp::ui::windowHandleOf(pluginWindow())),
              S_OK);
    EXPECT_EQ(tabs->count(), 3);
    // A second plug-in's tab goes at the end.
    QMainWindow* other = pluginWindow();
    // The temporary proxy pointer gives up its reference at the end of this statement, so the test
    // itself keeps none.
    EXPECT_EQ(m_object->AddSildePaneTab(proxy("Other.Tab", "Other").get(), kp::ui::windowHandleOf(other)), S_OK);
    EXPECT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->widget(3), other);
}

} // namespace

// The built effects plug-in (its own module, with its own copy of the widget
// layer) hands the frame its panel's and its tab's windows by handle at the
// first interface update: the frame finds both in the process's window table.
TEST_F(PluginPanes, TheBuiltEffectsPluginsWindowsAreFoundByTheirHandles) {
    CKpMFCMainFrame* frame = makeFrame();
    const QString plugins = QCoreApplication::applicationDirPath() + QStringLiteral("/Plugin");
    if (!QFileInfo::exists(plugins + QStringLiteral("/Glamorel.so"))) GTEST_SKIP() << "the effects plug-in is not built";
    // Held in a local variable so that the application object keeps a reference until the test
    // ends.
    const kp::ComPtr<kptest::FakeApplication> app = connectBuiltPlugins(frame->currentPresentation());
    ASSERT_TRUE(app);
    // This notification is the interface update at which the plug-in offers its windows, so the
    // pane and tab checks have to come after it.
    frame->notifyPluginsOfNewUI();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    QDockWidget* pane = frame->pane(u"Glamorel.UIPanelSetParam"_qs);
    ASSERT_NE(pane, nullptr) << "the frame found the plug-in's panel window";
    QWidget* panel = frame->paneContent(u"Glamorel.UIPanelSetParam"_qs);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isWindow()) << "the plug-in's window became the pane's child";
    QTabWidget* tabs = frame->slidePaneTabs();
    ASSERT_NE(tabs, nullptr) << "the frame found the plug-in's slide-pane tab window";
    EXPECT_EQ(tabs->count(), 3);
    // The plug-ins are shut down while the frame and the application object still exist, ahead of
    // the fixture's TearDown.
    m_object->pluginManager()->Uninit(KpVariant(int32_t{0}));
}
