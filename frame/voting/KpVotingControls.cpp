/*
 * Provides the settings page, the answer chart and the statistics page of the voting feature. Both
 * pages build their widget on first use and work on files in a folder that the caller sets
 * beforehand. Settings travel from the file into the fields and back only on saving, with the
 * fields laid over what the file holds at that moment. Statistics load the answers of one
 * question, write a summary line and then show either a list or the chart, which draws from its
 * own copy of the answers.
 */
#include "frame/voting/KpVotingControls.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcVotingControls, "kp.voting.controls")

namespace kp::voting {

// ------------------------------------------------------------------ settings

namespace {
// The flag selects the dialog: true asks where to export, false what to import. A cancelled dialog
// gives an empty path, which both callers take as cancelled.
CKpVotingSettings::FileChooser& fileChooser() {
    static CKpVotingSettings::FileChooser chooser = [](QWidget* parent, bool save) {
        const QString filter = QStringLiteral("Voting settings (*.xml)");
        return save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Export the voting settings"), QString(), filter)
                    : QFileDialog::getOpenFileName(parent, QStringLiteral("Import voting settings"), QString(), filter);
    };
    return chooser;
}
} // namespace

void CKpVotingSettings::setFileChooser(FileChooser chooser) { fileChooser() = std::move(chooser); }

// Makes the page once; the parent matters only on that first call, and later calls return the same
// widget.
QWidget* CKpVotingSettings::widget(QWidget* parent) {
    if (m_widget) return m_widget;
    m_widget = new QWidget(parent);
    m_widget->setObjectName(QStringLiteral("VotingSetting"));
    auto* form = new QFormLayout(m_widget);
    node = new QLineEdit(m_widget);
    node->setObjectName(QStringLiteral("receiverNode"));
    node->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    handsets = new QSpinBox(m_widget);
    handsets->setObjectName(QStringLiteral("handsetCount"));
    // The spin box clamps what is put into it, so a loaded count of 0 appears as 1, and edited()
    // always yields a count within this range.
    handsets->setRange(1, VotingSettings::kMaxHandsets);
    changeAllowed = new QCheckBox(QStringLiteral("A pupil may change the answer"), m_widget);
    changeAllowed->setObjectName(QStringLiteral("changeAllowed"));
    problem = new QLabel(m_widget);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setStyleSheet(QStringLiteral("color: #b00000"));
    problem->setWordWrap(true);
    form->addRow(QStringLiteral("Receiver device:"), node);
    form->addRow(QStringLiteral("Number of handsets:"), handsets);
    form->addRow(changeAllowed);
    form->addRow(problem);
    // Comes last because it writes into the fields made above.
    show(loadSettings(m_folder));
    return m_widget;
}

// Does nothing before the page exists. Otherwise it overwrites unsaved edits and removes the last
// problem text.
void CKpVotingSettings::show(const VotingSettings& s) {
    if (!m_widget) return;
    node->setText(s.receiverNode);
    handsets->setValue(s.handsetCount);
    changeAllowed->setChecked(s.changeAllowed);
    problem->clear();
}

// Without a page this is simply the saved settings. With one, three values come from the fields
// and the rest, such as the baud rate, from the file.
VotingSettings CKpVotingSettings::edited() const {
    VotingSettings s = loadSettings(m_folder); // keeps what the fields do not show
    if (!m_widget) return s;
    s.receiverNode = node->text().trimmed();
    s.handsetCount = handsets->value();
    s.changeAllowed = changeAllowed->isChecked();
    return s;
}

// Reads the settings again on each call, so edits that were not saved are gone when the page is
// shown anew.
HRESULT CKpVotingSettings::ShowSettings() {
    widget();
    show(loadSettings(m_folder));
    m_widget->show();
    return S_OK;
}

HRESULT CKpVotingSettings::DiscardChanges() {
    show(loadSettings(m_folder));
    return S_OK;
}

// Does not refresh the fields; they follow the new folder at the next ShowSettings() or
// DiscardChanges().
HRESULT CKpVotingSettings::put_Folder(const QString& folder) {
    m_folder = folder;
    return S_OK;
}

// The outcome is in the flag, not in the result: rejected settings and a failed write both return
// S_OK with the flag false and the reason on the page. Only a null pointer gives an error code.
HRESULT CKpVotingSettings::Save(VARIANT_BOOL* saved) {
    if (!saved) return E_POINTER;
    *saved = VARIANT_FALSE;
    const VotingSettings s = edited();
    const QString why = settingsProblem(s);
    if (!why.isEmpty()) {
        if (problem) problem->setText(why);
        return S_OK;
    }
    if (!saveSettings(s, m_folder)) {
        if (problem) problem->setText(QStringLiteral("The settings could not be written."));
        return S_OK;
    }
    *saved = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpVotingSettings::put_Language(int32_t language) {
    m_language = language;
    return S_OK;
}

// Writes the values in the fields, saved or not. S_FALSE means the user cancelled, E_FAIL that the
// file could not be written.
HRESULT CKpVotingSettings::Export() {
    const QString path = fileChooser() ? fileChooser()(m_widget, true) : QString();
    if (path.isEmpty()) return S_FALSE;
    if (!saveSettingsFile(edited(), path)) {
        if (problem) problem->setText(QStringLiteral("The settings could not be exported."));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CKpVotingSettings::Import() {
    const QString path = fileChooser() ? fileChooser()(m_widget, false) : QString();
    if (path.isEmpty()) return S_FALSE;
    show(loadSettingsFile(path)); // shown for saving; nothing is kept before Save
    return S_OK;
}

void CKpVotingSettings::finalRelease() { delete m_widget.data(); }

// --------------------------------------------------------------------- chart

namespace {
const QColor kColours[] = {QColor(0x3b, 0x7d, 0xd8), QColor(0xe8, 0x6a, 0x2b), QColor(0x4c, 0xaf, 0x50),
                           QColor(0xd8, 0x3b, 0x8c), QColor(0x9c, 0x6a, 0xd8), QColor(0xc9, 0xb0, 0x26),
                           QColor(0x26, 0xb0, 0xc9), QColor(0x80, 0x80, 0x80)};
// Colours repeat after the eighth, so row 8 looks like row 0. The index must not be negative.
QColor colourOf(int i) { return kColours[i % int(std::size(kColours))]; }
} // namespace

KpVotingChart::KpVotingChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("votingChart"));
    setMinimumSize(200, 150);
}

// The answers are copied, so later changes to the caller's object do not show until this is called
// again.
void KpVotingChart::setData(const QuestionAnswers& answers, Mode mode) {
    m_answers = answers;
    m_mode = mode;
    update();
}

// The two correctness modes reduce the answers to two rows: 10 answers with 7 right give Right 7
// and Wrong 3. The other modes use one row for each entry of the tally.
QList<std::pair<QString, int>> KpVotingChart::rows() const {
    if (m_mode == CorrectPie || m_mode == CorrectHistogram) {
        const int right = m_answers.correctCount();
        return {{QStringLiteral("Right"), right}, {QStringLiteral("Wrong"), int(m_answers.answers.size()) - right}};
    }
    return m_answers.tally();
}

// Draws into any painter and rectangle; the sizes below follow the rectangle passed in, not the
// widget.
void KpVotingChart::paintChart(QPainter& p, const QRect& area) const {
    p.fillRect(area, Qt::white);
    const QList<std::pair<QString, int>> data = rows();
    int total = 0;
    for (const auto& r : data) total += r.second;
    p.setPen(Qt::black);
    const QRect title(area.left(), area.top(), area.width(), 24);
    p.drawText(title, Qt::AlignCenter,
               QStringLiteral("Question %1: %2 answers").arg(m_answers.id).arg(m_answers.answers.size()));
    // Starts 30 pixels down to clear the title, which takes 24. A 400 x 300 area leaves a body of
    // 380 x 260.
    const QRect body = area.adjusted(10, 30, -10, -10);
    // Besides showing the text, this keeps the divisions by the total and by the number of rows
    // below from dividing by zero.
    if (data.isEmpty() || total == 0) {
        p.drawText(body, Qt::AlignCenter, QStringLiteral("No answers yet"));
        return;
    }
    const bool pie = m_mode == Pie || m_mode == CorrectPie;
    if (pie) {
        // The circle takes at most two thirds of the width, which leaves room for the legend: a
        // body of 380 x 260 gives min(253, 260) = 253.
        const int side = std::min(body.width() * 2 / 3, body.height());
        const QRect circle(body.left(), body.top() + (body.height() - side) / 2, side, side);
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is twelve o'clock.
        int start = 90 * 16;
        for (int i = 0; i < data.size(); ++i) {
            // A full circle is 360 * 16 = 5760, and the minus sign makes the wedges run clockwise.
            // Counts of 3 and 1 give spans of -4320 and -1440; the start moves from 1440 to -2880
            // and ends at -4320, one full turn on.
            const int span = -int(std::lround(5760.0 * data[i].second / total));
            p.setBrush(colourOf(i));
            p.setPen(QPen(Qt::white, 1));
            // A row without answers gets no wedge but keeps its colour and its legend line.
            if (data[i].second) p.drawPie(circle, start, span);
            start += span;
        }
        // The legend right of the pie.
        int y = circle.top();
        // Uses the same index for the colours as the wedges do. Percentages are rounded one by
        // one, so three equal rows show 33% each and add up to 99%.
        for (int i = 0; i < data.size(); ++i, y += 20) {
            p.fillRect(QRect(circle.right() + 12, y + 4, 12, 12), colourOf(i));
            p.setPen(Qt::black);
            p.drawText(QPoint(circle.right() + 30, y + 15),
                       QStringLiteral("%1: %2 (%3%)").arg(data[i].first).arg(data[i].second)
                           .arg(std::lround(100.0 * data[i].second / total)));
        }
        return;
    }
    // The largest count sets the scale, so the highest bar fills the available height.
    int most = 1;
    for (const auto& r : data) most = std::max(most, r.second);
    const int slot = body.width() / int(data.size());
    // Leaves 18 pixels under the bars for the row names.
    const int base = body.bottom() - 18;
    for (int i = 0; i < data.size(); ++i) {
        // The 16 pixels kept free at the top hold the count over the highest bar. In a 400 x 300
        // area at the origin the base is 271 and the body starts at 30, so counts of 6 and 3 give
        // heights of 225 and 112.
        const int h = int((base - body.top() - 16) * double(data[i].second) / most);
        // The bar takes two thirds of its slot with a sixth free before it; two rows in 380 pixels
        // have slots of 190 and bars of 126.
        const QRect bar(body.left() + i * slot + slot / 6, base - h, slot * 2 / 3, h);
        p.fillRect(bar, colourOf(i));
        p.setPen(Qt::black);
        p.drawText(QRect(bar.left() - 10, base + 2, bar.width() + 20, 16), Qt::AlignCenter, data[i].first);
        p.drawText(QRect(bar.left() - 10, bar.top() - 16, bar.width() + 20, 16), Qt::AlignCenter,
                   QString::number(data[i].second));
    }
    p.drawLine(body.left(), base, body.right(), base);
}

void KpVotingChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChart(p, rect());
}

// ---------------------------------------------------------------- statistics

QWidget* CKpVotingStatistics::widget(QWidget* parent) {
    if (m_widget) return m_widget;
    m_widget = new QWidget(parent);
    m_widget->setObjectName(QStringLiteral("VotingStat"));
    auto* layout = new QVBoxLayout(m_widget);
    summary = new QLabel(m_widget);
    summary->setObjectName(QStringLiteral("summary"));
    pages = new QStackedWidget(m_widget);
    list = new QTreeWidget(pages);
    list->setObjectName(QStringLiteral("answerList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Handset"), QStringLiteral("Answer"), QStringLiteral("Right")});
    chart = new KpVotingChart(pages);
    pages->addWidget(list);
    pages->addWidget(chart);
    layout->addWidget(summary);
    layout->addWidget(pages, 1);
    return m_widget;
}

