// The one source of screen geometry. The real provider reads Qt's screens;
// tests install a fixed set of screens so that every number that depends on
// the screen size is the same on every machine.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace kp::win {

struct ScreenGeometry {
    QRect geometry;       // in desktop pixels
    bool primary = false;
    QRect available;      // the work area (without panels); empty: the whole screen
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    // Every screen of the desktop; exactly one of them is primary when any exist.
    virtual QList<ScreenGeometry> screens() const = 0;

    // The primary screen's rectangle (empty when there is no screen).
    QRect primaryScreen() const;
    // The rectangle that bounds all screens.
    QRect virtualDesktop() const;
    // The screen holding the desktop point; false when the point lies on none.
    bool screenAt(const QPoint& p, QRect* out) const;
    // The work area of the screen nearest to the point (empty without screens).
    QRect workAreaNearest(const QPoint& p) const;
};

// Screens as Qt reports them (QGuiApplication's screens; none without an application).
class QtScreenInfo final : public ScreenInfo {
public:
    QList<ScreenGeometry> screens() const override;
};

// A settable list of screens for tests.
class FixedScreenInfo final : public ScreenInfo {
public:
    FixedScreenInfo() = default;
    explicit FixedScreenInfo(QList<ScreenGeometry> s) : m_screens(std::move(s)) {}
    QList<ScreenGeometry> screens() const override { return m_screens; }
    void setScreens(QList<ScreenGeometry> s) { m_screens = std::move(s); }

private:
    QList<ScreenGeometry> m_screens;
};

// The provider in use (Qt's unless one was installed).
const ScreenInfo& currentScreenInfo();
// Installs a provider (null restores Qt's); the caller keeps it alive.
void setScreenInfo(const ScreenInfo* info);

} // namespace kp::win
