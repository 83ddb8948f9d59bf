#include "canvas/storage/KpDocumentContainer.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpMarkedDocumentStream.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPixelEraserText.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "interfaces/KpLongSteps.h"
#include "canvas/storage/KpOpenFolders.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "platform/win/KpKnownFolders.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <set>
#include <string_view>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcContainer, "kp.canvas.container")

namespace kp::storage {

namespace {

const QString kMultiMediaFile = QStringLiteral("MultiMediaFile");
const QString kAttachmentAttributes[] = {QStringLiteral("MultiMediaFile"), QStringLiteral("DrawTexture"),
                                         QStringLiteral("FillTexture")};
const QString kDualBoardTag = QStringLiteral("DUAL_BOARD_INFORMATION");

bool failWith(QString* error, const QString& what) {
    if (error) *error = what;
    qCWarning(lcContainer).noquote() << what;
    return false;
}

// The element and all its descendants, in document order.
template <class F>
void forEachElement(const kp::xml::Element& element, F&& f) {
    if (element.isNull()) return;
    f(element);
    for (const kp::xml::Element& e : element.elementsByTagName(QStringLiteral("*"))) f(e);
}

// The container path without its three-letter extension.
QString stemOf(const QString& path) {
    const QString name = KpHelperPath::GetFileName(path, true);
    return name.size() > 4 ? name.left(name.size() - 4) : KpHelperPath::GetFileName(path, false);
}

// Every item of the lesson's slides that the pixel eraser can cut.
std::vector<kp::ComPtr<IKpPixelDelete>> erasableItems(CKpSlides* slides) {
    std::vector<kp::ComPtr<IKpPixelDelete>> found;
    LONG count = 0;
    if (!slides || FAILED(slides->get_SlideCount(&count))) return found;
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> slide;
        kp::ComPtr<IKpPrimitiveItems> items;
        if (FAILED(slides->get_Slide(i, slide.put())) || !slide || FAILED(slide->get_PrimitiveItems(items.put())) || !items)
            continue;
        ULONG n = 0;
        items->get_Count(&n);
        for (ULONG k = 0; k < n; ++k) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (SUCCEEDED(items->Item(KpVariant(int32_t(k)), item.put())))
                if (kp::ComPtr<IKpPixelDelete> erasable = kp::query<IKpPixelDelete>(item.get())) found.push_back(erasable);
        }
    }
    return found;
}

// The pixel-eraser strokes beside the slides: those an item still holds in
// "PixelDeleteItems", the others in "HaveDeletePixelDeleteItems" (removed
// when empty), so that an erased part stays erased in the reopened lesson.
void writePixelErasers(CKpPresentation& p, CKpSlides* slides, kp::xml::Element& dataManager) {
    KpEraserLists* lists = nullptr;
    if (FAILED(p.GetEraserLists(&lists)) || !lists || lists->known.empty()) return;
    const std::vector<kp::ComPtr<IKpPixelDelete>> items = erasableItems(slides);
    const auto write = [&](const char* name, bool held) {
        const QString text = kp::canvas::PixelEraserText(lists->known, items, held);
        if (text.contains(QLatin1String("<Items/>")) || text.contains(QLatin1String("<Items></Items>")) || text.isEmpty())
            dataManager.removeAttribute(QString::fromLatin1(name));
        else
            dataManager.setAttribute(QString::fromLatin1(name), text);
    };
    write("PixelDeleteItems", true);
    write("HaveDeletePixelDeleteItems", false);
}

// Reads them back before the slides (held strokes into both eraser lists,
// the others into the known list only).
void readPixelErasers(CKpPresentation& p, const kp::xml::Element& dataManager, int32_t options) {
    KpEraserLists* lists = nullptr;
    if (!(options & loadBaseInformation) || FAILED(p.GetEraserLists(&lists)) || !lists) return;
    std::set<uint64_t> known;
    for (const kp::ComPtr<IUnknown>& stroke : kp::canvas::ReadPixelEraserText(
             &p, dataManager.attributeOr(QStringLiteral("PixelDeleteItems"), QString()), LoadFileOption(options), known)) {
        lists->applied.push_back(stroke);
        lists->known.push_back(stroke);
    }
    for (const kp::ComPtr<IUnknown>& stroke : kp::canvas::ReadPixelEraserText(
             &p, dataManager.attributeOr(QStringLiteral("HaveDeletePixelDeleteItems"), QString()), LoadFileOption(options), known))
        lists->known.push_back(stroke);
}

