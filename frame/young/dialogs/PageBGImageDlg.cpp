/*
 * Lays out the picture page as a grid of buttons and turns a click into a new background on the
 * slide list. OnInitDialog fills the cells with placeholder icons and reads the stored custom
 * paths; LoadThumbnails then copies those paths to a worker thread, so it has to come second. The
 * worker posts its results back in order (preset list, thumbnails, end mark), and only the
 * user-interface thread touches the cells. Clicks refresh the cached triple first, then write it
 * back with just the picture replaced. The custom cells keep a path and a filled flag apart,
 * because a stored path may name a picture that no longer loads.
 */
#include "frame/young/dialogs/PageBGImageDlg.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

namespace kp::young {

// The category is defined in PageBackgroundSettings.cpp inside the same namespace; declaring it in
// another namespace would fail to link.
Q_DECLARE_LOGGING_CATEGORY(pageBgLog)

namespace {

// Scales layout units by one and a half in whole numbers: cellRect(56, 7) starts at 84, 10. A step
// of 48 units becomes 72 pixels, so neighbours 48 units apart touch without overlapping.
QRect cellRect(int x, int y) { return QRect(x * 3 / 2, y * 3 / 2, 72, 72); }

} // namespace

// Counts only matching files towards the seven, so other files in the folder do not use up places.
// The position in the result decides which preset cell shows the picture.
QStringList BackgroundPresets(const QString& folder) {
    QStringList found;
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : FolderEntries(folder, false)) {
        const QString path = base + name;
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        // A path without a dot is compared whole and so matches nothing. For a dotless file in a
        // folder such as "a.b" the text after the dot holds a slash, which does not match either.
        const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
        if (ext == u"jpg" || ext == u"bmp" || ext == u"wmf") found.append(path);
        if (found.size() == 7) break;
    }
    return found;
}

QImage PictureThumbnail(const QString& path, int size) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Large pictures are decoded at about the cell's size where the format
    // can (JPEG scales while it decodes).
    const QSize full = reader.size();
    // At size 64 the limit is 256: a 1000 by 200 picture is read as 256 by 256 and then smoothed
    // down to 64 by 64. Losing the proportions here is harmless because the last step stretches to
    // a square anyway. A format that does not tell its size in advance is read in full.
    if (full.isValid() && (full.width() > size * 4 || full.height() > size * 4)) reader.setScaledSize(QSize(size * 4, size * 4));
    const QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(pageBgLog) << "background picture" << path << "not read:" << reader.errorString();
        return {};
    }
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The page keeps the env pointer, so env must outlive it. Each button is entered in m_cells under
// its id, and the later steps look cells up there without testing for null.
CPageBGImageDlg::CPageBGImageDlg(const PageBackgroundEnv* env, QWidget* parent)
    : QWidget(parent), m_env(env), m_slides(env) {
    setObjectName(QStringLiteral("PageBGImageDlg"));
    setFixedSize(353 * 3 / 2, 112 * 3 / 2);
    const auto add = [this](int id, QRect r, std::function<void()> onClick) {
        auto* b = new CStyleButton(this);
        b->setGeometry(r);
        b->setObjectName(QStringLiteral("cell%1").arg(id));
        // The page sees the mouse press before the button does; OnCustomPicture needs its
        // position, which clicked does not carry.
        b->installEventFilter(this);
        m_cells.insert(id, b);
        connect(b, &QAbstractButton::clicked, this, std::move(onClick));
    };
    add(kBlankCell, cellRect(7, 7), [this] { OnBlankPage(); });
    // The first preset sits below the blank cell; the other six fill the rest of the top row,
    // which is why the loop starts at 1.
    add(kPresetCells[0], cellRect(7, 55), [this] { OnPresetPicture(0); });
    for (int i = 1; i < 7; ++i) add(kPresetCells[i], cellRect(56 + 48 * (i - 1), 7), [this, i] { OnPresetPicture(i); });
    const int xs[kCustomCells] = {55, 103, 152, 200, 248};
    for (int i = 0; i < kCustomCells; ++i) add(kCustomCellIds[i], cellRect(xs[i], 55), [this, i] { OnCustomPicture(i); });
    add(kBrowseCell, cellRect(296, 55), [this] { OnBrowsePicture(); });
}

CPageBGImageDlg::~CPageBGImageDlg() { StopLoader(); }

void CPageBGImageDlg::OnInitDialog() {
    m_slides.ReadBackground();
    m_custom = LoadCustomPictures(m_env->settingsPath());
    CStyleButton* blank = m_cells[kBlankCell];
    blank->SetIcon(PageBackgroundIcon(133), 64, 64);
    blank->SetTooltipText(QStringLiteral("Blank Page"));
    m_cells[kBrowseCell]->SetIcon(PageBackgroundIcon(130), 64, 64);
    for (int id : kPresetCells) m_cells[id]->SetIcon(PageBackgroundIcon(134), 48, 48);
    for (int id : kCustomCellIds) m_cells[id]->SetIcon(PageBackgroundIcon(134), 48, 48);
}

