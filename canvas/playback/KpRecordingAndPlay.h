// Lesson recording and playback of one presentation: every edit made while
// recording, with its timing, and the microphone's sound go into three files
// in the presentation's temporary folder ("Unique.cnd", "Unique.wav",
// "Unique.xml"); the document is then saved with them as a lesson document
// ("dpb"), and a lesson document that is opened plays itself: the document
// goes back to the state before the first recorded edit and every edit is
// replayed at its recorded time while the sound plays.
//
// The pictures and other files a lesson shows go into the lesson document
// too: the files the document used when recording began (the lesson
// starts from that state) and when it stopped, hidden items' included, and
// the files the recorded edits name (a picture put on and replaced). They
// are stored as attached-file tags of the lesson document; opened, the
// recorded edits are pointed at the extracted copies, so that a lesson
// plays whole on another computer.
#pragma once

#include "canvas/commands/KpSound.h"
#include "interfaces/IKpCommandsRecordingAndPlay.h"
#include "platform/com/KpObject.h"

#include <memory>
#include <vector>

class CKpPresentation;
class CKpCommandsBuffer;
class CKpSlide;

class CKpRecordingAndPlay : public kp::ComObject<CKpRecordingAndPlay, IKpCommandsRecordingAndPlay> {
public:
    CKpRecordingAndPlay();
    ~CKpRecordingAndPlay() override;

    // The presentation it belongs to (not referenced; it owns this object).
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    // The sound devices (tests hand in their own; by default Qt Multimedia).
    void SetDevices(std::unique_ptr<kp::sound::KpAudioCapture> capture,
                    std::unique_ptr<kp::sound::KpAudioOutput> output);

    HRESULT StartDpbRecord() override;
    HRESULT StopDpbRecord() override;
    HRESULT SaveOwnDefineFile(const QString& fileName) override;
    HRESULT StartPlayPreOwnFile(const QString& fileName) override;
    HRESULT CommansdPaused() override;
    HRESULT CommandsStop() override;
    HRESULT ResumePlayBack() override;
    HRESULT CommandsSpeedSetting() override;
    HRESULT PutAudioRecordingDate(uint32_t waveIn, LONG buffer) override;
    HRESULT GetPlayBackConsoleType(int32_t* type) override;
    HRESULT GetCloseDpbFileFlag(LONG* close) override;

    // After a lesson document was read: its history is the lesson; it plays
    // with the opened sound, and the document closes when it has played.
    // `folder` is where the document was extracted.
    void PlayOpenedLesson(const QString& soundPath, const QString& documentPath, const QString& folder = {});

    // Saving a lesson document: the lesson's files are lent to the document
    // as attached-file tags, so that the container stores them; the keys
    // lent are returned after the save. The files are the document's when
    // recording began and when it stopped (hidden items too) and every full
    // path the recorded edits name, each under "LessonFile_" and the path in
    // base64url; opening the lesson takes the tags back and reads each
    // recorded command that named such a path again with the extracted copy
    // in its place.
    QStringList LendLessonFiles();
    void ReturnLessonFiles(const QStringList& keys);
    // The files of the last finished recording (those that existed when it stopped).
    const QStringList& LessonFiles() const { return m_lessonFiles; }

    const QString& folder() const { return m_folder; }
    kp::sound::KpAudioRecorder& recorder() { return *m_recorder; }
    kp::sound::KpRenderAudio& player() { return *m_player; }
    bool IsRecording() const { return m_recording; }
    // Set when a finished lesson document is to be closed.
    bool CloseRequested() const { return m_closeRequested; }

private:
    CKpCommandsBuffer* buffer() const;
    HRESULT showTabButtons(bool show) const;
    void startLesson(const QString& soundPath, const QString& documentPath);
    // A recording played in its own document shows every desktop page
    // ("Transparent") as a "Screen" page covering the screen, placed at minus
    // the canvas window's corner so that it lies where the desktop was.
    void showDesktopPagesFullScreen();
    void restore();
    // After a lesson document was read: the recorded edits name the files
    // the container extracted in place of the paths they were recorded with.
    void relocateLessonFiles(const QString& folder);

    CKpPresentation* m_presentation = nullptr;
    std::unique_ptr<kp::sound::KpAudioRecorder> m_recorder;
    std::unique_ptr<kp::sound::KpRenderAudio> m_player;
    QString m_folder;
    QString m_documentPath;
    bool m_recording = false;
    bool m_closeRequested = false;
    bool m_restored = true;
    QStringList m_startFiles;   // the document's files when recording began
    QStringList m_lessonFiles;  // those and the recorded edits' files, at stop
    struct ConvertedPage {
        kp::ComPtr<CKpSlide> slide;
        bool refit = false;
    };
    std::vector<ConvertedPage> m_converted;
};
