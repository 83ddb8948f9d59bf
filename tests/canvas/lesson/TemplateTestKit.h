// For the template tests: a picture probe (an item that shows the picture
// file it names, stored as "MultiMediaFile" and reported as its attached
// file), a lesson that makes it by name, and small readers of kit files.
#pragma once

#include "canvas/document/KpTemplatesOperation.h"
#include "canvas/lesson/KpItemsTemplates.h"
#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperXml.h"
#include "tests/canvas/commands/ItemCommandKit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

struct IKpPictureProbe : IKpItemProperties {};
KP_DECLARE_IID(IKpPictureProbe, "3C6B8E0A-5C5E-4D39-8C0B-2E0E7D3B6A11")

class CKpPictureProbe
    : public CKpComItemControl<CKpPictureProbe, IKpPictureProbe, IKpRenderPropertyImpl<CKpPictureProbe, false>,
                               IKpAttachFileInfoImpl<CKpPictureProbe>> {
public:
    CKpPictureProbe() { m_typeName = QStringLiteral("KpPictureProbe"); }
    QString file;

    QRectF box() const {
        return m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    }
    HRESULT GetBoundRect(QRectF* r) override {
        *r = box();
        return S_OK;
    }
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        const HRESULT hr = SaveItemAttributes(d, e, o);
        if (!file.isEmpty()) e.setAttribute(QStringLiteral("MultiMediaFile"), file);
        return hr;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = LoadItemAttributes(d, e, o);
        file = e.attributeOr(QStringLiteral("MultiMediaFile"), QString());
        return hr;
    }
    // The picture scaled into the box; nothing without a readable picture.
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        QImage picture(file);
        if (picture.isNull()) return S_FALSE;
        painter->drawImage(box(), picture);
        return S_OK;
    }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float x, float y, VARIANT_BOOL* r) override {
        *r = box().contains(x, y) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    int32_t AttachFileCount() { return file.isEmpty() ? 0 : 1; }
    HRESULT AttachFile(int32_t index, QString* path) {
        if (index == 0) *path = file;
        return S_OK;
    }
    HRESULT SetAttachFileLocation(int32_t, const QString& folder, const QString& name) {
        file = folder + name;
        return S_OK;
    }
};

class CKpPictureProbeBuilder : public kp::ComObject<CKpPictureProbeBuilder, IKpItemBuilder> {
public:
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        *item = nullptr;
        if (typeName != QLatin1String("KpPictureProbe")) return E_FAIL;
        *item = static_cast<IKpPrimitiveItem*>(CKpPictureProbe::create().detach());
        return S_OK;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

namespace kptest {

// A lesson on a board whose data folder holds the users folder.
struct TemplateLesson : Board {
    TemplateLesson() {
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(CKpPictureProbeBuilder::create().get()));
        QDir().mkpath(objectFolder());
        QDir().mkpath(slideFolder());
    }
    QString objectFolder() const { return root.file(QStringLiteral("Users/Default/Template/ObjectTemplate")); }
    QString slideFolder() const { return root.file(QStringLiteral("Users/Default/Template/SlideTemplate")); }
    kp::ComPtr<IKpTemplatesOperation> templates() {
        kp::ComPtr<IKpTemplatesOperation> t;
        slides()->get_TemplatesOperation(t.put());
        return t;
    }
    CKpTemplatesOperation* operation() { return static_cast<CKpTemplatesOperation*>(templates().get()); }
    // A picture probe showing the file over (x, y, w, h), on the slide.
    kp::ComPtr<IKpPrimitiveItem> addPicture(const QString& file, float x, float y, float w, float h) {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QStringLiteral("KpPictureProbe"), item.put());
        void* object = nullptr;
        item->GetCOMObj(&object);
        static_cast<CKpPictureProbe*>(object)->file = file;
        item->Initialization(x, y, w, h);
        list()->AddPrimitiveItem(-1, item.get(), 1);
        return item;
    }
};

// A picture file of one colour.
inline QString writePicture(const QString& path, QColor colour, QSize size = {8, 8}) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path));
    return path;
}

// The entry names of an archive as `unzip -Z1` lists them, and an entry's
// bytes as `unzip -P <password> -p` reads them: an outside reader.
inline QStringList unzipNames(const QString& archive) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
inline QByteArray unzipEntry(const QString& archive, const QString& entry) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QString::fromUtf8(kp::storage::documentPassword()),
                                      QStringLiteral("-p"), archive, entry});
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

inline std::vector<IKpPrimitiveItem*> childrenOf(IKpPrimitiveItem* templ) {
    void* object = nullptr;
    templ->GetCOMObj(&object);
    std::vector<IKpPrimitiveItem*> out;
    for (const auto& c : static_cast<CKpItemsTemplates*>(object)->childItems()) out.push_back(c.get());
    return out;
}
inline CKpItemsTemplates* asTemplate(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<CKpItemsTemplates*>(object);
}
inline QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

} // namespace kptest
