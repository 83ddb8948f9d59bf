/*
 * Runs classroom voting: lists the questions of the presentation, writes the question file, starts
 * and stops the answer control and opens the statistics. Outside commands and the quick bar enter
 * through OnVotingCommand, the toolbar goes straight to ExecuteCommand, and device keys arrive as
 * window messages that are translated by the last reported key layout. The paths share the current
 * slide, the selected row and the question id; starting a question sets the id that the statistics
 * show later. CreateVotingControls comes first, and its holder takes down the bar, the dialog and
 * the voting files.
 */
#include "frame/voting/VotingDlg.h"

#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/VotingQuestionFile.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <span>

Q_LOGGING_CATEGORY(lcVoting, "kp.voting")

namespace kp::voting {

namespace {
// Shared by the whole process. It turns true when the first question is started and is not set
// back here; ShowStatistics relies on it.
bool g_questionStarted = false;
constexpr int32_t kLanguage = 2052; // what the controls are always given

// What a device key asks for, independent of the layout. None stands for a key without an action.
enum class Key {
    None, StartAnswer, HideStatistics, StopAnswer, DeleteQuestion, Help, Statistics, ClearSlide,
    PreviousQuestionSlide, StopRollCall, PreviousSlide, NextSlide, RollCall, NextQuestionSlide
};

// The same code can mean different things: 7 deletes the question in layout 0 but clears the slide
// in layout 1. Layout 1 has no key to start the answers, and layout 0 has none to hide the
// statistics.
Key keyAction(int layout, WPARAM code) {
    static const std::pair<int, Key> layout0[] = {
        {1, Key::StartAnswer}, {2, Key::StopAnswer}, {7, Key::DeleteQuestion}, {8, Key::Help},
        {9, Key::Statistics}, {10, Key::ClearSlide}, {11, Key::PreviousQuestionSlide}, {12, Key::StopRollCall},
        {13, Key::PreviousSlide}, {15, Key::NextSlide}, {16, Key::RollCall}, {17, Key::NextQuestionSlide}};
    static const std::pair<int, Key> layout1[] = {
        {1, Key::HideStatistics}, {3, Key::StopAnswer}, {4, Key::DeleteQuestion}, {5, Key::Help},
        {6, Key::Statistics}, {7, Key::ClearSlide}, {16, Key::PreviousQuestionSlide}, {9, Key::StopRollCall},
        {13, Key::PreviousSlide}, {15, Key::NextSlide}, {17, Key::RollCall}, {18, Key::NextQuestionSlide}};
    // The layout comes from a message parameter, so a value other than 0 or 1 is turned away
    // instead of falling into the second table.
    if (layout != 0 && layout != 1) return Key::None;
    for (const auto& [c, action] : layout == 0 ? std::span(layout0) : std::span(layout1))
        if (WPARAM(c) == code) return action;
    return Key::None;
}

bool isQuestionItem(IKpPrimitiveItem* item) {
    QString type;
    return item && SUCCEEDED(item->get_Type(&type)) && type == u"KpQuestion";
}

// The first question item of the slide.
kp::ComPtr<IKpPrimitiveItem> firstQuestionOf(IKpSlide* slide) {
    // A missing slide or item list gives an empty pointer, which callers read as "no question
    // here".
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items) return {};
    // Stays 0 when the count cannot be read, so the loop is skipped.
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(items->Item(KpVariant::fromI4(int32_t(i)), item.put())) && isQuestionItem(item.get())) return item;
    }
    return {};
}

// Document extensions the help may have: nothing the desktop would run.
const QStringList& helpExtensions() {
    static const QStringList e = {QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("htm"),
                                  QStringLiteral("txt"), QStringLiteral("odt"), QStringLiteral("rtf"),
                                  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("epub"),
                                  QStringLiteral("chm")};
    return e;
}

