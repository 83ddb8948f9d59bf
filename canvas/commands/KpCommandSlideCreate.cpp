#include "canvas/commands/KpCommandSlideCreate.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperSystem.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace kp::commands;

namespace {
// Insert position within the visible list (0 to its length).
int clampedIndex(CKpSlides* slides, int index) { return std::clamp(index, 0, int(slides->visible().size())); }
} // namespace

void CKpCommandSlideCreate::Init(LONG index, const QString& type, uint32_t color, const QString& backFile,
                                 const QString& backFlash) {
    m_insertIndex = index;
    m_slideType = type;
    m_slideBackColor = color;
    m_bstrFileName = backFile;
    m_bgFlash = backFlash;
}

void CKpCommandSlideCreate::finishAdd(CKpSlides* slides, CKpSlide* slide) {
    slide->put_NeedUpdateRect(VARIANT_TRUE);
    slides->SetActiveSlide(slide);
    if (!m_bgFlash.isEmpty()) slide->SetFlashFile(m_bgFlash);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

void CKpCommandSlideCreate::DoExecute() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides) return;
    CKpSlide* slide = slides->CreateSlideObject();
    if (!slide) return;
    kp::ComPtr<IKpSlide> hold = kp::ComPtr<IKpSlide>::adopt(static_cast<IKpSlide*>(slide));
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    if (m_slideType == QLatin1String("OfficePluginAnnotation")) {
        slide->SetAnnotation(true);
        m_slideType = QStringLiteral("Transparent");
    }
    slide->AttachPresentation();
    if (m_slideType == QLatin1String("EarlyChildhoodEducationSlide")) m_slideBackColor = slides->slidesColor();
    slide->InitializeSlide(ULONG(slides->slideBase()), m_slideType, m_slideBackColor, m_bstrFileName);
    slides->SetSlideBase(slides->slideBase() + 1);
    slides->AppendOwned(slide);
    const uint64_t previous = slides->activeSlide() ? slides->activeSlide()->netId() : 0;
    const int index = clampedIndex(slides, int(m_insertIndex));
    slides->SetActiveIndex(index);
    slides->InsertVisible(slide, index);
    const uint64_t netId = KpHelperSystem::GetTimeNanoseconds();
    slide->SetNetID(netId);
    m_ids = {netId, previous};
    finishAdd(slides, slide);
}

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
    CKpSlides* slides = slideListOf(presentation);
    const bool erase = !slides || !slides->activeSlide();
    const QSize screen = CKpSlide::ScreenSize();
    presentation->RepaintRect(0, 0, float(screen.width()), float(screen.height()),
                              erase ? VARIANT_TRUE : VARIANT_FALSE);
}

bool kp::commands::takeOutOfVisibleList(IKpPresentation* presentation, CKpSlides* slides, int position) {
    const int a = slides->activeIndex();
    bool atFront = false;
    fireSlideChanged(presentation, QStringLiteral("BeforeSlideDelet"));
    slides->RemoveVisibleAt(position);
    if (position < a || (position == a && a > 0)) {
        slides->SetActiveIndex(a - 1);
        slides->SetActiveSlide(slides->GetSlideAt(a - 1));
    } else if (position == a) {
        if (slides->visible().empty()) {
            slides->SetActiveIndex(-1);
            slides->SetActiveSlide(nullptr);
        } else {
            slides->SetActiveSlide(slides->GetSlideAt(0));
            atFront = true;
        }
    }
    fireSlideChanged(presentation, QStringLiteral("AfterSlideDelet"));
    return atFront;
}

QString CKpCommandSlideCreate::receivedBackFile(const QString& dataFolder) const {
    return receivedDataFile(dataFolder, m_uniqueFileName);
}

void CKpCommandSlideCreate::DoNetExecute() {
    if (m_ids.isEmpty()) return;
    CKpPresentation* document = documentOf(m_presentation);
    CKpSlides* slides = slideListOf(m_presentation);
    if (!document || !slides) return;
    // A slide of that NetID already exists: the record came back or came twice.
    if (slides->FindOwnedSlideByNetID(m_ids[0])) return;
    const QString dataFolder = document->dataFolder();
    if (dataFolder.isEmpty()) return;
    const QString backFile = receivedBackFile(dataFolder);
    CKpSlide* slide = slides->CreateSlideObject();
    if (!slide) return;
    kp::ComPtr<IKpSlide> hold = kp::ComPtr<IKpSlide>::adopt(static_cast<IKpSlide*>(slide));
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    slide->AttachPresentation();
    slide->InitializeSlide(ULONG(slides->slideBase()), m_slideType, m_slideBackColor, backFile);
    slides->SetSlideBase(slides->slideBase() + 1);
    slide->SetNetID(m_ids[0]);
    slides->AppendOwned(slide);
    int after = -1;
    const int index = (m_ids.size() > 1 && slides->FindSlideByNetID(m_ids[1], &after)) ? after + 1
                                                                                      : slides->activeIndex() + 1;
    slides->SetActiveIndex(clampedIndex(slides, index));
    slides->InsertVisible(slide, slides->activeIndex());
    finishAdd(slides, slide);
}

void CKpCommandSlideCreate::DoUndo() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_ids.isEmpty()) return;
    int p = 0;
    if (!slides->FindSlideByNetID(m_ids[0], &p)) return;
    m_removedAtFront = takeOutOfVisibleList(m_presentation, slides, p);
}

void CKpCommandSlideCreate::DoRedo() {
    CKpSlides* slides = slideListOf(m_presentation);
    if (!slides || m_ids.isEmpty()) return;
    int index = 0;
    if (CKpSlide* shown = slides->FindSlideByNetID(m_ids[0], &index)) {
        slides->SetActiveIndex(index);
        slides->SetActiveSlide(shown);
        return;
    }
    CKpSlide* slide = slides->FindOwnedSlideByNetID(m_ids[0]);
    if (!slide) return;
    fireSlideChanged(m_presentation, QStringLiteral("BeforeSlideAdd"));
    if (!m_removedAtFront) slides->SetActiveIndex(slides->activeIndex() + 1);
    slides->SetActiveIndex(clampedIndex(slides, slides->activeIndex()));
    slides->InsertVisible(slide, slides->activeIndex());
    slides->SetActiveSlide(slide);
    fireSlideChanged(m_presentation, QStringLiteral("AfterSlideAdd"));
}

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

HRESULT CKpCommandSlideCreate::GetAttachFileCount(int32_t* count) {
    if (!count) return E_POINTER;
    if (m_attachFileCount != 0) {
        *count = m_attachFileCount;
        return S_OK;
    }
    kp::ComPtr<IKpSlide> active = activeSlide(m_presentation);
    if (!active) return S_OK;
    active->get_SlideBackFile(&m_bstrFileName);
    if (!m_bstrFileName.isEmpty()) m_attachFileCount = 1;
    *count = m_attachFileCount;
    return S_OK;
}

HRESULT CKpCommandSlideCreate::GetAttachFile(int32_t, QString* path) {
    if (!path) return E_POINTER;
    *path = m_bstrFileName;
    return S_OK;
}

HRESULT CKpCommandSlideCreate::SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) {
    if (index == 0) m_uniqueFileName = folder + fileName;
    return S_OK;
}
