#include "resources/media/KpItemFlash.h"

#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "resources/KpStoweryHelpers.h"
#include "resources/text/KpCanvasWidgetLookup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>

using namespace kp::stowery;

namespace kp::stowery {

void PaintFlashStandIn(QPainter* painter, const QRectF& rect, const QImage& still, const QString& movieName,
                       const std::optional<SwfHeader>& header) {
    if (rect.isEmpty()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!still.isNull()) {
        painter->drawImage(rect, still);
        painter->restore();
        return;
    }
    painter->fillRect(rect, QColor(0x2B, 0x2B, 0x33));
    painter->setPen(QPen(QColor(0x90, 0x90, 0xA0), 1));
    painter->setBrush(Qt::NoBrush);
    // The half-unit inset centres the one-pixel pen inside the panel: a 100 wide rectangle at 0
    // gets its side lines at 0.5 and 99.5, so the outline does not spill over the edge.
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = painter->font();
    // A twelfth of the height, kept between 9 and 18 pixels: a height of 60 gives 5 and is raised
    // to 9, 120 gives 10, and 300 gives 25 and is cut to 18.
    font.setPixelSize(std::clamp(int(rect.height() / 12), 9, 18));
    painter->setFont(font);
    painter->setPen(QColor(0xE8, 0xE8, 0xF0));
    QString text = movieName;
    if (header) {
        const QSize stage = header->stageSize();
        text += QStringLiteral("\n%1 x %2").arg(stage.width()).arg(stage.height());
    } else {
        text += QLatin1Char('\n') + QCoreApplication::translate("Stowery", "The movie cannot be read");
    }
    painter->drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

CKpFlashStandIn::CKpFlashStandIn(QWidget* parent, std::function<void(QPainter*, const QRectF&)> paint)
    : QWidget(parent), m_paint(std::move(paint)) {
    setObjectName(QStringLiteral("KpFlashStandIn"));
    // The host hands the pen to the canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CKpFlashStandIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_paint) m_paint(&painter, QRectF(rect()));
}

} // namespace kp::stowery

CKpItemFlash::CKpItemFlash() { m_typeName = QStringLiteral("KpMediaFlash"); }

CKpItemFlash::~CKpItemFlash() { DestroyFlashHost(); }

const kp::DispatchTable<CKpItemFlash>& CKpItemFlash::dispatchTable() {
    static const kp::DispatchTable<CKpItemFlash> table = [] {
        kp::DispatchTable<CKpItemFlash> t;
        AddItemProperties(t);
        using C = CKpItemFlash;
        t.method(kp::DISPID_FlashOpenFileName, u"OpenFileName", &C::OpenFileName);
        t.method(kp::DISPID_FlashGetFileName, u"GetFileName", &C::GetFileName);
        t.method(kp::DISPID_FlashPlay, u"Play", &C::Play);
        t.method(kp::DISPID_FlashForward, u"Forward", &C::Forward);
        t.method(kp::DISPID_FlashBack, u"Back", &C::Back);
        t.method(kp::DISPID_FlashStop, u"Stop", &C::Stop);
        return t;
    }();
    return table;
}

QString CKpItemFlash::DefaultMoviePath() { return ProgramFolderWithSeparator() + QStringLiteral("MediaFiles/defFlash.swf"); }

// --- geometry ------------------------------------------------------------------------

QRect CKpItemFlash::hostRect() const {
    // The bound rectangle is in page coordinates and is mapped to the canvas widget's. The cast is
    // there because GetBoundRect is not const.
    QRectF r;
    const_cast<CKpItemFlash*>(this)->GetBoundRect(&r);
    return PageRectOnCanvas(FindCanvasWidget(m_canvasWnd), r);
}

void CKpItemFlash::fitHost() {
    QWidget* host = m_host.widget();
    if (!host) return;
    host->setGeometry(hostRect());
    if (m_standIn) m_standIn->setGeometry(host->rect());
    host->update();
}

HRESULT CKpItemFlash::SetBounds(float x, float y, float width, float height) {
    moveBoxOnPage(QRectF(x, y, width, height));
    fitHost();
    return S_OK;
}

HRESULT CKpItemFlash::SetMouseTarget(LONG window) {
    m_host.SetMouseTarget(window);
    return S_OK;
}

// --- the movie -------------------------------------------------------------------------

bool CKpItemFlash::CreateFlashHost(std::optional<QRect> rect) {
    // Serves as both "make" and "reload": an existing host is only moved, and the header is read
    // again either way. False means no canvas, no host widget or an unreadable header; in the last
    // case the host stays up, so a caller must not take false to mean that there is none.
    QWidget* canvas = FindCanvasWidget(m_canvasWnd);
    if (!canvas) return false;
    const QRect r = rect ? *rect : hostRect();
    if (QWidget* host = m_host.widget()) {
        host->setGeometry(r);
    } else {
        QWidget* made = m_host.Create(canvas, r, true, [this] { fitHost(); });
        if (!made) return false;
        m_standIn = new CKpFlashStandIn(made, [this](QPainter* painter, const QRectF& area) {
            // Grabs of the stand-in itself are not shown again in it.
            PaintFlashStandIn(painter, area, m_storedSnapshot ? m_snapshot : QImage(),
                              KpHelperPath::GetFileName(m_filePath, true), m_header);
        });
        m_standIn->setGeometry(made->rect());
        m_standIn->show();
    }
    if (m_standIn) m_standIn->setGeometry(m_host.widget()->rect());
    // Loading the movie: only its header is read; nothing of it runs.
    m_header = ReadSwfHeader(m_filePath);
    if (m_standIn) m_standIn->update();
    return m_header.has_value();
}

void CKpItemFlash::DestroyFlashHost() {
    m_host.Destroy();
    m_standIn = nullptr;
}

// An empty path, a folder or a file that cannot be opened for reading is replaced by the default
// movie, which is not checked here. The path and extension are already changed when E_FAIL comes
// back, as happens when there is no canvas yet.
HRESULT CKpItemFlash::OpenFileName(const QString& file) {
    m_filePath = KpHelperPath::ToNativeSeparators(file);
    QFile probe(m_filePath);
    if (m_filePath.isEmpty() || !QFileInfo(m_filePath).isFile() || !probe.open(QIODevice::ReadOnly)) {
        qCWarning(lcStowery).noquote() << "the movie" << file << "cannot be opened; the default movie is used";
        m_filePath = DefaultMoviePath();
    }
    m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
    return CreateFlashHost() ? S_OK : E_FAIL;
}

HRESULT CKpItemFlash::GetFileName(QString* file) {
    if (!file) return E_POINTER;
    *file = m_filePath;
    return S_OK;
}

void CKpItemFlash::captureHost() {
    // A picture stored with the lesson stays: the stand-in would only show it again.
    if (m_storedSnapshot) return;
    // When no grab can be made, the earlier m_snapshot is kept rather than cleared.
    QRectF box;
    GetBoundRect(&box);
    if (std::optional<QImage> picture = TakeHostSnapshot(m_host.widget(), box)) m_snapshot = *picture;
}

// The caller gets a pointer to the item's own m_snapshot: it must not delete it, and the picture
// may change at the next grab or load. S_FALSE with a null pointer means that there is no picture
// yet.
HRESULT CKpItemFlash::GetGdiplusImage(QImage** image) {
    if (!image) return E_POINTER;
    *image = nullptr;
    captureHost();
    if (m_snapshot.isNull()) return S_FALSE;
    *image = &m_snapshot;
    return S_OK;
}

// No movie plays here: with a read movie the commands are taken and change nothing.
HRESULT CKpItemFlash::Play() { return HasMovie() ? S_OK : S_FALSE; }
HRESULT CKpItemFlash::Forward() { return HasMovie() ? S_OK : S_FALSE; }
HRESULT CKpItemFlash::Back() { return HasMovie() ? S_OK : S_FALSE; }
// A movie that does not play is neither stopped nor rewound.
HRESULT CKpItemFlash::Stop() { return HasMovie() ? S_OK : S_FALSE; }

// m_name is set anew at each call, in the current language, whatever it held before.
HRESULT CKpItemFlash::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = QCoreApplication::translate("Stowery", "Flash");
    *name = m_name;
    return S_OK;
}