struct Fallback {
    int32_t id;
    const char* text;
};
// Built-in labels, used by label() when the host has no text and directly by the quick bar. The
// A-B to A-F texts appear twice: 42776 to 42780 for single choice, 42781 to 42785 for multiple
// choice.
constexpr Fallback kFallbackTexts[] = {
    {42746, "Cut"}, {42747, "Copy"}, {42748, "Delete"}, {42749, "Modify"}, {42754, "Settings"},
    {42755, "Roll call"}, {42774, "True or false"}, {42775, "Cloze"}, {42776, "A-B"}, {42777, "A-C"},
    {42778, "A-D"}, {42779, "A-E"}, {42780, "A-F"}, {42781, "A-B"}, {42782, "A-C"}, {42783, "A-D"},
    {42784, "A-E"}, {42785, "A-F"}, {42787, "Statistics"}, {12269, "Single choice"}, {12270, "Multiple choice"},
    {42911, "Question manager"}, {29888, "Subjector No."}, {29889, "Title"}, {42905, "Take a quiz"}};
} // namespace

// Looks for the given language first and then for 1033: with 2052 that is Help2052.* and then
// Help1033.*. An empty result means that neither exists with an accepted extension.
QString FindHelpFile(const QString& programFolder, int32_t language) {
    const QDir help(programFolder + QStringLiteral("/Help"));
    for (int32_t lang : {language, 1033}) {
        for (const QFileInfo& f : help.entryInfoList({QStringLiteral("Help%1.*").arg(lang)}, QDir::Files, QDir::Name)) {
            // Links are skipped, so the file returned is one that lies in the Help folder itself.
            if (f.isSymLink() || !f.isFile()) continue;
            // The pattern also matches "Help2052.old.pdf", whose complete base name is
            // "Help2052.old"; this check drops it.
            if (f.completeBaseName() != QStringLiteral("Help%1").arg(lang)) continue;
            // The list is sorted by name, so Help2052.docx wins over Help2052.pdf.
            if (helpExtensions().contains(f.suffix().toLower())) return f.absoluteFilePath();
        }
    }
    return {};
}

bool CVotingDlg::questionStarted() { return g_questionStarted; }

CVotingDlg::CVotingDlg(VotingHost host, QWidget* parent) : QDialog(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("10064"));
    setWindowTitle(QStringLiteral("Problem manager"));
    setSizeGripEnabled(true);
    // Read from m_host, since the parameter has already been moved from.
    m_language = m_host.language;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("13133"));
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("42758"));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(toolbar);
    layout->addWidget(list, 1);
    buildToolbar();
    buildList();
    // itemClicked comes from the user's mouse, not from setCurrentItem(), so refilling the list
    // does not change the slide on show.
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { SelectRow(list->indexOfTopLevelItem(item)); });
    resize(520, 360);

    // The answer control, once per dialog: language, folder and this dialog's window.
    m_hwnd = kp::win::CreateMessageWindow(QStringLiteral("KpVotingDlg"), QStringLiteral("Problem manager"),
                                          [this](HWND, UINT msg, WPARAM w, LPARAM l) {
                                              if (msg == kWmVotingDevice) OnDeviceMessage(w, l);
                                              return LRESULT(0);
                                          });
    // The host can supply its own answer control; otherwise the built-in one is made. A host that
    // returns null leaves m_answer empty, which makes CreateVotingControls give up.
    m_answer = m_host.makeAnswerControl ? m_host.makeAnswerControl()
                                        : kp::ComPtr<IKpVotingAnswer>(CKpVotingAnswer::create().get());
    if (m_answer) {
        m_answer->put_Language(kLanguage);
        m_answer->put_Folder(folder());
        // Needs the message window created above, as this is where device messages are to arrive.
        m_answer->put_MessageWindow(m_hwnd);
    }
}

CVotingDlg::~CVotingDlg() {
    if (m_answer) {
        VARIANT_BOOL ok = VARIANT_TRUE;
        // The answer is not looked at: the dialog is going away in any case.
        m_answer->CanClose(&ok);
        // Released before the message window is destroyed, because the control was given that
        // window's handle.
        m_answer.reset();
    }
    // The statistics dialog is a child of the canvas or of our parent, not of this dialog, so it
    // must be deleted here. If its parent has already taken it, the pointer is null and the delete
    // does nothing.
    delete m_stat.data();
    kp::win::DestroyWindow(m_hwnd);
}

QString CVotingDlg::folder() const { return votingFolder(m_host.dataFolder); }

