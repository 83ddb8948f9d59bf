/*
 * Runs a three-step dialog that makes a quiz question or rewrites an existing one and puts it on a
 * slide. Initialize builds the pages once, then opens step 1, or loads the question to edit and
 * opens step 2. Every change of step goes through showStep, which settles m_questionType; that
 * type decides the controls shown, the form of the answer and the fields fill writes. OnComplete
 * gets a fresh question from the lesson's manager, fills it and only then places it. Initialize
 * reads the edit state and m_extendedKinds, so they must be set before exec.
 */
#include "frame/young/dialogs/Wizard.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlides.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWizard, "kp.young.wizard")

namespace kp::young {

namespace {

// The right answer is stored as one of these characters, not as the caption of the radio button.
// When a question is loaded, an answer other than kTrue selects the "false" button.
const QString kTrue = QString(QChar(0x662F));   // the right answer "true"
const QString kFalse = QString(QChar(0x5426));  // the right answer "false"
// Two semicolons separate the filters of the file dialog, which starts on the first one, the
// pictures.
const QString kMediaFilter = QStringLiteral(
    "Pictures (*.gif *.bmp *.jpg *.jpeg *.png *.ico *.tif *.tiff *.tga *.pcx *.wbmp *.wmf *.emf *.j2k *.jp2 *.jbg *.j2c "
    "*.jpc *.pgx *.pnm *.pgm *.ppm *.ras);;Flash (*.swf);;Video (*.wmv *.avi *.mov *.mpeg *.mpg *.dat *.rm *.rmvb *.asf "
    "*.mp4 *.flv *.mkv *.vob *.swf);;Audio (*.mp3 *.wav *.wma *.mid *.ra)");

// The number in decimal becomes the object name. showStep looks up some controls by that name, so
// the numbers must stay unique within the dialog.
template <class W>
W* named(W* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

// Rows count from 0: row 2 is 'C' with letters and '3' with numbers. rowOfAnswer is the way back.
QChar answerChar(int row, bool letters) { return letters ? QChar(u'A' + row) : QChar(u'1' + row); }

// The row of an answer character ('1'..'6' or 'A'..'F'), -1 for any other.
int rowOfAnswer(QChar c) {
    // Both forms are accepted whatever label type is set, so '3' and 'C' both give row 2.
    if (c >= u'1' && c <= u'6') return c.unicode() - u'1';
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A';
    return -1;
}

} // namespace

// Turns the label's text red on the given background. The change stays, as nothing here puts the
// old palette back.
void CStaticEx::Highlight(const QColor& background) {
    const QString text = this->text();
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    p.setColor(QPalette::Window, background);
    // A label does not paint its Window colour by default; without this line only the text colour
    // would change.
    setAutoFillBackground(true);
    setPalette(p);
    m_highlighted = true;
    setText(text);
    update();
}

CWizard::CWizard(IKpPresentation* presentation, QWidget* parent) : QDialog(parent), m_presentation(presentation) {
    setObjectName(QStringLiteral("10065"));
    setWindowTitle(QStringLiteral("The quiz guide"));
}

CWizard::~CWizard() = default;

// The widgets do not exist before this call or a direct call of Initialize, so code that touches
// the public controls must run after one of them.
int CWizard::exec() {
    Initialize();
    return QDialog::exec();
}

void CWizard::Initialize() {
    // A second exec skips everything below and so keeps the input and the step of the first run.
    if (m_initialized) return;
    m_initialized = true;
    auto* outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // Page 1: the kind.
    auto* page1 = named(new QWidget, 10066);
    auto* kinds = new QHBoxLayout(page1);
    auto* kindGroup = new QButtonGroup(page1);
    auto kind = [&](int id, const char* text) {
        auto* r = named(new QRadioButton(QString::fromLatin1(text), page1), id);
        kinds->addWidget(r);
        kindGroup->addButton(r);
        return r;
    };
    kindSingle = kind(42838, "Single Choice questions");
    kindMultiple = kind(42839, "Multiple-choice questions");
    kindNumeric = kind(42840, "Cloze");
    kindTrueFalse = kind(42841, "True or false");
    kindSingle->setChecked(true);
    m_pages->addWidget(page1);

    // Page 2: the text, options and media files.
    auto* page2 = named(new QWidget, 10067);
    auto* grid = new QGridLayout(page2);
    auto* titleLabel = new QLabel(QStringLiteral("Topic Title"), page2);
    grid->addWidget(titleLabel, 0, 0);
    title = named(new QLineEdit(page2), 42863);
    titleLabel->setBuddy(title); // the field is named by its label for assistive technology
    grid->addWidget(title, 0, 1, 1, 3);
    auto* contentLabel = new QLabel(QStringLiteral("Question content"), page2);
    grid->addWidget(contentLabel, 1, 0);
    content = named(new QPlainTextEdit(page2), 42842);
    contentLabel->setBuddy(content);
    content->setFixedHeight(60);
    grid->addWidget(content, 1, 1, 1, 2);
    required = named(new CStaticEx(QStringLiteral("(Required)"), page2), 42886);
    grid->addWidget(required, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Number of options"), page2), 42854), 2, 0);
    optionCount = named(new QComboBox(page2), 42850);
    grid->addWidget(optionCount, 2, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Option Type Label"), page2), 42853), 2, 2);
    labelType = named(new QComboBox(page2), 42849);
    grid->addWidget(labelType, 2, 3);
    static const int kLabels[6] = {42855, 42856, 42857, 42858, 42859, 42860};
    // These ids do not follow the row order: row 3 is 42848, while rows 4 and 5 are 42846 and
    // 42847. They cannot be computed from a base number as the ids of the answer marks are.
    static const int kEdits[6] = {42843, 42844, 42845, 42848, 42846, 42847};
    auto* radios = new QButtonGroup(page2);
    for (int i = 0; i < 6; ++i) {
        rowLabel[i] = named(new QLabel(page2), kLabels[i]);
        option[i] = named(new QLineEdit(page2), kEdits[i]);
        // Each row gets both a check box and a radio button in the same cell; showStep shows one
        // of them according to the question type.
        answerCheck[i] = named(new QCheckBox(page2), 42874 + i);
        answerRadio[i] = named(new QRadioButton(page2), 42880 + i);
        radios->addButton(answerRadio[i]);
        rowLabel[i]->setBuddy(option[i]);
        grid->addWidget(rowLabel[i], 3 + i, 0);
        grid->addWidget(option[i], 3 + i, 1, 1, 2);
        auto* cell = new QHBoxLayout;
        cell->addWidget(answerCheck[i]);
        cell->addWidget(answerRadio[i]);
        grid->addLayout(cell, 3 + i, 3);
    }
    // Unchecking every radio button needs a group that may stand empty.
    radios->setExclusive(false);
    // With the group's own exclusivity off, this handler keeps at most one row marked. Unchecking
    // the others raises toggled(false) on them, which returns at once, so the calls do not run in
    // circles.
    for (QRadioButton* r : answerRadio)
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (!on) return;
            for (QRadioButton* o : answerRadio)
                if (o != r) o->setChecked(false);
        });
    grid->addWidget(new QLabel(QStringLiteral("Insert media files"), page2), 9, 0);
    media = named(new QListWidget(page2), 42861);
    media->setFixedHeight(56);
    grid->addWidget(media, 9, 1, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("Media file..."), page2);
    browse->setObjectName(QStringLiteral("42861.browse"));
    grid->addWidget(browse, 9, 3);
    connect(browse, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns an empty list and adds nothing. New picks are appended
        // to those already listed, and a file picked twice is listed twice.
        const QStringList files =
            QFileDialog::getOpenFileNames(this, QStringLiteral("Media file"), QString(), kMediaFilter, nullptr,
                                          QFileDialog::DontUseNativeDialog);
        for (const QString& f : files) media->addItem(f);
    });
    optionCount->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                           QStringLiteral("6")});
    // Index 2 is the entry "4". The number of options is read as this index plus 2 in the whole
    // class.
    optionCount->setCurrentIndex(2);
    labelType->addItem(QStringLiteral("Number(1-6)"));
    labelType->addItem(m_extendedKinds ? QStringLiteral("Letter(A-F)") : QStringLiteral("Letter(A-D)"));
    labelType->setCurrentIndex(0);
    // Both lists must be filled by now, because the handlers read their indices. They are called
    // by hand since activated is emitted only for a user's pick, not for setCurrentIndex.
    onLabelTypeChanged();
    onOptionCountChanged();
    connect(labelType, &QComboBox::activated, this, [this] { onLabelTypeChanged(); });
    connect(optionCount, &QComboBox::activated, this, [this] { onOptionCountChanged(); });
    m_pages->addWidget(page2);

    // Page 3: the answer and the placement.
    auto* page3 = named(new QWidget, 10068);
    auto* v3 = new QVBoxLayout(page3);
    answerLabel = named(new QLabel(QStringLiteral("The correct answer"), page3), 42869);
    v3->addWidget(answerLabel);
    numericAnswer = named(new QLineEdit(page3), 42866);
    answerLabel->setBuddy(numericAnswer);
    numericAnswer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), numericAnswer));
    v3->addWidget(numericAnswer);
    auto* truth = new QButtonGroup(page3);
    isTrue = named(new QRadioButton(QStringLiteral("Is the (correct)"), page3), 42872);
    isFalse = named(new QRadioButton(QStringLiteral("No (error)"), page3), 42873);
    truth->addButton(isTrue);
    truth->addButton(isFalse);
    v3->addWidget(isTrue);
    v3->addWidget(isFalse);
    auto* place = named(new QGroupBox(QStringLiteral("Title and page"), page3), 42887);
    auto* pv = new QVBoxLayout(place);
    // These two have no button group. They exclude each other because they share the group box as
    // parent, which also keeps them apart from the true and false buttons.
    toNewSlide = named(new QRadioButton(QStringLiteral("Insert question to the new page"), place), 42870);
    toCurrentSlide = named(new QRadioButton(QStringLiteral("Replace the question on the current page"), place), 42871);
    pv->addWidget(toNewSlide);
    pv->addWidget(toCurrentSlide);
    v3->addWidget(place);
    v3->addStretch();
    isTrue->setChecked(true);
    toCurrentSlide->setChecked(true);
    m_pages->addWidget(page3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    back = named(new QPushButton(QStringLiteral("Back"), this), 42834);
    next = named(new QPushButton(QStringLiteral("Next"), this), 42835);
    complete = named(new QPushButton(QStringLiteral("Complete"), this), 42836);
    cancel = named(new QPushButton(QStringLiteral("Cancel"), this), 42837);
    for (QPushButton* b : {back, next, complete, cancel}) {
        // Without this each of the four could become the dialog's default button, and Enter in a
        // text field could then press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &CWizard::OnBack);
    connect(next, &QPushButton::clicked, this, &CWizard::OnNext);
    connect(complete, &QPushButton::clicked, this, &CWizard::OnComplete);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);

    if (m_questionToEdit == -1 && !m_editing) {
        // Showing step 1 clears the input fields of the other pages too, so this can only run once
        // all pages are built.
        showStep(0);
    } else {
        // Loading comes first: for an edited question showStep picks the controls by the loaded
        // type, and the button update must know whether loading failed.
        loadEditedQuestion();
        showStep(1);
    }
}

