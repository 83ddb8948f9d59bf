// The user manager's list made again (after every change of the users):
// 200 users, each with a picture of its own in the portrait folder (goal:
// under 200 ms a rebuild).
#include "bench/support/OffscreenMain.h"
#include "bench/support/Reference.h"
#include "frame/EditionBuilders.h"
#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "frame/users/KpUserManagerFrame.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A data root with `count` users, each with a photograph-sized picture of
// its own in the portrait folder, as a teacher's avatars are.
struct ManyUsers {
    explicit ManyUsers(int count) {
        ::setenv("KP_DATA_ROOT", root.path().toLocal8Bit().constData(), 1);
        kp::frame::setProgramFolder(root.path() + QStringLiteral("/program/"));
        builder = std::make_unique<CMultiSubjectsBuilder>(QStringLiteral("M"), 0);
        builder->LoadConfiguration();
        builder->LoadUsers();
        for (int i = 0; i < count; ++i) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 37) % 360, 180, 220));
            QPainter(&picture).drawEllipse(40, 20, 240, 200);
            const QString file = builder->portraitFolder + QStringLiteral("user%1.png").arg(i);
            picture.save(file, "PNG");
            auto* user = new kp::frame::KpConfigUser(QStringLiteral("User %1").arg(i), builder->configFolder);
            user->iconFile = file;
            builder->AddUser(user);
        }
    }
    ~ManyUsers() {
        builder.reset();
        kp::frame::setProgramFolder({});
        ::unsetenv("KP_DATA_ROOT");
    }
    QTemporaryDir root;
    std::unique_ptr<CMultiSubjectsBuilder> builder;
};

// After a change of the users: the pictures were read by the list before.
void BM_UserListRebuild(benchmark::State& state) {
    ManyUsers users(int(state.range(0)));
    kp::frame::KpUserManagerView view(nullptr);
    view.resize(320, 420);
    view.Rebuild(*users.builder);
    for (auto _ : state) {
        view.Rebuild(*users.builder);
        benchmark::DoNotOptimize(view.count());
    }
    state.counters["items"] = double(view.count());
    kpbench::reference(state, "under 200 ms a rebuild");
}
BENCHMARK(BM_UserListRebuild)->Arg(200)->Unit(benchmark::kMillisecond);

// A window opened anew: every picture is read.
void BM_UserListFirstBuild(benchmark::State& state) {
    ManyUsers users(int(state.range(0)));
    for (auto _ : state) {
        kp::frame::KpUserManagerView view(nullptr);
        view.Rebuild(*users.builder);
        benchmark::DoNotOptimize(view.count());
    }
}
BENCHMARK(BM_UserListFirstBuild)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen<QApplication>(argc, argv); }
