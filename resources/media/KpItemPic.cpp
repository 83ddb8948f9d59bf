/*
 * Shows one picture as an item on a slide: it opens a file, paints it, animates GIFs, applies a
 * colour key and stores the item as XML. Opening reads the size, while pixels usually come from
 * the shared KpPictureCache when something first needs them. An image held by the item itself,
 * whether handed in, asked for or drawn from a metafile, takes precedence over the cache. Painting
 * passes through one chain, pictureImage, then paintedImage for the colour key, then shownImage
 * for the size, and each stage drops or rebuilds its copy when its source changes. A file that
 * cannot be shown is replaced on screen by the default picture. Path and extension must be set
 * before loadPicture runs, because they decide how the file is read.
 */
#include "resources/media/KpItemPic.h"
#include "helpers/metafile/KpMetafile.h"
#include "helpers/KpPdfPictureData.h"
#include "interfaces/KpPdfPictures.h"

#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperXml.h"
#include "resources/KpStoweryHelpers.h"
#include "resources/KpStoweryStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <string>

using namespace kp::stowery;

namespace kp::stowery {

// Gives each channel a tolerance of 30 percent either way, rounded down and capped at 255. Red is
// the lowest byte of the colour. A channel of 101 accepts 70 to 131, one of 255 accepts 178 to
// 255, and one of 0 matches only 0, so dark colours have a much narrower range than bright ones.
ColorKeyRange ColorKeyOf(uint32_t colorRef) {
    ColorKeyRange range{};
    for (int c = 0; c < 3; ++c) {
        const double v = double((colorRef >> (8 * c)) & 0xFF);
        range.low[c] = uint8_t(std::floor(0.7 * v));
        range.high[c] = uint8_t(std::min(255.0, std::floor(1.3 * v)));
    }
    return range;
}

// Works on an ARGB copy, so the caller's image keeps its pixels. A pixel is cleared only when all
// three channels lie within their ranges, both ends included; its alpha plays no part in the test.
// Clearing writes 0, which is fully transparent. A null image comes back as it is.
QImage ApplyColorKey(const QImage& image, uint32_t colorRef) {
    if (image.isNull()) return image;
    const ColorKeyRange k = ColorKeyOf(colorRef);
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (r >= k.low[0] && r <= k.high[0] && g >= k.low[1] && g <= k.high[1] && b >= k.low[2] && b <= k.high[2])
                line[x] = 0;
        }
    }
    return out;
}

// Turns a GIF delay into timer ticks, rounding down but never below one tick. A delay of 0
// therefore still shows its frame for one tick, and a negative delay counts as exactly one tick.
int FrameTicks(int hundredths) {
    int ms = hundredths * 10;
    if (ms < 0) ms = kAnimationTickMs;
    return std::max(1, ms / kAnimationTickMs);
}

// Walks the GIF block by block without decoding pixels and returns one delay, in hundredths of a
// second, for each image block found. The result is empty as an optional when the bytes are no GIF
// or hold no delay information at all; AnimationTick then stays on its frame.
std::optional<std::vector<int>> GifFrameDelays(const QByteArray& bytes) {
    // Reading past the end yields 0, so a truncated file needs no bounds checks in the walk: the
    // outer loops stop as soon as the index passes the size.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    if (bytes.size() < 13 || !bytes.startsWith("GIF")) return std::nullopt;
    qsizetype i = 13;
    const uint8_t flags = at(10);
    // The low three bits give the colour table's size, three bytes a colour. A value of 1 means 1
    // << 2 = 4 colours, so 12 bytes are skipped; without this the table would be read as blocks.
    if (flags & 0x80) i += 3 * (qsizetype(1) << ((flags & 7) + 1));
    std::vector<int> delays;
    bool anyControl = false;
    int pending = 0;
    // Each sub-block starts with its length and a length of 0 closes the chain. The index is left
    // on the byte after that 0, where the next block begins.
    auto skipSubBlocks = [&] {
        while (i < bytes.size()) {
            const uint8_t n = at(i++);
            if (n == 0) return;
            i += n;
        }
    };
    while (i < bytes.size()) {
        const uint8_t kind = at(i++);
        if (kind == 0x3B) break;
        if (kind == 0x21) {
            const uint8_t label = at(i++);
            // The index still stands on the block's length byte here, so the delay lies two and
            // three bytes further on, low byte first: 0A 00 is 10, or 100 ms. The index must not
            // move, because skipSubBlocks needs that length byte to step over the block.
            if (label == 0xF9 && at(i) >= 4) {
                pending = int(uint16_t(at(i + 2) | (at(i + 3) << 8)));
                anyControl = true;
            }
            skipSubBlocks();
        } else if (kind == 0x2C) {
            // Nine descriptor bytes follow the block's kind byte, and the last of them tells
            // whether the image brings its own colour table.
            const uint8_t imageFlags = at(i + 8);
            i += 9;
            if (imageFlags & 0x80) i += 3 * (qsizetype(1) << ((imageFlags & 7) + 1));
            ++i;  // the code size
            skipSubBlocks();
            delays.push_back(pending);
            // A delay belongs to the next image only, so an image without its own control block
            // gets 0 instead of inheriting the previous delay.
            pending = 0;
        } else {
            break;  // a damaged stream ends the walk
        }
    }
    if (!anyControl) return std::nullopt;
    return delays;
}

} // namespace kp::stowery

