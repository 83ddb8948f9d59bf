/*
 * Shows a board's function keys as numbered slots and writes each change into the device's loaded
 * solution through setAction. The controls hand in a slot number from 1, which becomes a key index
 * from 0, and actionOf and setAction use that index together with a mode name. A usable action has
 * three fields, and NULL in the first or third one leaves the caption box empty. The selected slot
 * is set when a caption box takes the focus and is what Delete works on. Closing runs done, which
 * saves the solution and enables the main window again.
 */
#include "frame/keys/KpUniFunctionKeyEditor.h"

#include "frame/KpConfigUser.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/devices/KpUniSolutions.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "frame/keys/KeyCommands.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "platform/xml/KpXml.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// These ids are kept as the data of the menu actions, where menuAction finds them again.
constexpr int kDefault = 14658, kClear = 14655, kDelete = 14660, kWriting = 14661, kMouse = 14662;
// An icon file larger than this is no key icon.
constexpr qint64 kMaxIconBytes = 1024 * 1024;

// A field past the end reads as an empty text, so a short or empty action can be asked for any
// field.
QString fieldOf(const QString& action, int index) { return actionFields(action).value(index); }
} // namespace

// The solution is looked up first because the later checks read it. The limits are the ones the
// constructor forces: 30 keys pass and 31 are refused, since the constructor would show only the
// first 30. The const is cast away for the lookup; nothing is set here.
QString KpUniFunctionKeyEditor::refusalFor(const KpUnifiedDevice& device) {
    auto& d = const_cast<KpUnifiedDevice&>(device);
    KpUniSolution* s = d.solutions() ? d.solutions()->FindSolution(d.GetSolutionId()) : nullptr;
    if (!s) return QStringLiteral("The board's function-key solution %1 is not known.").arg(d.GetSolutionId());
    if (s->buttons.empty() || int(s->buttons.size()) > kSlots)
        return QStringLiteral("The board's function-key solution %1 has %2 keys; the editor shows 1 to %3.")
            .arg(s->id).arg(s->buttons.size()).arg(kSlots);
    // The constructor clamps this number, so a solution with 6 keys a row would otherwise be laid
    // out with 5.
    if (s->btnNumPerRowInEditorDlg < 1 || s->btnNumPerRowInEditorDlg > 5)
        return QStringLiteral("The board's function-key solution %1 lays out %2 keys a row; the editor lays out 1 to 5.")
            .arg(s->id).arg(s->btnNumPerRowInEditorDlg);
    return {};
}

