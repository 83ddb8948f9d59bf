/*
 * Turns static tables of command ids into the frame's further toolbars, tabbed bars, galleries and
 * floating toggle sets, then starts the frame's timers. buildFrameBarsAndTimers drives it: build
 * makes the bars as children of the main window, the frame takes over the KpFrameBars object and
 * adopts the bars by id, and the timer hooks call back into both. The place of the main toggle set
 * is shared state: reading the options sets m_togglePlaced, and the later arranging steps centre
 * the set only while that flag is false. Tab captions are reloaded when the window gets a language
 * change.
 */
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpPenStateStrip.h"

#include "frame/window/KpCommandControls.h"

#include "frame/EditionBuilders.h"
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "platform/xml/KpXml.h"
#include "frame/commands/SmallCommands.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

// Each row is a toolbar id, its object name and its commands in order; a 0 among the commands
// becomes a separator in fill. The list is static, so pointers to its rows stay valid after the
// call.
const QList<ToolBarResource>& furtherToolBars() {
    static const QList<ToolBarResource> bars = {
        // Subject toolbars.
        {13052, "IDR_SUBJECT_MATH_TOOLBAR", {39721, 39722, 39723, 39724, 39727, 39728, 39729, 39730, 39731, 39732, 39733, 39734, 39735, 39736, 0, 39921, 39922, 39923, 39924, 39925, 39926, 39927, 39928, 39929, 39930, 33921, 33924, 33923, 33922, 0, 40121, 40122, 40123, 40124, 40125}},
        {13053, "IDR_SUBJECT_PHYS_TOOLBAR", {38696, 0, 41726, 41727}},
        {13054, "IDR_SUBJECT_CHEM_TOOLBAR", {40777, 40778}},
        {13055, "IDR_SUBJECT_LETTER_TOOLBAR", {41729, 37148, 37949}},
        {13058, "IDR_SUBJECT_UTILITY_TOOLBAR", {41726, 41727, 41729, 41731}},
        {13059, "IDR_SUBJECT_MUSIC_TOOLBAR", {42428, 38061}},
        {13056, "IDR_SUBJECT_CHINESE_TOOLBAR", {37949, 38060, 36851, 37954}},
        {13057, "IDR_SUBJECT_ENGLISH_TOOLBAR", {37954, 36851, 37956, 37955}},
        // Tabs of the category bar.
        {13101, "IDR_MAIN_TOOLBAR_START", {35353, 35356, 35354, 0, 35516, 35518, 0, 36504, 36505, 36304, 36354, 36511, 0, 35337}},
        {13103, "IDR_MAIN_TOOLBAR_PEN_BOX", {37371, 36948, 36968, 36988, 37008, 37028, 37048, 37068, 37088, 37108, 0, 36926, 36927}},
        {13105, "IDR_MAIN_TOOLBAR_SUBJECT", {12207, 12208, 12209, 12211, 12212}},
        // The command toolbar of the desktop state.
        {13121, "IDR_DESKTOP_MODE_BAR", {35333, 0, 37371, 36948, 37048, 37068, 36926, 36927, 0, 35516, 35518}},
        // The toggle toolbars: the main toolbar in three floating parts, and a second set.
        {13144, "IDR_TOOLBAR_TOGGLE_MAIN1", {35353, 35356, 35354, 0, 35516, 35518}},
        {13025, "IDR_TOOLBAR_TOGGLE_MAIN2", {37371, 36948, 37008, 37048, 37068, 36926, 36927}},
        {13026, "IDR_TOOLBAR_TOGGLE_MAIN3", {36504, 36505, 36304, 0, 35337, 35542, 35311}},
        {13145, "IDR_TOOLBAR_TOGGLE_SECOND1", {36524, 36523, 36607}},
        {13148, "IDR_TOOLBAR_TOGGLE_SECOND2", {37148, 37203, 41731}},
        {13149, "IDR_TOOLBAR_TOGGLE_SECOND3", {37929, 37953, 37954}},
        // The multi-subject edition's own first and second bars of both sets.
        {13152, "IDR_TOOLBAR_TOGGLE_MAIN1_PLENTOR", {35353, 35356, 35354, 0, 35516, 35518, 0, 35307}},
        {13154, "IDR_TOOLBAR_TOGGLE_MAIN2_PLENTOR", {37371, 36948, 37008, 37048, 37068, 36926, 36927, 0, 12207, 12208, 12209}},
        {13155, "IDR_TOOLBAR_TOGGLE_SECOND1_PLENTOR", {36524, 36523, 36607, 0, 35542}},
        {13156, "IDR_TOOLBAR_TOGGLE_SECOND2_PLENTOR", {37148, 37203, 41731, 41727}},
    };
    return bars;
}