bool CWizard::letters() const { return labelType->currentIndex() == 1; }

// Switches on the first count rows and, within them, the wanted kind of answer mark. Rows 5 and 6
// also need number labels or m_extendedKinds: a count of 6 with letters and no extended kinds
// enables only A to D. A row that is switched off keeps its text and mark; choiceAnswer leaves
// such marks out.
void CWizard::setRows(int count, bool checks, bool radios) {
    const bool allowHigh = m_extendedKinds || !letters();
    for (int i = 0; i < 6; ++i) {
        const bool on = i < count && (i < 4 || allowHigh);
        rowLabel[i]->setEnabled(on);
        option[i]->setEnabled(on);
        answerCheck[i]->setEnabled(on && checks);
        answerRadio[i]->setEnabled(on && radios);
    }
}

// Relabels the rows and rebuilds the list of option counts, since letters without the extended
// kinds stop at D. The chosen count is kept by its index if the new list still has it.
void CWizard::onLabelTypeChanged() {
    const bool let = letters();
    for (int i = 0; i < 6; ++i) {
        const QString label = QString(answerChar(i, let));
        rowLabel[i]->setText(label + u'.');
        // The answer marks show no text: assistive technology names them by their option.
        answerRadio[i]->setAccessibleName(QStringLiteral("Answer ") + label);
        answerCheck[i]->setAccessibleName(QStringLiteral("Answer ") + label);
    }
    const int previous = optionCount->currentIndex();
    optionCount->clear();
    const int most = (let && !m_extendedKinds) ? 4 : 6;
    for (int n = 2; n <= most; ++n) optionCount->addItem(QString::number(n));
    if (previous >= 0 && previous < optionCount->count()) {
        optionCount->setCurrentIndex(previous);
    } else {
        // Six options is index 4. If the new list holds only 2, 3 and 4, that index is gone, so
        // the count falls back to index 2, four options, and the radio marks of rows 5 and 6 are
        // dropped.
        optionCount->setCurrentIndex(2);
        answerRadio[4]->setChecked(false);
        answerRadio[5]->setChecked(false);
    }
    setRows(optionCount->currentIndex() + 2, m_questionType == MultiSelect, m_questionType != MultiSelect);
}