// Builds all kSlots slots even when the solution has fewer keys, so the accessors for group, icon
// and caption have a control for each slot; the spare ones are hidden. The three function members
// get their defaults here and can be replaced before the dialog is used.
KpUniFunctionKeyEditor::KpUniFunctionKeyEditor(KpUnifiedDevice& device, QWidget* parent)
    : QDialog(parent), m_device(device) {
    setObjectName(QStringLiteral("Dialog10060"));
    setWindowTitle(QStringLiteral("Function Editor"));
    setModal(false);
    showMessage = [this](const QString& text) {
        CUIBuilder* b = state().builder;
        ShowNotice(b, this, text, b && !b->softwareName.isEmpty() ? b->softwareName : windowTitle(), MB_OK);
    };
    // Without a builder or a current user the path is empty, and SaveUserSolution then writes
    // nothing.
    userConfigFile = [] {
        CUIBuilder* b = state().builder;
        KpConfigUser* user = b ? b->currentUser() : nullptr;
        return user ? user->configFile() : QString();
    };
    runCommandDialog = [](KpUniFKCmdDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    // An unknown solution leaves m_count at 0, so no slot is put into the grid.
    m_solution = device.solutions() ? device.solutions()->FindSolution(device.GetSolutionId()) : nullptr;
    if (m_solution) {
        m_count = std::min(int(m_solution->buttons.size()), kSlots);
        m_perRow = std::clamp(m_solution->btnNumPerRowInEditorDlg, 1, 5);
    }

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("Menu12265"));
    layout->setMenuBar(menu);
    // With no menu given, the action goes onto the menu bar itself instead of into a submenu.
    auto add = [&](QMenu* into, int id, const char* text, auto handler) {
        QAction* a = into ? into->addAction(QString::fromLatin1(text)) : menu->addAction(QString::fromLatin1(text));
        a->setData(id);
        a->setObjectName(QStringLiteral("Command%1").arg(id));
        connect(a, &QAction::triggered, this, handler);
        m_menuActions << a;
        return a;
    };
    add(nullptr, kDefault, "Default Configuration", [this] { DefaultConfiguration(); });
    add(nullptr, kClear, "Clear key functions", [this] { ClearKeyFunctions(); });
    add(nullptr, kDelete, "Delete key functions", [this] { DeleteKeyFunctions(); });
    QMenu* modes = menu->addMenu(QStringLiteral("Switching mode"));
    modes->setObjectName(QStringLiteral("Menu12266"));
    m_writing = add(modes, kWriting, "Writing mode", [this] { WritingMode(); });
    m_mouse = add(modes, kMouse, "Mouse model", [this] { MouseModel(); });
    m_writing->setCheckable(true);
    m_mouse->setCheckable(true);
    // The check matches the initial m_writeMode. Setting it in code does not emit triggered, so
    // WritingMode does not run here.
    m_writing->setChecked(true);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int s = 0; s < kSlots; ++s) {
        Slot& slot = m_slots[size_t(s)];
        slot.group = new QGroupBox(QStringLiteral("Button %1").arg(s + 1), this);
        slot.group->setObjectName(QStringLiteral("Group%1").arg(14565 + s));
        auto* inner = new QGridLayout(slot.group);
        slot.icon = new QLabel(slot.group);
        slot.icon->setObjectName(QStringLiteral("Icon%1").arg(14625 + s));
        slot.icon->setFixedSize(32, 32);
        slot.define = new QPushButton(QStringLiteral("Definition"), slot.group);
        slot.define->setObjectName(QStringLiteral("Button%1").arg(14505 + s));
        // Push buttons in a dialog are auto-default, so Enter in a caption box would otherwise
        // press a Definition button.
        slot.define->setAutoDefault(false);
        slot.run = new QPushButton(QStringLiteral("Run"), slot.group);
        slot.run->setObjectName(QStringLiteral("Button%1").arg(14535 + s));
        slot.run->hide(); // no function in the editor: Definition takes its place
        slot.caption = new QLineEdit(slot.group);
        slot.caption->setObjectName(QStringLiteral("Edit%1").arg(14595 + s));
        inner->addWidget(slot.icon, 0, 0, 2, 1);
        inner->addWidget(slot.define, 0, 1);
        inner->addWidget(slot.caption, 1, 1);
        // Each connection below keeps its own copy of the slot number, counted from 1.
        const int number = s + 1;
        connect(slot.define, &QPushButton::clicked, this, [this, number] { DefineButton(number); });
        // Only what the teacher types changes an action's caption.
        connect(slot.caption, &QLineEdit::textEdited, this, [this, number](const QString& t) { OnCaptionEdited(number, t); });
        slot.caption->installEventFilter(this);
        // Slots fill the grid row by row: with 5 keys a row, index 7 goes to row 1, column 2.
        if (s < m_count) grid->addWidget(slot.group, s / m_perRow, s % m_perRow);
        else slot.group->hide();
    }
    // eventFilter reads this property to tell which caption box took the focus. A widget without
    // it reads as 0, which is why the numbers start at 1.
    for (int s = 0; s < kSlots; ++s) m_slots[size_t(s)].caption->setProperty("kpSlot", s + 1);
    LayoutButtons();
}

