#include "plugins/effects/education/KpPreschoolManager.h"

#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "interfaces/IKpTransform.h"
#include "plugins/effects/education/KpPluginSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <utility>

Q_LOGGING_CATEGORY(lcPreschool, "kp.effects.preschool")

namespace msg = KpWorkspaceMessages;

namespace {

// Pictures live only while the workspace shows them: light compression
// keeps a message for many items quick.
constexpr int kPictureQuality = 90;

bool is(const QString& name, const char* event) { return name.compare(QLatin1StringView(event), Qt::CaseInsensitive) == 0; }

QString storedKey() { return QString::fromLatin1(msg::kStoredPageTag); }

kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> presentation;
    if (application) application->get_Presentation(presentation.put());
    return presentation;
}

kp::ComPtr<IKpPrimitiveItems> itemsOf(IKpSlide* slide) {
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide) slide->get_PrimitiveItems(items.put());
    return items;
}

uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}

uint64_t netIdOf(IKpSlide* slide) {
    uint64_t id = 0;
    if (slide) slide->get_NetID(&id);
    return id;
}

// Replaces the slide's stored page by the text.
void storePage(IKpSlide* slide, const QString& text) {
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide);
    if (!tags) return;
    QString old;
    tags->GetTag(storedKey(), &old);
    if (!old.isNull()) tags->RemoveTag(storedKey());
    tags->SetTag(storedKey(), text);
}

// The first group item with the NetID, or -1.
qsizetype findInGroup(const KpHiddenItemGroup& group, uint64_t netId) {
    for (qsizetype i = 0; i < group.items.size(); ++i)
        if (netIdOf(group.items[i].get()) == netId) return i;
    return -1;
}

} // namespace

CKpPreSchoolEduManager::CKpPreSchoolEduManager(IKpApplication* application, IKpEduRuntime* runtime)
    : CKpEduManager(application, runtime) {}

CKpPreSchoolEduManager::~CKpPreSchoolEduManager() {
    // A save still waiting learns that its manager is gone and touches
    // nothing of it afterwards.
    *m_alive = false;
    if (m_waitLoop) m_waitLoop->quit();
    RemovePictures();
}

bool CKpPreSchoolEduManager::HandleEvent(const QString& name, const QString& param, int32_t flag) {
    // While a save waits for the workspace's pages, only the answer runs; a
    // second save is dropped (the first one is still under way) and every
    // other event waits until the save has its pages.
    if (m_waitLoop && !(flag == -1 && is(name, "onPresentationSave"))) {
        if (!(flag == -1 && is(name, "OnBeforePresentationSave"))) m_deferred.append({name, param, flag});
        return true;
    }
    CKpEduManager::HandleEvent(name, param, flag);
    switch (flag) {
    case -1: RunCommand(name, param); break;
    case 100: RunCommand(QStringLiteral("OnAddInteractive"), param); break;
    case 101: RunCommand(QStringLiteral("OnDeleteAllInteractive"), param); break;
    case 102: RunCommand(QStringLiteral("OnDeleteInteractive"), param); break;
    case 103: RunCommand(QStringLiteral("OnUpdateBGAnimation"), param); break;
    default: break;
    }
    return true;
}

bool CKpPreSchoolEduManager::RunCommand(const QString& command, const QString& param) {
    if (is(command, "OnAddInteractive")) AddInteractive(param);
    else if (is(command, "OnSlideAdded")) SlideAdded();
    else if (is(command, "onDeleteInteractive")) SendPageAction("onDeleteInteractive");
    else if (is(command, "onDeleteAllInteractive")) SendPageAction("onDeleteAllInteractive");
    else if (is(command, "OnDeleteInteractiveHandle")) TakeBackEntities(param);
    else if (is(command, "onPresentationSave")) StoreWorkspacePages(param);
    else if (is(command, "OnBeforePresentationSave")) BeforePresentationSave();
    else if (is(command, "OnInitCurrentSlideInteractive")) InitCurrentSlideInteractive();
    else if (is(command, "OnAfterPresentationSave")) ShowHiddenItems(false);
    else if (is(command, "OnUpdateBGAnimation")) UpdateBGAnimation(param, false);
    else if (is(command, "OnPresentationQuit")) {
        // The document is closed: its pictures go, and nothing of it stays.
        RemovePictures();
        m_hiddenGroups.clear();
        m_takenFrom.clear();
        m_sentPages.clear();
    }
    return true;
}