// A new count discards the radio mark, even if its row is still offered. Check marks stay, and
// those on rows now switched off do not count in the answer.
void CWizard::onOptionCountChanged() {
    setRows(optionCount->currentIndex() + 2, m_questionType == MultiSelect, m_questionType != MultiSelect);
    for (QRadioButton* r : answerRadio) r->setChecked(false);
}

// Joins the characters of the marked rows in row order. With rows 0 and 2 checked, a multiple
// choice gives "AC" with letters or "13" with numbers; a single choice stops at its first mark.
// With nothing marked the result is empty.
QString CWizard::choiceAnswer() const {
    QString answer;
    const bool let = letters();
    for (int i = 0; i < 6; ++i) {
        const bool on = m_questionType == MultiSelect ? answerCheck[i]->isChecked() : answerRadio[i]->isChecked();
        // Only rows that are offered count; a row switched off keeps no answer.
        if (on && option[i]->isEnabled()) answer += answerChar(i, let);
        if (on && m_questionType != MultiSelect && option[i]->isEnabled()) break;
    }
    return answer;
}

// Each path ends with a bar, the last one too: two files give "a.png|b.mp3|". loadEditedQuestion
// relies on that closing bar when it splits the text again.
QString CWizard::attachedFiles() const {
    QString text;
    for (int i = 0; i < media->count(); ++i) {
        const QString path = media->item(i)->text().trimmed();
        if (path.isEmpty()) continue;
        // A bar inside a name would split it into two files on reading.
        if (path.contains(u'|')) {
            qCWarning(lcWizard) << "a media file name with '|' is left out of the question:" << path;
            continue;
        }
        text += path + u'|';
    }
    return text;
}

