/*
 * Builds the two voting dialogs around their controls and forwards button clicks to them. Each
 * constructor creates the control, gives it language and folder, and then places its widget in the
 * layout. The settings dialog ends with a save or a discard, while the statistics dialog is hidden
 * and reused, so its question id can change between showings and must be set before showList().
 */
#include "frame/voting/VotingDialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::voting {

namespace {
// The object name is the command number, by which the button can be found. Auto-default is off
// because QDialog would otherwise pick one of these buttons to be clicked by Enter.
QPushButton* button(QWidget* parent, int id, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ------------------------------------------------------------------ settings

CKpVotingSettingDlg::CKpVotingSettingDlg(const QString& folder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("10070"));
    setWindowTitle(QStringLiteral("Configuration"));
    m_control = CKpVotingSettings::create();
    m_control->put_Language(2052);
    m_control->put_Folder(folder);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_control->widget(this), 1);
    auto* buttons = new QHBoxLayout;
    saveButton = button(this, 42924, QStringLiteral("Save and exit"));
    discardButton = button(this, 42925, QStringLiteral("Exit without saving"));
    importButton = button(this, 42926, QStringLiteral("Import"));
    exportButton = button(this, 42927, QStringLiteral("Export"));
    for (QPushButton* b : {importButton, exportButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {saveButton, discardButton}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &CKpVotingSettingDlg::accept);
    connect(discardButton, &QPushButton::clicked, this, &CKpVotingSettingDlg::reject);
    connect(importButton, &QPushButton::clicked, this, [this] { m_control->Import(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { m_control->Export(); });
    m_control->ShowSettings();
    resize(420, 220);
}

CKpVotingSettingDlg::~CKpVotingSettingDlg() = default;

// Save() reports twice: the HRESULT for the call and the flag for the settings themselves. The
// flag starts as false, so a call that leaves it alone counts as not saved and the dialog stays
// open.
void CKpVotingSettingDlg::accept() {
    VARIANT_BOOL saved = VARIANT_FALSE;
    if (m_control && SUCCEEDED(m_control->Save(&saved)) && saved != VARIANT_FALSE) QDialog::accept();
}

void CKpVotingSettingDlg::reject() {
    // The control drops its edits before the dialog closes.
    if (m_control) m_control->DiscardChanges();
    QDialog::reject();
}

// ---------------------------------------------------------------- statistics

CKpVotingStatDlg::CKpVotingStatDlg(const QString& folder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("10071"));
    setWindowTitle(QStringLiteral("Statistics"));
    m_control = CKpVotingStatistics::create();
    m_control->put_Language(2052);
    m_control->put_Folder(folder);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    correctPie = button(this, 42806, QStringLiteral("Pie chart of correct rate"));
    pie = button(this, 42807, QStringLiteral("Pie chart"));
    correctHistogram = button(this, 42808, QStringLiteral("Histogram of correct rate"));
    histogram = button(this, 42809, QStringLiteral("Histogram"));
    list = button(this, 42810, QStringLiteral("List"));
    for (QPushButton* b : {correctPie, pie, correctHistogram, histogram, list}) {
        b->setFixedWidth(190);
        left->addWidget(b);
    }
    left->addStretch(1);
    layout->addLayout(left);
    layout->addWidget(m_control->widget(this), 1);
    // Makes a click handler from a method of the control. The question id is read at the click,
    // not at the connection, so a later setQuestionId() takes effect without reconnecting.
    const auto call = [this](HRESULT (CKpVotingStatistics::*show)(const QString&)) {
        return [this, show] { (m_control.get()->*show)(m_questionId); };
    };
    connect(correctPie, &QPushButton::clicked, this, call(&CKpVotingStatistics::ShowCorrectRatePie));
    connect(pie, &QPushButton::clicked, this, call(&CKpVotingStatistics::ShowPie));
    connect(correctHistogram, &QPushButton::clicked, this, call(&CKpVotingStatistics::ShowCorrectRateHistogram));
    connect(histogram, &QPushButton::clicked, this, call(&CKpVotingStatistics::ShowHistogram));
    connect(list, &QPushButton::clicked, this, call(&CKpVotingStatistics::ShowList));
    resize(720, 420);
}

CKpVotingStatDlg::~CKpVotingStatDlg() = default;

// Without a right answer there is no correct rate to draw, so those two buttons are greyed; the
// plain charts and the list stay available.
void CKpVotingStatDlg::setHasRightAnswer(bool has) {
    correctPie->setEnabled(has);
    correctHistogram->setEnabled(has);
}

void CKpVotingStatDlg::showList() { m_control->ShowList(m_questionId); }

// Bypasses QDialog::reject(), so no finished or rejected signal is sent and the dialog keeps its
// control for the next question.
void CKpVotingStatDlg::reject() { hide(); }

void CKpVotingStatDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window, and hide() does the visible part.
    event->ignore();
    hide();
}

} // namespace kp::voting