QString CKpPreSchoolEduManager::ActiveSlideIdText() const {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return {};
    return msg::IdText(netIdOf(slide.get()));
}

void CKpPreSchoolEduManager::send(const QString& message) {
    if (m_runtime) m_runtime->CallWorkspace(msg::InvokeText(message));
}

void CKpPreSchoolEduManager::repaintCanvas() {
    kp::ComPtr<IKpPresentation> presentation = presentationOf(application());
    if (!presentation) return;
    QRect rect = m_runtime ? m_runtime->CanvasScreenRect() : QRect();
    if (rect.isEmpty()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) rect = screen->geometry();
    }
    presentation->RepaintRect(0, 0, float(rect.width()), float(rect.height()), VARIANT_TRUE);
}

// --- the effect panel's commands -----------------------------------------------

bool CKpPreSchoolEduManager::AddInteractive(const QString& effect) {
    kp::ComPtr<IKpSelection> selection;
    if (kp::ComPtr<IKpPresentation> presentation = presentationOf(application())) {
        kp::ComPtr<IKpModules> modules;
        presentation->get_Modules(modules.put());
        if (modules) modules->get_Selection(-1, selection.put());
    }
    LONG count = 0;
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (selection) {
        selection->Count(&count);
        selection->GetItemRange(range.put());
    }
    const QString page = ActiveSlideIdText();
    if (page.isEmpty()) return false;
    // The items first (preparing one takes it off the canvas, which may
    // change the selection), then the message.
    QList<kp::ComPtr<IKpPrimitiveItem>> selected;
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (range) range->GetItem(KpVariant(int32_t(i)), item.put());
        else selection->GetItem(i, item.put());
        if (item) selected.append(item);
    }
    QList<KpEntityInfo> entities;
    entities.reserve(selected.size());
    QStringList replaced;
    {
        // The items are painted here, one after the other (they belong to
        // this thread); their pictures are written together afterwards.
        QList<PendingPicture> pictures;
        m_pendingPictures = &pictures;
        const auto done = qScopeGuard([this] { m_pendingPictures = nullptr; });
        for (const auto& item : selected) {
            KpEntityInfo entity(netIdOf(item.get()));
            PrepareEntity(entity);
            entities.append(entity);
        }
        m_pendingPictures = nullptr;
        const QSet<QString> failed = writePictures(pictures, &replaced);
        for (KpEntityInfo& entity : entities)
            if (!entity.picturePath.isEmpty() && failed.contains(entity.picturePath)) entity.picturePath.clear();
        for (const QString& file : failed) m_pictures.removeAll(file);
    }
    send(msg::AddMessage(effect, page, entities));
    markChanged();
    if (selection) selection->ClearItems();
    // The pictures that were replaced go once the message is out.
    if (!replaced.isEmpty())
        (void)QtConcurrent::run([files = std::move(replaced)] {
            for (const QString& file : files) QFile::remove(file);
        });
    return true;
}

bool CKpPreSchoolEduManager::SendPageAction(const char* action) {
    send(msg::PageActionMessage(QLatin1StringView(action), ActiveSlideIdText()));
    markChanged();
    return true;
}

void CKpPreSchoolEduManager::markChanged() {
    // The pupils' effects are kept in the lesson when it is saved: an effect
    // given or taken away is a change to save (no undoable command records it).
    if (kp::ComPtr<IKpPresentation> presentation = presentationOf(application())) presentation->SetDirty(VARIANT_TRUE);
}

