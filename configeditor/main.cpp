// Tunewright: sets the language of the application and of the handwriting
// input tool ("/APP:<folder>", "/UIL:<language id>"); windowless.
#include "configeditor/TunewrightCore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const int code = kp::configeditor::runTunewright(app.arguments().mid(1), &error);
    if (!error.isEmpty()) std::fprintf(stderr, "Tunewright: %s\n", error.toLocal8Bit().constData());
    return code;
}
