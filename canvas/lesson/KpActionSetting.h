// CKpActionSetting: one thing that happens when an item is clicked in a
// lesson: open a file ("actionOpen"), open a web link ("actionHyperlink"),
// turn to a slide ("actionGotoSlide") or play item effects ("actionEffect").
// Settings are made only inside the canvas server: the pool's prototypes by
// the module list, every other setting as a Clone of a prototype.
//
// Threads: the item's action facet runs open, link and effect actions on a
// worker thread. The worker only waits: every step that touches the document
// or the desktop is a queued call to the user-interface thread. The settings
// of one presentation share an owner link; when the lesson closes the link
// is closed and a worker that still waits gives up with a log line.
#pragma once

#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpObject.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

struct IKpSlide;

namespace kp::lesson {

// The presentation the settings of one lesson belong to (not referenced).
class ActionOwnerLink {
public:
    explicit ActionOwnerLink(IKpPresentation* owner = nullptr) : m_owner(owner) {}
    // User-interface thread only.
    IKpPresentation* owner() const { return m_closed ? nullptr : m_owner; }
    void setOwner(IKpPresentation* owner) { m_owner = owner; }
    // The lesson goes away: no setting reaches it any more.
    void close() {
        m_owner = nullptr;
        m_closed = true;
    }
    bool closed() const { return m_closed; }

private:
    IKpPresentation* m_owner;
    std::atomic<bool> m_closed{false};
};

// Whether the slide has an effect list to play (the effect player's lists
// come with the item effects).
bool SlideHasEffects(IKpSlide* slide); // whether the slide has its effect list (and so a player)

} // namespace kp::lesson

class CKpActionSetting : public kp::ComObject<CKpActionSetting, IKpActionSetting, IKpAttachFileInfo> {
public:
    static inline const QString kNone = QStringLiteral("actionNone");
    static inline const QString kOpen = QStringLiteral("actionOpen");
    static inline const QString kHyperlink = QStringLiteral("actionHyperlink");
    static inline const QString kGotoSlide = QStringLiteral("actionGotoSlide");
    static inline const QString kEffect = QStringLiteral("actionEffect");

    // A setting of the kind bound to the owner link (a fresh unowned link when null).
    static kp::ComPtr<CKpActionSetting> Make(const QString& kind, std::shared_ptr<kp::lesson::ActionOwnerLink> link);

    // IKpActionSetting
    HRESULT get_Action(QString* type) override;
    HRESULT put_Action(const QString& type) override;
    HRESULT get_Description(uint16_t language, QString* text) override;
    HRESULT get_Param(QString* text) override;
    HRESULT put_Param(const QString& text) override;
    HRESULT ShowSetParamDlg(uint16_t language) override;
    HRESULT ExcuteAction() override;
    HRESULT ActionSettingToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                      SaveFileOption option) override;
    HRESULT ActionSettingFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                        LoadFileOption option) override;
    HRESULT Clone(IKpActionSetting** copy) override;

    // IKpAttachFileInfo: the open file, when it travels with the lesson.
    HRESULT GetAttachFileCount(int32_t* count) override;
    HRESULT GetAttachFile(int32_t index, QString* path) override;
    HRESULT QueryAttachFile(int32_t, const QString&, LONG) override { return S_OK; }
    HRESULT SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) override;

    // How long a worker waits for the user-interface thread to begin its
    // step before it gives the step up (10 s; tests shorten it).
    static void SetGuiStartLimit(std::chrono::milliseconds limit);

    // Turns a slide position given through the parameter text into that
    // slide's NetID, when no NetID is set yet.
    void ResolveGotoSlideIndex();

    // --- the data (user-interface thread) ------------------------------------------
    const QString& kind() const { return m_actionType; }
    IKpPresentation* owner() const { return m_link ? m_link->owner() : nullptr; }
    const std::shared_ptr<kp::lesson::ActionOwnerLink>& link() const { return m_link; }
    uint16_t language() const { return m_language; }

    QString m_actionType = kNone;
    QString m_description;
    uint16_t m_language = 0;
    QString m_openFileName;
    bool m_includeOpenedFile = false;
    QString m_hyperlink;
    uint64_t m_gotoSlideNetId = 0;
    QList<uint64_t> m_showList;
    QList<uint64_t> m_hideList;
    QList<uint64_t> m_effectList;
    int32_t m_gotoSlideIndex = -1;
    // The parameters came from a stored lesson (its file is opened only
    // after the user agreed).
    bool m_fromLesson = false;

private:
    // Runs the step on the user-interface thread and waits for it; false
    // when the lesson closed before the step could run.
    bool onGuiThread(const std::function<void()>& step);
    void runOpen();
    void runHyperlink();
    void runGotoSlide();
    void runEffect();

    std::shared_ptr<kp::lesson::ActionOwnerLink> m_link = std::make_shared<kp::lesson::ActionOwnerLink>();
};
