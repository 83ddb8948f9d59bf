// The presentation's document operations: new, open, save, save as, close,
// and the auto-save of the open document. The container format itself is in
// canvas/storage/.
#include "canvas/document/KpPresentation.h"
#include "canvas/playback/KpRecordingAndPlay.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpSlides.h"
#include "canvas/storage/KpAutoSaveWriter.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "interfaces/KpLongSteps.h"
#include "canvas/storage/KpOpenFolders.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperXml.h"
#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

// Carries a presentation from new or open through saving to close, and tells listeners about each
// step by firing PresentationQuit with a phase name and a path. The public calls set the path, the
// dirty flag and the result code, while SaveDocument, OpenDocument and CloseDocument do the
// storage work beneath them. Manual saves and auto-saves share a two-step scheme: PrepareSave
// fills a snapshot from the presentation, then WriteSnapshot writes it out. The auto-save writer
// may still be reading the extraction folder, so it has to finish before that folder is replaced
// or removed.
Q_LOGGING_CATEGORY(lcPresentationFile, "kp.canvas.presentation.file")

namespace {
// Builds the two-element argument list used for the notices here: the phase name first, then a
// path or an empty string. Because the event id is the same for new, open, save and close,
// listeners can only tell them apart by the first element.
QList<KpVariant> notice(const char* type, const QString& parameter) {
    return {KpVariant(QString::fromLatin1(type)), KpVariant(parameter)};
}
} // namespace

// Succeeds only if AddSlide hands back a slide, so without m_slides the result is E_FAIL. Both
// notices fire in either case.
HRESULT CKpPresentation::FileNew() {
    Fire(kp::presentation_events::PresentationQuit, notice("BeforePresentationNew", QString()));
    kp::ComPtr<IKpSlide> slide;
    if (m_slides) m_slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put());
    // The first page of a new lesson is no change of the teacher's: nothing
    // to save, and nothing to undo (undoing it left a lesson without a page
    // to write on). The command stays in the lesson's own record.
    m_dirty = 0;
    // An aid presentation leaves the command history alone, here and in CloseDocument.
    if (m_commands && !m_isAid) {
        m_commands->Local().UndoList().Clear(false);
        m_commands->Local().RedoList().Clear(false);
    }
    Fire(kp::presentation_events::PresentationQuit, notice("AfterPresentationNew", QString()));
    return slide ? S_OK : E_FAIL;
}

// The new path is in place before the Before notice and the read, so code that runs during the
// open already sees it. An empty or missing file returns before any state changes or any notice
// fires.
HRESULT CKpPresentation::FileOpen(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return E_FAIL;
    // A document that cannot be read leaves the presentation's path as it
    // was, so that a later save does not write the old content over it.
    const QString previousPath = m_pathName;
    const QString previousOpened = m_openedPath;
    m_pathName = m_openedPath = fileName;
    VARIANT_BOOL twinpane = 0;
    IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twinpane);
    if (twinpane) {
        m_fileTags.clear();
        m_attachFileTags.clear();
    }
    Fire(kp::presentation_events::PresentationQuit, notice("BeforePresentationOpen", m_pathName));
    const bool ok = OpenDocument(m_pathName, kp::storage::IsDualBoardPath(m_pathName) ? kp::storage::kOptionsDpb
                                                                                      : kp::storage::kOptionsTev);
    if (!ok) {
        m_pathName = previousPath;
        // Both paths go back together, and m_dirty keeps its value, since the earlier content may
        // still have unsaved changes.
        m_openedPath = previousOpened;
    } else {
        m_dirty = 0; // the lesson as it was saved
    }
    RepaintRect(0, 0, 0, 0, VARIANT_TRUE);
    // Fires after a failed open too, with the requested name and not the restored path.
    Fire(kp::presentation_events::PresentationQuit, notice("AfterPresentationOpen", fileName));
    return ok ? S_OK : E_FAIL;
}

// S_FALSE means there was nothing to save. It also passes a SUCCEEDED test, so a caller that must
// know whether a write took place has to compare with S_OK. A path that is not a container returns
// S_OK with nothing written and m_dirty unchanged.
HRESULT CKpPresentation::FileSave() {
    if (m_pathName.isEmpty() || !m_slides) return E_FAIL;
    if (!m_dirty) return S_FALSE;
    if (!kp::storage::IsContainerPath(m_pathName)) return S_OK;
    const int32_t options =
        kp::storage::IsDualBoardPath(m_pathName) ? kp::storage::kOptionsDpb : kp::storage::kOptionsTev;
    Fire(kp::presentation_events::PresentationQuit, notice("BeforePresentationSave", m_pathName));
    const bool ok = SaveDocument(m_pathName, options);
    // After a failed or cancelled write the flag stays set, so the next FileSave tries again.
    if (ok) m_dirty = 0;
    Fire(kp::presentation_events::PresentationQuit, notice("AfterPresentationSave", m_pathName));
    return ok ? S_OK : E_FAIL;
}

