// Stand-ins for the slide items a question makes as its parts: a text box
// that keeps its text, font and size (stored as "Text", "Font" and "Size"),
// a picture, a Flash movie and a media item that remember the file they
// opened ("File"), and a builder serving them by their type names. Each
// paints its box in a colour of its own so a screenshot shows it.
#pragma once

#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemVideo.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComBoxItem.h"
#include "tests/support/KpMediaStubs.h"
#include "tests/support/KpPictureStub.h"
#include "tests/support/KpTextBoxStubs.h"
#include "helpers/KpHelperXml.h"

#include <QPainter>

namespace kptest {

template <class T, class I>
class QuestionPartItem : public CKpComBoxItem<T, I, IKpRenderPropertyImpl<T, false>> {
public:
    using CKpComBoxItem<T, I, IKpRenderPropertyImpl<T, false>>::GetBoundRect;
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        if (!painter) return E_POINTER;
        QRectF box;
        GetBoundRect(&box);
        painter->save();
        painter->setPen(QPen(colour(), 2));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown());
        painter->restore();
        return S_OK;
    }
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override { return Clone(0, 0, copy); }
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        const HRESULT hr = this->SaveItemAttributes(d, e, o);
        KpHelperXml::SetAttrStringNotEmpty(e, "Text", text);
        KpHelperXml::SetAttrStringNotEmpty(e, "Font", font);
        KpHelperXml::SetAttrInt(e, "Size", size, 0);
        KpHelperXml::SetAttrStringNotEmpty(e, "File", file);
        KpHelperXml::SetAttrInt(e, "MediaType", mediaType, 0);
        return hr;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = this->LoadItemAttributes(d, e, o);
        text = KpHelperXml::GetAttrText(e, "Text");
        font = KpHelperXml::GetAttrText(e, "Font");
        size = KpHelperXml::GetAttrInt(e, "Size", 0);
        file = KpHelperXml::GetAttrText(e, "File");
        mediaType = KpHelperXml::GetAttrInt(e, "MediaType", 0);
        return hr;
    }
    virtual QColor colour() const { return Qt::darkBlue; }
    virtual QString shown() const { return text.isEmpty() ? file : text; }

    QString text, font, file;
    int32_t size = 0;
    int32_t mediaType = 0;
    int stops = 0;
};

class FakeTextBoard : public KpTextBoxStubs<QuestionPartItem<FakeTextBoard, IKpItemTextBox>> {
public:
    FakeTextBoard() { m_typeName = QStringLiteral("KpTextBoard"); }
    HRESULT SetPresentation(IKpPresentation*) override { return S_OK; }
    HRESULT GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant*) override {
        if (module) *module = 9;
        if (branch) *branch = 0;
        return S_OK;
    }
    HRESULT PutString(const QString& t) override {
        text = t;
        return S_OK;
    }
    HRESULT GetString(QString* t) override {
        if (t) *t = text;
        return S_OK;
    }
    HRESULT SetSelectAll() override { return S_OK; }
    HRESULT PutFont(const QString& f) override {
        font = f;
        return S_OK;
    }
    HRESULT PutSize(LONG s) override {
        size = s;
        return S_OK;
    }
};

class FakePicture : public KpPictureStub<QuestionPartItem<FakePicture, IKpItemPic>> {
public:
    FakePicture() { m_typeName = QStringLiteral("KpImagePic"); }
    HRESULT OpenFileName(const QString& f) override {
        file = f;
        return S_OK;
    }
    HRESULT PutGdiplusImage(QImage*) override { return S_OK; }
    QColor colour() const override { return Qt::darkGreen; }
};

class FakeFlash : public KpFlashStubs<QuestionPartItem<FakeFlash, IKpItemFlash>> {
public:
    FakeFlash() { m_typeName = QStringLiteral("KpMediaFlash"); }
    HRESULT OpenFileName(const QString& f) override {
        file = f;
        return S_OK;
    }
    HRESULT Stop() override {
        ++stops;
        return S_OK;
    }
};

class FakeMedia : public KpVideoStubs<QuestionPartItem<FakeMedia, IKpItemVideo>> {
public:
    FakeMedia() { m_typeName = QStringLiteral("KpMediaVideo"); }
    HRESULT SetType(KpMediaType type) override {
        mediaType = type;
        return S_OK;
    }
    HRESULT OpenFileName(const QString& f) override {
        file = f;
        return S_OK;
    }
    HRESULT Stop() override {
        ++stops;
        return S_OK;
    }
    HRESULT put_ShowFilename(VARIANT_BOOL) override { return S_OK; }
    QColor colour() const override { return Qt::darkRed; }
};

// Serves the four stand-ins by type name.
class QuestionPartBuilder : public kp::ComObject<QuestionPartBuilder, IKpItemBuilder> {
public:
    HRESULT GetSupportItem(const QString& type, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (type == QLatin1String("KpTextBoard")) *item = static_cast<IKpPrimitiveItem*>(FakeTextBoard::create().detach());
        else if (type == QLatin1String("KpImagePic")) *item = static_cast<IKpPrimitiveItem*>(FakePicture::create().detach());
        else if (type == QLatin1String("KpMediaFlash")) *item = static_cast<IKpPrimitiveItem*>(FakeFlash::create().detach());
        else if (type == QLatin1String("KpMediaVideo")) *item = static_cast<IKpPrimitiveItem*>(FakeMedia::create().detach());
        return *item ? S_OK : E_FAIL;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

} // namespace kptest
