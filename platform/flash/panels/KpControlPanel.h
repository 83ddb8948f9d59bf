// The base of the young-pupil panels that show buttons read from a data
// file: "<movie base name>.xml" beside the movie (Window.xml for Window.swf).
// A panel without its data file, or with one that is not XML, does not open.
// Every `Button` element is one control: the command it sends (a name of the
// movie command table; others are ignored with a log line), its argument, a
// text and a picture name. The panel takes input only on its controls, so a
// touch anywhere else reaches the window below; a click on a control sends
// its command.
#pragma once

#include <QFont>

#include "platform/flash/KpMoviePanel.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
class xml_node;
}

namespace kp::flash {

// The data file of a movie, "<movie base name>.xml" beside it, read; null
// (with a log line) when it is missing, larger than a megabyte, not XML or
// has a document type.
std::unique_ptr<pugi::xml_document> ReadPanelData(const QString& moviePath);

struct KpPanelControl {
    QString command;   // the command sent on a click
    QString argument;  // its argument
    QString text;      // shown when there is no picture
    QString picture;   // file name in the panel's picture folder
    QRect rect;        // where it lies in the panel
    QImage image;      // the picture, once read
};

class CKpControlPanel : public CKpMoviePanel {
    Q_OBJECT
public:
    explicit CKpControlPanel(QWidget* parent = nullptr);

    bool LoadData() override;

    const QList<KpPanelControl>& controls() const { return m_controls; }
    // The index of the control at the point; -1 for none.
    int ControlAt(const QPoint& point) const;
    // Sends the command of that control, as a click on it does (the press
    // action assistive technology offers); false for no such control.
    bool PressControl(int index);

    bool HasPaintedButtons() const override { return true; }
    int PaintedButtonCount() const override { return int(m_controls.size()); }
    QString PaintedButtonName(int index) const override;
    QString PaintedButtonDescription(int index) const override;
    QRect PaintedButtonRect(int index) const override;
    int PaintedButtonAt(const QPoint& point) const override { return ControlAt(point); }
    bool PressPaintedButton(int index) override { return PressControl(index); }
    // The data file of a movie: its path with ".xml" in place of the movie's
    // suffix.
    static QString DataPath(const QString& moviePath);
    // The font, the given one or smaller (down to 6 points), in which a
    // control's text fits its face wrapped at words ("Resources" on a
    // 48-pixel button); the smallest when none does.
    static QFont FittedFont(const QFont& font, const QRect& face, const QString& text);

protected:
    // Reads the panel's own elements from the data's root; false refuses the
    // data. The base reads every `Button` below the root into `m_controls`.
    virtual bool ReadData(const pugi::xml_node& root);
    // One `Button` element as a control; false (with a log line) when its
    // command is not one a movie sends.
    static bool ReadControl(const pugi::xml_node& element, KpPanelControl& control);
    // A whole number attribute in the range, or the fallback when it is
    // missing; none for a text that is not a number in the range.
    static std::optional<int> ReadNumber(const pugi::xml_node& node, const char* name, int low, int high, int fallback);
    // Places the controls after a resize (those with a rect of their own
    // keep it).
    virtual void Layout() {}
    // Reads the controls' pictures from the folder (missing ones stay texts).
    void LoadPictures(const QString& folder);
    // The data, then the controls' pictures from the movie's own folder.
    bool LoadDataAndPicturesBesideMovie();
    // The input region: the controls and what `ExtraInput` adds.
    void UpdateInputShape();
    virtual QRegion ExtraInput() const { return QRegion(); }
    // Paints one control: its picture scaled into its rect, or a rounded face
    // with its text.
    void PaintControl(QPainter& painter, const KpPanelControl& control, bool marked) const;
    // Sends the command of the control at the point; false when none is there.
    bool ClickAt(const QPoint& point);

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QList<KpPanelControl> m_controls;
};

} // namespace kp::flash