// Tries the host's text, then the caller's fallback, then the built-in table, and at last shows
// the number itself, so a label is not left empty by a missing text.
QString CVotingDlg::label(int32_t id, const char* fallback) const {
    QString text = m_host.commandText ? m_host.commandText(id) : QString();
    if (!text.isEmpty()) return text;
    if (fallback) return QString::fromUtf8(fallback);
    for (const Fallback& f : kFallbackTexts)
        if (f.id == id) return QString::fromUtf8(f.text);
    return QString::number(id);
}

// Also runs after a language change, hence the clear() first. The id stored as the action's data
// is what updateToolbar() goes by.
void CVotingDlg::buildToolbar() {
    toolbar->clear();
    for (int32_t id : {42746, 42747, 42748, 42749, 42754, 42755}) {
        QAction* a = toolbar->addAction(label(id, nullptr));
        a->setData(id);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    }
    updateToolbar();
}

void CVotingDlg::buildList() {
    list->setColumnCount(2);
    list->setHeaderLabels({label(29888, nullptr), label(29889, nullptr)});
    list->header()->resizeSection(0, 100);
    list->header()->resizeSection(1, 400);
}

// Fetched anew on each call, because the host may have another presentation by then. The pointer
// carries no reference: use it at once, do not release or store it. Null without a presentation.
IKpSlides* CVotingDlg::slides() const {
    IKpPresentation* p = m_host.presentation ? m_host.presentation() : nullptr;
    kp::ComPtr<IKpSlides> s;
    if (!p || FAILED(p->get_Slides(s.put()))) return nullptr;
    return s.get(); // the presentation keeps its slide list
}

// Gives 0 without a presentation, so loops over the slides and range checks need no separate test.
int CVotingDlg::slideCount() const {
    LONG n = 0;
    if (IKpSlides* s = slides()) s->get_SlideCount(&n);
    return int(n);
}

bool CVotingDlg::holdsQuestion(int index) const {
    kp::ComPtr<IKpSlide> slide;
    IKpSlides* s = slides();
    return s && SUCCEEDED(s->get_Slide(index, slide.put())) && firstQuestionOf(slide.get());
}

void CVotingDlg::showSlide(int index) {
    if (IKpSlides* s = slides()) s->SlideChangeShow(index, nullptr);
}

void CVotingDlg::hideStatistics() {
    if (m_stat) m_stat->hide();
}

// The answer control lives on in the hidden dialog, and OnDeviceKey still serves device keys.
void CVotingDlg::reject() { hide(); }

