// Page effects: the transition that plays when a slide is entered in a slide
// show (a clip of the workspace movie, a speed and a sound). Each slide keeps
// at most one, as the text of its page-effect tag (`PageEffectTagKey`), in
// the form `KpPageEffectParam::ToXml` writes; the slide-effect editor and
// the presentation import write the same form, and every reader takes the
// five children of `pageEffect` by position.
//
// `CKpPageEffect` reads and stores the active slide's record, previews a
// record, and in a show hands the workspace the picture of the slide being
// left ("showPageEffectBg", before the change) and then the transition of
// the slide entered ("showPageEffect", once it is painted). It exists only
// in the multi-subject mode: the education workspace makes it with the
// interaction manager.
#pragma once

#include "helpers/KpPageEffectTag.h"  // PageEffectTagKey, the tag's XML form
#include "interfaces/IKpApplication.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "platform/com/KpUnknown.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

struct IKpSlide;

namespace kp::glamorel {
class CKpEffectHostWindow;
}

// One slide's page effect; a value copied as a whole.
struct KpPageEffectParam {
    int64_t pageId = 0;                      // NetID of the slide it was made for
    QString type = QStringLiteral("clear");  // clip name, or "clear" for none
    float speed = 2.5f;                      // duration value: larger is slower
    QString sound;                           // sound name, empty for none
    QString pageImage;                       // the slide's picture, only when sent to the workspace

    // The page-effect XML: "<pageEffect>" with the children pageImage, type,
    // pageId, speed and sound in this order, each holding its "value";
    // `speed` as its decimal value ("2.5", "1"); texts with `&`, `<` and `"`
    // escaped.
    QString ToXml() const;
    // Whether this record plays: its type is neither "clear" (any case) nor
    // empty.
    bool Plays() const;
    bool operator==(const KpPageEffectParam&) const = default;
};

// The clip names in the order of the editor's gallery.
inline constexpr int kPageEffectClipCount = 39;
extern const std::array<const char*, kPageEffectClipCount> PageEffectClipNames;
// The string-table id of each clip name's caption, in the same order.
extern const std::array<int, kPageEffectClipCount> PageEffectClipStringIds;

struct KpPageEffectSound {
    const char* name;
    int captionId;
    const char* caption;  // the English caption
};
extern const std::array<KpPageEffectSound, 11> PageEffectSoundNames;

struct KpPageEffectSpeed {
    float value;
    int captionId;
    const char* caption;
};
// Fast, Medium (the default) and Slow.
extern const std::array<KpPageEffectSpeed, 3> PageEffectSpeeds;

// The record a tag text holds: the defaults for an empty text or one that
// is not XML; otherwise the root's element children by position (pageImage,
// type, pageId, speed, sound), each from its "value" attribute. A missing
// child or attribute gives an empty text, an unchanged pageId and speed 0;
// a speed that is no number gives 0.
KpPageEffectParam ReadPageEffectXml(const QString& text);

// The page-effect record of a slide's tag (the defaults without one).
KpPageEffectParam ReadSlidePageEffect(IKpSlide* slide);

// What the page effects need of the education workspace.
class IKpPageEffectHost {
public:
    virtual ~IKpPageEffectHost() = default;
    // 1 while a slide show runs.
    virtual bool ShowFlag() const = 0;
    // Creates the workspace when it has none yet; true when it has a window
    // showing the workspace movie.
    virtual bool EnsureWorkspace() = 0;
    // Sends the call text to the workspace movie; its answer.
    virtual QString CallWorkspace(const QString& callText) = 0;
    // The window showing the movie (its background-ready event and
    // effect-out flag); null without one.
    virtual kp::glamorel::CKpEffectHostWindow* HostWindow() = 0;
    // The canvas window's size; empty when the canvas window is not known.
    virtual QSize CanvasSize() const = 0;
    // What the canvas window shows now (the page at its view's zoom and
    // place, with the canvas around it); null when the window is not known.
    virtual QImage CanvasPicture() const = 0;
};

class CKpPageEffect {
public:
    CKpPageEffect(IKpApplication* application, IKpPageEffectHost* host);
    ~CKpPageEffect();

    // Fills the record from the active slide's tag; 1, or 0 without a record.
    int GetPageEffect(KpPageEffectParam* record) const;
    // Stores the record in the active slide's tag (a record that does not
    // play removes the tag, and is kept only for its sound) and previews a
    // record that plays.
    void SetPageEffect(const KpPageEffectParam& record);
    // Plays the record's transition on the active slide without storing it.
    void PreviewPageEffect(KpPageEffectParam record);
    // In a show, before the slide changes to the one with the NetID text:
    // hands the workspace the picture of the slide being left and waits for
    // it to confirm (the whole call at most `backgroundWaitMs`).
    void ShowPageEffectBg(const QString& targetSlideId);
    // In a show, once the slide entered is painted: plays its transition.
    void ShowPageEffect();

    // The picture of the active slide saved as PNG: in a show the slide's
    // show-mode area of its content picture (the canvas's size when that area
    // is empty), else the canvas window's size. None when there is no slide,
    // content picture or canvas window (or, in a show, the area is not four
    // numbers); an empty path when it cannot be saved.
    std::optional<QString> SnapshotActiveSlide() const;

    int backgroundWaitMs = 2000;
    bool waiting() const { return m_waiting; }

private:
    kp::ComPtr<IKpApplication> m_application;
    IKpPageEffectHost* m_host;  // not owned; the workspace outlives it
    bool m_waiting = false;
    QPointer<kp::glamorel::CKpEffectHostWindow> m_waitWindow;  // whose event the wait is for
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The page effects' class of the module's class table: an object with
// nothing but IDispatch (its work is the education workspace's, above).
inline constexpr CLSID kPageEffectClsid = kp::guid("3EA264A7-7E10-4CA8-ADBB-44593DB4B9D4");
class CKpPageEffectObject
    : public kp::ComObject<CKpPageEffectObject, kp::DispatchImpl<CKpPageEffectObject, IDispatch>> {
public:
    static const kp::DispatchTable<CKpPageEffectObject>& dispatchTable();
};
