/*
 * Builds a form for one quiz question and turns its fields into a question of the lesson.
 * InsertQuestionFromDialog checks that the lesson has a question manager, runs the dialog modally
 * and, on acceptance, calls Apply. Apply fetches the manager again from the presentation, reads
 * the widgets, fills a newly appended question and passes it to the current slide. Both functions
 * answer S_FALSE when nothing was to be inserted and E_FAIL when there is no usable lesson.
 */
#include "frame/window/KpQuestionDialog.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlides.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSpinBox>

Q_LOGGING_CATEGORY(lcQuestionDialog, "kp.frame.question")

namespace kp::frame {

// When set, this runs in place of the modal loop. It receives the built dialog, may fill its
// fields, and must return QDialog::Accepted for a question to be made.
std::function<int(QuestionDialog&)> g_runQuestionDialog;

QuestionDialog::QuestionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QuestionDialog"));
    setWindowTitle(QStringLiteral("Question"));
    setMinimumWidth(460);
    auto* form = new QFormLayout(this);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    title = named(new QLineEdit(this), "title");
    form->addRow(QStringLiteral("Title:"), title);
    type = named(new QComboBox(this), "type");
    // The order of these entries matters: Apply casts the chosen index straight to QuestionType,
    // so an entry moved or inserted here changes the kind that is stored.
    type->addItems({QStringLiteral("Multiple choice"), QStringLiteral("Single choice"), QStringLiteral("True or false"),
                    QStringLiteral("Open answer"), QStringLiteral("Number"), QStringLiteral("Letters")});
    type->setCurrentIndex(SingleSelect);
    form->addRow(QStringLiteral("Kind:"), type);
    labels = named(new QComboBox(this), "labels");
    // Only the first entry is stored as VARIANT_TRUE in the response type; an entry added later
    // would be stored like the numbers.
    labels->addItems({QStringLiteral("A, B, C ..."), QStringLiteral("1, 2, 3 ...")});
    form->addRow(QStringLiteral("Labels:"), labels);
    description = named(new QLineEdit(this), "description");
    form->addRow(QStringLiteral("Question:"), description);
    for (int i = 0; i < 6; ++i) {
        options[i] = new QLineEdit(this);
        options[i]->setObjectName(QStringLiteral("option%1").arg(i + 1));
        form->addRow(QStringLiteral("Option %1:").arg(i + 1), options[i]);
    }
    rightAnswer = named(new QLineEdit(this), "rightAnswer");
    form->addRow(QStringLiteral("Right answer:"), rightAnswer);
    time = named(new QSpinBox(this), "time");
    time->setRange(0, 3600);
    time->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("Time:"), time);
    score = named(new QDoubleSpinBox(this), "score");
    score->setRange(0, 1000);
    form->addRow(QStringLiteral("Score:"), score);
    attachments = named(new QLineEdit(this), "attachments");
    attachments->setPlaceholderText(QStringLiteral("picture.png|sound.mp3|"));
    form->addRow(QStringLiteral("Attached files:"), attachments);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Reads the widgets without changing them. The manager call must answer exactly S_OK, so S_FALSE
// counts as failure too.
HRESULT QuestionDialog::Apply(IKpPresentation* presentation) const {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpQuestionManager> manager;
    if (!presentation || FAILED(presentation->get_Slides(slides.put())) || !slides ||
        slides->GetQuestionManager(manager.put()) != S_OK || !manager)
        return E_FAIL;
    QStringList texts;
    // Blank options are dropped only from the end, so the others keep their numbers: "red", "",
    // "blue" and three blanks give three options, the second one empty.
    for (QLineEdit* option : options) texts << option->text().trimmed();
    while (!texts.isEmpty() && texts.back().isEmpty()) texts.removeLast();
    // Tested before AppendQuestion, so an empty form adds no question to the manager. A title or
    // right answer alone does not count as content.
    if (texts.isEmpty() && description->text().trimmed().isEmpty()) return S_FALSE;
    kp::ComPtr<IKpQuestion> question;
    if (FAILED(manager->AppendQuestion(question.put())) || !question) return E_FAIL;
    question->PutQuestionTitle(title->text());
    question->PutQuestionType(QuestionType(type->currentIndex()));
    question->PutResponseType(labels->currentIndex() == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    question->PutRightAnswer(rightAnswer->text());
    question->PutResponseNum(int32_t(texts.size()));
    question->PutQuestionTime(time->value());
    question->PutQuestionScore(float(score->value()));
    // The parts in their order: the description first, then option i as part i.
    question->PutQuestionDescription(description->text());
    for (qsizetype i = 0; i < texts.size(); ++i) question->PutQuestionOption(int32_t(i + 1), texts[i]);
    QString files = attachments->text().trimmed();
    if (!files.isEmpty()) {
        // The list ends with a bar after its last name too: "a.png|b.mp3" is passed as
        // "a.png|b.mp3|". A failure to attach is only logged, and the question is still inserted.
        if (!files.endsWith(u'|')) files += u'|';
        if (FAILED(question->PutAttachFiles(files)))
            qCWarning(lcQuestionDialog) << "not every attached file of the question could be shown:" << files;
    }
    return manager->AddQuestion2CurrentSlide(question.get());
}

// The manager is looked up before the dialog opens, so nobody fills in a form that has no lesson
// to go to.
HRESULT InsertQuestionFromDialog(IKpPresentation* presentation, QWidget* parent) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpQuestionManager> manager;
    if (!presentation || FAILED(presentation->get_Slides(slides.put())) || !slides ||
        slides->GetQuestionManager(manager.put()) != S_OK || !manager) {
        qCWarning(lcQuestionDialog) << "no lesson with a question manager: no question is made";
        return E_FAIL;
    }
    QuestionDialog dialog(parent);
    const int result = g_runQuestionDialog ? g_runQuestionDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return S_FALSE;
    return dialog.Apply(presentation);
}

} // namespace kp::frame
