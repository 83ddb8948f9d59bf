// For the template tests: a lesson that makes the picture probe by name,
// and small readers of kit files.
#pragma once

#include "canvas/document/KpTemplatesOperation.h"
#include "canvas/lesson/KpItemsTemplates.h"
#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperXml.h"
#include "tests/canvas/commands/ItemCommandKit.h"
#include "tests/canvas/lesson/PictureProbe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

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