// Carries out one command by its number, whether it comes from the toolbar, the menus, the quick
// bar or a device key. The slide list and the manager may both be null here, so the cases that use
// them test them first.
void CVotingDlg::ExecuteCommand(int32_t id) {
    IKpSlides* s = slides();
    kp::ComPtr<IKpQuestionManager> manager;
    if (s) s->GetQuestionManager(manager.put());
    switch (id) {
    case 42746: // Cut
    case 42747: // Copy
        // Rows count from 0 but the manager's questions from 1, hence the + 1: row 2 is question
        // 3. The paste bar asks for exactly S_OK, so another success code such as S_FALSE does not
        // bring it up.
        if (!manager || m_selectedRow < 0) return;
        // The paste bar only once there is something to paste.
        if ((id == 42746 ? manager->CutQuestion(m_selectedRow + 1) : manager->CopyQuestion(m_selectedRow + 1)) == S_OK &&
            m_host.showPasteBar)
            m_host.showPasteBar();
        FillList();
        return;
    case 42748: { // Delete
        if (!manager || slideCount() == 0) return;
        manager->DeleteQuestion(m_selectedRow + 1);
        // With no question left the selection is dropped. Otherwise FillList() keeps it or moves
        // it to the new last row: deleting row 2 of rows 0 to 2 leaves row 1 selected.
        bool any = false;
        for (int i = 0; i < slideCount() && !any; ++i) any = holdsQuestion(i);
        if (!any) m_selectedRow = -1;
        FillList();
        return;
    }
    case 42749: // Modify
        if (m_selectedRow >= 0 && m_host.modifyQuestion) m_host.modifyQuestion(m_selectedRow + 1);
        FillList();
        return;
    case 42754: { // Settings
        // A fresh dialog for each opening; exec() returns when it is closed, so it can live on the
        // stack.
        CKpVotingSettingDlg dialog(folder(), m_host.canvas ? m_host.canvas() : this);
        dialog.exec();
        return;
    }
    case 42755: // Roll call
        hideStatistics();
        if (m_answer) {
            m_answer->put_Language(kLanguage);
            VARIANT_BOOL calling = VARIANT_FALSE;
            m_answer->get_RollCalling(&calling);
            m_answer->StartRollCall();
        }
        return;
    case 42787:
    case 42908:
        ShowStatistics();
        return;
    case 42906: { // Answer: only on a slide that holds a question
        kp::ComPtr<IKpSlide> active;
        // An active slide that cannot be read is treated like one without a question.
        if (!s || FAILED(s->get_ActiveSlide(active.put())) || !firstQuestionOf(active.get())) {
            // Said, not silent: the teacher pressed Answer on a page without a question.
            CKpVotingAnswer::tellTeacher(tr("This page holds no question: add one with Insert > Question..., "
                                            "or go to a page that holds one, then start the answers."));
            return;
        }
        hideStatistics();
        WritePreparedQuestions();
        return;
    }
    case 42912:
        Refresh();
        return;
    case 42904: // Set a question in advance: the wizard for a new question
        if (m_host.newQuestion) m_host.newQuestion(m_keyLayout);
        FillList();
        return;
    case 42905: // with layout 0 the handset has no Cloze, no fifth and sixth option, no multiple choice
        if (m_keyLayout == 0 && m_host.enableCommand)
            for (int32_t off : {42775, 42779, 42780, 12270}) m_host.enableCommand(off, false);
        return;
    default:
        // The twelve ids map to positions 0 to 11 of the list of kinds, so 42778 takes entry 4.
        // The order of that list must therefore follow the command numbers.
        if (id >= 42774 && id <= 42785) {
            hideStatistics();
            WriteTemporaryQuestion(quickQuestionKinds().at(id - 42774));
        }
        return; // 42750..42753, 42786, 42788, 42789, 42907, 42909, 42910: nothing
    }
}

// One message serves two purposes: with kLayoutReport in wParam, lParam holds the layout;
// otherwise wParam is a key code. The layout is kept, because later key codes are read by it.
void CVotingDlg::OnDeviceMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == kLayoutReport) {
        m_keyLayout = int(lParam);
        return;
    }
    OnDeviceKey(wParam);
}

void CVotingDlg::OnDeviceKey(WPARAM code) {
    const Key action = keyAction(m_keyLayout, code);
    // Tested before the refresh, so a key without an action costs no walk over the slides.
    if (action == Key::None) return;
    if (!isVisible()) Refresh(); // the slide the teacher is on (the list stays)
    switch (action) {
    case Key::None: return;
    case Key::StartAnswer: ExecuteCommand(42906); return;
    case Key::HideStatistics: hideStatistics(); return;
    case Key::StopAnswer: if (m_answer) m_answer->StopAnswer(); return;
    case Key::DeleteQuestion: DeleteCurrentQuestion(); return;
    case Key::Help: Help(); return;
    case Key::Statistics: ShowStatistics(); return;
    // Clearing the slide is a command of the frame, so it is passed on instead of being handled
    // here.
    case Key::ClearSlide: if (m_host.frameCommand) m_host.frameCommand(36927); return;
    case Key::PreviousQuestionSlide: PreviousQuestionSlide(); return;
    case Key::StopRollCall: if (m_answer) m_answer->StopRollCall(); return;
    case Key::PreviousSlide: PreviousSlide(); return;
    case Key::NextSlide: NextSlide(); return;
    case Key::RollCall:
        hideStatistics();
        if (m_answer) {
            m_answer->put_Language(kLanguage);
            m_answer->StartRollCall();
        }
        return;
    case Key::NextQuestionSlide: NextQuestionSlide(); return;
    }
}