namespace {

// Compares in lower case only; m_fileExtension is lowered wherever it is taken from a path.
bool isMetafile(const QString& extension) { return extension == u"wmf" || extension == u"emf"; }

} // namespace

CKpItemPic::CKpItemPic() {
    m_typeName = QStringLiteral("KpImagePic");
    m_animationTimer.setInterval(kAnimationTickMs);
    QObject::connect(&m_animationTimer, &QTimer::timeout, [this] { AnimationTick(); });
}

CKpItemPic::~CKpItemPic() {
    // AnimationTick tests this flag first, so a tick that arrives during destruction touches
    // nothing.
    m_destroying = true;
    m_animationTimer.stop();
}

const kp::DispatchTable<CKpItemPic>& CKpItemPic::dispatchTable() {
    // Built once, on the first call, and shared by all picture items from then on.
    static const kp::DispatchTable<CKpItemPic> table = [] {
        kp::DispatchTable<CKpItemPic> t;
        AddItemProperties(t);
        t.property(kp::DISPID_DrawTransparency, u"DrawTransparency", &CKpItemPic::get_DrawTransparency,
                   &CKpItemPic::put_DrawTransparency);
        // The same value as the render property's draw transparency, the id the
        // property browser and a selection's change of all items use.
        t.property(kp::DISPID_DrawTransparencyBrowse, u"DrawColorTransparency", &CKpItemPic::get_DrawTransparency,
                   &CKpItemPic::put_DrawTransparency);
        return t;
    }();
    return table;
}

QString CKpItemPic::DefaultPicturePath() {
    return ProgramFolderWithSeparator() + QStringLiteral("MediaFiles/defPic.jpg");
}

// --- transparency and colour key ---------------------------------------------------------------

HRESULT CKpItemPic::get_DrawTransparency(int32_t* transparency) {
    if (!transparency) return E_POINTER;
    return GetDrawColorTransparency(transparency);
}

// Sets the value without clamping, asking for permission, notifying, marking the item for saving
// or repainting. put_DrawTransparency does all of these.
void CKpItemPic::SetTransparencyDirect(int32_t transparency) { SetDrawColorTransparency(transparency); }

HRESULT CKpItemPic::put_DrawTransparency(int32_t transparency) {
    int32_t current = 255;
    GetDrawColorTransparency(&current);
    // An unchanged value ends here with S_FALSE, so it neither marks the item as changed nor sends
    // events.
    if (transparency == current) return S_FALSE;
    // The listener must be asked before the value changes, since its refusal has to leave the item
    // untouched. Frozen events skip both this question and the notification below, but not the
    // change itself.
    if (!m_freezeEvents && !RequestEdit(kp::DISPID_DrawTransparency)) return E_FAIL;
    SetDrawColorTransparency(std::clamp(transparency, 0, 255));
    m_requiresSave = true;
    if (!m_freezeEvents) NotifyChanged(kp::DISPID_DrawTransparency);
    FireItemChanged();
    Refresh();
    return S_OK;
}

// Switches the colour key on and leaves the pick mode on as well, so a further pick can follow.
// The keyed copy need not be cleared: paintedImage compares the colour it was made for.
HRESULT CKpItemPic::SetTransColor(uint32_t color) {
    m_colorTrans = color & 0xFFFFFF;
    m_needPaintTrans = true;
    m_pickColorMode = true;
    m_processMouse = VARIANT_TRUE;
    Refresh();
    return S_OK;
}

// Only the use of the key ends. m_colorTrans keeps its value and is still stored with the item.
HRESULT CKpItemPic::UnsetTransColor() {
    m_needPaintTrans = false;
    m_pickColorMode = false;
    m_processMouse = VARIANT_FALSE;
    Refresh();
    return S_OK;
}

