// The pen list settings dialog of the young-pupil frame. In pen-tube mode it
// edits the current user's pen tube: the pen list panel on the left shows
// the pens, buttons add, delete, move and restore them, and the tabbed pen
// property pages on the right edit the selected pen. In single-pen mode it
// shows only the page of one pen's kind. Changes are made in place; Cancel
// (or Escape in a page) gives back the tube as it was at the start.
#pragma once

#include "frame/KpPenTube.h"
#include "frame/young/dialogs/PenProperty.h"

#include <QDialog>
#include <QRect>

#include <functional>

class QGroupBox;
class QPushButton;
class QTabWidget;

namespace kp::young {

class CPenPropertySetting : public QDialog {
    Q_OBJECT
public:
    // Sent by a page's Cancel: the dialog cancels.
    static constexpr unsigned kMessagePageCancel = 1355;
    // With wParam 1: the kind of the selected tab goes to the selected pen.
    static constexpr unsigned kMessageApplyPageKind = 10438;

    // Where the dialog's parts lie, kept from the first dialog of the process.
    struct LayoutMemory {
        bool recorded = false;
        QRect window, listGroup, attributesGroup, ok, cancel;
    };
    static const LayoutMemory& layoutMemory();
    // Forgets the kept layout (the next dialog records it again).
    static void ForgetLayout();

    // The current pen of the lesson: its render property and ink module id;
    // false when there is none.
    using CurrentPenSource = std::function<bool(kp::ComPtr<IKpRenderProperty>* property, uint32_t* moduleId)>;

    // Pen-tube mode.
    explicit CPenPropertySetting(QWidget* parent = nullptr);
    // Single-pen mode for the pen (not owned; the caller passes a copy and
    // takes its render property back after OK).
    explicit CPenPropertySetting(kp::frame::KpPen* pen, QWidget* parent = nullptr);
    ~CPenPropertySetting() override;

    int DoModal() { return exec(); }
    // Sets the dialog up (once; showing it does so as well).
    bool OnInitDialog();

    // The messages the dialog takes: 1355 and 10438; others answer 0.
    long SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    // A page wrote into its pen: the pen list hears of it.
    void NotifyPenUpdated(kp::frame::KpPen* pen);

    void SelectPen(int index);
    bool ShowPenInPage(kp::frame::KpPen* pen);
    void ApplyPageKindToSelectedPen();
    void OnAddPen();
    void OnDeletePen();
    void OnMovePenUp();
    void OnMovePenDown();
    void OnRestorePens();
    void OnCancel();
    // A command of the pen list panel.
    void OnPenListCommand(const QString& command, const QString& arguments);

    // Where Add takes the current pen from (the lesson of the main frame
    // unless set).
    CurrentPenSource currentPenSource;

    int mode() const { return m_mode; }
    uint32_t kinds() const { return m_kinds; }
    int selected() const { return m_selected; }
    kp::frame::KpPenTube* editedTube() const { return m_tube; }
    const kp::frame::KpPenTube& backupTube() const { return m_backup; }
    QTabWidget* tabStrip() const { return m_tabs; }
    // The page of a kind bit; null for a bit of no kind.
    CPenProperty* page(uint32_t kindBit) const;
    CPenProperty* currentPage() const;
    kp::flash::CKpMoviePanel* penList() const { return m_listPanel; }
    bool penListShown() const;
    QGroupBox* listGroup() const { return m_listGroup; }
    QGroupBox* attributesGroup() const { return m_attributesGroup; }
    QPushButton* button(int id) const;

signals:
    // A call into the pen list panel: the function and its argument.
    void penListCalled(const QString& name, const QString& argument);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { OnCancel(); }

private:
    void build();
    void AddPages(uint32_t kinds);
    void AddPage(CPenProperty* page);
    void LoadPenList();
    void LayoutForMode(int mode);
    void callPenList(const QString& name, const QString& argument);
    void OnTabChanged();
    void forgetPens();

    CSmoothPenProperty m_smooth;
    CBrushPenProperty m_brush;
    CTexturePenProperty m_texture;
    CFluorescentPenProperty m_highlighter;
    CLaserPenProperty m_laser;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_listHost = nullptr;
    kp::flash::CKpMoviePanel* m_listPanel = nullptr;
    kp::frame::KpPenTube m_backup;
    int m_mode = 1;
    uint32_t m_kinds = 31;
    int m_selected = -1;
    kp::frame::KpPenTube* m_tube = nullptr;
    kp::frame::KpPen* m_pen = nullptr;
    bool m_initialised = false;
    QGroupBox* m_listGroup = nullptr;
    QGroupBox* m_attributesGroup = nullptr;
    QPushButton* m_buttons[5] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kp::young