// Brings m_currentSlide in line with the slide on show. The index is found by comparing slide ids;
// when no slide matches, the old index stays.
void CVotingDlg::Refresh() {
    IKpSlides* s = slides();
    if (!s) return;
    kp::ComPtr<IKpSlide> active;
    s->get_ActiveSlide(active.put());
    ULONG activeId = 0;
    if (active) active->get_SlideID(&activeId);
    for (int i = 0; active && i < slideCount(); ++i) {
        kp::ComPtr<IKpSlide> slide;
        ULONG id = 0;
        if (SUCCEEDED(s->get_Slide(i, slide.put())) && slide && SUCCEEDED(slide->get_SlideID(&id)) && id == activeId) {
            m_currentSlide = i;
            break;
        }
    }
    QString type = QStringLiteral("Normal");
    if (active) active->get_SlideType(&type);
    // A hidden list is normally left alone, since the question manager command refills it on
    // showing.
    if (isVisible() || type == u"Transparent") FillList();
}

// Rebuilds one row per slide that holds a question, so row and slide numbers differ: questions on
// slides 1 and 4 (from 0) become rows 0 and 1, labelled 1 and 2. The slide index travels in the
// row's user data for SelectRow().
void CVotingDlg::FillList() {
    list->clear();
    IKpSlides* s = slides();
    kp::ComPtr<IKpQuestionManager> manager;
    if (!s || FAILED(s->GetQuestionManager(manager.put())) || !manager) return;
    int number = 0;
    for (int i = 0; i < slideCount(); ++i) {
        kp::ComPtr<IKpQuestion> q;
        if (FAILED(manager->GetQuestionFromSlide(i, q.put())) || !q) continue;
        QString title;
        q->GetQuestionTitle(&title);
        // A question without a title is listed by its description.
        if (title.isEmpty()) q->GetQuestionDescription(&title);
        auto* row = new QTreeWidgetItem(list, {QString::number(++number), title});
        row->setData(0, Qt::UserRole, i);
    }
    // Keeps the selection inside the shorter list; with no rows left it becomes -1, which means
    // nothing is selected.
    if (m_selectedRow >= number) m_selectedRow = number - 1;
    if (m_selectedRow >= 0) list->setCurrentItem(list->topLevelItem(m_selectedRow));
    updateToolbar();
}

void CVotingDlg::updateToolbar() {
    // Cut, Copy, Delete and Modify act on the chosen row: without one they stand greyed.
    for (QAction* a : toolbar->actions()) {
        const int32_t id = a->data().toInt();
        if (id >= 42746 && id <= 42749) a->setEnabled(m_selectedRow >= 0);
    }
}

void CVotingDlg::SelectRow(int row) {
    // Also catches -1, which the list returns for an item that is not a top-level row.
    if (row < 0 || row >= list->topLevelItemCount()) return;
    m_selectedRow = row;
    const int slide = list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    showSlide(slide);
    m_currentSlide = slide;
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
    updateToolbar();
}

// Starts the question on the active slide. The file with the prepared questions is written first,
// and if that fails the function returns before the question id is touched or the answer control
// is started.
void CVotingDlg::WritePreparedQuestions() {
    IKpSlides* s = slides();
    if (!s) return;
    const QString votingFolder = folder();
    if (!saveQuestionFile(preparedQuestionFile(preparedQuestions(s)), votingFolder)) return;
    m_currentQuestionItem = 0;
    m_questionIdText.clear();
    m_hasRightAnswer = false;
    kp::ComPtr<IKpSlide> active;
    s->get_ActiveSlide(active.put());
    if (kp::ComPtr<IKpPrimitiveItem> item = firstQuestionOf(active.get())) {
        uint64_t netId = 0;
        item->get_NetID(&netId);
        // Large ids turn negative in the conversion: 18446744073709551615 becomes -1. The text
        // built below must match the form in the file.
        m_currentQuestionItem = int64_t(netId);
        QString answer;
        if (kp::ComPtr<IKpQuestion> q = kp::query<IKpQuestion>(item.get())) q->GetRightAnswer(&answer);
        // Decides whether the statistics dialog offers its correct-rate charts.
        m_hasRightAnswer = !answer.isEmpty();
    }
    // Signed, as the question file writes the id.
    m_questionIdText = QString::number(m_currentQuestionItem);
    if (m_answer) {
        m_answer->put_Language(kLanguage);
        m_answer->StartAnswer(m_questionIdText);
    }
    g_questionStarted = true;
}