HRESULT CKpItemFlash::put_CanvasWnd(LONG canvasWnd) {
    m_canvasWnd = canvasWnd;
    return S_OK;
}

HRESULT CKpItemFlash::put_StateType(StateType state) {
    // Recorded before anything else because put_Visible, called below, reads m_state to decide
    // whether the host may show.
    m_state = state;
    switch (state) {
    case StateSelect:
        if (QWidget* host = m_host.widget()) {
            if (m_visible) host->show();
            Play();
        } else {
            CreateFlashHost();
            Stop();
            // An invisible item still gets its host and header on selection; the host is just
            // hidden again at once.
            if (!m_visible) put_Visible(VARIANT_FALSE);
            Play();
        }
        break;
    case StateUnselect:
        // While this flag is set, an unselect only clears it and leaves the host on the canvas.
        // The next unselect falls through and hides the host as the static state does.
        if (m_firstStopPending) {
            m_firstStopPending = false;
            Stop();
            break;
        }
        [[fallthrough]];
    case StateStatic:
        if (QWidget* host = m_host.widget()) {
            // The grab comes before the hiding because from then on the page shows m_snapshot in
            // place of the host.
            captureHost();
            host->hide();
        }
        Stop();
        Refresh();
        break;
    default: break;
    }
    return S_OK;
}

