#include "canvas/playback/KpRecordingAndPlay.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideSetup.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpTags.h"
#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcKpLesson, "kp.playback.lesson")

using kp::playback::stateStopped;

namespace {

// The attached-file tag of a lesson file: the prefix and the path it was
// recorded with (base64url, so that no tag separator can occur in the key).
const QString kLessonFileTag = QStringLiteral("LessonFile_");

QString lessonFileKey(const QString& path) {
    return kLessonFileTag + QString::fromLatin1(path.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                                        QByteArray::OmitTrailingEquals));
}

// The recorded path of a lesson file's tag; empty for any other key.
QString recordedPathOf(const QString& key) {
    if (!key.startsWith(kLessonFileTag)) return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        key.mid(kLessonFileTag.size()).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}

// The files the slides of the document use: their pictures and the files
// of every item, hidden ones too (a lesson replays items it removes).
QStringList documentFiles(CKpPresentation& presentation) {
    QStringList inside, outside;
    if (CKpSlides* slides = presentation.slides())
        for (CKpSlide* slide : slides->visible()) {
            if (!slide) continue;
            KpHelperPath::SortByBaseFolder(slide->backgroundFile(), QString(), inside, outside);
            if (CKpPrimitiveItems* items = slide->itemList()) items->CollectFiles(QString(), 1, true, inside, outside);
        }
    return inside + outside;
}

// The texts of the element's and its descendants' attributes, alone or
// separated by "|".
template <class F>
void forEachAttributeText(const kp::xml::Element& element, F&& f) {
    auto each = [&](const kp::xml::Element& e) {
        for (const kp::xml::Attribute& attribute : e.attributes())
            for (const QString& text : attribute.value.split(QLatin1Char('|'))) f(text);
    };
    each(element);
    for (const kp::xml::Element& e : element.elementsByTagName(QStringLiteral("*"))) each(e);
}

// The existing files a command file names by full path (the pictures the
// recorded edits put on and took off).
void addFilesNamedIn(const QString& commandFile, QStringList& files) {
    kp::xml::Result loaded;
    const kp::xml::Document document = kp::xml::Document::fromFile(commandFile, &loaded);
    if (!loaded) return;
    forEachAttributeText(document.documentElement(), [&](const QString& text) {
        if (!text.isEmpty() && QDir::isAbsolutePath(text) && QFileInfo(text).isFile()) files << text;
    });
}

// Every attribute text of the element and its descendants that names a
// moved file (alone or among texts separated by "|") names its new place.
bool relocateAttributes(const kp::xml::Element& element, const QHash<QString, QString>& moved) {
    bool changed = false;
    auto relocate = [&](const kp::xml::Element& e) {
        for (const kp::xml::Attribute& attribute : e.attributes()) {
            QStringList texts = attribute.value.split(QLatin1Char('|'));
            bool hit = false;
            for (QString& text : texts)
                if (const auto to = moved.constFind(text); to != moved.constEnd()) {
                    text = *to;
                    hit = true;
                }
            if (!hit) continue;
            e.setAttribute(attribute.name, texts.join(QLatin1Char('|')));
            changed = true;
        }
    };
    relocate(element);
    for (const kp::xml::Element& e : element.elementsByTagName(QStringLiteral("*"))) relocate(e);
    return changed;
}

} // namespace

CKpRecordingAndPlay::CKpRecordingAndPlay()
    : m_recorder(std::make_unique<kp::sound::KpAudioRecorder>()),
      m_player(std::make_unique<kp::sound::KpRenderAudio>()) {}

CKpRecordingAndPlay::~CKpRecordingAndPlay() = default;

void CKpRecordingAndPlay::SetDevices(std::unique_ptr<kp::sound::KpAudioCapture> capture,
                                     std::unique_ptr<kp::sound::KpAudioOutput> output) {
    m_recorder = std::make_unique<kp::sound::KpAudioRecorder>(std::move(capture));
    m_player = std::make_unique<kp::sound::KpRenderAudio>(std::move(output));
}

CKpCommandsBuffer* CKpRecordingAndPlay::buffer() const {
    return m_presentation ? m_presentation->commandBuffer() : nullptr;
}

