// The colour palette panel ("Palette.swf"): a grid of standard colours, a
// row of custom colours and three buttons. Calls in: "onSetCurrentColor"
// (marks the colour), "onInitCustomColor" (the custom row, colour texts
// separated by commas), "onCustomColorResult" (a colour the user made, put in
// front of the custom row and marked). Commands out: "onSelectColor" with
// the colour clicked, "onCustomColor" (make a colour), "onSaveCustomColor"
// with the custom row, "onClosePalette". Colours are texts "0xRRGGBB"; a
// text that is not one is ignored with a log line. The standard colours and
// the buttons' texts come from Palette.xml beside the movie (`Colour`
// elements with a `value`, `Button` elements with a `command` and a `text`);
// without that file, or without one good colour in it, the panel does not
// open.
#pragma once

#include "platform/flash/KpMoviePanel.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace kp::flash {

// Registers the panel for "Palette.swf" (once).
void RegisterPalettePanel();

// "0xRRGGBB" or "0XRRGGBB" with one to six hex digits; none otherwise.
std::optional<QColor> ParseColourText(QStringView text);
// The text of a colour: "0x" and six upper-case hex digits.
QString ColourText(const QColor& colour);

class CKpPalettePanel : public CKpMoviePanel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    static constexpr int kCustomSlots = 7;
    enum Button { CustomButton, SaveButton, CloseButton };

    explicit CKpPalettePanel(QWidget* parent = nullptr);

    bool LoadData() override;
    QString CallFunction(const QString& request) override;
    QString buttonText(Button button) const { return m_buttonTexts[button]; }

    const QList<QColor>& colours() const { return m_colours; }
    const QList<QColor>& custom() const { return m_custom; }
    std::optional<QColor> current() const { return m_current; }
    // Where things stand in the panel.
    QRect colourRect(int index) const;
    QRect customRect(int index) const;
    QRect buttonRect(Button button) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateInputShape();

    QList<QColor> m_colours;
    QString m_buttonTexts[3];
    QList<QColor> m_custom;
    std::optional<QColor> m_current;
};

} // namespace kp::flash
