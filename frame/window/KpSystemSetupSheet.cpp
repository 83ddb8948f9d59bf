/*
 * Builds a tabbed dialog over one KpConfigUser and keeps the edits in its controls until Ok. A tab
 * is loaded when it is first shown and noted in m_shown; saving and restoring then touch only the
 * noted pages, so values the user never saw are not rewritten. m_loading is raised while code
 * moves the controls, which keeps the slider handlers from correcting half-set values. The
 * handwriting tab is a dialog of its own that reads and writes its settings itself, and the sheet
 * only tells it when.
 */
#include "frame/window/KpSystemSetupSheet.h"
#include "frame/window/KpSystemSetupPage6.h"

#include "frame/KpConfigUser.h"
#include "frame/users/KpUserInfoView.h"
#include "frame/LanguageManager.h"
#include "platform/xml/KpXml.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

// The fields run maximum, thin, medium, thick, and the divisions round down: a maximum of 20 gives
// 6, 10 and 18, a maximum of 25 gives 8, 12 and 22.
PenWidths widthsForMaximum(int maximum) { return {maximum, maximum / 3, maximum / 2, maximum * 9 / 10}; }

// The width that was moved (0 thin, 1 medium, 2 thick) gives way and its neighbours stay. With 6,
// 10 and 18, a thin line moved to 12 comes back to 9, a medium one moved to 4 goes to 7 and one
// moved to 20 goes to 17, and a thick one moved to 8 goes to 11.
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

// Counting down from 255 rounds the position up, which makes highlighterTransparencyPercent() give
// the same percent back: 50 becomes 255 - 127 = 128, and 128 * 100 / 255 is 50 again. A plain 50 *
// 255 / 100 would be 127 and come back as 49.
int highlighterTransparencyPosition(int percent) { return 255 - (100 - percent) * 255 / 100; }
// Rounds down, so neighbouring positions share a percent: 128, 129 and 130 all give 50. A slider
// saved at 130 therefore stands at 128 when it is loaded again.
int highlighterTransparencyPercent(int position) { return position * 100 / 255; }

namespace {
// The pages, whatever their tab (the Shortcuts page may be left out).
const char* const kPageProperty = "kpSetupPage";
// Stored as a property of each tab's widget, because a tab's index shifts when the Shortcuts page
// is left out. A widget without the property would read as 0, the user page, so a new tab has to
// set it.
enum { kUserPage, kShortcutsPage, kPenPage, kHandwritingPage, kOtherPage };
// Indexed like m_widths: thin, medium, thick.
const char* const kWidthTexts[3] = {"The width of thin lines:", "The width of the medium line:", "The width of thick line:"};
const int kMaximumWidths[5] = {10, 15, 20, 25, 30};
// In minutes; a stored interval that is not among these leaves the list without a selection.
const int kIntervals[7] = {3, 5, 10, 15, 20, 30, 45};

const char* const kImageFilter =
    "Image Files(*.bmp *.cur *.dib *.emf *.ico *.wmf *.gif *.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff *.image);;"
    "Bitmap Files(*.bmp *.dib);;Icon/Cursor Files(*.ico *.cur);;Metafiles(*.wmf *.emf)";

// The change-password dialog: the current password, the new one and its
// confirmation, all masked; OK only while the new one and the confirmation agree.
std::optional<std::pair<QString, QString>> askPasswordChangeDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Change password"));
    auto* form = new QFormLayout(&dialog);
    QLineEdit* fields[3];
    const char* const labels[3] = {"Current password:", "Password:", "Confirm Password:"};
    for (int i = 0; i < 3; ++i) {
        fields[i] = new QLineEdit(&dialog);
        fields[i]->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromLatin1(labels[i]), fields[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    // Runs on each edit of either field. Both start empty and so agree, which is why OK is enabled
    // from the beginning and an empty new password can be returned.
    auto agree = [&] { buttons->button(QDialogButtonBox::Ok)->setEnabled(fields[1]->text() == fields[2]->text()); };
    QObject::connect(fields[1], &QLineEdit::textChanged, &dialog, agree);
    QObject::connect(fields[2], &QLineEdit::textChanged, &dialog, agree);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel gives no value at all, which the caller can tell apart from a pair of empty texts.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(fields[0]->text(), fields[1]->text());
}

// A new slider stands at 0, so a range starting at 1 moves it at once; that happens here, before
// the caller connects valueChanged.
QSlider* slider(QWidget* parent, const QString& name, int minimum, int maximum) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    return s;
}
} // namespace