HRESULT CKpRecordingAndPlay::showTabButtons(bool show) const {
    kp::ComPtr<IKpApplication> app;
    if (!m_presentation || FAILED(m_presentation->get_Application(app.put())) || !app) return S_FALSE;
    kp::ComPtr<IKpMainFrame> frame;
    if (FAILED(app->get_MainFrame(frame.put())) || !frame) return S_FALSE;
    frame->ShowTabbedDocTabButton(show ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

// --- recording --------------------------------------------------------------------------------

HRESULT CKpRecordingAndPlay::StartDpbRecord() {
    CKpCommandsBuffer* commands = buffer();
    if (!commands) return E_FAIL;
    // Without a frame the tab buttons stay, but the lesson is still recorded.
    HRESULT result = showTabButtons(false);
    QString temp = m_presentation->dataFolder();
    temp = temp.isEmpty() ? kp::win::knownFolder(kp::win::KnownFolder::Temp)
                          : QDir(temp).filePath(QStringLiteral("Temp"));
    if (!QDir().mkpath(temp)) {
        qCWarning(lcKpLesson).noquote() << "no folder for the recording:" << temp;
        return E_FAIL;
    }
    m_folder = QDir(temp).absolutePath();
    CKpCommandsBuffer::RecordingFiles files{QDir(m_folder).filePath(QStringLiteral("Unique.xml")),
                                            QDir(m_folder).filePath(QStringLiteral("Unique.cnd")),
                                            QDir(m_folder).filePath(QStringLiteral("Unique.wav"))};
    for (const QString& f : {files.xml, files.cnd, files.wav}) QFile::remove(f);
    commands->SetRecording(files);
    if (!m_recorder->Start(files.wav) || !m_recorder->Open()) {
        qCWarning(lcKpLesson) << "the sound cannot be recorded; the edits still are";
        result = E_FAIL;
    }
    commands->SetStartMark(commands->Local().Count());
    commands->SetStartTime(KpHelperSystem::GetTimeNanoseconds());
    // The lesson starts from the document as it is now: its files belong to the lesson.
    m_startFiles = documentFiles(*m_presentation);
    m_lessonFiles.clear();
    m_recording = true;
    return result;
}

HRESULT CKpRecordingAndPlay::StopDpbRecord() {
    CKpCommandsBuffer* commands = buffer();
    if (!commands) return E_FAIL;
    m_recorder->StopRecording();
    m_recording = false;
    commands->SetStopMark(commands->Local().Count());
    commands->SetStopTime(KpHelperSystem::GetTimeNanoseconds());
    const CKpCommandsBuffer::RecordingFiles& files = commands->Recording();
    if (files.cnd.isEmpty()) return E_FAIL;  // no recording was started
    if (FAILED(commands->SaveCommandPump(files.cnd, SaveFileOption(17), {commands->RecordedCommands()})))
        return E_FAIL;
    // The lesson's files: the document's when recording began and now, and
    // those the recorded edits name.
    QStringList lessonFiles = m_startFiles + documentFiles(*m_presentation);
    addFilesNamedIn(files.cnd, lessonFiles);
    lessonFiles.removeDuplicates();
    m_lessonFiles.clear();
    for (const QString& file : lessonFiles)
        if (QFileInfo(file).isFile()) m_lessonFiles << file;
    QByteArray xml;
    if (FAILED(m_presentation->SaveDocumentXml(17, xml))) return E_FAIL;
    QSaveFile out(files.xml);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.commit()) {
        qCWarning(lcKpLesson).noquote() << "the lesson's document cannot be written:" << files.xml;
        return E_FAIL;
    }
    return showTabButtons(true);
}

HRESULT CKpRecordingAndPlay::SaveOwnDefineFile(const QString& fileName) {
    if (!m_presentation || fileName.isEmpty()) return E_FAIL;
    VARIANT_BOOL twinpane = VARIANT_FALSE;
    m_presentation->IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twinpane);
    if (twinpane)
        m_presentation->Fire(kp::presentation_events::PresentationQuit,
                             {KpVariant(QStringLiteral("BeforePresentationSaveDualBoardDpb")), KpVariant(fileName)});
    return m_presentation->SaveDocument(fileName, 17) ? S_OK : E_FAIL;
}

QStringList CKpRecordingAndPlay::LendLessonFiles() {
    QStringList lent;
    if (!m_presentation) return lent;
    IKpAttachTags* tags = static_cast<IKpAttachTags*>(m_presentation);
    for (const QString& file : m_lessonFiles) {
        const QString key = lessonFileKey(file);
        QString held;
        tags->GetTag(key, &held);
        if (!held.isNull() || !QFileInfo(file).isFile()) continue;  // already a tag of the document, or gone
        tags->SetTag(key, file);
        lent << key;
    }
    return lent;
}

void CKpRecordingAndPlay::ReturnLessonFiles(const QStringList& keys) {
    if (!m_presentation) return;
    IKpAttachTags* tags = static_cast<IKpAttachTags*>(m_presentation);
    for (const QString& key : keys) tags->RemoveTag(key);
}