// The order matters: build adds the bars to the top dock area in this sequence, so 13058 and 13059
// come before 13056 and 13057.
const QList<int32_t>& subjectToolBarIds() {
    static const QList<int32_t> ids = {13052, 13053, 13054, 13055, 13058, 13059, 13056, 13057};
    return ids;
}

// The first row is the main set, the second row the second set. For modePlentor the rows are
// 13152, 13154, 13026 and 13155, 13156, 13149; otherwise 13144, 13025, 13026 and 13145, 13148,
// 13149. The third bar of each row is thus shared by both cases, and build and the adopting code
// must ask with the same mode to get the same ids.
ToggleBarIds toggleBarIds(int productMode) {
    const bool own = productMode == modePlentor;
    return ToggleBarIds{{{own ? 13152 : 13144, own ? 13154 : 13025, 13026}, {own ? 13155 : 13145, own ? 13156 : 13148, 13149}}};
}

void KpFrameBars::StretchToggleToolBar(int productMode) {
    // The set the teacher sees is wrapped: the second set while its first
    // bar shows, else the main set (the multi-subject edition keeps its
    // main set as placed).
    QWidget* second = m_secondToggle.managed();
    if (second && second->isVisible()) m_secondToggle.SetWrapped();
    else if (productMode != modePlentor && m_mainToggle.managed()) m_mainToggle.SetWrapped();
}

// The flag tells makeTabbedBar where a tab's commands come from: true reads a standard menu, false
// a toolbar resource. The variant changes just the fifth tab, from menu 12251 to toolbar 13105.
QList<TabResource> categoryTabs(bool layoutVariant) {
    return {{13101, false}, {12254, true}, {12253, true}, {13103, false}, layoutVariant ? TabResource{13105, false} : TabResource{12251, true}};
}

// The tables of this file are searched first, so a row here wins over a standard toolbar with the
// same id. The row is not owned by the caller, and an unknown id gives null.
const ToolBarResource* resourceOf(int32_t id) {
    for (const ToolBarResource& r : furtherToolBars())
        if (r.id == id) return &r;
    for (const ToolBarResource& r : standardToolBars())
        if (r.id == id) return &r;
    return nullptr;
}

// An unknown menu gives nullopt, which differs from a menu without commands: makeTabbedBar gives
// up on the first and makes an empty page for the second.
std::optional<QList<int32_t>> menuItemsOf(int32_t id) {
    for (const MenuResource& m : standardMenus())
        if (m.id == id) return m.commands;
    return std::nullopt;
}

namespace {

// The command's string comes first; the command name stands in when the string does not load or
// its text is empty.
QString captionOf(int32_t id) {
    QString text, tip;
    if (LoadCommandString(&text, &tip, id) && !text.isEmpty()) return text;
    return GetCommandNameById(id);
}

// A floating bar of its own: a tool window over the frame that takes no focus.
void makeFloating(QToolBar* bar) {
    // With Qt::Tool the bar is a window of its own although it keeps its parent, so the parent
    // still deletes it. The focus flag and the attribute below belong together: one refuses focus
    // on a click, the other stops the bar from activating when it is shown.
    bar->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setMovable(false);
}

void centreOnScreen(QWidget* w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The size has to be settled before the position is worked out from it. On an available area
    // of 1920 by 1040 at (0, 0), a bar of 400 by 100 goes to (760, 470).
    w->adjustSize();
    const QRect desktop = screen->availableGeometry();
    w->move(desktop.left() + (desktop.width() - w->width()) / 2, desktop.top() + (desktop.height() - w->height()) / 2);
}

} // namespace

