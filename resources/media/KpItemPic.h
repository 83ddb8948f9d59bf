// CKpItemPic ("KpImagePic"): one picture file on a slide. Any raster format
// Qt reads (PNG, JPEG, BMP, GIF, TIFF, ...), animated GIFs and multi-page
// TIFFs, and pictures kept in the server's resource containers (extension
// "image"). It paints the picture stretched into its bounds with its
// transparency (painter opacity) and an optional colour key that makes one
// colour range see-through; a pen press can pick that colour from the
// canvas. The picture tool creates it by a click (natural size) or a drag
// (aspect ratio kept); the document stores it with the shared item
// attributes and "MultiMediaFile", "ColorTrans", "NeedPaintTrans".
#pragma once

#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpItemPic.h"
#include "interfaces/IKpItemPlayer.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComBoxItem.h"
#include "resources/media/KpPictureCache.h"

#include <QImage>
#include <QSvgRenderer>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// {830D7747-4A3E-4CE2-AF49-E31252CDF157}
constexpr CLSID CLSID_KpItemPic = kp::guid("830D7747-4A3E-4CE2-AF49-E31252CDF157");

namespace kp::stowery {

// Pictures above this width or height are painted from a down-scaled copy.
constexpr int kLargePicture = 5000;
// Items narrower than this on the canvas paint a thumbnail of a larger picture.
constexpr int kThumbnailWidth = 120;
// The page resolution pictures are embedded at in a PDF, when shown smaller.
constexpr int kPdfPictureDpi = 300;
// The animation's tick.
constexpr int kAnimationTickMs = 100;
// The decoded frames of one animation take at most this much memory.
constexpr qsizetype kAnimationBudgetBytes = qsizetype(256) * 1024 * 1024;

// The colour-key range of a colour reference (red in the low byte): each
// channel from 0.7 to 1.3 times its value, capped at 255, cut to whole numbers.
struct ColorKeyRange {
    uint8_t low[3];
    uint8_t high[3];
};
ColorKeyRange ColorKeyOf(uint32_t colorRef);
// The picture with every pixel inside the range made transparent, in one pass.
QImage ApplyColorKey(const QImage& image, uint32_t colorRef);
// Ticks of the 100 ms animation timer a frame stays for, from its delay in
// hundredths of a second (a negative delay counts as 100 ms; 0 or 1: the next tick).
int FrameTicks(int hundredths);
// The frame delays of a GIF file's bytes (one per image, hundredths of a
// second), from its graphic control blocks; nothing when it has none.
std::optional<std::vector<int>> GifFrameDelays(const QByteArray& bytes);

} // namespace kp::stowery

