/*
 * Puts one background picture with one matrix on a list of slides, and on undo gives the slides
 * their former pictures back. The ids and the former files are parallel lists, filled together
 * when the command is set up and matched by index when it is undone. Execution over the network,
 * and undo, go through the same loop, which looks every slide up again by its id. The XML form
 * carries both files and matrices, so a command read back can be applied or undone.
 */
#include "canvas/commands/KpCommandSlidesChangeBackFile.h"

#include "canvas/commands/KpCommandSlideCreate.h"
#include "helpers/KpHelperXml.h"

using namespace kp::commands;

namespace {
// "OrgFile": every text followed by "|", empty texts included, so that the
// n-th text still belongs to the n-th slide after a round trip.
QString joinFiles(const QStringList& files) {
    // For example {"a", "", "b"} becomes "a||b|", and a list holding one empty text becomes "|",
    // which differs from an empty list.
    QString text;
    for (const QString& file : files) text += file + QLatin1Char('|');
    return text;
}
QStringList splitFiles(const QString& text) {
    // The closing "|" yields one extra empty piece, and only that one is dropped: "a||" splits
    // into "a", "", "" and returns {"a", ""}. An empty text returns an empty list.
    QStringList files = text.split(QLatin1Char('|'));
    if (!files.isEmpty() && files.last().isEmpty()) files.removeLast();
    return files;
}
} // namespace

void CKpCommandSlidesChangeBackFile::SetParameters(const std::vector<IKpSlide*>& slides, const QString& path) {
    if (visibleCount(m_services) == 0 || slides.empty()) return;
    for (IKpSlide* slide : slides) {
        // A null slide is skipped before either list grows, which keeps m_ids[i] and m_orgFile[i]
        // on the same slide.
        if (!slide) continue;
        QString file;
        m_services->GetSlideLook(slide, nullptr, &file, nullptr);
        m_ids.append(netIdOf(slide));
        m_orgFile.append(file);
    }
    m_currentFile = path;
    m_currentMatrix.reset();
}

void CKpCommandSlidesChangeBackFile::apply(const QString& file, const QTransform& matrix, bool perSlide) {
    if (!hasSlideList(m_services) || m_ids.isEmpty()) return;
    m_workMatrix = QTransform() * matrix;
    // Never past the former files: a record may name more slides than it
    // holds files for.
    const qsizetype count = perSlide ? std::min(m_ids.size(), m_orgFile.size()) : m_ids.size();
    // With three ids and one former file, an undo touches the first slide only.
    for (qsizetype i = 0; i < count; ++i) {
        // A slide that is no longer shown is passed over; the others still
        // get their picture.
        kp::ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[i]);
        if (!slide) continue;
        m_services->SetSlideMatrix(slide.get(), m_workMatrix);
        m_services->SetSlideBackFile(slide.get(), perSlide ? m_orgFile[i] : file);
        repaintCanvas(m_presentation);
    }
}

void CKpCommandSlidesChangeBackFile::DoUndo() {
    // The empty file argument is not used here, since perSlide takes the picture from m_orgFile;
    // m_orgMatrix is shared by all the slides.
    if (!m_orgFile.isEmpty()) apply(QString(), m_orgMatrix, true);
}

void CKpCommandSlidesChangeBackFile::DoNetExecute() {
    m_orgFile.append(m_currentFile);
    QString folder;
    if (m_services) m_services->GetDataFolder(&folder);
    // Without services the folder stays empty too, so the slides and m_currentFile are left as
    // they were.
    if (folder.isEmpty()) return;
    // Needs m_uniqueFileName, set by SetAttachFilePath or read from the XML, before this runs.
    m_currentFile = receivedDataFile(folder, m_uniqueFileName);
    apply(m_currentFile, m_currentMatrix, false);
}

HRESULT CKpCommandSlidesChangeBackFile::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                     SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    SetAttrStringNotEmpty(element, QStringLiteral("CurrentFile"), m_currentFile);
    SetAttrMatrix(element, QStringLiteral("CurrentMatrix"), m_currentMatrix);
    if (!m_orgFile.isEmpty()) element.setAttribute(QStringLiteral("OrgFile"), joinFiles(m_orgFile));
    SetAttrStringNotEmpty(element, QStringLiteral("UniqueFileName"), m_uniqueFileName);
    SetAttrMatrix(element, QStringLiteral("OrgMatrix"), m_orgMatrix);
    return S_OK;
}

HRESULT CKpCommandSlidesChangeBackFile::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                       LoadFileOption) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    GetAttrString(element, QStringLiteral("CurrentFile"), m_currentFile, QString());
    // Reset first, so that no matrix from earlier use remains if the attribute supplies none.
    m_currentMatrix.reset();
    GetAttrMatrix(element, QStringLiteral("CurrentMatrix"), m_currentMatrix);
    m_orgFile = splitFiles(element.attributeOr(QStringLiteral("OrgFile"), QString()));
    GetAttrString(element, QStringLiteral("UniqueFileName"), m_uniqueFileName, QString());
    m_orgMatrix.reset();
    GetAttrMatrix(element, QStringLiteral("OrgMatrix"), m_orgMatrix);
    return S_OK;
}

HRESULT CKpCommandSlidesChangeBackFile::GetAttachFileCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = m_currentFile.isEmpty() ? 0 : 1;
    return S_OK;
}

HRESULT CKpCommandSlidesChangeBackFile::GetAttachFile(int32_t, QString* path) {
    if (!path) return E_POINTER;
    *path = m_currentFile;
    return S_OK;
}

HRESULT CKpCommandSlidesChangeBackFile::SetAttachFilePath(int32_t index, const QString& folder,
                                                          const QString& fileName) {
    // Joined without a separator, so the folder must end in its own: "in/" and "a.png" give
    // "in/a.png". Other indexes are ignored but still return S_OK.
    if (index == 0) m_uniqueFileName = folder + fileName;
    return S_OK;
}