// The read items find their eraser strokes and cut their erased parts again.
void bindPixelErasers(CKpPresentation& p, CKpSlides* slides) {
    KpEraserLists* lists = nullptr;
    if (FAILED(p.GetEraserLists(&lists)) || !lists || lists->known.empty()) return;
    for (const kp::ComPtr<IKpPixelDelete>& item : erasableItems(slides)) {
        VARIANT_BOOL erasable = VARIANT_FALSE;
        if (FAILED(item->IsPixelDeletable(&erasable)) || !erasable) continue;
        for (const kp::ComPtr<IUnknown>& eraser : lists->known) item->BindEraser(eraser.get());
        item->RebuildClipRegion();
    }
}

bool buildOption(CKpPresentation& p, const char* name) {
    VARIANT_BOOL set = 0;
    return SUCCEEDED(p.IsBuildOptionSet(QString::fromLatin1(name), &set)) && set;
}

// A folder name nobody else uses, for when the extraction folder cannot be
// made beside the document.
QString fallbackFolder() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return kp::win::knownFolder(kp::win::KnownFolder::Temp) + QLatin1Char('/') +
           QStringLiteral("%1-%2-%3-%4-%5-%6").arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(
               t.minute()).arg(t.second()) +
           QString::number(QRandomGenerator::global()->bounded(1 << 30)) + QStringLiteral(".Directory");
}

bool isSymLink(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The document XML of an extracted container: the stem's ".xml", else the
// only ".xml" file there.
QString findDocumentXml(const QString& folder, const QString& stem, QString* error) {
    const QDir dir(folder);
    const QStringList xmls =
        dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.XML"), QStringLiteral("*.Xml")}, QDir::Files,
                      QDir::Name);
    for (const QString& name : xmls)
        if (name.compare(stem + QStringLiteral(".xml"), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    if (xmls.size() == 1) return dir.filePath(xmls.first());
    if (error) *error = xmls.isEmpty() ? QStringLiteral("the container holds no document XML")
                                       : QStringLiteral("the container holds %1 XML files").arg(xmls.size());
    return {};
}

QString firstFileWithSuffix(const QString& folder, const QString& suffix) {
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

std::atomic<bool> g_deflatesWhileWriting{true};

// The document XML of a save, deflated while the slides are written (see
// KpMarkedDocumentStream).
class DocumentStream final : public KpMarkedDocumentStream {
public:
    DocumentStream(const kp::xml::Document& document, const kp::xml::Element& dataManager, QString attachTags)
        : KpMarkedDocumentStream(document), m_dataManager(dataManager), m_attachTags(std::move(attachTags)) {}

    // Once the document is complete: its last text, and the deflated whole.
    // False when the document's text changed where it was sent already (the
    // caller then writes the document anew) or the compression failed.
    bool finish(kp::zip::DeflatedEntry* out) { return finishText() && m_writer.finish(out); }

private:
    // The last attribute of "DataManager" is set as the lesson's save sets
    // it after the slides, before its text is sent.
    void beforeFirstList() override {
        if (!m_attachTags.isEmpty()) m_dataManager.setAttribute(QStringLiteral("AttchFileTagsInfo"), m_attachTags);
    }
    void send(std::string&& text) override { m_writer.write(std::move(text)); }
    void send(const char* data, size_t size) override { m_writer.write(data, size); }

    kp::xml::Element m_dataManager;
    QString m_attachTags;
    kp::zip::DeflatingWriter m_writer;
};

// A finished file of the work folder deflated on a thread of its own (the
// commands, written while the document XML is still being deflated).
std::unique_ptr<kp::zip::DeflatingWriter> deflateFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return nullptr;
    std::string bytes(size_t(file.size()), '\0');
    if (file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.atEnd()) return nullptr;
    auto writer = std::make_unique<kp::zip::DeflatingWriter>();
    writer->write(std::move(bytes));
    return writer;
}

} // namespace

bool IsDualBoardPath(const QString& path) {
    return KpHelperPath::GetExtension(path).compare(QLatin1String("dpb"), Qt::CaseInsensitive) == 0;
}

bool IsContainerPath(const QString& path) {
    const QString ext = KpHelperPath::GetExtension(path).toLower();
    return ext == QLatin1String("tev") || ext == QLatin1String("dpb");
}

QString ExtractionFolderOf(const QString& containerPath) { return containerPath + QStringLiteral(".Directory/"); }

QString ClashName(const QString& path) {
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(digest) + QLatin1Char('.') + KpHelperPath::GetExtension(path);
}

QStringList ClashingPaths(const QStringList& sorted, const QStringList& reservedNames) {
    QStringList lower;
    lower.reserve(sorted.size());
    for (const QString& p : sorted) lower << p.toLower();
    QStringList reserved;
    for (const QString& r : reservedNames) reserved << r.toLower();
    QStringList clashing;
    for (qsizetype i = sorted.size() - 1; i >= 0; --i) {
        const QString name = KpHelperPath::GetFileName(lower[i], true);
        bool clash = reserved.contains(name);
        for (qsizetype j = 0; j < i && !clash; ++j) clash = lower[j].contains(name);
        if (clash) clashing << sorted[i];
    }
    return clashing;
}

QString FormatTagList(const std::map<QString, QString>& tags) {
    QString text;
    for (const auto& [key, value] : tags) text += key + QStringLiteral("|$|") + value + QStringLiteral("|$|");
    return text;
}

std::vector<std::pair<QString, QString>> ParseTagList(const QString& text) {
    QStringList segments;
    QString segment;
    for (const QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('$')) {
            if (!segment.isEmpty()) segments << segment;
            segment.clear();
        } else {
            segment += c;
        }
    }
    if (!segment.isEmpty()) segments << segment;
    std::vector<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i < segments.size(); i += 2) pairs.emplace_back(segments[i], segments.value(i + 1));
    return pairs;
}