// Starts a question made on the spot. An unknown kind gives no document, and then nothing changes.
void CVotingDlg::WriteTemporaryQuestion(const QString& kind) {
    std::optional<kp::xml::Document> doc = quickQuestionFile(kind, m_quickCounter);
    if (!doc) return;
    // A quick question has no right answer to compare with, so the correct-rate charts will be
    // greyed.
    m_hasRightAnswer = false;
    const bool saved = saveQuestionFile(*doc, folder());
    // Cleared before the result is tested, so after a failed save no earlier question's id
    // remains.
    m_questionIdText.clear();
    if (!saved) return;
    // Built from the same counter that went into the file. The counter moves on after a successful
    // save, so the next quick question gets a new id.
    m_questionIdText = QString::number(m_quickCounter + kQuickQuestionBase);
    if (m_answer) m_answer->StartAnswer(m_questionIdText);
    ++m_quickCounter;
    g_questionStarted = true;
}

void CVotingDlg::ShowStatistics() {
    if (m_answer) {
        VARIANT_BOOL busy = VARIANT_FALSE;
        // Before the first question the control is told to stop regardless of its state;
        // afterwards it is asked whether it is busy.
        if (!g_questionStarted) m_answer->StopAnswer();
        if (SUCCEEDED(m_answer->get_Answering(&busy)) && busy) m_answer->StopAnswer();
        busy = VARIANT_FALSE;
        if (SUCCEEDED(m_answer->get_RollCalling(&busy)) && busy) m_answer->StopRollCall();
    }
    // A visible window is only brought forward. Both ways of starting a question by command hide
    // it first, so it already belongs to the current id.
    if (m_stat && m_stat->isVisible()) {
        m_stat->activateWindow();
        m_stat->raise();
        return;
    }
    openStatistics();
}

// Creates the dialog on first use or after a language change has deleted it, and otherwise reuses
// it.
void CVotingDlg::openStatistics() {
    if (!m_stat) {
        QWidget* parent = m_host.canvas ? m_host.canvas() : nullptr;
        m_stat = new CKpVotingStatDlg(folder(), parent ? parent : parentWidget());
        m_stat->setWindowFlag(Qt::Window);
    }
    // The id and the flag go in before showList(), which loads whatever id the dialog holds.
    m_stat->setQuestionId(m_questionIdText);
    m_stat->setHasRightAnswer(m_hasRightAnswer);
    m_stat->showList();
    m_stat->show();
    m_stat->raise();
    m_stat->activateWindow(); // Escape, where the keyboard is, closes it
    m_stat->list->setFocus();
}

// Goes to the nearest question slide before the current one, or to the first one if there is none.
// With questions on slides 2 and 5, slide 5 leads to 2, slide 2 stays, and slide 0 jumps forward
// to 2.
void CVotingDlg::PreviousQuestionSlide() {
    const int n = slideCount();
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (holdsQuestion(i)) first = i;
    if (first < 0) return;
    int target = first;
    // The current index may lie past the end after slides were removed, so the search starts at
    // the last slide at most.
    for (int i = std::min(m_currentSlide - 1, n - 1); i >= first; --i)
        if (holdsQuestion(i)) {
            target = i;
            break;
        }
    m_currentSlide = target;
    showSlide(target);
}

// The mirror of PreviousQuestionSlide: with questions on slides 2 and 5, slide 2 leads to 5, while
// slides 5 and 7 both end at 5.
void CVotingDlg::NextQuestionSlide() {
    const int n = slideCount();
    int last = -1;
    for (int i = n - 1; i >= 0 && last < 0; --i)
        if (holdsQuestion(i)) last = i;
    if (last < 0) return;
    int target = last;
    for (int i = std::max(m_currentSlide + 1, 0); i <= last; ++i)
        if (holdsQuestion(i)) {
            target = i;
            break;
        }
    m_currentSlide = target;
    showSlide(target);
}

