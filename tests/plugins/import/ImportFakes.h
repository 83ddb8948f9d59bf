// Stand-ins for the import tests: a main frame that names the data folder
// and fires its events, an application that answers it and a presentation,
// an item list that records what the import adds and hands out real items
// of the framework (probe items; text boxes recording their style calls).
#pragma once

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/zip/KpZip.h"
#include "support/KpDocumentStubs.h"
#include "support/KpFakeApplication.h"
#include "support/KpMainFrameStub.h"
#include "support/KpTextBoxStubs.h"
#include "tests/interfaces/ProbeItem.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace importtest {

// Gives an import something to run against and keeps a record of what it did. The frame answers
// from public fields that a test sets, and sends events to its sinks through a connection point.
// The item list turns adds into lines of text and keeps the items it hands out, so a test can
// follow an item after the import is done with it. A text board goes through the same list as an
// item that records its own later style calls. The functions at the end build input: zip packages,
// drawing XML and a render property.
class TestFrame : public kp::ComObject<TestFrame, kptest::MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    QString dataFolder;
    // Read at each call, so a test can change the language between two calls.
    uint16_t language = 0x0409;
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        // Only category 4 has an answer. Any other gives an empty text, still with S_OK, so the
        // result code does not tell the two apart.
        if (text) *text = category == 4 ? dataFolder : QString();
        return S_OK;
    }
    HRESULT get_UILanguage(uint16_t* out) override {
        if (out) *out = language;
        return S_OK;
    }
    // The lessons open in the frame (none told: the frame does not say).
    QList<IKpPresentation*> lessons;
    // Unlike the two getters above, a null `count` is refused. An empty list gives 0 with S_OK.
    HRESULT get_PresentationCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = LONG(lessons.size());
        return S_OK;
    }
    HRESULT get_Presentation(LONG index, IKpPresentation** out) override {
        // `*out` is cleared before the range check, so a refused index leaves a null pointer and
        // not an old value.
        if (!out) return E_POINTER;
        *out = nullptr;
        // The index counts from zero: with two lessons 0 and 1 are answered, -1 and 2 are refused.
        // The caller gets a reference of its own, while `lessons` holds plain pointers, so a test
        // has to keep its lessons alive as long as they are listed.
        if (index < 0 || index >= lessons.size()) return E_INVALIDARG;
        *out = lessons[index];
        (*out)->AddRef();
        return S_OK;
    }
    void fire(DISPID id, const QList<KpVariant>& args) { events.fire(id, args); }
};

