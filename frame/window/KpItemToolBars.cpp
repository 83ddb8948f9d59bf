// The standard frame's item toolbars: floating tool windows made from their
// resources (frame/commands/ItemToolbars.h) on first use, placed under the
// selected item; the selection hook; the item context menu as a QMenu at the
// cursor; and the text bar's font and size boxes.
#include "frame/LanguageManager.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/library/panes/PaneAction.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QTransform>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

// When this is set, playRangeDialog returns its result and opens no dialog; an empty optional then
// reads the same as a cancelled dialog.
std::function<std::optional<std::pair<QString, QString>>(const QString&, const QString&)> itemPlayRangeAnswer;

namespace {

// Id 37149 gives "Control37149". updateItemToolBars finds the font and size boxes by this name, so
// the bar's controls must carry exactly this object name.
QString controlName(int32_t id) { return QStringLiteral("Control%1").arg(id); }

// The canvas widget of a canvas window handle (the canvas registers its widget under it).
QWidget* canvasWidgetOf(CKpMFCMainFrame& frame, IKpPresentation* presentation) {
    // The widget registered under the canvas handle wins. The fallback to the frame's current
    // canvas widget applies just to the frame's current presentation; for another one it would be
    // the wrong canvas, so the result is null and callers must expect that.
    if (!presentation) return nullptr;
    LONG handle = 0;
    if (SUCCEEDED(presentation->get_CanvasWnd(&handle)) && handle != 0)
        if (QWidget* widget = kp::ui::registeredWindow(intptr_t(handle))) return widget;
    return presentation == frame.currentPresentation() ? frame.currentCanvasWidget() : nullptr;
}

} // namespace

// Returns the item bar already made for this id. Otherwise it builds one, but only if create is
// true, a resource exists for the id and the main window is there; in all other cases it returns
// null. Callers that just look pass false, so a hide or a refresh does not bring a bar into being.
QToolBar* CKpMFCMainFrame::itemToolBar(int32_t toolbarId, bool create) {
    if (m_toolbars.isItemBar(toolbarId)) return m_toolbars.value(toolbarId);
    const ItemToolBarResource* resource = itemToolBarResource(toolbarId);
    if (!resource || !create || !m_window) return nullptr;
    // deleteLater leaves the old bar alive until control is back in the event loop, so code still
    // running from one of its signals can finish.
    if (QToolBar* old = toolBar(toolbarId)) old->deleteLater(); // a docked stand-in made before
    QToolBar* bar = MakeItemToolBar(m_window, *resource,
                                    [this, toolbarId](QToolBar* b, int32_t id) { return addCommandToBar(*this, b, toolbarId, id); });
    m_toolbars.insertItemBar(toolbarId, bar);
    return bar;
}

void CKpMFCMainFrame::onSelectionChanged(IUnknown* selection, IUnknown*) {
    // Stays null when there is no selection or the object does not offer IKpSelection; the handler
    // below is still called, with null.
    kp::ComPtr<IKpSelection> chosen;
    if (selection) selection->QueryInterface(kp::iidOf<IKpSelection>(), chosen.putVoid());
    StandardFrameCommands& commands = commandFrameOf(*this);
    OnSelectionChanged(commands, chosen.get());
    onPropertyOwnerChanged(selection); // the property pane follows a selection that was emptied too
    // Runs last so that it judges the toolbar item as the selection handler left it. True also
    // takes away a bar that was opened for no item.
    syncItemToolBars(true);
}

// Tells whether the item still has a claim to its bar: it is in the selection of the canvas being
// worked on, or it is the text box in its edit state. With two boards that canvas is the command
// target, not the frame's current presentation.
bool CKpMFCMainFrame::itemToolBarHeld(IKpPrimitiveItem* item) {
    if (!item) return false;
    StandardFrameCommands& commands = commandFrameOf(*this);
    IKpPresentation* canvas = commands.dualBoard() ? commands.target() : currentPresentation();
    if (kp::ComPtr<IKpSelection> selection = selectionOf(canvas)) {
        VARIANT_BOOL selected = VARIANT_FALSE;
        if (SUCCEEDED(selection->IsItemInSelection(item, &selected)) && selected != VARIANT_FALSE) return true;
    }
    // The text box being typed in is not always in the selection.
    if (item != m_editedTextBox) return false;
    // The starting value decides if the call below writes nothing: the box then counts as not
    // being edited.
    StateType state = StateStatic;
    item->get_StateType(&state);
    return state == StateEdit;
}

