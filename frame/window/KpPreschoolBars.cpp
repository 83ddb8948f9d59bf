// The young-pupil frame's command bars: the controls it puts on its bars and
// popups (the shared bar controls with this frame's ranges), the control
// notifications it takes, the tear-off popups and the floating item
// toolbars the shared item handlers show under a selected item.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "frame/commands/SmallCommands.h"
#include "frame/window/KpPreschoolEducationFrame.h"
#include "frame/window/KpToolCommands.h"
#include "frame/window/YoungFrameCommands.h"
#include "frame/young/YoungBarControls.h"
#include "frame/young/YoungCommandRouting.h"

#include <QEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(youngFrameLog)

namespace kp::frame {

namespace {

// Widens the torn-off copies of the tear-off popups: a torn-off copy is
// a window of the popup's own parent that holds the popup's actions.
class TearOffWidth : public QObject {
public:
    TearOffWidth(QWidget* window, std::function<bool(const QList<QAction*>&)> isTearOff)
        : QObject(window), m_isTearOff(std::move(isTearOff)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The copy is made whole after it joins its parent: look at it once it is.
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QTimer::singleShot(0, this, [this, child] {
                auto* torn = qobject_cast<QMenu*>(child.data());
                if (!torn || !torn->isWindow() || !m_isTearOff(torn->actions())) return;
                torn->setMinimumWidth(kp::young::kTearOffWidth);
                torn->resize(std::max(torn->width(), kp::young::kTearOffWidth), torn->height());
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QList<QAction*>&)> m_isTearOff;
};

// A button of a bar whose action has a popup opens it at once.
void showAsButtonPopup(QToolBar* bar, QAction* action) {
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
}

} // namespace

CommandFrame& CPreschoolEducationFrame::commands() {
    if (!m_commands) m_commands = std::make_unique<YoungFrameCommands>(*this);
    return *m_commands;
}

ControlSinks CPreschoolEducationFrame::controlSinks() {
    return {[this](const ControlNotification& note) { OnControlNotify(note); }, [this](int32_t id) { OnFrameCommand(id); }};
}

bool CPreschoolEducationFrame::OnControlNotify(const ControlNotification& note) {
    using A = kp::young::YoungControlAction;
    const A action = kp::young::youngControlAction(note.code, note.id);
    if (action == A::None) {
        qCInfo(youngFrameLog) << "control" << note.id << "notification" << note.code << "is left to the bar";
        return false;
    }
    // A refused command, or one the preparation took, is answered as handled.
    if (note.id <= 0 || !IsCommandAllowed(note.id) || kp::young::PrepareYoungCommand(*this, note.id)) return true;
    CommandFrame& shared = commands();
    switch (action) {
    case A::TextColor: OnTextColor(shared, uint32_t(note.value)); return true;
    case A::TextBackColor: OnTextBackColor(shared, uint32_t(note.value)); return true;
    case A::MediaSlider:
        if (note.id == cmd::ID_ITEM_VIDEO_VOLUME) {
            // This frame's video volume runs -5000..0: the item's 0..100 in a straight line.
            if (kp::ComPtr<IKpItemVideo> video = barMedia(kVideoToolBar)) video->SetVolume(kp::young::videoVolumeOfSlider(note.value));
            return true;
        }
        OnItemToolbarSlider(shared, note.id, note.value);
        return true;
    case A::PictureTransparency: OnItemToolbarSlider(shared, note.id, note.value); return true;
    case A::TablePick: InsertTableFromSelector(shared, note.value, note.position); return true;
    case A::FormatChosen: {
        // This frame's font record takes the choice; the text bar's box gets what it asks.
        const kp::young::TextBoxFormatChange change = kp::young::chooseTextFormat(m_fontRecord, CharFormatOfChoice(note));
        if (kp::ComPtr<IKpItemTextBox> text = barTextBox()) {
            if (change.face) text->PutFont(*change.face);
            if (change.size) text->PutSize(*change.size);
        }
        return true;
    }
    case A::SizeQuery: {
        // The size box shows the record's size as its update does (x 10 twips).
        CharFormat shown = kp::young::fontRecordFormat(m_fontRecord);
        shown.heightTwips = std::abs(shown.heightTwips) * 10;
        ShowSizeInCombos(m_window, shown);
        return true;
    }
    case A::TableHover: {
        // The caption beside the picker names the hovered size, empty for none.
        if (!m_window) return true;
        for (auto* caption : m_window->findChildren<QLabel*>(QStringLiteral("Caption%1").arg(note.id))) {
            const bool none = note.value <= 0 && note.position <= 0;
            caption->setText(none ? QString() : QStringLiteral("%1 x %2").arg(note.value).arg(note.position));
        }
        return true;
    }
    case A::None: break;
    }
    return false;
}

bool CPreschoolEducationFrame::OnCreateControl(QWidget* target, int32_t toolbarId, int32_t id) {
    auto* menu = qobject_cast<QMenu*>(target);
    auto* bar = qobject_cast<QToolBar*>(target);
    if ((!menu && !bar) || id <= 0) return false;
    if (const CUIBuilder* builder = state().builder; builder && builder->IsCommandHidden(id)) return true; // hidden: left out
    // A popup of the frame's own (the Window panel's popups, the tear-off popups).
    if (kp::young::isButtonPopupId(id) && !kp::young::youngPopupCommands(id).empty()) {
        QMenu* popup = OnCreateCommandBar(id);
        QAction* action = commandAction(id);
        if (!popup || !action) {
            qCInfo(youngFrameLog) << "popup" << id << "has no menu or no string: left out";
            return false;
        }
        if (menu) {
            QAction* entry = menu->addMenu(popup);
            entry->setData(id);
            entry->setText(action->text());
            if (kp::young::menuPopupShowsIconAndCaption(id, true)) entry->setIcon(action->icon());
        } else {
            action->setMenu(popup);
            bar->addAction(action);
            showAsButtonPopup(bar, action);
        }
        return true;
    }
    const ControlShape shape = youngControlForCommand(id, toolbarId);
    if (bar) {
        if (QWidget* widget = makeControlWidget(bar, id, shape, controlSinks())) {
            bar->addWidget(widget);
            return true;
        }
    }
    QAction* action = commandAction(id);
    if (!action) {
        qCInfo(youngFrameLog) << "command" << id << "has no string: left out of bar" << toolbarId;
        return false;
    }
    if (!action->menu())
        if (QMenu* popup = makeControlPopup(m_window, id, shape, controlSinks())) action->setMenu(popup);
    // The shortcuts control carries the user's programs and folders as its popup.
    if (id == cmd::IDR_SHORTCUTS_BIN && !action->menu())
        FillExternalResourcePopup(m_window, [this](int32_t c) { OnFrameCommand(c); }, action);
    // A button popup with nothing of its own to show, or a command without a
    // working handler here, is shown greyed.
    const bool emptyPopup = shape.kind == ControlKind::NoControl && !action->menu();
    action->setEnabled(!emptyPopup && (action->menu() || hasYoungHandler(id)));
    if (menu) menu->addAction(action);
    else {
        bar->addAction(action);
        if (action->menu()) showAsButtonPopup(bar, action);
    }
    return true;
}

QMenu* CPreschoolEducationFrame::OnCreateCommandBar(int32_t popupId) {
    const std::span<const int32_t> entries = kp::young::youngPopupCommands(popupId);
    if (entries.empty()) {
        qCInfo(youngFrameLog) << "popup" << popupId << "has no menu";
        return nullptr;
    }
    // One popup per id for the frame's life: a torn-off copy lives as long as its popup.
    QPointer<QMenu>& menu = m_popups[popupId];
    if (!menu) {
        menu = new QMenu(m_window);
        menu->setObjectName(QStringLiteral("Popup%1").arg(popupId));
        QString caption, tip;
        LoadCommandString(&caption, &tip, popupId);
        if (kp::young::isTearOffPopup(popupId)) {
            // A tear-off bar: its caption comes from the string's lines, and torn off it is 400 wide.
            caption = kp::young::tearOffCaption(GetCommandNameTable().commandString(popupId));
            if (m_window && !m_window->property("kpTearOffWidth").toBool()) {
                m_window->setProperty("kpTearOffWidth", true);
                new TearOffWidth(m_window, [this](const QList<QAction*>& actions) {
                    for (const auto& [id, popup] : m_popups)
                        if (popup && kp::young::isTearOffPopup(id) && !actions.isEmpty() && popup->actions() == actions)
                            return true;
                    return false;
                });
            }
        }
        // Torn off, the popup floats under its caption.
        const QString title = caption.isEmpty() ? GetCommandNameById(popupId) : caption;
        menu->setTitle(title);
        menu->setWindowTitle(title);
        menu->setTearOffEnabled(true);
    }
    menu->clear();
    for (int32_t id : entries) OnCreateControl(menu, popupId, id);
    if (menu->isEmpty()) {
        qCInfo(youngFrameLog) << "the popup" << popupId << "has no entries";
        return nullptr;
    }
    return menu;
}

void CPreschoolEducationFrame::RefreshPopupMenus(int32_t id) {
    if (id == 0 || id == cmd::IDR_LANG_MANAGER)
        if (QAction* languages = commandAction(cmd::IDR_LANG_MANAGER)) FillLanguageSelectControl(languages);
    if (id != 0 && id != cmd::IDR_TABS_MANAGER) return;
    QMenu* panes = BuildPaneListMenu();
    QAction* control = panes ? commandAction(cmd::IDR_TABS_MANAGER) : nullptr;
    if (!control) return; // no menu: no change
    control->setMenu(panes);
    // Split buttons wherever the control stands: the command part and the list.
    if (m_window)
        for (QToolBar* bar : m_window->findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(control)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
}

QToolBar* CPreschoolEducationFrame::itemToolBar(int32_t toolbarId, bool create) {
    if (m_toolbars.isItemBar(toolbarId)) return m_toolbars.value(toolbarId);
    const ItemToolBarResource* resource = itemToolBarResource(toolbarId);
    if (!resource || !create || !m_window) return nullptr;
    QToolBar* bar = MakeItemToolBar(m_window, *resource,
                                    [this, toolbarId](QToolBar* b, int32_t id) { return OnCreateControl(b, toolbarId, id); });
    m_toolbars.insertItemBar(toolbarId, bar);
    return bar;
}

void CPreschoolEducationFrame::onBuildMenus(IUnknown* selection) {
    kp::ComPtr<IKpSelection> chosen;
    if (!selection || FAILED(selection->QueryInterface(kp::iidOf<IKpSelection>(), chosen.putVoid())) || !chosen) return;
    if (!m_window) return;
    QTimer::singleShot(0, m_window, [this, chosen] {
        if (m_closing) return;
        ShowItemContextMenu(commands(), chosen.get(), youngItemMenuResource());
    });
}

void CPreschoolEducationFrame::onSelectionChanged(IUnknown* selection, IUnknown*) {
    kp::ComPtr<IKpSelection> chosen;
    if (selection) selection->QueryInterface(kp::iidOf<IKpSelection>(), chosen.putVoid());
    IKpPrimitiveItem* before = commands().heldToolbarItem();
    OnSelectionChanged(commands(), chosen.get());
    // A bar just shown for the selection's item stays: a new text box is told
    // of before it joins its page's items.
    IKpPrimitiveItem* now = commands().heldToolbarItem();
    if (!now || now == before) HideItemBarOfDeselectedItem();
}

kp::ComPtr<IKpItemVideo> CPreschoolEducationFrame::barMedia(int32_t toolbarId) {
    if (m_toolbars.shownItemBar() != toolbarId) return {};
    IKpPrimitiveItem* item = commands().toolbarItem();
    QString type;
    if (!item || FAILED(item->get_Type(&type))) return {};
    if (type != (toolbarId == kVideoToolBar ? u"KpMediaVideo" : u"KpMediaAudio")) return {};
    return kp::query<IKpItemVideo>(item);
}

void CPreschoolEducationFrame::OnMediaSliderTick() {
    for (const int32_t bar : {kAudioToolBar, kVideoToolBar}) {
        kp::ComPtr<IKpItemVideo> media = barMedia(bar);
        if (!media) continue;
        const bool video = bar == kVideoToolBar;
        double length = 0, position = 0;
        LONG volume = 0;
        if (FAILED(media->GetLength(&length))) length = 0;
        if (FAILED(media->GetPosition(&position))) position = 0;
        if (FAILED(media->GetVolume(&volume))) volume = 0;
        const kp::young::MediaSliders s = kp::young::mediaSlidersOf(length, position, int32_t(volume), video);
        const int32_t positionId = video ? cmd::ID_ITEM_VIDEO_POSITION : cmd::ID_ITEM_AUDIO_POSITION;
        const int32_t volumeId = video ? cmd::ID_ITEM_VIDEO_VOLUME : cmd::ID_ITEM_AUDIO_VOLUME;
        // A slider the teacher holds is left to her.
        if (auto* slider = m_window->findChild<QSlider*>(QStringLiteral("Control%1").arg(positionId)); slider && !slider->isSliderDown()) {
            SetControlSlider(m_window, positionId, s.position);
            slider->setEnabled(s.positionEnabled);
        }
        if (auto* slider = m_window->findChild<QSlider*>(QStringLiteral("Control%1").arg(volumeId)); slider && !slider->isSliderDown())
            SetControlSlider(m_window, volumeId, s.volume);
    }
}

kp::ComPtr<IKpItemTextBox> CPreschoolEducationFrame::barTextBox() {
    IKpPrimitiveItem* item = commands().toolbarItem();
    QString type;
    if (!item || FAILED(item->get_Type(&type)) || type != u"KpTextBoard") return {};
    return kp::query<IKpItemTextBox>(item);
}

void CPreschoolEducationFrame::UpdateTextBarBoxes() {
    QToolBar* text = m_toolbars.shownItemBar() == kTextToolBar ? itemToolBar(kTextToolBar, false) : nullptr;
    if (!text || !text->isVisible()) return;
    kp::ComPtr<IKpItemTextBox> box = barTextBox();
    if (!box) return;
    QString face;
    if (auto* fonts = text->findChild<QFontComboBox*>(QStringLiteral("Control37149")); fonts && !fonts->hasFocus())
        if (SUCCEEDED(box->GetFont(&face)) && !face.isEmpty() && fonts->currentText() != face) {
            const QSignalBlocker block(fonts);
            fonts->setCurrentFont(QFont(face));
        }
    LONG size = 0;
    if (auto* sizes = text->findChild<QComboBox*>(QStringLiteral("Control37150")); sizes && !sizes->hasFocus())
        if (SUCCEEDED(box->GetSize(&size)) && size > 0) {
            const QString shown = QString::number(kp::young::sizeBoxTwips(m_fontRecord, int32_t(size)) / 20);
            if (sizes->currentText() != shown) {
                const QSignalBlocker block(sizes);
                sizes->setCurrentText(shown);
            }
        }
}

IKpPrimitiveItem* CPreschoolEducationFrame::heldBarItem() { return commands().heldToolbarItem(); }

void CPreschoolEducationFrame::HideItemBarOfDeselectedItem() {
    // Asked first, so an item gone from the page is let go also behind a hidden bar.
    IKpPrimitiveItem* item = commands().toolbarItem();
    const int32_t shown = m_toolbars.shownItemBar();
    // The paste bar stands for the clipboard, not for an item.
    QToolBar* bar = shown && shown != kPasteToolBar ? itemToolBar(shown, false) : nullptr;
    if (!bar || !bar->isVisible()) return;
    // Null once the item left the active slide (undone, deleted, another page).
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    VARIANT_BOOL selected = VARIANT_FALSE;
    IKpPresentation* p = currentPresentation();
    const bool held = item && p && SUCCEEDED(p->get_Modules(modules.put())) && modules &&
                      SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection &&
                      SUCCEEDED(selection->IsItemInSelection(item, &selected)) && selected != VARIANT_FALSE;
    if (!held) bar->hide();
}

// ------------------------------------------------------------ the shared handlers' view of the bars

int32_t YoungFrameCommands::trackItemMenu(const QList<int32_t>& entries) {
    QMenu menu(m_frame.window());
    menu.setObjectName(QStringLiteral("ItemMenu12280"));
    QList<QAction*> actions;
    FillItemMenu(&menu, entries, actions);
    // Each entry as its update says on the menu's selection.
    for (QAction* action : std::as_const(actions)) {
        const int32_t id = action->data().toInt();
        ItemCommandUI ui;
        OnUpdateItemCommand(*this, id, ui);
        action->setEnabled(ui.enabled);
        if (ui.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const QPoint cursor = QCursor::pos();
    if (m_frame.choosePopupEntry) return m_frame.choosePopupEntry(&menu, cursor);
    QAction* chosen = menu.exec(cursor);
    return chosen ? chosen->data().toInt() : 0;
}



void YoungFrameCommands::showItemToolbar(IKpPrimitiveItem* item) {
    ShowItemToolbar(*this, item);
    // The first bar shown starts the bars' timers (the close of the lesson stops them).
    if (m_frame.m_toolbars.shownItemBar()) m_frame.setItemBarTimers(true);
}

std::optional<QPoint> YoungFrameCommands::canvasScreenOrigin(IKpPresentation* presentation) {
    QWidget* canvas = presentation && presentation == m_frame.currentPresentation() ? m_frame.currentCanvasWidget() : nullptr;
    if (!canvas) return std::nullopt;
    return canvas->mapToGlobal(QPoint(0, 0));
}

std::optional<QRectF> YoungFrameCommands::canvasBoxOnScreen(IKpPresentation* presentation, const QRectF& box) {
    QWidget* canvas = presentation && presentation == m_frame.currentPresentation() ? m_frame.currentCanvasWidget() : nullptr;
    return CanvasBoxOnScreen(canvas, box);
}

bool YoungFrameCommands::openItemToolBar(int32_t toolbarId) {
    QToolBar* bar = m_frame.itemToolBar(toolbarId, true);
    if (!bar) return false;
    // One item bar at a time: the bar of another item kind goes.
    m_frame.m_toolbars.showOnlyItemBar(toolbarId);
    bar->adjustSize();
    if (!bar->isVisible()) bar->show();
    return true;
}

void YoungFrameCommands::placeToolBar(int32_t toolbarId, QPoint screen) {
    if (QToolBar* bar = m_frame.itemToolBar(toolbarId, false)) bar->move(screen);
}

void YoungFrameCommands::raiseToolBar(int32_t toolbarId) {
    if (QToolBar* bar = m_frame.itemToolBar(toolbarId, false)) {
        // Over the frame, which stays above other programs' windows.
        bar->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        bar->show();
        bar->raise();
    }
}

bool YoungFrameCommands::isToolBarVisible(int32_t toolbarId) const {
    QToolBar* bar = m_frame.itemToolBar(toolbarId, false);
    return bar && bar->isVisible();
}

void YoungFrameCommands::showToolBar(int32_t toolbarId, bool show) {
    if (QToolBar* bar = m_frame.itemToolBar(toolbarId, show)) bar->setVisible(show);
}

int YoungFrameCommands::toolBarControlCount(int32_t toolbarId) const {
    return BarControlCount(m_frame.itemToolBar(toolbarId, false));
}

void YoungFrameCommands::removeToolBarControl(int32_t toolbarId, int index) {
    RemoveBarControl(m_frame.itemToolBar(toolbarId, false), index);
}

void YoungFrameCommands::setBarSlider(int32_t controlId, int32_t position) {
    SetControlSlider(m_frame.window(), controlId, position);
}

std::optional<int32_t> YoungFrameCommands::barSlider(int32_t controlId) const {
    return ControlSliderValue(m_frame.window(), controlId);
}

void YoungFrameCommands::setBarSliderSelection(int32_t controlId, int32_t start, int32_t end) {
    SetControlSliderSelection(m_frame.window(), controlId, start, end);
}

std::optional<std::pair<int32_t, int32_t>> YoungFrameCommands::barSliderSelection(int32_t controlId) const {
    return ControlSliderSelection(m_frame.window(), controlId);
}

} // namespace kp::frame
