/*
 * Shows the movies of animation folders as pages of playing cells and writes the clicked movie to
 * the slides as their animation. A page takes its paths at construction, SetupCells then builds
 * the cells, and the first show starts a worker that describes the movies. The worker finally
 * queues openPlayers to the page's thread, where the players are made and muted. Presses on cells
 * and players reach the page through its event filter. An empty string in the path array marks a
 * cell without a movie.
 */
#include "frame/young/dialogs/PageBGFlashDlg.h"

#include "frame/young/YoungMovies.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpPlaceholderPanel.h"

#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QThread>

namespace kp::young {

Q_DECLARE_LOGGING_CATEGORY(pageBgLog)

namespace {

QString extensionOf(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}

} // namespace

QStringList FolderMovies(const QString& folder) {
    QStringList found;
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : FolderEntries(folder, false)) {
        if (extensionOf(base + name) == u"swf") found.append(base + name);
        // Stops at kCells because the page copies the result into one slot per cell; further
        // movies in the folder are ignored.
        if (found.size() == CPageBGFlashDlg::kCells) break;
    }
    return found;
}

QStringList AnimationFolders(const QString& root) {
    QStringList found;
    for (const QString& name : FolderEntries(root, true)) {
        if (name.compare(QStringLiteral("景物"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("季节"), Qt::CaseInsensitive) == 0)
            continue;
        found.append(name);
        if (found.size() == 20) break;
    }
    return found;
}

CPageBGFlashCell::CPageBGFlashCell(QWidget* parent) : QWidget(parent) {}

void CPageBGFlashCell::SetBGColor(const QString& colour) {
    m_colour = QColor(colour);
    update();
}

void CPageBGFlashCell::LoadMovie(const QString& path) {
    if (path.isEmpty() || m_player) return;
    m_player = new kp::flash::CKpPlaceholderPanel(this);
    m_player->setWindowFlags(Qt::Widget);
    m_player->setAttribute(Qt::WA_TranslucentBackground, false);
    m_player->moviePath = path;
    m_player->LoadData();
    m_player->Play();
    // The 4-pixel margin leaves the cell's colour visible as a frame: a 75 by 64 cell holds a 67
    // by 56 player.
    m_player->setGeometry(rect().adjusted(4, 4, -4, -4));
    // The player covers the cell and takes its presses, so the page, which is the cell's parent,
    // has to filter it too.
    m_player->installEventFilter(parentWidget());
    m_player->show();
}

void CPageBGFlashCell::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_colour);
}

void CPageBGFlashCell::resizeEvent(QResizeEvent*) {
    if (m_player) m_player->setGeometry(rect().adjusted(4, 4, -4, -4));
}

CPageBGFlashDlg::CPageBGFlashDlg(const PageBackgroundEnv* env, const QString& folderName, QWidget* parent)
    : QWidget(parent), m_env(env), m_folder(folderName), m_slides(env) {
    const QStringList movies = FolderMovies(env->backgroundFlashFolder + folderName + QLatin1Char('/'));
    for (int i = 0; i < movies.size(); ++i) m_paths[size_t(i)] = movies[i];
    setFixedSize(370 * 3 / 2, 127 * 3 / 2);
}

