// The standard frame's subject pane (pane 12044): the subject tools, the
// material tab (the resource pane with the local resources) and the item
// templates, bound to the frame: tools run as plug-in commands, resources
// and templates land on the slide.
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/PluginButtons.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/library/thumbnails/LocalResourceViewFrame.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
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
    if (CPaneResource* material = pane->material()) bindResourcePane(*material);
    if (CResourceObjectTemplateFrame* templates = pane->templates()) {
        // The selection's menu offers "Add to Templates" while a frame has the template tab.
        static const bool offered = [] {
            addItemMenuContributor([](IKpSelection*, QList<int32_t>& entries) {
                QString folder;
                if (const KpFrameWindow* w = state().frameWindow; w && w->currentResourceFolder(17, &folder))
                    entries << cmd::ID_KP_ITEM_ADDTOTEMPLATE;
            });
            return true;
        }();
        (void)offered;
        bindTemplateList(*templates->listFrame());
        if (CUIBuilder* builder = state().builder)
            pane->AddTemplateCategories(builder->objectTemplateFolder, builder->GetObjectTemplateFolder());
    }
    return pane;
}

QWidget* CKpMFCMainFrame::makeResourcePane() {
    // The resource pane docked on its own: the interface hides the subject pane.
    auto* pane = new CPaneResource([this](int id) { return isCommandHidden(id); });
    m_resourcePane = pane;
    bindResourcePane(*pane);
    return pane;
}

void CKpMFCMainFrame::bindResourcePane(CPaneResource& pane) {
    CResourceTreeFrame* local = pane.localResources();
    if (!local) return;
    if (CUIBuilder* builder = state().builder) {
        local->setFolders(builder->imageLibFolder, builder->configFolder);
        local->setCurrentUser([] { return state().builder ? state().builder->currentUser() : nullptr; });
        // The tab opens on the picture library.
        if (QFileInfo(builder->imageLibFolder).isDir()) local->OnCommand(ID_RESOURCE_DEFAULT);
    }
    BindResourceViewToFrame(*local->view(), this);
}

CPaneResource* CKpMFCMainFrame::resourcePane() const {
    return m_subjectPane ? m_subjectPane->material() : m_resourcePane.data();
}

void CKpMFCMainFrame::bindTemplateList(CResourceObjectListFrame& list) {
    CResourceObjectListView* view = list.view();
    BindResourceViewToFrame(*view, this);
    // A template without its picture gets one from the lesson's template operations.
    view->renderThumbnail = [this](const QString& kit) {
        kp::ComPtr<IKpSlides> slides;
        kp::ComPtr<IKpTemplatesOperation> templates;
        IKpPresentation* p = currentPresentation();
        if (!p || FAILED(p->get_Slides(slides.put())) || !slides ||
            FAILED(slides->get_TemplatesOperation(templates.put())) || !templates)
            return false;
        kp::ComPtr<IKpPrimitiveItem> unused;
        return SUCCEEDED(templates->RenderItemsTemplate(kit, 0, 0, 0, 0, -1, unused.put()));
    };
    view->userFolder = [] { return state().builder ? state().builder->GetObjectTemplateFolder() : QString(); };
    list.confirmDelete = [this] {
        QMessageBox box(QMessageBox::Question, m_window ? m_window->windowTitle() : QString(),
                        QStringLiteral("Do you want to delete the template?"), QMessageBox::Yes | QMessageBox::No, m_window);
        box.setObjectName(QStringLiteral("DeleteTemplateQuestion"));
        return box.exec() == QMessageBox::Yes;
    };
}

CResourceObjectTemplateFrame* CKpMFCMainFrame::templateFrame() const { return m_subjectPane ? m_subjectPane->templates() : nullptr; }

bool CKpMFCMainFrame::addResourceFolder(int32_t category, const QString& folder) {
    if (category == 16) {
        CResourceTreeFrame* local = localResourceFrame();
        if (!local || folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
        local->OpenFolder(folder);
        return true;
    }
    if (category == 17) {
        CResourceObjectTemplateFrame* templates = templateFrame();
        if (!templates || folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
        templates->ShowFolder(folder.endsWith(u'/') ? folder : folder + u'/');
        return true;
    }
    return false;
}

bool CKpMFCMainFrame::currentResourceFolder(int32_t category, QString* folder) const {
    if (!folder) return false;
    if (category == 16) {
        CResourceTreeFrame* local = localResourceFrame();
        if (!local) return false;
        *folder = local->GetCurrentFolder();
        return true;
    }
    if (category == 17) {
        CResourceObjectTemplateFrame* templates = templateFrame();
        if (!templates) return false;
        *folder = templates->GetCurrentFolder();
        return true;
    }
    return false;
}

CResourceTreeFrame* CKpMFCMainFrame::localResourceFrame() const {
    CPaneResource* resource = resourcePane();
    return resource ? resource->localResources() : nullptr;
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
    if (m_subjectPane && SelectPaneTab(m_subjectPane, id)) return true;
    CPaneResource* resource = resourcePane();
    if (!resource) return false;
    // On its own the resource pane is the material tab itself.
    if (!m_subjectPane && id == ID_PANE_MATERIAL) return true;
    return SelectPaneTab(resource, id);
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
