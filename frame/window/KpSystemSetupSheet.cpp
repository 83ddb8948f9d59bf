#include "frame/window/KpSystemSetupSheet.h"

#include "frame/KpConfigUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

PenWidths widthsForMaximum(int maximum) { return {maximum, maximum / 3, maximum / 2, maximum * 9 / 10}; }

void keepWidthsOrdered(PenWidths& w, int moved) {
    switch (moved) {
    case 0:
        if (w.thin >= w.medium) w.thin = w.medium - 1;
        break;
    case 1:
        if (w.medium < w.thick && w.thin >= w.medium) w.medium = w.thin + 1;
        if (w.medium >= w.thick) w.medium = w.thick - 1;
        break;
    case 2:
        if (w.medium >= w.thick) w.thick = w.medium + 1;
        break;
    default: break;
    }
}

int highlighterTransparencyPosition(int percent) { return 255 - (100 - percent) * 255 / 100; }
int highlighterTransparencyPercent(int position) { return position * 100 / 255; }

namespace {
const char* const kWidthTexts[3] = {"The width of thin lines:", "The width of the medium line:", "The width of thick line:"};
const int kMaximumWidths[5] = {10, 15, 20, 25, 30};
const int kIntervals[7] = {3, 5, 10, 15, 20, 30, 45};

QSlider* slider(QWidget* parent, const QString& name, int minimum, int maximum) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}
} // namespace

