// The page property dialog of the young-pupil frame: the colour and
// picture pages above, the background animation pages below, and the box
// that switches the background animation off and on again. Modal; it ends
// by Exit or the close box, and never while the picture loader runs.
#pragma once

#include "frame/young/dialogs/PageBGFlashDlg.h"
#include "frame/young/dialogs/PageBGImageDlg.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

class CKpMainFrame;
class CUIBuilder;

namespace kp::young {

// The dialog's outside as the young-pupil frame gives it: the builder's
// configuration and background folders and current user, the lesson, the
// system colour and file dialogs, the command captions, and the main-frame
// object's PluginNotify to its sinks (the frame object may be null).
PageBackgroundEnv FramePageBackgroundEnv(const CUIBuilder& builder, IKpPresentation* presentation, CKpMainFrame* mainFrame);

class CPagePropertyDlgNew : public QDialog {
    Q_OBJECT
public:
    explicit CPagePropertyDlgNew(PageBackgroundEnv env, QWidget* parent = nullptr);
    ~CPagePropertyDlgNew() override;

    CPageBGImageTab* imageTab() const { return m_imageTab; }
    CPageBGFlashTab* flashTab() const { return m_flashTab; }
    QCheckBox* animationBox() const { return m_check; }
    QPushButton* exitButton() const { return m_exit; }
    const QStringList& folders() const { return m_folders; }
    const QString& rememberedAnimation() const { return m_remembered; }

    void OnAnimationCheck();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void OnInitDialog();
    void SetupPages();

    PageBackgroundEnv m_env;
    PageBackgroundSlides m_slides;
    CPageBGImageTab* m_imageTab;
    CPageBGFlashTab* m_flashTab;
    QCheckBox* m_check;
    QPushButton* m_exit;
    QStringList m_folders;
    QString m_remembered;
    bool m_animationOn = true;
    bool m_initialised = false;
    bool m_exiting = false;
};

} // namespace kp::young