HRESULT CKpItemPic::StartMouseTransColor(int32_t start) {
    m_pickColorMode = start != 0;
    m_processMouse = m_pickColorMode ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpItemPic::GetProcessMouse(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = m_pickColorMode ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The colour at the pen's point of the canvas: the picture's own pixel under
// that point (the canvas shows the picture there).
HRESULT CKpItemPic::Reserved1(LONG x, LONG y) {
    if (!m_pickColorMode) return S_FALSE;
    const QRectF box = boxRect();
    bool invertible = false;
    // The point arrives in canvas coordinates while the box is untransformed, so it is mapped back
    // through the item's matrix. A matrix without an inverse gives no usable point and the call
    // answers S_FALSE.
    const QPointF local = m_matrix.inverted(&invertible).map(QPointF(x, y));
    if (!invertible || !box.contains(local) || !hasPicture() || box.width() <= 0 || box.height() <= 0)
        return S_FALSE;
    const QImage image = pictureImage();
    if (image.isNull()) return S_FALSE;
    // Scales the position in the box to the picture's own pixels. In a box at x 100 and 200 wide
    // showing a picture 50 wide, x 150 gives 50 / 200 * 50 = 12.5, so pixel 12. The right edge at
    // 300 would give 50, which the clamp brings back to 49.
    const int px = std::clamp(int((local.x() - box.x()) / box.width() * image.width()), 0, image.width() - 1);
    const int py = std::clamp(int((local.y() - box.y()) / box.height() * image.height()), 0, image.height() - 1);
    const QRgb c = image.pixel(px, py);
    // QRgb keeps red in the high byte, the colour key in the low one, so the channels are packed
    // anew.
    SetTransColor(uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16);
    // SetTransColor has just switched the pick mode on again, so it must be switched off after
    // that call; one pick ends the mode.
    m_pickColorMode = false;
    m_processMouse = VARIANT_FALSE;
    Refresh();
    return S_OK;
}

// --- the picture ---------------------------------------------------------------------

HRESULT CKpItemPic::OpenFileName(const QString& file) {
    m_filePath = file;
    QFile probe(KpHelperPath::ToNativeSeparators(file));
    // The isFile test keeps folders out, and opening the file proves that it can be read. Whether
    // it holds a picture is known only after loadPicture.
    bool opened = !file.isEmpty() && QFileInfo(probe.fileName()).isFile() && probe.open(QIODevice::ReadOnly);
    probe.close();
    if (opened) {
        m_filePath = probe.fileName();
        m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
        loadPicture();
        if (hasPicture()) {
            m_showsDefault = false;
            return S_OK;
        }
    } else {
        qCWarning(lcStowery).noquote() << "the picture" << file << "cannot be opened; the default picture is shown";
    }
    // A file the teacher opens that is no picture is never named as the
    // item's file (it would travel with the document and to peers); a
    // stored item keeps the file it came with (openStoredFile).
    m_filePath = DefaultPicturePath();
    m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
    loadPicture();
    m_showsDefault = true;
    return E_FAIL;
}

// Reads the picture's header only: its pixels are decoded when first
// painted, exported or asked for, once for every item showing the file.
void CKpItemPic::resetPicture() {
    // Drops what was derived from the old picture. m_aspectRatio and m_showsDefault keep their
    // values, so the code that puts in the new picture has to set them.
    m_tooLarge = false;
    m_picture.reset();
    m_image = QImage();
    m_pictureSize = QSize();
    m_metafile.reset();
    m_prescaled = QImage();
    m_keyed = QImage();
    m_frames.clear();
    m_frameDelays.reset();
    // Marks the frames as not yet read; startAnimation reads them only while the count is
    // negative.
    m_frameCount = -1;
    m_currentFrame = 0;
    m_frameCountdown = 0;
    m_givenImage = false;
}

// Metafiles are converted at once into an image of the item's own, while other files are only
// opened in the shared cache. Both ways must end with m_pictureSize set, as the checks at the end
// judge success by it.
void CKpItemPic::loadPicture() {
    resetPicture();
    if (isMetafile(m_fileExtension)) {
        loadMetafile();
        m_pictureSize = m_image.size();
    } else {
        KpPictureCache& cache = KpPictureCache::Instance();
        m_picture = cache.Open(m_filePath);
        if (m_picture && (!m_picture->usable() || m_picture->failed())) {
            // A refused size or an earlier failure has had its log line.
            if (!m_picture->failed())
                qCWarning(lcStowery).noquote() << m_filePath << "is no picture the image readers know";
            m_picture.reset();
        } else if (m_picture && !m_picture->size().isValid()) {
            // A format whose header tells no size is decoded to learn it.
            const QImage image = cache.Image(m_picture);
            if (image.isNull()) m_picture.reset();
            else m_pictureSize = image.size();
        } else if (m_picture) {
            m_pictureSize = m_picture->size();
        } else {
            qCWarning(lcStowery).noquote() << m_filePath << "cannot be read as a picture";
        }
    }
    // All failures meet here: a metafile that did not convert leaves a null image, whose size is
    // empty, and a refused cache entry leaves the size unset. Both sources are cleared so that
    // nothing half loaded remains.
    if (m_pictureSize.isEmpty()) {
        m_picture.reset();
        m_image = QImage();
        return;
    }
    // Width divided by height, so 400 by 200 gives 2.0. A picture over the limit on either side
    // keeps the former ratio, which does not matter to CreateDrag: such a picture is dragged open
    // as a free rectangle.
    if (m_pictureSize.width() <= kLargePicture && m_pictureSize.height() <= kLargePicture)
        m_aspectRatio = float(m_pictureSize.width()) / float(m_pictureSize.height());
    else
        m_tooLarge = true;
}

// The item's own image comes first, then the cache. A decoding failure may show up only here, long
// after the file was opened, and then the default picture takes over. A null image without a
// failure is passed on as it is.
QImage CKpItemPic::pictureImage() {
    if (!m_image.isNull() || !m_picture) return m_image;
    const QImage image = KpPictureCache::Instance().Image(m_picture);
    if (!image.isNull() || !m_picture->failed()) return image;
    showDefaultInstead();
    // The default picture may be missing too, and then there is no entry left to ask.
    return m_picture ? KpPictureCache::Instance().Image(m_picture) : QImage();
}

// The file stays the item's (it is stored and travels as it is); the
// default picture is shown in its place.
void CKpItemPic::showDefaultInstead() {
    // Only what is shown changes. m_filePath, m_pictureSize, m_aspectRatio and m_tooLarge still
    // describe the item's own file.
    m_showsDefault = true;
    m_prescaled = QImage();
    m_keyed = QImage();
    m_picture = KpPictureCache::Instance().Open(DefaultPicturePath());
    // Dropping an entry that has failed leaves no picture, so the callers stop instead of falling
    // back again.
    if (m_picture && m_picture->failed()) m_picture.reset();
}

// OpenFileName has already put the default picture and its path in place when it fails. For a file
// that qualifies, the path and extension are then put back, so the item is saved again with its
// own file while the default picture stays on show.
void CKpItemPic::openStoredFile(const QString& file) {
    if (OpenFileName(file) == S_OK) return;
    const QFileInfo info(KpHelperPath::ToNativeSeparators(file));
    if (file.isEmpty() || !info.isFile()) return;
    // Only a picture (a header a reader knows, claiming too large a size)
    // stays; any other file is never named.
    const PictureRef probe = KpPictureCache::Instance().Open(info.filePath());
    if (!probe || probe->format().isEmpty()) return;
    m_filePath = info.filePath();
    m_fileExtension = KpHelperPath::GetExtension(m_filePath).toLower();
}

// The metafile becomes an SVG document played by the renderer; its picture
// at its own size (at most 2000 pixels on a side) gives the natural size,
// the aspect ratio and the thumbnails.
void CKpItemPic::loadMetafile() {
    m_image = QImage();
    QFile file(m_filePath);
    // The size is checked before readAll, so an oversized file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kp::kMaxMetafileBytes) {
        qCWarning(lcStowery).noquote() << m_filePath << "cannot be read as a metafile";
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<QByteArray> svg = m_fileExtension == u"wmf" ? kp::WmfToSvg(bytes) : kp::EmfToSvg(bytes);
    auto renderer = svg ? std::make_unique<QSvgRenderer>(*svg) : nullptr;
    // The renderer is null when the conversion gave nothing. An empty size is refused as well,
    // since no image could be made from it.
    if (!renderer || !renderer->isValid() || renderer->defaultSize().isEmpty()) {
        qCWarning(lcStowery).noquote() << m_filePath << "does not convert as a metafile";
        return;
    }
    QSize size = renderer->defaultSize();
    // A size of 4000 by 1000 becomes 2000 by 500. With a very flat one, such as 10000 by 1, the
    // short side shrinks to 0, and expandedTo below raises it to 1 so that the image is not null.
    if (size.width() > 2000 || size.height() > 2000) size.scale(2000, 2000, Qt::KeepAspectRatio);
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.end();
    m_image = picture;
    // Set last, after the image, so a renderer in m_metafile means that the whole conversion
    // succeeded.
    m_metafile = std::move(renderer);
}

HRESULT CKpItemPic::GetFileName(QString* file) {
    if (!file) return E_POINTER;
    *file = m_filePath.isEmpty() ? QString() : m_filePath;
    return S_OK;
}

// The pointer leads to the item's own member: the caller does not own it, and opening or putting
// another picture replaces what it points to. Once m_image is filled this way, shownImage scales
// it within the item instead of asking the cache, and paintIntoPdf no longer treats the picture as
// the file's own data.
HRESULT CKpItemPic::GetGdiplusImage(QImage** image) {
    if (!image) return E_POINTER;
    // The pixels asked for stay with the item while it shows this picture.
    if (m_image.isNull()) m_image = pictureImage();
    *image = m_image.isNull() ? nullptr : &m_image;
    return S_OK;
}

// Replaces the picture but not m_filePath, so GetFileName still names the earlier file.
HRESULT CKpItemPic::PutGdiplusImage(QImage* image) {
    if (!image || image->isNull()) return E_FAIL;
    const QImage given = *image;  // the image may be the item's own
    resetPicture();
    m_image = given;
    m_pictureSize = m_image.size();
    m_tooLarge = m_image.width() > kLargePicture || m_image.height() > kLargePicture;
    if (!m_tooLarge) m_aspectRatio = m_image.height() > 0 ? float(m_image.width()) / float(m_image.height()) : 1.0f;
    m_showsDefault = false;
    m_givenImage = true;
    return S_OK;
}

HRESULT CKpItemPic::GetFrameCount(LONG* count) {
    if (!count) return E_POINTER;
    // A metafile reports the fixed count 2 together with S_FALSE. For other pictures the count is
    // -1 until startAnimation has read the frames.
    if (isMetafile(m_fileExtension)) {
        *count = 2;
        return S_FALSE;
    }
    *count = m_frameCount;
    return S_OK;
}

// --- animation -----------------------------------------------------------------------

bool CKpItemPic::isAnimatable() const {
    return m_fileExtension == u"gif" || m_fileExtension == u"tif" || m_fileExtension == u"tiff";
}

// May be called repeatedly: a running timer is left alone, and the frames are read only once per
// picture. After a stop, the animation goes on from the frame where it stood.
void CKpItemPic::startAnimation() {
    if (m_animationTimer.isActive() || !isAnimatable() || !hasPicture()) return;
    if (m_givenImage) {
        // The given image is the one frame: the file's own frames never
        // play over it.
        m_frameCount = 1;
        return;
    }
    if (m_frameCount < 0) {
        QImageReader reader(m_filePath);
        // A GIF is read frame after frame until it ends; a TIFF has as many
        // pages as it declares (its reader reads the current page again
        // until told to go on). At most 4096; a stream that stops early
        // keeps the frames read so far.
        const bool gif = m_fileExtension == u"gif";
        const int declared = gif ? 0 : reader.imageCount();
        // A TIFF declaring 3 pages reads 3, one that declares none reads 1, and a GIF reads until
        // its end or 4096 frames.
        const int limit = declared > 0 ? std::min(declared, 4096) : (gif ? 4096 : 1);
        qsizetype bytes = 0;
        for (int i = 0; i < limit; ++i) {
            QImage frame = reader.read();
            if (frame.isNull()) break;
            // The frames stay decoded while the item lives: an animation
            // past the budget keeps the frames read so far.
            bytes += frame.sizeInBytes();
            if (bytes > kAnimationBudgetBytes) {
                qCWarning(lcStowery).noquote() << m_filePath << ": the animation stops after" << i << "frames (too large)";
                break;
            }
            m_frames.push_back(std::move(frame));
            if (!gif && i + 1 < limit && !reader.jumpToNextImage()) break;
        }
        // With no readable frame the still picture becomes the single one, so the count is at
        // least 1 and the file is not read again at the next start.
        if (m_frames.empty()) m_frames.push_back(pictureImage());
        m_frameCount = LONG(m_frames.size());
        // Only a GIF gets delays. A TIFF's pages are loaded, but AnimationTick does not advance
        // without delays, so its first page stays on show.
        if (m_fileExtension == u"gif") {
            QFile file(m_filePath);
            if (file.open(QIODevice::ReadOnly)) m_frameDelays = GifFrameDelays(file.readAll());
        }
        m_currentFrame = 0;
        m_frameCountdown = 0;
    }
    m_animationTimer.start();
}

// The current frame and the loaded frames stay, so a stopped animation goes on showing the frame
// it reached.
void CKpItemPic::stopAnimation() { m_animationTimer.stop(); }

void CKpItemPic::AnimationTick() {
    if (m_destroying || m_frameCount <= 1 || !m_frameDelays || m_frameDelays->empty()) return;
    // Counts down the ticks left for the current frame. With FrameTicks giving 4, three ticks
    // lower the count to 1 and the fourth moves on. The first frame starts at 0 and so gives way
    // at the first tick.
    if (m_frameCountdown > 1) {
        --m_frameCountdown;
        return;
    }
    m_currentFrame = (m_currentFrame + 1) % int(m_frameCount);
    // A frame beyond the list of delays gets 0, which FrameTicks turns into one tick. The lengths
    // can differ because the frames and the delays are read separately.
    const int delay = size_t(m_currentFrame) < m_frameDelays->size() ? (*m_frameDelays)[size_t(m_currentFrame)] : 0;
    m_frameCountdown = FrameTicks(delay);
    Refresh();
}

// Selecting the item starts the animation and any other state stops it.
HRESULT CKpItemPic::put_StateType(StateType state) {
    m_state = state;
    if (state == StateSelect) startAnimation();
    else stopAnimation();
    return S_OK;
}

// --- geometry ------------------------------------------------------------------------

HRESULT CKpItemPic::Initialization(float x, float y, float width, float height) {
    CKpComBoxItem::Initialization(x, y, width, height);
    startAnimation();
    return S_OK;
}

HRESULT CKpItemPic::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    const HRESULT hr = CKpComItemBase<CKpItemPic>::Scale(cx, cy, sx, sy, update);
    // The scaled copy was made for the old size, so its memory is given back here.
    m_prescaled = QImage();
    return hr;
}

// --- creation by the pen --------------------------------------------------------------

HRESULT CKpItemPic::CreateStart(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    beginCreate(x, y);
    return S_OK;
}

HRESULT CKpItemPic::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    // The old box is kept because the area it covered must be repainted too, or a shrinking drag
    // would leave traces.
    const QRectF before = boxRect();
    const QPointF start = m_dragStart;
    if (m_tooLarge) {
        // The rubber band: the item paints its outline while it is a draw item.
        m_dragEnd = QPoint(int(x), int(y));
        setBox(QRectF(start, QPointF(m_dragEnd)).normalized());
    } else {
        const double dx = std::fabs(double(x) - start.x()), dy = std::fabs(double(y) - start.y());
        double w, h;
        // Fits the largest box with the picture's ratio into the dragged area. At ratio 2, a drag
        // of 300 by 100 is limited by its height and gives 200 by 100; a drag of 100 by 100 is
        // limited by its width and gives 100 by 50.
        if (double(m_aspectRatio) * dy <= dx) {
            w = double(m_aspectRatio) * dy;
            h = dy;
        } else {
            w = dx;
            h = dx / double(m_aspectRatio);
        }
        // The corner where the drag began stays fixed, so dragging left or up lets the box grow in
        // that direction.
        const double left = x >= start.x() ? start.x() : start.x() - w;
        const double top = y >= start.y() ? start.y() : start.y() - h;
        setBox(QRectF(left, top, w, h));
    }
    paintCreating(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    return S_OK;
}

HRESULT CKpItemPic::CreateEnd(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    const QRectF before = boxRect();
    if (m_tooLarge) {
        // The rubber band's end: at least 160 by 80 from the smaller corner.
        const QPoint end{int(x), int(y)};
        // A drag from (200, 200) to (150, 190) starts at (150, 190) and is widened from 50 by 10
        // to 160 by 80.
        const int left = std::min(m_dragStart.x(), end.x()), top = std::min(m_dragStart.y(), end.y());
        const int w = std::max(std::abs(end.x() - m_dragStart.x()), 160);
        const int h = std::max(std::abs(end.y() - m_dragStart.y()), 80);
        setBox(QRectF(left, top, w, h));
    } else if (before.width() < 10 && before.height() < 10) {
        // A box under 10 in both directions counts as a click: the picture takes its natural size
        // with its top left corner at the pen. Any larger box stays as the last drag left it.
        const QSize natural = m_pictureSize.isEmpty() ? QSize(160, 80) : m_pictureSize;
        setBox(QRectF(QPointF(x, y), QSizeF(natural)));
    }
    // Must be cleared before the repaint, since PaintThumbnailImage draws a large picture only as
    // an outline while the item is being created.
    m_creating = false;
    startAnimation();
    repaintArea(before.united(boxRect()).adjusted(-2, -2, 2, 2));
    return S_OK;
}

// --- painting ------------------------------------------------------------------------

QImage CKpItemPic::paintedImage() {
    const QImage image = pictureImage();
    if (!m_needPaintTrans || image.isNull()) return image;
    // The keyed copy is reused until the colour or the source image changes; cacheKey differs for
    // different image contents, so a newly loaded picture is noticed.
    if (m_keyed.isNull() || m_keyedFor != m_colorTrans || m_keyedFrom != image.cacheKey()) {
        m_keyed = ApplyColorKey(image, m_colorTrans);
        m_keyedFor = m_colorTrans;
        m_keyedFrom = image.cacheKey();
    }
    return m_keyed;
}

// An invalid size, as in QSize(), asks for the picture at its own size. A plain file picture is
// scaled by the shared cache. One with a colour key, or an image held by the item, is scaled here
// and kept for the next call.
QImage CKpItemPic::shownImage(QSize size) {
    if (!m_needPaintTrans && m_image.isNull() && m_picture) {
        const QImage shared = KpPictureCache::Instance().Image(m_picture, size);
        if (!shared.isNull() || !m_picture->failed()) return shared;
        showDefaultInstead();
        if (m_picture) return KpPictureCache::Instance().Image(m_picture, size);
        return {};
    }
    const QImage base = paintedImage();
    if (base.isNull() || !size.isValid() || size == base.size()) return base;
    // Only one scaled copy is kept, so painting alternately at two sizes scales afresh each time.
    if (m_prescaled.isNull() || m_prescaledFor != size || m_prescaledFrom != base.cacheKey()) {
        m_prescaled = base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_prescaledFor = size;
        m_prescaledFrom = base.cacheKey();
    }
    return m_prescaled;
}

// Adds only the visibility test; a hidden item still paints when PaintThumbnailImage is called
// directly. The rectangle passed in is not used, as the item paints into its own box.
HRESULT CKpItemPic::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (!m_visible) return S_FALSE;
    return PaintThumbnailImage(painter, 0, 0, 0, 0);
}

