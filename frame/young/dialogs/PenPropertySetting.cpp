/*
 * Runs the pen settings dialog, either for one given pen or for the user's whole pen tube, listed
 * in a movie panel beside the property pages. The first show builds the tabs and pages, loads the
 * list or the pen, then places everything for the mode. The panel reports a selection as a text
 * command, which opens the page of that pen's kind; changes go back to the panel as function
 * calls. Pages keep raw pens, so they must let go before the tube removes or replaces any.
 * Cancelling in list mode restores a backup taken at load.
 */
#include "frame/young/dialogs/PenPropertySetting.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/young/dialogs/PenKinds.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"

#include <QGroupBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPenSetting, "kp.young.pensetting")

namespace kp::young {

using kp::frame::KpPen;
using kp::frame::KpPenTube;

namespace {

// The dialog's parts in pixels (the template's 419 x 261 units).
constexpr QRect kListGroup(8, 8, 200, 388);
constexpr QRect kAttributesGroup(216, 8, 456, 388);
constexpr QRect kListPanel(18, 30, 180, 250);
constexpr QRect kOk(500, 406, 84, 28);
constexpr QRect kCancel(588, 406, 84, 28);
constexpr QSize kWindow(680, 444);
// Runs parallel to kButtonTexts and m_buttons: the same index must mean the same button in all
// three, since build() wires the slots by index and button() looks up by id.
constexpr int kButtonIds[5] = {14756, 14757, 14758, 14759, 14760};
const char16_t* const kButtonTexts[5] = {u"Add", u"Delete", u"Up", u"Down", u"Restore"};

// One record shared by all dialogs of the process, filled by the first LayoutForMode and kept
// until ForgetLayout.
CPenPropertySetting::LayoutMemory& memory() {
    static CPenPropertySetting::LayoutMemory m;
    return m;
}

// The button text of a command string ("prompt\ntext\ntooltip"), or the fallback.
QString commandText(int32_t id, const QString& fallback) {
    // For "Adds a pen\nAdd\nAdd pen" the result is "Add". A string without a line break, or with a
    // blank second part, gives the fallback.
    const QStringList parts = kp::frame::GetCommandNameTable().commandString(id).split(u'\n');
    return parts.size() > 1 && !parts[1].trimmed().isEmpty() ? parts[1].trimmed() : fallback;
}

// The current pen of the main frame's lesson.
bool mainFramePen(kp::ComPtr<IKpRenderProperty>* property, uint32_t* moduleId) {
    // Walks from frame to application, lesson and modules; a gap anywhere returns false, and the
    // outputs then mean nothing.
    CKpMainFrame* frame = kp::frame::state().mainFrame;
    IKpApplication* app = frame ? frame->application() : nullptr;
    kp::ComPtr<IKpPresentation> lesson;
    if (!app || FAILED(app->get_Presentation(lesson.put())) || !lesson) return false;
    kp::ComPtr<IKpModules> modules;
    if (FAILED(lesson->get_Modules(modules.put())) || !modules) return false;
    if (FAILED(modules->GetPenRenderProperty(-1, property->put())) || !*property) return false;
    // A failed module lookup does not fail the call: the id becomes 0 and the property is still
    // delivered.
    ULONG module = 0, branch = 0;
    *moduleId = SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)) ? uint32_t(module) : 0;
    return true;
}

} // namespace

const CPenPropertySetting::LayoutMemory& CPenPropertySetting::layoutMemory() {
    return memory();
}

// The next LayoutForMode records afresh from the live geometry of the dialog that runs it.
void CPenPropertySetting::ForgetLayout() {
    memory() = LayoutMemory{};
}

CPenPropertySetting::CPenPropertySetting(QWidget* parent) : QDialog(parent) {
    build();
}

// Single-pen mode. The pen is kept as a raw pointer and edited in place, so it must outlive its
// use here. Its type decides which page is built; a null pen gets kind 1, the smooth pen page.
CPenPropertySetting::CPenPropertySetting(KpPen* pen, QWidget* parent) : QDialog(parent), m_mode(0), m_pen(pen) {
    m_kinds = pen ? PenKindFromTypeName(pen->GetType()) : 1;
    build();
}

