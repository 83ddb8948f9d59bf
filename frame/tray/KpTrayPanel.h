// The tool tray ("Tray.swf"): a screen-wide translucent window over the
// desktop with a bar of the tray's items, group by group. The frame feeds it
// through the movie's functions (AddItems, UpdateItems, HideItem,
// SetItemStatus, SetDeskTopModel, SetMouseStatus, AddSlide) and reads its
// layout back with MainFlashTraySave. A click sends "onMenuItemClick" with
// the item's command name; dragging an item onto another of its group swaps
// their places; every second it asks for the status ("onGetItemStatus").
// Only the bar takes input: the rest of the screen belongs to the windows below.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace kp::frame::tray {

void RegisterTrayPanel();

class CKpTrayPanel : public kp::flash::CKpMoviePanel {
    Q_OBJECT
public:
    static constexpr int kSide = 48;
    static constexpr int kGap = 6;
    static constexpr int kGroupGap = 18;
    static constexpr int kMaxItems = 500;      // more are not read
    static constexpr int kPollMs = 1000;

    struct Item {
        QString group, id, caption, icon;
        int index = -2;
        QImage picture;
        QRect rect; // on the bar; empty when not shown
    };

    explicit CKpTrayPanel(QWidget* parent = nullptr);

    QString CallFunction(const QString& request) override;
    void Play() override;

    // The picture of a command without a readable picture file.
    std::function<QImage(const QString& name)> fallbackIcon;
    // The bar's own button at its end, beside the items (never one of them,
    // never stored with them): a click sends its command name as an item
    // click does. Shown in the tray state, not over the desktop; an empty
    // name shows none.
    void SetReturnButton(const QString& name, const QString& caption, const QImage& picture);
    QRect returnButtonRect() const { return m_return.rect; }

    const QList<Item>& items() const { return m_items; }
    // The item of a command name shown on the bar; -1 for none.
    int ShownItem(const QString& id) const;
    const QString& activeItem() const { return m_active; }
    bool desktopModel() const { return m_desktop; }
    bool mouseStatus() const { return m_mouse; }
    const QString& slideType() const { return m_slide; }
    // The items as an "Items" document in the tray's order.
    QString LayoutXml() const;

    // The items shown on the bar as buttons for assistive technology, named
    // by their caption; pressing one sends its command as a click does.
    bool HasPaintedButtons() const override { return true; }
    int PaintedButtonCount() const override;
    QString PaintedButtonName(int button) const override;
    QString PaintedButtonDescription(int button) const override;
    QRect PaintedButtonRect(int button) const override;
    int PaintedButtonAt(const QPoint& point) const override;
    bool PressPaintedButton(int button) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool LoadItems(const QString& xml);
    void Layout();
    int ItemAt(QPoint at) const;
    // The item of the n-th shown one; -1 past the last.
    int ShownItemAt(int n) const;
    int ShownItemCount() const;
    const Item* PaintedButton(int button) const;
    QImage PictureOf(const Item& item, int side) const;

    QList<Item> m_items;
    Item m_return;
    QString m_stateGroup;
    QSet<QString> m_hidden;
    QString m_active, m_slide;
    bool m_desktop = false, m_mouse = false;
    int m_pressed = -1;
    bool m_returnPressed = false;
    QRect m_bar;
    QTimer m_poll;
};

} // namespace kp::frame::tray