void CKpMFCMainFrame::syncItemToolBars(bool selectionChanged) {
    StandardFrameCommands& commands = commandFrameOf(*this);
    // Null once the item left the slide (undone, deleted, another page shown).
    IKpPrimitiveItem* item = commands.toolbarItem();
    // A null item counts as not held. Say an item with a bar is deleted: the next call hides the
    // bars and clears m_itemBarServed, and later calls with selectionChanged false leave the bars
    // alone until an item is served again. Without that flag, a text bar opened for no item would
    // vanish on the next plain call.
    if (!itemToolBarHeld(item)) {
        // A bar that served an item goes with it; one opened for no item
        // (a text editor that asked for the text bar) goes with the next
        // change of the selection. The text bar the text tool keeps stays
        // until another tool is the pen (the tick then takes it away).
        if (m_itemBarServed || selectionChanged) hideItemBarsButTheKeptTextBar();
        m_itemBarServed = false;
        if (item) commands.setToolbarItem(nullptr);
        return;
    }
    m_itemBarServed = true;
    // The bar follows its item (moved, grown by typing, the page moved by a bar shown above it).
    QToolBar* bar = m_toolbars.value(m_toolbars.shownItemBar());
    // With no item bar on screen there is nothing to move, so the item's box is not even asked
    // for.
    if (!bar || !bar->isVisible()) return;
    IKpPresentation* canvas = commands.dualBoard() ? commands.target() : currentPresentation();
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QRectF box(x, y, w, h);
    // If the canvas widget cannot be found, the item's own box is used unconverted, so the bar
    // still gets a position.
    const QPoint at = ItemToolbarPosition(QPoint(), commands.canvasBoxOnScreen(canvas, box).value_or(box));
    // Moves the bar only on a real change, as this can run again and again while the item stands
    // still.
    if (bar->pos() != at) bar->move(at);
}

// Asking can change the answer: once the text tool is found inactive the flag is cleared, and
// picking the tool again does not by itself bring it back.
bool CKpMFCMainFrame::keepsTextBar() {
    // The text tool keeps the bar only while it is the pen.
    if (m_keepTextBar && !TextToolActive(commandFrameOf(*this))) m_keepTextBar = false;
    return m_keepTextBar;
}

void CKpMFCMainFrame::hideItemBarsButTheKeptTextBar() {
    QToolBar* text = itemToolBar(kTextToolBar, false);
    // The order matters: keepsTextBar, which may clear the flag, is asked only when a text bar is
    // visible. If any of the three tests fails, the text bar is hidden with the others.
    if (!text || !text->isVisible() || !keepsTextBar()) {
        m_toolbars.hideItemBars();
        return;
    }
    m_toolbars.showOnlyItemBar(kTextToolBar);
}

// Works in three cases. An item whose type and state call for hiding a bar loses that bar; another
// item that is a clip gets its slider brought up to date; with no item at all the context bars are
// hidden. The text bar is spared in the first and last case while the text tool keeps it.
void CKpMFCMainFrame::UpdateItemContextToolbars() {
    StandardFrameCommands& commands = commandFrameOf(*this);
    // Read once up front, so the whole pass uses one answer and a tool that is no longer active
    // drops its hold even if no bar gets hidden.
    const bool keep = keepsTextBar();
    const auto hide = [this](int32_t id) {
        if (QToolBar* bar = itemToolBar(id, false); bar && bar->isVisible()) bar->hide();
    };
    // toolbarItem() lets go of an item that left its page.
    if (IKpPrimitiveItem* item = commands.toolbarItem()) {
        QString type;
        StateType itemState = StateStatic;
        item->get_Type(&type);
        item->get_StateType(&itemState);
        if (const int32_t bar = ItemContextBarToHide(type, int32_t(itemState))) {
            // The box the text tool handed over keeps its bar while the tool
            // keeps it (a handwritten box is never typed in).
            if (!(bar == kTextToolBar && keep)) hide(bar);
            return;
        }
        // A clip's bar shows where it plays.
        const int32_t slider = type == u"KpMediaAudio" ? 42575 : type == u"KpMediaVideo" ? 42596 : 0;
        // Slider 42575 belongs to the audio bar and 42596 to the video bar; 0 means the item is no
        // clip, which leaves bar null and ends the pass.
        QToolBar* bar = slider ? itemToolBar(slider == 42575 ? kAudioToolBar : kVideoToolBar, false) : nullptr;
        if (!bar || !bar->isVisible()) return;
        kp::ComPtr<IKpItemVideo> media;
        // The slider is set only when it differs from the clip: at 40 with the clip at 40 nothing
        // happens, at 40 with the clip at 41 it moves. A clip that gives no position leaves the
        // slider where it is.
        if (SUCCEEDED(item->QueryInterface(kp::iidOf<IKpItemVideo>(), media.putVoid())) && media)
            if (const std::optional<int32_t> position = MediaPositionPercent(media.get());
                position && commands.barSlider(slider) != position)
                commands.setBarSlider(slider, *position);
        return;
    }
    // No item is left to serve, so each context bar goes, except a text bar the text tool still
    // keeps.
    for (int32_t id : itemContextBars())
        if (!(id == kTextToolBar && keep)) hide(id);
}