CPenPropertySetting::~CPenPropertySetting() {
    // The pages are members: they leave the tab strip before it goes.
    for (CPenProperty* p : {static_cast<CPenProperty*>(&m_smooth), static_cast<CPenProperty*>(&m_brush),
                            static_cast<CPenProperty*>(&m_texture), static_cast<CPenProperty*>(&m_highlighter),
                            static_cast<CPenProperty*>(&m_laser)})
        p->setParent(nullptr);
}

// Creates only what both modes share. Tabs, pages and the list panel wait for OnInitDialog, so
// m_tabs is null until the dialog is first shown.
void CPenPropertySetting::build() {
    currentPenSource = mainFramePen;
    setWindowTitle(QStringLiteral("Pen Attributes"));
    setMinimumSize(100, 100);
    m_listGroup = new QGroupBox(QStringLiteral("Pen List"), this);
    m_listGroup->setGeometry(kListGroup);
    m_listHost = new QWidget(m_listGroup);
    // kListPanel is in dialog coordinates while the host is a child of the group, so the group's
    // corner is subtracted: (18, 30) becomes (10, 22).
    m_listHost->setGeometry(kListPanel.translated(-kListGroup.topLeft()));
    auto* hostLayout = new QVBoxLayout(m_listHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(kButtonTexts[i]), m_listGroup);
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter on a
        // focused list button would press it instead of Ok.
        b->setAutoDefault(false);
        const int row = i / 2, col = i % 2;
        // The first four buttons fill two rows of two, at x 10 and 102 and y 290 and 322. Restore
        // takes a third row at y 354, 180 wide, which matches two 88-wide buttons and the 4-pixel
        // gap.
        b->setGeometry(i == 4 ? QRect(10, 290 + 2 * 32, 180, 28) : QRect(10 + col * 92, 290 + row * 32, 88, 28));
        m_buttons[i] = b;
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &CPenPropertySetting::OnAddPen);
    connect(m_buttons[1], &QPushButton::clicked, this, &CPenPropertySetting::OnDeletePen);
    connect(m_buttons[2], &QPushButton::clicked, this, &CPenPropertySetting::OnMovePenUp);
    connect(m_buttons[3], &QPushButton::clicked, this, &CPenPropertySetting::OnMovePenDown);
    connect(m_buttons[4], &QPushButton::clicked, this, &CPenPropertySetting::OnRestorePens);
    m_attributesGroup = new QGroupBox(QStringLiteral("Pen attributes"), this);
    m_attributesGroup->setGeometry(kAttributesGroup);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setGeometry(kOk);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(kCancel);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Goes through OnCancel instead of QDialog::reject, so that the tube is restored before the
    // dialog closes.
    connect(m_cancel, &QPushButton::clicked, this, &CPenPropertySetting::OnCancel);
    resize(kWindow);
}

// Ids 1 and 2 are Ok and Cancel, the kButtonIds values are the list buttons, and an unknown id
// gives null.
QPushButton* CPenPropertySetting::button(int id) const {
    if (id == 1) return m_ok;
    if (id == 2) return m_cancel;
    for (int i = 0; i < 5; ++i)
        if (kButtonIds[i] == id) return m_buttons[i];
    return nullptr;
}

void CPenPropertySetting::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

// Runs once, however often the dialog is shown. Pages must exist before a pen can be matched to
// one, and LayoutForMode comes last because it places m_tabs. Without a builder or a current user
// m_tube stays null, and the list operations do nothing.
bool CPenPropertySetting::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    CUIBuilder* builder = kp::frame::state().builder;
    kp::frame::KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    m_tube = user ? &user->penTube : nullptr;
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("1234"));
    m_tabs->setDocumentMode(false);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPenPropertySetting::OnTabChanged);
    // While the host is hidden penListShown() is false, so page changes during setup send no pen
    // updates to the panel.
    m_listHost->hide();
    AddPages(m_kinds);
    if (m_mode == 1) LoadPenList();
    else ShowPenInPage(m_pen);
    LayoutForMode(m_mode);
    return true;
}