// Hiding applies in any state, but showing brings the host back only while the item is selected;
// otherwise the item's own painting is enough.
HRESULT CKpItemFlash::put_Visible(VARIANT_BOOL visible) {
    IKpItemPropertiesImpl<CKpItemFlash, IKpItemFlash>::put_Visible(visible);
    if (QWidget* host = m_host.widget()) {
        if (!visible) host->hide();
        else if (m_state == StateSelect) host->show();
    }
    Refresh();
    return S_OK;
}

// --- creation by the pen ------------------------------------------------------------------

HRESULT CKpItemFlash::CreateStart(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    beginCreate(x, y);
    return S_OK;
}

HRESULT CKpItemFlash::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    const QRectF before = boxRect();
    // Normalizing lets the pen drag in any direction: from (100, 80) to (40, 20) gives a box at
    // (40, 20) of 60 by 60.
    setBox(QRectF(QPointF(m_dragStart), QPointF(x, y)).normalized());
    // The repaint covers the old and the new box, so a shrinking drag leaves no trace of the
    // larger outline; the margin of 2 takes in the frame's edge.
    paintCreating(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    return S_OK;
}

HRESULT CKpItemFlash::CreateEnd(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    // Cleared before the host is made, so the pen's creation is over even when the movie fails to
    // load and E_FAIL is returned.
    m_creating = false;
    const QRectF before = boxRect();
    // Both sides must be under 10 for the usual size to apply: a 4 by 6 drag counts as a click,
    // while a 4 by 200 drag keeps its narrow box.
    QRectF box = QRectF(QPointF(m_dragStart), QPointF(int(x), int(y))).normalized();
    // A click (no drag) places the movie at its usual size.
    if (box.width() < 10 && box.height() < 10) box.setSize(QSizeF(kFlashClickWidth, kFlashClickHeight));
    setBox(box);
    if (!CreateFlashHost()) return E_FAIL;
    if (QWidget* host = m_host.widget()) host->show();
    paintCreating(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    Play();
    captureHost();
    return S_OK;
}

// --- transforms --------------------------------------------------------------------------

HRESULT CKpItemFlash::BeginTransform(TransformType kind, LONG) {
    // Only moving and scaling are accepted; EndTransform refuses the same other kinds with
    // S_FALSE.
    return kind == scaleTransform || kind == translateTransform ? S_OK : S_FALSE;
}

HRESULT CKpItemFlash::EndTransform(TransformType kind, LONG) {
    if (kind != scaleTransform && kind != translateTransform) return S_FALSE;
    if (QWidget* host = m_host.widget()) {
        if (m_visible) host->show();
        fitHost();
    }
    return S_OK;
}

// The base class changes the item's geometry first; the host is then placed from the result, so
// the order must stay.
HRESULT CKpItemFlash::Translate(float dx, float dy, int32_t update) {
    CKpComItemBase<CKpItemFlash>::Translate(dx, dy, update);
    fitHost();
    return S_OK;
}

HRESULT CKpItemFlash::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    CKpComItemBase<CKpItemFlash>::Scale(cx, cy, sx, sy, update);
    fitHost();
    return S_OK;
}