// Unlike FileSave, this does not look at m_dirty: an unchanged lesson is still written under the
// new name. The Before notice carries the old path, the After notice of a successful save the new
// one.
HRESULT CKpPresentation::FileSaveAs(const QString& fileName) {
    if (fileName.isEmpty()) return E_FAIL;
    if (!kp::storage::IsContainerPath(fileName)) return S_OK;
    Fire(kp::presentation_events::PresentationQuit, notice("BeforePresentationSave", m_pathName));
    const bool dual = kp::storage::IsDualBoardPath(fileName);
    if (!SaveDocument(fileName, dual ? kp::storage::kOptionsDpb : kp::storage::kOptionsTev)) {
        if (dual) Fire(kp::presentation_events::PresentationQuit, notice("AfterPresentationSave", m_pathName));
        return E_FAIL;
    }
    // The new name is taken over only once the write has succeeded; until then a plain save still
    // goes to the old file.
    m_pathName = fileName;
    m_dirty = 0;
    Fire(kp::presentation_events::PresentationQuit, notice("AfterPresentationSave", m_pathName));
    return S_OK;
}

HRESULT CKpPresentation::FileClose() { return CloseDocument(false); }
HRESULT CKpPresentation::FileCloseLast() { return CloseDocument(true); }

// Shared by FileSave and FileSaveAs, which keep the path and dirty flag themselves. It returns
// false for a failed prepare as well as for a failed or cancelled write, and logs both.
bool CKpPresentation::SaveDocument(const QString& path, int32_t options) {
    kp::storage::SaveSnapshot snapshot;
    QString error;
    // A lesson document also carries the files its recorded lesson shows.
    const QStringList lent =
        (options & saveDPBInformation) && m_recordingAndPlay ? m_recordingAndPlay->LendLessonFiles() : QStringList();
    const bool prepared = kp::storage::PrepareSave(*this, path, options, false, &snapshot, &error);
    // The lent files go back as soon as the snapshot is prepared, whether or not that worked, so
    // no failure path below can keep them.
    if (m_recordingAndPlay) m_recordingAndPlay->ReturnLessonFiles(lent);
    // The archive is written as a long step (off this thread while a frame's
    // progress window is up); a cancelled write leaves the file as it was.
    const auto write = [&](const std::atomic<bool>& cancel) {
        return kp::storage::WriteSnapshot(snapshot, &error, &cancel);
    };
    // The short circuit matters: after a failed prepare the write never starts, and the target
    // file is not touched.
    if (!prepared || !kp::long_steps::Run(write)) {
        qCWarning(lcPresentationFile).noquote() << "saving" << path << "failed:" << error;
        return false;
    }
    return true;
}

bool CKpPresentation::OpenDocument(const QString& path, int32_t options) {
    // A running auto-save may still read the files of the folder replaced here.
    WaitForAutoSave();
    QString folder, error;
    // On failure m_extractionFolder is not changed, so the folder of the document opened before
    // stays in place.
    if (!kp::storage::OpenDocument(*this, path, options, &folder, &error)) {
        qCWarning(lcPresentationFile).noquote() << "opening" << path << "failed:" << error;
        return false;
    }
    // The folder of an earlier document goes when another one is opened.
    if (!m_extractionFolder.isEmpty() && QDir(m_extractionFolder) != QDir(folder))
        kp::storage::RemoveOpenFolder(m_extractionFolder);
    m_extractionFolder = folder;
    // A lesson document plays itself with the sound it carries.
    if ((options & saveDPBInformation) && m_recordingAndPlay) {
        // Sorting by name makes the choice repeatable: with a.wav and b.wav in the folder, a.wav
        // is played. Without any sound the lesson is started with an empty sound path.
        const QStringList sounds = QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
        m_recordingAndPlay->PlayOpenedLesson(sounds.isEmpty() ? QString() : QDir(folder).filePath(sounds.first()),
                                             path, folder);
    }
    return true;
}