void CKpMFCMainFrame::onBuildMenus(IUnknown* selection) {
    kp::ComPtr<IKpSelection> chosen;
    if (!selection || FAILED(selection->QueryInterface(kp::iidOf<IKpSelection>(), chosen.putVoid())) || !chosen) return;
    // The canvas asks from inside its mouse handling: the menu opens once that is done.
    QWidget* window = m_window;
    if (!window) return;
    // The captured ComPtr holds a reference, so the selection object lives until the menu has been
    // shown. The window is the timer's context: if it is destroyed first, the call is dropped.
    QTimer::singleShot(0, window, [this, chosen] {
        StandardFrameCommands& commands = commandFrameOf(*this);
        // The canvas has popped up its actions and effects for the selection
        // (its menu handle), or offered them unshown (a right click): they go
        // into this menu.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* own = qobject_cast<QMenu*>(top); own && own->objectName() == u"SelectionActionMenu" &&
                                                        (own->isVisible() || own->property("kpOfferedSelectionMenu").toBool())) {
                // Hidden before it is adopted, so that it does not stay open as a second menu
                // beside the item menu. If several menus match, the last one found is adopted.
                own->hide();
                commands.adoptedSelectionMenu = own;
            }
        if (commands.adoptedSelectionMenu) commands.adoptedSelectionMenu->setProperty("kpTakenSelectionMenu", true);
        ShowItemContextMenu(commands, chosen.get());
        // The adopted menu has to outlive ShowItemContextMenu, since trackItemMenu can hang it in
        // as a submenu. It is let go only afterwards, and the pointer is cleared so the next menu
        // starts without it.
        if (commands.adoptedSelectionMenu) commands.adoptedSelectionMenu->deleteLater();
        commands.adoptedSelectionMenu = nullptr;
    });
}

// Copies the font and size of the edited text box into the visible text bar. A box that has the
// keyboard focus is skipped, or the refresh would overwrite what the user is typing there.
void CKpMFCMainFrame::updateItemToolBars() {
    QToolBar* text = itemToolBar(kTextToolBar, false);
    if (!text || !text->isVisible()) return;
    StandardFrameCommands& commands = commandFrameOf(*this);
    if (auto* fonts = text->findChild<QFontComboBox*>(controlName(37149)); fonts && !fonts->hasFocus())
        if (const std::optional<QString> face = TextFontOfEditedBox(commands); face && fonts->currentText() != *face) {
            // Without the blocker, setting the box from the text would send the same change signal
            // as a choice by the user, and whatever is connected to it would run.
            const QSignalBlocker block(fonts);
            fonts->setCurrentFont(QFont(*face));
        }
    if (auto* sizes = text->findChild<QComboBox*>(controlName(37150)); sizes && !sizes->hasFocus())
        if (const std::optional<int32_t> size = TextSizeOfEditedBox(commands); size && sizes->currentText() != QString::number(*size)) {
            const QSignalBlocker block(sizes);
            sizes->setCurrentText(QString::number(*size));
        }
}

void CKpMFCMainFrame::showTextBarUnder(IKpPrimitiveItem* item) {
    StandardFrameCommands& commands = commandFrameOf(*this);
    // The bar is opened before the item is tested, so a null item still brings up the text bar, at
    // the place it already has and tied to no item.
    if (!commands.openItemToolBar(kTextToolBar) || !item) return;
    // Making this the toolbar item lets syncItemToolBars move the bar along with it later.
    commands.setToolbarItem(item);
    IKpPresentation* canvas = commands.dualBoard() ? commands.target() : currentPresentation();
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QRectF box(x, y, w, h);
    commands.placeToolBar(kTextToolBar, ItemToolbarPosition(QPoint(), commands.canvasBoxOnScreen(canvas, box).value_or(box)));
}