void CVotingDlg::PreviousSlide() {
    // Needed before the clamp: with no slides the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (slideCount() == 0) return;
    m_currentSlide = std::clamp(m_currentSlide - 1, 0, slideCount() - 1);
    showSlide(m_currentSlide);
}

void CVotingDlg::NextSlide() {
    if (slideCount() == 0) return;
    // Stops at the ends instead of wrapping: on the last of 10 slides, 9 + 1 is cut back to 9.
    m_currentSlide = std::clamp(m_currentSlide + 1, 0, slideCount() - 1);
    showSlide(m_currentSlide);
}

// Acts on the current slide, not on the row selected in the list.
void CVotingDlg::DeleteCurrentQuestion() {
    if (m_currentSlide < 0 || m_currentSlide >= slideCount() || !holdsQuestion(m_currentSlide)) return;
    // The manager wants the question's number, so question slides are counted up to and including
    // the current one. With questions on slides 1, 4 and 6, slide 4 gives number 2.
    int ordinal = 0;
    for (int i = 0; i <= m_currentSlide; ++i)
        if (holdsQuestion(i)) ++ordinal;
    kp::ComPtr<IKpQuestionManager> manager;
    if (IKpSlides* s = slides(); s && SUCCEEDED(s->GetQuestionManager(manager.put())) && manager)
        manager->DeleteQuestion(ordinal);
    if (isVisible()) FillList();
}

void CVotingDlg::Help() {
    const QString file = FindHelpFile(m_host.programFolder, m_language);
    // Without a help file the program folder itself is opened.
    const QString target = file.isEmpty() ? m_host.programFolder : file;
    if (target.isEmpty()) return;
    if (m_host.openPath) m_host.openPath(target);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

// Applies new labels and restarts whatever is running. The new value itself serves the search for
// the help file; the answer control is still given kLanguage.
void CVotingDlg::OnLanguageChange(int32_t language) {
    m_language = language;
    setWindowTitle(label(42911, nullptr));
    buildList();
    buildToolbar();
    if (m_answer) {
        m_answer->put_Language(kLanguage);
        VARIANT_BOOL busy = VARIANT_FALSE;
        if (SUCCEEDED(m_answer->get_RollCalling(&busy)) && busy) {
            // A running roll call or answer round is stopped and started again, the latter with
            // the same question id, after the control has been given its language.
            m_answer->StopRollCall();
            m_answer->StartRollCall();
        }
        busy = VARIANT_FALSE;
        if (SUCCEEDED(m_answer->get_Answering(&busy)) && busy) {
            m_answer->StopAnswer();
            m_answer->StartAnswer(m_questionIdText);
        }
    }
    if (m_stat) {
        // Visibility is read before the delete. Deleting clears the guarded pointer, which makes
        // openStatistics() build a new dialog.
        const bool visible = m_stat->isVisible();
        delete m_stat.data();
        if (visible) openStatistics();
    }
    FillList();
    update();
}

// ------------------------------------------------------------------ commands

CVotingHolder::~CVotingHolder() {
    // The bar goes first, as its actions point to this holder. The dialog then releases the answer
    // control, and the files are removed last. Either widget may already be gone with its parent,
    // in which case its pointer is null.
    delete quickBar.data();
    delete dialog.data();
    DeleteVotingFiles(folder);
}

std::unique_ptr<CVotingHolder> CreateVotingControls(VotingHost host, QWidget* frameWindow) {
    // Worked out before the host is moved into the dialog.
    const QString votingFolder = kp::voting::votingFolder(host.dataFolder);
    auto holder = std::make_unique<CVotingHolder>();
    holder->folder = votingFolder;
    holder->dialog = new CVotingDlg(std::move(host), frameWindow);
    holder->dialog->setWindowFlag(Qt::Window);
    holder->dialog->hide();
    // Voting is useless without an answer control: the caller gets null, and the holder takes the
    // dialog with it on return.
    if (!holder->dialog->answerControl()) {
        DeleteVotingFiles(votingFolder);
        return nullptr;
    }
    return holder;
}

// Ids that ExecuteCommand lists as doing nothing, such as 42786 and 42907, give false. A command
// added there needs adding here to be reported as working.
bool VotingCommandWorks(int32_t id) {
    switch (id) {
    case 42743: case 42746: case 42747: case 42748: case 42749: case 42754: case 42755: case 42787:
    case 42904: case 42905: case 42906: case 42908: case 42911: case 42912:
        return true;
    default:
        return id >= 42774 && id <= 42785;
    }
}

namespace {
// The floating quick-question bar; Escape closes it.
class QuickBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QToolBar::keyPressEvent(event);
    }
};