// A text box that records the style calls the import makes.
class TextBoxItem
    : public kptest::KpTextBoxStubs<CKpComItemControl<TextBoxItem, IKpItemTextBox, IKpRenderPropertyImpl<TextBoxItem, false>>> {
public:
    TextBoxItem() { m_typeName = QStringLiteral("KpTextBoard"); }
    HRESULT SetPresentation(IKpPresentation*) override { return S_OK; }
    // The box is the same wherever the import put the item; the real placement is only in the line
    // that RecordingItems wrote for the add.
    HRESULT GetBoundRect(QRectF* r) override {
        *r = QRectF(0, 0, 10, 10);
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // Copying is refused with the out pointer cleared; Mirror does the same.
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override {
        *c = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override {
        *c = nullptr;
        return E_NOTIMPL;
    }
    // No point ever hits this item.
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override {
        *r = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PutString(const QString& t) override {
        calls << QStringLiteral("text ") + t;
        return S_OK;
    }
    HRESULT PutFont(const QString& f) override {
        calls << QStringLiteral("font ") + f;
        return S_OK;
    }
    HRESULT PutSize(LONG s) override {
        calls << QStringLiteral("size %1").arg(s);
        return S_OK;
    }
    // The flag itself is not recorded: a call that switches centring off writes the same "center"
    // as one that switches it on. PutRight works the same way.
    HRESULT PutCenter(VARIANT_BOOL) override {
        calls << QStringLiteral("center");
        return S_OK;
    }
    HRESULT PutRight(VARIANT_BOOL) override {
        calls << QStringLiteral("right");
        return S_OK;
    }
    // The colour comes by pointer and must not be null. It is written in lower-case hex, filled up
    // to six digits: 0xFF becomes "colour 0000ff". Six is a minimum, so a value with a high byte
    // set gives eight digits.
    HRESULT PutFrontColor(const uint32_t* c) override {
        calls << QStringLiteral("colour %1").arg(*c, 6, 16, QLatin1Char('0'));
        return S_OK;
    }
    HRESULT put_BackColor(uint32_t c) override {
        calls << QStringLiteral("back %1").arg(c, 6, 16, QLatin1Char('0'));
        return S_OK;
    }
    HRESULT SetSelectAll() override {
        calls << QStringLiteral("select all");
        return S_OK;
    }
    HRESULT SetSelect(LONG a, LONG b) override {
        calls << QStringLiteral("select %1 %2").arg(a).arg(b);
        return S_OK;
    }
    HRESULT put_StateType(StateType s) override {
        calls << QStringLiteral("state %1").arg(int(s));
        return S_OK;
    }
    // One list for all kinds of call, so a test can check their order as well as their values, for
    // example that a selection came before the font set on it.
    QStringList calls;
};

// Every add is written down as its arguments; shapes keep their render
// property; each add hands out a new item.
class RecordingItems : public kp::ComObject<RecordingItems, kptest::PrimitiveItemsStub> {
public:
    // While both switches below stay true, an add puts one entry here and one in `items`, so the
    // same index finds the line and its item. `renders` grows only with AddSpecialItem and
    // `textBoxes` only with AddTextBoard; these two have their own counts.
    QStringList calls;
    QList<kp::ComPtr<IKpRenderProperty>> renders;
    QList<kp::ComPtr<IKpPrimitiveItem>> items;
    QList<kp::ComPtr<TextBoxItem>> textBoxes;

    bool handOutItems = true;  // false: adds are only written down
    // false: a shape add is kept as its values (no text made of them, no
    // render property held): what a benchmark's list keeps.
    bool describeShapes = true;
    struct Shape {
        QString type;
        float box[4];
        QString points, matrix;
    };
    std::vector<Shape> shapes;

    // Six significant digits without trailing zeros: 100.0 gives "100", and the float 0.1, which
    // is slightly off as a double, still gives "0.1". From a million on the form changes: 1234567
    // gives "1.23457e+06".
    static QString n(double v) { return QString::number(v, 'g', 6); }
    // The list holds one reference and the caller gets a second one, so the item outlives the
    // import's release.
    HRESULT hand(IKpPrimitiveItem** out) {
        // `out` is not written in this case, so the caller's pointer keeps the value it had before
        // the call.
        if (!handOutItems) return S_OK;
        kp::ComPtr<CKpProbeItem> probe = CKpProbeItem::create();
        items << kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(probe.get()));
        if (out) {
            *out = items.last().get();
            (*out)->AddRef();
        }
        return S_OK;
    }
    HRESULT AddSpecialItem(const QString& type, float a, float b, float c, float d, const QString& v1, const QString& v2,
                           IKpRenderProperty* render, IKpPrimitiveItem** out) override {
        if (!describeShapes) {
            shapes.push_back({type, {a, b, c, d}, v1, v2});
            return hand(out);
        }
        calls << QStringLiteral("%1 %2 %3 %4 %5 [%6] [%7]").arg(type, n(a), n(b), n(c), n(d), v1, v2);
        renders << kp::ComPtr<IKpRenderProperty>(render);
        return hand(out);
    }
    HRESULT AddImageAccordName(const QString& file, float x, float y, float w, float h, LONG index,
                               IKpPrimitiveItem** out) override {
        // Only the part after the last slash is written, which keeps the expected text free of the
        // temporary folder's path.
        calls << QStringLiteral("picture %1 %2 %3 %4 %5 %6").arg(file.section(u'/', -1), n(x), n(y), n(w), n(h)).arg(index);
        return hand(out);
    }
    // The unnamed LONG is left out of the line, so a test cannot see it here; the flash add leaves
    // it out too.
    HRESULT AddVideo(const QString& file, float x, float y, float w, float h, LONG, IKpPrimitiveItem** out) override {
        calls << QStringLiteral("video %1 %2 %3 %4 %5").arg(file.section(u'/', -1), n(x), n(y), n(w), n(h));
        return hand(out);
    }
    // Of the two numbers only `play` is recorded, as the last one in the line.
    HRESULT AddAudio(const QString& file, float x, float y, float w, float h, LONG, LONG play, IKpPrimitiveItem** out) override {
        calls << QStringLiteral("audio %1 %2 %3 %4 %5 %6").arg(file.section(u'/', -1), n(x), n(y), n(w), n(h)).arg(play);
        return hand(out);
    }
    HRESULT AddFlash(const QString& file, float x, float y, float w, float h, LONG, IKpPrimitiveItem** out) override {
        calls << QStringLiteral("flash %1 %2 %3 %4 %5").arg(file.section(u'/', -1), n(x), n(y), n(w), n(h));
        return hand(out);
    }
    HRESULT AddTextBoard(const QString& text, float x, float y, float w, float h, LONG index, VARIANT_BOOL edit,
                         IKpPrimitiveItem** out) override {
        // VARIANT_TRUE is -1; the comparison turns it into 1, so the line ends in 0 or 1.
        calls << QStringLiteral("text %1 %2 %3 %4 %5 %6 %7").arg(text, n(x), n(y), n(w), n(h)).arg(index).arg(int(edit != 0));
        kp::ComPtr<TextBoxItem> box = TextBoxItem::create();
        textBoxes << box;
        // The same object as in `textBoxes`, seen through its item interface. This add does not
        // look at `handOutItems`: it makes and hands out a box even when that is false.
        items << kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(box.get()));
        if (out) {
            *out = items.last().get();
            (*out)->AddRef();
        }
        return S_OK;
    }
};

// A zip package written with the zip layer: entry name -> bytes.
inline bool writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    // Entries are written in list order, which matters to a caller that wants a certain part
    // first. The first failure ends the work with false, and a close that fails counts as a
    // failure as well.
    kp::zip::Archive archive;
    if (!archive.open(path, kp::zip::Archive::Mode::Create)) return false;
    for (const auto& [name, bytes] : entries)
        if (!archive.addBytes(bytes, name)) return false;
    return archive.close();
}

// A drawing of the package: the root holding svg:svg with the view box and
// the pages, then the element records.
inline QByteArray drawing(const QString& svgInner, const QString& records = {},
                          const QString& viewBox = QStringLiteral("0 0 800 600")) {
    // `records` lands beside svg:svg, not inside it. The three texts are inserted as they are, so
    // they must already be well-formed XML with their special characters escaped.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<iwb xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns:iwb=\"urn:iwb\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                          "<svg:svg viewbox=\"%1\">%2</svg:svg>%3</iwb>")
        .arg(viewBox, svgInner, records)
        .toUtf8();
}

inline kp::ComPtr<IKpRenderProperty> newRenderProperty() {
    IKpRenderProperty* raw = nullptr;
    if (FAILED(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"), QStringLiteral("Bedrove.KpRenderProperty"),
                                                      &raw)))
        return {};
    // adopt() takes over the reference that came with the creation and adds none. When the
    // creation fails the result is an empty pointer, which the caller has to check.
    return kp::ComPtr<IKpRenderProperty>::adopt(raw);
}

} // namespace importtest