// Draws the preview of line type 1 to 10 in the colours of the application palette; any other type
// gives an empty sheet with a border. The size must leave room for the fixed margins below; the
// gallery asks for 62 by 46, which the examples here use.
QPixmap drawBackgroundLines(int type, QSize size) {
    QPixmap picture(size);
    const QPalette palette = QApplication::palette();
    picture.fill(palette.color(QPalette::Base));
    QPainter p(&picture);
    const int w = size.width(), h = size.height();
    QPen line(palette.color(QPalette::Mid), 1);
    QPen dashed(palette.color(QPalette::Mid), 1, Qt::DashLine);
    QPen strong(palette.color(QPalette::Text), 1);
    p.setPen(line);
    // Spreads the lines evenly with the first on top and the last on bottom. rows(6, 6, 40) draws
    // at 6, 12, 19, 26, 33 and 40, the fractions being cut off. The divisor is held at 1 or more
    // so that a single line does not divide by zero.
    auto rows = [&](int count, int top, int bottom) {
        for (int i = 0; i < count; ++i) {
            const int y = top + (bottom - top) * i / std::max(1, count - 1);
            p.drawLine(3, y, w - 4, y);
        }
    };
    // Draws as many squares as fit side by side, each as wide as the band is high, with a gap of
    // two pixels. From 10 to 36 the edge is 26, so squares start at 4 and 32 and a third at 60 no
    // longer fits. bottom must lie below top, because the loop advances by edge + 2. The pen is
    // left dashed afterwards.
    auto squares = [&](bool cross, bool diagonals, int top, int bottom) {
        const int edge = bottom - top;
        for (int x = 4; x + edge <= w - 3; x += edge + 2) {
            p.setPen(strong);
            p.drawRect(x, top, edge, edge);
            p.setPen(dashed);
            if (cross) {
                p.drawLine(x + edge / 2, top, x + edge / 2, bottom);
                p.drawLine(x, top + edge / 2, x + edge, top + edge / 2);
            }
            if (diagonals) {
                p.drawLine(x, top, x + edge, bottom);
                p.drawLine(x + edge, top, x, bottom);
            }
        }
    };
    switch (type) {
    case 1: rows(6, 6, h - 6); break;                                             // horizontal lines
    // The step is 8 at width 62, giving seven lines from 6 to 54. A width below 7 would make the
    // step zero, so the loop relies on a wider picture.
    case 2: for (int x = 6; x < w - 3; x += w / 7) p.drawLine(x, 4, x, h - 5); break; // vertical lines
    case 3:                                                                       // squared paper
        for (int x = 3; x < w; x += 8) p.drawLine(x, 3, x, h - 4);
        for (int y = 3; y < h; y += 8) p.drawLine(3, y, w - 4, y);
        break;
    case 4: squares(true, false, 10, h - 10); break;                              // four-square grid
    case 5: squares(true, true, 10, h - 10); break;                               // eight-way grid
    case 6: rows(4, 10, h - 10); rows(4, 10 + (h - 20) / 2, h - 10); break;       // phonetic lines
    // The upper half gets four lines from 4 to 21, the lower half squares from 25 to 42, whose
    // edge of 17 lets three fit. The lines go first because squares changes the pen.
    case 7: rows(4, 4, h / 2 - 2); squares(true, false, h / 2 + 2, h - 4); break;
    case 8: rows(4, 4, h / 2 - 2); squares(true, true, h / 2 + 2, h - 4); break;
    case 9: p.setPen(strong); rows(5, 12, h - 12); break;                         // music staff
    case 10:                                                                      // handwriting lines
        p.setPen(strong);
        p.drawLine(3, h / 3, w - 4, h / 3);
        p.drawLine(3, 2 * h / 3, w - 4, 2 * h / 3);
        p.setPen(dashed);
        p.drawLine(3, h / 2, w - 4, h / 2);
        p.drawLine(3, h / 6, w - 4, h / 6);
        break;
    default: break;
    }
    // The border is drawn last so that it covers line ends that reach the edge. The rectangle is
    // one less than the size in each direction, since a one-pixel outline would otherwise fall
    // outside the picture.
    p.setPen(palette.color(QPalette::Dark));
    p.drawRect(0, 0, w - 1, h - 1);
    return picture;
}

GallerySet backgroundGridGallery() {
    GallerySet set;
    set.label = QStringLiteral("Built-In");
    // The ids are consecutive and stand for the line types in order: 36356 draws type 1 and 36365
    // type 10. The id is also the command that a click in the gallery sends.
    for (int32_t id = 36356; id <= 36365; ++id) {
        GalleryItem item;
        item.id = id;
        item.description = captionOf(id);
        item.icon = QIcon(drawBackgroundLines(id - 36355, QSize(62, 46)));
        set.items << item;
    }
    return set;
}