// Answers S_OK without turning anything, so box and host stay as they are.
HRESULT CKpItemFlash::Rotate(float, float, float, int32_t) { return S_OK; }

// --- painting ------------------------------------------------------------------------------

void CKpItemFlash::paintStill(QPainter* painter) {
    const QRectF box = boxRect();
    if (box.isEmpty()) return;
    painter->save();
    // Combined with the painter's present transform rather than replacing it, so a zoom or offset
    // set by the caller is kept.
    painter->setTransform(m_matrix, true);
    PaintFlashStandIn(painter, box, m_snapshot, KpHelperPath::GetFileName(m_filePath, true), m_header);
    painter->restore();
    paintFrameMark(painter, box);
}

HRESULT CKpItemFlash::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (!m_visible) return S_FALSE;
    paintStill(painter);
    return S_OK;
}

// Unlike PerformItemPaint, this ignores m_visible: a hidden item still appears in its thumbnail.
HRESULT CKpItemFlash::PaintThumbnailImage(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    paintStill(painter);
    return S_OK;
}

// --- files ---------------------------------------------------------------------------------

HRESULT CKpItemFlash::AttachFile(int32_t index, QString* path) {
    // Index 0 is the movie and 1 its still picture, the same order as in the stored list. Any
    // other index also answers S_OK and leaves the caller's string untouched.
    if (!path) return E_POINTER;
    if (index == 0) *path = m_filePath;
    else if (index == 1) *path = m_snapshotPath;
    return S_OK;
}

HRESULT CKpItemFlash::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    // Folder and name are joined as they are, so a given folder must end in a separator: "D:\in"
    // and "a.swf" would become "D:\ina.swf".
    const QString base = folder.isEmpty() ? QStringLiteral(".\\Downloads.temp\\") : folder;
    if (index == 0) m_networkFileName = base + fileName;
    else if (index == 1) m_snapshotNetworkName = base + fileName;
    return S_OK;
}

// --- storage -------------------------------------------------------------------------------

HRESULT CKpItemFlash::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                       SaveFileOption option) {
    // Both options write the attribute "MultiMediaFile", with different contents: local paths of
    // movie and picture for the base information, network names plus the movie's bare file name
    // for the network. The result is that of SaveItemAttributes; a picture that cannot be written
    // is only logged.
    const HRESULT hr = SaveItemAttributes(document, element, option);
    using namespace KpHelperXml;
    if (int32_t(option) & saveBaseInformation) {
        // A new still picture file at every save (the name carries the second and the item's id).
        captureHost();
        const QString folder = GetItemTempFolder(m_dataFolder);
        QDir().mkpath(folder);
        // For example, 5 March 2024, 9:07:02 and id 12 give "202435972_12.jpg".
        const QString path = folder + MakeTimeStampJpgName(QDateTime::currentDateTime(), m_id);
        if (!m_snapshot.isNull()) {
            // QSaveFile puts the file in place only on commit, and m_snapshotPath changes only
            // after that, so after a failed write the list still names the previous picture.
            QSaveFile out(path);
            if (out.open(QIODevice::WriteOnly) && m_snapshot.save(&out, "JPG") && out.commit()) m_snapshotPath = path;
            else qCWarning(lcStowery).noquote() << "the movie's still picture" << path << "cannot be written";
        }
        SetAttrStringList(element, "MultiMediaFile", QStringList{m_filePath, m_snapshotPath});
    }
    if (int32_t(option) & saveNetworkInformation)
        SetAttrStringList(element, "MultiMediaFile",
                          QStringList{m_networkFileName, m_snapshotNetworkName, KpHelperPath::GetFileName(m_filePath, true)});
    return hr;
}

// On failure the present m_snapshot and its flag stay as they were. On success m_storedSnapshot is
// set, which makes captureHost leave this picture alone from then on.
bool CKpItemFlash::loadSnapshot(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    QImageReader reader(path);
    // The limit is in megabytes; a picture that would decode to more comes back null and is
    // treated as one that does not load.
    reader.setAllocationLimit(256);
    const QImage still = reader.read();
    if (still.isNull()) {
        qCWarning(lcStowery).noquote() << "the movie's still picture" << path << "does not load";
        return false;
    }
    m_snapshot = still;
    m_storedSnapshot = true;
    return true;
}