void ResolveAttachmentPaths(const kp::xml::Element& element, const QString& folder) {
    if (element.isNull()) return;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    // A walk over the elements in document order that asks the three
    // attributes by their UTF-8 names in one pass: most elements name no file.
    static constexpr const char* kNames[3] = {"MultiMediaFile", "DrawTexture", "FillTexture"};
    static constexpr kp::xml::AttributeNames kSet(kNames);
    std::vector<kp::xml::Element> pending{element};
    while (!pending.empty()) {
        const kp::xml::Element e = std::move(pending.back());
        pending.pop_back();
        const char* values[3];
        e.attributesUtf8(kSet, values);
        for (int i = 0; i < 3; ++i) {
            if (!values[i] || !*values[i]) continue;
            QStringList names = QString::fromUtf8(values[i]).split(QLatin1Char('|'));
            for (QString& name : names)
                if (!name.isEmpty()) name = base + KpHelperPath::GetFileName(name, true);
            e.setAttribute(kNames[i], names.join(QLatin1Char('|')));
        }
        // Children pushed last first, so the first child is handled next.
        const size_t at = pending.size();
        for (kp::xml::Element c = e.firstChildElement(); c; c = c.nextSiblingElement()) pending.push_back(c);
        std::reverse(pending.begin() + qsizetype(at), pending.end());
    }
}

kp::xml::Element DocumentHeader(const kp::xml::Element& workSpace) {
    if (workSpace.isNull()) return {};
    kp::xml::Document header;
    auto shallow = [&](const kp::xml::Element& from) {
        kp::xml::Element to = header.createElement(from.tagName());
        for (const kp::xml::Attribute& a : from.attributes()) to.setAttribute(a.name, a.value);
        return to;
    };
    kp::xml::Element root = header.setDocumentElement(shallow(workSpace));
    for (kp::xml::Element c = workSpace.firstChildElement(); c; c = c.nextSiblingElement()) {
        if (!c.hasTagName("DataManager")) {
            root.appendChild(c);
            continue;
        }
        kp::xml::Element dataManager = root.appendChild(shallow(c));
        for (kp::xml::Element d = c.firstChildElement(); d; d = d.nextSiblingElement())
            dataManager.appendChild(d.hasTagName("Slides") ? shallow(d) : d);
    }
    return root;
}