// Each file of the folder is decoded here, while the frame is being built, so large folders delay
// the start. A missing folder lists no files and gives an empty set.
GallerySet backgroundPictureGallery(const QString& folder) {
    GallerySet set;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        QImageReader reader(file.absoluteFilePath());
        // Applies the orientation stored in the picture, so that a photo taken sideways is
        // previewed upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            qCInfo(frameWindowLog).noquote() << "background picture" << file.fileName() << "does not load, left out";
            continue;
        }
        GalleryItem item;
        // A picture carries its full path in the description and gets no command id; galleryMenu
        // tells the two kinds of item apart by that id and passes the path on as the background
        // file.
        item.description = file.absoluteFilePath();
        item.icon = QIcon(QPixmap::fromImage(image.scaled(62, 46, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        set.items << item;
    }
    return set;
}

// Hidden commands are skipped but their neighbouring separators stay. A command that cannot be
// added costs a log line, not the bar.
void KpFrameBars::fill(CKpMFCMainFrame& frame, QToolBar* bar, const QList<int32_t>& commands) {
    for (int32_t id : commands) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        if (frame.isCommandHidden(id)) continue;
        // The command's control (a popup command is a split button: command part and arrow part).
        if (!addCommandToBar(frame, bar, 0, id)) qCInfo(frameWindowLog) << "bar" << bar->objectName() << ": command" << id << "has no string, left out";
    }
}

// The bar is neither docked nor recorded here; build does that, as a docked bar and a floating one
// need different steps.
QToolBar* KpFrameBars::makeBar(CKpMFCMainFrame& frame, const ToolBarResource& r, QWidget* parent, bool floating) {
    auto* bar = new CTooltipToolBar(captionOf(r.id), parent);
    bar->setObjectName(QString::fromLatin1(r.objectName));
    bar->setIconSize(QSize(24, 24));
    fill(frame, bar, r.commands);
    if (floating) makeFloating(bar);
    return bar;
}

// Gives null when the bar has no command name or when one of its tabs has no known source; a bar
// with some of its tabs is not handed out.
QToolBar* KpFrameBars::makeTabbedBar(CKpMFCMainFrame& frame, int32_t id, const QList<TabResource>& tabs) {
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) return nullptr;
    auto* bar = new QToolBar(captionOf(id), frame.window());
    bar->setObjectName(name);
    makeFloating(bar);
    auto* pages = new QTabWidget(bar);
    pages->setObjectName(name + QStringLiteral("Tabs"));
    pages->setDocumentMode(true);
    pages->tabBar()->setFixedHeight(24);
    for (const TabResource& t : tabs) {
        QList<int32_t> commands;
        if (t.menu) {
            const auto items = menuItemsOf(t.id);
            if (!items) {
                // Deleting the bar also deletes the tab widget and the pages made so far, as they
                // are its children. m_tabs does not know the bar yet, so no entry is left behind.
                delete bar;
                return nullptr;
            }
            commands = *items;
        } else if (const ToolBarResource* r = resourceOf(t.id)) {
            commands = r->commands;
        } else {
            delete bar;
            return nullptr;
        }
        auto* page = new CTooltipToolBar(pages);
        page->setObjectName(QStringLiteral("Tab%1").arg(t.id));
        page->setIconSize(QSize(24, 24));
        page->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        fill(frame, page, commands);
        const int index = pages->addTab(page, frameCommandIcon(t.id, 16), captionOf(t.id));
        pages->tabBar()->setTabData(index, t.id); // the id the caption comes back from
    }
    pages->setCurrentIndex(0);
    bar->addWidget(pages);
    // Room for the widest hint of the tabs, the left margin counted twice for both sides, and 8
    // spare pixels: a hint of 600 with a margin of 4 gives 616.
    bar->setMinimumWidth(pages->sizeHint().width() + 2 * bar->layout()->contentsMargins().left() + 8);
    // Recorded only once the bar is complete, so RestoreTabCaptions can use each entry without a
    // check.
    m_tabs.insert(id, pages);
    return bar;
}

