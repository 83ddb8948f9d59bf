// CKpItemFlash ("KpItemFlash", item type "KpMediaFlash"): a Flash movie on a
// slide. No movie runs here: the item reads the movie's header (stage size,
// frame rate, frame count) and, while selected, shows a stand-in in its host
// widget on the canvas: the movie's stored still picture, else a panel with
// the movie's name and stage size. Unselected, the canvas paints the still
// picture like a picture item's. A picture stored with the lesson is never
// replaced by the stand-in. Stored with "MultiMediaFile" (the movie and a
// ".jpg" still picture written into the item temp folder at every save).
#pragma once

#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComBoxItem.h"
#include "resources/media/KpMediaHost.h"
#include "resources/media/KpSwfHeader.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

// {5C3E1A62-8D4F-4B7A-9E21-6F0B3C8D7A14}
constexpr CLSID CLSID_KpItemFlash = kp::guid("5C3E1A62-8D4F-4B7A-9E21-6F0B3C8D7A14");

namespace kp {
// The movie operations by name: those the video item shares keep its numbers.
constexpr DISPID DISPID_FlashOpenFileName = 50;
constexpr DISPID DISPID_FlashGetFileName = 51;
constexpr DISPID DISPID_FlashPlay = 60;
constexpr DISPID DISPID_FlashStop = 62;
constexpr DISPID DISPID_FlashForward = 63;
constexpr DISPID DISPID_FlashBack = 64;
} // namespace kp

namespace kp::stowery {

// The size a Flash item takes when it is placed with a click.
constexpr int kFlashClickWidth = 350;
constexpr int kFlashClickHeight = 280;

// Paints what a Flash item shows in place of its movie into the rectangle:
// the still picture when there is one, else a panel with the movie's file
// name and its stage size (or a note that the movie cannot be read).
void PaintFlashStandIn(QPainter* painter, const QRectF& rect, const QImage& still, const QString& movieName,
                       const std::optional<SwfHeader>& header);

// The stand-in widget inside the Flash item's host widget.
class CKpFlashStandIn : public QWidget {
public:
    CKpFlashStandIn(QWidget* parent, std::function<void(QPainter*, const QRectF&)> paint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(QPainter*, const QRectF&)> m_paint;
};

} // namespace kp::stowery

class CKpItemFlash : public CKpComBoxItem<CKpItemFlash, IKpItemFlash, IKpRenderPropertyImpl<CKpItemFlash, false>,
                                          IKpAttachFileInfoImpl<CKpItemFlash>, IKpHideShortCut> {
public:
    CKpItemFlash();
    ~CKpItemFlash() override;
    // The item's properties and the movie operations by name (script and
    // frame commands reach them through IDispatch).
    static const kp::DispatchTable<CKpItemFlash>& dispatchTable();

    // IKpItemFlash
    HRESULT OpenFileName(const QString& file) override;
    HRESULT GetFileName(QString* file) override;
    HRESULT GetGdiplusImage(QImage** image) override;
    HRESULT Play() override;
    HRESULT Forward() override;
    HRESULT Back() override;
    HRESULT Stop() override;

    // IKpPrimitiveItem
    HRESULT get_Name(QString* name) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT put_CanvasWnd(LONG canvasWnd) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT PaintThumbnailImage(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;

    // IKpItemProperties
    HRESULT put_Visible(VARIANT_BOOL visible) override;

    // IKpCreator
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    // IKpTransform
    HRESULT BeginTransform(TransformType kind, LONG reserved) override;
    HRESULT EndTransform(TransformType kind, LONG reserved) override;
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;

    // IKpHideShortCut
    HRESULT SetBounds(float x, float y, float width, float height) override;
    HRESULT SetMouseTarget(LONG window) override;

    // CKpComItemBase
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // The attached files: the movie and, once saved, its still picture.
    int32_t AttachFileCount() const { return m_snapshotPath.isEmpty() ? 1 : 2; }
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

    // --- for the media tool and tests --------------------------------------------------
    const QString& SnapshotPath() const { return m_snapshotPath; }
    const QString& SnapshotNetworkName() const { return m_snapshotNetworkName; }
    const QString& SourceFileName() const { return m_sourceFileName; }
    const QImage& SnapshotImage() const { return m_snapshot; }
    bool HasStoredSnapshot() const { return m_storedSnapshot; }
    bool MediaReady() const { return m_mediaReady; }
    const std::optional<kp::stowery::SwfHeader>& Header() const { return m_header; }
    QWidget* HostWidget() const { return m_host.widget(); }
    // Whether the movie's header was read ("the control is ready").
    bool HasMovie() const { return m_header.has_value(); }
    // Shows the movie in a host widget on the canvas (the item's box when no
    // rectangle is given); false without a canvas widget or a readable header.
    bool CreateFlashHost(std::optional<QRect> rect = std::nullopt);
    void DestroyFlashHost();
    // The movie shown when the given one cannot be opened.
    static QString DefaultMoviePath();

private:
    QRect hostRect() const;
    void fitHost();
    void captureHost();
    void paintStill(QPainter* painter);
    bool loadSnapshot(const QString& path);

    QString m_snapshotNetworkName;
    QString m_sourceFileName;
    QString m_snapshotPath;
    QImage m_snapshot;
    bool m_storedSnapshot = false;  // the picture came from a stored file
    bool m_mediaReady = true;
    bool m_firstStopPending = true;
    std::optional<kp::stowery::SwfHeader> m_header;

    kp::stowery::CKpWindow m_host;
    QPointer<kp::stowery::CKpFlashStandIn> m_standIn;
};