HRESULT CKpItemPic::PaintThumbnailImage(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    const QRectF box = boxRect();
    if (box.isEmpty()) return S_OK;
    paintFrameMark(painter, box);
    painter->save();
    // Combined with the painter's present transform rather than replacing it, so the canvas zoom
    // or page scale stays in force.
    painter->setTransform(m_matrix, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_creating && m_tooLarge) {
        // The rubber band while a large picture is dragged open.
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
        painter->restore();
        return S_OK;
    }
    if (m_frameCount > 1 && size_t(m_currentFrame) < m_frames.size()) {
        painter->drawImage(box, m_frames[size_t(m_currentFrame)]);
        painter->restore();
        return S_OK;
    }
    if (!hasPicture()) {
        painter->restore();
        return S_OK;
    }
    int32_t transparency = 255;
    GetDrawColorTransparency(&transparency);
    // Multiplied into the present opacity, so an item within a half transparent painting is faded
    // by both.
    painter->setOpacity(painter->opacity() * std::clamp(transparency, 0, 255) / 255.0);
    // The size the picture takes on the device, rotation aside.
    const QTransform device = painter->deviceTransform();
    // The length of each transformed axis gives the scale whatever the rotation: turned by 90
    // degrees at scale 2, m11 is 0 and m12 is 2, and the result is still 2.
    const double scaleX = std::hypot(device.m11(), device.m12());
    const double scaleY = std::hypot(device.m21(), device.m22());
    const QSize onDevice(std::max(1, int(std::ceil(box.width() * scaleX)) + 4),
                         std::max(1, int(std::ceil(box.height() * scaleY)) + 4));
    // Drawn as vectors and before the PDF branch, so a metafile stays sharp at any size and in a
    // PDF too.
    if (m_metafile) {
        m_metafile->render(painter, box);
        painter->restore();
        return S_OK;
    }
    QPaintEngine* engine = painter->paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf) {
        paintIntoPdf(painter, box, QSizeF(box.width() * scaleX, box.height() * scaleY));
        painter->restore();
        return S_OK;
    }
    // The thumbnail test below takes off the margin of 4 added to onDevice. A picture of 1200 by
    // 600 in a box covering 100 device pixels is shown from a copy of 120 by 60.
    const QSize own = shownSize();
    QImage shown;
    if (m_tooLarge) {
        // A large picture is asked for at about the size it takes on the device, not at its full
        // size.
        shown = shownImage(onDevice);
    } else if (onDevice.width() - 4 < kThumbnailWidth && own.width() > kThumbnailWidth) {
        // A thumbnail 120 pixels wide, its height in proportion.
        shown = shownImage(QSize(kThumbnailWidth, std::max(1, own.height() * kThumbnailWidth / own.width())));
    } else {
        // The painter scales the full picture itself, so zooming needs no new copy for each size.
        shown = shownImage(QSize());
    }
    if (!shown.isNull()) painter->drawImage(box, shown);
    painter->restore();
    return S_OK;
}

