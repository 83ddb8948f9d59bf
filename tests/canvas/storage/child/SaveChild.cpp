// Child process of the crash test. Arguments: the target container, the
// number of the save step at which the process kills itself (0: never), and
// a marker slide count. It builds a document of that many slides (with a
// few attachments from the folder "media" beside the target) and saves it
// over the target; at the chosen step it raises SIGKILL.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "platform/zip/KpZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
int g_killAt = 0;
int g_steps = 0;
void onStep(const char*) {
    if (++g_steps == g_killAt) std::raise(SIGKILL);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    QCoreApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[1]);
    g_killAt = std::atoi(argv[2]);
    const int slides = std::atoi(argv[3]);
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    const QString media = QFileInfo(target).absolutePath() + QStringLiteral("/media/");
    const QStringList files = QDir(media).entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < slides; ++i) {
        const QString background = files.isEmpty() ? QString() : media + files[i % files.size()];
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, background, nullptr);
    }
    presentation->SetDirty(VARIANT_TRUE);
    kp::zip::setCheckpointHook(&onStep);
    const HRESULT hr = presentation->FileSaveAs(target);
    kp::zip::setCheckpointHook(nullptr);
    std::printf("steps %d\n", g_steps);
    presentation->finalRelease();
    return hr == S_OK ? 0 : 1;
}