QAction* KpUniFunctionKeyEditor::menuAction(int id) const {
    for (QAction* a : m_menuActions)
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Without a solution the path names Solution0.
QString KpUniFunctionKeyEditor::iconFolder() const {
    return GetModuleFolder() + QStringLiteral("Image/FucntionKeyEditorIcons/Solution%1/").arg(m_solution ? m_solution->id : 0);
}

// The index counts from 0, and a key is open only when the solution lists it. With no solution all
// keys count as locked.
bool KpUniFunctionKeyEditor::IsButtonLocked(int index) const {
    return !m_solution || !m_solution->customizeBtnIndex.contains(index);
}

// Loads the icons and sets the locks, then fills the captions. It runs once, at the end of the
// constructor, when the slots exist.
void KpUniFunctionKeyEditor::LayoutButtons() {
    if (!m_solution) return;
    for (int n = 0; n < m_count; ++n) {
        Slot& slot = m_slots[size_t(n)];
        // Icon files are numbered from 1, so the key at index 0 shows 1.ico.
        const QString file = iconFolder() + QString::number(n + 1) + QStringLiteral(".ico");
        QImageReader reader(file);
        QImage picture;
        // The size is checked before anything is decoded. A missing file has size 0 and passes,
        // but reading it gives a null picture, which is handled below.
        if (QFileInfo(file).size() <= kMaxIconBytes) {
            reader.setScaledSize(QSize(32, 32));
            picture = reader.read();
        }
        // A file that is no icon leaves the key without one.
        slot.icon->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
        const bool locked = IsButtonLocked(n);
        for (QWidget* w : std::initializer_list<QWidget*>{slot.group, slot.define, slot.caption, slot.icon}) w->setEnabled(!locked);
    }
    RefreshCaptions();
    adjustSize();
}

// A mode other than WriteMode or MouseMode gives the function action. An index out of range gives
// an empty text, which the callers see as an action without three fields.
QString KpUniFunctionKeyEditor::actionOf(int index, const QString& mode) const {
    if (!m_solution || index < 0 || index >= m_count) return {};
    const KpUniButton& b = *m_solution->buttons[size_t(index)];
    if (mode == u"WriteMode") return b.writeAction;
    if (mode == u"MouseMode") return b.mouseAction;
    return b.functionAction;
}

// Turns the key index into the solution and button ids that SetButtonAction goes by. False means
// nothing was stored, and callers then leave the caption as it is.
bool KpUniFunctionKeyEditor::setAction(int index, const QString& mode, const QString& action) {
    if (!m_solution || index < 0 || index >= m_count || !m_device.solutions()) return false;
    return m_device.solutions()->SetButtonAction(m_solution->id, m_solution->buttons[size_t(index)]->id, mode, action);
}

void KpUniFunctionKeyEditor::RefreshCaptions() {
    if (!m_solution || !m_device.solutions()) return;
    for (int n = 0; n < m_count; ++n) {
        const KpUniButton& b = *m_solution->buttons[size_t(n)];
        // A ServerOnly key shows its function action whichever mode is chosen.
        const QString mode = b.type == u"ServerOnly" ? QStringLiteral("Function") : modeName();
        const QString action = actionOf(n, mode);
        // An action that does not have exactly three fields also gets an empty box.
        const bool none = fieldOf(action, 0) == u"NULL" || fieldOf(action, 2) == u"NULL" || actionFields(action).size() != 3;
        // Filling the box is no edit: the stored action keeps its caption.
        m_slots[size_t(n)].caption->setText(none ? QString() : m_device.solutions()->GetButtonText(b, mode));
    }
}

// Updates one box from the action just stored, without reading the other keys again. The slot
// counts from 0 here, unlike in the public handlers.
void KpUniFunctionKeyEditor::ShowActionCaption(int slot0, const QString& action) {
    if (slot0 < 0 || slot0 >= kSlots) return;
    const bool none = fieldOf(action, 0) == u"NULL" || fieldOf(action, 2) == u"NULL";
    m_slots[size_t(slot0)].caption->setText(none ? QString() : fieldOf(action, 2));
}

// Replaces only the third field and keeps the first two. Typing Pen over an action with the fields
// a, b, Old stores a, b, Pen. An emptied box is stored as NULL, so the key keeps its action and
// shows no caption. A key without an action keeps nothing of what is typed.
void KpUniFunctionKeyEditor::OnCaptionEdited(int slot, const QString& text) {
    const int n = slot - 1;
    const QStringList fields = actionFields(actionOf(n, modeName()));
    if (fields.size() != 3 || fields[0] == u"NULL") return;
    setAction(n, modeName(), makeAction(fields[0], fields[1], text.isEmpty() ? QStringLiteral("NULL") : text));
}

// The selection stays when the focus leaves the box, so it is still there when Delete is chosen
// from the menu.
void KpUniFunctionKeyEditor::OnCaptionFocus(int slot) { m_selected = slot; }

// Only notes the focus; the event still goes on to the dialog, so the box behaves as usual.
bool KpUniFunctionKeyEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const int slot = watched->property("kpSlot").toInt();
        if (slot > 0) OnCaptionFocus(slot);
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the key command dialog for one key in the current mode and stores its result. Nothing
// changes for a locked key, a cancelled dialog or an empty result, which the dialog gives after a
// cancelled file or address step.
void KpUniFunctionKeyEditor::DefineButton(int slot) {
    m_selected = -1;
    const int n = slot - 1;
    if (!m_solution || n < 0 || n >= m_count || IsButtonLocked(n)) return;
    const QString action = actionOf(n, modeName());
    // A negative kind is an action the dialog has no choice for, so it is not opened.
    const int kind = GetActionKind(action);
    if (kind < 0) {
        qCInfo(frameWindowLog) << "function key" << slot << ": its action" << action << "cannot be defined";
        return;
    }
    KpUniFKCmdDlg dialog(kind, action, QStringLiteral("SideButton"));
    if (!runCommandDialog || !runCommandDialog(dialog) || dialog.result().isEmpty()) return;
    if (setAction(n, modeName(), dialog.result())) ShowActionCaption(n, dialog.result());
}

// Clears the writing and the mouse action together, whichever mode is shown. The function action
// is left alone.
void KpUniFunctionKeyEditor::ClearKeyFunctions() {
    m_selected = -1;
    for (int n = 0; n < m_count; ++n) {
        // The button's own flag decides here, not the index list that IsButtonLocked reads.
        if (!m_solution->buttons[size_t(n)]->canCustomize) continue;
        setAction(n, QStringLiteral("WriteMode"), kKpNoAction);
        setAction(n, QStringLiteral("MouseMode"), kKpNoAction);
    }
    RefreshCaptions();
}

// Reloads the shipped solutions and looks the current one up again, because the old pointer
// belongs to the solutions before the reload. m_count stays as it was built, so a solution with
// fewer keys cannot be shown and closes the dialog.
void KpUniFunctionKeyEditor::DefaultConfiguration() {
    m_selected = -1;
    m_device.LoadDefaultSolutions();
    KpUniSolution* fresh = m_device.solutions() ? m_device.solutions()->FindSolution(m_device.GetSolutionId()) : nullptr;
    if (!fresh || int(fresh->buttons.size()) < m_count) {
        // The shipped solutions no longer fit what the editor shows.
        m_solution = nullptr;
        // With m_solution null, the save made on closing returns early, so the keys in the user
        // file stay as they were.
        if (showMessage) showMessage(QStringLiteral("The shipped function keys of this board cannot be read."));
        close();
        return;
    }
    m_solution = fresh;
    RefreshCaptions();
}

// Removes the selected key's action in the current mode only. The selection is dropped afterwards,
// so a second Delete asks for a key again.
void KpUniFunctionKeyEditor::DeleteKeyFunctions() {
    if (m_selected < 1) {
        if (showMessage) showMessage(QStringLiteral("Please select a function key needed to be removed firstly"));
        return;
    }
    if (setAction(m_selected - 1, modeName(), kKpNoAction)) ShowActionCaption(m_selected - 1, kKpNoAction);
    m_selected = -1;
}

void KpUniFunctionKeyEditor::WritingMode() {
    // Choosing an already checked entry unchecks it, so the check is put back before the early
    // return. That keeps exactly one of the two entries checked.
    m_writing->setChecked(true);
    if (m_writeMode) return;
    m_mouse->setChecked(false);
    m_writeMode = true;
    RefreshCaptions();
}

void KpUniFunctionKeyEditor::MouseModel() {
    // As in WritingMode, the check is restored first, even when the mode does not change.
    m_mouse->setChecked(true);
    if (!m_writeMode) return;
    m_writing->setChecked(false);
    m_writeMode = false;
    RefreshCaptions();
}

// Loads the user file, puts the solution into it and saves it again, so the other settings in the
// file are kept. An empty path, no solution or a failed load or save gives false.
bool KpUniFunctionKeyEditor::SaveUserSolution() {
    m_selected = -1;
    const QString path = userConfigFile ? userConfigFile() : QString();
    if (path.isEmpty() || !m_solution) return false;
    kp::xml::Document doc;
    const kp::xml::Result loaded = doc.loadFile(path);
    kp::xml::Element root = loaded.ok() ? doc.documentElement() : kp::xml::Element();
    // A file that cannot be read is left as it is; no new one is written over it.
    if (!root) {
        qCWarning(frameWindowLog) << "the function keys are not written: the user file" << path << "cannot be read";
        return false;
    }
    // Takes the first element of that name and adds one only when there is none, so repeated saves
    // do not pile up elements.
    auto child = [](const kp::xml::Element& parent, const QString& name) {
        kp::xml::Element e = parent.firstChildElement(name);
        return e ? e : parent.appendChildElement(name);
    };
    const kp::xml::Element solutions = child(child(child(root, QStringLiteral("Devices")), m_device.GetName()), QStringLiteral("Solutions"));
    m_solution->WriteXml(doc, solutions);
    const kp::xml::Result saved = doc.saveFile(path);
    if (!saved.ok()) qCWarning(frameWindowLog) << "the function keys are not written:" << saved.message;
    return saved.ok();
}

// OK, cancel and closing the window all end here. The main window is enabled again even when the
// save failed, or it would stay locked.
void KpUniFunctionKeyEditor::done(int result) {
    SaveUserSolution();
    if (CUIBuilder* b = state().builder) b->EnableMainUI(true);
    QDialog::done(result);
}

} // namespace kp::frame