// The flag is unnamed and unused, so FileClose and FileCloseLast do the same work. The slides are
// removed before the extraction folder is deleted.
HRESULT CKpPresentation::CloseDocument(bool) {
    // The auto-save writer reads the document's files; it finishes first.
    WaitForAutoSave();
    ClearAllPenSelections();
    ResetPenModules();
    VARIANT_BOOL twinpane = 0;
    IsBuildOptionSet(QStringLiteral("BO_Twinpane"), &twinpane);
    if (m_slides) {
        if (!twinpane) m_slides->put_SlideRatioSize(100.0f);
        m_slides->RemoveAllSlides();
    }
    if (m_commands && !m_isAid) {
        CKpCommandsLocal& local = m_commands->Local();
        local.UndoList().Clear(false);
        local.RedoList().Clear(false);
        local.Clear(true);
        m_commands->Publish().Clear(true);
        m_commands->Net().Clear(false);
    }
    m_dirty = 0;
    RepaintRect(0, 0, 0, 0, VARIANT_TRUE);
    if (!m_extractionFolder.isEmpty()) kp::storage::RemoveOpenFolder(m_extractionFolder);
    m_extractionFolder.clear();
    m_xmlRoot = kp::xml::Element();
    // Sent before m_pathName is cleared, so listeners still learn which document was closed.
    Fire(kp::presentation_events::PresentationQuit, notice("PresentationQuit", m_pathName));
    m_pathName.clear();
    return S_OK;
}

// Gives up what the document keeps on disk: the extraction folder and the auto-save file. The
// writer goes first because its running job may still be using them.
void CKpPresentation::releaseDocumentFiles() {
    m_autoSaver.reset(); // waits for a running write
    if (!m_extractionFolder.isEmpty()) kp::storage::RemoveOpenFolder(m_extractionFolder);
    m_extractionFolder.clear();
    if (!m_autoSavePath.isEmpty() && QFileInfo::exists(m_autoSavePath)) {
        // A failed removal is tried once more; a second failure is ignored.
        if (!QFile::remove(m_autoSavePath)) QFile::remove(m_autoSavePath);
    }
}

// --- build options and folders ------------------------------------------------------------

void CKpPresentation::ReadBuildOptions() {
    for (const char* key : {"BO_Slatewell_UseSlideRangeSet", "BO_Slatewell_RoverStart_CaptureAllItemImages",
                            "BO_Twinpane"}) {
        QString value;
        if (QueryConfigSwitch(QString::fromLatin1(key), &value) != S_OK) continue;
        // Options are only ever switched on here. "TRUE" or "1" sets one, while any other value,
        // such as "0", leaves it as it was.
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1"))
            SetBuildOption(QString::fromLatin1(key), true);
    }
}

// Keeps the last two segments of the folder, with a trailing backslash: "C:/Data/Foo/Bar/" gives
// "Foo\Bar\". Empty segments are skipped, so doubled or trailing separators do not count. With
// fewer than two segments a fixed default is returned.
QString CKpPresentation::ComputeDataSubPath(const QString& dataFolder) {
    QString path = dataFolder;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList segments = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (segments.size() < 2) return QStringLiteral("Nuvaroom\\BrevBoard\\");
    return segments[segments.size() - 2] + QLatin1Char('\\') + segments.last() + QLatin1Char('\\');
}

void CKpPresentation::LoadParametersInfo(const QString& configureFile) {
    if (configureFile.isEmpty()) return;
    // Remembered before parsing, because GetBuildConfig reads the file again on each call and
    // needs the path even if this read fails.
    m_parametersFile = configureFile;
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromFile(configureFile, &result);
    if (!result) return;
    const kp::xml::Element parameters = document.selectSingleNode(QStringLiteral("//ParametersInfo"));
    if (!parameters.isNull())
        m_irRover2SlideChangePos = KpHelperXml::GetAttrBool(parameters, QStringLiteral("IRRover2SlideChangePos"));
}

HRESULT CKpPresentation::GetBuildConfig(const KpVariant&, KpVariant* out) {
    if (!out) return E_POINTER;
    if (!m_application || !m_rootWnd || m_parametersFile.isEmpty()) return E_FAIL;
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromFile(m_parametersFile, &result);
    if (!result) return E_FAIL;
    const kp::xml::Element parameters = document.selectSingleNode(QStringLiteral("//ParametersInfo"));
    if (parameters.isNull()) return E_FAIL;
    // -1 stands for "not set": a missing attribute and a stored -1 both end in E_FAIL, with *out
    // untouched.
    int32_t value = -1;
    KpHelperXml::GetAttrInt(parameters, QStringLiteral("BuildConfig"), value, -1);
    if (value == -1) return E_FAIL;
    *out = KpVariant(value);
    return S_OK;
}

// The returned folder exists and ends in a slash; an empty string means it could not be created.
// An empty name yields the base folder itself.
QString CKpPresentation::GetDataSubFolder(const QString& name) const {
    QString folder = KpHelperPath::ToNativeSeparators(m_dataFolder);
    if (folder.isEmpty()) folder = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!name.isEmpty()) folder += KpHelperPath::ToNativeSeparators(name) + QLatin1Char('/');
    return QDir().mkpath(folder) ? folder : QString();
}