CSystemSetupSheet::CSystemSetupSheet(const QString& caption, QWidget* parent, KpConfigUser* user, const KpConfigUser* restore,
                                     bool withShortcuts)
    : QDialog(parent), m_user(user), m_restore(restore) {
    // Copied once: a later change of the user's folder does not reach the sheet.
    if (m_user) portraitFolder = m_user->portraitFolder;
    // The questions and messages go through callable members, and the methods that use them test
    // for an empty one first. The lambdas capture this, so they read portraitFolder and the window
    // title at the time of the call.
    askPasswordChange = [this] { return askPasswordChangeDialog(this); };
    chooseAvatarFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), portraitFolder, QString::fromLatin1(kImageFilter));
    };
    chooseResourceFile = [this] { return QFileDialog::getOpenFileName(this); };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    setObjectName(QStringLiteral("SystemSetupSheet"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    m_pages = pages;
    layout->addWidget(pages);

    auto* userPage = new QWidget(pages);
    auto* userLayout = new QVBoxLayout(userPage);
    auto* userButtons = new QHBoxLayout;
    m_changePassword = new QPushButton(QStringLiteral("Change Password"), userPage);
    m_changePassword->setObjectName(QStringLiteral("ChangePassword"));
    // The avatar stands above the button's text.
    m_changeAvatar = new QToolButton(userPage);
    m_changeAvatar->setText(QStringLiteral("Change Avatar"));
    m_changeAvatar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_changeAvatar->setObjectName(QStringLiteral("ChangeAvatar"));
    m_changeAvatar->setIconSize(QSize(86, 86));
    userButtons->addWidget(m_changeAvatar);
    userButtons->addWidget(m_changePassword);
    userLayout->addLayout(userButtons);
    QObject::connect(m_changePassword, &QPushButton::clicked, this, [this] { changePassword(); });
    QObject::connect(m_changeAvatar, &QToolButton::clicked, this, [this] { changeAvatar(); });
    m_require = new QCheckBox(QStringLiteral("Require password authentication"), userPage);
    m_require->setObjectName(QStringLiteral("RequirePassword"));
    userLayout->addWidget(m_require);
    userLayout->addStretch();
    pages->addTab(userPage, QStringLiteral("User"));
    userPage->setProperty(kPageProperty, kUserPage);

    if (withShortcuts) {
        auto* shortcutsPage = new QWidget(pages);
        auto* shortcutsLayout = new QVBoxLayout(shortcutsPage);
        shortcutsLayout->addWidget(new QLabel(QStringLiteral("Customize the resource path"), shortcutsPage));
        m_resources = new QListWidget(shortcutsPage);
        m_resources->setObjectName(QStringLiteral("ExternalResources"));
        shortcutsLayout->addWidget(m_resources);
        auto* listButtons = new QHBoxLayout;
        auto* add = new QPushButton(QStringLiteral("Add..."), shortcutsPage);
        add->setObjectName(QStringLiteral("AddResource"));
        auto* remove = new QPushButton(QStringLiteral("Remove"), shortcutsPage);
        remove->setObjectName(QStringLiteral("RemoveResource"));
        listButtons->addWidget(add);
        listButtons->addWidget(remove);
        listButtons->addStretch();
        shortcutsLayout->addLayout(listButtons);
        QObject::connect(add, &QPushButton::clicked, this, [this] { addResource(); });
        // Deleting a QListWidgetItem also takes it out of its list, and without a current item
        // this deletes null, which does nothing.
        QObject::connect(remove, &QPushButton::clicked, this, [this] { delete m_resources->currentItem(); });
        pages->addTab(shortcutsPage, QStringLiteral("Shortcuts"));
        shortcutsPage->setProperty(kPageProperty, kShortcutsPage);
    }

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
        // The index is captured by value, since the handler outlives the loop.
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
    penPage->setProperty(kPageProperty, kPenPage);
    // activated() comes only from the user's own pick, so filling the list or setting its index in
    // loadPage() does not reset the three widths to the proportions of the maximum.
    QObject::connect(m_maximum, &QComboBox::activated, this, [this] {
        if (!m_loading) setMaximum(m_maximum->currentData().toInt());
    });

    m_handwriting = new CSystemSetupPage6(m_user, pages);
    // A QDialog is a window by its flags; as a plain widget it lies inside the tab.
    m_handwriting->setWindowFlags(Qt::Widget);
    pages->addTab(m_handwriting, QStringLiteral("Handwriting recognition"));
    m_handwriting->setProperty(kPageProperty, kHandwritingPage);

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
    // setChecked() in loadPage() fires this too, so the interval can be replaced here in the
    // middle of a load.
    QObject::connect(m_autoSave, &QCheckBox::toggled, this, [this](bool on) {
        m_interval->setEnabled(on);
        // Switched off: the interval goes back to the user's.
        if (!on && m_user) m_interval->setCurrentIndex(m_interval->findData(m_user->autoSaveTime));
    });
    otherLayout->addWidget(saving);
    otherLayout->addStretch();
    pages->addTab(otherPage, QStringLiteral("Other"));
    otherPage->setProperty(kPageProperty, kOtherPage);

    auto* buttons = new QDialogButtonBox(this);
    // Without a user to restore from, the sheet has no such button. ResetRole emits neither
    // accepted nor rejected, so the sheet stays open after a click.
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
    // A page reads the user's values when it is first shown; the first one at once.
    QObject::connect(pages, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });
    // The first tab became current when it was added, before the connection above existed, so no
    // signal will load it. Connecting only now also means that no page is looked up before its
    // property is set.
    pageShown(pages->currentIndex());
}