void RenameAttachmentReferences(const kp::xml::Element& element, const QString& oldPath, const QString& newName) {
    const QString renamed = KpHelperPath::GetFolder(oldPath) + newName;
    forEachElement(element, [&](const kp::xml::Element& e) {
        for (const QString& attribute : kAttachmentAttributes) {
            const std::optional<QString> value = e.attribute(attribute);
            if (!value || !value->contains(oldPath)) continue;
            QStringList names = value->split(QLatin1Char('|'));
            bool changed = false;
            for (QString& name : names)
                if (name == oldPath) {
                    name = renamed;
                    changed = true;
                }
            if (changed) e.setAttribute(attribute, names.join(QLatin1Char('|')));
        }
    });
}

bool WriteDocumentXml(const kp::xml::Document& document, const QString& path, QString* error) {
    const kp::xml::Result result = document.saveFile(path);
    if (!result) return failWith(error, QStringLiteral("cannot write the document XML: %1").arg(result.message));
    return true;
}

bool ReadDocumentXml(const QString& path, kp::xml::Document* document, QString* error) {
    const kp::xml::Result result = document->loadFile(path);
    if (!result) return failWith(error, QStringLiteral("the document XML does not load: %1").arg(result.message));
    return true;
}

bool PrepareSave(CKpPresentation& p, const QString& target, int32_t options, bool autoSave, SaveSnapshot* snapshot,
                 QString* error) {
    CKpSlides* slides = p.slides();
    if (!slides) return failWith(error, QStringLiteral("no slide list"));
    if (!autoSave) p.ResetPenModules();
    const QString stem = stemOf(target);

    auto work = std::make_shared<QTemporaryDir>(kp::win::knownFolder(kp::win::KnownFolder::Temp) +
                                                QStringLiteral("/save-XXXXXX"));
    if (!work->isValid()) return failWith(error, QStringLiteral("no working folder: %1").arg(work->errorString()));
    const QString xmlPath = work->filePath(stem + QStringLiteral(".xml"));
    const QString cndPath = work->filePath(stem + QStringLiteral(".cnd"));

    // The document XML.
    uint64_t netId = 0;
    p.get_NetID(&netId);
    QString pathName;
    p.get_PathName(&pathName);
    if (autoSave)
        p.Fire(kp::presentation_events::PresentationQuit,
               {KpVariant(QStringLiteral("BeforePresentationSave")), KpVariant(pathName)});
    const bool twinpane = buildOption(p, "BO_Twinpane");
    if (!twinpane && !autoSave) p.fileRemoveTag(kDualBoardTag);
    // The root and "DataManager" with the attributes written before the slides.
    auto startDocument = [&](kp::xml::Document& document) {
        document.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
        kp::xml::Element workSpace = document.setDocumentElement(document.createElement(QStringLiteral("WorkSpace")));
        kp::xml::Element dataManager = workSpace.appendChildElement(QStringLiteral("DataManager"));
        if (workSpace.isNull() || dataManager.isNull()) return kp::xml::Element();
        dataManager.setAttributeInt32(QStringLiteral("Tev-Version"), 5);
        if (netId) dataManager.setAttributeUInt64(QStringLiteral("PresentationNetID"), netId);
        dataManager.setAttributeInt32(QStringLiteral("PresentationStyle"), twinpane ? 2 : 1);
        if (!p.fileTags().empty())
            dataManager.setAttribute(QStringLiteral("FileTagsInfo"), FormatTagList(p.fileTags()));
        return dataManager;
    };
    kp::xml::Document document;
    kp::xml::Element dataManager = startDocument(document);
    if (dataManager.isNull()) return failWith(error, QStringLiteral("no XML document"));
    writePixelErasers(p, slides, dataManager);
    // The attachments: the slides' files, then the attached-file tags' files.
    QStringList inside, outside;
    slides->ForEachSlideCollectFiles(KpHelperPath::GetFolder(target), options, inside, outside);
    QStringList files = inside + outside;
    std::map<QString, QString> attachTags = p.attachFileTags();
    for (const auto& [key, value] : attachTags)
        if (!value.isEmpty() && QFileInfo(value).isFile()) files << value;
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    files.removeAll(QString());
    if (autoSave) {
        // The auto-save copy leaves large files out: it must stay quick.
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [](const QString& f) {
                                       return QFileInfo(f).size() > qint64(KpHelperArchiveFiles::kLargeFileSize);
                                   }),
                    files.end());
    }

    const QStringList reserved = {stem + QStringLiteral(".xml"), stem + QStringLiteral(".cnd"),
                                  stem + QStringLiteral(".wav")};
    const QStringList clashing = ClashingPaths(files, reserved);
    // Without names to change in the written slides, the document is only
    // printed, and its items are written as text; that text is deflated
    // while the slides are written.
    std::unique_ptr<DocumentStream> stream;
    if (clashing.isEmpty()) {
        document.setPrintOnly();
        if (g_deflatesWhileWriting.load())
            stream = std::make_unique<DocumentStream>(document, dataManager, FormatTagList(attachTags));
    }

    if (FAILED(slides->SaveToXml(document, dataManager, options, stream.get())))
        return failWith(error, QStringLiteral("the slides cannot be written"));
    // An item may make its file while it is written (a video's current
    // frame, a camera's picture) and let go of the one it named before: the
    // attachments are what the written slides name now, so a lesson saved
    // over itself keeps no file it no longer refers to.
    QStringList insideAfter, outsideAfter;
    slides->ForEachSlideCollectFiles(KpHelperPath::GetFolder(target), options, insideAfter, outsideAfter);
    QStringList named;
    for (const QString& f : insideAfter + outsideAfter) {
        if (f.isEmpty() || named.contains(f)) continue;
        // Named before the writing (kept even when gone, its stored entry
        // stays), or made while it was written.
        const bool madeNow = !files.contains(f);
        if (madeNow && !QFileInfo(f).isFile()) continue;
        if (autoSave && QFileInfo(f).size() > qint64(KpHelperArchiveFiles::kLargeFileSize)) continue;
        named << f;
    }
    for (const auto& [key, value] : attachTags)
        if (!value.isEmpty() && QFileInfo(value).isFile() && !named.contains(value) &&
            (!autoSave || QFileInfo(value).size() <= qint64(KpHelperArchiveFiles::kLargeFileSize)))
            named << value;
    const QStringList unnamed = [&] {
        QStringList gone;
        for (const QString& f : files)
            if (!named.contains(f)) gone << f;
        return gone;
    }();
    if (!unnamed.isEmpty())
        qCDebug(lcContainer) << "files no longer named by the lesson are not stored:" << unnamed;
    files = named;

    // A lesson document carries the lesson recording's commands and sound;
    // any other document the recorded commands of all slides.
    QStringList core = {xmlPath, cndPath};
    const CKpCommandsBuffer* recorder = p.commandBuffer();
    const bool lesson = (options & saveDPBInformation) && !autoSave && recorder &&
                        QFileInfo(recorder->Recording().cnd).isFile();
    if (lesson) {
        if (!QFile::copy(recorder->Recording().cnd, cndPath))
            return failWith(error, QStringLiteral("the lesson's commands cannot be copied"));
        const QString wavPath = work->filePath(stem + QStringLiteral(".wav"));
        if (QFileInfo(recorder->Recording().wav).isFile() && QFile::copy(recorder->Recording().wav, wavPath))
            core << wavPath;
    } else {
        QList<QList<IKpCommand*>> lists;
        if (CKpCommandsBuffer* buffer = p.commandBuffer(); buffer && !slides->visible().empty())
            buffer->CollectSlideCommands(0, LONG(slides->visible().size()) - 1, !autoSave, lists);
        if (p.commandBuffer() && FAILED(p.commandBuffer()->SaveCommandPump(cndPath, SaveFileOption(options), lists)))
            return failWith(error, QStringLiteral("the commands cannot be written"));
    }
    // The commands are deflated beside the end of the document XML.
    std::unique_ptr<kp::zip::DeflatingWriter> commands = stream ? deflateFile(cndPath) : nullptr;

    // Clashing names get the MD5 name, and the XML names it.
    std::map<QString, QString> entryNames;
    for (const QString& path : clashing) {
        const QString name = ClashName(path);
        entryNames[path] = name;
        RenameAttachmentReferences(dataManager.firstChildElement(QStringLiteral("Slides")), path, name);
        for (auto& [key, value] : attachTags)
            if (value == path) value = KpHelperPath::GetFolder(path) + name;
    }
    if (!attachTags.empty()) dataManager.setAttribute(QStringLiteral("AttchFileTagsInfo"), FormatTagList(attachTags));
    std::map<QString, kp::zip::DeflatedEntry> deflated;
    if (stream && stream->finish(&deflated[xmlPath])) {
        stream.reset();
        if (commands && !commands->finish(&deflated[cndPath])) deflated.erase(cndPath);
    } else {
        if (stream) {
            // The document's text changed where it had been sent: written anew.
            qCInfo(lcContainer) << "the document XML is written again without deflating it on the way";
            stream.reset();
            deflated.clear();
            document = kp::xml::Document();
            dataManager = startDocument(document);
            if (dataManager.isNull()) return failWith(error, QStringLiteral("no XML document"));
            document.setPrintOnly();
            if (FAILED(slides->SaveToXml(document, dataManager, options)))
                return failWith(error, QStringLiteral("the slides cannot be written"));
            if (!attachTags.empty())
                dataManager.setAttribute(QStringLiteral("AttchFileTagsInfo"), FormatTagList(attachTags));
        }
        if (!WriteDocumentXml(document, xmlPath, error)) return false;
    }

    snapshot->target = target;
    snapshot->workFolder = std::move(work);
    snapshot->coreFiles = core;
    snapshot->files = files;
    snapshot->entryNames = std::move(entryNames);
    snapshot->deflated = std::move(deflated);
    return true;
}

