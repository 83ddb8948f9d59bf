/*
 * Adds a slide to the visible list, from local parameters or from a received record, and takes it
 * out and puts it back for undo and redo. Both ways of creating fill the slide, place it in the
 * pool and the visible list, and end in finishAdd. The command finds its slide again by the NetID
 * in m_ids[0], while m_ids[1] holds the slide that was active before, which a receiver uses as its
 * place mark. Undo leaves the slide in the pool, where redo looks for it.
 */
#include "canvas/commands/KpCommandSlideCreate.h"

#include "helpers/KpHelperSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace kp::commands;

namespace {
// Insert position within the visible list (0 to its length).
int clampedIndex(IKpDocumentServices* services, int index) { return std::clamp(index, 0, visibleCount(services)); }
} // namespace

void CKpCommandSlideCreate::Init(LONG index, const QString& type, uint32_t color, const QString& backFile,
                                 const QString& backFlash) {
    m_insertIndex = index;
    m_slideType = type;
    m_slideBackColor = color;
    m_bstrFileName = backFile;
    m_bgFlash = backFlash;
}

// Runs after the slide is in the visible list, so that listeners to "AfterSlideAdd" find it there
// and already active.
void CKpCommandSlideCreate::finishAdd(IKpSlide* slide) {
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    m_services->SetActiveSlide(slide);
    if (!m_bgFlash.isEmpty()) m_services->SetSlideBackFlash(slide, m_bgFlash);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

void CKpCommandSlideCreate::DoExecute() {
    if (!hasSlideList(m_services)) return;
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(m_services->CreateSlide(slide.put())) || !slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    VARIANT_BOOL annotation = VARIANT_FALSE;
    // This type is only a request: it sets the annotation flag and is replaced in the member, so
    // that the record and its receivers see "Transparent".
    if (m_slideType == QLatin1String("OfficePluginAnnotation")) {
        annotation = VARIANT_TRUE;
        m_slideType = QStringLiteral("Transparent");
    }
    if (m_slideType == QLatin1String("EarlyChildhoodEducationSlide"))
        m_services->GetSlidesDefaults(&m_slideBackColor, nullptr, nullptr);
    ULONG number = 0;
    m_services->TakeSlideNumber(&number);
    m_services->InitializeSlide(slide.get(), number, m_slideType, m_slideBackColor, m_bstrFileName, annotation,
                                VARIANT_TRUE);
    m_services->AddSlideToPool(slide.get());
    const uint64_t previous = netIdOf(activeSlideOf(m_services).get());
    // With three visible slides an index of 7 becomes 3 (append) and -1 becomes 0.
    const int index = clampedIndex(m_services, int(m_insertIndex));
    m_services->SetActiveSlideIndex(index);
    m_services->InsertVisibleSlide(slide.get(), index);
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    m_services->SetSlideNetID(slide.get(), netId);
    m_ids = {netId, previous};
    finishAdd(slide.get());
}

// Turns backslashes into slashes, refuses names that leave the folder, then joins the two and
// looks for an existing file: "D:\data" and "img\a.png" give "D:/data/img/a.png". Only a whole
// part equal to ".." is refused, so "a..b.png" passes; a directory or a missing file gives an
// empty string.
QString kp::commands::receivedDataFile(const QString& dataFolder, const QString& relativeName) {
    if (relativeName.isEmpty() || dataFolder.isEmpty()) return {};
    QString relative = relativeName;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A peer names a file below our data folder; anything that leaves it
    // counts as missing.
    if (relative.startsWith(QLatin1Char('/')) || (relative.size() > 1 && relative[1] == QLatin1Char(':')) ||
        relative.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        qCWarning(lcKpCommands) << "file name from a peer" << relativeName << "refused";
        return {};
    }
    QString folder = dataFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString path = folder + relative;
    return QFileInfo(path).isFile() ? path : QString();
}

void kp::commands::repaintCanvas(IKpPresentation* presentation) {
    if (!presentation) return;
    IKpDocumentServices* services = servicesOf(presentation);
    const bool erase = !activeSlideOf(services);
    LONG width = 0, height = 0;
    if (services) services->GetCanvasScreenSize(&width, &height);
    presentation->RepaintRect(0, 0, float(width), float(height), erase ? VARIANT_TRUE : VARIANT_FALSE);
}

bool kp::commands::takeOutOfVisibleList(IKpPresentation* presentation, IKpDocumentServices* services, int position) {
    const int a = activeIndex(services);
    bool atFront = false;
    fireSlideChanged(presentation, QStringLiteral("BeforeSlideDelet"));
    services->RemoveVisibleSlideAt(position);
    // Removal shifts the later slides down by one. With slide 2 active, taking slide 0 leaves the
    // same slide active at index 1, while taking slide 2 itself activates slide 1. A position
    // after the active one changes neither index nor slide.
    if (position < a || (position == a && a > 0)) {
        services->SetActiveSlideIndex(a - 1);
        services->SetActiveSlide(visibleSlide(services, a - 1).get());
    } else if (position == a) {
        if (visibleCount(services) == 0) {
            services->SetActiveSlideIndex(-1);
            services->SetActiveSlide(nullptr);
        } else {
            services->SetActiveSlide(visibleSlide(services, 0).get());
            atFront = true;
        }
    }
    fireSlideChanged(presentation, QStringLiteral("AfterSlideDelet"));
    return atFront;
}

QString CKpCommandSlideCreate::receivedBackFile(const QString& dataFolder) const {
    return receivedDataFile(dataFolder, m_uniqueFileName);
}

// The IDs and the file name come from the sender. A picture that did not arrive leaves the path
// empty and the slide is still made; without a data folder nothing is made at all.
void CKpCommandSlideCreate::DoNetExecute() {
    if (m_ids.isEmpty() || !hasSlideList(m_services)) return;
    // A slide of that NetID already exists: the record came back or came twice.
    if (findSlide(m_services, slideListPool, m_ids[0])) return;
    QString dataFolder;
    m_services->GetDataFolder(&dataFolder);
    if (dataFolder.isEmpty()) return;
    const QString backFile = receivedBackFile(dataFolder);
    kp::ComPtr<IKpSlide> slide;
    if (FAILED(m_services->CreateSlide(slide.put())) || !slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    ULONG number = 0;
    m_services->TakeSlideNumber(&number);
    m_services->InitializeSlide(slide.get(), number, m_slideType, m_slideBackColor, backFile, VARIANT_FALSE,
                                VARIANT_FALSE);
    m_services->SetSlideNetID(slide.get(), m_ids[0]);
    m_services->AddSlideToPool(slide.get());
    LONG after = -1;
    // The insert index is not part of the record, so the place follows from m_ids[1]: if that
    // slide stands at 1 here, the new one goes to 2. When it is not in the visible list, the new
    // slide goes after the active one.
    const int index = (m_ids.size() > 1 && findSlide(m_services, slideListVisible, m_ids[1], &after))
                          ? int(after) + 1
                          : activeIndex(m_services) + 1;
    m_services->SetActiveSlideIndex(clampedIndex(m_services, index));
    m_services->InsertVisibleSlide(slide.get(), activeIndex(m_services));
    finishAdd(slide.get());
}

// The slide is looked up by NetID, as it may have moved since it was added. m_removedAtFront tells
// DoRedo on which side of the gap the active slide was left.
void CKpCommandSlideCreate::DoUndo() {
    if (!hasSlideList(m_services) || m_ids.isEmpty()) return;
    LONG p = 0;
    if (!findSlide(m_services, slideListVisible, m_ids[0], &p)) return;
    m_removedAtFront = takeOutOfVisibleList(m_presentation, m_services, int(p));
}

void CKpCommandSlideCreate::DoRedo() {
    if (!hasSlideList(m_services) || m_ids.isEmpty()) return;
    LONG index = 0;
    // Already visible: it is only made active, without an add event or a second entry in the list.
    if (kp::ComPtr<IKpSlide> shown = findSlide(m_services, slideListVisible, m_ids[0], &index)) {
        m_services->SetActiveSlideIndex(index);
        m_services->SetActiveSlide(shown.get());
        return;
    }
    kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListPool, m_ids[0]);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    // Undo at index 2 left slide 1 active, so one further is the old place, 2. After a removal at
    // the front the active index 0 is itself the old place. An emptied list has -1, which becomes
    // 0.
    if (!m_removedAtFront) m_services->SetActiveSlideIndex(activeIndex(m_services) + 1);
    m_services->SetActiveSlideIndex(clampedIndex(m_services, activeIndex(m_services)));
    m_services->InsertVisibleSlide(slide.get(), activeIndex(m_services));
    m_services->SetActiveSlide(slide.get());
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

// With an execute type other than cmdExecuteYes the answer is 0, and as the save query below asks
// here, such a create is not saved with the slide either.
HRESULT CKpCommandSlideCreate::IsNeedSlideCommands(uint64_t slideNetId, LONG* need) {
    if (!need) return E_POINTER;
    *need = (!m_ids.isEmpty() && m_ids[0] == slideNetId && m_executeType == cmdExecuteYes) ? 1 : 0;
    return S_OK;
}

HRESULT CKpCommandSlideCreate::IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) {
    return IsNeedSlideCommands(slideNetId, need);
}

HRESULT CKpCommandSlideCreate::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                            SaveFileOption option) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // Without this flag only the common attributes are written. FromXmlElement has the matching
    // test and then leaves the slide members as they were.
    if (!(int32_t(option) & saveNetworkInformation)) return S_OK;
    using namespace KpHelperXml;
    element.setAttribute(QStringLiteral("SlideType"), m_slideType);
    SetAttrColor(element, QStringLiteral("SlideBackColor"), m_slideBackColor, 0xFFFFFFFFu);
    element.setAttribute(QStringLiteral("BstrFileName"), m_bstrFileName);
    SetAttrStringNotEmpty(element, QStringLiteral("UniqueFileName"), m_uniqueFileName);
    SetAttrInt(element, QStringLiteral("AttchFileCount"), m_attachFileCount, 0);
    SetAttrStringNotEmpty(element, QStringLiteral("BGFlash"), m_bgFlash);
    return S_OK;
}