// Leaves m_shown filled in both cases: without stored answers it holds an empty record with the
// asked ID. The callers rely on this and use it without looking at the result.
bool CKpVotingStatistics::load(const QString& questionId) {
    // The summary label is written below, so the page has to exist first.
    widget();
    m_shown = loadAnswers(m_folder, questionId);
    if (!m_shown) {
        QuestionAnswers none;
        none.id = questionId;
        m_shown = none;
        summary->setText(questionId.isEmpty() ? QStringLiteral("No question has been asked yet.")
                                              : QStringLiteral("No answers to question %1.").arg(questionId));
        return false;
    }
    const QuestionAnswers& a = *m_shown;
    // The number of right answers appears only for a question that has a right answer.
    summary->setText(a.hasRightAnswer()
                         ? QStringLiteral("Question %1: %2 answers, %3 right (right answer %4)")
                               .arg(a.id).arg(a.answers.size()).arg(a.correctCount()).arg(a.rightAnswer)
                         : QStringLiteral("Question %1: %2 answers").arg(a.id).arg(a.answers.size()));
    return true;
}

HRESULT CKpVotingStatistics::ShowList(const QString& questionId) {
    load(questionId);
    // Rows of the question shown before are removed first. Each new row is owned by the list, and
    // its third column stays blank when the question has no right answer.
    list->clear();
    for (auto it = m_shown->answers.begin(); it != m_shown->answers.end(); ++it) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::number(it.key()));
        row->setText(1, it.value());
        if (m_shown->hasRightAnswer())
            row->setText(2, m_shown->isRight(it.value()) ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    pages->setCurrentWidget(list);
    return S_OK;
}