// Into a PDF each picture goes once for all items and pages showing it at
// the same size (the writer keeps one image object per image): PNG, GIF,
// BMP, TIFF and the other lossless formats as lossless (Flate) data, a JPEG
// file's picture as JPEG: the writer encodes it again (at its quality 94);
// the export then puts the JPEG and PNG files' own data in their places.
// A picture shown at less than half its own pixels at 300 dpi is embedded
// at 300 dpi; never above its own size.
void CKpItemPic::paintIntoPdf(QPainter* painter, const QRectF& box, const QSizeF& onPage) {
    const int dpi = std::max(1, painter->device() ? painter->device()->logicalDpiX() : 72);
    const double perUnit = double(kPdfPictureDpi) / dpi;
    // Whole pixels, rounding errors of the page's arithmetic aside.
    const QSize atPageResolution(std::max(1, int(std::ceil(onPage.width() * perUnit - 1e-3))),
                                 std::max(1, int(std::ceil(onPage.height() * perUnit - 1e-3))));
    const QSize own = shownSize();
    // Both sides must pass. For 600 by 600 on the page, a picture of 1300 by 1300 is reduced
    // because 1200 is below 1300, while one of 1200 by 1200 keeps its own size.
    const bool downscale = atPageResolution.width() * 2 < own.width() &&
                           atPageResolution.height() * 2 < own.height();
    // The lists of pictures and markers travel as properties of the paint device, so a device that
    // is no QObject takes the ordinary way of drawing.
    QObject* writer = dynamic_cast<QObject*>(painter->device());
    // A file's picture at its own size: the export puts the file's own data
    // in the PDF where it can (JPEG and PNG files).
    const bool ownFile = m_picture && m_image.isNull() && !m_needPaintTrans && !downscale && writer;
    QStringList pictures = ownFile ? writer->property(kp::kPdfPictureFilesProperty).toStringList() : QStringList();
    // The position in the writer's list identifies the file for all items showing it, and the
    // marker of the same index belongs to it. Entries are therefore only appended.
    qsizetype index = ownFile ? pictures.indexOf(m_picture->path()) : -1;
    if (ownFile && index < 0) {
        index = pictures.size();
        pictures.append(m_picture->path());
        // The property returned a copy of the list, so the longer list must be written back for
        // the next item to find the entry.
        writer->setProperty(kp::kPdfPictureFilesProperty, pictures);
    }
    const QVariant markers = ownFile ? writer->property(kp::kPdfPictureMarkersProperty) : QVariant();
    if (markers.isValid() && KpPictureCache::Instance().PdfHoldsFile(m_picture)) {
        // The file goes in as it is: its marker stands for it (one image of
        // the writer for all items showing the file), and nothing is decoded.
        QVariantList made = markers.toList();
        while (made.size() <= index) made.append(QVariant(kp::pdfpicture::Marker(int(made.size()))));
        // Stored back so that a later item with the same file draws the very same marker image.
        // Markers for lower indexes are made along the way, as the list has to reach this one.
        writer->setProperty(kp::kPdfPictureMarkersProperty, made);
        painter->setRenderHint(QPainter::LosslessImageRendering, true);
        painter->drawImage(box, made[index].value<QImage>());
        return;
    }
    // Only an unaltered JPEG file goes in as JPEG. A colour key needs transparency, which JPEG
    // cannot hold.
    const bool jpeg = m_picture && m_image.isNull() && m_picture->isJpeg() && !m_needPaintTrans;
    painter->setRenderHint(QPainter::LosslessImageRendering, !jpeg);
    const QImage shown = shownImage(downscale ? atPageResolution : QSize());
    if (!shown.isNull()) painter->drawImage(box, shown);
}

