// The content of the "Slide effects" tab of the slide pane: the teacher
// picks the page effect of the current slide from a gallery of 39 pictures
// in four groups, its speed and its sound, or clears it. Every choice is
// written at once into the slide's page-effect record and a real effect is
// played as a preview.
#pragma once

#include "plugins/effects/education/KpPageEffect.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <array>
#include <cstdint>
#include <functional>

namespace kp::glamorel {

// The page-effect record of a slide, as the slide effect frame edits it.
using KpSlideEffectRecord = KpPageEffectParam;

// What the frame needs of the page-effect object (CKpPageEffect, or a
// stand-in): reading the active slide's record (1 when one was given),
// storing one (the type "clear" takes the effect off; a real effect is
// played as a preview) and playing one without storing it.
class IKpPageEffectAccess {
public:
    // The page-effect object itself (null: none).
    static IKpPageEffectAccess* Of(CKpPageEffect* effect);
    virtual ~IKpPageEffectAccess() = default;
    virtual int GetPageEffect(KpSlideEffectRecord& record) = 0;
    virtual void SetPageEffect(const KpSlideEffectRecord& record) = 0;
    virtual void PreviewPageEffect(const KpSlideEffectRecord& record) = 0;
};

// Gallery ids 0..38: the clip string id of an id (230 + id, but 133 for 36),
// the clip name (from the string table) and the id of a clip name (-1).
int32_t ClipStringId(int32_t galleryId);
QString ClipName(int32_t galleryId);
int32_t GalleryIdOfClip(const QString& clipName);

// The speed and sound lists of the view.
inline constexpr std::array<float, 3> kEffectSpeeds = {1.0f, 2.5f, 5.0f};
inline constexpr std::array<int32_t, 3> kEffectSpeedTexts = {119, 120, 121};
inline constexpr std::array<const char*, 11> kEffectSounds = {"NOSOUND", "EXPLODE",  "SUCTION",  "HAMMER",
                                                              "TYPE",    "VOLTAGE",  "CHIMES",   "WIND",
                                                              "DRUMROLL", "APPLAUSE", "LASER"};
inline constexpr std::array<int32_t, 11> kEffectSoundTexts = {122, 105, 106, 107, 109, 112, 114, 115, 116, 117, 118};

inline constexpr int32_t kClearCommand = 32834;
inline constexpr int32_t kGalleryControl = 107;
inline constexpr int32_t kSlideEffectPane = 14694;

// The small form under the gallery: speed and sound.
class KpSlideEffectView : public QWidget {
public:
    explicit KpSlideEffectView(std::function<IKpPageEffectAccess*()> pageEffect, QWidget* parent = nullptr);
    // Selects the lists from the active slide's record and gives it (the
    // default record, lists untouched, without page-effect object or record).
    KpSlideEffectRecord ShowSlidePageEffect();
    void RefreshLanguage(int32_t language);
    // The initial update: texts in the frame's language, Medium and Mute.
    void InitialUpdate();
    QComboBox* speedList() const { return m_speed; }
    QComboBox* soundList() const { return m_sound; }

private:
    void onSpeed(int index);
    void onSound(int index);

    std::function<IKpPageEffectAccess*()> m_pageEffect;
    QLabel* m_speedLabel;
    QLabel* m_soundLabel;
    QComboBox* m_speed;
    QComboBox* m_sound;
    bool m_filling = false;
};

// The gallery: an icon-mode list of 58 x 52 cells whose height the frame
// sets (it asks no minimum height of the frame).
class KpEffectGallery : public QListWidget {
public:
    using QListWidget::QListWidget;
    void setGalleryHeight(int height);
    int galleryHeight() const { return m_height; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(60, 0); }

private:
    int m_height = 500;
};

class KpSlideEffectFrame : public QMainWindow {
public:
    KpSlideEffectFrame();
    ~KpSlideEffectFrame() override;

    // Builds the bars, the pane and the gallery; false (nothing kept usable)
    // when one of them or a picture is missing.
    bool Create();

    // The page-effect object (exists only in the multi-subject mode).
    std::function<IKpPageEffectAccess*()> pageEffect;

    KpSlideEffectView* GetSlideEffectView() const;
    // Marks the gallery item of the active slide's page effect (the text is not used).
    void SyncWithSlide(const QString& eventType);
    void RefreshLanguage(int32_t previousLanguage);

    // The gallery click, Clear and the preview of the item under a point of
    // the gallery (1 when one was played).
    void OnGalleryClicked(int32_t galleryId);
    void OnClear();
    int PreviewAt(QPoint galleryPoint);

    int32_t selectedEffect() const { return m_selected; }
    KpEffectGallery* gallery() const { return m_gallery; }
    QToolBar* topBar() const { return m_topBar; }
    QAction* clearAction() const { return m_clear; }
    QWidget* pane() const { return m_pane; }
    // Closes and destroys the frame (the tab's proxy ends it this way); a
    // close request of the user or the system only hides it.
    void CloseWindow();

    // The gallery follows the frame's height, so the frame asks for no more
    // than a small minimum of its parent.
    QSize minimumSizeHint() const override { return QSize(60, 120); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateBars();
    bool CreatePanes();
    bool CreateGallery();
    void showChecked();
    void attachView();
    QListWidgetItem* itemOf(int32_t galleryId) const;

    QToolBar* m_topBar = nullptr;
    QToolBar* m_effectBar = nullptr;
    KpEffectGallery* m_gallery = nullptr;
    QAction* m_clear = nullptr;
    QWidget* m_pane = nullptr;
    QPointer<KpSlideEffectView> m_view;
    int32_t m_selected = 0;
    bool m_closing = false;
};

} // namespace kp::glamorel