// Common path of the four chart commands, which differ only in the mode. Each call loads the file
// again, so answers saved since the last call are included.
HRESULT CKpVotingStatistics::showChart(const QString& questionId, KpVotingChart::Mode mode) {
    load(questionId);
    chart->setData(*m_shown, mode);
    pages->setCurrentWidget(chart);
    return S_OK;
}

HRESULT CKpVotingStatistics::ShowCorrectRatePie(const QString& id) { return showChart(id, KpVotingChart::CorrectPie); }
HRESULT CKpVotingStatistics::ShowPie(const QString& id) { return showChart(id, KpVotingChart::Pie); }
HRESULT CKpVotingStatistics::ShowHistogram(const QString& id) { return showChart(id, KpVotingChart::Histogram); }
HRESULT CKpVotingStatistics::ShowCorrectRateHistogram(const QString& id) {
    return showChart(id, KpVotingChart::CorrectHistogram);
}
// The dialog keeps both buttons hidden: no spreadsheet or preview of ours.
HRESULT CKpVotingStatistics::ExportToExcel() { return E_NOTIMPL; }
HRESULT CKpVotingStatistics::PrintPreview() { return E_NOTIMPL; }

// Takes effect at the next list or chart; what is on the page now stays.
HRESULT CKpVotingStatistics::put_Folder(const QString& folder) {
    m_folder = folder;
    return S_OK;
}

HRESULT CKpVotingStatistics::put_Language(int32_t language) {
    m_language = language;
    return S_OK;
}

// Also fine when the page was never made, since deleting a null pointer does nothing.
void CKpVotingStatistics::finalRelease() { delete m_widget.data(); }

} // namespace kp::voting
