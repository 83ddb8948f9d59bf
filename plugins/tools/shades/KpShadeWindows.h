// The windows of the shades: the rectangle picker's full-screen veil, the
// opaque cover of the curtain and the wrap screen, and the spotlight's shade
// with its hole cut by the window's shape (so input in the light reaches the
// windows beneath). Each paints its model and hands it the pointer; the
// context menus are made anew for every opening with their check marks.
#pragma once

#include "plugins/tools/shades/KpShadeModels.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace kp::gizmark {

// What a shade window asks its tool.
class KpShadeHost {
public:
    virtual ~KpShadeHost() = default;
    virtual void onShadeCommand(int32_t id) = 0;
    virtual bool topmostChecked() const = 0;
};

// The rectangle picker: topmost over the screen from the origin, a veil of
// the dialog colour at opacity 125/255 (with a compositor), the red 2-pixel
// band while the button is held. A release accepts; Enter accepts and Esc
// rejects without changing the points.
class KpRectPickerDialog : public QDialog {
public:
    KpRectPickerDialog(QPoint origin, QWidget* owner);
    const KpRectPickerModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KpRectPickerModel m_model;
};

// The curtain's or the wrap screen's window: frameless, topmost, opaque.
class KpCoverWindow : public QWidget {
public:
    KpCoverWindow(KpCoverModel& model, KpShadeHost& host, QWidget* owner);
    // Back to the model's rectangle, repainted.
    void follow();
    QMenu* menu() const { return m_menu.data(); }
    void pointerPress(QPoint client);
    void pointerMove(QPoint client);
    void pointerRelease(QPoint client, QPoint screen);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openMenu(QPoint screen);
    KpCoverModel& m_model;
    KpShadeHost& m_host;
    QPointer<QMenu> m_menu;
};

// The spotlight's shade over its range, shaped to the range minus the light.
class KpSpotlightWindow : public QWidget {
public:
    KpSpotlightWindow(KpSpotlightModel& model, KpShadeHost& host, QWidget* owner);
    // The shape from the model again, repainted; and the opacity.
    void follow();
    QMenu* menu() const { return m_menu.data(); }
    void pointerPress(QPoint client);
    void pointerMove(QPoint client);
    void pointerRelease(QPoint client, QPoint screen);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openMenu(QPoint screen);
    KpSpotlightModel& m_model;
    KpShadeHost& m_host;
    QPointer<QMenu> m_menu;
};

// The menu texts' numbers for the sub-menus.
inline constexpr uint32_t IDS_MENU_PHOTO_LOCATION = 2071;
inline constexpr uint32_t IDS_MENU_TRANSPARENCY = 2081;
inline constexpr uint32_t IDS_MENU_SHAPE = 2082;

} // namespace kp::gizmark