// Runs one worker at a time. Folder, custom paths and the cancel flag are copied into the thread's
// function so that it does not read page members while the user changes them.
void CPageBGImageDlg::LoadThumbnails() {
    if (m_worker) return;
    const QString folder = m_env->backgroundFolder;
    const CustomPictures custom = m_custom;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    QPointer<CPageBGImageDlg> page(this);
    // The worker reads and scales; every result goes back to this page by a
    // queued call, which is dropped once the page is gone.
    m_worker = QThread::create([page, folder, custom, cancel] {
        const QStringList presets = BackgroundPresets(folder);
        // Posted ahead of the thumbnails: queued calls from one thread to one object arrive in
        // order, so m_presets is set before a preset's picture appears.
        QMetaObject::invokeMethod(page, [page, presets] { if (page) page->presetsFound(presets); }, Qt::QueuedConnection);
        for (int i = 0; i < presets.size() && !*cancel; ++i) {
            QImage image = PictureThumbnail(presets[i], 64);
            if (!image.isNull())
                QMetaObject::invokeMethod(page, [page, i, image] { if (page) page->thumbnailReady(kPresetCells[i], image, false); },
                                          Qt::QueuedConnection);
        }
        // Every custom cell reached gets a call, even with a null image, because thumbnailReady
        // must then swap the loading icon for the empty-cell icon.
        for (int i = 0; i < kCustomCells && !*cancel; ++i) {
            QImage image;
            if (!custom[size_t(i)].isEmpty() && QFileInfo::exists(custom[size_t(i)])) image = PictureThumbnail(custom[size_t(i)], 64);
            else if (!custom[size_t(i)].isEmpty()) qCInfo(pageBgLog) << "custom background picture" << custom[size_t(i)] << "is gone";
            QMetaObject::invokeMethod(page, [page, i, image] { if (page) page->thumbnailReady(kCustomCellIds[i], image, true); },
                                      Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(page, [page] { if (page) page->loaderDone(); }, Qt::QueuedConnection);
    });
    m_worker->setObjectName(QStringLiteral("PageBackgroundThumbnails"));
    m_worker->start();
}

// The flag is tested between pictures, so the wait can last as long as the picture being read. The
// worker posts queued calls and does not block on this thread, so waiting here cannot deadlock.
// Deleting the thread before it has finished would abort the program.
void CPageBGImageDlg::StopLoader() {
    if (!m_worker) return;
    *m_cancel = true;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

void CPageBGImageDlg::presetsFound(const QStringList& presets) { m_presets = presets; }

// Runs on the user-interface thread, where the QImage may be turned into a pixmap.
void CPageBGImageDlg::thumbnailReady(int id, const QImage& image, bool custom) {
    if (!custom) {
        m_cells[id]->SetIcon(QIcon(QPixmap::fromImage(image)), 64, 64);
        return;
    }
    // The custom ids have a gap, so the index is searched for, not subtracted: 14744 gives 2. An
    // id outside the list would give 5, one past the arrays.
    const int i = int(std::find(std::begin(kCustomCellIds), std::end(kCustomCellIds), id) - std::begin(kCustomCellIds));
    if (image.isNull()) {
        // Gone or unreadable: the empty-cell icon; the path stays for the next save.
        m_cells[id]->SetIcon(PageBackgroundIcon(131), 64, 64);
        // With the flag down, a click on this cell opens the chooser instead of applying the kept
        // path.
        m_filled[size_t(i)] = false;
        return;
    }
    m_cells[id]->SetIcon(MarkedIcon(image, 64, 1), 64, 64);
    m_filled[size_t(i)] = true;
}

void CPageBGImageDlg::loaderDone() {
    m_cells[kBrowseCell]->SetIcon(PageBackgroundIcon(130), 64, 64);
    paintFaces();
    m_loaded = true;
    // StopLoader may already have removed the thread while this call was still queued. Otherwise
    // the thread may not quite have ended after posting, hence the wait before the delete.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    // Emitted last, so that a slot finds loaded() true and the worker gone.
    emit thumbnailsLoaded();
}

void CPageBGImageDlg::paintFaces() {
    for (CStyleButton* b : std::as_const(m_cells)) b->SetBackgroundColor(ColorOfRef(kCellFace));
}

bool CPageBGImageDlg::eventFilter(QObject* watched, QEvent* event) {
    // Stores the point in the button's own coordinates under the cell's id. The event is passed
    // on, so the button still handles the press and emits clicked.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* b = qobject_cast<CStyleButton*>(watched))
            m_pressAt.insert(m_cells.key(b), static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

// The slides take colour, picture and animation together, so the triple is read afresh and its
// other two values are handed back unchanged.
void CPageBGImageDlg::ApplyPicture(const QString& path) {
    m_slides.ReadBackground();
    if (!m_slides.slides() || m_slides.activeIsTransparent()) return;
    m_slides.write(m_slides.cache.color, path, m_slides.cache.animation);
}

// All faces are reset first so that a single cell is drawn chosen.
void CPageBGImageDlg::SelectPicture(const QString& path, int id) {
    ApplyPicture(path);
    paintFaces();
    m_cells[id]->SetBackgroundColor(ColorOfRef(kCellHighlight));
    m_highlight = id;
}

// An empty picture path stands for no picture; colour and animation stay. When the write fails,
// the old highlight remains.
void CPageBGImageDlg::OnBlankPage() {
    m_slides.ReadBackground();
    if (!m_slides.write(m_slides.cache.color, QString(), m_slides.cache.animation)) return;
    paintFaces();
    m_highlight = 0;
}

// A cell beyond the presets found passes an empty path, which writes the same "no picture" as the
// blank cell.
void CPageBGImageDlg::OnPresetPicture(int index) {
    SelectPicture(index < m_presets.size() ? m_presets[index] : QString(), kPresetCells[index]);
}

// Reads the file on the calling thread, unlike the worker's thumbnails; it is used for one picture
// just chosen.
void CPageBGImageDlg::SetCustomThumbnail(const QString& path, int id) {
    m_cells[id]->SetIcon(MarkedIcon(PictureThumbnail(path, 64), 64, 1), 64, 64);
}

// Writes all five paths, including those whose files were not found at loading.
void CPageBGImageDlg::save() { SaveCustomPictures(m_env->settingsPath(), m_custom); }

void CPageBGImageDlg::OnCustomPicture(int index) {
    const int id = kCustomCellIds[index];
    CStyleButton* b = m_cells[id];
    const size_t i = size_t(index);
    // When no press was recorded for the cell, as with a first click from the keyboard, its
    // bottom-left pixel is tested instead. The delete mark is tested before the filled flag,
    // otherwise a click on it would apply the picture. Deleting leaves the slides as they are.
    if (OnDeleteMark(m_pressAt.value(id, QPoint(0, b->height() - 1)), b->size())) {
        b->SetIcon(PageBackgroundIcon(131), 64, 64);
        b->SetBackgroundColor(ColorOfRef(kCellFace));
        m_filled[i] = false;
        m_custom[i].clear();
        save();
        return;
    }
    if (m_filled[i]) {
        SelectPicture(m_custom[i], id);
        return;
    }
    const QString path = m_env->choosePicture ? m_env->choosePicture(this) : QString();
    // Cancel, or an env without a chooser, leaves cell, slides and file untouched.
    if (path.isEmpty()) return;
    m_custom[i] = path;
    SetCustomThumbnail(path, id);
    SelectPicture(path, id);
    m_filled[i] = true;
    save();
}

void CPageBGImageDlg::OnBrowsePicture() {
    m_slides.ReadBackground();
    const QString path = m_env->choosePicture ? m_env->choosePicture(this) : QString();
    if (path.isEmpty()) return;
    if (!m_slides.write(m_slides.cache.color, path, m_slides.cache.animation)) return;
    for (int i = 0; i < kCustomCells; ++i) {
        // Takes the first unfilled cell: with only index 2 free the picture goes to cell 14744. A
        // cell whose old picture was missing counts as free, and its kept path is replaced. With
        // all five filled the picture is still on the slides, but no cell takes it.
        if (m_filled[size_t(i)]) continue;
        m_custom[size_t(i)] = path;
        SetCustomThumbnail(path, kCustomCellIds[i]);
        SelectPicture(path, kCustomCellIds[i]);
        m_filled[size_t(i)] = true;
        break;
    }
    save();
}

CPageBGImageTab::CPageBGImageTab(const PageBackgroundEnv* env, QWidget* parent)
    : QWidget(parent), m_bar(new QTabBar(this)), m_image(new CPageBGImageDlg(env, this)), m_color(new CPageBGColorDlg(env, this)) {
    m_bar->addTab(QStringLiteral("Page background"));
    m_bar->addTab(QStringLiteral("Page color"));
    m_bar->setCurrentIndex(0);
    // Connected after the tabs are added, so the index changes during set-up do not reach it;
    // LayoutPages sets the first visibility.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        m_image->setVisible(index == 0);
        m_color->setVisible(index == 1);
        (index == 0 ? static_cast<QWidget*>(m_image) : m_color)->setFocus();
    });
    LayoutPages();
}

// Both pages share one place and the tab is sized for the larger. With a bar 30 high and a colour
// page no larger than the picture page's 529 by 168, top is 31 and the tab 531 by 200.
void CPageBGImageTab::LayoutPages() {
    m_bar->move(0, 0);
    m_bar->adjustSize();
    const int top = m_bar->height() + 1;
    const QSize page = m_image->size().expandedTo(m_color->size());
    m_image->move(0, top);
    m_color->move(0, top);
    setFixedSize(page.width() + 2, top + page.height() + 1);
    m_image->setVisible(m_bar->currentIndex() == 0);
    m_color->setVisible(m_bar->currentIndex() == 1);
    m_image->raise();
}

} // namespace kp::young