// Needs the main window and the frame's command actions to exist already. A subject, command or
// category bar that cannot be made is left out, while a toggle bar without a resource or a set
// that does not attach ends the build with false.
bool KpFrameBars::build(CKpMFCMainFrame& frame) {
    QMainWindow* window = frame.window();
    const CUIBuilder* builder = state().builder;
    const bool variant = builder && builder->orvaneMode;
    // Subject toolbars: docked at the top, hidden until a subject or a request shows them.
    for (int32_t id : subjectToolBarIds()) {
        const ToolBarResource* r = resourceOf(id);
        if (!r || !GetCommandNameTable().commandString(id).size()) {
            qCWarning(frameWindowLog) << "subject toolbar" << id << "has no string; left out";
            continue;
        }
        QToolBar* bar = makeBar(frame, *r, window, false);
        window->addToolBar(Qt::TopToolBarArea, bar);
        bar->hide();
        ToolbarResizeProxy::attach(bar); // floated out, its bottom edge sets its height
        m_bars.insert(id, bar);
    }
    // The command toolbar: tabbed, or a plain floating bar when the edition asks for no tabs.
    const auto* multi = dynamic_cast<const CMultiSubjectsBuilder*>(builder);
    // multi is null for a missing builder as well as for one of another type, so the tabbed form
    // is the default.
    QToolBar* command = multi && multi->wndToolbarNoLayer
                            ? makeBar(frame, *resourceOf(IDR_DESKTOP_MODE_BAR), window, true)
                            : makeTabbedBar(frame, IDR_DESKTOP_MODE_BAR, {{IDR_DESKTOP_MODE_BAR, false}});
    QToolBar* category = makeTabbedBar(frame, IDR_MAIN_TOOLBAR, categoryTabs(variant));
    // A bar whose names or menus are missing is left out with a log line; the frame still starts.
    for (const auto& [id, bar] : {std::pair<int32_t, QToolBar*>{IDR_DESKTOP_MODE_BAR, command},
                                  std::pair<int32_t, QToolBar*>{IDR_MAIN_TOOLBAR, category}}) {
        if (!bar) {
            qCWarning(frameWindowLog) << "bar" << id << "could not be made; left out";
            continue;
        }
        centreOnScreen(bar);
        bar->hide();
        // The height can be dragged on the plain form of the bar; the tabbed form gets no resize
        // proxy.
        if (id == IDR_DESKTOP_MODE_BAR && multi && multi->wndToolbarNoLayer) ToolbarResizeProxy::attach(bar);
        m_bars.insert(id, bar);
    }
    // The toggle style: two sets of three floating bars, each held together.
    if (builder && builder->toggleMainToolbarStyle) {
        const ToggleBarIds ids = toggleBarIds(state().mode);
        const int32_t(&sets)[2][3] = ids.sets;
        for (int s = 0; s < 2; ++s) {
            QToolBar* made[3] = {};
            for (int i = 0; i < 3; ++i) {
                const ToolBarResource* r = resourceOf(sets[s][i]);
                // A set works as three bars together, so a missing one cannot simply be skipped as
                // above.
                if (!r) return false;
                made[i] = makeBar(frame, *r, window, true);
                made[i]->adjustSize();
                made[i]->hide();
                m_bars.insert(r->id, made[i]);
            }
            CToggleToolBar& toggle = s == 0 ? m_mainToggle : m_secondToggle;
            // The bars are handed over from third to first, the reverse of the order in
            // toggleBarIds.
            if (!toggle.Attach(made[2], made[1], made[0])) return false;
        }
    }
    // The galleries: background lines and the pictures of the program's background folder.
    m_grids = backgroundGridGallery();
    // Both sets are members because the menus made from them keep pointers to them; they must not
    // be replaced while those menus live.
    m_pictures = backgroundPictureGallery(programFolder() + QStringLiteral("Image/Background"));
    for (const auto& [id, set] : {std::pair<int32_t, const GallerySet*>{ID_SLIDE_DRAWBACKGROUND_PROPERTY, &m_grids},
                                  std::pair<int32_t, const GallerySet*>{ID_SLIDE_BACKGROUND_CHANGE, &m_pictures}})
        if (QAction* a = frame.commandAction(id)) a->setMenu(galleryMenu(frame, *set, id));
    // The table command offers the table-size selector as its popup.
    if (QAction* table = frame.commandAction(ID_UTILITY_TABLE); table && !table->menu()) {
        auto* menu = new QMenu(window);
        menu->setObjectName(QStringLiteral("TableSizeMenu"));
        auto* selector = new CControlTable(menu);
        auto* host = new QWidgetAction(menu);
        host->setDefaultWidget(selector);
        menu->addAction(host);
        CKpMFCMainFrame* target = &frame;
        // The popup closes before the command runs, so it is not left open over whatever the
        // command shows. The picked size travels as the two numbers of the control command.
        selector->picked = [target, menu](QSize size) {
            menu->close();
            target->OnControlCommand(NotifyExecute, ID_UTILITY_TABLE, size.width(), size.height());
        };
        // setMenu does not take ownership; the menu belongs to the window. It has to be set before
        // the loop below, which makes split buttons just of commands that have a menu by then.
        // That loop also reaches floating bars and tab pages, as they are descendants of the
        // window.
        table->setMenu(menu);
    }
    // The commands that got a popup here are split buttons on every bar that shows them.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)); button && a->menu())
                button->setPopupMode(QToolButton::MenuButtonPopup);
    return true;
}

