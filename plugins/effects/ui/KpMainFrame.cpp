/*
 * Passes the commands of the toolbar and of the buttonless add action to the effect list view and
 * keeps Preview in step with the selection. A triggered action reaches OnCommand with its id, goes
 * on to the view if there is one, and ends in UpdateCommandStates. The view comes into being when
 * the pane calls makeContent, so code here must expect GetPropertiesView to return null until
 * then. Create has to run first: it builds the toolbar, then the pane, then the add action.
 */
#include "plugins/effects/ui/KpMainFrame.h"

#include "plugins/effects/education/KpInteractiveStore.h"
#include "plugins/effects/ui/KpEffectPane.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"
#include "plugins/effects/ui/KpPropertiesView.h"

#include <QCloseEvent>
#include <QPixmap>

namespace kp::glamorel {

namespace {
// The order here is the order of the buttons.
constexpr int32_t kTopBarCommands[] = {ID_PAGE_IN, ID_DELETE, ID_UP, ID_DOWN, ID_PREVIEW};
}

// The indices address the store, not the list. The placeholder row of an empty store reports 0 and
// 0 but has no entry behind it, so the bounds test refuses it.
bool PreviewAllowed(int32_t i, int32_t j, bool slideShowRunning) {
    if (slideShowRunning) return false;
    const QList<KpInteractiveItem>& records = GetInteractiveStore().records;
    if (i < 0 || j < 0 || i >= records.size() || j >= records[i].actions.size()) return false;
    const QString& type = records[i].actions[j].interactiveType;
    return type != u"ACTION_GOTOSLIDE" && type != u"ACTION_SHOW" && type != u"ACTION_HIDE";
}

KpMainFrame::KpMainFrame() { setObjectName(QStringLiteral("KpMainFrame")); }

KpMainFrame::~KpMainFrame() = default;

bool KpMainFrame::Create() {
    if (!CreateTopBar() || !CreatePane()) return false;
    // The add command has no button; it stays with the frame.
    m_add = new QAction(EffectString(ID_ADD), this);
    m_add->setData(ID_ADD);
    QObject::connect(m_add, &QAction::triggered, this, [this] { OnCommand(ID_ADD); });
    addAction(m_add);
    UpdateCommandStates();
    return true;
}

bool KpMainFrame::CreateTopBar() {
    delete m_topBar;
    m_topBar = new QToolBar(QStringLiteral("TopBar"), this);
    m_topBar->setObjectName(QStringLiteral("TopBar"));
    m_topBar->setMovable(false);
    m_topBar->setFloatable(false);
    m_topBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_topBar->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, m_topBar);
    for (int32_t id : kTopBarCommands) {
        QAction* a = m_topBar->addAction(EffectString(id));
        a->setData(id);
        a->setObjectName(QStringLiteral("Command%1").arg(id));
        a->setToolTip(EffectString(id));
        // A command without its picture keeps its button, without picture.
        if (const QImage picture = LoadEffectPicture(id); !picture.isNull()) a->setIcon(QIcon(QPixmap::fromImage(picture)));
        QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return true;
}

bool KpMainFrame::CreatePane() {
    m_pane = new KpEffectPane(kPropertiesPane, this);
    // m_view is set before the first fill and the connection is made after it, so the signal sent
    // by that fill does not reach the frame. Preview keeps the disabled state from Create, which
    // fits because nothing is selected yet.
    m_pane->makeContent = [this]() -> QWidget* {
        auto* view = new CPropertiesView(m_pane);
        m_view = view;
        view->InitialUpdate();
        QObject::connect(view, &CPropertiesView::selectionChanged, this, [this] { UpdateCommandStates(); });
        return view;
    };
    setCentralWidget(m_pane);
    return true;
}

CPropertiesView* KpMainFrame::GetPropertiesView() const { return m_view.data(); }

QAction* KpMainFrame::commandAction(int32_t id) const {
    if (id == ID_ADD) return m_add;
    if (!m_topBar) return nullptr;
    for (QAction* a : m_topBar->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

bool KpMainFrame::OnCommand(int32_t id) {
    CPropertiesView* view = GetPropertiesView();
    switch (id) {
    case ID_PAGE_IN:
    case ID_ADD:
        if (view) view->AddPageInTrigger();
        break;
    case ID_DELETE:
        if (view) view->DeleteSelected();
        break;
    case ID_UP:
        if (view) view->MoveSelectedUp();
        break;
    case ID_DOWN:
        if (view) view->MoveSelectedDown();
        break;
    case ID_PREVIEW:
        if (view) view->PreviewSelected();
        break;
    default: return false;
    }
    // A deletion or move can put another action under the selection, so the Preview rule is tested
    // again after each handled command.
    UpdateCommandStates();
    return true;
}

void KpMainFrame::UpdateCommandStates() {
    bool preview = false;
    if (CPropertiesView* view = GetPropertiesView()) {
        int32_t i = -1, j = -1;
        // An unset slideShowRunning counts as no show running.
        if (view->firstSelectedIndices(&i, &j)) preview = PreviewAllowed(i, j, slideShowRunning && slideShowRunning());
    }
    if (QAction* a = commandAction(ID_PREVIEW)) a->setEnabled(preview);
}

void KpMainFrame::RefreshLanguage() {
    if (m_topBar) {
        // The id kept in each action's data finds its new text, so the actions and their
        // connections stay as they are.
        for (QAction* a : m_topBar->actions()) {
            const int32_t id = a->data().toInt();
            a->setText(EffectString(id));
            a->setToolTip(EffectString(id));
        }
    }
    if (m_add) m_add->setText(EffectString(ID_ADD));
    if (CPropertiesView* view = GetPropertiesView()) view->Rebuild();
}

void KpMainFrame::CloseWindow() {
    // Must be set before close(), or closeEvent ignores the request. The frame has to live on the
    // heap, and nothing may touch it after this call, as it deletes itself.
    m_closing = true;
    close();
    delete this;
}

void KpMainFrame::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The panel's content is closed only with its panel.
    event->ignore();
}

} // namespace kp::glamorel
