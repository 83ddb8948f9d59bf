/*
 * Builds the page property dialog and the environment it runs on, then keeps the slides'
 * background animation in step with one check box. The constructor lays out both tabs and runs the
 * first read of the background, so the dialog is filled before it is shown. Both tabs and m_slides
 * hold the address of m_env, and slide changes made here go through m_slides. Ending the dialog is
 * tied to the picture loader: Exit stops it, while Escape and the close box are refused until it
 * has finished.
 */
#include "frame/young/dialogs/PagePropertyDlgNew.h"

#include "frame/KpConfigUser.h"
#include "frame/KpMainFrame.h"
#include "frame/UIBuilder.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLoggingCategory>

namespace kp::young {

PageBackgroundEnv FramePageBackgroundEnv(const CUIBuilder& builder, IKpPresentation* presentation, CKpMainFrame* mainFrame) {
    PageBackgroundEnv env;
    env.presentation = kp::ComPtr<IKpPresentation>(presentation);
    env.configFolder = builder.configFolder;
    env.backgroundFolder = builder.backgroundFolder;
    env.backgroundFlashFolder = builder.backgroundFlashFolder;
    // Without a current user userName keeps its default value.
    if (const kp::frame::KpConfigUser* user = builder.currentUser()) env.userName = user->GetName();
    env.chooseColor = &PageBackgroundEnv::systemColorDialog;
    env.choosePicture = &PageBackgroundEnv::systemPictureDialog;
    env.folderCaption = &PageBackgroundEnv::commandCaption;
    if (mainFrame) {
        kp::ComPtr<CKpMainFrame> frame(mainFrame);
        // The callback captures the ComPtr and not the raw pointer, so its hold on the frame lasts
        // as long as the callback. With no main frame pluginNotify stays empty, which is why
        // OnAnimationCheck() tests it before calling.
        env.pluginNotify = [frame](int32_t code, const QString& text) { frame->Fire_PluginNotify(code, text); };
    }
    return env;
}

CPagePropertyDlgNew::CPagePropertyDlgNew(PageBackgroundEnv env, QWidget* parent)
    : QDialog(parent), m_env(std::move(env)), m_slides(&m_env) {
    setObjectName(QStringLiteral("PagePropertyDlgNew"));
    setWindowTitle(QStringLiteral("Page Properties"));
    setModal(true);
    auto* colourGroup = new QGroupBox(QStringLiteral("Page color"), this);
    colourGroup->setGeometry(15, 15, 573, 232);
    m_imageTab = new CPageBGImageTab(&m_env, colourGroup);
    m_imageTab->move(12, 22);
    auto* animationGroup = new QGroupBox(QStringLiteral("Page background animation"), this);
    animationGroup->setGeometry(15, 252, 573, 262);
    m_check = new QCheckBox(QStringLiteral("Set page background animation"), animationGroup);
    m_check->move(12, 20);
    m_check->setChecked(true);
    m_flashTab = new CPageBGFlashTab(&m_env, animationGroup);
    m_flashTab->move(12, 42);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setGeometry(261, 522, 75, 24);
    setFixedSize(603, 556);
    // clicked comes from the user and not from setChecked(), so ticking the box in OnInitDialog()
    // writes nothing to the slides.
    connect(m_check, &QCheckBox::clicked, this, [this] { OnAnimationCheck(); });
    connect(m_exit, &QPushButton::clicked, this, [this] {
        // Exit stops the picture loader and waits for it before the dialog ends.
        m_imageTab->imagePage()->StopLoader();
        m_exiting = true;
        // The qualified call goes past the override below, which would otherwise weigh loaded();
        // m_exiting lets any nested call of that override through as well.
        QDialog::reject();
        m_exiting = false;
    });
    OnInitDialog();
}

// The body runs before m_env is destroyed and before the base class deletes the child tabs, so the
// loader is stopped while both still exist.
CPagePropertyDlgNew::~CPagePropertyDlgNew() { m_imageTab->imagePage()->StopLoader(); }

void CPagePropertyDlgNew::OnInitDialog() {
    m_slides.ReadBackground();
    m_remembered = m_slides.cache.animation;
    m_check->setChecked(true);
    SetupPages();
}

void CPagePropertyDlgNew::SetupPages() {
    m_folders = AnimationFolders(m_env.backgroundFlashFolder);
    const auto caption = m_env.folderCaption ? m_env.folderCaption : &PageBackgroundEnv::commandCaption;
    // A folder without a command caption is shown by its name.
    for (const QString& f : std::as_const(m_folders)) {
        const QString text = caption(f);
        m_flashTab->tabBar()->addTab(text.isEmpty() ? f : text);
    }
    if (!m_folders.isEmpty()) m_flashTab->CreatePages(m_folders);
    m_imageTab->imagePage()->OnInitDialog();
    m_imageTab->colorPage()->OnInitDialog();
    m_imageTab->LayoutPages();
    m_imageTab->imagePage()->LoadThumbnails();
}

void CPagePropertyDlgNew::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

// The background is read afresh, so an animation picked since the last call is remembered before
// it is cleared. With "a.swf" on the slides, unticking remembers it and writes an empty name;
// ticking again finds the cache empty, keeps "a.swf" and writes it back. Colour and picture are
// written back as just read.
void CPagePropertyDlgNew::OnAnimationCheck() {
    m_animationOn = m_check->isChecked();
    for (int i = 0; i < m_flashTab->pageCount(); ++i) m_flashTab->page(i)->notify = m_animationOn;
    m_slides.ReadBackground();
    if (!m_slides.cache.animation.isEmpty()) m_remembered = m_slides.cache.animation;
    // The pages' notify flags are already set by now, so they follow the box even when there are
    // no slides to write.
    if (!m_slides.slides()) return;
    if (m_animationOn) {
        m_slides.write(m_slides.cache.color, m_slides.cache.picture, m_remembered);
        if (m_env.pluginNotify) m_env.pluginNotify(103, m_remembered);
    } else {
        m_slides.cache.animation.clear();
        m_slides.write(m_slides.cache.color, m_slides.cache.picture, QString());
        if (m_env.pluginNotify) m_env.pluginNotify(103, QString());
    }
}

void CPagePropertyDlgNew::closeEvent(QCloseEvent* event) {
    // The close box waits for the picture loader.
    if (!m_imageTab->imagePage()->loaded()) {
        event->ignore();
        return;
    }
    // QDialog's handler calls reject() on a visible dialog, so the close box also passes through
    // the override below.
    QDialog::closeEvent(event);
}

void CPagePropertyDlgNew::reject() {
    // Escape and the close box end the dialog as Exit does, once the pictures are in.
    if (!m_exiting && !m_imageTab->imagePage()->loaded()) return;
    m_imageTab->imagePage()->StopLoader();
    QDialog::reject();
}

} // namespace kp::young
