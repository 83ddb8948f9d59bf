#include "plugins/desktop/lock/KpToolsLockScreen.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpScreenInfo.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(trambleLog)

namespace kp::tramble {

QString lockScreenStartRequest() {
    return QStringLiteral("<invoke name=\"onInitLockScreenFlash\" returntype=\"xml\"><arguments><string>\"empty\"</string>"
                          "</arguments></invoke>");
}

namespace {
// The host's callback carries a 32-bit user value: each lock screen is known
// by a number of its own.
QHash<uint32_t, CKpToolsLockScreen*>& liveTools() {
    static QHash<uint32_t, CKpToolsLockScreen*> tools;
    return tools;
}
uint32_t g_nextId = 1;
} // namespace

CKpToolsLockScreen::CKpToolsLockScreen() : m_id(g_nextId++) { liveTools().insert(m_id, this); }

CKpToolsLockScreen::~CKpToolsLockScreen() {
    liveTools().remove(m_id);
    if (m_grabbing) m_grabbing->releaseKeyboard();
    // The movie's window goes with the host, then the (never shown) owner
    // window with the shared part.
    m_host.reset();
}

const kp::DispatchTable<CKpToolsLockScreen>& CKpToolsLockScreen::dispatchTable() {
    static const kp::DispatchTable<CKpToolsLockScreen> table;
    return table;
}

namespace {
QString& movieOverride() {
    static QString path;
    return path;
}
} // namespace

void CKpToolsLockScreen::setMovieFile(const QString& path) { movieOverride() = path; }

QString CKpToolsLockScreen::movieFile() {
    if (!movieOverride().isEmpty()) return movieOverride();
    return QDir(kp::win::programFolder()).filePath(QStringLiteral("MediaFiles/lockScreen.swf"));
}

QWidget* CKpToolsLockScreen::movieWindow() const { return m_host ? m_host->GetSafeHwnd() : nullptr; }

HRESULT CKpToolsLockScreen::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    if (m_window) return S_OK;
    m_parent = kp::toolWindowWidget(parentWindow);
    // The owner of the movie's window: a tool window of no size that is never
    // itself seen.
    auto* owner = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    owner->setObjectName(QStringLiteral("LockScreenDialog"));
    owner->setGeometry(0, 0, 0, 0);
    m_window = owner;
    const QRect screen = kp::win::currentScreenInfo().primaryScreen();
    const std::wstring file = movieFile().toStdWString();
    if (!m_host->OpenFlashFile(file.c_str(), screen, RenderLockScreen, EventNone, owner, &CKpToolsLockScreen::callback,
                               m_id, 2, 1, 0)) {
        // No movie, no lock screen; nothing is said to the user.
        qCInfo(trambleLog).noquote() << "lock screen: no movie at" << movieFile();
        return S_OK;
    }
    if (QWidget* movie = movieWindow()) {
        // A screen that changes while the lock screen is up is covered anew.
        if (QScreen* primary = QGuiApplication::primaryScreen())
            QObject::connect(primary, &QScreen::geometryChanged, movie, [movie] {
                movie->setGeometry(kp::win::currentScreenInfo().primaryScreen());
            });
        movie->setObjectName(QStringLiteral("LockScreen"));
        movie->setWindowTitle(QStringLiteral("Lock Screen"));
        movie->setToolTip(QStringLiteral("The lock screen covers the screen; it does not protect the computer."));
    }
    m_host->CallFlashFunction(lockScreenStartRequest().toStdWString().c_str());
    if (QWidget* movie = movieWindow()) {
        if (nShow != 0) {
            movie->show();
            movie->raise();
            movie->grabKeyboard();
            m_grabbing = movie;
        } else {
            movie->hide();
        }
    }
    return S_OK;
}

HRESULT CKpToolsLockScreen::ShowTool(LONG nShow) {
    if (m_state != ToolsState_Show) return S_FALSE;
    QWidget* movie = movieWindow();
    if (nShow != 0) {
        m_host->CallFlashFunction(lockScreenStartRequest().toStdWString().c_str());
        if (movie) {
            // The screen may have changed while the lock screen was down.
            movie->setGeometry(kp::win::currentScreenInfo().primaryScreen());
            movie->show();
            movie->raise();
            movie->grabKeyboard();
            m_grabbing = movie;
        }
    } else if (movie) {
        movie->releaseKeyboard();
        movie->hide();
    }
    return S_OK;
}

HRESULT CKpToolsLockScreen::put_ToolsState(ToolsStateType state) {
    // On top of every other topmost window again, then the shared rules.
    if (QWidget* movie = movieWindow()) movie->raise();
    return IKpToolsImpl::put_ToolsState(state);
}

int CKpToolsLockScreen::callback(uint32_t code, void*, uint32_t user) {
    if (code != kUnlockScreen) return 1;
    if (CKpToolsLockScreen* self = liveTools().value(user)) self->unlocked();
    return 1;
}

void CKpToolsLockScreen::unlocked() {
    if (QWidget* movie = movieWindow()) {
        movie->releaseKeyboard();
        movie->hide();
    }
    m_grabbing.clear();
    m_state = ToolsState_Hide;
    if (m_parent) {
        QWidget* top = m_parent->window();
        top->raise();
        top->activateWindow();
    }
}

} // namespace kp::tramble
