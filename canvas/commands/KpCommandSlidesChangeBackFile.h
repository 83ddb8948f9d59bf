// "Slide_Change_BackFile": the background picture of some slides. IDs: the
// slides' NetIDs; "OrgFile" their former pictures in the same order, so undo
// gives each slide its own. The picture travels to peers as the command's
// attached file; a peer finds it below its data folder.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpAttachFileInfo.h"

#include <QStringList>
#include <QTransform>
#include <vector>

class CKpCommandSlidesChangeBackFile : public IKpCommandImpl<CKpCommandSlidesChangeBackFile, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"Slide_Change_BackFile";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // The slides (no reference kept) and the new picture file. Nothing is
    // recorded while the slide list or the slides are empty.
    void SetParameters(const std::vector<IKpSlide*>& slides, const QString& path);
    // Arguments: objects {slides...}, values {picture file}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        SetParameters(arguments.objectPointers<IKpSlide>(), arguments.value(0).toString());
        return S_OK;
    }
    const QString& currentFile() const { return m_currentFile; }
    const QStringList& orgFiles() const { return m_orgFile; }
    const QString& uniqueFileName() const { return m_uniqueFileName; }

    void DoExecute() override { apply(m_currentFile, m_currentMatrix, false); }
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override {
        if (!m_orgFile.isEmpty()) apply(m_currentFile, m_currentMatrix, false);
    }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlidesChangeBackFile& copy) const {
        copy.m_currentFile = m_currentFile;
        copy.m_uniqueFileName = m_uniqueFileName;
        copy.m_orgFile = m_orgFile;
        copy.m_currentMatrix = m_currentMatrix;
        copy.m_orgMatrix = m_orgMatrix;  // so that the copy's undo places the pictures as this one's does
    }

    // IKpAttachFileInfo: the new picture.
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

private:
    // Gives the slides of IDs the file (one file for all, or, with `perSlide`,
    // the former file of each) and the matrix.
    void apply(const QString& file, const QTransform& matrix, bool perSlide);

    QTransform m_workMatrix;
    QString m_currentFile;
    QTransform m_currentMatrix;
    QStringList m_orgFile;
    QString m_uniqueFileName;
    QTransform m_orgMatrix;
};
