// The native panel that stands where a movie would play. A panel is a
// frameless tool window shown without taking the focus; it answers the
// invoke texts a movie would answer (`CallFunction`) and sends the commands a
// movie would send (`FsCommand`). A layered panel is translucent; wherever it
// draws nothing, input passes to the windows below.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace kp::flash {

class CKpMoviePanel : public QWidget {
    Q_OBJECT
public:
    explicit CKpMoviePanel(QWidget* parent = nullptr);
    ~CKpMoviePanel() override;

    // The window form: layered = translucent (otherwise opaque), on top of
    // other windows when asked. Call before the panel is first shown.
    void SetWindowForm(bool layered, bool topmost);
    bool layered() const { return m_layered; }

    // Reads what the panel shows from its data beside the movie (called once
    // `moviePath` is set); a panel whose data cannot be read is not opened.
    virtual bool LoadData() { return true; }
    // Starts the movie (after the host has connected to its commands).
    virtual void Play() {}
    // Answers an invoke text; an empty answer for functions it does not have.
    virtual QString CallFunction(const QString& request);

    // The path the panel was opened for.
    QString moviePath;

    // The buttons a panel paints itself, as assistive technology (and an
    // outside test) sees them: a panel that has such buttons names each, gives
    // its rectangle in panel coordinates and presses it as a click does.
    virtual bool HasPaintedButtons() const { return false; }
    virtual int PaintedButtonCount() const { return 0; }
    virtual QString PaintedButtonName(int) const { return {}; }
    virtual QString PaintedButtonDescription(int) const { return {}; }
    virtual QRect PaintedButtonRect(int) const { return {}; }
    virtual int PaintedButtonAt(const QPoint&) const { return -1; }
    virtual bool PressPaintedButton(int) { return false; }

    // Asks for a new frame on the screen: a repaint, unless the host's gate
    // (set by hosts that limit drawings) refuses this one; then the screen
    // keeps the last frame. Animated panels call it for every step.
    void RequestFrame();
    std::function<bool()> frameGate;

signals:
    // A command as a movie's FSCommand sends it.
    void FsCommand(const QString& command, const QString& arguments);

protected:
    // Limits where the panel takes input to the pixels the picture draws
    // (alpha above 0), in widget coordinates; a null picture takes input
    // everywhere. Only for layered panels.
    void SetInputShape(const QImage& drawn);
    // The same for a region; an empty one leaves input to the windows below
    // (but for one corner pixel).
    void SetInputRegion(const QRegion& region);

private:
    bool m_layered = true;
};

} // namespace kp::flash