// Takes the step counted from 0 and may be called again for the step already shown. Entering step
// 2 settles m_questionType, which the third step and fill then use, so step 3 must not be shown
// before a type has been chosen or loaded.
void CWizard::showStep(int n) {
    static const char* kCaptions[3] = {"Question wizard - Step 1: select subject", "Question wizard - Step 2: input subject",
                                       "Question wizard - Step 3: input additional information"};
    setWindowTitle(QString::fromLatin1(kCaptions[n]));
    m_pages->setCurrentIndex(n);
    m_currentPage = n;
    if (n == 1) {
        // For a new question the radio buttons of step 1 decide. An edited question never passes
        // through step 1, so its loaded type decides and the radio buttons are ignored.
        auto is = [this](QRadioButton* r, QuestionType t) {
            return (!m_editing && r->isChecked()) || (m_editing && m_questionType == t);
        };
        bool combos = false, radios = false, checks = false;
        if (is(kindSingle, SingleSelect)) {
            setWindowTitle(QStringLiteral("Question wizard - Step %1-Single choice question").arg(2));
            combos = radios = true;
            m_questionType = SingleSelect;
        } else if (is(kindNumeric, NumberFill)) {
            setWindowTitle(QStringLiteral("Question wizard - Step %1-numerical input questions").arg(2));
            m_questionType = NumberFill;
        } else if (is(kindTrueFalse, TureOrFalse)) {
            setWindowTitle(QStringLiteral("Question wizard - Step %1- true or false questions").arg(2));
            m_questionType = TureOrFalse;
        } else if (is(kindMultiple, MultiSelect)) {
            setWindowTitle(QStringLiteral("Question wizard - Step %1: multiple choice questions").arg(2));
            combos = checks = true;
            m_questionType = MultiSelect;
        }
        // The two lists and their labels make sense only for the choice questions, so the other
        // types get them greyed out.
        for (const char* id : {"42849", "42850", "42853", "42854"})
            if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(id))) w->setEnabled(combos);
        for (int i = 0; i < 6; ++i) {
            answerRadio[i]->setVisible(radios);
            answerCheck[i]->setVisible(!radios);
        }
        // Questions without options still show the six rows, but all of them are disabled.
        if (combos)
            setRows(optionCount->currentIndex() + 2, checks, radios);
        else
            setRows(0, false, false);
        updateButtons(1);
    } else if (n == 0) {
        updateButtons(0);
    } else {
        kp::ComPtr<IKpSlides> slides;
        if (m_presentation) m_presentation->get_Slides(slides.put());
        kp::ComPtr<IKpSlide> active;
        // Without an active slide there is no question to replace, so only a new page can be
        // chosen.
        if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) {
            toNewSlide->setChecked(true);
            toCurrentSlide->setEnabled(false);
        }
        // This comes after the test for an active slide so that it has the last word: an edited
        // question goes back to the current slide and never to a new one.
        if (m_editing) {
            toCurrentSlide->setChecked(true);
            toNewSlide->setEnabled(false);
        }
        answerLabel->setVisible(m_questionType == TureOrFalse || m_questionType == NumberFill);
        isTrue->setVisible(m_questionType == TureOrFalse);
        isFalse->setVisible(m_questionType == TureOrFalse);
        numericAnswer->setVisible(m_questionType == NumberFill);
        updateButtons(2);
    }
}

