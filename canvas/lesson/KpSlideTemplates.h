// CKpSlideTemplates ("KpSlideTemplates"): the item through which a slide's
// background is written as a slide template (a kst file: the background
// settings as XML, the slide's files and a thumbnail). It keeps no slide
// content of its own: it stores and reads nothing and has no children; as
// an item it is a plain rectangle placed by its four bound points.
#pragma once

#include "interfaces/IKpHideShortCut.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "canvas/lesson/KpTemplateItemOperations.h"
#include "interfaces/IKpTemplatesOperation.h"
#include "interfaces/KpComItemControl.h"

class CKpPresentation;
class CKpSlide;

struct IKpSlideTemplates : IKpItemProperties {};
KP_DECLARE_IID(IKpSlideTemplates, "A1AAAEE2-2A21-4AEB-9A61-A9E7BE031C82")
inline constexpr CLSID CLSID_KpSlideTemplates = kp::guid("EBA56DEC-D432-4640-A99A-B5D32E1600A6");

class CKpSlideTemplates
    : public CKpComItemControl<CKpSlideTemplates, IKpSlideTemplates, IKpAttachFileInfoImpl<CKpSlideTemplates>,
                               IKpTemplatesOperationItemImpl<CKpSlideTemplates>, IKpHideShortCut,
                               IKpRenderPropertyImpl<CKpSlideTemplates, false>> {
public:
    CKpSlideTemplates() { m_typeName = QStringLiteral("KpSlideTemplates"); }

    static HRESULT Create(CKpPresentation* presentation, CKpSlideTemplates** item);
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    void SetTempFolder(const QString& folder) { m_tempFolder = folder; }
    int32_t slideId() const { return m_slideId; }

    // Writes the active slide's background (slide id -1; any other id writes
    // only the version-stamped "DataManager") as a kst file at the path,
    // atomically. False with a log line.
    bool WriteTemplateFile(const QString& kstPath, int32_t slideId);
    // The "Slide" element of the slide's background; attributes equal to
    // their defaults are left out, a transparent slide is a "Screen" one.
    static void WriteSlideElement(CKpSlide* slide, const kp::xml::Element& element);

    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_FALSE; }
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    // Inside the box (left and top edges in, right and bottom out): selected.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT ItemToXmlElement(const kp::xml::Document&, const kp::xml::Element&, SaveFileOption) override {
        return S_OK;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document&, const kp::xml::Element&, LoadFileOption) override {
        return S_OK;
    }

    int32_t AttachFileCount() { return 0; }
    HRESULT AttachFile(int32_t, QString*) { return S_OK; }
    HRESULT SetAttachFileLocation(int32_t, const QString&, const QString&) { return S_OK; }

    // IKpTemplatesOperation (IKpTemplatesOperationItemImpl): nothing to do but the template path.
    const QString& templatePath() const { return m_templatePath; }
    // Only files of the template folders (see kp::templates::DeleteTemplateFile).
    HRESULT DeleteTemplatesFile(const QString& file) override;

    // The rectangle's corners become the bound points.
    HRESULT SetBounds(float x, float y, float width, float height) override;
    HRESULT SetFrame(VARIANT_BOOL shown) override;
    HRESULT SetMouseTarget(LONG) override { return S_OK; }

private:
    HRESULT copy(bool mirror, IKpPrimitiveItem** out);

    CKpPresentation* m_presentation = nullptr;
    int32_t m_slideId = -1;
    QString m_templatePath;
    QString m_tempFolder;
    VARIANT_BOOL m_marked = VARIANT_FALSE;
};