HRESULT CKpCommandSlideCreate::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                              LoadFileOption option) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if (!(int32_t(option) & loadNetworkInformation)) return S_OK;
    using namespace KpHelperXml;
    GetAttrString(element, QStringLiteral("SlideType"), m_slideType, QStringLiteral("Normal"));
    GetAttrColor(element, QStringLiteral("SlideBackColor"), m_slideBackColor, 0xFFFFFFFFu);
    GetAttrString(element, QStringLiteral("BstrFileName"), m_bstrFileName, QString());
    GetAttrString(element, QStringLiteral("UniqueFileName"), m_uniqueFileName, QString());
    GetAttrInt(element, QStringLiteral("AttchFileCount"), m_attachFileCount, 0);
    GetAttrString(element, QStringLiteral("BGFlash"), m_bgFlash, QString());
    return S_OK;
}

void CKpCommandSlideCreate::CopyOwnTo(CKpCommandSlideCreate& copy) const {
    copy.m_slideType = m_slideType;
    copy.m_slideBackColor = m_slideBackColor;
    copy.m_attachFileCount = m_attachFileCount;
    copy.m_uniqueFileName = m_uniqueFileName;
    copy.m_bstrFileName = m_bstrFileName;
    copy.m_bgFlash = m_bgFlash;
    copy.m_removedAtFront = m_removedAtFront;
}

