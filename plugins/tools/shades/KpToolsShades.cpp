/*
 * Runs the curtain, the wrap screen and the spotlight: CreateTool makes the window over the tool's
 * model, and the window sends its menu's choices back through onShadeCommand. That method changes
 * the model or the tool's state, then calls follow() where the window has to match the model
 * again. The model is made in the constructor, before there is a window, and the window refers to
 * it, so it must outlive that window. The colour, picture and rectangle dialogs come from one
 * replaceable set shared by the tools.
 */
#include "plugins/tools/shades/KpToolsShades.h"

#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>

namespace kp::gizmark {

namespace {

// The 16 custom colours of every colour dialog of the plug-in: white the
// first time, then whatever the user made of them, for the process's life.
void prepareCustomColours() {
    static bool done = false;
    // Qt keeps the custom colours in one process-wide table. A second filling would wipe the
    // colours the user has stored since the first dialog.
    if (done) return;
    done = true;
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) QColorDialog::setCustomColor(i, Qt::white);
}

ShadeDialogs defaultDialogs() {
    ShadeDialogs d;
    d.colour = [](QColor initial, QWidget* owner) -> std::optional<QColor> {
        prepareCustomColours();
        QColorDialog dialog(initial, owner);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedColor();
    };
    d.picture = [](QWidget* owner, const QString& filter) {
        // An empty string comes back on cancel. DontResolveSymlinks keeps the path of a chosen
        // link itself instead of its target's.
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter, nullptr,
                                            QFileDialog::ReadOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    };
    d.rectangle = [](QPoint origin, QWidget* owner) {
        KpRectPickerDialog picker(origin, owner);
        picker.exec(); // both endings alike: the points tell
        return std::pair{picker.model().start(), picker.model().end()};
    };
    return d;
}

// Finds the top-level window to own a shade or a dialog. An unknown handle falls back to the
// active window, which is null when the application has none, so callers must accept a null owner.
QWidget* ownerOf(LONG parentWindow) {
    QWidget* owner = findWindowWidget(parentWindow);
    return owner ? owner->window() : QApplication::activeWindow();
}

QSize screenSize() { return kp::win::currentScreenInfo().primaryScreen().size(); }

void setStaysOnTop(QWidget* w, bool topmost) {
    if (!w) return;
    // Read before the flag changes, because the change hides the window and isVisible() would then
    // be false. A window that was hidden beforehand stays hidden.
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) w->show(); // a changed flag takes the window down
}

} // namespace

// Hands out the set by reference, so an assignment to one of its members holds for the tools'
// later dialogs until resetShadeDialogs() puts the defaults back.
ShadeDialogs& shadeDialogs() {
    static ShadeDialogs dialogs = defaultDialogs();
    return dialogs;
}

void resetShadeDialogs() { shadeDialogs() = defaultDialogs(); }

// Qt matches files by the patterns in the last parentheses, parted by spaces. The earlier
// parentheses belong to the label the user reads, so a new extension has to go into both.
QString CurtainPictureFilter() {
    return QStringLiteral("All Image Files (*.bmp;*.jpg;*.jpeg;*.gif;) (*.bmp *.jpg *.jpeg *.gif)");
}

QString WrapScreenPictureFilter() {
    return QStringLiteral("All Image Files (*.bmp;*.jpg;*.jpeg;*.gif;*.png) (*.bmp *.jpg *.jpeg *.gif *.png)");
}

// ---- the curtain and the wrap screen ----

template <class D, class I>
CKpCoverTool<D, I>::CKpCoverTool() {
    const QSize screen = screenSize();
    QRect range(QPoint(0, 0), screen);
    if (D::kKind == KpCoverModel::Kind::Curtain) {
        // The curtain starts on the work area; the plug-in object gives it the screen.
        const QRect area = kp::win::currentScreenInfo().workAreaNearest(QPoint(0, 0));
        // Just the size of the work area is used, placed at 0,0. On a 1920x1080 screen with a
        // 40-pixel bar the curtain starts as 0,0 1920x1040; an invalid area leaves the full
        // screen.
        if (area.isValid()) range = QRect(QPoint(0, 0), area.size());
    }
    this->m_resetRange = range;
    m_model = std::make_unique<KpCoverModel>(D::kKind, range);
}

// Places the cover at the reset range moved by the origin. The rectangle goes into the model first
// because follow() takes it from there. A later call reuses a window that still stands, and with
// nShow 0 the window is prepared without being shown.
template <class D, class I>
HRESULT CKpCoverTool<D, I>::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    m_model->setRect(this->m_resetRange.translated(this->m_origin));
    if (!this->m_window) this->m_window = new KpCoverWindow(*m_model, *this, ownerOf(parentWindow));
    window()->follow();
    this->m_topmost = true;
    if (nShow != 0) this->m_window->show();
    return S_OK;
}

template <class D, class I>
void CKpCoverTool<D, I>::applyTopmost() {
    setStaysOnTop(this->m_window.data(), this->m_topmost);
}

