// The kept item: an item of a lesson whose type no item builder of this
// program serves (a plug-in not installed, another edition, a damaged
// module). Its element is kept as it was read, with its attributes in order,
// its children and its NetID, and written back as it stands, so that saving
// the lesson never loses the item. On the slide it is a framed placeholder
// at its stored bounds with its type name; it can be moved, scaled, turned,
// flipped and deleted as any item (the item commands undo that), and a
// change of its placement is written into the kept attributes.
#pragma once

#include "interfaces/KpComItemControl.h"

#include <QString>
#include <QStringList>

// The kept item's own dual interface: the shared item properties only.
struct IKpKeptItem : IKpItemProperties {};
KP_DECLARE_IID(IKpKeptItem, "B602A621-9EF0-4BF2-91FD-283401902533")

class CKpKeptItem : public CKpComItemControl<CKpKeptItem, IKpKeptItem, IKpAttachFileInfoImpl<CKpKeptItem>> {
public:
    // The placeholder's size when the element has no "Bound".
    static constexpr float kDefaultWidth = 160.0f;
    static constexpr float kDefaultHeight = 48.0f;

    CKpKeptItem() = default;

    // A kept item of that type, for an element of that name to be read into
    // it (CKpPresentation::CreateItemToKeep binds it to the canvas).
    static HRESULT Create(const QString& typeName, IKpPrimitiveItem** item);

    // The kept element (null before a read).
    kp::xml::Element keptElement() const { return m_kept.documentElement(); }
    // Whether the placement or the flags read from the element have changed.
    bool changedSinceRead() const;

    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    // A copy would be a second item of a type nobody reads: refused.
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;

    // IKpAttachFileInfo: the files the kept element names in its attachment
    // attributes ("MultiMediaFile", "DrawTexture", "FillTexture", each a list
    // with "|" between names), anywhere in the element.
    int32_t AttachFileCount();
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

private:
    // The placement and flags as read, to tell a changed item.
    struct Placement {
        QTransform matrix;
        float factor = 1.0f, angle = 0.0f, xScale = 0.0f, yScale = 0.0f;
        VARIANT_BOOL visible = VARIANT_TRUE, lockIn = VARIANT_FALSE, infiniteClone = VARIANT_FALSE;
        VARIANT_BOOL horizontalFlip = VARIANT_FALSE, verticalFlip = VARIANT_FALSE;
        bool operator==(const Placement&) const = default;
    };
    Placement current() const;
    // The placeholder's rectangle in item coordinates.
    QRectF ownRect() const;
    // The matrix the placeholder is shown and picked with.
    QTransform shownMatrix() const;
    void rebuildOutline();
    // Calls f(element, attribute name, index in the "|" list, name) for every attached file name.
    template <class F>
    void eachAttachment(F&& f) const;

    kp::xml::Document m_kept;
    Placement m_read;
};
