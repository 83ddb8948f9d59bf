// Insert > Question...: a small dialog for one classroom question (title,
// kind, letter or number labels, up to six options, right answer, time,
// score, attached files) that makes it through the lesson's question
// manager and puts it on the current slide, until the question wizard
// takes its place.
#pragma once

#include "platform/com/KpTypes.h"

#include <QDialog>

#include <functional>

struct IKpPresentation;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kp::frame {

class QuestionDialog : public QDialog {
public:
    explicit QuestionDialog(QWidget* parent = nullptr);

    // Makes the question from the fields and places it on the active slide
    // of the lesson (S_FALSE: nothing to make, no option and no description).
    HRESULT Apply(IKpPresentation* presentation) const;

    QLineEdit* title = nullptr;
    QComboBox* type = nullptr;
    QComboBox* labels = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* options[6] = {};
    QLineEdit* rightAnswer = nullptr;
    QSpinBox* time = nullptr;
    QDoubleSpinBox* score = nullptr;
    QLineEdit* attachments = nullptr;
};

// Shows the dialog over the parent; OK puts the question on the slide.
// E_FAIL without a lesson or question manager; S_FALSE when cancelled.
HRESULT InsertQuestionFromDialog(IKpPresentation* presentation, QWidget* parent);

// Tests fill and close the dialog here in place of the user (null: modal run).
extern std::function<int(QuestionDialog&)> g_runQuestionDialog;

} // namespace kp::frame