// Takes the same number as showStep. All four buttons are switched on first, and each case then
// takes away what its step does not allow. For step 1 it also resets the input.
void CWizard::updateButtons(int kind) {
    for (QPushButton* b : {cancel, back, next, complete}) b->setEnabled(true);
    // An edited question cannot go back to step 1, where its type could be changed and the loaded
    // fields would be cleared.
    if (kind == 1) back->setEnabled(!m_editing);
    if (kind == 2) next->setEnabled(false);
    if (kind == 0) {
        kindMultiple->setEnabled(m_extendedKinds != 0);
        kindNumeric->setEnabled(m_extendedKinds != 0);
        // A kind that is no longer on offer must not stay chosen, because showStep reads the
        // checked button even if it is disabled.
        if (!m_extendedKinds && (kindMultiple->isChecked() || kindNumeric->isChecked())) kindSingle->setChecked(true);
        back->setEnabled(false);
        complete->setEnabled(false);
        // Each showing of step 1 starts the question afresh, so coming back from step 2 drops the
        // texts, marks, media files and answer entered so far. The option count and label type are
        // kept.
        content->clear();
        title->clear();
        for (int i = 0; i < 6; ++i) {
            option[i]->clear();
            answerCheck[i]->setChecked(false);
            answerRadio[i]->setChecked(false);
        }
        media->clear();
        numericAnswer->clear();
        isTrue->setChecked(true);
    }
    // A question that could not be read cannot be rewritten.
    if (m_loadFailed) next->setEnabled(false), complete->setEnabled(false);
}

void CWizard::OnNext() {
    // Step 2 cannot be left forwards without content; blanks alone count as empty. The
    // "(Required)" label is highlighted and the step is shown again.
    if (m_currentPage == 1 && content->toPlainText().trimmed().isEmpty()) {
        required->Highlight(palette().color(QPalette::Button));
        showStep(1);
        return;
    }
    if (m_currentPage < 2) showStep(m_currentPage + 1);
}

// Going from step 2 to step 1 clears the input, while going from step 3 to step 2 keeps it.
void CWizard::OnBack() {
    if (m_currentPage > 0) showStep(m_currentPage - 1);
}

