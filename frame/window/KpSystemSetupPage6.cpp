/*
 * Offers the languages, intervals and font sizes of an XML settings file in three lists and
 * carries the picked values to a KpConfigUser and a callback. LoadSettings() reads the file, fills
 * the lists when asked and ends in select(), which weighs the file's values against the user's.
 * OnOK() and RestoreDefaults() both go through write() and announce(), which read the lists
 * themselves rather than a copy. One index ties the lists, the defaults and the user's fields
 * together.
 */
#include "frame/window/KpSystemSetupPage6.h"

#include "frame/KpConfigUser.h"
#include "frame/LanguageManager.h"
#include "platform/xml/KpXml.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

CSystemSetupPage6::CSystemSetupPage6(KpConfigUser* user, QWidget* parent, bool ownButtons)
    : QDialog(parent), m_user(user) {
    setObjectName(QStringLiteral("CSystemSetupPage6"));
    setWindowTitle(QStringLiteral("Handwriting recognition"));
    auto* layout = new QVBoxLayout(this);
    auto* features = new QGroupBox(QStringLiteral("Handwriting recognition features"), this);
    auto* form = new QFormLayout(features);
    const char* const labels[3] = {"Recognizing language:", "Recognizing interval:", "Font size:"};
    const char* const units[3] = {"", "ms", "Pound"};
    for (int i = 0; i < 3; ++i) {
        m_lists[i] = new QComboBox(features);
        m_lists[i]->setObjectName(QStringLiteral("Handwriting%1").arg(i));
        auto* row = new QHBoxLayout;
        row->addWidget(m_lists[i], 1);
        if (*units[i]) row->addWidget(new QLabel(QString::fromLatin1(units[i]), features));
        form->addRow(QString::fromLatin1(labels[i]), row);
    }
    layout->addWidget(features);
    layout->addStretch();
    // The page's own buttons exist in the sheet too, hidden there.
    m_buttons = new QDialogButtonBox(this);
    QPushButton* ok = m_buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    m_buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    QObject::connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    m_buttons->setVisible(ownButtons);
}

QString CSystemSetupPage6::settingsFile() const {
    if (!m_settingsFile.isEmpty()) return m_settingsFile;
    // Derived on each call, so a user set later brings another folder.
    if (m_user && !m_user->configFile().isEmpty())
        return QFileInfo(m_user->configFile()).absolutePath() + QStringLiteral("/ScribletConfig.xml");
    return {};
}

// A failed read with fill ends with empty lists and no selection; without fill the old entries
// stay and are selected by the values the last good read left in the members.
void CSystemSetupPage6::LoadSettings(bool fill) {
    if (fill)
        for (QComboBox* list : m_lists) list->clear();
    const QString path = settingsFile();
    kp::xml::Result result;
    const kp::xml::Document doc = path.isEmpty() ? kp::xml::Document() : kp::xml::Document::fromFile(path, &result);
    const kp::xml::Element settings =
        !path.isEmpty() && result.ok() ? doc.documentElement().firstChildElement(QStringLiteral("Settings")) : kp::xml::Element();
    if (!settings) {
        qCInfo(frameWindowLog) << "no handwriting settings in" << path;
        if (!fill) select(false);
        return;
    }
    // A missing or non-numeric attribute counts as 0.
    auto number = [&](const char* key) { return settings.attributeOr(QString::fromLatin1(key), {}).trimmed().toInt(); };
    auto entries = [&](const char* key) {
        return settings.attributeOr(QString::fromLatin1(key), {}).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };
    // The file's current language counts only when the list names it as an
    // entry closed by ";", compared as a number (so "12052;" is no 2052).
    QStringList closed = settings.attributeOr(QStringLiteral("RecogLangList"), {}).split(QLatin1Char(';'));
    // "1033;2052" closes 1033 alone, "1033;2052;" closes both. Splitting an empty text still gives
    // one part, so there is one to remove in that case too.
    closed.removeLast(); // the text after the last ";" is no closed entry
    m_currentLanguage = number("CurRecogLang");
    m_defaults[0] = number("DefaultRecogLang");
    // Without the ok test a broken entry, which toInt() turns into 0, would match a missing
    // CurRecogLang.
    const bool listed = std::any_of(closed.cbegin(), closed.cend(), [&](const QString& entry) {
        bool ok = false;
        return entry.trimmed().toInt(&ok) == m_currentLanguage && ok;
    });
    if (!listed || !fill) m_currentLanguage = m_defaults[0];
    m_defaults[1] = number("DefaultRecogTime");
    m_defaults[2] = number("DefaultRecogFontSize");
    if (fill) {
        for (const QString& entry : entries("RecogLangList")) {
            bool ok = false;
            const int id = entry.trimmed().toInt(&ok);
            // The range test comes before the cast to 16 bits, which would otherwise wrap 65537 to
            // 1; an id without a name is left out of the list.
            const QString name = ok && id > 0 && id <= 0xFFFF ? CLanguageMangerEx::languageName(uint16_t(id)) : QString();
            if (!name.isEmpty()) m_lists[0]->addItem(name, id);
        }
        for (const QString& entry : entries("RecogLangTimes")) {
            bool ok = false;
            const int ms = entry.trimmed().toInt(&ok);
            if (ok) m_lists[1]->addItem(entry.trimmed(), ms);
        }
        for (const QString& entry : entries("RecogLangFontSize")) {
            bool ok = false;
            const int size = entry.trimmed().toInt(&ok);
            if (!ok) continue;
            if (size == -1) m_lists[2]->addItem(QStringLiteral("Auto"), -1);
            else m_lists[2]->addItem(entry.trimmed(), size);
        }
    }
    select(fill);
}