// The click handler keeps the addresses of the frame and of the set, so both must outlive the
// menu. The menu is a child of the window.
QMenu* KpFrameBars::galleryMenu(CKpMFCMainFrame& frame, const GallerySet& set, int32_t command) {
    auto* menu = new QMenu(frame.window());
    menu->setObjectName(QStringLiteral("Gallery%1").arg(command));
    if (!set.label.isEmpty()) menu->addSection(set.label);
    auto* list = new QListWidget(menu);
    list->setObjectName(QStringLiteral("GalleryItems"));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(62, 46));
    list->setGridSize(set.itemSize);
    list->setMovement(QListView::Static);
    // Five columns and as many rows as the items need, rounded up: 10 items give (10 + 4) / 5 = 2
    // rows, 11 give 3. An empty set still gets one row so that the popup does not collapse.
    list->setFixedSize(set.itemSize.width() * 5 + 8, set.itemSize.height() * std::max<int>(1, (set.items.size() + 4) / 5) + 8);
    for (int i = 0; i < set.items.size(); ++i) {
        auto* item = new QListWidgetItem(set.items[i].icon, QString(), list);
        // A command item shows its caption; a picture shows its file name without the folder.
        item->setToolTip(set.items[i].id ? set.items[i].description : QFileInfo(set.items[i].description).fileName());
        item->setData(Qt::UserRole, i);
    }
    auto* host = new QWidgetAction(menu);
    host->setDefaultWidget(list);
    menu->addAction(host);
    CKpMFCMainFrame* target = &frame;
    const GallerySet* items = &set;
    // The menu is the context object, so the connection ends when the menu is deleted. The clicked
    // item yields an index into the set, which is checked against the set's present length.
    QObject::connect(list, &QListWidget::itemClicked, menu, [target, items, menu](QListWidgetItem* clicked) {
        const int i = clicked->data(Qt::UserRole).toInt();
        menu->close();
        if (i < 0 || i >= items->items.size()) return;
        const GalleryItem& item = items->items[i];
        if (item.id) {
            target->OnFrameCommand(item.id); // the background-line command of the item
            return;
        }
        // A picture: it becomes the active page's background.
        kp::ComPtr<IKpSlides> slides;
        // The presentation, its slides and the active slide are each tested in turn; if one is
        // missing, the click changes nothing. The two ComPtr objects release what they received at
        // the end of the handler.
        kp::ComPtr<IKpSlide> slide;
        if (IKpPresentation* p = target->currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides &&
                                                               SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide)
            slide->put_SlideBackFile(item.description);
    });
    return menu;
}

QToolBar* KpFrameBars::bar(int32_t id) const { return m_bars.value(id); }
QTabWidget* KpFrameBars::tabs(int32_t id) const { return m_tabs.value(id); }

// Each tab kept its resource id as tab data, so the caption can be fetched again in the new
// language without rebuilding pages or changing the current tab.
void KpFrameBars::RestoreTabCaptions() {
    for (QTabWidget* pages : m_tabs)
        for (int i = 0; i < pages->count(); ++i) pages->setTabText(i, captionOf(pages->tabBar()->tabData(i).toInt()));
}