// A tab index out of range, such as the -1 of an empty tab widget, gives -1.
int CSystemSetupSheet::pageOf(int tab) const {
    QWidget* page = m_pages->widget(tab);
    return page ? page->property(kPageProperty).toInt() : -1;
}

// Changing the tab loads the page through currentChanged. Asking for a page that was left out
// changes nothing.
void CSystemSetupSheet::showPage(int page) {
    for (int tab = 0; tab < m_pages->count(); ++tab)
        if (pageOf(tab) == page) m_pages->setCurrentIndex(tab);
}

void CSystemSetupSheet::pageShown(int tab) {
    const int page = pageOf(tab);
    // Loading once only is what keeps edits alive when the user leaves a tab and returns to it.
    if (page < 0 || m_shown.contains(page)) return;
    m_shown.insert(page);
    // The handwriting page can offer its file's entries without a user; the other pages stay blank
    // without one, yet still count as shown.
    if (page == kHandwritingPage) m_handwriting->LoadSettings(true);
    else if (m_user) loadPage(page, *m_user);
}

QComboBox* CSystemSetupSheet::handwritingList(int which) const { return m_handwriting->list(which); }

// Fills the lists without marking the page as shown: accept() does not write it until its tab has
// been opened, and that first opening reads the same file again.
void CSystemSetupSheet::loadHandwriting(const QString& settingsFile) {
    m_handwriting->setSettingsFile(settingsFile);
    m_handwriting->LoadSettings(true);
}

void CSystemSetupSheet::setMaximum(int maximum) {
    const PenWidths w = widthsForMaximum(maximum);
    // Unguarded, each setValue() would run the ordering against widths not yet replaced: going
    // from 3, 5, 9 to 10, 15, 27, the new thin 10 would be cut to 4 because the medium line still
    // stood at 5.
    m_loading = true;
    // The range goes first, because a slider clamps its value: 27 set under an old maximum of 10
    // would end as 10.
    for (QSlider* s : m_widths) s->setRange(1, std::max(1, maximum));
    m_widths[0]->setValue(w.thin);
    m_widths[1]->setValue(w.medium);
    m_widths[2]->setValue(w.thick);
    m_loading = false;
    updateLabels();
}

void CSystemSetupSheet::widthMoved(int which) {
    // The corrections below change the sliders and fire this handler again; the flag ends that
    // recursion.
    if (m_loading) return;
    // The maximum is carried along only to complete the struct, as the ordering does not look at
    // it. Without a selected maximum it is 0.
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
    // The ratio slider counts in fifths, so position 7 reads 1.4 and its range of 1 to 20 covers
    // 0.2 to 4.0. The transparency is shown as the percent that saveTo() stores, not as the
    // slider's 0 to 255.
    for (int i = 0; i < 3; ++i)
        m_widthLabels[i]->setText(QString::fromLatin1(kWidthTexts[i]) + QString::number(double(m_widths[i]->value()), 'f', 1));
    m_ratioLabel->setText(QStringLiteral("The width ratio relative to smooth pen:") +
                          QString::number(0.2 * m_ratio->value(), 'f', 1));
    m_transparencyLabel->setText(QStringLiteral("Initial transparency:%1%").arg(highlighterTransparencyPercent(m_transparency->value())));
}

// Only the controls take the given user's values; m_user changes in saveTo(), so Cancel still
// drops them. The handwriting page is not in the list because its defaults come from its own file.
void CSystemSetupSheet::loadFrom(const KpConfigUser& user) {
    for (int page : {kUserPage, kShortcutsPage, kPenPage, kOtherPage})
        if (m_shown.contains(page)) loadPage(page, user);
}