bool CKpPreSchoolEduManager::UpdateBGAnimation(const QString& path, bool keepStored) {
    QString value;
    if (!path.isEmpty()) {
        // The workspace takes background animations relative to its own
        // folder; stored paths may use either separator.
        qsizetype at = path.indexOf(QLatin1StringView("Image\\Background\\Backgroundflash"));
        if (at < 0) at = path.indexOf(QLatin1StringView("Image/Background/Backgroundflash"));
        const QString part = at < 0 ? path : path.mid(at);
        // A path already in the sent form is kept as it is.
        m_bgFlash = part.startsWith(QLatin1StringView("..\\")) ? part : QStringLiteral("..\\") + part;
        value = m_bgFlash;
    } else if (!keepStored) {
        m_bgFlash.clear();
    }
    const QString page = ActiveSlideIdText();
    if (page.isEmpty()) return false;
    send(msg::BackgroundMessage(value, page));
    return true;
}

bool CKpPreSchoolEduManager::SlideAdded() {
    kp::ComPtr<IKpSlide> slide;
    QString type;
    if (KpEduHelper::GetActiveSlide(application(), slide) && slide) slide->get_SlideType(&type);
    if (type == QLatin1StringView("Transparent")) return UpdateBGAnimation(QString(), true);
    return UpdateBGAnimation(m_bgFlash, false);
}

// --- slides and saves ----------------------------------------------------------

bool CKpPreSchoolEduManager::InitCurrentSlideInteractive() {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) {
        send(msg::InitNoSlideMessage());
        return false;
    }
    kp::ComPtr<IKpTags> tags = kp::query<IKpTags>(slide.get());
    QString stored;
    if (tags) tags->GetTag(storedKey(), &stored);
    // The stored page goes to the workspace once. The tag itself keeps it
    // until a save brings the workspace's new page, so a save that gets no
    // answer does not lose the slide's effects.
    const QString page = msg::IdText(netIdOf(slide.get()));
    QString part;
    if (!stored.isEmpty() && !m_sentPages.contains(netIdOf(slide.get()))) {
        part = RefreshStoredPage(stored);
        m_sentPages.insert(netIdOf(slide.get()));
    }
    send(msg::InitSlideMessage(page, part));
    repaintCanvas();
    return true;
}

QString CKpPreSchoolEduManager::RefreshStoredPage(const QString& stored) {
    kp::xml::Document doc;
    kp::xml::Element root;
    // Only a page goes into the message: any other stored text would put
    // foreign elements into it.
    if (!msg::LoadStoredPage(stored, doc, root)) return QString();
    const kp::xml::Element entities = root.firstChildElement(QStringLiteral("entities"));
    bool walked = false;
    for (kp::xml::Element e = entities.firstChildElement(QStringLiteral("entity")); !e.isNull(); e = e.nextSiblingElement()) {
        const kp::xml::Element idElement = e.firstChildElement();
        if (idElement.isNull()) continue;
        walked = true;
        uint64_t id = 0;
        if (!msg::NetIdOf(idElement, id)) continue;
        KpEntityInfo entity(id);
        PrepareEntity(entity);
        const kp::xml::Element name = idElement.nextSiblingElement();
        if (name.isNull()) continue;
        if (entity.picturePath.isEmpty()) name.removeAttribute(QStringLiteral("value"));
        else name.setAttribute(QStringLiteral("value"), entity.picturePath);
    }
    return walked ? root.xml() : stored;
}

bool CKpPreSchoolEduManager::BeforePresentationSave() {
    ShowHiddenItems(true);
    const QString page = ActiveSlideIdText();
    if (page.isEmpty()) return false;
    const QString call = msg::InvokeText(msg::BeforeSaveMessage(page));
    m_answered = false;
    if (m_runtime) m_runtime->CallHost(call);
    if (m_answered) {  // answered while the call ran
        m_answered = false;
        return true;
    }
    // Without an event loop no answer can arrive.
    if (!QCoreApplication::instance()) return true;
    // The answer comes as a callback on this thread: the loop keeps
    // dispatching until it arrives or the deadline passes.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QDeadlineTimer until(std::max(0, saveWaitMs), Qt::PreciseTimer);
    m_waitLoop = &loop;
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_answered && !until.hasExpired()) {
        // Armed again each round: a timer that fired a little early must not
        // leave the loop waiting with none.
        deadline.start(std::chrono::milliseconds(std::max<qint64>(1, until.remainingTime())));
        loop.exec();
        if (!*alive) return false;
    }
    m_waitLoop = nullptr;
    m_answered = false;
    // What arrived during the wait runs now, in order.
    const QList<Deferred> deferred = std::exchange(m_deferred, {});
    for (const Deferred& d : deferred) {
        HandleEvent(d.name, d.param, d.flag);
        if (!*alive) return false;
    }
    return true;
}

