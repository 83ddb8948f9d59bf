/*
 * Lets the user choose a slide's page effect: its type from a gallery of pictures, its speed and
 * sound from two drop-down lists. Gallery and lists keep no copy of the record; an edit fetches
 * the access object through a callback, reads the current record, changes one field and writes it
 * back. SyncWithSlide goes the other way, from the slide's record to the lists and the gallery
 * mark. Create has to run first, and the view with the lists exists only once the pane has called
 * makeContent, hence the checks of m_view. Gallery ids 0 to 38 tie pictures, clip names and list
 * items together.
 */
#include "plugins/effects/ui/KpSlideEffectFrame.h"

#include "plugins/effects/ui/KpEffectPane.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLayout>
#include <QLoggingCategory>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(glamorelLog)

namespace kp::glamorel {

namespace {

// A run of gallery ids under one heading: label is a string id, description the tooltip of its
// pictures, and last belongs to the group.
struct GalleryGroup {
    int32_t label;
    const char* description;
    int32_t first, last;
};
// The ranges follow each other without gaps from 0 to 38. Their order and sizes also fix the
// heading positions in RefreshLanguage and the upper limit in ClipStringId, so a change here has
// to be made there too.
constexpr GalleryGroup kGroups[] = {
    {108, "erase", 0, 15}, {110, "fade", 16, 20}, {111, "push", 21, 32}, {113, "stripe", 33, 38}};
constexpr int kGalleryRole = Qt::UserRole + 1;

// What assistive technology calls an effect of the gallery, whose picture
// alone shows which it is: its group and place ("Fade out 2").
QString spokenName(const GalleryGroup& group, int32_t galleryId) {
    // Counts from 1 within the group: id 17 in the group starting at 16 gives 17 - 16 + 1 = 2.
    return EffectString(group.label) + u' ' + QString::number(galleryId - group.first + 1);
}

// Toolbars of the frames: on top, without grip and context menu.
QToolBar* topToolBar(QMainWindow* frame, const QString& name) {
    auto* bar = new QToolBar(name, frame);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    // The main window's own context menu could hide the bar; with this policy the request isn't
    // passed on to the frame either.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    frame->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

// Wraps the effect in one static adapter shared by all callers. A later call with another effect
// redirects pointers handed out before, so fetch the access anew for each use, as the handlers
// below do, and never delete it. Null gives null and leaves the adapter as it was.
IKpPageEffectAccess* IKpPageEffectAccess::Of(CKpPageEffect* effect) {
    class Access : public IKpPageEffectAccess {
    public:
        CKpPageEffect* effect = nullptr;
        int GetPageEffect(KpSlideEffectRecord& record) override { return effect->GetPageEffect(&record); }
        void SetPageEffect(const KpSlideEffectRecord& record) override { effect->SetPageEffect(record); }
        void PreviewPageEffect(const KpSlideEffectRecord& record) override { effect->PreviewPageEffect(record); }
    };
    static Access access;
    if (!effect) return nullptr;
    access.effect = effect;
    return &access;
}

// Maps a gallery id to the string id of its clip name, which also serves as the picture id in
// CreateGallery. Ids run on from 230, so 35 gives 265 and 37 gives 267, but 36 gives 133. Outside
// 0 to 38 the result is -1.
int32_t ClipStringId(int32_t galleryId) {
    if (galleryId < 0 || galleryId > 38) return -1;
    return galleryId == 36 ? 133 : 230 + galleryId;
}

QString ClipName(int32_t galleryId) {
    const int32_t id = ClipStringId(galleryId);
    return id < 0 ? QString() : EffectString(id);
}

// Reverse of ClipName by trying the ids in order; a name that fits none gives -1, which the frame
// takes as "nothing marked".
int32_t GalleryIdOfClip(const QString& clipName) {
    for (int32_t k = 0; k <= 38; ++k)
        if (ClipName(k) == clipName) return k;
    return -1;
}

// --- the view

KpSlideEffectView::KpSlideEffectView(std::function<IKpPageEffectAccess*()> pageEffect, QWidget* parent)
    : QWidget(parent), m_pageEffect(std::move(pageEffect)) {
    setObjectName(QStringLiteral("KpSlideEffectView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    m_speedLabel = new QLabel(this);
    m_speedLabel->setObjectName(QStringLiteral("Label227"));
    m_soundLabel = new QLabel(this);
    m_soundLabel->setObjectName(QStringLiteral("Label228"));
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("List225"));
    m_sound = new QComboBox(this);
    m_sound->setObjectName(QStringLiteral("List226"));
    grid->addWidget(m_speedLabel, 0, 0);
    grid->addWidget(m_speed, 0, 1);
    grid->addWidget(m_soundLabel, 1, 0);
    grid->addWidget(m_sound, 1, 1);
    grid->setColumnStretch(1, 1); // the lists stretch with the view's width
    // activated fires on a user's pick, not on setCurrentIndex, so filling the lists or showing a
    // slide's values doesn't write back to the slide.
    QObject::connect(m_speed, &QComboBox::activated, this, [this](int i) { onSpeed(i); });
    QObject::connect(m_sound, &QComboBox::activated, this, [this](int i) { onSound(i); });
}

// The lists have to be filled before an index can be set. RefreshLanguage finds them empty here
// and restores -1, so the starting choices are set after it.
void KpSlideEffectView::InitialUpdate() {
    RefreshLanguage(EffectLanguage());
    m_speed->setCurrentIndex(1);
    m_sound->setCurrentIndex(0);
}

void KpSlideEffectView::RefreshLanguage(int32_t) {
    m_speedLabel->setText(EffectString(103));
    m_soundLabel->setText(EffectString(104));
    // Read before clear(), which resets the index to -1; the entries keep their order in every
    // language, so the index still means the same choice.
    const int speed = m_speed->currentIndex(), sound = m_sound->currentIndex();
    m_speed->clear();
    m_sound->clear();
    for (int32_t id : kEffectSpeedTexts) m_speed->addItem(EffectString(id));
    for (int32_t id : kEffectSoundTexts) m_sound->addItem(EffectString(id));
    m_speed->setCurrentIndex(speed);
    m_sound->setCurrentIndex(sound);
}

void KpSlideEffectView::onSpeed(int index) {
    if (index < 0 || index >= int(kEffectSpeeds.size())) return;
    IKpPageEffectAccess* effect = m_pageEffect ? m_pageEffect() : nullptr;
    if (!effect) return;
    // The whole record is read first so that writing it back changes the speed and leaves type and
    // sound as they are.
    KpSlideEffectRecord record;
    effect->GetPageEffect(record);
    record.speed = kEffectSpeeds[size_t(index)];
    effect->SetPageEffect(record);
}

void KpSlideEffectView::onSound(int index) {
    if (index < 0 || index >= int(kEffectSounds.size())) return;
    IKpPageEffectAccess* effect = m_pageEffect ? m_pageEffect() : nullptr;
    if (!effect) return;
    KpSlideEffectRecord record;
    effect->GetPageEffect(record);
    record.sound = QString::fromLatin1(kEffectSounds[size_t(index)]);
    effect->SetPageEffect(record);
}

// Shows the slide's speed and sound in the lists and returns the record, so that the frame can
// mark the type from the same read. Without an access object, or when the read doesn't return 1,
// the lists stay unchanged and a default record is returned.
KpSlideEffectRecord KpSlideEffectView::ShowSlidePageEffect() {
    KpSlideEffectRecord record;
    IKpPageEffectAccess* effect = m_pageEffect ? m_pageEffect() : nullptr;
    if (!effect || effect->GetPageEffect(record) != 1) return KpSlideEffectRecord();
    // Entries shown when the record's value is in neither table, the same as in InitialUpdate.
    int speed = 1, sound = 0;
    for (size_t i = 0; i < kEffectSpeeds.size(); ++i)
        if (kEffectSpeeds[i] == record.speed) speed = int(i);
    for (size_t i = 0; i < kEffectSounds.size(); ++i)
        if (record.sound == QLatin1StringView(kEffectSounds[i])) sound = int(i);
    m_speed->setCurrentIndex(speed);
    m_sound->setCurrentIndex(sound);
    return record;
}

// --- the frame

void KpEffectGallery::setGalleryHeight(int height) {
    m_height = std::max(0, height);
    setMaximumHeight(m_height);
    updateGeometry();
}

QSize KpEffectGallery::sizeHint() const { return QSize(QListWidget::sizeHint().width(), m_height); }

KpSlideEffectFrame::KpSlideEffectFrame() {
    setObjectName(QStringLiteral("KpSlideEffectFrame"));
    // Keeps the layout from imposing a minimum size on the window, so it can become smaller than
    // its bars and pane ask for.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

KpSlideEffectFrame::~KpSlideEffectFrame() = default;

// Builds the parts in a needed order: CreateGallery puts its list into the bar made by CreateBars,
// and the icon needs m_clear from there. False means that a part or picture is missing and the
// frame shouldn't be used.
bool KpSlideEffectFrame::Create() {
    if (!CreateBars() || !CreatePanes() || !CreateGallery()) return false;
    const QImage clear = LoadEffectPicture(kClearCommand);
    if (clear.isNull()) {
        qCWarning(glamorelLog) << "slide effects: the Clear picture is missing, no tab";
        return false;
    }
    m_clear->setIcon(QIcon(QPixmap::fromImage(clear)));
    return true;
}

bool KpSlideEffectFrame::CreateBars() {
    delete m_topBar;
    m_topBar = topToolBar(this, QStringLiteral("TopBar"));
    m_topBar->setIconSize(QSize(32, 32));
    m_topBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_clear = m_topBar->addAction(EffectString(kClearCommand));
    m_clear->setData(kClearCommand);
    m_clear->setToolTip(EffectString(kClearCommand));
    QObject::connect(m_clear, &QAction::triggered, this, [this] { OnClear(); });
    // Puts the effect bar on a row of its own below the Clear bar.
    addToolBarBreak(Qt::TopToolBarArea);
    m_effectBar = topToolBar(this, QStringLiteral("SlideEffectBar"));
    return true;
}

bool KpSlideEffectFrame::CreatePanes() {
    auto* pane = new KpEffectPane(kSlideEffectPane, this);
    // Runs when the pane asks for its content, not here, so m_pane is already set by then. The
    // view receives pageEffect as it stands at that moment; a callback assigned later reaches the
    // frame's own handlers but not the view.
    pane->makeContent = [this]() -> QWidget* {
        auto* view = new KpSlideEffectView(pageEffect, m_pane);
        m_view = view;
        view->InitialUpdate();
        return view;
    };
    m_pane = pane;
    setCentralWidget(pane);
    return true;
}

bool KpSlideEffectFrame::CreateGallery() {
    auto* gallery = new KpEffectGallery;
    gallery->setObjectName(QStringLiteral("Gallery%1").arg(kGalleryControl));
    gallery->setViewMode(QListView::IconMode);
    gallery->setGridSize(QSize(58, 52));
    gallery->setIconSize(QSize(48, 48));
    gallery->setMovement(QListView::Static);
    gallery->setResizeMode(QListView::Adjust);
    gallery->setWrapping(true);
    gallery->setWordWrap(true); // the group labels take two lines of a cell
    gallery->setSelectionMode(QAbstractItemView::SingleSelection);
    gallery->setFrameShape(QFrame::NoFrame);
    // Starting height until the first resizeEvent computes one from the window.
    gallery->setGalleryHeight(500);
    for (const GalleryGroup& group : kGroups) {
        auto* label = new QListWidgetItem(EffectString(group.label), gallery);
        // Enabled but not selectable, so a heading can't take the gallery mark.
        label->setFlags(Qt::ItemIsEnabled);
        // Has to be set explicitly: a missing value would read as 0 through toInt(), which is the
        // id of the first effect.
        label->setData(kGalleryRole, -1);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setTextAlignment(Qt::AlignCenter);
        for (int32_t k = group.first; k <= group.last; ++k) {
            const QImage picture = LoadEffectPicture(ClipStringId(k));
            if (picture.isNull()) {
                qCWarning(glamorelLog) << "slide effects: gallery picture" << ClipStringId(k) << "is missing, no tab";
                // The gallery has no parent yet, so it must be deleted here; its items go with it
                // and m_gallery isn't touched.
                delete gallery;
                return false;
            }
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), QString(), gallery);
            item->setData(kGalleryRole, k);
            item->setToolTip(QString::fromLatin1(group.description));
            item->setData(Qt::AccessibleTextRole, spokenName(group, k));
        }
    }
    QObject::connect(gallery, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int32_t id = item ? item->data(kGalleryRole).toInt() : -1;
        // Clicks on headings arrive here as well and are dropped by their -1.
        if (id >= 0) OnGalleryClicked(id);
    });
    m_gallery = gallery;
    m_effectBar->addWidget(gallery);
    return true;
}

KpSlideEffectView* KpSlideEffectFrame::GetSlideEffectView() const { return m_view.data(); }

// Finds the item by its stored id, since headings shift the positions: id 16 stands at position
// 18. Negative ids return early, otherwise -1 would match the first heading.
QListWidgetItem* KpSlideEffectFrame::itemOf(int32_t galleryId) const {
    if (!m_gallery || galleryId < 0) return nullptr;
    for (int i = 0; i < m_gallery->count(); ++i)
        if (m_gallery->item(i)->data(kGalleryRole).toInt() == galleryId) return m_gallery->item(i);
    return nullptr;
}

// Brings the gallery's mark in line with m_selected. Setting the current item from code doesn't
// emit itemClicked, so nothing is written to the slide.
void KpSlideEffectFrame::showChecked() {
    if (!m_gallery) return;
    if (QListWidgetItem* item = itemOf(m_selected)) {
        m_gallery->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    } else {
        // Selection and current item are separate in Qt; both are dropped so that no picture keeps
        // a highlight or the keyboard focus.
        m_gallery->clearSelection();
        m_gallery->setCurrentItem(nullptr);
    }
}

// Marks the picture and stores its clip name as the slide's effect type, keeping speed and sound.
// An id outside the gallery just removes the mark.
void KpSlideEffectFrame::OnGalleryClicked(int32_t galleryId) {
    m_selected = galleryId;
    showChecked();
    if (galleryId < 0 || galleryId > 38) return;
    const QString name = ClipName(galleryId);
    IKpPageEffectAccess* effect = pageEffect ? pageEffect() : nullptr;
    if (!m_view || !effect) return;
    KpSlideEffectRecord record;
    effect->GetPageEffect(record);
    record.type = name;
    effect->SetPageEffect(record);
}

void KpSlideEffectFrame::OnClear() {
    if (!m_gallery) return;
    m_selected = -1;
    showChecked();
    IKpPageEffectAccess* effect = pageEffect ? pageEffect() : nullptr;
    if (!effect || !m_view) return;
    KpSlideEffectRecord record;
    effect->GetPageEffect(record);
    // A fixed word rather than a clip name from the string table; the record's speed and sound
    // stay.
    record.type = QStringLiteral("clear");
    effect->SetPageEffect(record);
}

// Plays the effect under a point, given in viewport coordinates as itemAt expects, with the
// slide's current speed and sound. The changed record goes to the preview alone, so neither the
// slide nor the mark changes. Returns 1 when a preview was requested, 0 over a heading, over empty
// space or without view or access.
int KpSlideEffectFrame::PreviewAt(QPoint galleryPoint) {
    if (!m_gallery) return 0;
    QListWidgetItem* item = m_gallery->itemAt(galleryPoint);
    const int32_t id = item ? item->data(kGalleryRole).toInt() : -1;
    if (id < 0) return 0;
    IKpPageEffectAccess* effect = pageEffect ? pageEffect() : nullptr;
    if (!m_view || !effect) return 0;
    KpSlideEffectRecord record;
    effect->GetPageEffect(record);
    record.type = ClipName(id);
    effect->PreviewPageEffect(record);
    return 1;
}

// Call when another slide is shown or its effect has changed elsewhere. Lists and mark are set
// from one read, and nothing is written back.
void KpSlideEffectFrame::SyncWithSlide(const QString&) {
    if (!m_view) return;
    const KpSlideEffectRecord record = m_view->ShowSlidePageEffect();
    m_selected = GalleryIdOfClip(record.type);
    showChecked();
}

void KpSlideEffectFrame::RefreshLanguage(int32_t) {
    if (!m_topBar) return;
    if (m_clear) {
        m_clear->setToolTip(EffectString(kClearCommand));
        m_clear->setText(EffectString(kClearCommand));
    }
    if (!m_gallery) return;
    const int32_t labels[] = {108, 110, 111, 113};
    // Item positions of the headings, each one past the previous heading and its pictures: 0 + 1 +
    // 16 = 17, 17 + 1 + 5 = 23, 23 + 1 + 12 = 36.
    const int positions[] = {0, 17, 23, 36};
    for (int k = 0; k < 4; ++k)
        if (QListWidgetItem* item = m_gallery->item(positions[k])) item->setText(EffectString(labels[k]));
    // The spoken names contain the group label, so they have to be rebuilt in the new language
    // too.
    for (const GalleryGroup& group : kGroups)
        for (int32_t k = group.first; k <= group.last; ++k)
            if (QListWidgetItem* item = itemOf(k))
                item->setData(Qt::AccessibleTextRole, spokenName(group, k));
    if (m_view) m_view->RefreshLanguage(EffectLanguage());
}

void KpSlideEffectFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!m_gallery) return;
    // Leaves 100 pixels of the window for everything besides the gallery: a height of 640 gives
    // 540, and anything below 100 gives 0.
    const int height = std::max(0, event->size().height() - 100);
    // A change of width alone leaves the height equal and so causes no further layout pass.
    if (m_gallery->galleryHeight() != height) m_gallery->setGalleryHeight(height);
}

// Really closes the frame, where an ordinary close request just hides it. The frame must have been
// created with new, and the caller must not use its pointer afterwards.
void KpSlideEffectFrame::CloseWindow() {
    // Set before close(), because closeEvent would otherwise refuse and hide the frame.
    m_closing = true;
    close();
    // The frame ends with its window, at once: the module that made it may
    // be unloaded before a later deletion would run.
    delete this;
}

void KpSlideEffectFrame::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A close request hides the frame far off the screen; it lives on.
    event->ignore();
    // The position stays after hide(), so whoever shows the frame again must also move it back.
    move(99999, 99999);
    hide();
}

} // namespace kp::glamorel
