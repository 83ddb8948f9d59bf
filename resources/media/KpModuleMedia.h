// CKpModuleMedia (module 11): the media tool. The frame (or a file dropped
// on the canvas) hands it a branch and a media file through
// OnProcessCommand: branch 38 a Flash movie, 39 a video, 40 a sound. Each
// pen press then makes a new item of that kind, a drag opens its
// rectangle, and the release opens the media in it and puts it on the
// active slide, selected for its pen; a file that does not open drops the
// item and shows the "File error or no corresponding decoder" message with
// the frame's user interface disabled. As the item builder of
// "KpMediaVideo", "KpMediaFile", "KpMediaAudio" and "KpMediaFlash" it makes
// empty media items when lessons are read.
#pragma once

#include "interfaces/IKpModuleImpl.h"

#include <QString>

#include <functional>

class QWidget;

// {F7510C85-149F-4C6B-99BF-FABEBD3CAF09}
constexpr CLSID CLSID_KpModuleMedia = kp::guid("F7510C85-149F-4C6B-99BF-FABEBD3CAF09");

class CKpModuleMedia : public CKpModuleBase<CKpModuleMedia> {
public:
    static constexpr bool aggregatable = true;
    static constexpr intptr_t kMediaCursor = 203;
    static constexpr ULONG kFlashBranch = 38;
    static constexpr ULONG kVideoBranch = 39;
    static constexpr ULONG kAudioBranch = 40;

    // Shows a failure to the teacher: owner, text, caption. Tests replace it.
    using MessageSink = std::function<void(QWidget* owner, const QString& text, const QString& caption)>;
    static void SetMessageSink(MessageSink sink);

    CKpModuleMedia();
    ~CKpModuleMedia();

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant& param) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    // Media items by type name (case-sensitive).
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    const QString& MediaFile() const { return m_mediaFile; }
    IKpPrimitiveItem* CreatingItem() const { return m_creatingItem.get(); }
    // Whether the option asks for the video painted from its frames ("1" only).
    bool UseNewVideoItem() const;

private:
    kp::ComPtr<IKpPrimitiveItem> newItem(ULONG branch);
    void dropCreatingItem();

    QString m_mediaFile;
    kp::ComPtr<IKpPrimitiveItem> m_creatingItem;
};
