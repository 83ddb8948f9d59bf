#include "frame/commands/FrameScreenRecording.h"

#include "frame/KpNotice.h"
#include "frame/commands/CommandFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace kp::frame {

FrameScreenRecording::FrameScreenRecording() = default;
FrameScreenRecording::~FrameScreenRecording() = default;

ScreenRecorder& FrameScreenRecording::recorder() {
    if (!m_recorder) m_recorder = std::make_unique<ScreenRecorder>();
    return *m_recorder;
}

bool FrameScreenRecording::start(CommandFrame& frame, const QString& programFolder) {
    const QString program = ScreenRecorder::findProgram(frame.queryOption(QStringLiteral("ScreenRecorderProgram")), programFolder);
    QRect screen(QPoint(0, 0), frame.screenSize());
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry();
    const QString folder = frame.tempFolder().isEmpty() ? QDir::tempPath() : frame.tempFolder();
    switch (recorder().start(program, screen, qEnvironmentVariable("DISPLAY"), folder)) {
    case ScreenRecorder::StartResult::Started:
    case ScreenRecorder::StartResult::AlreadyRecording: return true;
    case ScreenRecorder::StartResult::NoProgram: frame.question(commandText(29304), MB_OK); return false;
    case ScreenRecorder::StartResult::NoDisplay: frame.question(commandText(29305), MB_OK); return false;
    case ScreenRecorder::StartResult::NotStarted: frame.question(commandText(29306), MB_OK); return false;
    }
    return false;
}

void FrameScreenRecording::stop(CommandFrame& frame, const QString& programFolder, QWidget* owner,
                                std::function<QString(const QString&)> chooseTarget) {
    if (!m_recorder) return;
    const QString recorded = m_recorder->stop();
    if (recorded.isEmpty()) return;
    // The save with sound: the user picks the target (the picture and the
    // microphone's sound merged by ffmpeg, converted by the target's
    // extension); cancelled, both recorded files go; whatever fails, the
    // recording is kept as an AVI and the user is told where.
    const QString ffmpeg = ScreenRecorder::findProgram(frame.queryOption(QStringLiteral("ScreenRecorderProgram")), programFolder);
    auto owned = std::make_unique<RecorderSave>(RecorderSave::Hooks{}, ffmpeg, QFileInfo(recorded).absolutePath());
    RecorderSave* saver = owned.get();
    RecorderSave::Hooks hooks = RecorderSave::dialogHooks(owner, *saver);
    if (chooseTarget) hooks.chooseTarget = std::move(chooseTarget);
    saver->setHooks(std::move(hooks));
    m_saves.push_back(std::move(owned));
    // The saver stays until its end; it goes after the call that ends it.
    saver->start(recorded, m_recorder->soundOutput(), [this, saver](RecorderSave::Outcome) {
        QMetaObject::invokeMethod(this, [this, saver] {
            std::erase_if(m_saves, [saver](const std::unique_ptr<RecorderSave>& s) { return s.get() == saver; });
        }, Qt::QueuedConnection);
    });
}

} // namespace kp::frame
