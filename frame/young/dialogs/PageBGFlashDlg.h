// The background animation pages of the page property dialog: one page per
// animation folder, up to fourteen cells each. No movie plays here: a cell
// holds the placeholder panel (the movie's still or its name and size) on
// the cell's background colour, and answers the movie's calls as a movie
// without functions does.
#pragma once

#include "frame/young/dialogs/PageBackgroundSettings.h"

#include <QLabel>
#include <QTabBar>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

class QThread;

namespace kp::flash {
class CKpPlaceholderPanel;
}

namespace kp::young {

// The first fourteen swf files of a folder in directory order.
QStringList FolderMovies(const QString& folder);
// The animation folders: directories of `root` in directory order without
// "景物" and "季节" (compared without case), at most twenty.
QStringList AnimationFolders(const QString& root);

// One cell: its background colour around the placeholder player.
class CPageBGFlashCell : public QWidget {
    Q_OBJECT
public:
    explicit CPageBGFlashCell(QWidget* parent = nullptr);
    // The player's background colour, "#RRGGBB".
    void SetBGColor(const QString& colour);
    QString bgColor() const { return m_colour.name(QColor::HexRgb).toUpper(); }
    // Opens the placeholder for `path` (an empty path: no player).
    void LoadMovie(const QString& path);
    kp::flash::CKpPlaceholderPanel* player() const { return m_player; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor m_colour = QColor(0xEE, 0xE8, 0xAA);
    kp::flash::CKpPlaceholderPanel* m_player = nullptr;
};

class CPageBGFlashDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 14;
    static constexpr const char* kWithMovie = "#3399FF";
    static constexpr const char* kChosen = "#3333FF";
    static constexpr const char* kWithout = "#EEE8AA";

    CPageBGFlashDlg(const PageBackgroundEnv* env, const QString& folderName, QWidget* parent = nullptr);
    ~CPageBGFlashDlg() override;
    // Whether the players are open (the page was shown and its movies described).
    bool playersOpen() const { return m_playersOpen; }

    const QString& folderName() const { return m_folder; }
    const QString& path(int cell) const { return m_paths[size_t(cell - 1)]; }
    CPageBGFlashCell* cell(int k) const { return m_cells[size_t(k - 1)]; }
    QLabel* label(int k) const { return m_labels[size_t(k - 1)]; }
    bool notify = true;

    // Builds the cells (their players open when the page is first shown).
    void SetupCells();
    void PlayAll();
    void OnCellClick(int k);
    void SelectAnimation(int k);

signals:
    void playersOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const PageBackgroundEnv* m_env;
    QString m_folder;
    std::array<QString, kCells> m_paths;
    PageBackgroundSlides m_slides;
    std::array<CPageBGFlashCell*, kCells> m_cells{};
    std::array<QLabel*, kCells> m_labels{};
    bool m_played = false;
    bool m_playersOpen = false;
    QThread* m_describer = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);

    void openPlayers();
};

// The tab of the animation pages.
class CPageBGFlashTab : public QWidget {
    Q_OBJECT
public:
    CPageBGFlashTab(const PageBackgroundEnv* env, QWidget* parent = nullptr);
    void CreatePages(const QStringList& folders);
    QTabBar* tabBar() const { return m_bar; }
    int pageCount() const { return int(m_pages.size()); }
    CPageBGFlashDlg* page(int i) const { return m_pages.value(i); }
    int pageOnShow() const { return m_bar->currentIndex(); }
    void LayoutPages();

private:
    const PageBackgroundEnv* m_env;
    QTabBar* m_bar;
    QList<CPageBGFlashDlg*> m_pages;
};

} // namespace kp::young