// ------------------------------------------------------------ the frame as the item bars see it

void StandardFrameCommands::showItemToolbar(IKpPrimitiveItem* item) { ShowItemToolbar(*this, item); }

std::optional<QPoint> StandardFrameCommands::canvasScreenOrigin(IKpPresentation* presentation) {
    QWidget* canvas = canvasWidgetOf(m_frame, presentation);
    if (!canvas) return std::nullopt;
    return canvas->mapToGlobal(QPoint(0, 0));
}

std::optional<QRectF> StandardFrameCommands::canvasBoxOnScreen(IKpPresentation* presentation, const QRectF& box) {
    return CanvasBoxOnScreen(canvasWidgetOf(m_frame, presentation), box);
}

std::optional<QRect> StandardFrameCommands::rootWindowScreenRect(IKpPresentation* presentation) {
    QWidget* canvas = canvasWidgetOf(m_frame, presentation);
    // Unlike canvasScreenOrigin, an unknown canvas is no failure here: the main window stands in.
    // The rectangle covers the window's inner area, as mapToGlobal of (0, 0) and size() both leave
    // out the title bar and borders.
    QWidget* root = canvas ? canvas->window() : m_frame.window();
    if (!root) return std::nullopt;
    return QRect(root->mapToGlobal(QPoint(0, 0)), root->size());
}

bool StandardFrameCommands::openItemToolBar(int32_t toolbarId) {
    // This is the call that may build the bar; it fails when the id has no item bar resource or
    // the main window is gone.
    QToolBar* bar = m_frame.itemToolBar(toolbarId, true);
    if (!bar) return false;
    // One item bar at a time: the bar of another item kind goes.
    m_frame.itemBars().showOnlyItemBar(toolbarId);
    // Fits the bar to the controls it has now, before it appears.
    bar->adjustSize();
    if (!bar->isVisible()) bar->show();
    return true;
}

void StandardFrameCommands::placeToolBar(int32_t toolbarId, QPoint screen) {
    if (QToolBar* bar = m_frame.itemToolBar(toolbarId, false)) bar->move(screen);
}

void StandardFrameCommands::raiseToolBar(int32_t toolbarId) {
    if (QToolBar* bar = m_frame.itemToolBar(toolbarId, false)) {
        // Qt hides a window when its flags change, so show() has to follow, and raise() comes
        // after that.
        bar->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        bar->show();
        bar->raise();
    }
}

void StandardFrameCommands::enableToolBar(int32_t toolbarId, bool enable) {
    // Looks the bar up with toolBar() and not itemToolBar(), so it does not depend on an item bar
    // having been made.
    if (QToolBar* bar = m_frame.toolBar(toolbarId)) bar->setEnabled(enable);
}

int StandardFrameCommands::toolBarControlCount(int32_t toolbarId) const {
    return BarControlCount(m_frame.itemToolBar(toolbarId, false));
}

void StandardFrameCommands::removeToolBarControl(int32_t toolbarId, int index) {
    RemoveBarControl(m_frame.itemToolBar(toolbarId, false), index);
}

// Sliders are found by control id from the main window down, so no toolbar id is needed here or in
// the three methods below.
void StandardFrameCommands::setBarSlider(int32_t controlId, int32_t position) {
    SetControlSlider(m_frame.window(), controlId, position);
}

std::optional<int32_t> StandardFrameCommands::barSlider(int32_t controlId) const {
    return ControlSliderValue(m_frame.window(), controlId);
}

void StandardFrameCommands::setBarSliderSelection(int32_t controlId, int32_t start, int32_t end) {
    SetControlSliderSelection(m_frame.window(), controlId, start, end);
}

std::optional<std::pair<int32_t, int32_t>> StandardFrameCommands::barSliderSelection(int32_t controlId) const {
    return ControlSliderSelection(m_frame.window(), controlId);
}

void StandardFrameCommands::focusCanvas(IKpPresentation* presentation) {
    if (QWidget* canvas = canvasWidgetOf(m_frame, presentation)) canvas->setFocus(Qt::OtherFocusReason);
}

