// CStyleButton: the flat push button of the young-pupil dialogs. It fills
// its face with one colour, shows an icon left of its text (centred when it
// has no text), draws a raised edge while the mouse is over it and a sunken
// one while it is pressed, can behave as a check box, and carries a tooltip.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace kp::young {

class CStyleButton : public QAbstractButton {
    Q_OBJECT
public:
    // The button style bits a dialog template gives.
    static constexpr int kTypeMask = 0x1F;
    static constexpr int kTypeDefaultPush = 1;
    static constexpr int kStyleCheckBox = 2;
    static constexpr int kDefPushCode = 0x10;
    static constexpr int kUndefPushCode = 0x20;

    explicit CStyleButton(QWidget* parent = nullptr);

    // Takes the template's style: the check-box bit makes a check box, a
    // default push button stays the default one.
    void PreSubclassWindow(int style);
    // The icon shown at the size asked (a resized copy when the icon has no
    // picture of that size): 5 for a null icon or a size of 0 x 0 (nothing
    // changes), 1 when no picture can be had of it, 0 when it is kept.
    int SetIcon(const QIcon& icon, int width, int height);
    int SetBackgroundColor(const QColor& colour);
    // A null text does nothing.
    void SetTooltipText(const QString& text);
    // A check box is checked by 1 and 2 (checked, indeterminate), else not;
    // a push button ignores it.
    void SetCheck(int state);
    // The check state of a check box; 0 for a push button.
    int GetCheck() const;
    // The dialog code: default or non-default push button.
    int GetDlgCode() const { return m_default ? kDefPushCode : kUndefPushCode; }

    bool hovered() const { return m_hover; }
    bool isCheckBox() const { return m_checkBox; }
    bool isDefault() const { return m_default; }
    // Whether the face is drawn pushed in.
    bool drawnPressed() const;
    const QPixmap& iconPicture() const { return m_icon; }
    // Where the icon is drawn; empty without one.
    QRect iconRect() const;
    QColor faceColour() const { return m_face; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void hoverOff();

    bool m_hover = false;
    bool m_default = false;
    bool m_checkBox = false;
    QColor m_face;
    QColor m_text;
    int m_check = 0;
    int m_type = kTypeMask;
    QPixmap m_icon;
};

} // namespace kp::young
