// The question wizard: three pages (the kind of question; its text,
// options and media files; the true/false or numeric answer and where it
// goes) behind Back, Next, Complete and Cancel. Complete fills one question
// through the lesson's question manager and puts it on the current or a new
// slide, or, when an existing question is edited, puts the rewritten one in
// its place. Every control carries its dialog id as object name.
#pragma once

#include "platform/com/KpTypes.h"
#include "interfaces/IKpQuestion.h"

#include <QDialog>
#include <QLabel>

struct IKpPresentation;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kp::young {

// A label whose text turns red on the given background when the field it
// marks must be filled.
class CStaticEx : public QLabel {
public:
    using QLabel::QLabel;
    void Highlight(const QColor& background);
    bool highlighted() const { return m_highlighted; }

private:
    bool m_highlighted = false;
};

class CWizard : public QDialog {
public:
    // The lesson whose slides get the question; it is not kept past the
    // wizard's life.
    CWizard(IKpPresentation* presentation, QWidget* parent = nullptr);
    ~CWizard() override;

    // Before the wizard shows: the number (from 1) of the question to
    // rewrite, the editing flag and whether multiple choice, numeric
    // questions and the fifth and sixth lettered options are on offer.
    void setQuestionToEdit(int ordinal) { m_questionToEdit = ordinal; }
    void setEditing(bool editing) { m_editing = editing; }
    void setExtendedKinds(int allowed) { m_extendedKinds = allowed; }

    // Builds the pages and loads the question that is edited; exec() calls
    // it when it has not run.
    void Initialize();
    int exec() override;

    void OnBack();
    void OnNext();
    void OnComplete();

    int currentPage() const { return m_currentPage; }
    QuestionType questionType() const { return m_questionType; }
    // The answer of a choice question as the boxes and buttons stand.
    QString choiceAnswer() const;
    // The attached-files text: every media entry followed by "|".
    QString attachedFiles() const;

    // Page 1.
    QRadioButton* kindSingle = nullptr;    // 42838
    QRadioButton* kindMultiple = nullptr;  // 42839
    QRadioButton* kindNumeric = nullptr;   // 42840
    QRadioButton* kindTrueFalse = nullptr; // 42841
    // Page 2.
    QLineEdit* title = nullptr;            // 42863
    QPlainTextEdit* content = nullptr;     // 42842
    CStaticEx* required = nullptr;         // 42886
    QComboBox* optionCount = nullptr;      // 42850
    QComboBox* labelType = nullptr;        // 42849
    QLabel* rowLabel[6] = {};              // 42855..42860
    QLineEdit* option[6] = {};             // 42843..42845, 42848, 42846, 42847
    QCheckBox* answerCheck[6] = {};        // 42874..42879
    QRadioButton* answerRadio[6] = {};     // 42880..42885
    QListWidget* media = nullptr;          // 42861
    // Page 3.
    QLineEdit* numericAnswer = nullptr;    // 42866
    QLabel* answerLabel = nullptr;         // 42869
    QRadioButton* isTrue = nullptr;        // 42872
    QRadioButton* isFalse = nullptr;       // 42873
    QRadioButton* toNewSlide = nullptr;    // 42870
    QRadioButton* toCurrentSlide = nullptr; // 42871
    // Buttons.
    QPushButton* back = nullptr;           // 42834
    QPushButton* next = nullptr;           // 42835
    QPushButton* complete = nullptr;       // 42836
    QPushButton* cancel = nullptr;         // 42837

private:
    void showStep(int n);
    void updateButtons(int kind);
    void onLabelTypeChanged();
    void onOptionCountChanged();
    void setRows(int count, bool checks, bool radios);
    void loadEditedQuestion();
    bool fill(IKpQuestion* q, bool fromPage3) const;
    bool letters() const;

    IKpPresentation* m_presentation = nullptr;
    QStackedWidget* m_pages = nullptr;
    int m_currentPage = 0;
    QuestionType m_questionType = Subjective;
    int m_questionToEdit = -1;
    bool m_editing = false;
    int m_extendedKinds = -1;
    bool m_initialized = false;
    bool m_loadFailed = false;
};

} // namespace kp::young