void StandardFrameCommands::postFrameRequest(int32_t code, intptr_t value) {
    QWidget* window = m_frame.window();
    if (!window) return;
    CKpMFCMainFrame* frame = &m_frame;
    // Runs after the current event has been handled, and not at all if the window is destroyed
    // before. A pointer passed as value must therefore still be valid at that later time.
    QTimer::singleShot(0, window, [frame, code, value] { frame->OnFramePostRequest(WPARAM(code), LPARAM(value)); });
}

std::optional<std::pair<QString, QString>> StandardFrameCommands::playRangeDialog(const QString& start, const QString& end) {
    // A preset answer replaces the whole dialog, including its digits-only check.
    if (itemPlayRangeAnswer) return itemPlayRangeAnswer(start, end);
    QDialog dialog(m_frame.window());
    dialog.setWindowTitle(QStringLiteral("Set"));
    dialog.setObjectName(QStringLiteral("PlayRangeDialog10063"));
    auto* form = new QFormLayout(&dialog);
    auto* from = new QLineEdit(start, &dialog);
    auto* to = new QLineEdit(end, &dialog);
    from->setObjectName(QStringLiteral("Edit14691"));
    to->setObjectName(QStringLiteral("Edit14692"));
    for (QLineEdit* edit : {from, to}) edit->setValidator(new QIntValidator(0, 9999999, edit)); // digits only
    form->addRow(QStringLiteral("Start (s)"), from);
    form->addRow(QStringLiteral("End (s)"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // exec() blocks until the dialog closes. The dialog lives on the stack and owns the fields, so
    // their texts are copied out before it goes.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair<QString, QString>{from->text(), to->text()};
}

namespace {
// Reads a flat list as a menu tree: 0 is a separator, -1 after an id makes that id a submenu, -2
// closes it. The list 5, -1, 7, -2, 0, 9 gives submenu 5 holding 7, then a separator, then 9. The
// inner call starts at index 2, meets -2 at index 3 and returns 4, where the outer loop goes on.
// Only entries that can be chosen go into all, here 7 and 9.
qsizetype fillMenu(QMenu* menu, const QList<int32_t>& entries, qsizetype at, QList<QAction*>& all) {
    while (at < entries.size()) {
        const int32_t id = entries[at];
        // On the outermost level this ends the filling, and entries after it are left out.
        if (id == -2) return at + 1;
        if (id == 0) {
            menu->addSeparator();
            ++at;
            continue;
        }
        QString caption = ItemContextMenuCaption(id);
        if (caption.isEmpty()) {
            QString tip;
            LoadCommandString(&caption, &tip, id);
        }
        // An id without any text shows its number, so the entry is not blank.
        if (caption.isEmpty()) caption = QString::number(id);
        if (at + 1 < entries.size() && entries[at + 1] == -1) {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(QStringLiteral("ItemMenu%1").arg(id));
            at = fillMenu(sub, entries, at + 2, all);
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(QStringLiteral("ItemMenuEntry%1").arg(id));
        // trackItemMenu reads the command id back from here to set the entry's state.
        action->setData(id);
        all << action;
        ++at;
    }
    return at;
}
} // namespace

void FillItemMenu(QMenu* menu, const QList<int32_t>& entries, QList<QAction*>& all) { fillMenu(menu, entries, 0, all); }

int32_t StandardFrameCommands::trackItemMenu(const QList<int32_t>& entries) {
    QMenu menu(m_frame.window());
    menu.setObjectName(QStringLiteral("ItemMenu12202"));
    QList<QAction*> actions;
    FillItemMenu(&menu, entries, actions);
    // The entries show the states of their commands on the menu's selection;
    // one without a handler is greyed.
    UpdateCommandActions(m_frame, actions);
    for (QAction* action : std::as_const(actions)) {
        const int32_t id = action->data().toInt();
        // Ids 36803 to 36903, both ends included, keep their state without a handler. For the
        // others this can only grey an entry, so one that UpdateCommandActions has disabled stays
        // so.
        if (!(id >= 36803 && id <= 36903) && !m_frame.hasCommandHandler(id)) action->setEnabled(false);
    }
    // "Actions and effects": the frame's action and effects panes first, then
    // the actions and effects the canvas offers for the selection.
    QMenu* actionsAndEffects = nullptr;
    // An adopted menu without entries counts as none, so no empty submenu appears.
    const bool canvasEntries = adoptedSelectionMenu && !adoptedSelectionMenu->actions().isEmpty();
    const bool panes = m_frame.actionPane() || m_frame.effectsPane();
    if (canvasEntries || panes) {
        menu.addSeparator();
        // A new submenu belongs to the local menu and goes with it. addMenu does not take
        // ownership of the adopted one, which onBuildMenus deletes.
        actionsAndEffects = canvasEntries ? adoptedSelectionMenu.data() : new QMenu(&menu);
        actionsAndEffects->setTitle(QStringLiteral("Actions and effects"));
        menu.addMenu(actionsAndEffects)->setObjectName(QStringLiteral("ItemMenuActionsAndEffects"));
    }
    if (actionsAndEffects && panes) {
        // Null when the submenu is empty. insertActions then appends, and no separator is added,
        // as there are no canvas entries to set apart.
        QAction* first = actionsAndEffects->actions().value(0);
        QList<QAction*> own;
        for (int32_t id : {int32_t(cmd::ID_TABS_ACTION), int32_t(cmd::ID_TABS_EFFECTS)}) {
            QString caption, tip;
            LoadCommandString(&caption, &tip, id);
            auto* entry = new QAction(caption.isEmpty() ? QString::number(id) : caption, actionsAndEffects);
            entry->setObjectName(QStringLiteral("ItemMenuEntry%1").arg(id));
            entry->setData(id);
            // These two entries were not in the list checked above, so their state is set here:
            // each is enabled only if its own pane exists. With just an effects pane, the action
            // entry shows greyed.
            entry->setEnabled(id == cmd::ID_TABS_ACTION ? m_frame.actionPane() != nullptr : m_frame.effectsPane() != nullptr);
            own << entry;
        }
        actionsAndEffects->insertActions(first, own);
        if (first) actionsAndEffects->insertSeparator(first);
    }
    const QPoint cursor = QCursor::pos();
    SystemStandardFrameQuestions system(m_frame);
    StandardFrameQuestions* questions = m_frame.questions();
    // The frame's own questions object picks the entry if one is set; otherwise the system one
    // does, at the cursor.
    const int32_t chosen = (questions ? *questions : system).choosePopupEntry(&menu, cursor);
    // The pane entries are dealt with here and 0 is returned, so the caller does not get them as a
    // command to run. The action pane is fed the stored selection before it is brought forward.
    if (chosen == cmd::ID_TABS_ACTION || chosen == cmd::ID_TABS_EFFECTS) {
        // The pane comes forward showing the menu's selection.
        if (chosen == cmd::ID_TABS_ACTION && m_frame.actionPane() && storedSelection)
            kp::panes::FeedActionPane(*m_frame.actionPane(), storedSelection);
        m_frame.placeSidePanel(chosen);
        return 0;
    }
    return chosen;
}

IKpPrimitiveItem* StandardFrameCommands::editedTextBox() { return m_frame.editedTextBox(); }

void StandardFrameCommands::setPropertyBrowserObjectIfShown(IUnknown* object) { setPropertyBrowserObject(object); }

void StandardFrameCommands::runFrameCommand(int32_t id) { m_frame.OnFrameCommand(id); }

void registerItemToolbarHandlers(FrameCommandRegistry& registry) {
    using F = CommandFamily;
    auto on = [&registry](F family, void (*handler)(CommandFrame&, int32_t)) {
        // The handler pointer is captured by value because the parameter is gone by the time a
        // command arrives. The command frame is looked up anew for each command.
        registry.set(family, [handler](CKpMFCMainFrame& frame, int32_t id) { handler(commandFrameOf(frame), id); });
    };
    on(F::Text, &OnTextToolbarCommand);
    on(F::Table, &OnTableToolbarCommand);
    on(F::Audio, &OnAudioToolbarCommand);
    on(F::Video, &OnVideoToolbarCommand);
    on(F::Flash, &OnFlashToolbarCommand);
    // The picture block also holds Insert Picture, which the frame does itself.
    registry.set(F::Image, [](CKpMFCMainFrame& frame, int32_t id) {
        // Three ids of this family go straight to the frame; the rest reach the picture bar's
        // handler.
        if (id == cmd::ID_ITEM_IMAGE_GRAPHICS) frame.InsertPictureFromFile();
        else if (id == cmd::ID_ITEM_IMAGE_RESOURCE) frame.ShowResourceLibrary(-1, QString());
        else if (id == cmd::ID_ITEM_IMAGE_FROMLIB) frame.ShowMaterialTab();
        else OnPictureToolbarCommand(commandFrameOf(frame), id);
    });
}

} // namespace kp::frame