// --- bounds and frame mark -------------------------------------------------------

HRESULT CKpItemPic::SetBounds(float x, float y, float width, float height) {
    moveBox(QRectF(x, y, width, height));
    return S_OK;
}

// --- names and browsing ----------------------------------------------------------------

HRESULT CKpItemPic::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = StoweryString(13028);
    *name = m_name;
    return S_OK;
}

HRESULT CKpItemPic::GetPropertyDisplayName(DISPID dispid, QString* name) {
    if (!name) return E_POINTER;
    if (dispid != kp::DISPID_DrawTransparencyBrowse) return E_FAIL;
    *name = StoweryString(101);
    return S_OK;
}

HRESULT CKpItemPic::GetPropertyRange(DISPID dispid, double* low, double* high, float* step) {
    if (!low && !high && !step) return E_POINTER;
    // Only the id used for browsing has a range. It starts at 1, although put_DrawTransparency
    // also accepts 0.
    if (dispid != kp::DISPID_DrawTransparencyBrowse) return E_FAIL;
    if (low) *low = 1;
    if (high) *high = 255;
    if (step) *step = 1;
    return S_OK;
}

// --- files ---------------------------------------------------------------------------

HRESULT CKpItemPic::AttachFile(int32_t index, QString* path) {
    // Index 0 is the one attached file. Other indexes leave the path as it was and still answer
    // S_OK.
    if (index == 0) *path = m_filePath;
    return S_OK;
}

