// The slide pane's "Slide template" tab (38452) of the standard frame: the
// slide template library in the slide pane's tab control, bound to the
// current presentation's template operations and to the frame's apply flag.
#include "frame/window/KpMFCMainFrame.h"

#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/library/frames/SlideTemplateFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "platform/ui/KpUiWidgets.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// Gives null when there is no presentation, no slides or no template operations. The result of the
// last call is not looked at, so callers must test the pointer before using it.
kp::ComPtr<IKpTemplatesOperation> templatesOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpTemplatesOperation> templates;
    if (presentation && SUCCEEDED(presentation->get_Slides(slides.put())) && slides)
        slides->get_TemplatesOperation(templates.put());
    return templates;
}
} // namespace

CResourceSlideTemplateFrame* CKpMFCMainFrame::slideTemplates() const { return m_slideTemplates.data(); }

int CKpMFCMainFrame::FindSlidePaneTab(int32_t id) const {
    QTabWidget* tabs = slidePaneTabs();
    if (!tabs) return -1;
    // Tabs are matched by the id in their tab data, not by position. A tab without data is skipped
    // first, because an invalid QVariant would read as the id 0.
    for (int i = 0; i < tabs->count(); ++i)
        if (const QVariant data = tabs->tabBar()->tabData(i); data.isValid() && data.toInt() == id) return i;
    return -1;
}

// The callbacks look up the builder, the language and the current presentation when they are
// called, not when the host is made, so the library follows a change of presentation. Several
// capture this, so the frame must still exist whenever the library calls them.
SlideTemplateHost CKpMFCMainFrame::slideTemplateHost() {
    SlideTemplateHost host;
    host.systemFolder = [] {
        const CUIBuilder* builder = state().builder;
        return builder ? builder->slideTemplateFolder : QString();
    };
    host.userFolder = [] {
        const CUIBuilder* builder = state().builder;
        return builder ? builder->GetSlideTemplateFolder() : QString();
    };
    host.language = [] { return languageManager().GetLangID(); };
    host.addSlideTemplate = [this](const QString& folder) -> long {
        kp::ComPtr<IKpTemplatesOperation> templates = templatesOf(currentPresentation());
        // The HRESULT travels as a long, and E_FAIL stands in when there is no presentation to add
        // to.
        return templates ? long(templates->AddSlideTemplate(folder, -1)) : long(E_FAIL);
    };
    host.renderThumbnail = [this](const QString& file) {
        kp::ComPtr<IKpTemplatesOperation> templates = templatesOf(currentPresentation());
        kp::ComPtr<IKpPrimitiveItem> none;
        // Success of the call is the whole answer; an item it may hand back is released unused.
        return templates &&
               SUCCEEDED(templates->RenderSlideTemplate(file, ApplyTemplateHorizontal, 1.0f, 1.0f, 80.0f, 80.0f, -1,
                                                        none.put()));
    };
    host.insertResourceItem = [this](const QString& path, const QString& type, float x, float y, float w, float h) {
        return InsertResourceItem(path, type, x, y, w, h);
    };
    host.switchPensToSelect = [this] { SwitchPensToDefaultModule(); };
    // InsertResourceItem reads this flag when it applies a slide template, so the library has to
    // set it before it inserts one.
    host.setApplyCurrentOnly = [this](bool currentOnly) { slideTemplateCurrentOnly = currentOnly; };
    host.confirm = [this](QWidget* owner, const QString& question) {
        // A confirm function set on the frame replaces the message box entirely and does not
        // receive the owner widget.
        if (slideTemplateConfirm) return slideTemplateConfirm(question);
        return QMessageBox::question(owner ? owner : m_window, QString(), question) == QMessageBox::Yes;
    };
    return host;
}

bool CKpMFCMainFrame::showSlideTemplates() {
    QTabWidget* tabs = slidePaneTabs();
    const int index = FindSlidePaneTab(ID_SLIDE_TEMPLATE_TAB);
    QDockWidget* pane = m_panes.value(QStringLiteral("ID_TABS_THUMBNAIL"));
    // Everything is checked before anything is shown, so an answer of false leaves the pane and
    // its current tab as they were.
    if (!tabs || index < 0 || !pane || !m_slideTemplates) return false;
    pane->show();
    pane->raise();
    tabs->setCurrentIndex(index);
    m_slideTemplates->show();
    // A library its close command parked off-screen comes back into its tab.
    if (QWidget* page = m_slideTemplates->parentWidget()) m_slideTemplates->setGeometry(page->rect());
    m_slideTemplates->tree()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CKpMFCMainFrame::makeSlideTemplateTab() {
    // A second call keeps the library that exists. The slide pane must already be registered, as
    // the tab goes into it.
    if (m_slideTemplates || !m_panes.value(QStringLiteral("ID_TABS_THUMBNAIL"))) return;
    const CUIBuilder* builder = state().builder;
    if (builder && builder->IsCommandHidden(ID_SLIDE_TEMPLATE_TAB)) return;
    CResourceSlideTemplateFrame* frame = CResourceSlideTemplateFrame::Create(slideTemplateHost());
    if (!frame) return; // logged: a template folder can be neither found nor made
    QString caption, tip;
    // The command's own string wins; the built-in text in the current language fills in when it is
    // missing or empty.
    if (!LoadCommandString(&caption, &tip, ID_SLIDE_TEMPLATE_TAB) || caption.isEmpty())
        caption = SlideTemplateText(ID_SLIDE_TEMPLATE_TAB, languageManager().GetLangID());
    // An answer of 0 or less means no tab took the frame, so it is still this method's to delete.
    // The member is set after that check, so a failed attempt can be repeated.
    if (addPaneTab(TabPane::Slide, ID_SLIDE_TEMPLATE_TAB, caption, QImage(), kp::ui::windowHandleOf(frame)) <= 0) {
        delete frame;
        return;
    }
    m_slideTemplates = frame;
}

} // namespace kp::frame