bool CKpPreSchoolEduManager::StoreWorkspacePages(const QString& callback) {
    kp::xml::Document doc;
    kp::xml::Element root;
    if (msg::LoadCallback(callback, doc, root)) {
        const kp::xml::Element pages = root.firstChildElement(QStringLiteral("pages"));
        for (kp::xml::Element p = pages.firstChildElement(QStringLiteral("page")); !p.isNull(); p = p.nextSiblingElement()) {
            uint64_t id = 0;
            if (!msg::NetIdOf(p.firstChildElement(), id)) continue;
            kp::ComPtr<IKpSlide> slide;
            if (!FindSlide(id, slide) || !slide) continue;
            storePage(slide.get(), p.xml());
            // The new page goes to the workspace when the slide is next shown.
            m_sentPages.remove(id);
        }
    } else {
        qCWarning(lcPreschool) << "workspace pages not readable; the slides keep their stored pages";
    }
    m_answered = true;
    if (m_waitLoop) m_waitLoop->quit();
    return true;
}

// --- entities and hidden items ---------------------------------------------------

void CKpPreSchoolEduManager::PrepareEntity(KpEntityInfo& entity) {
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return;
    const uint64_t slideId = netIdOf(slide.get());
    int32_t group = FindSlideEntry(slideId);
    if (group >= 0) {
        const qsizetype at = findInGroup(m_hiddenGroups[group], entity.netId);
        if (at >= 0) {
            m_hiddenGroups[group].items[at]->GetBoundingBox(&entity.x, &entity.y, &entity.width, &entity.height);
            return;
        }
    }
    kp::ComPtr<IKpPrimitiveItem> item;
    const int32_t position = KpEduHelper::FindActiveSlideItem(application(), entity.netId, item);
    if (position < 0 || !item) return;
    // The picture is made first: an item still being edited gets none.
    StateType state = StateStatic;
    item->get_StateType(&state);
    if (state != StateEdit) item->put_StateType(StateStatic);
    item->GetBoundingBox(&entity.x, &entity.y, &entity.width, &entity.height);
    if (group < 0) {
        m_hiddenGroups.append(KpHiddenItemGroup{{}, slideId});
        group = int32_t(m_hiddenGroups.size() - 1);
    }
    m_hiddenGroups[group].items.append(item);
    if (!MakeEntityPicture(item.get(), entity.picturePath)) entity.picturePath.clear();
    if (kp::ComPtr<IKpPrimitiveItems> items = itemsOf(slide.get())) {
        items->ShowVectorItemsErase(position);
        noteErased(m_hiddenGroups[group], item.get(), position);
    }
}