bool WriteSnapshot(const SaveSnapshot& snapshot, QString* error, const std::atomic<bool>* cancel) {
    KpHelperArchiveFiles archive;
    archive.SetCancel(cancel);
    if (!archive.WriteContainer(snapshot.coreFiles, snapshot.files, snapshot.target, snapshot.entryNames,
                                &snapshot.deflated))
        return failWith(error, archive.lastError());
    return true;
}

bool OpenDocument(CKpPresentation& p, const QString& path, int32_t options, QString* folderUsed, QString* error) {
    if (path.isEmpty()) return failWith(error, QStringLiteral("no path"));
    CKpSlides* slides = p.slides();
    if (!slides) return failWith(error, QStringLiteral("no slide list"));
    const bool dual = IsDualBoardPath(path);
    QString folder = ExtractionFolderOf(path);
    folder.chop(1);
    if (isSymLink(folder))
        return failWith(error, QStringLiteral("%1 is a symbolic link; the document is not opened").arg(folder));

    // The container is extracted into a fresh folder first; the extraction
    // folder is replaced only once the document has been read.
    // It holds the lesson's plain content: private to the user from the start.
    QString staging = folder + QStringLiteral(".new-") + QString::number(QRandomGenerator::global()->generate(), 36);
    bool besideDocument = MakePrivateFolder(staging);
    if (!besideDocument) {
        staging = fallbackFolder();
        if (!QDir().mkpath(KpHelperPath::GetFolder(staging)) || !MakePrivateFolder(staging))
            return failWith(error, QStringLiteral("no extraction folder for %1").arg(path));
    }
    NoteOpenFolder(staging);
    auto refuse = [&](const QString& why) {
        RemoveOpenFolder(staging);
        return failWith(error, QStringLiteral("%1: %2").arg(path, why));
    };
    // The archive and its document XML are read as one long step (the rest
    // builds the presentation on this thread). The XML files are also kept
    // in memory as they are extracted, so the document is parsed from the
    // bytes read once, in their own storage.
    QString why;
    QString xmlFile;
    kp::xml::Document document;
    const bool extracted = kp::long_steps::Run([&](const std::atomic<bool>& cancel) {
        KpHelperArchiveFiles archive;
        archive.SetCancel(&cancel);
        std::map<QString, QByteArray> held;
        const auto isXml = [](const QString& name) { return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive); };
        if (!archive.ExtractAll(path, staging, isXml, &held, kp::xml::Document::kParseRoom)) {
            why = archive.lastError();
            return false;
        }
        xmlFile = findDocumentXml(staging, stemOf(path), &why);
        if (xmlFile.isEmpty()) return false;
        if (const auto kept = held.find(QFileInfo(xmlFile).fileName()); kept != held.end()) {
            const kp::xml::Result result = document.loadBytes(std::move(kept->second));
            held.clear();
            if (!result) {
                why = QStringLiteral("the document XML does not load: %1: %2").arg(xmlFile, result.message);
                return false;
            }
        } else if (!ReadDocumentXml(xmlFile, &document, &why)) {
            return false;
        }
        if (cancel.load()) {
            why = QStringLiteral("cancelled");
            return false;
        }
        return true;
    });
    if (!extracted) return refuse(why);
    kp::xml::Element workSpace = document.documentElement();
    kp::xml::Element dataManager = workSpace.firstChildElement(QStringLiteral("DataManager"));
    if (workSpace.tagName() != QLatin1String("WorkSpace") || dataManager.isNull())
        return refuse(QStringLiteral("the XML is no document (root %1)").arg(workSpace.tagName()));
    if ((options & 1) && dataManager.firstChildElement(QStringLiteral("Slides")).isNull())
        return refuse(QStringLiteral("the document has no slides element"));

    // The folder goes in place of an older one.
    QString used = staging;
    if (besideDocument) {
        if (QFileInfo(folder).isDir()) RemoveOpenFolder(folder);
        if (QDir().rename(staging, folder)) {
            used = folder;
            NoteOpenFolder(folder);
            RemoveOpenFolder(staging); // only its note is left
        }
    }
    ResolveAttachmentPaths(workSpace, used);
    const QString cndFile = firstFileWithSuffix(used, QStringLiteral("cnd"));

    using namespace KpHelperXml;
    uint64_t netId = 0;
    GetAttrInt64(dataManager, QStringLiteral("PresentationNetID"), netId);
    p.put_NetID(netId ? netId : KpHelperSystem::GetTimeNanoseconds());
    int32_t style = 1;
    GetAttrInt(dataManager, QStringLiteral("PresentationStyle"), style, 1);
    p.SetPresentationStyle(style);
    p.Fire(kp::presentation_events::PresentationQuit,
           {KpVariant(QStringLiteral("NotifyPresentationStyle")),
            KpVariant(style == 2 ? QStringLiteral("BrevBoardDual") : QStringLiteral("BrevBoardPro"))});
    int32_t version = 0;
    GetAttrInt(dataManager, QStringLiteral("Tev-Version"), version, 0);
    if (version == 0) {
        int32_t base = 0, shown = 0;
        GetAttrInt(dataManager, QStringLiteral("SlideBase"), base, 0);
        GetAttrInt(dataManager, QStringLiteral("ShowSlideID"), shown, 0);
        slides->SetSlideBase(std::max(0, base));
        slides->SetActiveIndex(shown);
        slides->SetMergeFlag(true);
    }
    for (const auto& [key, value] : ParseTagList(dataManager.attributeOr(QStringLiteral("FileTagsInfo"), {}))) {
        if (!p.fileTags().count(key)) p.fileSetTag(key, value);
    }
    IKpAttachTags* attachTags = static_cast<IKpAttachTags*>(&p);
    for (const auto& [key, value] : ParseTagList(dataManager.attributeOr(QStringLiteral("AttchFileTagsInfo"), {}))) {
        if (!p.attachFileTags().count(key))
            attachTags->SetTag(key, used + QLatin1Char('/') + KpHelperPath::GetFileName(value, true));
    }
    slides->SetRestoreShownSlide(dual);
    if (version < 3) options |= 64;
    else if (version <= 4) options |= 128;
    else if (version == 5) options |= 256;
    // The items read the stored format's version; new writing stays current.
    const int currentVersion = slides->documentVersion();
    slides->SetDocumentVersion(version);
    // The slides are read straight into items; their elements go as they are read.
    readPixelErasers(p, dataManager, options);
    const HRESULT read = slides->LoadFromXml(document, dataManager, options, true);
    slides->SetDocumentVersion(currentVersion);
    bindPixelErasers(p, slides);
    if (FAILED(read)) qCWarning(lcContainer).noquote() << path << ": the slides were not read whole";
    // The slides hold what they read: the parsed document goes before the
    // commands are read, and the presentation keeps the document's header.
    p.SetXmlRoot(DocumentHeader(workSpace));
    workSpace = dataManager = kp::xml::Element();
    document = kp::xml::Document();
    if (!cndFile.isEmpty() && p.commandBuffer()) {
        KpCommandLoadReport report;
        if (FAILED(p.commandBuffer()->LoadCommandPump(cndFile, &report)))
            qCWarning(lcContainer).noquote() << path << ": the recorded commands do not load";
    }
    if (folderUsed) *folderUsed = used;
    return true;
}

namespace testing {
bool deflatesWhileWriting() { return g_deflatesWhileWriting.load(); }
void setDeflatesWhileWriting(bool on) { g_deflatesWhileWriting.store(on); }
} // namespace testing

} // namespace kp::storage