// Writes the dialog's fields into q and returns true only if every one of them was taken, apart
// from the attached files. Each call stands before "&& ok", so a failure does not stop the later
// fields from being written; swapping the operands would skip them.
bool CWizard::fill(IKpQuestion* q, bool fromPage3) const {
    bool ok = SUCCEEDED(q->PutQuestionTitle(title->text()));
    ok = SUCCEEDED(q->PutQuestionType(m_questionType)) && ok;
    ok = SUCCEEDED(q->PutQuestionTime(5)) && ok;
    ok = SUCCEEDED(q->PutQuestionScore(5.0f)) && ok;
    ok = SUCCEEDED(q->PutQuestionDescription(content->toPlainText())) && ok;
    if (m_questionType == TureOrFalse) {
        ok = SUCCEEDED(q->PutResponseType(VARIANT_TRUE)) && ok;
        ok = SUCCEEDED(q->PutResponseNum(2)) && ok;
        // These texts repeat the captions of the two radio buttons on step 3, so they should be
        // changed together.
        ok = SUCCEEDED(q->PutQuestionOption(1, QStringLiteral("Is the (correct)"))) && ok;
        ok = SUCCEEDED(q->PutQuestionOption(2, QStringLiteral("No (error)"))) && ok;
        ok = SUCCEEDED(q->PutRightAnswer(isFalse->isChecked() ? kFalse : kTrue)) && ok;
    } else if (m_questionType == NumberFill) {
        ok = SUCCEEDED(q->PutResponseType(VARIANT_FALSE)) && ok;
        ok = SUCCEEDED(q->PutResponseNum(0)) && ok;
        ok = SUCCEEDED(q->PutRightAnswer(fromPage3 ? numericAnswer->text() : QString())) && ok;
    } else {
        const int count = optionCount->currentIndex() + 2;
        ok = SUCCEEDED(q->PutRightAnswer(choiceAnswer())) && ok;
        ok = SUCCEEDED(q->PutResponseType(letters() ? VARIANT_TRUE : VARIANT_FALSE)) && ok;
        ok = SUCCEEDED(q->PutResponseNum(count)) && ok;
        // The question numbers its options from 1 and the edit fields count from 0, hence i - 1.
        for (int i = 1; i <= count; ++i) ok = SUCCEEDED(q->PutQuestionOption(i, option[i - 1]->text())) && ok;
    }
    // A file no slide item can show is still kept in the question's list.
    const QString files = attachedFiles();
    if (FAILED(q->PutAttachFiles(files)))
        qCWarning(lcWizard) << "not every attached file of the question could be shown:" << files;
    return ok;
}

// Complete can be pressed on step 2 or step 3. When the question cannot be made, filled or placed,
// the method returns without accept, so the dialog stays open with its input and the user can try
// again.
void CWizard::OnComplete() {
    // The content is required before any question is made.
    if (content->toPlainText().trimmed().isEmpty()) {
        required->Highlight(palette().color(QPalette::Button));
        return;
    }
    kp::ComPtr<IKpSlides> slides;
    if (!m_presentation || FAILED(m_presentation->get_Slides(slides.put())) || !slides) {
        qCWarning(lcWizard) << "no slide list: the wizard closes without a question";
        // Here the dialog does close as accepted although no question was made, so an accepted
        // result alone does not prove that there is one.
        accept();
        return;
    }
    kp::ComPtr<IKpQuestionManager> manager;
    kp::ComPtr<IKpQuestion> question;
    // Only S_OK will do for the manager: S_FALSE, which SUCCEEDED would let pass, counts as no
    // manager.
    if (slides->GetQuestionManager(manager.put()) != S_OK || !manager ||
        FAILED(manager->AppendQuestion(question.put())) || !question) {
        qCWarning(lcWizard) << "the lesson's question manager gives no new question; nothing is written";
        return;
    }
    // The choice of slide is made on step 3, so it is followed only when the dialog is completed
    // there.
    const bool fromPage3 = m_currentPage == 2;
    if (!fill(question.get(), fromPage3)) {
        qCWarning(lcWizard) << "the question could not take every field; it is not placed";
        return;
    }
    HRESULT hr = S_OK;
    if (m_editing && m_questionToEdit > 0) {
        // The rewritten question takes the place of the one that was loaded.
        hr = manager->DeleteQuestion(m_questionToEdit);
        if (SUCCEEDED(hr)) hr = manager->AddQuestion2CurrentSlide(question.get());
    } else if (fromPage3) {
        hr = toNewSlide->isChecked() ? manager->AddQuestion2NewSlide(question.get())
                                     : manager->AddQuestion2CurrentSlide(question.get());
    } else {
        // Completed on step 2, the question goes to the current slide, or to a new one in a lesson
        // without slides. If the count cannot be read it stays 0, and a new slide is made.
        int32_t count = 0;
        slides->get_SlideCount(&count);
        hr = count != 0 ? manager->AddQuestion2CurrentSlide(question.get()) : manager->AddQuestion2NewSlide(question.get());
    }
    if (FAILED(hr)) {
        qCWarning(lcWizard) << "the question could not be placed on a slide:" << Qt::hex << uint32_t(hr);
        return;
    }
    accept();
}

