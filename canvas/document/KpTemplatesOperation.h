// CKpTemplatesOperation: the slide list's one templates object. It writes,
// previews and applies item templates (kit files, through the item-template
// item) and slide templates (kst files, through the slide-template item);
// applying either is the undoable document command "Template_DataUpdate".
// Templates are written only into the users folder of the data folder;
// previews and insertions unpack into the user's private templates folder,
// and the folders of inserted templates stay until this object goes (with
// the lesson), because the inserted items use their files.
#pragma once

#include "interfaces/IKpTemplatesOperation.h"
#include "platform/com/KpObject.h"

#include <QStringList>

class CKpPresentation;
class CKpItemsTemplates;
class CKpSlideTemplates;

class CKpTemplatesOperation : public kp::ComObject<CKpTemplatesOperation, IKpTemplatesOperation> {
public:
    CKpTemplatesOperation();
    ~CKpTemplatesOperation() override;

    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }
    const QString& tempFolder() const { return m_tempFolder; }
    // The unpacking folders of inserted templates, kept while the lesson lives.
    const QStringList& keptFolders() const { return m_keptFolders; }

    HRESULT CreateItemsTemplate(CKpItemsTemplates** item);
    HRESULT CreateSlideTemplate(CKpSlideTemplates** item);

    HRESULT AddItemsTemplate(const QString& filePath, IKpPrimitiveItemRange* range) override;
    HRESULT RenderItemsTemplate(const QString& fileName, float x, float y, float width, float height, LONG index,
                                IKpPrimitiveItem** item) override;
    HRESULT ApplyItemsTemplate(const QString& fileName, float x, float y, float width, float height, LONG index,
                               IKpPrimitiveItem** item) override;
    HRESULT AddSlideTemplate(const QString& folder, int32_t slideId) override;
    HRESULT RenderSlideTemplate(const QString& fileName, ApplyTemplateType type, float x, float y, float width,
                                float height, LONG index, IKpPrimitiveItem** item) override;
    HRESULT ApplySlideTemplate(const QString& fileName, VARIANT_BOOL onlyCurrentSlide,
                               ApplyTemplateType type) override;
    HRESULT GetTemplatesImage(void** image) override;
    HRESULT GetTemplatesFilePath(QString* filePath) override;
    HRESULT DeleteTemplatesFile(const QString& file) override;

private:
    // Whether the path lies in the users folder of the lesson's data folder.
    bool inUsersFolder(const QString& path) const;
    // Unpacks the template and saves its preview entry (or "<base>.png") as
    // the PNG beside it.
    HRESULT renderPreview(const QString& file, const char* entry);

    CKpPresentation* m_presentation = nullptr;
    QString m_tempFolder;
    QStringList m_keptFolders;
};