// Expects exactly one kind bit; a combined mask such as 3 gives null. The pages are members, so
// each exists even if its kind has no tab.
CPenProperty* CPenPropertySetting::page(uint32_t kindBit) const {
    switch (kindBit) {
    case 1: return const_cast<CSmoothPenProperty*>(&m_smooth);
    case 2: return const_cast<CBrushPenProperty*>(&m_brush);
    case 4: return const_cast<CFluorescentPenProperty*>(&m_highlighter);
    case 8: return const_cast<CLaserPenProperty*>(&m_laser);
    case 16: return const_cast<CTexturePenProperty*>(&m_texture);
    default: return nullptr;
    }
}

CPenProperty* CPenPropertySetting::currentPage() const {
    return m_tabs ? qobject_cast<CPenProperty*>(m_tabs->currentWidget()) : nullptr;
}

// Tabs follow bit order: a mask of 5 (1 + 4) adds the smooth pen page and then the highlighter
// page.
void CPenPropertySetting::AddPages(uint32_t kinds) {
    for (uint32_t bit : {1u, 2u, 4u, 8u, 16u})
        if (kinds & bit) AddPage(page(bit));
}

void CPenPropertySetting::AddPage(CPenProperty* p) {
    p->SetOwner(this);
    const QString caption = PenKindCaption(p->GetPenCommandId());
    if (!p->CreatePage(m_tabs)) {
        qCInfo(lcPenSetting) << "pen page left out:" << caption;
        return;
    }
    // CreatePage has already made the page a child of the tab widget, so a page that got no tab is
    // hidden or it would lie loose over the others.
    if (m_tabs->addTab(p, caption) < 0) p->hide();
}

// The panel is opened once, but each call sends the list again and renews the backup. If the panel
// fails to open, the dialog still works on the tube.
void CPenPropertySetting::LoadPenList() {
    if (!m_tube) return;
    if (!m_listPanel) {
        RegisterPenPanels();
        m_listPanel =
            kp::flash::KpMovieHost::Open(PenInterfaceFolder() + QStringLiteral("Neutrality/PenList.swf"), m_listHost);
        if (m_listPanel) {
            // Plain widget flags let the panel sit inside the host's layout instead of being a
            // window of its own.
            m_listPanel->setWindowFlags(Qt::Widget);
            m_listHost->layout()->addWidget(m_listPanel);
            connect(m_listPanel, &kp::flash::CKpMoviePanel::FsCommand, this, &CPenPropertySetting::OnPenListCommand);
            m_listPanel->Play();
        } else {
            qCInfo(lcPenSetting) << "the pen list panel did not open";
        }
    }
    const QString text = m_tube->ToString();
    if (!text.isEmpty()) callPenList(QStringLiteral("setPenList"), text);
    // This is the state OnCancel returns to, so it has to be taken before the user can change the
    // tube.
    m_backup.CopyFrom(m_tube);
}

bool CPenPropertySetting::penListShown() const {
    return m_listHost && !m_listHost->isHidden();
}

// The signal goes out even when there is no panel, so listeners see each call.
void CPenPropertySetting::callPenList(const QString& name, const QString& argument) {
    emit penListCalled(name, argument);
    if (m_listPanel) m_listPanel->CallFunction(kp::flash::FormatInvoke(name, argument));
}

// Sends the pen's text after a ";" and no index. Does nothing while the list is hidden, as in
// single-pen mode.
void CPenPropertySetting::NotifyPenUpdated(KpPen* pen) {
    if (!pen || !penListShown()) return;
    callPenList(QStringLiteral("onUpdatePen"), u';' + pen->ToString());
}

// Returns 1 only for the cancel message, which closes the dialog; the apply message acts only when
// wParam is 1.
long CPenPropertySetting::SendMessage(unsigned message, uintptr_t wParam, intptr_t) {
    if (message == kMessagePageCancel) {
        OnCancel();
        return 1;
    }
    if (message == kMessageApplyPageKind) {
        if (wParam == 1) ApplyPageKindToSelectedPen();
        return 0;
    }
    return 0;
}