// Fills the pages from the stored question, the counterpart of fill. It needs the widgets to exist
// and must run before the first showStep.
void CWizard::loadEditedQuestion() {
    kindSingle->setChecked(false);
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpQuestionManager> manager;
    kp::ComPtr<IKpQuestion> q;
    if (!m_presentation || FAILED(m_presentation->get_Slides(slides.put())) || !slides ||
        slides->GetQuestionManager(manager.put()) != S_OK || !manager ||
        FAILED(manager->ModifyQuestion(m_questionToEdit, q.put())) || !q) {
        qCWarning(lcWizard) << "question" << m_questionToEdit << "cannot be read; it cannot be rewritten";
        // The dialog still opens, but updateButtons then keeps Next and Complete off, which leaves
        // Cancel as the way out.
        m_loadFailed = true;
        return;
    }
    // The results of these getters are not checked, so the starting values matter. A type that
    // stays Subjective matches none of the branches below, and only the content, title and files
    // are filled in.
    QuestionType type = Subjective;
    q->GetQuestionType(&type);
    // This must be set before the handlers below run, as they read it to choose between check
    // boxes and radio buttons.
    m_questionType = type;
    QString text, heading, files, answer;
    q->GetQuestionDescription(&text);
    q->GetQuestionTitle(&heading);
    q->GetAttachFiles(&files);
    q->GetRightAnswer(&answer);
    int32_t count = 0;
    q->GetResponseNum(&count);
    VARIANT_BOOL let = VARIANT_FALSE;
    q->GetResponseType(&let);
    content->setPlainText(text);
    title->setText(heading);
    if (type == MultiSelect || type == SingleSelect) {
        labelType->setCurrentIndex(let != VARIANT_FALSE ? 1 : 0);
        // Called by hand because setCurrentIndex does not emit activated. It rebuilds the count
        // list for the label type, and the range test below depends on that list.
        onLabelTypeChanged();
        // The last test matters for letters limited to A to D: that list has three entries, so a
        // count of 5, index 3, is not accepted.
        if (count >= 2 && count <= 6 && count - 2 < optionCount->count()) {
            optionCount->setCurrentIndex(count - 2);
            // This clears the radio marks, so the stored answer may only be applied after it.
            onOptionCountChanged();
            for (int i = 1; i <= count; ++i) {
                QString o;
                q->GetQuestionOption(i, &o);
                // The stored option begins with its two-character label ("A.").
                option[i - 1]->setText(o.mid(2).trimmed());
            }
        }
        // The answer "AC" or "13" marks rows 0 and 2 of a multiple choice. A single choice takes
        // the first usable character, and characters that name no row are skipped.
        for (QChar c : answer) {
            const int row = rowOfAnswer(c);
            if (row < 0) continue;
            if (type == SingleSelect) {
                answerRadio[row]->setChecked(true);
                break;
            }
            answerCheck[row]->setChecked(true);
        }
    } else if (type == TureOrFalse) {
        (answer == kTrue ? isTrue : isFalse)->setChecked(true);
    } else if (type == NumberFill) {
        numericAnswer->setText(answer);
    }
    const QStringList pieces = files.split(u'|');
    // "a.png|b.mp3|" splits into two names and an empty last piece. The loop stops before the last
    // piece, so text after the final bar is not taken as a file.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        if (!pieces[i].isEmpty()) media->addItem(pieces[i]);
}

} // namespace kp::young
