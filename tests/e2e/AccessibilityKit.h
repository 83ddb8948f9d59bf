// The programs' user interface as assistive technology sees it: a session
// bus of the run's own (dbus-daemon) brings up the accessibility bus, the
// programs started with `environment()` publish their windows, menus,
// toolbars and panes there (AT-SPI), and the runs find an entry by its role
// and its name and click the rectangle it reports on the screen, as a
// switch-access tool does, instead of clicking fixed coordinates.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

namespace e2e {

// One accessible object: the bus name of its program and its object path.
struct AccessibleRef {
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument& operator<<(QDBusArgument& a, const AccessibleRef& r) {
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}
inline const QDBusArgument& operator>>(const QDBusArgument& a, AccessibleRef& r) {
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

} // namespace e2e

Q_DECLARE_METATYPE(e2e::AccessibleRef)
Q_DECLARE_METATYPE(QList<e2e::AccessibleRef>)

namespace e2e {

// The objects the programs announce as they show (a state change "showing"
// to 1), newest last: a popup menu is no child of any window the tree lists,
// so this is how a run finds one that opened.
class ShownObjects : public QObject {
    Q_OBJECT
public:
    QList<AccessibleRef> shown;

public Q_SLOTS:
    void stateChanged(const QDBusMessage& message) {
        const QVariantList args = message.arguments();
        if (args.size() >= 2 && args[0].toString() == QLatin1String("showing") && args[1].toInt() == 1)
            shown << AccessibleRef{message.service(), QDBusObjectPath(message.path())};
    }
};

// The states of an accessible object (bit numbers of its state set).
enum class AccessibleState { Checked = 4, Enabled = 8, Focused = 12, Sensitive = 24, Showing = 25, Visible = 30 };

class Accessibility {
public:
    Accessibility() = default;
    ~Accessibility() { stop(); }
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // Starts the session bus with `base` (DISPLAY, XDG_RUNTIME_DIR of the run)
    // and connects to the accessibility bus it activates. Empty on success,
    // else what failed.
    QString start(const QProcessEnvironment& base) {
        qDBusRegisterMetaType<AccessibleRef>();
        qDBusRegisterMetaType<QList<AccessibleRef>>();
        m_daemon.setProcessEnvironment(base);
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000)) return QStringLiteral("dbus-daemon did not start (package dbus-daemon)");
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.canReadLine() && clock.elapsed() < 10000) m_daemon.waitForReadyRead(100);
        m_sessionAddress = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
        if (m_sessionAddress.isEmpty()) return QStringLiteral("dbus-daemon printed no address");
        m_env = base;
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
        m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));

        m_name = QStringLiteral("kp-e2e-%1").arg(quintptr(this), 0, 16);
        QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress, m_name + QStringLiteral("-session"));
        if (!session.isConnected()) return QStringLiteral("the session bus refused the connection");
        QString address;
        // The accessibility bus is started on the first question (at-spi2-core).
        while (address.isEmpty() && clock.elapsed() < 15000) {
            QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                              QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            const QDBusMessage answer = session.call(ask, QDBus::Block, 5000);
            if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
                address = answer.arguments().first().toString();
            else QThread::msleep(100);
        }
        if (address.isEmpty()) return QStringLiteral("no accessibility bus (package at-spi2-core)");
        m_bus = QDBusConnection::connectToBus(address, m_name);
        return m_bus.isConnected() ? QString() : QStringLiteral("the accessibility bus refused the connection");
    }
    void stop() {
        if (!m_name.isEmpty()) {
            QDBusConnection::disconnectFromBus(m_name);
            QDBusConnection::disconnectFromBus(m_name + QStringLiteral("-session"));
            m_name.clear();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(3000);
            }
        }
    }

    // From now on the programs announce the objects they show (programs
    // started later read it as they start): `shownSince` lists them. Only
    // the runs that look for a popup ask for it, as every announcement
    // costs the program a message.
    bool announceShownObjects() {
        if (!m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                           &m_shown, SLOT(stateChanged(QDBusMessage))))
            return false;
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                                        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        m.setArguments({QStringLiteral("Object:StateChanged")});
        return m_bus.call(m, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }
    // How many objects were announced so far, and those after the first `count`.
    qsizetype shownCount() const { return m_shown.shown.size(); }
    QList<AccessibleRef> shownSince(qsizetype count) const { return m_shown.shown.mid(count); }

    // The environment for the programs: the run's own buses, accessibility on.
    const QProcessEnvironment& environment() const { return m_env; }

    // The registered programs.
    QList<AccessibleRef> applications() const {
        return children({QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
    }
    // The program of that name once it registered, within `ms`.
    std::optional<AccessibleRef> application(const QString& name, int ms, const std::function<void()>& idle = {}) const {
        QElapsedTimer clock;
        clock.start();
        do {
            for (const AccessibleRef& app : applications())
                if (this->name(app) == name) return app;
            if (idle) idle();
            QThread::msleep(50);
        } while (clock.elapsed() < ms);
        return std::nullopt;
    }

    QList<AccessibleRef> children(const AccessibleRef& of) const {
        const QDBusMessage answer = call(of, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        QList<AccessibleRef> out;
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
            answer.arguments().first().value<QDBusArgument>() >> out;
        return out;
    }
    QString name(const AccessibleRef& of) const { return property(of, QStringLiteral("Name")).toString(); }
    QString role(const AccessibleRef& of) const {
        const QDBusMessage answer = call(of, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
        return answer.arguments().isEmpty() ? QString() : answer.arguments().first().toString();
    }
    // Its rectangle on the screen.
    QRect extents(const AccessibleRef& of) const {
        const QDBusMessage answer =
            call(of, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        const QDBusArgument arg = answer.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        return QRect(x, y, w, h);
    }
    bool has(const AccessibleRef& of, AccessibleState state) const {
        const QDBusMessage answer = call(of, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
        QList<uint> words;
        answer.arguments().first().value<QDBusArgument>() >> words;
        const int bit = int(state);
        return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32)) & 1u;
    }
    // On the screen now: showing, with a rectangle inside the screen's first quadrant.
    bool onScreen(const AccessibleRef& of) const { return onScreen(of, extents(of)); }
    // The same with its rectangle already asked.
    bool onScreen(const AccessibleRef& of, const QRect& r) const {
        return r.width() > 0 && r.height() > 0 && r.right() >= 0 && r.bottom() >= 0 && has(of, AccessibleState::Showing);
    }

    // The first object below `root` (depth first) of that role and name that
    // is on the screen; an empty role or name matches any.
    std::optional<AccessibleRef> find(const AccessibleRef& root, const QString& role, const QString& name, int depth = 14) const {
        return findWhere(
            root,
            [&](const AccessibleRef& child) {
                return (name.isEmpty() || this->name(child) == name) && (role.isEmpty() || this->role(child) == role);
            },
            depth);
    }
    // The object below `root` on the screen that takes the keys.
    std::optional<AccessibleRef> focused(const AccessibleRef& root, int depth = 14) const {
        return findWhere(root, [&](const AccessibleRef& child) { return has(child, AccessibleState::Focused); }, depth);
    }
    // The first object below `root` (depth first) on the screen for which `is` holds.
    std::optional<AccessibleRef> findWhere(const AccessibleRef& root, const std::function<bool(const AccessibleRef&)>& is,
                                           int depth) const {
        if (depth < 0) return std::nullopt;
        for (const AccessibleRef& child : children(root)) {
            const QRect r = extents(child);
            if (is(child) && onScreen(child, r)) return child;
            // Objects off the screen (parked panes, closed menus) hold nothing on it.
            if (r.isValid() && (r.right() < 0 || r.bottom() < 0)) continue;
            if (auto found = findWhere(child, is, depth - 1)) return found;
        }
        return std::nullopt;
    }
    // Waits up to `ms` for it to appear.
    std::optional<AccessibleRef> waitFor(const AccessibleRef& root, const QString& role, const QString& name, int ms,
                                         const std::function<void()>& idle = {}) const {
        QElapsedTimer clock;
        clock.start();
        do {
            if (auto found = find(root, role, name)) return found;
            if (idle) idle();
            QThread::msleep(50);
        } while (clock.elapsed() < ms);
        return std::nullopt;
    }
    // The text an editable or text object holds (empty when it holds none).
    QString text(const AccessibleRef& of) const {
        const QDBusMessage answer = call(of, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return answer.arguments().first().toString();
    }
    // What it says of itself beyond its name (a button's tooltip).
    QString description(const AccessibleRef& of) const { return property(of, QStringLiteral("Description")).toString(); }
    // Every role and name on the screen below `root`, one per line (for failure messages).
    QString dump(const AccessibleRef& root, int depth = 14, int indent = 0) const {
        QString out;
        if (depth < 0) return out;
        for (const AccessibleRef& child : children(root)) {
            const QRect r = extents(child);
            if (r.isValid() && (r.right() < 0 || r.bottom() < 0)) continue;
            out += QString(indent, u' ') + role(child) + QStringLiteral(" \"") + name(child) + QStringLiteral("\"\n");
            out += dump(child, depth - 1, indent + 2);
        }
        return out;
    }

private:
    QDBusMessage call(const AccessibleRef& of, const QString& iface, const QString& method, const QVariantList& args = {}) const {
        QDBusMessage m = QDBusMessage::createMethodCall(of.service, of.path.path(), iface, method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::Block, 5000);
    }
    QVariant property(const AccessibleRef& of, const QString& name) const {
        const QDBusMessage answer = call(of, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                         {QStringLiteral("org.a11y.atspi.Accessible"), name});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return answer.arguments().first().value<QDBusVariant>().variant();
    }

    QProcess m_daemon;
    QString m_sessionAddress, m_name;
    QProcessEnvironment m_env;
    QDBusConnection m_bus{QStringLiteral("kp-e2e-none")};
    ShownObjects m_shown;
};

} // namespace e2e