void CPenPropertySetting::OnPenListCommand(const QString& command, const QString& arguments) {
    if (command != u"onSelectPen") return;
    bool ok = false;
    const int index = arguments.trimmed().toInt(&ok);
    if (!ok) {
        qCInfo(lcPenSetting) << "not a pen index:" << arguments.left(20);
        return;
    }
    // An index out of range is only logged. SelectPen still runs, and if the tube yields no pen
    // the selection is dropped.
    if (!m_tube || index < 0 || index >= m_tube->count())
        qCInfo(lcPenSetting) << "no pen" << index << "in the tube";
    SelectPen(index);
}

void CPenPropertySetting::SelectPen(int index) {
    if (!m_tube) return;
    KpPen* pen = m_tube->GetPen(index);
    // Must be cleared before the page is shown: switching tabs fires OnTabChanged, which gives the
    // selected pen the new tab's kind. With smooth pen 0 still selected, choosing brush pen 2
    // would turn pen 0 into a brush.
    m_selected = -1;
    if (ShowPenInPage(pen)) m_selected = index;
}

// Matches by type name among the tabs that were added. If none fits, the current page is emptied
// and false returned; other pages keep the pen they last had, which is why forgetPens clears all
// of them.
bool CPenPropertySetting::ShowPenInPage(KpPen* pen) {
    if (!m_tabs) return false;
    if (pen) {
        for (int i = 0; i < m_tabs->count(); ++i) {
            auto* p = qobject_cast<CPenProperty*>(m_tabs->widget(i));
            if (p && PenCommandNameFromId(p->GetPenCommandId()) == pen->GetType()) {
                p->SetPen(pen);
                m_tabs->setCurrentIndex(i);
                return true;
            }
        }
    }
    if (CPenProperty* p = currentPage()) p->SetPen(nullptr);
    return false;
}

void CPenPropertySetting::OnTabChanged() {
    ApplyPageKindToSelectedPen();
}

// Turns the selected pen into the kind of the visible page, then loads it there. A pen already of
// that kind is left alone, so no needless update is sent.
void CPenPropertySetting::ApplyPageKindToSelectedPen() {
    CPenProperty* p = currentPage();
    KpPen* pen = m_tube ? m_tube->GetPen(m_selected) : nullptr;
    if (!p || !pen) return;
    const QString name = PenCommandNameFromId(p->GetPenCommandId());
    if (pen->GetType() == name) return;
    pen->SetType(name);
    p->SetPen(pen);
    if (penListShown()) NotifyPenUpdated(pen);
}

// Adds a copy of the lesson's current pen to the tube, leaving the selection as it is. A module of
// no known kind becomes a smooth pen.
void CPenPropertySetting::OnAddPen() {
    if (!m_tube || !penListShown() || !currentPenSource) return;
    kp::ComPtr<IKpRenderProperty> current;
    uint32_t moduleId = 0;
    if (!currentPenSource(&current, &moduleId) || !current) {
        qCInfo(lcPenSetting) << "no current pen to add";
        return;
    }
    uint32_t kind = PenKindFromModuleId(moduleId);
    if (kind == 0) kind = 1;
    auto pen = std::make_unique<KpPen>();
    if (!pen->renderProperty()) {
        qCInfo(lcPenSetting) << "a new pen has no render property";
        return;
    }
    pen->SetType(PenCommandNameFromKind(kind));
    pen->renderProperty()->CopyFrom(current.get());
    // The text is taken before the move, after which the local pointer is empty and the tube owns
    // the pen.
    const QString text = pen->ToString();
    m_tube->AddPen(std::move(pen));
    callPenList(QStringLiteral("onAddPen"), u';' + text);
}

void CPenPropertySetting::OnDeletePen() {
    if (!m_tube || !penListShown() || m_selected < 0 || m_selected >= m_tube->count()) return;
    // forgetPens resets m_selected to -1, so the index is saved first. The pages let go before the
    // removal, and the first pen is then selected.
    const int index = m_selected;
    forgetPens();
    m_tube->RemovePenAt(index);
    SelectPen(0);
    callPenList(QStringLiteral("onDelPen"), QString());
}

