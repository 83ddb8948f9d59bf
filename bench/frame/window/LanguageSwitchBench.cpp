// One interface language switch of a standard frame with every bar and pane
// built: the layout saved and loaded again, the string table of the new
// language read, every command action, menu, tab and pane retitled. The
// frame switches between English and a German table of a few strings
// (goal: under a second a switch).
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

static void BM_LanguageSwitchOfABuiltFrame(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    QTemporaryDir dir;
    const QString configure = dir.filePath(QStringLiteral("Configure.xml"));
    QFile c(configure);
    if (!c.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no configuration file");
        return;
    }
    c.write("<Configuration><ResLanguages DefaultLangID=\"1033\" LangIDs=\"1033;1031\"/></Configuration>");
    c.close();
    QFile strings(dir.filePath(QStringLiteral("1031.xml")));
    if (!strings.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no string table");
        return;
    }
    strings.write("<Strings><String id=\"12251\">Werkzeuge&#10;Werkzeuge&#10;Werkzeuge</String>"
                  "<String id=\"38429\">Seiten&#10;Seiten&#10;Seiten</String></Strings>");
    strings.close();
    kp::frame::CLanguageMangerEx saved = kp::frame::languageManager();
    kp::frame::languageManager().LoadLanguageID(configure);
    kp::frame::setCommandStringsFolder(dir.path());
    auto frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
    if (!frame->create()) {
        state.SkipWithError("the frame could not be created");
        return;
    }
    const QString layout = dir.filePath(QStringLiteral("Interface.xml"));
    frame->saveUIState(layout, {});
    frame->loadUIState(layout, {});
    bool german = false;
    for (auto _ : state) {
        german = !german;
        frame->ChangeLanguage(german ? 1031 : 1033);
        QCoreApplication::processEvents();
    }
    if (kp::frame::languageManager().GetLangID() != (german ? 1031 : 1033)) state.SkipWithError("the language did not change");
    frame.reset();
    kp::frame::GetCommandNameTable().applyLanguage(dir.path(), 1033);
    kp::frame::setCommandStringsFolder({});
    kp::frame::languageManager() = saved;
}
BENCHMARK(BM_LanguageSwitchOfABuiltFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