// --- playing ----------------------------------------------------------------------------------

HRESULT CKpRecordingAndPlay::StartPlayPreOwnFile(const QString&) {
    CKpCommandsBuffer* commands = buffer();
    if (!commands) return S_OK;
    commands->SetPlaybackState(kp::playback::statePlaying);
    commands->SetOpenedAsLesson(false);
    startLesson(QString(), QString());
    return S_OK;
}

void CKpRecordingAndPlay::PlayOpenedLesson(const QString& soundPath, const QString& documentPath,
                                           const QString& folder) {
    CKpCommandsBuffer* commands = buffer();
    if (!commands) return;
    relocateLessonFiles(folder);
    commands->SetOpenedAsLesson(true);
    startLesson(soundPath, documentPath);
}

void CKpRecordingAndPlay::relocateLessonFiles(const QString& folder) {
    // The extracted lesson files by the paths they were recorded with. The
    // tags are the document's no longer: the extraction folder goes when
    // the lesson has played.
    QHash<QString, QString> moved;
    QStringList keys;
    for (const auto& [key, value] : m_presentation->attachFileTags()) {
        const QString recorded = recordedPathOf(key);
        if (recorded.isEmpty()) continue;
        keys << key;
        if (QFileInfo(value).isFile()) moved.insert(recorded, value);
    }
    ReturnLessonFiles(keys);
    if (moved.isEmpty() || folder.isEmpty() || buffer()->IsOldFormat()) return;
    const QStringList cnds = QDir(folder).entryList({QStringLiteral("*.cnd")}, QDir::Files, QDir::Name);
    if (cnds.isEmpty()) return;
    kp::xml::Result loaded;
    const kp::xml::Document document = kp::xml::Document::fromFile(QDir(folder).filePath(cnds.first()), &loaded);
    if (!loaded) return;  // the history was not read from it either
    // The commands of the history by NetID; each element whose files moved
    // is read again by its command, as if the file had named the new places.
    QHash<uint64_t, IKpCommand*> byNetId;
    for (IKpCommand* command : buffer()->Local().Items()) {
        uint64_t id = 0;
        if (SUCCEEDED(command->get_NetID(&id)) && id) byNetId.insert(id, command);
    }
    int relocated = 0;
    for (const kp::xml::Element& element : document.documentElement().elementsByTagName(QStringLiteral("Command"))) {
        if (!relocateAttributes(element, moved)) continue;
        uint64_t id = 0;
        KpHelperXml::GetAttrInt64(element, QStringLiteral("NetID"), id);
        IKpCommand* command = byNetId.value(id);
        if (command && SUCCEEDED(command->FromXmlElement(document, element,
                                                         LoadFileOption(loadBaseInformation | loadDPBInformation))))
            ++relocated;
    }
    qCInfo(lcKpLesson) << moved.size() << "lesson files extracted;" << relocated << "recorded edits point at them";
}

void CKpRecordingAndPlay::startLesson(const QString& soundPath, const QString& documentPath) {
    CKpCommandsBuffer* commands = buffer();
    const QString sound = soundPath.isEmpty() ? commands->Recording().wav : soundPath;
    m_player->Load(sound);  // a missing or unreadable sound leaves the lesson silent
    m_documentPath = documentPath;
    m_closeRequested = false;
    m_restored = false;
    CKpSlides* slides = m_presentation->slides();
    if (CKpSlide* active = slides ? slides->activeSlide() : nullptr; active && active->itemList())
        for (IKpPrimitiveItem* item : active->itemList()->items(CKpPrimitiveItems::List::All))
            item->put_StateType(StateType(0));
    m_presentation->ClearAllPenSelections();
    m_presentation->ResetPenModules();

    kp::playback::CKpCommandsPlayback& engine = commands->Playback();
    commands->ResetPlayback();
    engine.ClearLessonFinished();
    const QList<IKpCommand*>& history = commands->Local().Items();
    if (commands->IsOpenedAsLesson() && !commands->IsOldFormat()) {
        // A lesson document's whole history is the lesson.
        commands->SetStartMark(0);
        commands->SetStopMark(history.size());
    }
    const qsizetype from = commands->StartMark();
    // Without a finished recording the range is empty.
    const qsizetype to = std::min(commands->StopMark(), history.size());
    QList<kp::ComPtr<IKpCommand>> lesson;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) lesson.append(kp::ComPtr<IKpCommand>(history[i]));
    if (lesson.isEmpty()) {
        qCInfo(lcKpLesson) << "the lesson holds no edit";
        engine.SetState(stateStopped);
        restore();
        return;
    }
    engine.SetFinishedHook([this] { restore(); });
    // After the undo: only pages the document holds before the first
    // recorded edit are shown full screen (the replay makes the others).
    if (!commands->IsOpenedAsLesson()) engine.SetLessonUndoneHook([this] { showDesktopPagesFullScreen(); });
    engine.PlayLesson(lesson, commands->StartTime(), m_player.get());
    engine.SetLessonUndoneHook(nullptr);
}