HRESULT CKpItemPic::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    // Joined without a separator, so the folder has to end with one. The name is written by
    // ItemToXmlElement when network information is saved.
    if (index == 0) m_networkFileName = folder + fileName;
    return S_OK;
}

// --- storage -------------------------------------------------------------------------

HRESULT CKpItemPic::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                     SaveFileOption option) {
    const HRESULT hr = SaveItemAttributes(document, element, option);
    using namespace KpHelperXml;
    if (int32_t(option) & saveBaseInformation) {
        SetAttrStringList(element, "MultiMediaFile", QStringList{m_filePath});
        // A key of 0 is expressed by a missing attribute, so one left in a reused element is
        // removed.
        if (m_colorTrans != 0) element.setAttribute("ColorTrans", std::to_string(m_colorTrans).c_str());
        else element.removeAttribute("ColorTrans");
        SetAttrInt(element, "NeedPaintTrans", m_needPaintTrans ? 1 : 0, 0);
    }
    // Written to the same attribute after the local path, so with both options set the network
    // name is the one stored.
    if (int32_t(option) & saveNetworkInformation)
        SetAttrStringList(element, "MultiMediaFile", QStringList{m_networkFileName});
    return hr;
}

HRESULT CKpItemPic::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                       LoadFileOption option) {
    const HRESULT hr = loadBoxAttributes(document, element, option);
    using namespace KpHelperXml;
    std::optional<QString> file;
    bool refused = false;
    if (int32_t(option) & loadBaseInformation) {
        if (const std::optional<QString> text = element.attribute(QStringLiteral("ColorTrans"))) {
            bool ok = false;
            const uint32_t value = text->trimmed().toUInt(&ok);
            if (ok) {
                // Bits above the three colour channels are dropped, as in SetTransColor.
                m_colorTrans = value & 0xFFFFFF;
            } else {
                qCWarning(lcStowery).noquote() << "the picture's colour key" << *text << "is no number; none is used";
                m_colorTrans = 0;
            }
        }
        int32_t need = 0;
        GetAttrInt(element, "NeedPaintTrans", need, 0);
        m_needPaintTrans = need != 0;
        QStringList list;
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        if (!list.isEmpty()) file = list.front();
    }
    // Read after the base information, so a network name takes the place of a local path from the
    // same element.
    if (int32_t(option) & loadNetworkInformation) {
        QStringList list;
        GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
        if (!list.isEmpty()) {
            if (const std::optional<QString> name = PeerFileName(list.front())) {
                file = peerFolder() + *name;
            } else {
                qCWarning(lcStowery).noquote() << "the peer's picture name" << list.front() << "is refused";
                // A refused name also drops the path read above, which leads to the default
                // picture at the end.
                refused = true;
                file.reset();
            }
        }
    }
    if (file) {
        if (std::optional<QString> resolved = ResolveTempRelativePath(*file, m_dataFolder)) file = resolved;
        else refused = true, file.reset();
    }
    if (file) {
        // A file already on show is not opened again. Clone relies on this: it hands over the path
        // and the picture before loading the XML.
        if (!hasPicture() || m_filePath != *file) openStoredFile(*file);
    } else if (refused || !hasPicture()) {
        // An empty name cannot be opened, so this puts in the default picture. An element that
        // simply names no file leaves an existing picture alone.
        OpenFileName(QString());
    }
    return hr;
}