class CKpItemPic : public CKpComBoxItem<CKpItemPic, IKpItemPic, IKpRenderPropertyImpl<CKpItemPic, false>,
                                        IKpAttachFileInfoImpl<CKpItemPic>, IKpItemPlayer, IKpHideShortCut> {

public:
    CKpItemPic();
    ~CKpItemPic() override;

    static const kp::DispatchTable<CKpItemPic>& dispatchTable();

    // IKpItemPic
    HRESULT get_DrawTransparency(int32_t* transparency) override;
    HRESULT put_DrawTransparency(int32_t transparency) override;
    HRESULT OpenFileName(const QString& file) override;
    HRESULT GetFileName(QString* file) override;
    HRESULT GetGdiplusImage(QImage** image) override;
    HRESULT PutGdiplusImage(QImage* image) override;
    HRESULT GetFrameCount(LONG* count) override;
    HRESULT SetTransColor(uint32_t color) override;
    HRESULT UnsetTransColor() override;
    HRESULT StartMouseTransColor(int32_t start) override;

    // IKpPrimitiveItem
    HRESULT get_Name(QString* name) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT Initialization(float x, float y, float width, float height) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;

    // IKpCreator: the press, the drag and the release of the picture tool.
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    // IKpTransform: scaling drops the down-scaled copy.
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;

    // IKpPrimitiveItemProcessMouse: picking the colour key with the pen.
    HRESULT GetProcessMouse(VARIANT_BOOL* value) override;
    HRESULT Reserved1(LONG x, LONG y) override;

    // Property browsing of the transparency.
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override;
    HRESULT GetPropertyRange(DISPID dispid, double* low, double* high, float* step) override;

    // IKpItemPlayer
    HRESULT PlayBack(IKpCommandsPlayer*) override { return S_OK; }

    // IKpHideShortCut
    HRESULT SetBounds(float x, float y, float width, float height) override;
    HRESULT SetMouseTarget(LONG) override { return E_FAIL; }

    // CKpComItemBase
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // The attached file: the picture file.
    int32_t AttachFileCount() const { return 1; }
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

    // --- for the picture tool and tests ------------------------------------------------
    float AspectRatio() const { return m_aspectRatio; }
    bool TooLarge() const { return m_tooLarge; }
    bool ShowsDefaultPicture() const { return m_showsDefault; }
    // The natural pixel size of the picture (from its header until decoded).
    QSize PictureSize() const { return m_pictureSize; }
    // The shared picture of the item's file (none for a metafile or a given image).
    const kp::stowery::PictureRef& SharedPicture() const { return m_picture; }
    int CurrentFrame() const { return m_currentFrame; }
    bool Animating() const { return m_animationTimer.isActive(); }
    // One animation tick, as the timer runs it.
    void AnimationTick();
    // The transparency without notifications (the tool's opaque start).
    void SetTransparencyDirect(int32_t transparency);
    // The default picture's path ("MediaFiles/defPic.jpg" in the program folder).
    static QString DefaultPicturePath();

private:
    void loadPicture();
    // Forgets the picture shown and everything made from it (scaled and
    // colour-keyed copies, animation frames and their delays).
    void resetPicture();
    void loadMetafile();
    void startAnimation();
    void stopAnimation();
    bool isAnimatable() const;
    bool hasPicture() const { return !m_image.isNull() || m_picture; }
    // The pixel size of what is shown (the default picture's when it stands in).
    QSize shownSize() const { return m_image.isNull() && m_picture ? m_picture->size() : m_image.size(); }
    // The picture's pixels at its own size: the item's own image, else the
    // shared picture's (decoded now when not held). A picture that does not
    // decode gives the default picture's from then on.
    QImage pictureImage();
    QImage paintedImage();  // the image with the colour key applied when on
    // The image to draw at `size` (invalid: its own size), the colour key
    // applied when on: a shared scaled copy, or one of the item's own.
    QImage shownImage(QSize size);
    void showDefaultInstead();
    void paintIntoPdf(QPainter* painter, const QRectF& box, const QSizeF& onPage);
    // Opens a stored item's file: a picture whose header claims too large a
    // size stays the item's file (it is kept in the lesson as it is) and the
    // default picture is shown; a file that is no picture is not named.
    void openStoredFile(const QString& file);

    // Picture part.
    kp::stowery::PictureRef m_picture;  // the file's shared picture
    QImage m_image;                     // the item's own image, or the pixels it was asked for
    QSize m_pictureSize;
    float m_aspectRatio = 1.0f;
    bool m_tooLarge = false;
    std::unique_ptr<QSvgRenderer> m_metafile;  // a WMF or EMF picture, played as vectors
    QImage m_prescaled;  // a scaled copy of the item's own or colour-keyed image
    QSize m_prescaledFor;
    qint64 m_prescaledFrom = 0;
    QImage m_keyed;
    uint32_t m_keyedFor = 0;
    qint64 m_keyedFrom = 0;
    bool m_pickColorMode = false;
    uint32_t m_colorTrans = 0;
    bool m_needPaintTrans = false;
    LONG m_frameCount = -1;
    int m_currentFrame = 0;
    std::vector<QImage> m_frames;
    std::optional<std::vector<int>> m_frameDelays;  // hundredths of a second
    bool m_destroying = false;
    int m_frameCountdown = 0;
    bool m_showsDefault = false;
    bool m_givenImage = false;  // PutGdiplusImage's image is shown in place of the file
    QTimer m_animationTimer;
};