HRESULT CKpItemFlash::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                         LoadFileOption option) {
    const HRESULT hr = loadBoxAttributes(document, element, option);
    // The bound points become the box's corners again.
    if (!m_boundPoints.isEmpty()) setBox(boxRect());
    using namespace KpHelperXml;
    // A stored path names a movie inside the lesson (or one placed from this
    // machine) and its still picture; anything else is refused and never
    // written back or packed with the lesson.
    const auto resolved = [this](const QString& stored, const char* what, bool (*isOfKind)(const QString&)) {
        // A refused path becomes an empty string, so the code below handles it like a movie or
        // picture that was never stored.
        std::optional<QString> path = ResolveStoredMediaPath(stored, m_dataFolder, what, isOfKind);
        return path ? *path : QString();
    };
    // A movie is recognised by its readable header, not by its file extension.
    const auto isMovie = [](const QString& path) { return ReadSwfHeader(path).has_value(); };
    if (int32_t(option) & loadBaseInformation) {
        QStringList list;
        // The list is one text split at "|": "a.swf|b.jpg" gives the movie first and the still
        // picture second. An entry may be absent, hence the size checks.
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        m_filePath = list.isEmpty() ? QString() : resolved(list.at(0), "movie", isMovie);
        m_snapshotPath = list.size() > 1 ? resolved(list.at(1), "movie's still picture", IsPictureFile) : QString();
        if (!m_filePath.isEmpty() && QFileInfo(m_filePath).isFile()) {
            m_mediaReady = true;
            m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
            m_header = ReadSwfHeader(m_filePath);
        } else {
            qCWarning(lcStowery).noquote() << "the movie" << m_filePath << "is missing";
            m_mediaReady = false;
            m_header.reset();
        }
        // The stored picture shows whether or not the movie is there; a read
        // item keeps only its picture until it is selected.
        loadSnapshot(m_snapshotPath);
        // With the host gone there is nothing to grab or hide, so the state is set directly
        // instead of through put_StateType.
        DestroyFlashHost();
        m_state = StateStatic;
    }
    if (int32_t(option) & loadNetworkInformation) {
        QStringList list;
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        // The peer sends names, not usable paths: an accepted name is put below peerFolder(), and
        // a refused one becomes empty.
        const auto peerPath = [folder = peerFolder()](const QString& stored) {
            if (const std::optional<QString> name = PeerFileName(stored)) return folder + *name;
            qCWarning(lcStowery).noquote() << "the peer's file name" << stored << "is refused";
            return QString();
        };
        if (!list.isEmpty()) m_filePath = peerPath(list.at(0));
        if (list.size() > 1) {
            m_snapshotPath = peerPath(list.at(1));
            loadSnapshot(m_snapshotPath);
        }
        if (list.size() > 2) {
            if (IsBareFileName(list.at(2))) m_sourceFileName = list.at(2);
            else qCWarning(lcStowery).noquote() << "the peer's source name" << list.at(2) << "is refused";
        }
        // Runs after the picture is loaded, so a stored still is not replaced by a grab. A movie
        // that is not there yet falls back to the default one; the static state then hides the
        // host that was just made.
        OpenFileName(m_filePath);
        put_StateType(StateStatic);
    }
    Refresh();
    return hr;
}

// --- copies --------------------------------------------------------------------------------

HRESULT CKpItemFlash::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpItemFlash> item = CKpItemFlash::create();
    if (!item) return E_OUTOFMEMORY;
    prepareCopy(*item);
    // Set on the copy before copyThroughStorage runs, in addition to what prepareCopy has already
    // carried over.
    item->m_snapshotNetworkName = m_snapshotNetworkName;
    return copyThroughStorage(std::move(item), xOffset, yOffset, copy);
}

// Mirroring is refused for every direction. The out pointer is cleared when given, and a null one
// is tolerated, unlike in Clone.
HRESULT CKpItemFlash::Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) {
    if (copy) *copy = nullptr;
    return E_FAIL;
}
