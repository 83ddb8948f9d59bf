// The question manager of classroom voting ("Problem manager", titled
// "Question manager"): the list of the lesson's questions, its toolbar
// (Cut, Copy, Delete, Modify, Settings, Roll call), the question file written
// as a question starts, the teacher handset's keys in both layouts, the moves
// between question slides and the statistics. It lives hidden with the
// standard frame; `OnVotingCommand` routes the voting commands to it.
#pragma once

#include "frame/voting/VotingDialogs.h"
#include "interfaces/IKpVotingAnswer.h"
#include "platform/win/KpWindowMessages.h"

#include <QDialog>
#include <QPointer>

#include <functional>

struct IKpPresentation;
struct IKpSlides;
class QToolBar;
class QTreeWidget;

namespace kp::voting {

// What the dialog needs of the frame; every hook may be left empty.
struct VotingHost {
    std::function<IKpPresentation*()> presentation;
    std::function<QWidget*()> canvas;                // parent of the settings and statistics dialogs
    std::function<void(int32_t)> frameCommand;        // "clear the slide" (36927) goes through the frame
    std::function<void()> showPasteBar;               // after Cut and Copy
    std::function<void(int ordinal)> modifyQuestion;  // the question wizard on question `ordinal`
    std::function<void(int keyLayout)> newQuestion;   // the question wizard for a new question
    std::function<void(int32_t, bool)> enableCommand; // through the UI builder
    std::function<QString(int32_t)> commandText;      // menu text of a command id
    std::function<bool(const QString&)> openPath;     // the desktop's opener (help)
    std::function<kp::ComPtr<IKpVotingAnswer>()> makeAnswerControl;
    QString dataFolder;
    QString programFolder;
    int32_t language = 1033;
};

// The help file for the language: "Help<lang>.<ext>" in the program's Help
// folder with a document extension, else "Help1033.<ext>"; empty when none.
QString FindHelpFile(const QString& programFolder, int32_t language);

class CVotingDlg : public QDialog {
public:
    explicit CVotingDlg(VotingHost host, QWidget* parent = nullptr);
    ~CVotingDlg() override;

    // The dialog's commands (its toolbar, the quick questions, statistics,
    // answer, refresh); ids it does not do are left alone.
    void ExecuteCommand(int32_t id);
    // Message 2025 to the dialog: wParam 254 sets the key layout.
    void OnDeviceMessage(WPARAM wParam, LPARAM lParam);
    // A key of the teacher's handset in the current layout.
    void OnDeviceKey(WPARAM code);
    void Refresh();   // command 42912
    void FillList();  // every question of the lesson, one row each
    void WritePreparedQuestions();
    void WriteTemporaryQuestion(const QString& kind);
    void ShowStatistics();
    void PreviousQuestionSlide();
    void NextQuestionSlide();
    void PreviousSlide();
    void NextSlide();
    void DeleteCurrentQuestion();
    void Help();
    void OnLanguageChange(int32_t language);
    // The row chosen in the list (from 0), its question's slide shown.
    void SelectRow(int row);

    int keyLayout() const { return m_keyLayout; }
    int currentSlideIndex() const { return m_currentSlide; }
    int selectedRow() const { return m_selectedRow; }
    int64_t quickCounter() const { return m_quickCounter; }
    const QString& questionIdText() const { return m_questionIdText; }
    bool hasRightAnswer() const { return m_hasRightAnswer; }
    IKpVotingAnswer* answerControl() const { return m_answer.get(); }
    CKpVotingStatDlg* statisticsDialog() const { return m_stat; }
    HWND messageWindow() const { return m_hwnd; }
    QString folder() const;
    static bool questionStarted();

    QTreeWidget* list = nullptr;  // 42758
    QToolBar* toolbar = nullptr;  // 13133 "Voting"

    void reject() override; // Escape and the close box only hide it

private:
    IKpSlides* slides() const;
    int slideCount() const;
    bool holdsQuestion(int index) const;
    void showSlide(int index);
    void hideStatistics();
    void openStatistics(); // made when missing, given the question, its list shown
    void buildToolbar();
    void buildList();
    void updateToolbar();
    QString label(int32_t id, const char* fallback) const;

    VotingHost m_host;
    int m_selectedRow = -1;
    int m_currentSlide = 0;
    int m_keyLayout = -2;
    int32_t m_language = 1033;
    int64_t m_quickCounter = 0;
    int64_t m_currentQuestionItem = 0;
    QString m_questionIdText;
    bool m_hasRightAnswer = false;
    kp::ComPtr<IKpVotingAnswer> m_answer;
    QPointer<CKpVotingStatDlg> m_stat;
    HWND m_hwnd = nullptr;
};

// The voting holder of the standard frame: the question manager and the
// rectangle the controls are tried in. Made only when voting could be set up.
struct CVotingHolder {
    QPointer<CVotingDlg> dialog;
    QRect controlRect{QPoint(-100, -100), QPoint(-100, -100)};
    QPointer<QToolBar> quickBar; // 13134 "Take a quiz"
    QString folder;              // the voting folder, emptied of its files at the end
    ~CVotingHolder();
};

// Makes the holder's dialog (hidden); null when voting cannot be set up,
// the voting files then deleted.
std::unique_ptr<CVotingHolder> CreateVotingControls(VotingHost host, QWidget* frameWindow);
// Every command 42743..43043 of the standard frame while a lesson is open.
void OnVotingCommand(CVotingHolder& holder, int32_t id);
// The commands that do something (the rest are greyed).
bool VotingCommandWorks(int32_t id);

} // namespace kp::voting