// A count of 0 is not cached, so a later call asks again, while a 1 sticks together with the file
// name. For Slide_Create the first call must come while the new slide is active, as finishAdd
// leaves it, since the picture is read from the active slide.
HRESULT kp::commands::backFileAttachCount(IKpPresentation* presentation, int32_t& cached, QString& file,
                                          int32_t* count) {
    if (!count) return E_POINTER;
    if (cached != 0) {
        *count = cached;
        return S_OK;
    }
    kp::ComPtr<IKpSlide> active = activeSlide(presentation);
    if (!active) return S_OK;
    active->get_SlideBackFile(&file);
    if (!file.isEmpty()) cached = 1;
    *count = cached;
    return S_OK;
}

HRESULT CKpCommandSlideCreate::GetAttachFileCount(int32_t* count) {
    return backFileAttachCount(m_presentation, m_attachFileCount, m_bstrFileName, count);
}

HRESULT CKpCommandSlideCreate::GetAttachFile(int32_t, QString* path) {
    if (!path) return E_POINTER;
    *path = m_bstrFileName;
    return S_OK;
}

// Folder and name are joined without a separator, so a folder must bring its own at the end.
// receivedBackFile later resolves the result below the data folder, so it has to be relative.
// Indexes other than 0 are accepted and ignored.
HRESULT CKpCommandSlideCreate::SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) {
    if (index == 0) m_uniqueFileName = folder + fileName;
    return S_OK;
}
