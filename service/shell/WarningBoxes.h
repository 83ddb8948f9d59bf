// The service's warning boxes, shown so that they wait for nobody: a warning
// given while the service starts is held until its links are up, and every
// box is shown without a modal loop of its own, so the service's start, its
// board readers and its quit (SIGTERM, Ctrl-C, WM_CLOSE, the tray's Quit) go
// on while a box is open. Boxes are shown only on a platform where someone
// can see and close them (not offscreen, not minimal); the notice on standard
// error is given by ShowWarningBox whatever the platform. A warning whose
// box is still open is not shown a second time.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QMessageBox;

class WarningBoxes {
public:
    // Whether the running platform shows windows to a user.
    static bool PlatformShowsWindows();

    // `show` decides whether boxes appear (default: the platform's answer).
    explicit WarningBoxes(bool show = PlatformShowsWindows()) : m_show(show) {}
    ~WarningBoxes();
    WarningBoxes(const WarningBoxes&) = delete;
    WarningBoxes& operator=(const WarningBoxes&) = delete;

    // The service's warning handler: holds the warning until Release, then shows it.
    void Warn(const QString& title, const QString& text);
    // The links are up: the held warnings are shown; later ones at once.
    // Answers how many boxes are open.
    int Release();

    int held() const { return int(m_held.size()); }
    int open() const;
    QList<QMessageBox*> boxes() const;

private:
    void show(const QString& title, const QString& text);

    bool m_show;
    bool m_released = false;
    QList<QPair<QString, QString>> m_held;
    QList<QPointer<QMessageBox>> m_boxes;
};