void CPageBGFlashDlg::SetupCells() {
    const int xs[7] = {7, 58, 109, 160, 211, 262, 313};
    for (int k = 0; k < kCells; ++k) {
        auto* c = new CPageBGFlashCell(this);
        // k = 8 takes xs[1], so x = 58 * 3 / 2 = 87 and y = 63 * 3 / 2 = 94.
        const int x = xs[k % 7] * 3 / 2, y = (k < 7 ? 7 : 63) * 3 / 2;
        c->setGeometry(x, y, 75, 64);
        c->setObjectName(QStringLiteral("flashCell%1").arg(k + 1));
        c->installEventFilter(this);
        auto* l = new QLabel(this);
        l->setGeometry(x, y + 66, 75, 14);
        l->setAlignment(Qt::AlignCenter);
        m_cells[size_t(k)] = c;
        m_labels[size_t(k)] = l;
        const QString& p = m_paths[size_t(k)];
        c->SetBGColor(QString::fromLatin1(p.isEmpty() ? kWithout : kWithMovie));
        if (!p.isEmpty()) l->setText(QFileInfo(QString(p).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName());
    }
}

// A hidden page does nothing here and starts at its first show event. Passing null works because
// showEvent never reads its argument.
void CPageBGFlashDlg::PlayAll() {
    // The players open when the page is first shown: describing a movie
    // reads it (and may ask ffmpeg for its still), which twenty pages of
    // fourteen cells would make slow to open.
    if (isVisible()) showEvent(nullptr);
}

void CPageBGFlashDlg::showEvent(QShowEvent*) {
    // Each return to the page sends another show event. Without this flag a second worker would
    // replace the pointer to the first, which the destructor could then no longer wait for.
    if (m_played) return;
    m_played = true;
    // The movies are described (header, still through ffmpeg) on a worker;
    // the players open once that is done, each then finding its
    // description kept. Until then a cell shows its colour and label.
    QStringList paths;
    for (const QString& p : m_paths)
        if (!p.isEmpty()) paths << p;
    QPointer<CPageBGFlashDlg> page(this);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    m_describer = QThread::create([page, paths, cancel] {
        for (const QString& p : paths) {
            if (*cancel) return;
            (void)CachedMovieDescription(p);
        }
        // Widgets may be made only on the GUI thread, so the call is queued there. If the page
        // goes away before delivery, Qt drops the call with its receiver.
        QMetaObject::invokeMethod(page, [page] { if (page) page->openPlayers(); }, Qt::QueuedConnection);
    });
    m_describer->start();
}

CPageBGFlashDlg::~CPageBGFlashDlg() {
    *m_cancel = true;
    if (m_describer) {
        // The wait must come before the delete, as destroying a running QThread is fatal, and
        // before the page itself goes, since the worker still uses it as a target. A description
        // already under way is finished first.
        m_describer->wait();
        delete m_describer;
    }
}

void CPageBGFlashDlg::openPlayers() {
    const QString mute = QStringLiteral("<invoke name=\"onSetVoice\" returntype=\"xml\"><arguments><string>0</string></arguments></invoke>");
    for (int k = 0; k < kCells; ++k) {
        if (m_paths[size_t(k)].isEmpty()) continue;
        m_cells[size_t(k)]->LoadMovie(m_paths[size_t(k)]);
        if (auto* player = m_cells[size_t(k)]->player()) (void)player->CallFunction(mute);  // a still has no sound
    }
    m_playersOpen = true;
    emit playersOpened();
}

bool CPageBGFlashDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int k = 0; k < kCells; ++k) {
            CPageBGFlashCell* c = m_cells[size_t(k)];
            // A press the player leaves goes on to its cell: it counts once.
            if (c && (watched == c->player() || (watched == c && !c->player()))) {
                OnCellClick(k + 1);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPageBGFlashDlg::OnCellClick(int k) {
    if (!path(k).isEmpty()) SelectAnimation(k);
    if (!m_env->userName.isEmpty()) SaveSelectedFlashItem(m_env->userConfigFile(), k);
}

void CPageBGFlashDlg::SelectAnimation(int k) {
    // Repainting all filled cells first leaves a single highlighted one. Cell k must have a movie,
    // which OnCellClick checks.
    for (int i = 1; i <= kCells; ++i)
        if (!path(i).isEmpty()) cell(i)->SetBGColor(QString::fromLatin1(kWithMovie));
    cell(k)->SetBGColor(QString::fromLatin1(kChosen));
    m_slides.ReadBackground();
    // The choice enters the cache before the early return, so it is kept there even with no slides
    // to write to. The write below passes the cached colour and picture back unchanged.
    m_slides.cache.animation = path(k);
    if (!m_slides.slides() || m_slides.activeIsTransparent()) return;
    if (!m_slides.write(m_slides.cache.color, m_slides.cache.picture, path(k))) return;
    if (notify && m_env->pluginNotify) m_env->pluginNotify(103, path(k));
}

CPageBGFlashTab::CPageBGFlashTab(const PageBackgroundEnv* env, QWidget* parent)
    : QWidget(parent), m_env(env), m_bar(new QTabBar(this)) {
    m_bar->setUsesScrollButtons(true);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        for (int i = 0; i < m_pages.size(); ++i) m_pages[i]->setVisible(i == index);
        if (CPageBGFlashDlg* p = page(index)) p->setFocus();
    });
}

void CPageBGFlashTab::CreatePages(const QStringList& folders) {
    // With signals blocked the handler does not walk the page list while it is being built;
    // LayoutPages sets the visibility instead.
    const QSignalBlocker block(m_bar);
    for (int i = 0; i < folders.size() && i < 20; ++i) {
        auto* p = new CPageBGFlashDlg(m_env, folders[i], this);
        p->hide();
        p->SetupCells();
        m_pages.append(p);
    }
    m_bar->setCurrentIndex(0);
    LayoutPages();
    if (!m_pages.isEmpty()) m_pages[0]->PlayAll();
}

void CPageBGFlashTab::LayoutPages() {
    m_bar->move(0, 0);
    m_bar->setFixedWidth(370 * 3 / 2);
    // The bar's height is read only after adjustSize, because the pages start right below it: a
    // 30-pixel bar puts them at 31 and makes the whole widget 557 by 222.
    m_bar->adjustSize();
    const int top = m_bar->height() + 1;
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->move(0, top);
        m_pages[i]->setVisible(i == m_bar->currentIndex());
    }
    setFixedSize(370 * 3 / 2 + 2, top + 127 * 3 / 2 + 1);
}

} // namespace kp::young