QString CKpPreSchoolEduManager::tempFolder() const {
    kp::ComPtr<IKpMainFrame> frame;
    if (!application() || FAILED(application()->get_MainFrame(frame.put())) || !frame) return {};
    QString folder;
    if (FAILED(frame->GetDiverseInfo(5, &folder)) || folder.isEmpty()) return {};
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

bool CKpPreSchoolEduManager::MakeEntityPicture(IKpPrimitiveItem* item, QString& path) {
    if (!item) return false;
    float x = 0, y = 0, width = 0, height = 0;
    item->GetBoundingBox(&x, &y, &width, &height);
    const uint64_t id = netIdOf(item);
    // A Flash item is shown by its own movie file.
    if (kp::ComPtr<IKpAttachFileInfo> files = kp::query<IKpAttachFileInfo>(item)) {
        int32_t count = 0;
        QString first;
        if (SUCCEEDED(files->GetAttachFileCount(&count)) && count > 0 && SUCCEEDED(files->GetAttachFile(0, &first)) &&
            QFileInfo(QString(first).replace(QLatin1Char('\\'), QLatin1Char('/'))).suffix().compare(
                QLatin1StringView("swf"), Qt::CaseInsensitive) == 0) {
            path = first;
            return true;
        }
    }
    StateType state = StateStatic;
    item->get_StateType(&state);
    if (state == StateEdit) return false;
    item->put_StateType(StateStatic);
    // Whole pixels, cut toward zero; a box that is empty, not a number or
    // larger than a picture may be gets no picture.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > kMostPictureSide ||
        height > kMostPictureSide) {
        path.clear();
        return false;
    }
    const QString folder = tempFolder();
    if (folder.isEmpty()) {
        path.clear();
        return false;
    }
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-x, -y);
        item->PerformItemPaint(&painter, x, y, width, height);
    }
    const QString file = folder + msg::IdText(id) + QStringLiteral(".png");
    QDir().mkpath(folder);
    if (m_pendingPictures) {
        m_pendingPictures->append({std::move(picture), file});
        if (!m_pictures.contains(file)) m_pictures.append(file);
        path = file;
        return true;
    }
    if (!KpHelperGraphics::WritePictureFile(picture, file, "PNG", kPictureQuality)) {
        qCWarning(lcPreschool) << "picture of an item not written:" << file;
        path.clear();
        return false;
    }
    if (!m_pictures.contains(file)) m_pictures.append(file);
    path = file;
    return true;
}

QSet<QString> CKpPreSchoolEduManager::writePictures(const QList<PendingPicture>& pictures, QStringList* replaced) {
    std::vector<char> written(size_t(pictures.size()), 0);
    std::vector<QString> old(size_t(pictures.size()));
    const auto write = [&](qsizetype i) {
        written[size_t(i)] = KpHelperGraphics::WritePictureFile(pictures[i].picture, pictures[i].file, "PNG",
                                                                kPictureQuality, &old[size_t(i)]);
    };
    if (pictures.size() < 4) {
        for (qsizetype i = 0; i < pictures.size(); ++i) write(i);
    } else {
        std::vector<qsizetype> indices(size_t(pictures.size()));
        std::iota(indices.begin(), indices.end(), qsizetype(0));
        QtConcurrent::blockingMap(indices, [&](qsizetype i) { write(i); });
    }
    QSet<QString> failed;
    for (const QString& file : old)
        if (!file.isEmpty() && replaced) replaced->append(file);
    for (qsizetype i = 0; i < pictures.size(); ++i)
        if (!written[size_t(i)]) {
            qCWarning(lcPreschool) << "picture of an item not written:" << pictures[i].file;
            failed.insert(pictures[i].file);
        }
    return failed;
}

void CKpPreSchoolEduManager::RemovePictures() {
    for (const QString& file : std::exchange(m_pictures, {})) QFile::remove(file);
}

// Each hidden item keeps the position it would have in its slide's list now.
// Taking one out moves the later places of its group up by one; putting one
// back moves them down, those hidden after it at the same place included
// (they stood behind it).
void CKpPreSchoolEduManager::noteErased(const KpHiddenItemGroup& group, IKpPrimitiveItem* item, int32_t position) {
    for (const auto& other : group.items) {
        if (other.get() == item) continue;
        auto it = m_takenFrom.find(other.get());
        if (it != m_takenFrom.end() && *it > position) --*it;
    }
    m_takenFrom.insert(item, position);
}

void CKpPreSchoolEduManager::noteInserted(const KpHiddenItemGroup& group, qsizetype index, int32_t position) {
    for (qsizetype j = 0; j < group.items.size(); ++j) {
        if (j == index) continue;
        auto it = m_takenFrom.find(group.items[j].get());
        if (it != m_takenFrom.end() && (*it > position || (*it == position && j > index))) ++*it;
    }
}

