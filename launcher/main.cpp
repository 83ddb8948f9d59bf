// Marmalo: the program that starts the whiteboard.
#include "launcher/BrevBoardApp.h"
#include "platform/win/KpDisplayCheck.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cstdio>

Q_DECLARE_LOGGING_CATEGORY(marmaloLog)

int main(int argc, char** argv) {
    // The run tells its warnings, one line when it is ready and one when the
    // tools plug-in has come in; what each part found optional or missing is
    // told on request (KP_LOG_VERBOSE=1, or Qt's own QT_LOGGING_RULES).
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES") && qEnvironmentVariable("KP_LOG_VERBOSE") != QLatin1String("1"))
        QLoggingCategory::setFilterRules(QStringLiteral(
            "kp.*.debug=false\nkp.*.info=false\nkp.marmalo.ready.info=true\nkp.gizmark.ready.info=true"));
    // The single-instance lock is taken first, before any window exists.
    kp::launcher::CBrevBoardApp launcher;
    launcher.takeSingleInstanceMutex();

    // Arguments are UTF-8; one that is not cannot name a file reliably and is dropped.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(QByteArrayView(argv[i]));
        if (decode.hasError()) {
            qCWarning(marmaloLog) << "argument" << i << "is not valid UTF-8 text and is ignored";
            continue;
        }
        arguments << text;
    }
    // A second start only hands over and needs no windows (nor a display).
    if (launcher.anotherInstance()) {
        QCoreApplication app(argc, argv);
        return launcher.InitInstance(arguments);
    }
    // Without a display the toolkit would abort: say what is needed instead.
    if (const QString problem = kp::win::displayProblem(argc, argv); !problem.isEmpty()) {
        std::fprintf(stderr,
                     "Marmalo: no graphical display (%s): start it in a desktop session, or without one as "
                     "QT_QPA_PLATFORM=offscreen %s or xvfb-run -a %s.\n",
                     problem.toLocal8Bit().constData(), argv[0], argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    return launcher.InitInstance(arguments);
}
