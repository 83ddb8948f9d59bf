// The standard frame's subject pane (pane 12044): the subject tools and the
// material tab (the resource pane with the local resources), bound to the
// frame: tools run as plug-in commands, resources land on the slide.
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/PluginButtons.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/library/thumbnails/LocalResourceViewFrame.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>

namespace kp::frame {

QWidget* CKpMFCMainFrame::makeSubjectPane() {
    auto* pane = new CPaneSubject([this](int id) { return isCommandHidden(id); });
    m_subjectPane = pane;
    if (CSubjectToolFrame* tools = pane->subjectTools()) {
        tools->iconFolder = programFolder() + QStringLiteral("Image/Interface/Neutrality/32_32");
        if (CUIBuilder* builder = state().builder; builder && !builder->tempFolder.isEmpty())
            tools->pictureFolder = builder->tempFolder + QStringLiteral("SubjectTools");
        tools->runTool = [this](const QString& name) { RunPluginTool(name, *this); };
        tools->dropTool = [this](const QString& name, int32_t id, QPoint screen) { dropSubjectTool(name, id, screen); };
    }
    if (CPaneResource* material = pane->material())
        if (CResourceTreeFrame* local = material->localResources()) {
            CUIBuilder* builder = state().builder;
            if (builder) {
                local->setFolders(builder->imageLibFolder, builder->configFolder);
                local->setCurrentUser([] { return state().builder ? state().builder->currentUser() : nullptr; });
                // The tab opens on the picture library.
                if (QFileInfo(builder->imageLibFolder).isDir()) local->OnCommand(ID_RESOURCE_DEFAULT);
            }
            BindResourceViewToFrame(*local->view(), this);
        }
    return pane;
}

void CKpMFCMainFrame::dropSubjectTool(const QString& name, int32_t id, QPoint screen) {
    // The tool's command first, then (for all but the instruments) a click
    // where it was dropped, so that the tool starts there.
    QMetaObject::invokeMethod(m_window, [this, id] { OnFrameCommand(id); }, Qt::QueuedConnection);
    if (IsSubjectInstrument(name)) return;
    QWidget* canvas = currentCanvasWidget();
    if (!canvas) return;
    const QPointF local = canvas->mapFromGlobal(screen);
    QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(screen), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonRelease, local, QPointF(screen), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    SwitchPensToSelect(this);
}

CPaneSubject* CKpMFCMainFrame::subjectPane() const { return m_subjectPane; }

CSubjectToolFrame* CKpMFCMainFrame::subjectToolFrame() const { return m_subjectPane ? m_subjectPane->subjectTools() : nullptr; }

bool CKpMFCMainFrame::selectResourceTab(int32_t id) {
    if (!m_subjectPane) return false;
    if (SelectPaneTab(m_subjectPane, id)) return true;
    return m_subjectPane->material() && SelectPaneTab(m_subjectPane->material(), id);
}

bool CKpMFCMainFrame::selectSubjectTool(const QString& command) {
    CSubjectToolFrame* tools = subjectToolFrame();
    return tools && tools->SelectCommand(command);
}

void CKpMFCMainFrame::ShowMaterialTab() {
    placeSidePanel(isCommandHidden(cmd::IDR_MENU_SUBJECT_SWITCH) ? cmd::ID_ITEM_IMAGE_FROMLIB : cmd::IDR_MENU_SUBJECT_SWITCH);
    selectResourceTab(ID_PANE_MATERIAL);
}

} // namespace kp::frame