void CSystemSetupSheet::loadPage(int page, const KpConfigUser& user) {
    // Stays raised for the whole switch, so loaded widths appear as they are stored, even if they
    // are out of order.
    m_loading = true;
    switch (page) {
    case kUserPage:
        m_require->setChecked(user.needValidate);
        // A user who already needs a password finds the box ticked and locked; one who does not
        // can tick it.
        m_require->setEnabled(!user.needValidate);
        m_avatarPath = user.iconFile;
        showAvatar();
        break;
    case kShortcutsPage:
        if (!m_resources) break;
        m_resources->clear();
        for (const QString& path : user.externalResource) {
            // Constructing the item with the list as its parent appends it and hands it over to
            // the list. The editable flag lets the user correct a path in place.
            auto* entry = new QListWidgetItem(path, m_resources);
            entry->setFlags(entry->flags() | Qt::ItemIsEditable);
        }
        break;
    case kPenPage: {
        const int maximum = int(user.lineWidthRange);
        m_maximum->clear();
        // The text shows one decimal, as in "10.0", while the data stays a whole number that
        // findData() can match.
        for (int value : kMaximumWidths) m_maximum->addItem(QString::number(double(value), 'f', 1), value);
        m_maximum->setCurrentIndex(m_maximum->findData(maximum)); // none when it is not offered
        // Set before the values for the same clamping reason as in setMaximum(); the lower bound
        // of 1 for the upper end keeps the range valid for a stored maximum of 0.
        for (QSlider* s : m_widths) s->setRange(1, std::max(1, maximum));
        m_widths[0]->setValue(int(user.widthThin));
        m_widths[1]->setValue(int(user.widthMiddle));
        m_widths[2]->setValue(int(user.widthThick));
        // Turns the ratio back into fifths. The small addend keeps float error from costing a
        // step: a product of 6.9999 would be cut to 6, but 7.0009 is cut to 7.
        m_ratio->setValue(int(user.fluorescentScale * 5.f + 0.001f));
        m_transparency->setValue(highlighterTransparencyPosition(int(user.fluorescentTransparency)));
        break;
    }
    case kOtherPage:
        m_showTime->setChecked(user.showTime);
        m_showPage->setChecked(user.showPageNum);
        m_autoSave->setChecked(user.autoSave);
        // Has to follow setChecked(), whose handler may have just put back the interval of m_user;
        // when the defaults of another user are loaded, this line brings in theirs.
        m_interval->setCurrentIndex(m_interval->findData(user.autoSaveTime));
        m_interval->setEnabled(user.autoSave);
        break;
    default: break;
    }
    m_loading = false;
    updateLabels();
}

// Save() runs once at the end, even if no page wrote anything. The pen block needs a selected
// maximum: when the stored one is not offered, the widths and the highlighter's values are both
// left as they were.
void CSystemSetupSheet::saveTo(KpConfigUser& user) const {
    // Only the pages shown write their values.
    if (m_shown.contains(kPenPage) && m_maximum->currentIndex() >= 0) {
        PenWidths w{m_maximum->currentData().toInt(), m_widths[0]->value(), m_widths[1]->value(), m_widths[2]->value()};
        // Widths loaded from the user have not been through the ordering, since m_loading silences
        // widthMoved(). Stored widths of 12, 10 and 18 are written as 9, 10 and 18.
        for (int i = 0; i < 3; ++i) keepWidthsOrdered(w, i);
        user.lineWidthRange = float(w.maximum);
        user.widthThin = float(w.thin);
        user.widthMiddle = float(w.medium);
        user.widthThick = float(w.thick);
        user.fluorescentScale = 0.2f * float(m_ratio->value());
        user.fluorescentTransparency = float(highlighterTransparencyPercent(m_transparency->value()));
    }
    if (m_shown.contains(kUserPage)) {
        user.needValidate = m_require->isChecked();
        // Engaged only after a successful changePassword(); otherwise the stored hash is not
        // touched.
        if (m_newPasswordHash) user.setPasswordHash(*m_newPasswordHash);
        // An empty path means that no avatar is known and keeps the user's field as it is.
        if (!m_avatarPath.isEmpty()) user.iconFile = m_avatarPath;
    }
    if (m_resources && m_shown.contains(kShortcutsPage)) {
        QStringList paths;
        for (int i = 0; i < m_resources->count(); ++i) {
            const QString path = m_resources->item(i)->text().trimmed();
            // Rows can be edited by hand, so each path is normalised again here and blank rows are
            // dropped. Separators are turned first because cleanPath() works on forward slashes:
            // on Windows, "C:\res\..\pics" becomes "C:/pics".
            if (!path.isEmpty()) paths << QDir::cleanPath(QDir::fromNativeSeparators(path));
        }
        user.externalResource = paths;
    }
    if (m_shown.contains(kOtherPage)) {
        user.showTime = m_showTime->isChecked();
        user.showPageNum = m_showPage->isChecked();
        user.autoSave = m_autoSave->isChecked();
        // Auto-save off keeps the interval the user had.
        if (user.autoSave && m_interval->currentIndex() >= 0) user.autoSaveTime = m_interval->currentData().toInt();
    }
    // A failed write is only logged: the user object already holds the new values and the sheet
    // still closes.
    if (!user.Save()) qCWarning(frameWindowLog) << "the setup of user" << user.GetName() << "could not be written";
}

