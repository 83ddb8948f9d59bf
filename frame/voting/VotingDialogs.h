// The voting settings dialog and the voting statistics dialog: each places
// its control, hands it the language and the voting folder, and turns its
// buttons into calls of the control.
#pragma once

#include "frame/voting/KpVotingControls.h"

#include <QDialog>

class QPushButton;

namespace kp::voting {

// Modal: "Save and exit" (and Enter) keeps the settings only when the
// control saved them, else the dialog stays; "Exit without saving", Escape
// and the close box discard.
class CKpVotingSettingDlg : public QDialog {
public:
    CKpVotingSettingDlg(const QString& folder, QWidget* parent = nullptr);
    ~CKpVotingSettingDlg() override;
    void accept() override; // Enter, "Save and exit"
    void reject() override; // Escape, "Exit without saving", the close box

    CKpVotingSettings* control() const { return m_control.get(); }
    QPushButton* saveButton = nullptr;    // 42924
    QPushButton* discardButton = nullptr; // 42925
    QPushButton* importButton = nullptr;  // 42926
    QPushButton* exportButton = nullptr;  // 42927

private:
    kp::ComPtr<CKpVotingSettings> m_control;
};

// Modeless, kept hidden between requests: the answers of one question as a
// list or charts. Closing (or Escape) only hides it.
class CKpVotingStatDlg : public QDialog {
public:
    CKpVotingStatDlg(const QString& folder, QWidget* parent = nullptr);
    ~CKpVotingStatDlg() override;
    void setQuestionId(const QString& id) { m_questionId = id; }
    void setHasRightAnswer(bool has);
    const QString& questionId() const { return m_questionId; }
    // Shows the list of the question (the opening and every reuse).
    void showList();
    void reject() override;

    CKpVotingStatistics* control() const { return m_control.get(); }
    QPushButton* correctPie = nullptr;        // 42806
    QPushButton* pie = nullptr;               // 42807
    QPushButton* correctHistogram = nullptr;  // 42808
    QPushButton* histogram = nullptr;         // 42809
    QPushButton* list = nullptr;              // 42810

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    kp::ComPtr<CKpVotingStatistics> m_control;
    QString m_questionId;
};

} // namespace kp::voting