// Reads or writes the arrangement and place of the main toggle set. A missing or unreadable layout
// becomes -1 and missing rows become 2.
int32_t KpFrameBars::exchangeToggleOptions(const kp::xml::Element& options, bool loading) {
    QWidget* first = m_mainToggle.managed();
    if (loading) {
        bool ok = false;
        int layout = options.attributeOr("ToggleToolBarMainLayout", QString()).toInt(&ok);
        if (!ok) layout = -1;
        int rows = options.attributeOr("ToggleToolBarMainRows", QString()).toInt(&ok);
        if (!ok) rows = 2;
        m_mainToggle.Arrange(layout, rows);
        const QStringList pos = options.attributeOr("ToggleToolBarMainPos", QString()).split(u',');
        int v[4] = {0, 0, 0, 0};
        bool all = pos.size() == 4;
        // The loop stops at the first part that is not a number, and a text without exactly four
        // parts does not enter it; either way no place is taken.
        for (int i = 0; all && i < 4; ++i) v[i] = pos[i].trimmed().toInt(&all);
        // The text holds left, top, right and bottom with the last two exclusive, whereas QRect's
        // corners are inclusive. "100,50,400,90" becomes a rectangle of 300 by 40 at (100, 50).
        // "0,0,0,0" becomes an empty one, which counts as no place.
        const QRect place = all ? QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1)) : QRect();
        if (first && place.isValid() && !place.isEmpty()) {
            first->move(place.topLeft()); // the companions follow
            m_togglePlaced = true;
        } else {
            m_togglePlaced = false; // no place kept: centred once the layout is read
        }
    } else {
        options.setAttributeInt32("ToggleToolBarMainLayout", m_mainToggle.GetCurrentLayout());
        options.setAttributeInt32("ToggleToolBarMainRows", m_mainToggle.GetCurrentRows());
        // A set that was not placed yet is written as 0,0,0,0, so the next load centres it.
        // frameGeometry matches move, which also counts the window frame, so the place does not
        // drift from one run to the next.
        const QRect g = first && m_togglePlaced ? first->frameGeometry() : QRect();
        options.setAttribute("ToggleToolBarMainPos", g.isValid() ? QStringLiteral("%1,%2,%3,%4").arg(g.left()).arg(g.top())
                                                                        .arg(g.right() + 1).arg(g.bottom() + 1)
                                                                  : QStringLiteral("0,0,0,0"));
    }
    return ID_UISTATE_FULLSCREEN;
}

// Runs after the options were read, because it relies on m_togglePlaced from there. The second set
// has no stored place and is arranged and centred at each call; the main set is centred just when
// no place was read.
void KpFrameBars::arrangeTogglesAfterLoad(const QRect& desktop) {
    if (m_secondToggle.managed()) {
        m_secondToggle.Arrange(-1, 1);
        m_secondToggle.CenterOnDesktop(desktop);
    }
    if (m_mainToggle.managed() && !m_togglePlaced) {
        m_mainToggle.CenterOnDesktop(desktop);
        m_togglePlaced = true;
    }
}

// Called from a timer hook. The flag keeps a place that was read or centred earlier; Show(1)
// follows in either case, and without a main set nothing happens.
void KpFrameBars::placeFirstToggleBar() {
    if (!m_mainToggle.managed()) return;
    if (!m_togglePlaced) {
        m_mainToggle.CenterOnDesktop();
        m_togglePlaced = true;
    }
    m_mainToggle.Show(1);
}

} // namespace kp::frame

#include "frame/commands/FrameUIState.h"
#include "frame/window/KpFrameTimers.h"
#include "frame/window/KpRibbonTheme.h"

#include <QScreen>

namespace kp::frame {

namespace {

// The board type of Configure.xml sizes the bars of the File, View, Page
// and Insert popups: small on a narrow screen, large on a wide one.
bool applyBoardTypeSizes(CKpMFCMainFrame& frame) {
    // Each way out answers true, also when there is no builder, no screen or no change to make, so
    // the result does not tell whether sizes changed.
    const CUIBuilder* builder = state().builder;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!builder || !screen) return true;
    const ToolbarButtonSize size = boardTypeToolbarSize(builder->configurePath, screen->geometry().width());
    if (size == ToolbarButtonSize::Unchanged) return true;
    const int edge = size == ToolbarButtonSize::Small ? 24 : 32;
    for (int32_t id : boardTypeToolbars())
        if (QToolBar* bar = frame.toolBar(id)) bar->setIconSize(QSize(edge, edge));
    return true;
}

} // namespace