// Cases that end in break reach follow() at the bottom; those that return have nothing more to
// redraw or have dealt with the window themselves. The window may be null, so it is tested before
// each use.
template <class D, class I>
void CKpCoverTool<D, I>::onShadeCommand(int32_t id) {
    KpCoverWindow* w = window();
    const bool curtain = D::kKind == KpCoverModel::Kind::Curtain;
    switch (id) {
    case ID_COVER_MOVE_VERTICAL: m_model->toggleVertical(); return;
    case ID_COVER_MOVE_HORIZONTAL: m_model->toggleHorizontal(); return;
    case ID_COVER_EXIT:
        this->m_state = ToolsState_Hide;
        if (w) w->hide();
        return;
    case ID_COVER_RESET:
        // The curtain's reset goes back to the whole screen at the origin, dropping a rectangle
        // picked earlier. The wrap screen keeps its range and so returns to the last picked
        // rectangle.
        if (curtain) this->m_resetRange = QRect(this->m_origin, screenSize());
        m_model->reset(this->m_resetRange);
        break;
    case ID_COVER_COLOUR:
        if (const std::optional<QColor> c = shadeDialogs().colour(m_model->colour(), QApplication::activeWindow()))
            m_model->setColour(*c);
        break;
    case ID_COVER_PICTURE: {
        const QString path = shadeDialogs().picture(QApplication::activeWindow(),
                                                    curtain ? CurtainPictureFilter() : WrapScreenPictureFilter());
        // Unlike a cancelled colour, a cancelled picture is passed on: the model receives the
        // empty path.
        m_model->setPicture(path);
        break;
    }
    case ID_COVER_STRETCH:
    case ID_COVER_TILE:
        if (!m_model->setStretch(id == ID_COVER_STRETCH)) return;
        break;
    case ID_COVER_SPECIFY_RECT: {
        // The opaque cover would hide the very screen the user is to pick from, so it is away
        // while the picker runs. It is shown again below even if no rectangle came of it.
        if (w) w->hide();
        const auto [start, end] = shadeDialogs().rectangle(this->m_origin, QApplication::activeWindow());
        if (const std::optional<QRect> r = PickedRectangle(start, end)) {
            // The picked points count from the origin. With the origin at 100,50 a rectangle at
            // 10,20 lands at 110,70, its size unchanged.
            this->m_resetRange = r->translated(this->m_origin);
            m_model->setRect(this->m_resetRange);
        }
        if (w) {
            w->follow();
            w->show();
        }
        return;
    }
    case ID_COVER_TOPMOST:
        this->m_topmost = !this->m_topmost;
        applyTopmost();
        return;
    default: return;
    }
    if (w) w->follow();
}

// The template's members are defined in this source file, so these two instantiations give other
// sources something to link to. A further cover tool needs its own line here.
template class CKpCoverTool<CKpToolsCurtain, IKpToolsCurtain>;
template class CKpCoverTool<CKpToolsWrapScreen, IKpToolsWrapScreen>;

const kp::DispatchTable<CKpToolsCurtain>& CKpToolsCurtain::dispatchTable() {
    static const kp::DispatchTable<CKpToolsCurtain> table;
    return table;
}

const kp::DispatchTable<CKpToolsWrapScreen>& CKpToolsWrapScreen::dispatchTable() {
    static const kp::DispatchTable<CKpToolsWrapScreen> table;
    return table;
}

// ---- the spotlight ----

CKpToolsSpotLight::CKpToolsSpotLight() {
    const QSize screen = screenSize();
    m_resetRange = QRect(QPoint(0, 0), screen);
    m_model = std::make_unique<KpSpotlightModel>(screen, screen);
}

const kp::DispatchTable<CKpToolsSpotLight>& CKpToolsSpotLight::dispatchTable() {
    static const kp::DispatchTable<CKpToolsSpotLight> table;
    return table;
}

HRESULT CKpToolsSpotLight::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    // The model is replaced just while there is no window, since a living window would be left
    // with a reference to the destroyed one.
    if (!m_window) {
        // The shade covers the range; the light keeps its shape and bounds.
        m_model = std::make_unique<KpSpotlightModel>(m_resetRange.size(), screenSize());
        m_window = new KpSpotlightWindow(*m_model, *this, ownerOf(parentWindow));
    }
    m_window->setGeometry(m_resetRange.translated(m_origin));
    // Topmost, though "Topmost" starts unchecked.
    m_topmost = false;
    if (nShow != 0) {
        // The shape is built and followed before show(), so the hole for the light is there when
        // the shade appears.
        m_model->build(m_model->shape(), m_model->bounds());
        window()->follow();
        m_window->show();
    }
    return S_OK;
}

void CKpToolsSpotLight::applyTopmost() { setStaysOnTop(m_window.data(), m_topmost); }

void CKpToolsSpotLight::onShadeCommand(int32_t id) {
    KpSpotlightWindow* w = window();
    switch (id) {
    case ID_SPOT_EXIT:
        m_state = ToolsState_Hide;
        if (w) w->hide();
        return;
    case ID_SPOT_TOPMOST:
        m_topmost = !m_topmost;
        applyTopmost();
        return;
    case ID_SPOT_RESET:
        if (w) w->setGeometry(m_resetRange);
        m_model->reset(m_resetRange.size());
        m_state = ToolsState_Show;
        break;
    case ID_SPOT_COLOUR:
        if (const std::optional<QColor> c = shadeDialogs().colour(m_model->colour(), QApplication::activeWindow()))
            m_model->setColour(*c);
        break;
    case ID_SPOT_SPECIFIED: {
        if (w) w->hide();
        const auto [start, end] = shadeDialogs().rectangle(m_origin, QApplication::activeWindow());
        // The picker's points are overlay pixels from the origin: on the screen, offset by it.
        m_model->specify(start + m_origin, end + m_origin, w ? w->pos() : m_resetRange.topLeft());
        if (w) {
            w->follow();
            w->show();
        }
        return;
    }
    default:
        // The remaining ids are the model's own commands. False means there is nothing to follow,
        // so the window is left alone.
        if (!m_model->command(id)) return;
        break;
    }
    if (w) w->follow();
}

} // namespace kp::gizmark