// Builds the bar on first use; later calls only update its buttons and show it again.
void showQuickBar(CVotingHolder& holder) {
    CVotingDlg* dlg = holder.dialog;
    if (!holder.quickBar) {
        auto* bar = new QuickBar(dlg->parentWidget());
        // Widgets take no keyboard focus by default, and without it Escape would not reach
        // keyPressEvent().
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setObjectName(QStringLiteral("13134"));
        bar->setWindowTitle(QStringLiteral("Take a quiz"));
        bar->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The actions keep a plain pointer to the holder, which therefore has to outlive the bar;
        // its destructor deletes the bar for that reason.
        CVotingHolder* h = &holder;
        const auto add = [h](QWidget* owner, auto* target, int32_t id, const QString& text) {
            QAction* a = target->addAction(text);
            a->setObjectName(QString::number(id));
            a->setData(id);
            QObject::connect(a, &QAction::triggered, owner, [h, id] { OnVotingCommand(*h, id); });
            return a;
        };
        const auto text = [](int32_t id) {
            for (const Fallback& f : kFallbackTexts)
                if (f.id == id) return QString::fromUtf8(f.text);
            return QString::number(id);
        };
        add(bar, bar, 42774, text(42774));
        add(bar, bar, 42775, text(42775));
        // Each popup gets five consecutive commands: 12269 has 42776 to 42780 and 12270 has 42781
        // to 42785.
        for (auto [popup, first] : {std::pair{12269, 42776}, std::pair{12270, 42781}}) {
            auto* menu = new QMenu(text(popup), bar);
            menu->setObjectName(QString::number(popup));
            for (int32_t id = first; id < first + 5; ++id) add(bar, menu, id, text(id));
            QAction* a = bar->addAction(text(popup));
            a->setObjectName(QString::number(popup));
            a->setMenu(menu);
            // The popup's own action has no command, so a click opens the menu straight away.
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setPopupMode(QToolButton::InstantPopup);
        }
        add(bar, bar, 42787, text(42787));
        holder.quickBar = bar;
    }
    // With layout 0 the handset has no Cloze, no fifth and sixth option and no multiple choice.
    const bool full = dlg->keyLayout() != 0;
    // Set both ways, because the bar is reused and the layout may have changed since. The search
    // goes down into the menus. Menu and popup action share the name 12270, and the type asked for
    // picks the action.
    for (int32_t id : {42775, 42779, 42780, 12270})
        if (QAction* a = holder.quickBar->findChild<QAction*>(QString::number(id))) a->setEnabled(full);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    holder.quickBar->adjustSize();
    // Puts the bar's top left corner at half the screen size: 960, 540 on a 1920 by 1080 screen,
    // and 0, 0 without a screen.
    holder.quickBar->move(screen.width() / 2, screen.height() / 2);
    holder.quickBar->show();
    holder.quickBar->raise();
    holder.quickBar->activateWindow();
}
} // namespace

void OnVotingCommand(CVotingHolder& holder, int32_t id) {
    CVotingDlg* dlg = holder.dialog;
    // The dialog is gone once its parent window has deleted it.
    if (!dlg) return;
    switch (id) {
    case 42905: // Take a quiz: the UI builder's part, then the floating bar
        dlg->ExecuteCommand(id);
        showQuickBar(holder);
        return;
    case 42911: // Question manager
        dlg->show();
        dlg->raise();
        dlg->activateWindow();
        // The list may be out of date after a time hidden, so it is refilled on each showing.
        dlg->FillList();
        return;
    default:
        dlg->ExecuteCommand(id);
        return;
    }
}

} // namespace kp::voting