int32_t CKpPreSchoolEduManager::putBack(IKpPrimitiveItems* items, const KpHiddenItemGroup& group, qsizetype index) {
    IKpPrimitiveItem* item = group.items[index].get();
    ULONG count = 0;
    items->get_Count(&count);
    const int32_t at = std::clamp<int32_t>(m_takenFrom.value(item, int32_t(count)), 0, int32_t(count));
    items->ShowVectorItemsInsert(item, at);
    noteInserted(group, index, at);
    return at;
}

bool CKpPreSchoolEduManager::ShowHiddenItems(bool show) {
    for (const KpHiddenItemGroup& group : std::as_const(m_hiddenGroups)) {
        kp::ComPtr<IKpSlide> slide;
        if (!FindSlide(group.slideNetId, slide) || !slide) continue;
        kp::ComPtr<IKpPrimitiveItems> items = itemsOf(slide.get());
        if (!items) continue;
        if (show) {
            // Back in the reverse order of taking, each where it stood, so
            // the slide's drawing order is the one it had.
            for (qsizetype i = group.items.size() - 1; i >= 0; --i) putBack(items.get(), group, i);
            continue;
        }
        for (const auto& item : group.items) {
            const uint64_t id = netIdOf(item.get());
            ULONG count = 0;
            items->get_Count(&count);
            for (ULONG p = 0; p < count; ++p) {
                kp::ComPtr<IKpPrimitiveItem> candidate;
                if (FAILED(items->Item(KpVariant(int32_t(p)), candidate.put())) || !candidate) continue;
                if (netIdOf(candidate.get()) != id) continue;
                items->ShowVectorItemsErase(int32_t(p));
                noteErased(group, item.get(), int32_t(p));
                break;
            }
        }
    }
    return true;
}

bool CKpPreSchoolEduManager::TakeBackEntities(const QString& callback) {
    kp::xml::Document doc;
    kp::xml::Element root;
    if (!msg::LoadCallback(callback, doc, root)) return true;
    const kp::xml::Element first =
        root.firstChildElement(QStringLiteral("entities")).firstChildElement(QStringLiteral("entity"));
    if (first.isNull()) return true;
    kp::ComPtr<IKpSlide> slide;
    if (!KpEduHelper::GetActiveSlide(application(), slide) || !slide) return false;
    const int32_t group = FindSlideEntry(netIdOf(slide.get()));
    if (group < 0) return false;
    kp::ComPtr<IKpPrimitiveItems> items = itemsOf(slide.get());
    kp::ComPtr<IKpPresentation> presentation = presentationOf(application());
    for (kp::xml::Element e = first; !e.isNull(); e = e.nextSiblingElement()) {
        const kp::xml::Element idElement = e.firstChildElement();
        uint64_t id = 0;
        if (idElement.isNull() || !msg::NetIdOf(idElement, id)) continue;
        const float x = msg::FloatOf(msg::ChildAt(e, 1));
        const float y = msg::FloatOf(msg::ChildAt(e, 2));
        auto& list = m_hiddenGroups[group].items;
        const qsizetype at = findInGroup(m_hiddenGroups[group], id);
        if (at < 0) continue;
        const kp::ComPtr<IKpPrimitiveItem> item = list[at];
        if (items) putBack(items.get(), m_hiddenGroups[group], at);
        float bx = 0, by = 0, bw = 0, bh = 0;
        item->GetBoundingBox(&bx, &by, &bw, &bh);
        if (kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item.get())) transform->Translate(x - bx, y - by, 1);
        VARIANT_BOOL locked = VARIANT_FALSE;
        if (kp::ComPtr<IKpItemProperties> props = kp::query<IKpItemProperties>(item.get())) props->get_LockIn(&locked);
        if (locked == VARIANT_TRUE && presentation) presentation->RepaintRect(bx, by, bw, bh, VARIANT_TRUE);
        m_takenFrom.remove(item.get());
        list.removeAt(at);
    }
    repaintCanvas();
    return true;
}
