// Opening the function-key editor on a solution of 30 keys, each with its
// icon file (goal: under 100 ms an opening).
#include "bench/support/OffscreenMain.h"
#include "frame/ShellwardState.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "frame/keys/KpUniFunctionKeyEditor.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/devices/DeviceTestKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_OpenTheKeyEditorWith30KeysAndIcons(benchmark::State& state) {
    QTemporaryDir root;
    ::setenv("KP_DATA_ROOT", root.path().toLocal8Bit().constData(), 1);
    kp::win::shutdownMessageBus();
    const QString program = root.path() + QStringLiteral("/program/");
    kp::frame::setProgramFolder(program);
    const QString icons = program + QStringLiteral("Image/FucntionKeyEditorIcons/Solution3/");
    QDir().mkpath(icons);
    QString xml = QStringLiteral("<UnifiedDevice><Solutions><Solution ID=\"3\" BtnNumPerRowInEditorDlg=\"5\" CustomizeBtnNumber=\"30\" "
                                 "CustomizeBtnIndex=\"");
    for (int i = 0; i < 30; ++i) xml += QString::number(i) + u',';
    xml += QStringLiteral("\">");
    for (int i = 0; i < 30; ++i) {
        xml += QStringLiteral("<Button ID=\"%1\" CanCustomize=\"1\"><WriteMode Type=\"Keyboard\" Content=\"F%2\" Tooltip=\"Key %2\"/></Button>")
                   .arg(i).arg(i % 12 + 1);
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor::fromHsv(i * 12, 200, 220));
        QPainter(&icon).drawText(icon.rect(), Qt::AlignCenter, QString::number(i + 1));
        icon.save(icons + QStringLiteral("%1.ico").arg(i + 1), "PNG");
    }
    xml += QStringLiteral("</Solution></Solutions></UnifiedDevice>");
    const QString config = root.path() + QStringLiteral("/Config/");
    QDir().mkpath(config);
    QFile file(config + QStringLiteral("UnifiedDevice.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml.toUtf8());
    file.close();

    devtest::TestFrame frame;
    frame.configFolder = config;
    HWND service = kp::win::CreateMessageWindow(QStringLiteral("BestBoardComm"), QStringLiteral("Tev-Quillpost"),
                                                [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return w == 226 ? 3 : 1; });
    HWND client = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Bench Frame"),
                                               [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    {
        KpUnifiedDevice device(&frame, client);
        if (!device.Open()) {
            state.SkipWithError("the board-service client did not open");
        } else {
            device.ReloadSolutions();
            for (auto _ : state) {
                kp::frame::KpUniFunctionKeyEditor editor(device);
                benchmark::DoNotOptimize(editor.buttonCount());
            }
        }
    }
    kp::win::DestroyWindow(client);
    kp::win::DestroyWindow(service);
    kp::frame::setProgramFolder({});
    kp::win::shutdownMessageBus();
    ::unsetenv("KP_DATA_ROOT");
}
BENCHMARK(BM_OpenTheKeyEditorWith30KeysAndIcons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen<QApplication>(argc, argv); }
