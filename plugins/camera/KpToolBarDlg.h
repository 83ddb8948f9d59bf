// CKpToolBarDlg: the floating toolbar of one camera item, shown 2 pixels
// below the item's bottom-left corner while the item is edited and hidden
// otherwise. Its buttons start and stop the camera, switch to the next
// device, take a photo onto the slide, read the picture's text into a text
// box, and drive the maker's document camera (focus, lights, text or
// picture mode) through the camera-control library.
//
// A frameless tool window without a parent; Escape hides it, and so does the
// item leaving the active slide. Icons are
// "<command name>.png" from the icon set's interface folder and size folder
// (a file that is no PNG keeps the drawn default). The option
// "BO_Shellward_Visualizer_OCR" set to "0" leaves the OCR button out; Save
// image and the resolution choice have no button.
#pragma once

#include <QHash>
#include <QTimer>
#include <functional>
#include <QSize>
#include <QString>
#include <QWidget>

class CKpVisualizerNew;
class QToolButton;

namespace kp::oculane {

class CKpToolBarDlg : public QWidget {
    Q_OBJECT
public:
    struct Command {
        int id;
        const char* name; // also the base name of its icon file
        const char* text;
        bool onBar;
        bool separatorAfter;
    };
    static const QList<Command>& Commands();
    static constexpr int kPlay = 43059, kStop = 43060, kSwitch = 43061, kSave = 43062, kPhoto = 43063, kOcr = 43064,
                         kZoomIn = 43065, kZoomOut = 43066, kAutoFocus = 43067, kBottomLight = 43068,
                         kArmLight = 43069, kLightsOff = 43070, kTextMode = 43071, kPictureMode = 43072,
                         kResolution = 43073;
    static constexpr int kGap = 2; // pixels between the item's bottom and the bar

    // The icon size of a size text: "48_48..." gives 48 x 48; any text that
    // does not begin with two digits, a character and two digits gives 32 x 32.
    static QSize IconSizeOf(const QString& sizeText);

    CKpToolBarDlg(CKpVisualizerNew* owner, const QString& iconFolder, QSize iconSize, bool withOcr);
    ~CKpToolBarDlg() override;

    // Builds the buttons again (texts of the current language, icons).
    void Rebuild();
    // Shows the bar with its top-left corner at a screen point, without activation.
    void ShowAt(const QPoint& screenPoint);
    void HideBar() { hide(); }
    // The enable rules of the buttons, from the owner's state; a control the
    // library says the camera lacks is greyed.
    void UpdateButtons();
    bool Stopped() const { return m_stopped; }
    void SetStopped(bool stopped);
    // The command of a button, as a press of it does.
    void Execute(int id);
    QToolButton* Button(int id) const { return m_buttons.value(id); }
    QList<int> ButtonIds() const;
    const QString& IconFolder() const { return m_iconFolder; }
    QSize IconSize() const { return m_iconSize; }

    // How Save image asks for a path (tests answer it); empty: cancelled.
    using SavePathAsker = std::function<QString(QWidget* parent)>;
    static void SetSavePathAsker(SavePathAsker asker);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether the control library drives what the button asks of the camera.
    static bool Drives(int id);

    CKpVisualizerNew* m_owner;
    QString m_iconFolder;
    QSize m_iconSize;
    bool m_withOcr;
    bool m_stopped = true;
    QHash<int, QToolButton*> m_buttons;
    // While shown: the bar goes when its item leaves the slide (deleted, cut).
    QTimer m_watch;
};

} // namespace kp::oculane
