/*
 * Builds the two modal dialogs that edit an action setting and runs each one as a local object
 * until it closes. A constructor creates the controls, connects the buttons and fills in the
 * current values; the OK handler writes the input back into the same setting and then accepts or
 * rejects, which is what the Run functions report to their caller. The dialogs keep the setting as
 * a plain pointer, so it must outlive them. Slides are reached through the setting's owner, which
 * may be absent.
 */
#include "canvas/lesson/KpActionDialogs.h"

#include "canvas/lesson/KpActionSetting.h"
#include "canvas/lesson/KpLessonStrings.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpScreenInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcActionDlg, "kp.lesson.dialogs")

namespace kp::lesson {

// The size is settled first, because the position is computed from the dialog's final width and
// height. On a screen that starts at x = 1920 and is 1920 wide, a dialog 400 wide lands at 1920 +
// (1920 - 400) / 2 = 2680. With an empty screen rectangle the dialog is resized but not moved.
void CentreOnPrimaryScreen(QWidget& dialog) {
    dialog.adjustSize();
    const QRect screen = kp::win::currentScreenInfo().primaryScreen();
    if (screen.isEmpty()) return;
    dialog.move(screen.x() + (screen.width() - dialog.width()) / 2, screen.y() + (screen.height() - dialog.height()) / 2);
}

namespace {
// The cast gives null both when there is no application object and when it is one without widget
// support; creating a widget in either state would abort the program.
bool widgetsRun() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Hands the widget back with its own type, so that a control can be created, named and stored in
// one expression.
template <class W>
W* named(W* widget, int id) {
    widget->setObjectName(QStringLiteral("ctl_%1").arg(id));
    return widget;
}

// The role given to a button, not its text, decides whether the box emits accepted or rejected.
// Each dialog connects those two signals itself.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* box = new QDialogButtonBox(dialog);
    named(box->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole), 1);
    named(box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    return box;
}

// The result is null when the setting is null, has no owner, or the owner yields no slides, so
// callers test it before use.
kp::ComPtr<IKpSlides> slidesOf(CKpActionSetting* setting) {
    kp::ComPtr<IKpSlides> slides;
    if (setting && setting->owner()) setting->owner()->get_Slides(slides.put());
    return slides;
}
} // namespace

