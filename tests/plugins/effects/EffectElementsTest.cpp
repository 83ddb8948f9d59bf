// The plug-in object and its two elements over a real lesson: the panel and
// the tab are handed to the main frame once, at the first interface update
// in the multi-subject mode; after presentation events the tab marks the
// slide's page effect and the list is filled again; canvas items dragged
// over the list answer through the presentation's overlap notification; the
// disconnection ends both frames.
#include "platform/ui/KpUiWidgets.h"
#include "plugins/effects/shell/KpEffectManager.h"
#include "plugins/effects/ui/KpEffectPane.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpPropertiesView.h"
#include "tests/plugins/effects/ItemSelection.h"
#include "tests/plugins/effects/LessonKit.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"

#include <QDir>
#include <QPointer>

using namespace kp::glamorel;

namespace {

// A main frame that takes panels and tabs and reports a product mode.
class PanelFrame : public kp::ComObject<PanelFrame, kptest::MainFrameStub> {
public:
    QString mode = QStringLiteral("modeMultiSubjects");
    QStringList added; // "panel:<ID>" / "tab:<ID>"
    QList<intptr_t> windows;
    QString temp; // the folder of pictures (category 5)
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text || (category != 19 && category != 5)) return E_FAIL;
        *text = category == 19 ? mode : temp;
        return S_OK;
    }
    HRESULT AddPanel(IKpUIElmentProxy* proxy, intptr_t window) override { return take(u"panel:", proxy, window); }
    HRESULT AddSildePaneTab(IKpUIElmentProxy* proxy, intptr_t window) override { return take(u"tab:", proxy, window); }

private:
    HRESULT take(const char16_t* kind, IKpUIElmentProxy* proxy, intptr_t window) {
        intptr_t value = 0;
        proxy->GetParameter(QStringLiteral("ID"), QString(), &value);
        std::unique_ptr<QString> id(reinterpret_cast<QString*>(value));
        added << QString::fromUtf16(kind) + (id ? *id : QString());
        windows << window;
        return kp::ui::widgetOfHandle(window) ? S_OK : E_FAIL;
    }
};

class EffectElements : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        lesson.app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        frame->temp = lesson.root->path() + QStringLiteral("/Temp/");
        QDir().mkpath(frame->temp);
    }
    void TearDown() override {
        if (manager) manager->OnDisConnection();
        Lesson::clearStore();
    }
    void connect() {
        manager = CKpEffectManager::create();
        ASSERT_EQ(manager->OnConnection(static_cast<IKpApplication*>(lesson.app.get())), S_OK);
    }
    Lesson lesson{2};
    kp::ComPtr<PanelFrame> frame = PanelFrame::create();
    kp::ComPtr<CKpEffectManager> manager;
};

TEST_F(EffectElements, ThePanelAndTheTabComeOnceAtTheFirstInterfaceUpdate) {
    connect();
    EXPECT_TRUE(frame->added.isEmpty()) << "nothing at the connection";
    manager->OnPluginNotify(pluginUpdateUI, QString());
    manager->OnPluginNotify(pluginUpdateUI, QString());
    manager->OnPluginNotify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    EXPECT_EQ(frame->added, (QStringList{u"panel:Glamorel.UIPanelSetParam"_qs, u"tab:PlugInEffectBTN_Slide.UIBtnSetParam"_qs}));
    ASSERT_NE(manager->effectPanel(), nullptr);
    ASSERT_NE(manager->slideEffectTab(), nullptr);
    EXPECT_EQ(kp::ui::widgetOfHandle(frame->windows.value(0)), manager->effectPanel()->frame());
    EXPECT_EQ(kp::ui::widgetOfHandle(frame->windows.value(1)), manager->slideEffectTab()->frame());
    QPointer<KpMainFrame> panel = manager->effectPanel()->frame();
    QPointer<KpSlideEffectFrame> tab = manager->slideEffectTab()->frame();
    manager->OnDisConnection();
    EXPECT_TRUE(panel.isNull()) << "the last reference closed the panel's frame";
    EXPECT_TRUE(tab.isNull());
    EXPECT_EQ(Services().application, nullptr);
    manager = nullptr;
}

TEST_F(EffectElements, OtherModesGetNoElements) {
    for (const char* mode : {"modePreschoolEducation", ""}) {
        frame->mode = QString::fromLatin1(mode);
        connect();
        manager->OnPluginNotify(pluginUpdateUI, QString());
        EXPECT_TRUE(frame->added.isEmpty()) << mode;
        EXPECT_EQ(manager->OnSelectionOverlap(4, 0, nullptr), 0) << "no view: not handled";
        manager->OnDisConnection();
        manager = nullptr;
    }
}