// Saving comes before QDialog::accept(), so slots on accepted() already find the new values in
// m_user.
void CSystemSetupSheet::accept() {
    if (m_user) saveTo(*m_user);
    if (m_shown.contains(kHandwritingPage)) {
        // Handed over at the last moment, so a callback set on the sheet after construction is the
        // one used. OnOK() is called instead of the page's accept(), which would also close the
        // page as a dialog.
        m_handwriting->announceTextInfo = announceTextInfo;
        m_handwriting->OnOK();
    }
    QDialog::accept();
}

void CSystemSetupSheet::restoreDefaults() {
    // The user's own password stays: restoring settings never takes another
    // user's password. Pages never shown are left alone.
    if (m_restore) loadFrom(*m_restore);
    // The handwriting page goes back to the tool's defaults at once: announced and written.
    if (m_shown.contains(kHandwritingPage)) {
        m_handwriting->announceTextInfo = announceTextInfo;
        m_handwriting->RestoreDefaults();
    }
}

void CSystemSetupSheet::changePassword() {
    if (!m_user || !askPasswordChange) return;
    const std::optional<std::pair<QString, QString>> typed = askPasswordChange();
    if (!typed) return;
    // A second change in the same session is checked against the password just chosen, not the one
    // still stored in the user.
    const QString& current = m_newPasswordHash ? *m_newPasswordHash : m_user->passwordHash();
    if (!verifyPassword(current, typed->first)) {
        qCInfo(frameWindowLog) << "user" << m_user->GetName() << ": wrong current password, password kept";
        if (showMessage) showMessage(QStringLiteral("Password error!"));
        return;
    }
    const QString hash = hashPassword(typed->second);
    // An empty hash for a non-empty password counts as a failure and keeps the old password; for
    // an empty password it is accepted.
    if (!typed->second.isEmpty() && hash.isEmpty()) {
        if (showMessage) showMessage(QStringLiteral("Password error!"));
        return;
    }
    // Held in the sheet until saveTo(), so Cancel leaves the user's password as it was.
    m_newPasswordHash = hash;
}

void CSystemSetupSheet::changeAvatar() {
    // The order matters: the password check has to succeed before the file dialog opens.
    if (!m_user || !m_user->CheckPassword(passwordPrompt) || !chooseAvatarFile) return;
    const QString chosen = chooseAvatarFile();
    if (chosen.isEmpty()) return;
    QString why;
    // Returns the path to use from now on, or an empty one with the reason in why; in that case
    // the previous avatar stays.
    const QString path = adoptAvatar(chosen, portraitFolder, &why);
    if (path.isEmpty()) {
        if (showMessage) showMessage(QStringLiteral("The picture cannot be used: %1.").arg(why));
        return;
    }
    m_avatarPath = path;
    showAvatar();
}

void CSystemSetupSheet::showAvatar() {
    const QPixmap picture(m_avatarPath);
    // The picture is fitted into the button's 86 by 86 icon without distortion, so one of 172 by
    // 86 becomes 86 by 43. A missing or unreadable file gives an empty icon and leaves the text
    // alone on the button.
    m_changeAvatar->setIcon(picture.isNull() ? QIcon() : QIcon(picture.scaled(86, 86, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CSystemSetupSheet::addResource() {
    if (!m_resources || !chooseResourceFile) return;
    const QString path = chooseResourceFile();
    if (path.isEmpty()) return;
    auto* entry = new QListWidgetItem(QDir::cleanPath(QDir::fromNativeSeparators(path)), m_resources);
    entry->setFlags(entry->flags() | Qt::ItemIsEditable);
    // Makes the new row current, so Remove acts on it right away.
    m_resources->setCurrentItem(entry);
}

} // namespace kp::frame
