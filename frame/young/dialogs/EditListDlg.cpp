/*
 * Both dialogs move plain strings between a caller and widgets. The list dialog hands a copy of
 * its entries to a shared list editor and takes the result over only on acceptance. The position
 * dialog loads its boxes from public strings on each show and writes them back on OK, so callers
 * set the strings first and read them afterwards.
 */
#include "frame/young/dialogs/EditListDlg.h"

#include "platform/ui/KpEditListDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kp::frame {

QString AdjustPath(const QString& path) {
    QString text = path.trimmed();
    if (text.isEmpty()) return text;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(text);
}

CEditListDlg::CEditListDlg(const QStringList& entries, const QString& title, const QString& filter, unsigned listStyle,
                           QWidget* parent)
    : m_title(title), m_filter(filter), m_listStyle(listStyle), m_parent(parent), m_entries(entries) {}

CEditListDlg::CEditListDlg(const QString& title, unsigned listStyle, QWidget* parent)
    : m_title(title), m_listStyle(listStyle), m_parent(parent) {}

int CEditListDlg::DoModal() {
    kp::ui::EditListOptions options;
    // "*.*|*.*||": the description and pattern pairs of the file browser.
    const QStringList parts = m_filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // For "*.*|*.*||" the split drops the empty tails and gives "*.* (*.*)". A filter without two
    // parts is passed on unchanged, and an empty one, which the short constructor leaves, becomes
    // "*.*".
    options.filter = parts.size() >= 2 ? parts.at(0) + QStringLiteral(" (") + parts.at(1) + QLatin1Char(')')
                                       : (m_filter.isEmpty() ? QStringLiteral("*.*") : m_filter);
    options.maxEntries = kMaxEntries;
    options.normalise = AdjustPath;
    options.opened = opened;
    QStringList list = m_entries;
    if (!kp::ui::EditListDialog(m_parent, m_title, &list, options)) {
        // A cancel also drops the entries given at construction, so a second DoModal would start
        // from an empty list.
        m_entries.clear();
        return QDialog::Rejected;
    }
    m_entries = list;
    return QDialog::Accepted;
}

CSetAudioSS_Pos_Dlg::CSetAudioSS_Pos_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetAudioPositionDialog"));
    setWindowTitle(QStringLiteral("Set"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Zero to nine digits: an emptied box still passes, so readers of the strings must expect
    // empty text.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    m_start = new QLineEdit(this);
    m_start->setObjectName(QStringLiteral("AudioStart"));
    m_start->setValidator(digits);
    m_end = new QLineEdit(this);
    m_end->setObjectName(QStringLiteral("AudioEnd"));
    m_end->setValidator(digits);
    grid->addWidget(new QLabel(QStringLiteral("start position:"), this), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(Seconds)"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("end position:"), this), 1, 0);
    grid->addWidget(m_end, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("(Seconds)"), this), 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so naming QDialog::accept here still reaches the override that copies the
    // boxes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CSetAudioSS_Pos_Dlg::showEvent(QShowEvent* event) {
    m_start->setText(startText);
    m_end->setText(endText);
    QDialog::showEvent(event);
}

void CSetAudioSS_Pos_Dlg::accept() {
    // Copied before the base call, which closes the dialog and emits accepted. Cancel skips this
    // and leaves the strings as they were.
    startText = m_start->text();
    endText = m_end->text();
    QDialog::accept();
}

} // namespace kp::frame