TEST_F(EffectElements, PresentationEventsSyncTheTabAndRefillTheList) {
    connect();
    manager->OnPluginNotify(pluginUpdateUI, QString());
    KpSlideEffectFrame* tab = manager->slideEffectTab()->frame();
    KpMainFrame* panel = manager->effectPanel()->frame();
    tab->show();
    panel->pane()->ensureContent();
    QCoreApplication::processEvents();
    CPropertiesView* view = panel->GetPropertiesView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(tab->GetSlideEffectView(), nullptr);

    // The teacher picks a page effect: the slide's tag holds it.
    tab->OnGalleryClicked(4);
    QString tag;
    static_cast<IKpTags*>(lesson.active())->GetTag(PageEffectTagKey(), &tag);
    EXPECT_TRUE(tag.contains(u"erase_6_mc")) << tag.toStdString();
    // Another slide has none: the sync after its change clears the mark.
    lesson.show(1);
    manager->OnSlideChanged(QStringLiteral("BeforeSlideChange"), QString());
    manager->OnSlideChanged(QStringLiteral("AfterSlideChange"), QString());
    EXPECT_EQ(tab->selectedEffect(), -1);
    lesson.show(0);
    manager->OnSlideChanged(QStringLiteral("SlidePaintOver"), QString());
    EXPECT_EQ(tab->selectedEffect(), 4);

    // The slide's interactions come with the document's opening.
    Lesson::setTag(lesson.active(), WriteInteractiveXml({makeTrigger({}, {makeAction("ACTION_HIDE", {}, 31)}, 32),
                                                         makeTrigger({}, {makeAction("ACTION_SHOW", {}, 33)}, 34)}));
    manager->OnPresentationEvent(QStringLiteral("AfterPresentationOpen"), QString());
    EXPECT_EQ(view->model()->topCount(), 2);
    EXPECT_EQ(view->model()->top(1)->typeText, u"Show the object");
}

TEST_F(EffectElements, CanvasItemsDraggedOverTheListAnswerThroughTheOverlapNotification) {
    connect();
    manager->OnPluginNotify(pluginUpdateUI, QString());
    KpMainFrame* panel = manager->effectPanel()->frame();
    panel->resize(600, 400);
    panel->show();
    QCoreApplication::processEvents();
    CPropertiesView* view = panel->GetPropertiesView();
    ASSERT_NE(view, nullptr);
    auto selection = kptest::ItemSelection::create();
    kp::ComPtr<IKpPrimitiveItem> item = lesson.doc->addProbe(10, 10);
    ASSERT_TRUE(item);
    selection->items.push_back(item);
    IUnknown* s = static_cast<IKpSelection*>(selection.get());
    CKpPresentation* presentation = lesson.doc->presentation.get();

    // Off the list: not handled.
    view->cursorPosition = [view] { return view->list()->mapToGlobal(QPoint(-30, -30)); };
    EXPECT_EQ(presentation->NotifySelectionOverlap(4, 0, s), 0);
    // Over the placeholder's trigger cell: handled, then dropped.
    const QRect cell = view->list()->visualRect(view->model()->indexOf(view->model()->top(0), 0));
    const QPoint over = view->list()->viewport()->mapToGlobal(cell.center());
    view->cursorPosition = [over] { return over; };
    ASSERT_FALSE(Services().renderItems({Lesson::netId(item.get())}).isEmpty()) << "the item's picture";
    EXPECT_EQ(presentation->NotifySelectionOverlap(4, 0, s), 2);
    EXPECT_EQ(presentation->NotifySelectionOverlap(2, 0, s), 10);
    ASSERT_EQ(GetInteractiveStore().records.size(), 1);
    EXPECT_EQ(GetInteractiveStore().records[0].triggerIds, QList<uint64_t>{Lesson::netId(item.get())});
    // The saving writes the list's data into the slide, which the lesson keeps.
    manager->OnPresentationEvent(QStringLiteral("BeforePresentationSave"), QString());
    EXPECT_TRUE(Lesson::tag(lesson.active()).contains(QStringLiteral("value=\"%1\"").arg(qint64(Lesson::netId(item.get())))))
        << Lesson::tag(lesson.active()).toStdString();
    // The mask leaves other events out.
    EXPECT_EQ(presentation->NotifySelectionOverlap(1, 0, s), 0);
}

} // namespace
