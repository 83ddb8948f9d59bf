// Cost of a tray state switch (the menu model and every entry's language
// text read from lang.dat, as at each board connect and disconnect) and of
// keeping about.dat (write and read back).
#include "service/pen/ServiceLog.h"
#include "service/shell/AboutInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/TrayMenu.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Folder {
    QTemporaryDir root;
    Folder() {
        g_nDebugLevel = 0;
        const QByteArray b = root.path().toLocal8Bit();
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
        QFile::copy(QStringLiteral(KP_SHIPPED_LANG), root.path() + "/lang.dat");
        g_nLanguage = 2;
        GetLangInfo();
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

TrayMenuInputs fullInputs() {
    TrayMenuInputs in;
    in.connected = 2;
    in.boardTypes = {0, 8};
    in.writeflash = in.hotkeytestpage = in.simulatehotkey = in.multiirtest = 1;
    in.lineartest = in.lighttest = in.remotediagnose = in.config = 1;
    return in;
}

void BM_BuildTrayState(benchmark::State& state) {
    const TrayMenuInputs in = fullInputs();
    for (auto _ : state) benchmark::DoNotOptimize(BuildTrayState(in));
}
BENCHMARK(BM_BuildTrayState);

// What a switch costs in language texts: one lookup per entry and the tool tip.
void BM_TrayTexts(benchmark::State& state) {
    folder();
    const TrayState s = BuildTrayState(fullInputs());
    for (auto _ : state) {
        for (int id : s.entries)
            if (id != kTraySeparator) benchmark::DoNotOptimize(ShellText(id));
        benchmark::DoNotOptimize(ShellText(s.toolTipId));
    }
}
BENCHMARK(BM_TrayTexts)->Unit(benchmark::kMillisecond);

void BM_AboutDatRoundTrip(benchmark::State& state) {
    const QString path = folder().root.path() + "/about.dat";
    AboutInputs in;
    in.manufacture = 3;
    in.version = "26.12.19";
    in.text = [](int id) { return QStringLiteral("text %1").arg(id); };
    for (int b = 0; b < 8; ++b) in.boards.append({"IR-USB-S-0L00V000  ", "00.01.02.03.04.05.06.07", "SN-BOM"});
    const QString text = AboutSavedText(in);
    QString back;
    for (auto _ : state) {
        WriteAboutDat(path, text);
        ReadAboutDat(path, &back);
    }
}
BENCHMARK(BM_AboutDatRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