// --- auto-save ---------------------------------------------------------------------------

void CKpPresentation::SetAutoSave(bool enabled, int32_t interval) {
    if (!m_autoSaveAllowed) return;
    if (!enabled) {
        m_autoSaveEnabled = false;
        // The writer is stopped but kept, so enabling auto-save again reuses it.
        if (m_autoSaver) m_autoSaver->stop();
        return;
    }
    m_autoSaveInterval = interval;
    m_autoSaveEnabled = true;
    // The callback holds a bare this, so the writer must not tick after the presentation is gone;
    // releaseDocumentFiles drops it.
    if (!m_autoSaver) m_autoSaver = std::make_shared<KpAutoSaveWriter>([this] { OnAutoSaveTick(); });
    m_autoSaver->start();
    m_autoSaveTicks = 1;
}

void CKpPresentation::LoadUserSettings(const QString& userConfigFile) {
    if (userConfigFile.isEmpty()) return;
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromFile(userConfigFile, &result);
    if (!result) return;
    // UsersInfo may be the root element or sit deeper in the file. If it is found nowhere, the
    // current auto-save settings stay in force.
    const kp::xml::Element users = document.documentElement().tagName() == QLatin1String("UsersInfo")
                                       ? document.documentElement()
                                       : document.selectSingleNode(QStringLiteral("//UsersInfo"));
    if (users.isNull()) return;
    int32_t minutes = 0;
    KpHelperXml::GetAttrInt(users, QStringLiteral("AutoSaveTime"), minutes, 0);
    SetAutoSave(KpHelperXml::GetAttrBool(users, QStringLiteral("AutoSave")), minutes);
}

// Counts ticks and acts when the count reaches the interval. With an interval of 3, the counter
// reads 1, 2, 3 on successive ticks and the third one is due. An interval of 0 or 1 makes each
// tick due.
void CKpPresentation::OnAutoSaveTick() {
    const int32_t remembered = m_autoSaveTicks++;
    if (remembered < m_autoSaveInterval) return;
    // The count restarts before the checks below, so a due tick that finds nothing to save, or a
    // busy writer, waits a full interval for its next chance.
    m_autoSaveTicks = 1;
    if (!m_dirty || !m_autoSaveEnabled || !m_autoSaveAllowed || !m_slides) return;
    // One auto-save write at a time; a tick that finds one running lets it be.
    if (m_autoSaver && m_autoSaver->isBusy()) return;
    if (m_autoSavePath.isEmpty()) {
        QString folder = m_dataFolder.isEmpty() ? kp::win::knownFolder(kp::win::KnownFolder::CommonAppData)
                                                : KpHelperPath::ToNativeSeparators(m_dataFolder);
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        folder += QStringLiteral("AutoSave/");
        const QString name =
            m_pathName.isEmpty() ? QStringLiteral("autosave.tev") : KpHelperPath::GetFileName(m_pathName, true);
        // The net id goes in front of the file name: with id 7 and a lesson that has no path yet,
        // the file is 7autosave.tev.
        m_autoSavePath = folder + QString::number(qint64(m_netId)) + name;
    }
    QDir().mkpath(KpHelperPath::GetFolder(m_autoSavePath));
    auto snapshot = std::make_shared<kp::storage::SaveSnapshot>();
    QString error;
    // m_dirty is left set after an auto-save, so a later FileSave still writes the lesson to its
    // own file.
    if (!kp::storage::PrepareSave(*this, m_autoSavePath, kp::storage::kOptionsAutoSave, true, snapshot.get(),
                                  &error)) {
        qCWarning(lcPresentationFile).noquote() << "auto-save skipped:" << error;
        return;
    }
    if (!m_autoSaver) m_autoSaver = std::make_shared<KpAutoSaveWriter>([this] { OnAutoSaveTick(); });
    // The job owns the snapshot through the shared pointer, since this function returns without
    // waiting for the write. It captures nothing of the presentation itself.
    m_autoSaver->submit([snapshot] {
        QString why;
        const bool ok = kp::storage::WriteSnapshot(*snapshot, &why);
        if (!ok) qCWarning(lcPresentationFile).noquote() << "auto-save failed:" << why;
        // Lets go of the work folder as soon as the write has ended, successful or not, without
        // waiting for the job object to be destroyed.
        snapshot->workFolder.reset();
        return ok;
    });
}

// Blocks the caller until the writer is done, and returns at once if no writer was ever created.
// OpenDocument and CloseDocument call it before they touch the extraction folder.
void CKpPresentation::WaitForAutoSave() {
    if (m_autoSaver) m_autoSaver->wait();
}
