// The box item: an item shown in an upright rectangle of the page (a
// picture, a movie, a video or a sound file, or a text box). Its bound
// points are the box's four corners and its matrix moves, scales and turns
// the box. The box item keeps what every such item has:
//
// - the box (the bounding rectangle of the bound points, untransformed), its
//   outline path, the bound rectangle on the page and the hit test on it;
// - initialisation to a rectangle and moving the box with a repaint of what
//   it covered before and after;
// - the frame mark (the red rectangle SetFrame turns on);
// - the press of the creating tool and the creating painter's repaints;
// - the item's file, its extension, its name for the peers and the data
//   folder it is kept in (empty for an item without a file); the attributes every item stores and reading them
//   back into the box;
// - what a copy takes over before it reads the stored attributes.
//
//   class CKpProbeBox : public CKpComBoxItem<CKpProbeBox, IKpProbeBox, ...> {
//       ...   // only what differs: the file's content, painting, storage of own attributes
//   };
#pragma once

#include "interfaces/KpComItemControl.h"
#include "helpers/KpHelperSystem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <memory>

template <class T, class I, class... Own>
class CKpComBoxItem : public CKpComItemControl<T, I, Own...> {
public:
    // --- CKpComItemBase ------------------------------------------------------------------
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        *result = this->m_boundPoints.isEmpty()
                      ? QRectF()
                      : this->m_matrix.map(QPolygonF(QList<QPointF>(this->m_boundPoints))).boundingRect();
        return S_OK;
    }

    // --- IKpPickOperation: the bound rectangle on the page -----------------------------
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        QRectF box;
        GetBoundRect(&box);
        *result = box.contains(QPointF(x, y)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // --- IKpPrimitiveItem: placed at a rectangle, done creating ---------------------------
    HRESULT Initialization(float x, float y, float width, float height) override {
        m_creating = false;
        setBox(QRectF(x, y, width, height));
        this->Refresh();
        return S_OK;
    }

    // --- the frame mark: IKpHideShortCut's SetFrame, for the items that have it -----------
    HRESULT SetFrame(VARIANT_BOOL shown) {
        const VARIANT_BOOL value = shown ? VARIANT_TRUE : VARIANT_FALSE;
        if (value == m_frameShown) return S_FALSE;
        m_frameShown = value;
        this->Refresh();
        return S_OK;
    }

    // --- for the tools and tests ---------------------------------------------------------
    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
    const QString& DataFolder() const { return m_dataFolder; }
    const QString& FilePath() const { return m_filePath; }
    const QString& FileExtension() const { return m_fileExtension; }
    const QString& NetworkFileName() const { return m_networkFileName; }
    bool Creating() const { return m_creating; }
    bool FrameShown() const { return m_frameShown != VARIANT_FALSE; }

protected:
    [[gnu::always_inline]] CKpComBoxItem() = default;

    // The box: the bounding rectangle of the bound points, untransformed.
    QRectF boxRect() const {
        if (this->m_boundPoints.isEmpty()) return {};
        return QPolygonF(QList<QPointF>(this->m_boundPoints)).boundingRect();
    }
    // The bound points become the corners of the box; the outline follows.
    void setBox(const QRectF& box) {
        this->IKpPrimitiveItemImpl<T>::Initialization(float(box.x()), float(box.y()), float(box.width()),
                                                      float(box.height()));
        rebuildOutline();
    }
    // The outline path is the box (none without bound points).
    void rebuildOutline() {
        if (this->m_boundPoints.isEmpty()) {
            this->m_outlinePath.reset();
            return;
        }
        auto path = std::make_unique<QPainterPath>();
        path->addRect(boxRect());
        this->m_outlinePath = std::move(path);
    }
    // Has the creating painter repaint an area of the canvas.
    void repaintArea(const QRectF& area) {
        if (!this->m_defaultCreatingPainter) return;
        this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()),
                                                     float(area.width()), float(area.height()));
    }
    // Has the creating painter paint the item into an area while it is drawn open.
    void paintCreating(const QRectF& area) {
        if (!this->m_defaultCreatingPainter) return;
        this->m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(static_cast<T*>(this)),
                                                    this->m_canvasWnd, float(area.x()), float(area.y()),
                                                    float(area.width()), float(area.height()));
    }
    // Moves the box to a rectangle of item coordinates; what it covered
    // before and covers after is repainted.
    void moveBox(const QRectF& box) {
        QRectF before;
        GetBoundRect(&before);
        setBox(box);
        QRectF after;
        GetBoundRect(&after);
        repaintArea(before.united(after));
    }
    // Moves the box to a rectangle of the page (through the inverse matrix).
    void moveBoxOnPage(const QRectF& rect) {
        bool invertible = false;
        const QTransform inverse = this->m_matrix.inverted(&invertible);
        moveBox(invertible ? inverse.mapRect(rect) : rect);
    }
    // The creating tool's press: the box starts as a point there.
    void beginCreate(float x, float y) {
        this->m_createTime = KpHelperSystem::GetTimeNanoseconds();
        m_dragStart = m_dragEnd = QPoint(int(x), int(y));
        setBox(QRectF(m_dragStart, QSizeF(0, 0)));
    }
    // The red frame mark around a box, when it is on; in the item's own
    // coordinates when asked, else in the painter's.
    void paintFrameMark(QPainter* painter, const QRectF& box, bool inItemTransform = false) const {
        if (!m_frameShown) return;
        painter->save();
        if (inItemTransform) painter->setTransform(this->m_matrix, true);
        painter->setPen(QPen(QColor(255, 0, 0), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(-1, -1, 1, 1));
        painter->restore();
    }
    // The attributes every item stores, read back into the box: a stored item
    // with bound points is done creating.
    HRESULT loadBoxAttributes(const kp::xml::Document& document, const kp::xml::Element& element,
                              LoadFileOption option) {
        const HRESULT hr = this->LoadItemAttributes(document, element, option);
        rebuildOutline();
        if (!this->m_boundPoints.isEmpty()) m_creating = false;
        return hr;
    }
    // The data folder as the folder of the peers' files (with its separator).
    QString peerFolder() const {
        QString folder = m_dataFolder;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        return folder;
    }
    // What a copy takes over from its original before it reads the stored
    // attributes: the folders, the peers' name, the canvas and its painter.
    void prepareCopy(T& copy) const {
        copy.m_dataFolder = m_dataFolder;
        copy.m_networkFileName = m_networkFileName;
        if (this->m_canvasWnd) copy.m_canvasWnd = this->m_canvasWnd;
        if (this->m_defaultCreatingPainter) copy.m_defaultCreatingPainter = this->m_defaultCreatingPainter;
    }
    // A copy read from this item's stored attributes, moved by the offset.
    HRESULT copyThroughStorage(kp::ComPtr<T> copy, float xOffset, float yOffset, IKpPrimitiveItem** out) {
        T* self = static_cast<T*>(this);
        kp::xml::Document document = kp::xml::Document::fromXml(QStringLiteral("<%1/>").arg(this->m_typeName));
        const kp::xml::Element element = document.documentElement();
        self->ItemToXmlElement(document, element, SaveFileOption(saveBaseInformation | savePasteInformation));
        copy->ItemFromXmlElement(document, element, loadBaseInformation);
        static_cast<IKpTransform*>(copy.get())->Translate(xOffset, yOffset, 0);
        *out = static_cast<IKpPrimitiveItem*>(copy.detach());
        return S_OK;
    }

    // The item's file and where it is kept.
    QString m_filePath;
    QString m_fileExtension;
    QString m_networkFileName;  // the file's name for the peers
    QString m_dataFolder;
    bool m_creating = true;  // the creating tool is drawing the item open
    VARIANT_BOOL m_frameShown = VARIANT_FALSE;
    QPoint m_dragStart, m_dragEnd;
};