bool RunActionSetDialog(CKpActionSetting& setting) {
    if (!widgetsRun()) {
        qCWarning(lcActionDlg) << "the action dialog needs a widget application";
        return false;
    }
    // exec() blocks until the dialog closes, so the local object and its pointer to the setting
    // end before the caller goes on.
    CKpActionSetDlg dialog(&setting, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool RunActionSetEffectDialog(CKpActionSetting& setting) {
    if (!widgetsRun()) {
        qCWarning(lcActionDlg) << "the effect dialog needs a widget application";
        return false;
    }
    CKpActionSetEffectDlg dialog(&setting, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kp::lesson

using kp::lesson::named;

// Controls for the three kinds are built into one grid, and those of the other kinds are hidden
// afterwards. The kind is copied here, so onOk saves by the same kind that chose the visible
// controls.
CKpActionSetDlg::CKpActionSetDlg(CKpActionSetting* setting, QWidget* parent)
    : QDialog(parent), m_actionType(setting ? setting->kind() : QString()), m_setting(setting) {
    setObjectName(QStringLiteral("dlg_173"));
    setWindowTitle(QStringLiteral("Set action"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    m_fileLabel = named(new QLabel(QStringLiteral("Please select a file to open:"), this), 210);
    m_file = named(new QLineEdit(this), 208);
    m_open = named(new QPushButton(QStringLiteral("Open..."), this), 209);
    m_include = named(new QCheckBox(QStringLiteral("Save when file is added"), this), 215);
    m_linkLabel = named(new QLabel(QStringLiteral("Please input URL:"), this), 212);
    m_link = named(new QLineEdit(this), 211);
    m_slideLabel = named(new QLabel(QStringLiteral("Please select slide:"), this), 213);
    m_slides = named(new QComboBox(this), 214);
    // An editable box accepts free text, which is why onOk compares the text with the chosen entry
    // before using its index.
    m_slides->setEditable(true);
    m_file->setMinimumWidth(320);
    grid->addWidget(m_fileLabel, 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0);
    grid->addWidget(m_open, 1, 1);
    grid->addWidget(m_include, 2, 0, 1, 2);
    grid->addWidget(m_linkLabel, 3, 0, 1, 2);
    grid->addWidget(m_link, 4, 0, 1, 2);
    grid->addWidget(m_slideLabel, 5, 0, 1, 2);
    grid->addWidget(m_slides, 6, 0, 1, 2);
    QDialogButtonBox* buttons = kp::lesson::okCancel(this);
    grid->addWidget(buttons, 7, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CKpActionSetDlg::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, &CKpActionSetDlg::onOpen);

    if (!m_setting) {
        // A reject() called directly here would be lost, because exec() has not started its loop
        // yet. The zero timer fires once that loop runs and closes the dialog then.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const bool open = m_actionType == CKpActionSetting::kOpen;
    const bool link = m_actionType == CKpActionSetting::kHyperlink;
    const bool slide = m_actionType == CKpActionSetting::kGotoSlide;
    for (QWidget* w : {static_cast<QWidget*>(m_fileLabel), static_cast<QWidget*>(m_file),
                       static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_include)})
        w->setVisible(open);
    m_linkLabel->setVisible(link);
    m_link->setVisible(link);
    m_slideLabel->setVisible(slide);
    m_slides->setVisible(slide);
    if (open) {
        if (!m_setting->m_openFileName.isEmpty()) m_file->setText(m_setting->m_openFileName);
        m_include->setChecked(m_setting->m_includeOpenedFile);
    } else if (link) {
        if (!m_setting->m_hyperlink.isEmpty()) m_link->setText(m_setting->m_hyperlink);
    } else if (slide) {
        fillSlides();
    }
    // This comes after the controls are shown or hidden and filled, since hidden rows take no
    // space and so change the size being centred.
    kp::lesson::CentreOnPrimaryScreen(*this);
}

// Row i stands for slide i, and onOk relies on this when it uses the row index as the slide
// position. Labels count from one, so the slide at i = 2 gets a label ending in 3. A failed slide
// lookup still leaves its row in place, which keeps the two numberings equal.
void CKpActionSetDlg::fillSlides() {
    m_slides->clear();
    kp::ComPtr<IKpSlides> slides = kp::lesson::slidesOf(m_setting);
    if (!slides) return;
    LONG count = 0;
    slides->get_SlideCount(&count);
    const QString word = kp::lesson::LessonString(kp::lesson::kStrSlide, m_setting->language());
    int chosen = 0;
    for (LONG i = 0; i < count; ++i) {
        m_slides->addItem(word + QString::number(i + 1));
        kp::ComPtr<IKpSlide> slide;
        uint64_t id = 0;
        // A NetID of 0 means that no slide is set; testing it first keeps it from matching and
        // spares the lookups. Without a match the first row stays chosen.
        if (m_setting->m_gotoSlideNetId && SUCCEEDED(slides->get_Slide(i, slide.put())) && slide &&
            SUCCEEDED(slide->get_NetID(&id)) && id == m_setting->m_gotoSlideNetId)
            chosen = int(i);
    }
    if (m_slides->count() > 0) m_slides->setCurrentIndex(chosen);
}

void CKpActionSetDlg::onOpen() {
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), QString(),
                                                      nullptr, QFileDialog::ReadOnly);
    // A cancelled file picker returns an empty path, and the setting and the field then keep their
    // values.
    if (path.isEmpty() || !m_setting) return;
    m_setting->m_openFileName = path;
    // The user has just picked this file, so running the action later does not ask for consent as
    // it does for a path loaded from a document.
    m_setting->m_fromLesson = false;
    m_file->setText(path);
}

void CKpActionSetDlg::onOk() {
    if (!m_setting) {
        reject();
        return;
    }
    if (m_actionType == CKpActionSetting::kHyperlink) {
        m_setting->m_hyperlink = m_link->text();
        // Rejecting makes the Run function return false, so ShowSetParamDlg reports S_FALSE just
        // as for Cancel.
        if (m_setting->m_hyperlink.isEmpty()) return reject();
    } else if (m_actionType == CKpActionSetting::kOpen) {
        m_setting->m_openFileName = m_file->text();
        if (m_setting->m_openFileName.isEmpty()) return reject();
        m_setting->m_includeOpenedFile = m_include->isChecked();
        m_setting->m_fromLesson = false;
    } else if (m_actionType == CKpActionSetting::kGotoSlide) {
        // Both forms of the target are cleared before the new one is set. An old position left in
        // place would be turned into a NetID again by ResolveGotoSlideIndex whenever the NetID is
        // 0.
        m_setting->m_gotoSlideNetId = 0;
        m_setting->m_gotoSlideIndex = -1;
        const int index = m_slides->currentIndex();
        // A text typed in place of a choice names no slide.
        const bool chosen = index >= 0 && m_slides->currentText() == m_slides->itemText(index);
        kp::ComPtr<IKpSlides> slides = kp::lesson::slidesOf(m_setting);
        kp::ComPtr<IKpSlide> slide;
        if (chosen && slides && SUCCEEDED(slides->get_Slide(index, slide.put())) && slide)
            slide->get_NetID(&m_setting->m_gotoSlideNetId);
        // A zero here covers the cases of no row, typed text, no slides and a slide that could not
        // be fetched.
        if (m_setting->m_gotoSlideNetId == 0) return reject();
    }
    accept();
}

CKpActionSetEffectDlg::CKpActionSetEffectDlg(CKpActionSetting* setting, QWidget* parent)
    : QDialog(parent), m_actionType(setting ? setting->kind() : QString()), m_setting(setting) {
    setObjectName(QStringLiteral("dlg_177"));
    setWindowTitle(QStringLiteral("Set special effects"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_list = named(new QTreeWidget(this), 216);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnCount(2);
    // The headings are set before the null check below, so a null setting needs a language of its
    // own here.
    const uint16_t language = setting ? setting->language() : kp::lesson::kLanguageEnglish;
    m_list->setHeaderLabels({kp::lesson::LessonString(kp::lesson::kStrNumber, language),
                             kp::lesson::LessonString(kp::lesson::kStrDescription, language)});
    m_list->setMinimumSize(360, 220);
    layout->addWidget(m_list);
    QDialogButtonBox* buttons = kp::lesson::okCancel(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CKpActionSetEffectDlg::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A setting of another kind closes the dialog in the same way as a null one.
    if (!m_setting || m_actionType != CKpActionSetting::kEffect) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Each column gets about a third of the width, and the division rounds down first: 364 / 6 =
    // 60, times 2 gives 120.
    const int half = m_list->viewport()->width() / 6 * 2;
    m_list->setColumnWidth(0, half);
    m_list->setColumnWidth(1, half);
    // The rows are the active slide's effects; a slide lists effects once it
    // has an effect player, and shows an empty list until then.
    kp::ComPtr<IKpSlides> slides = kp::lesson::slidesOf(m_setting);
    kp::ComPtr<IKpSlide> active;
    if (slides && SUCCEEDED(slides->get_ActiveSlide(active.put())) && active && !kp::lesson::SlideHasEffects(active.get()))
        qCInfo(lcActionDlg) << "the active slide has no effect list; the effect dialog lists none";
    kp::lesson::CentreOnPrimaryScreen(*this);
}

// Passing the list as parent appends the row and gives the list ownership. The count is taken
// before that happens, so the first row is numbered 0 and the second 1.
void CKpActionSetEffectDlg::addEffectRow(const QString& name, uint64_t netId) {
    auto* row = new QTreeWidgetItem(m_list, {QString::number(m_list->topLevelItemCount()), name});
    // onOk reads the NetID back from this same column and role, so the two places must change
    // together.
    row->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(netId));
}

// A tree can have a current item that is not selected, so both are checked. The chosen effect
// replaces the former list and is not added to it.
void CKpActionSetEffectDlg::onOk() {
    QTreeWidgetItem* row = m_list->currentItem();
    if (!m_setting || !row || !row->isSelected()) return reject();
    m_setting->m_effectList.clear();
    m_setting->m_effectList << uint64_t(row->data(0, Qt::UserRole).toULongLong());
    accept();
}
