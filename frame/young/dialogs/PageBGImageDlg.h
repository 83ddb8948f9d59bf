// The picture page of the page background dialog and the tab that holds it
// with the colour page. Pictures are read and scaled on a worker thread;
// the page's cells show the loading icon until the worker hands each
// thumbnail back to the user-interface thread.
#pragma once

#include "frame/young/StyleButton.h"
#include "frame/young/dialogs/PageBGColorDlg.h"
#include "frame/young/dialogs/PageBackgroundSettings.h"

#include <QHash>
#include <QImage>
#include <QTabBar>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

class QThread;

namespace kp::young {

// The presets of a background folder: the first seven jpg, bmp or wmf
// files in directory order (extensions compared without case).
QStringList BackgroundPresets(const QString& folder);
// A picture file stretched to a square thumbnail; null when it does not
// load (a wmf never does here).
QImage PictureThumbnail(const QString& path, int size);

class CPageBGImageDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlankCell = 14730;
    static constexpr int kBrowseCell = 14747;
    static constexpr int kPresetCells[7] = {14731, 14732, 14733, 14734, 14735, 14736, 14737};
    static constexpr int kCustomCellIds[kCustomCells] = {14739, 14740, 14744, 14745, 14746};

    explicit CPageBGImageDlg(const PageBackgroundEnv* env, QWidget* parent = nullptr);
    ~CPageBGImageDlg() override;

    void OnInitDialog();
    // Starts the worker that reads the thumbnails.
    void LoadThumbnails();
    // Asks the worker to stop and waits for it.
    void StopLoader();
    bool loaded() const { return m_loaded; }

    CStyleButton* cell(int id) const { return m_cells.value(id); }
    const QStringList& presetPaths() const { return m_presets; }
    const CustomPictures& customPaths() const { return m_custom; }
    bool filled(int i) const { return m_filled[size_t(i)]; }
    const BackgroundTriple& cachedTriple() const { return m_slides.cache; }
    // The cell drawn chosen, 0 for none.
    int highlighted() const { return m_highlight; }

    void OnBlankPage();
    void OnPresetPicture(int index);
    void OnCustomPicture(int index);
    void OnBrowsePicture();
    void ApplyPicture(const QString& path);
    void SelectPicture(const QString& path, int id);

signals:
    void thumbnailsLoaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presetsFound(const QStringList& presets);
    void thumbnailReady(int id, const QImage& image, bool custom);
    void loaderDone();
    void SetCustomThumbnail(const QString& path, int id);
    void paintFaces();
    void save();

    const PageBackgroundEnv* m_env;
    PageBackgroundSlides m_slides;
    QHash<int, CStyleButton*> m_cells;
    QHash<int, QPoint> m_pressAt;
    QStringList m_presets;
    CustomPictures m_custom;
    std::array<bool, kCustomCells> m_filled{};
    bool m_loaded = false;
    int m_highlight = 0;
    QThread* m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
};

// The tab of the picture page (item 0) and the colour page (item 1).
class CPageBGImageTab : public QWidget {
    Q_OBJECT
public:
    explicit CPageBGImageTab(const PageBackgroundEnv* env, QWidget* parent = nullptr);
    QTabBar* tabBar() const { return m_bar; }
    CPageBGImageDlg* imagePage() const { return m_image; }
    CPageBGColorDlg* colorPage() const { return m_color; }
    int pageOnShow() const { return m_bar->currentIndex(); }
    void LayoutPages();

private:
    QTabBar* m_bar;
    CPageBGImageDlg* m_image;
    CPageBGColorDlg* m_color;
};

} // namespace kp::young