// The file's value comes first: its last matching entry, else the first entry, else -1 for an
// empty list. The user's value then replaces it if it is set (not 0) and offered: with intervals
// 300, 500 and 800 and a base of 300, a user's 800 gives index 2, while a user's 700 leaves index
// 0.
void CSystemSetupPage6::select(bool userChoices) {
    const int base[3] = {m_currentLanguage, m_defaults[1], m_defaults[2]};
    const int chosen[3] = {m_user ? m_user->disLanguage : 0, m_user ? m_user->disTime : 0, m_user ? m_user->disFontSize : 0};
    for (int i = 0; i < 3; ++i) {
        QComboBox* list = m_lists[i];
        int index = -1;
        for (int k = 0; k < list->count(); ++k)
            if (list->itemData(k).toInt() == base[i]) index = k; // the last equal entry
        if (index < 0) index = list->count() > 0 ? 0 : -1;
        // A user's value equal to the base is skipped, since findData() returns the first match
        // and would undo the choice of the last one.
        if (userChoices && chosen[i] != 0 && chosen[i] != base[i])
            if (const int mine = list->findData(chosen[i]); mine >= 0) index = mine;
        list->setCurrentIndex(index);
    }
}

void CSystemSetupPage6::announce() const {
    if (!announceTextInfo) return;
    for (int i = 0; i < 3; ++i)
        if (m_lists[i]->currentIndex() >= 0) announceTextInfo(i, m_lists[i]->currentData().toInt());
}

void CSystemSetupPage6::write() {
    // A list without a choice (no settings file) writes nothing.
    if (!m_user) return;
    int* const values[3] = {&m_user->disLanguage, &m_user->disTime, &m_user->disFontSize};
    // Pairs each field with the member function that saves it; both arrays follow the index of
    // m_lists.
    bool (KpConfigUser::*const writers[3])() const = {&KpConfigUser::SaveDisLanguage, &KpConfigUser::SaveDisTime,
                                                      &KpConfigUser::SaveDisFontSize};
    bool written = true;
    for (int i = 0; i < 3; ++i) {
        if (m_lists[i]->currentIndex() < 0) continue;
        *values[i] = m_lists[i]->currentData().toInt();
        // The &= does not short-circuit, so one failed save does not keep the others from running.
        written &= (m_user->*writers[i])();
    }
    if (!written) qCWarning(frameWindowLog) << "the handwriting settings of" << m_user->GetName() << "could not be written";
}

void CSystemSetupPage6::OnOK() {
    write();
    announce();
}

void CSystemSetupPage6::RestoreDefaults() {
    // The selection ignores the user's own values, and write() then replaces those with it.
    LoadSettings(false);
    announce();
    write();
}

int CSystemSetupPage6::exec() {
    LoadSettings(true);
    return QDialog::exec();
}

void CSystemSetupPage6::accept() {
    // Slots connected directly to accepted() run before the user's values are written; exec()
    // returns only after OnOK() has finished.
    QDialog::accept();
    OnOK();
}

} // namespace kp::frame
