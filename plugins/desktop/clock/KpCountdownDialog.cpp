/*
 * Turns three typed texts into one checked number of seconds and keeps the dialog open until that
 * works. OK runs accept, which hands the texts to CountdownTotal and closes the dialog only when a
 * total comes back; Cancel goes straight to reject. A one-second timer rewrites the group's
 * caption meanwhile and touches neither the fields nor the total.
 */
#include "plugins/desktop/clock/KpCountdownDialog.h"

#include "plugins/desktop/clock/KpClockTimer.h"
#include "plugins/desktop/clock/KpClockTexts.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace kp::tramble {

namespace {
void showRefusal(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, ClockText(kClockTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

// Reads a signed decimal number. Blanks around it are allowed; an empty text or 1.5 fails and
// leaves the output as it was.
bool wholeNumber(const QString& text, int64_t* out) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return false;
    *out = v;
    return true;
}
} // namespace

void (*CCustomCountdownDlg::refusal)(QWidget*, const QString&) = &showRefusal;

std::optional<int64_t> CountdownTotal(const QString& hours, const QString& minutes, const QString& seconds) {
    int64_t h = 0, m = 0, s = 0;
    if (!wholeNumber(hours, &h) || !wholeNumber(minutes, &m) || !wholeNumber(seconds, &s)) return std::nullopt;
    int64_t total = 0, part = 0;
    // Long entries reach this check: 9223372036854775807 hours still parse, but 3600 times that
    // would not fit in 64 bits.
    if (__builtin_mul_overflow(h, int64_t(3600), &total)) return std::nullopt;
    if (__builtin_mul_overflow(m, int64_t(60), &part) || __builtin_add_overflow(total, part, &total)) return std::nullopt;
    if (__builtin_add_overflow(total, s, &total)) return std::nullopt;
    // Only the sum is bounded, not the single fields: 0, 90, 0 gives 5400, and 23, 59, 60 gives
    // 86400, a full day.
    if (total < 0 || total > kMaxCountdownSeconds) return std::nullopt;
    return total;
}

CCustomCountdownDlg::CCustomCountdownDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CustomCountdownDialog"));
    setWindowTitle(ClockText(kCustomCountdownTitle));
    auto* layout = new QVBoxLayout(this);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("CountdownGroup"));
    auto* form = new QFormLayout(m_group);
    const char* names[3] = {"CountdownHours", "CountdownMinutes", "CountdownSeconds"};
    const uint32_t labels[3] = {kHoursLabel, kMinutesLabel, kSecondsLabel};
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = new QLineEdit(QStringLiteral("0"), m_group);
        m_fields[i]->setObjectName(QLatin1StringView(names[i]));
        m_fields[i]->setMaxLength(24);
        form->addRow(ClockText(labels[i]), m_fields[i]);
    }
    layout->addWidget(m_group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomCountdownDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &CCustomCountdownDlg::refreshCaption);
    m_clock->start(1000);
    // The timer first fires after a second, so the caption is filled here to keep the group from
    // opening without a title.
    refreshCaption();
}

void CCustomCountdownDlg::refreshCaption() {
    m_group->setTitle(ClockText(kCurrentTimeText) +
                      QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd HH:mm:ss]")));
}

void CCustomCountdownDlg::accept() {
    // Replaced at every try, so a refused entry also drops an earlier total.
    m_total = CountdownTotal(m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text());
    if (!m_total) {
        if (refusal) refusal(this, ClockText(kCountdownRangeText));
        return; // the dialog stays; nothing changed
    }
    QDialog::accept();
}

} // namespace kp::tramble
