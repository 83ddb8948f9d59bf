// The real document model for item command tests: a board (presentation
// with one slide that takes peers' records), a question item with child
// items of its own, the record a sender publishes and the command-file
// round trip between two boards.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpCommonParent.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpItemIds.h"
#include "tests/support/TempRoot.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kptest {

using List = CKpPrimitiveItems::List;
using Items = CKpPrimitiveItems::ItemVector;

// A question item: its child items reach the slide only through it.
class QuestionProbe
    : public CKpComItemControl<QuestionProbe, IKpProbeItem, IKpRenderPropertyImpl<QuestionProbe, false>, IKpCommonParent> {
public:
    QuestionProbe() { m_typeName = QStringLiteral("KpQuestion"); }
    HRESULT GetBoundRect(QRectF* r) override {
        *r = QRectF(0, 0, 50, 20);
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }

    HRESULT GetChild(int32_t i, IKpPrimitiveItem** c) override {
        if (i < 0 || i >= int32_t(children.size())) return E_FAIL;
        return children[size_t(i)].copyTo(c);
    }
    HRESULT AddChild(IKpPrimitiveItem* c) override {
        children.emplace_back(c);
        return S_OK;
    }
    HRESULT GetChildCount(int32_t* n) override {
        *n = int32_t(children.size());
        return S_OK;
    }
    HRESULT AttachChildrenToSlide(IUnknown* slide) override {
        CKpPrimitiveItems* list = itemsOf(slide);
        for (auto& c : children) list->AddPrimitiveItem(-1, c.get(), 0);
        return S_OK;
    }
    HRESULT HideChildren(IUnknown* slide) override {
        CKpPrimitiveItems* list = itemsOf(slide);
        for (auto& c : children) {
            int index = -1;
            if (list->FindItemByNetID(List::Shown, netIdOf(c.get()), &index)) list->RemoveItemAt(List::Shown, index);
        }
        return S_OK;
    }
    HRESULT ShowChildren(IUnknown* slide) override {
        CKpPrimitiveItems* list = itemsOf(slide);
        for (auto& c : children)
            if (!list->FindItemByNetID(List::Shown, netIdOf(c.get()))) list->InsertItemAt(c.get(), -1, List::Shown);
        return S_OK;
    }
    HRESULT AddChildrenToItems(IUnknown*) override { return E_NOTIMPL; }

    static CKpPrimitiveItems* itemsOf(IUnknown* slide) {
        kp::ComPtr<IKpSlide> s = kp::query<IKpSlide>(slide);
        auto* own = dynamic_cast<CKpSlide*>(s.get());
        return own ? own->itemList() : nullptr;
    }
    std::vector<kp::ComPtr<IKpPrimitiveItem>> children;
};

// A presentation with one slide that takes peers' records.
struct Board : DocumentFixture {
    kptest::TempRoot root;
    Board() {
        presentation->SetDataFolder(root.path());
        presentation->SetCanvasWnd(7);
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    CKpSlide* slide() const { return slides()->activeSlide(); }
    CKpPrimitiveItems* list() const { return slide()->itemList(); }
    Items shown() const { return list()->items(List::Shown); }
    QList<uint64_t> shownIds() const {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* item : shown()) ids << netIdOf(item);
        return ids;
    }
    kp::ComPtr<IKpPrimitiveItemRange> range(std::initializer_list<IKpPrimitiveItem*> items) {
        kp::ComPtr<IKpPrimitiveItemRange> r;
        ip()->GetCommandItemRange(r.put());
        for (IKpPrimitiveItem* item : items) r->AddPrimitiveItem(VARIANT_TRUE, item);
        return r;
    }
    IKpCommand* last() const {
        const auto& history = presentation->commandBuffer()->Local();
        return history.Count() ? history.At(history.Count() - 1) : nullptr;
    }
    int undoable() const { return presentation->commandBuffer()->Local().UndoList().Count(); }
    // A probe with the same place and NetID as one of another board.
    kp::ComPtr<IKpPrimitiveItem> twin(IKpPrimitiveItem* of) {
        float x = 0, y = 0, w = 0, h = 0;
        of->GetBoundingBox(&x, &y, &w, &h);
        kp::ComPtr<IKpPrimitiveItem> item = addProbe(x, y);
        item->put_NetID(netIdOf(of));
        return item;
    }
    // The peer's network entry point, as the transport hands it a record.
    HRESULT receive(const QString& xml) {
        const int32_t xmlLength = int32_t(xml.size() * 2), attachLength = 0;
        QByteArray r(8, 0);
        std::memcpy(r.data(), &xmlLength, 4);
        std::memcpy(r.data() + 4, &attachLength, 4);
        r.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
        const HRESULT hr = ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0);
        presentation->ProcessNetCommands();
        return hr;
    }
};

// What the presentation's thumbnail boards are told, as "notice:index".
struct ThumbnailNotices {
    CKpPresentation* presentation;
    QStringList heard;
    explicit ThumbnailNotices(CKpPresentation* p) : presentation(p) {
        presentation->AddThumbnailListener(this, [this](const QString& notice, int index) {
            heard << notice + QLatin1Char(':') + QString::number(index);
        });
    }
    ~ThumbnailNotices() { presentation->RemoveThumbnailListener(this); }
    QStringList take() { return std::exchange(heard, {}); }
};

// The record a sender publishes for the command (its publish copy's network text).
inline QString published(IKpCommand* command) {
    kp::ComPtr<IKpCommand> copy;
    EXPECT_EQ(command->GetPublishCommand(copy.put()), S_OK);
    QString text;
    copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &text);
    return text;
}

// The command written by one board to a command file and read back into
// another board's history.
inline IKpCommand* throughFile(Board& from, Board& into, IKpCommand* command) {
    const QString path = from.root.file(QStringLiteral("Unique.cnd"));
    EXPECT_EQ(from.presentation->commandBuffer()->SaveCommandPump(path, saveBaseInformation, {{command}}), S_OK);
    KpCommandLoadReport report;
    EXPECT_EQ(into.presentation->commandBuffer()->LoadCommandPump(path, &report), S_OK)
        << report.errors.join('\n').toStdString();
    return into.last();
}

inline std::vector<IKpPrimitiveItem*> membersOf(IKpPrimitiveItem* group) {
    kp::ComPtr<IKpPrimitiveItemRange> members;
    group->get_GroupItems(members.put());
    return kptest::rangeItems(members.get());
}

inline KpNetIDList idsOf(IKpCommand* command) {
    KpNetIDList* ids = nullptr;
    command->get_NetIDs(&ids);
    return ids ? *ids : KpNetIDList{};
}
inline KpNetIDList wholeOf(IKpCommand* command) {
    return static_cast<IKpPureCommandImpl*>(command)->m_wholeNetIds;
}

} // namespace kptest
