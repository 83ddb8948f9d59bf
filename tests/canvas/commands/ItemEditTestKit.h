// A document and a peer for the item editing commands: a test presentation
// with one active slide of items at known places, the same items with the
// same NetIDs on a peer, the peer's receiving path (the record is made by
// name, read in its network form and performed as a received command, as
// the presentation's network queue does), and a player that records the
// pauses it is asked for.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"
#include "interfaces/IKpCommandsPlayer.h"
#include "tests/support/KpCommandTestKit.h"

#include <gtest/gtest.h>

namespace kptest {

// An item of the template framework with a 10 x 10 box (moved by its
// matrix) that paints and picks nothing; tests add the facets they need.
template <class T, class... Own>
class KitItem : public CKpComItemControl<T, IKpTestItem, Own...> {
public:
    HRESULT GetBoundRect(QRectF* r) override {
        *r = this->m_matrix.mapRect(QRectF(0, 0, 10, 10));
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT HitTest(float, float, VARIANT_BOOL* hit) override {
        *hit = VARIANT_FALSE;
        return S_OK;
    }
};

// A test item that copies itself (the plain test item cannot).
class CloneItem : public CKpComItemControl<CloneItem, IKpTestItem, IKpRenderPropertyImpl<CloneItem, false>> {
public:
    CloneItem() { m_typeName = QStringLiteral("KpTestItem"); }
    HRESULT GetBoundRect(QRectF* result) override {
        *result = m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        kp::ComPtr<CloneItem> made = CloneItem::create();
        made->m_boundPoints = m_boundPoints;
        made->m_matrix = m_matrix * QTransform::fromTranslate(dx, dy);
        made->m_infiniteClone = m_infiniteClone;
        *copy = static_cast<IKpPrimitiveItem*>(made.detach());
        return S_OK;
    }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) override {
        *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT HitTest(float, float, VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        return S_OK;
    }
};

class RecordingPlayer : public kp::ComObject<RecordingPlayer, IKpCommandsPlayer> {
public:
    HRESULT put_CommandsPlayBackInfo(LONG*, int32_t) override { return S_OK; }
    HRESULT WaitTime(ULONG milliseconds) override {
        waits << milliseconds;
        return S_OK;
    }
    QList<ULONG> waits;
};

inline QRectF boxOf(IKpPrimitiveItem* item) { return kp::commands::boundsOf(item); }

// One presentation with slide 1001 active and items at (10 + 100 i, 20),
// 30 x 40 each, NetIDs 501, 502, ...
struct EditDocument {
    kp::ComPtr<TestPresentation> doc = TestPresentation::create();
    kp::ComPtr<TestSlide> slide;
    std::vector<kp::ComPtr<CloneItem>> items;

    explicit EditDocument(int count = 3) {
        slide = doc->addSlide(1001);
        for (int i = 0; i < count; ++i) add(10.0f + 100.0f * float(i), 20, 30, 40, 501 + uint64_t(i));
    }
    CloneItem* add(float x, float y, float w, float h, uint64_t netId) {
        kp::ComPtr<CloneItem> item = CloneItem::create();
        item->Initialization(x, y, w, h);
        IKpPrimitiveItem* p = static_cast<IKpPrimitiveItem*>(item.get());
        p->put_NetID(netId);
        slide->whole << kp::ComPtr<IKpPrimitiveItem>(p);
        slide->shown << p;
        items.push_back(item);
        return item.get();
    }
    IKpPrimitiveItem* item(size_t i) const { return static_cast<IKpPrimitiveItem*>(items[i].get()); }
    kp::commands::ItemList range(std::initializer_list<size_t> which) const {
        kp::commands::ItemList out;
        for (size_t i : which) out.emplace_back(item(i));
        return out;
    }
    QList<QRectF> boxes() const {
        QList<QRectF> out;
        for (size_t i = 0; i < items.size(); ++i) out << boxOf(item(i));
        return out;
    }
    IKpPresentation* ip() const { return doc->self(); }
    // Makes the command by name with the arguments and adds it.
    HRESULT submit(const QString& name, KpCommandArguments arguments) {
        return CKpCommandsBuffer::SubmitCommand(ip(), name, arguments);
    }
    IKpCommand* last() const { return doc->buffer->Local().UndoList().Last(); }
};

// The network text of the command as a sender publishes it.
inline QString networkText(IKpCommand* command) {
    kp::ComPtr<IKpCommand> copy;
    EXPECT_EQ(command->GetPublishCommand(copy.put()), S_OK);
    QString text;
    copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The peer receives a record: what reading it answered (a failed read
// drops the record, as the presentation's network queue does).
inline HRESULT receive(EditDocument& peer, const QString& text) {
    kp::xml::Document document = kp::xml::Document::fromXml(text);
    const QString name = document.documentElement().tagName();
    kp::ComPtr<IKpCommand> command;
    if (FAILED(peer.doc->CreateCommandByName(name, command.put())) || !command) return E_FAIL;
    const HRESULT hr = command->FromXmlElement(document, document.documentElement(),
                                               LoadFileOption(loadBaseInformation | loadNetworkInformation));
    if (FAILED(hr)) return hr;
    command->put_NetCommand(VARIANT_TRUE);
    peer.doc->AddCommand(command.get());
    return S_OK;
}

inline void expectNear(const QRectF& a, const QRectF& b, double tolerance = 1e-3) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
    EXPECT_NEAR(a.width(), b.width(), tolerance);
    EXPECT_NEAR(a.height(), b.height(), tolerance);
}

} // namespace kptest
