// CKpItemsTemplates ("KpItemsTemplates"): the slide item that stands for one
// item template. As writer it writes a range of items into a kit file with
// every file they use and a thumbnail; as container it reads a kit, makes
// the template's items members of the active slide and keeps them as its
// children, moving and scaling them as one. It never paints itself (its
// children do) and is never stored in a lesson: the children are.
#pragma once

#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "canvas/lesson/KpTemplateItemOperations.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "interfaces/KpComItemControl.h"

#include <QStringList>

#include <vector>

class CKpPresentation;

struct IKpItemsTemplates : IKpItemProperties {};
KP_DECLARE_IID(IKpItemsTemplates, "B01A07EC-97FF-4F3E-B125-B94F47CAE6B0")
inline constexpr CLSID CLSID_KpItemsTemplates = kp::guid("0D65A09E-F3A0-4B80-8219-155E2ED6A3AC");

class CKpItemsTemplates
    : public CKpComItemControl<CKpItemsTemplates, IKpItemsTemplates, IKpAttachFileInfoImpl<CKpItemsTemplates>,
                               IKpTemplatesOperationItemImpl<CKpItemsTemplates>, IKpHideShortCut,
                               IKpRenderPropertyImpl<CKpItemsTemplates, false>> {
public:
    CKpItemsTemplates();
    ~CKpItemsTemplates() override;

    // A new item bound to the presentation (one reference).
    static HRESULT Create(CKpPresentation* presentation, CKpItemsTemplates** item);
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    void SetTempFolder(const QString& folder) { m_tempFolder = folder; }
    // The items to write or that the template made (a new reference is kept).
    void SetChildren(IKpPrimitiveItemRange* range);
    IKpPrimitiveItemRange* children() const { return m_children; }
    std::vector<kp::ComPtr<IKpPrimitiveItem>> childItems() const;
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    // The folder the last load unpacked into (kept while its items live).
    const QString& extractionFolder() const { return m_extractionFolder; }
    LoadFileOption lastLoadOptions() const { return m_loadOptions; }

    // Writes the children as a kit file at the path (atomically): the XML,
    // every attached file and "<base>.png"; the PNG is also left beside the
    // kit. False with a log line.
    bool WriteTemplateFile(const QString& kitPath);
    // Reads a kit file: its items become this item's children and members
    // of the active slide (not shown). False, with nothing added, when the
    // file is no readable template.
    bool LoadTemplateFile(const QString& kitPath);

    // --- the item
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;
    // The children are stored in the lesson; the item that stood for them is not.
    HRESULT GetStorageState(VARIANT_BOOL* value) override;

    // Transforms reach every child that has the facet.
    HRESULT BeginTransform(TransformType kind, LONG reserved) override;
    HRESULT EndTransform(TransformType kind, LONG reserved) override;
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;

    // IKpAttachFileInfo: the children's files; counting fills the list anew.
    int32_t AttachFileCount();
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t, const QString&, const QString&) { return S_OK; }

    // IKpTemplatesOperation (IKpTemplatesOperationItemImpl): nothing to do but the template path.
    const QString& templatePath() const { return m_templatePath; }

    // IKpHideShortCut: SetBounds places the children into the rectangle
    // (moved to its corner, scaled to its size); SetFrame marks the item.
    HRESULT SetBounds(float x, float y, float width, float height) override;
    HRESULT SetFrame(VARIANT_BOOL shown) override;
    HRESULT SetMouseTarget(LONG) override { return S_OK; }

private:
    QRectF childrenBox();
    void invalidate(const QRectF& area);
    QString pixelDeleteText();
    void readPixelDeleteText(const QString& text, LoadFileOption options);
    // The thumbnail of the visible children, the size of their box.
    bool renderThumbnail(const QString& pngPath);

    CKpPresentation* m_presentation = nullptr;
    IKpPrimitiveItemRange* m_children = nullptr;
    QStringList m_attachedFiles;
    int m_screenWidth = 0, m_screenHeight = 0;
    QString m_templatePath;
    QString m_tempFolder;
    QString m_extractionFolder;
    VARIANT_BOOL m_marked = VARIANT_FALSE;
    LoadFileOption m_loadOptions = LoadFileOption(0);
};