// --- copies --------------------------------------------------------------------------

HRESULT CKpItemPic::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
    if (!item) return E_OUTOFMEMORY;
    prepareCopy(*item);
    QString xml;
    static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    // The picture itself is shared, not read again.
    item->m_filePath = m_filePath;
    item->m_fileExtension = m_fileExtension;
    item->m_picture = m_picture;
    // A metafile's image is not handed over, because loadMetafile makes both the image and the
    // renderer for the copy; the renderer has a single owner and cannot be shared.
    item->m_image = m_metafile ? QImage() : m_image;
    item->m_pictureSize = m_pictureSize;
    item->m_aspectRatio = m_aspectRatio;
    item->m_tooLarge = m_tooLarge;
    item->m_showsDefault = m_showsDefault;
    if (m_metafile) item->loadMetafile();
    // Comes after the picture fields, so that loading finds the picture in place. The colour key
    // and the stored box come from this XML.
    static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
    item->m_creating = false;
    // Moves the copy only after loading, which would otherwise overwrite the shifted position.
    static_cast<IKpTransform*>(item.get())->Translate(xOffset, yOffset, 0);
    *copy = static_cast<IKpPrimitiveItem*>(item.detach());
    return S_OK;
}

// Makes a copy in place and flips that, so the original does not move. Left and Right flip
// horizontally, any other direction vertically, about the reference point.
HRESULT CKpItemPic::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    const HRESULT hr = Clone(0, 0, copy);
    if (FAILED(hr) || !*copy) return hr;
    const VARIANT_BOOL horizontal = direction == Left || direction == Right ? VARIANT_TRUE : VARIANT_FALSE;
    kp::query<IKpTransform>(*copy)->Flip(horizontal, VARIANT_FALSE, xRef, yRef, 0);
    return S_OK;
}
