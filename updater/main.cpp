// Renov: asks the update server whether a newer version exists and offers
// the checked downloads. One argument: "<language id>;<data folder>".
#include "updater/RenovCore.h"
#include "updater/RenovDialog.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpNamedMutex.h"
#include "platform/win/KpWindowMessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

namespace {

using namespace kp::updater;

// One instance: the named mutex; a second start finds the first one's
// message window (same title) and brings its dialog to the front, else it
// says the program is running.
constexpr auto kMutexName = "TEVUPDATE";
constexpr auto kWindowClass = "TevUpdateWindow";
constexpr UINT kRaiseMessage = 0x8000 + 31; // WM_APP + 31: bring the dialog to the front

// Without a screen (the offscreen platform) nobody can answer a box: the text
// goes to the error output and the program ends instead of waiting forever.
bool hasScreen() { return QGuiApplication::platformName() != u"offscreen"; }

void message(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    if (!hasScreen()) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList parts = splitCommandLine(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    // Without the data folder there is no configuration to read.
    if (parts.size() < 2) return 0;
    const int language = parts[0].toInt();
    const RenovConfig config = readRenovConfig(parts[1]);
    if (config.softwareName.isEmpty()) return 0;
    const QString title = windowTitle(config, language);

    kp::win::NamedMutex mutex(QString::fromLatin1(kMutexName));
    if (mutex.alreadyExists()) {
        if (HWND running = kp::win::FindWindow(QString::fromLatin1(kWindowClass), title)) {
            kp::win::SendMessageTimeout(running, kRaiseMessage, 0, 0, 0, 5000, nullptr);
            std::fprintf(stdout, "raised the running updater\n");
            return 0;
        }
        message(QMessageBox::Information, title, renovString(kAlreadyRunning, language));
        return 0;
    }

    // The window a second start finds to bring this one's dialog to the front.
    QPointer<RenovDialog> dialog;
    HWND window = kp::win::CreateMessageWindow(QString::fromLatin1(kWindowClass), title,
                                               [&dialog](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg != kRaiseMessage || !dialog) return 0;
        dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
        std::fprintf(stdout, "brought to the front\n");
        std::fflush(stdout);
        return 1;
    });

    const CheckOutcome outcome = runCheck(config, readPublicKey(publicKeyPath(kp::win::programFolder())), language);
    int code = 0;
    switch (outcome.kind) {
    case CheckOutcome::Kind::Error:
        message(QMessageBox::Critical, renovString(kUpdateError, language), outcome.message);
        code = 1;
        break;
    case CheckOutcome::Kind::Latest:
        message(QMessageBox::Information, title, outcome.message);
        break;
    case CheckOutcome::Kind::Entries: {
        if (!hasScreen()) {
            for (const UpdateEntry& entry : outcome.entries)
                std::fprintf(stdout, "%s\n", entry.address.toDisplayString().toLocal8Bit().constData());
            break;
        }
        RenovDialog d(outcome.entries, outcome.notes, title, language);
        dialog = &d;
        d.exec();
        break;
    }
    }
    kp::win::DestroyWindow(window);
    return code;
}