void CPenPropertySetting::OnMovePenUp() {
    if (!m_tube || !penListShown()) return;
    // The first pen cannot go up. The index moves with the pen, so it stays selected: pen 2
    // becomes pen 1.
    if (m_selected > 0 && m_selected < m_tube->count()) {
        m_tube->MovePen(m_selected, -1);
        --m_selected;
        callPenList(QStringLiteral("onUpMovePen"), QString());
    }
}

void CPenPropertySetting::OnMovePenDown() {
    if (!m_tube || !penListShown()) return;
    // The last pen cannot go down: with three pens, indices 0 and 1 may move but 2 may not.
    if (m_selected >= 0 && m_selected < m_tube->count() - 1) {
        m_tube->MovePen(m_selected, +1);
        ++m_selected;
        callPenList(QStringLiteral("onDownMovePen"), QString());
    }
}

// Replaces the whole tube with the restore user's pens. The backup is not touched, so Cancel still
// undoes this.
void CPenPropertySetting::OnRestorePens() {
    CUIBuilder* builder = kp::frame::state().builder;
    kp::frame::KpConfigUser* restore = builder ? builder->restoreUser() : nullptr;
    if (!m_tube || !restore || !penListShown()) return;
    forgetPens();
    m_tube->CopyFrom(&restore->penTube);
    SelectPen(0);
    callPenList(QStringLiteral("setPenList"), m_tube->ToString());
}

void CPenPropertySetting::forgetPens() {
    // The pens of the tube are about to go: no page keeps one, none is selected.
    m_selected = -1;
    for (uint32_t bit : {1u, 2u, 4u, 8u, 16u}) page(bit)->SetPen(nullptr);
}

void CPenPropertySetting::OnCancel() {
    // The backup is filled only by the list mode's setup; copying it back in any other case would
    // overwrite the tube with pens never saved from it.
    if (m_mode == 1 && m_tube && m_initialised) {
        forgetPens();
        m_tube->CopyFrom(&m_backup);
    }
    done(QDialog::Rejected);
}

// Both modes compute from the recorded geometry and not from the current one, so switching
// repeatedly never adds up shifts.
void CPenPropertySetting::LayoutForMode(int mode) {
    LayoutMemory& m = memory();
    if (!m.recorded) {
        m.recorded = true;
        m.window = QRect(mapToGlobal(QPoint(0, 0)), size());
        m.listGroup = m_listGroup->geometry();
        m.attributesGroup = m_attributesGroup->geometry();
        m.ok = m_ok->geometry();
        m.cancel = m_cancel->geometry();
    }
    const auto placeTabs = [&](const QRect& group) {
        // The tabs are children of the dialog, so the group's own rectangle applies, with 10 extra
        // pixels on top for its title: (216, 8, 456, 388) gives (221, 23, 446, 368).
        m_tabs->setGeometry(group.adjusted(5, 5 + 10, -5, -5));
        m_tabs->show();
    };
    if (mode == 1) {
        m_listGroup->show();
        m_listHost->show();
        m_attributesGroup->setGeometry(m.attributesGroup);
        m_ok->setGeometry(m.ok);
        m_cancel->setGeometry(m.cancel);
        placeTabs(m.attributesGroup);
        resize(m.window.size());
        setWindowTitle(commandText(35547, QStringLiteral("Pen Tube")));
    } else {
        m_listGroup->hide();
        m_listHost->hide();
        // Without the list everything moves left by the distance between the groups. At the built
        // sizes that is 216 - 8 = 208: Ok goes from x 500 to 292 and the window narrows from 680
        // to 472.
        const int d = m.attributesGroup.left() - m.listGroup.left();
        const QRect group = m.attributesGroup.translated(-d, 0);
        m_attributesGroup->setGeometry(group);
        m_ok->setGeometry(m.ok.translated(-d, 0));
        m_cancel->setGeometry(m.cancel.translated(-d, 0));
        placeTabs(group);
        resize(m.window.width() - d, m.window.height());
        setWindowTitle(commandText(35545, QStringLiteral("Pen Attributes")));
    }
    // The tabs and the attributes group are siblings, so the tabs must be on top to be seen and
    // clicked.
    m_tabs->raise();
}

} // namespace kp::young