CSystemSetupSheet::CSystemSetupSheet(const QString& caption, QWidget* parent, KpConfigUser* user, const KpConfigUser* restore)
    : QDialog(parent), m_user(user), m_restore(restore) {
    setObjectName(QStringLiteral("SystemSetupSheet"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages);

    auto* userPage = new QWidget(pages);
    auto* userLayout = new QVBoxLayout(userPage);
    m_require = new QCheckBox(QStringLiteral("Require password authentication"), userPage);
    m_require->setObjectName(QStringLiteral("RequirePassword"));
    userLayout->addWidget(m_require);
    userLayout->addStretch();
    pages->addTab(userPage, QStringLiteral("User"));

    auto* penPage = new QWidget(pages);
    auto* penLayout = new QVBoxLayout(penPage);
    auto* widthGroup = new QGroupBox(QStringLiteral("Set line width"), penPage);
    auto* widthForm = new QFormLayout(widthGroup);
    m_maximum = new QComboBox(widthGroup);
    m_maximum->setObjectName(QStringLiteral("MaximumWidth"));
    widthForm->addRow(QStringLiteral("Maximum width: "), m_maximum);
    for (int i = 0; i < 3; ++i) {
        m_widths[i] = slider(widthGroup, QStringLiteral("Width%1").arg(i), 1, 10);
        m_widthLabels[i] = new QLabel(widthGroup);
        widthForm->addRow(m_widthLabels[i], m_widths[i]);
        QObject::connect(m_widths[i], &QSlider::valueChanged, this, [this, i] { widthMoved(i); });
    }
    penLayout->addWidget(widthGroup);
    auto* highlighter = new QGroupBox(QStringLiteral("Settings of highlighter pen"), penPage);
    auto* highlighterForm = new QFormLayout(highlighter);
    m_ratio = slider(highlighter, QStringLiteral("HighlighterRatio"), 1, 20);
    m_ratioLabel = new QLabel(highlighter);
    highlighterForm->addRow(m_ratioLabel, m_ratio);
    m_transparency = slider(highlighter, QStringLiteral("HighlighterTransparency"), 0, 255);
    m_transparencyLabel = new QLabel(highlighter);
    highlighterForm->addRow(m_transparencyLabel, m_transparency);
    QObject::connect(m_ratio, &QSlider::valueChanged, this, [this] { updateLabels(); });
    QObject::connect(m_transparency, &QSlider::valueChanged, this, [this] { updateLabels(); });
    penLayout->addWidget(highlighter);
    penLayout->addStretch();
    pages->addTab(penPage, QStringLiteral("Pen"));
    QObject::connect(m_maximum, &QComboBox::activated, this, [this] {
        if (!m_loading) setMaximum(m_maximum->currentData().toInt());
    });

    auto* otherPage = new QWidget(pages);
    auto* otherLayout = new QVBoxLayout(otherPage);
    auto* info = new QGroupBox(QStringLiteral("Page Information"), otherPage);
    auto* infoLayout = new QVBoxLayout(info);
    m_showTime = new QCheckBox(QStringLiteral("Display Time"), info);
    m_showPage = new QCheckBox(QStringLiteral("Display Page"), info);
    infoLayout->addWidget(m_showTime);
    infoLayout->addWidget(m_showPage);
    otherLayout->addWidget(info);
    auto* saving = new QGroupBox(QStringLiteral("Auto-save"), otherPage);
    auto* savingForm = new QFormLayout(saving);
    m_autoSave = new QCheckBox(QStringLiteral("Auto-save"), saving);
    m_interval = new QComboBox(saving);
    m_interval->setObjectName(QStringLiteral("AutoSaveInterval"));
    for (int minutes : kIntervals) m_interval->addItem(QString::number(minutes), minutes);
    savingForm->addRow(m_autoSave);
    savingForm->addRow(QStringLiteral("Auto-save interval (minutes)"), m_interval);
    QObject::connect(m_autoSave, &QCheckBox::toggled, this, [this](bool on) {
        m_interval->setEnabled(on);
        // Switched off: the interval goes back to the user's.
        if (!on && m_user) m_interval->setCurrentIndex(m_interval->findData(m_user->autoSaveTime));
    });
    otherLayout->addWidget(saving);
    otherLayout->addStretch();
    pages->addTab(otherPage, QStringLiteral("Other"));

    auto* buttons = new QDialogButtonBox(this);
    if (m_restore) {
        QPushButton* restoreButton = buttons->addButton(QStringLiteral("Restore default settings"), QDialogButtonBox::ResetRole);
        restoreButton->setObjectName(QStringLiteral("RestoreDefaults"));
        QObject::connect(restoreButton, &QPushButton::clicked, this, [this] { restoreDefaults(); });
    }
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (m_user) loadFrom(*m_user);
}

void CSystemSetupSheet::setMaximum(int maximum) {
    const PenWidths w = widthsForMaximum(maximum);
    m_loading = true;
    for (QSlider* s : m_widths) s->setRange(1, std::max(1, maximum));
    m_widths[0]->setValue(w.thin);
    m_widths[1]->setValue(w.medium);
    m_widths[2]->setValue(w.thick);
    m_loading = false;
    updateLabels();
}

void CSystemSetupSheet::widthMoved(int which) {
    if (m_loading) return;
    PenWidths w{m_maximum->currentData().toInt(), m_widths[0]->value(), m_widths[1]->value(), m_widths[2]->value()};
    keepWidthsOrdered(w, which);
    m_loading = true;
    m_widths[0]->setValue(w.thin);
    m_widths[1]->setValue(w.medium);
    m_widths[2]->setValue(w.thick);
    m_loading = false;
    updateLabels();
}

void CSystemSetupSheet::updateLabels() {
    for (int i = 0; i < 3; ++i)
        m_widthLabels[i]->setText(QString::fromLatin1(kWidthTexts[i]) + QString::number(double(m_widths[i]->value()), 'f', 1));
    m_ratioLabel->setText(QStringLiteral("The width ratio relative to smooth pen:") +
                          QString::number(0.2 * m_ratio->value(), 'f', 1));
    m_transparencyLabel->setText(QStringLiteral("Initial transparency:%1%").arg(highlighterTransparencyPercent(m_transparency->value())));
}

void CSystemSetupSheet::loadFrom(const KpConfigUser& user) {
    m_loading = true;
    const int maximum = int(user.lineWidthRange);
    m_maximum->clear();
    for (int value : kMaximumWidths) m_maximum->addItem(QString::number(double(value), 'f', 1), value);
    m_maximum->setCurrentIndex(m_maximum->findData(maximum)); // none when it is not offered
    for (QSlider* s : m_widths) s->setRange(1, std::max(1, maximum));
    m_widths[0]->setValue(int(user.widthThin));
    m_widths[1]->setValue(int(user.widthMiddle));
    m_widths[2]->setValue(int(user.widthThick));
    m_ratio->setValue(int(user.fluorescentScale * 5.f + 0.001f));
    m_transparency->setValue(highlighterTransparencyPosition(int(user.fluorescentTransparency)));
    m_require->setChecked(user.needValidate);
    m_require->setEnabled(!user.needValidate);
    m_showTime->setChecked(user.showTime);
    m_showPage->setChecked(user.showPageNum);
    m_autoSave->setChecked(user.autoSave);
    m_interval->setCurrentIndex(m_interval->findData(user.autoSaveTime));
    m_interval->setEnabled(user.autoSave);
    m_loading = false;
    updateLabels();
}

void CSystemSetupSheet::saveTo(KpConfigUser& user) const {
    if (m_maximum->currentIndex() >= 0) {
        PenWidths w{m_maximum->currentData().toInt(), m_widths[0]->value(), m_widths[1]->value(), m_widths[2]->value()};
        for (int i = 0; i < 3; ++i) keepWidthsOrdered(w, i);
        user.lineWidthRange = float(w.maximum);
        user.widthThin = float(w.thin);
        user.widthMiddle = float(w.medium);
        user.widthThick = float(w.thick);
        user.fluorescentScale = 0.2f * float(m_ratio->value());
        user.fluorescentTransparency = float(highlighterTransparencyPercent(m_transparency->value()));
    }
    user.needValidate = m_require->isChecked();
    user.showTime = m_showTime->isChecked();
    user.showPageNum = m_showPage->isChecked();
    user.autoSave = m_autoSave->isChecked();
    if (user.autoSave && m_interval->currentIndex() >= 0) user.autoSaveTime = m_interval->currentData().toInt();
    if (!user.Save()) qCWarning(frameWindowLog) << "the setup of user" << user.GetName() << "could not be written";
}

void CSystemSetupSheet::accept() {
    if (m_user) saveTo(*m_user);
    QDialog::accept();
}

void CSystemSetupSheet::restoreDefaults() {
    if (m_restore) loadFrom(*m_restore);
}

} // namespace kp::frame