// Installed on the main window. The event is passed on to the base class, which does not consume
// it, so the window still handles its own language change.
bool KpFrameBars::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LanguageChange) RestoreTabCaptions();
    return QObject::eventFilter(watched, event);
}

KpFrameBars* frameBarsOf(const CKpMFCMainFrame& frame) { return frame.frameBars(); }

// The raw pointer is handed out only while its companion mark still tests true, so callers must be
// ready for null.
KpFrameTimers* CKpMFCMainFrame::frameTimers() const { return m_frameTimersAlive ? m_frameTimers : nullptr; }

void CKpMFCMainFrame::setFrameTimers(KpFrameTimers* timers) {
    m_frameTimers = timers;
    m_frameTimersAlive = timers;
}

void CKpMFCMainFrame::takeFrameBars(std::unique_ptr<KpFrameBars> bars) { m_frameBars = std::move(bars); }

KpFrameTimers* frameTimersOf(const CKpMFCMainFrame& frame) { return frame.frameTimers(); }

// The order of steps matters: the bars are built, handed to the frame and adopted before the
// timers start, because the hooks reach them through the frame. Without a window or after a failed
// build it answers false, and the frame receives neither bars nor timers.
bool buildFrameBarsAndTimers(CKpMFCMainFrame& frame) {
    QMainWindow* window = frame.window();
    if (!window) return false;
    applyRibbonTheme();
    auto made = std::make_unique<KpFrameBars>();
    if (!made->build(frame)) return false;
    window->installEventFilter(made.get());
    // Taken before the move, which leaves made empty; the hooks below use this pointer, so the
    // frame must keep the bars as long as the timers run.
    KpFrameBars* holder = made.get();
    frame.takeFrameBars(std::move(made));
    for (int32_t id : subjectToolBarIds()) frame.adoptToolBar(id, holder->bar(id));
    for (int32_t id : {IDR_MAIN_TOOLBAR, IDR_DESKTOP_MODE_BAR})
        if (QToolBar* bar = holder->bar(id)) frame.adoptToolBar(id, bar);
    // Without the toggle style build made none of these bars, and each lookup gives null and is
    // passed over.
    for (const auto& set : toggleBarIds(state().mode).sets)
        for (int32_t id : set)
            if (QToolBar* bar = holder->bar(id)) frame.adoptToolBar(id, bar);

    CKpMFCMainFrame* f = &frame;
    FrameTimerHooks hooks;
    // The desktop state may hide the window: its bars are still watched.
    hooks.closing = [f] { return !f->window() || (!f->window()->isVisible() && f->GetUIStateId() != ID_UISTATE_DESKTOP); };
    // The work repeated by the watch timer, in this order; each step is a method of the frame, so
    // the hook itself keeps no state.
    hooks.watch = [f] {
        f->KeepBarsInPlace();
        f->KeepTrayInFront();
        f->UpdateItemContextToolbars();
        f->UpdatePlaybackToolbar();
        f->UpdateOfficeDocumentToolbars();
        f->WatchMinimiseRestore();
        f->WatchWaitingPicture();
    };
    hooks.refreshPopup = [f](int32_t id) { f->RefreshCommandPopup(id); };
    // Not the opposite of closing: with a hidden window in the desktop state both answer false.
    hooks.hasMainWindow = [f] { return f->window() && f->window()->isVisible(); };
    hooks.boardTypeStep = [f] { return applyBoardTypeSizes(*f); };
    hooks.slideZoom = [f](float zoom) {
        kp::ComPtr<IKpSlides> slides;
        if (IKpPresentation* p = f->currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
            slides->put_SlideRatioSize(zoom);
    };
    hooks.selectThumbnails = [f] { f->paneAction(QStringLiteral("ID_TABS_THUMBNAIL"), QStringLiteral("Select"), {}); };
    hooks.placeFirstToggleBar = [holder] { holder->placeFirstToggleBar(); };
    if (holder->mainToggle().managed()) frame.setOptionsPart(holder);
    // The window owns the timers as their parent, while the frame keeps just a pointer, which is
    // why frameTimers checks before it hands that out. The hooks are moved in, so they must be
    // complete by now.
    auto* timers = new KpFrameTimers(window, std::move(hooks));
    timers->setObjectName(QStringLiteral("FrameTimers"));
    frame.setFrameTimers(timers);
    // Started last, so that a hook that fires finds the timers already registered with the frame.
    timers->start();
    return true;
}

} // namespace kp::frame