void CKpRecordingAndPlay::showDesktopPagesFullScreen() {
    m_converted.clear();
    CKpSlides* slides = m_presentation ? m_presentation->slides() : nullptr;
    if (!slides) return;
    const QPoint corner = m_presentation->canvasOrigin();
    const QSize screen = CKpSlide::ScreenSize();
    for (CKpSlide* slide : slides->visible()) {
        if (!slide || !slide->seeThrough()) continue;
        m_converted.push_back({kp::ComPtr<CKpSlide>(slide), slide->needsRefit()});
        slide->SetSlideType(QStringLiteral("Screen"));
        slide->SetSlideRect(QRectF(-corner.x(), -corner.y(), screen.width(), screen.height()));
        kp::paint::LayoutSlideRect(*slide);
        slide->put_NeedUpdateRect(VARIANT_TRUE);
    }
    if (!m_converted.empty()) qCInfo(lcKpLesson) << m_converted.size() << "desktop pages shown full screen";
}

void CKpRecordingAndPlay::restore() {
    if (m_restored || !m_presentation) return;
    m_restored = true;
    if (CKpCommandsBuffer* commands = buffer()) commands->Playback().SetFinishedHook(nullptr);
    // The desktop pages are transparent again, at the screen's corner.
    const QSize screen = CKpSlide::ScreenSize();
    for (const ConvertedPage& page : m_converted) {
        page.slide->SetSlideType(QStringLiteral("Transparent"));
        page.slide->SetSlideRect(QRectF(0, 0, screen.width(), screen.height()));
        page.slide->SetRefit(page.refit);
        page.slide->put_NeedUpdateRect(VARIANT_TRUE);
    }
    m_converted.clear();
    if (buffer() && buffer()->IsOpenedAsLesson()) {
        // The lesson document closes once it has played.
        if (CKpSlides* slides = m_presentation->slides()) slides->RemoveAllSlides();
        m_presentation->put_PathName(QString());
        if (!m_documentPath.isEmpty())
            KpHelperPath::DeleteFolderContents(m_documentPath + QStringLiteral(".Directory"), true);
    }
    CKpSlides* slides = m_presentation->slides();
    if (CKpSlide* active = slides ? slides->activeSlide() : nullptr) kp::paint::LayoutSlideRect(*active);
    m_presentation->RepaintRect(0, 0, 0, 0, VARIANT_TRUE);
}

// --- the console ------------------------------------------------------------------------------

HRESULT CKpRecordingAndPlay::CommansdPaused() {
    if (CKpCommandsBuffer* commands = buffer()) commands->Playback().Pause();
    return S_OK;
}

HRESULT CKpRecordingAndPlay::CommandsStop() {
    if (CKpCommandsBuffer* commands = buffer()) commands->Playback().Stop();
    return S_OK;
}

HRESULT CKpRecordingAndPlay::ResumePlayBack() {
    if (CKpCommandsBuffer* commands = buffer()) commands->Playback().Resume();
    return S_OK;
}

HRESULT CKpRecordingAndPlay::CommandsSpeedSetting() {
    if (CKpCommandsBuffer* commands = buffer()) commands->Playback().SkipToNext();
    return S_OK;
}

HRESULT CKpRecordingAndPlay::PutAudioRecordingDate(uint32_t, LONG) {
    // Filled blocks reach the recorder from its capture device on the
    // user-interface thread; nothing is handed over by address.
    return S_OK;
}

HRESULT CKpRecordingAndPlay::GetPlayBackConsoleType(int32_t* type) {
    if (!type) return E_POINTER;
    CKpCommandsBuffer* commands = buffer();
    *type = commands ? commands->PlaybackState() : stateStopped;
    return S_OK;
}

HRESULT CKpRecordingAndPlay::GetCloseDpbFileFlag(LONG* close) {
    if (!close) return E_POINTER;
    CKpCommandsBuffer* commands = buffer();
    *close = commands && commands->Playback().LessonFinished() ? 1 : 0;
    if (*close) m_closeRequested = true;
    return S_OK;
}
