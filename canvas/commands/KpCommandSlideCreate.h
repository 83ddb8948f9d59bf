// "Slide_Create": adds a slide to the presentation's slide list. The slide
// list fills it (insert index, type, colour, background file, background
// flash) and hands it to the presentation's AddCommand. Undo takes the slide
// out of the visible list (it stays in the pool), redo brings the same slide
// object back. A peer makes its own slide with the sender's NetID; the
// background picture travels as the command's attached file.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpAttachFileInfo.h"

namespace kp::commands {
// The file a peer's command names below the data folder, or empty when the
// file did not arrive or the name leaves the folder (absolute paths, drive
// letters, parent-folder parts).
QString receivedDataFile(const QString& dataFolder, const QString& relativeName);
// Invalidates the whole canvas window of the presentation, erasing the
// background only when no slide is active.
void repaintCanvas(IKpPresentation* presentation);
// Takes the slide at that position out of the visible list (it stays in
// the pool) between the "BeforeSlideDelet" and "AfterSlideDelet" events.
// The active slide stays unless it was that slide or stood after it; then
// the slide before it becomes active, or the new first slide when the
// first slide was taken (the answer is then true), or none.
bool takeOutOfVisibleList(IKpPresentation* presentation, IKpDocumentServices* services, int position);
// The attached-file count of a command whose file is a new slide's
// background picture: the cached count once it is nonzero, else the active
// slide's background file becomes the command's file (count 1, or 0 when
// it has none); without an active slide *count stays as it is.
HRESULT backFileAttachCount(IKpPresentation* presentation, int32_t& cached, QString& file, int32_t* count);
} // namespace kp::commands

class CKpCommandSlideCreate : public IKpCommandImpl<CKpCommandSlideCreate, IKpAttachFileInfo> {
public:
    static constexpr const char16_t* kName = u"Slide_Create";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::Never;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    // The slide list's parameters: insert index, type, ARGB colour,
    // background file and background flash.
    void Init(LONG index, const QString& type, uint32_t color, const QString& backFile, const QString& backFlash);
    // Arguments: values {insert index, type, ARGB colour, background file, background flash}.
    HRESULT SetArguments(KpCommandArguments& arguments) override {
        Init(LONG(arguments.value(0, 0).toInt()), arguments.value(1, QStringLiteral("Normal")).toString(),
             arguments.value(2, 0xFFFFFFFFu).toUInt(), arguments.value(3).toString(), arguments.value(4).toString());
        return S_OK;
    }

    const QString& slideType() const { return m_slideType; }
    uint32_t slideBackColor() const { return m_slideBackColor; }
    const QString& uniqueFileName() const { return m_uniqueFileName; }
    bool removedAtFront() const { return m_removedAtFront; }

    void DoExecute() override;
    void DoNetExecute() override;
    void DoUndo() override;
    void DoRedo() override;

    // Only a performed create names its slide for the slide's command lists.
    HRESULT IsNeedSlideCommands(uint64_t slideNetId, LONG* need) override;
    HRESULT IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) override;

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    void CopyOwnTo(CKpCommandSlideCreate& copy) const;

    // IKpAttachFileInfo: the background picture of the new slide.
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

private:
    // The picture a peer's command names below the data folder, or empty
    // when the file did not arrive or the name leaves the folder.
    QString receivedBackFile(const QString& dataFolder) const;
    // Steps shared by local and received creation once the slide is in the lists.
    void finishAdd(IKpSlide* slide);

    QString m_slideType = QStringLiteral("Normal");
    uint32_t m_slideBackColor = 0xFFFFFFFFu;
    QString m_bstrFileName;
    QString m_uniqueFileName;
    LONG m_insertIndex = 0;
    int32_t m_attachFileCount = 0;
    QString m_bgFlash;
    bool m_removedAtFront = false;
};
