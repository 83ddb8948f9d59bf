// The dialogs' edits of a formula and of a geometric segment inside real
// boards: OK is one undoable step that a peer's board takes over and a
// command file keeps, Cancel and an unchanged OK leave no step, the
// formula's property page runs the same edit, and the segment settings
// dialog writes each control through to the segment.
#include "tests/canvas/commands/ItemCommandKit.h"
#include "tests/plugins/mathematics/formula/item/FormulaItemKit.h"

#include "canvas/commands/KpCommandItemContentChange.h"
#include "canvas/input/KpSelection.h"
#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpItemBuilder.h"
#include "plugins/mathematics/formula/editor/FormulaDlg.h"
#include "plugins/mathematics/formula/item/KpFormulaEditing.h"
#include "plugins/mathematics/formula/item/LineAPane.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"
#include "plugins/mathematics/plane/KpMath2DQuadItems.h"
#include "plugins/mathematics/plane/KpMath2DSegment.h"
#include "plugins/mathematics/plane/KpMath2DTriangle.h"
#include "plugins/mathematics/plots/KpMathPlots.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "plugins/mathematics/shell/KpMathPropertyPages.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace kptest;
using kp::numerion::CFormulaEditDialogs;
using kp::numerion::CKpModuleMathematics;
using kp::numerion::CLineAPane;
using kp::numerion::IMathEditDialogs;

// The boards make maths items by type name as the plug-in's builder does.
class MathBuilder : public kp::ComObject<MathBuilder, IKpItemBuilder> {
public:
    IKpPresentation* presentation = nullptr;
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        return kp::numerion::MakeMathItem(typeName, presentation, item);
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return E_FAIL;
    }
};

struct MathBoard : Board {
    MathBoard() {
        // The segment's class registers itself from its own object file,
        // which this program takes in only because something of it is used.
        (void)CKpMath2DGeoSegment::dispatchTable();
        (void)CKpMath2DCircle::dispatchTable();
        (void)CKpMath2DSegment::dispatchTable();
        (void)CKpMath2DTriangle::dispatchTable();
        (void)CKpMath2DRectangle::dispatchTable();
        (void)CKpMathToolCoordinateFunct::dispatchTable();
        auto builder = MathBuilder::create();
        builder->presentation = ip();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
    // A maths item of the type on the slide (with the NetID given, when not 0).
    kp::ComPtr<IKpPrimitiveItem> add(const QString& type, uint64_t netId = 0) {
        kp::ComPtr<IKpPrimitiveItem> item;
        EXPECT_EQ(presentation->CreateItemByName(type, item.put()), S_OK) << type.toStdString();
        if (!item) return {};
        list()->AddPrimitiveItem(-1, item.get(), 1);
        if (netId) item->put_NetID(netId);  // the list gave it its own
        return item;
    }
    uint64_t slideId() const {
        uint64_t id = 0;
        slide()->get_NetID(&id);
        return id;
    }
    QString lastName() const {
        QString name;
        if (IKpCommand* c = last()) c->get_Name(&name);
        return name;
    }
};

template <class T>
T* objectOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<T*>(object);
}

QString rightKind(IKpPrimitiveItem* formula) {
    const CNode* root = objectOf<CKpMathToolExpressions>(formula)->tree().GetRoot();
    return root && root->GetRight() ? root->GetRight()->GetKindName() : QString();
}

// The editor's palette entry 33000 (a fraction) inserted at the formula's start.
bool insertFraction(kp::formula::CFormulaDlg& dlg) {
    dlg.show();  // the editor starts an empty formula when it is shown
    QApplication::processEvents();
    CNode* root = dlg.tree.GetRoot();
    if (!root) return false;
    dlg.tree.SetSelection(root->GetRight(), 1);
    dlg.OnPaletteEntry(0, 33000);
    return true;
}

struct DialogsInUse {
    explicit DialogsInUse(std::shared_ptr<IMathEditDialogs> d) { kp::numerion::SetMathEditDialogs(std::move(d)); }
    ~DialogsInUse() { kp::numerion::SetMathEditDialogs(nullptr); }
};

TEST(ContentEditStep, TheFormulaEditorsOkIsOneUndoStepThatAPeerAndACommandFileTake) {
    MathBoard board, peer, reader;
    // The peer holds the same slide and formula.
    peer.slide()->SetNetID(board.slideId());
    reader.slide()->SetNetID(board.slideId());
    kp::ComPtr<IKpPrimitiveItem> formula = board.add(QStringLiteral("KpMathToolExpressions"));
    ASSERT_TRUE(formula);
    kp::ComPtr<IKpPrimitiveItem> twin = peer.add(QStringLiteral("KpMathToolExpressions"), netIdOf(formula.get()));
    auto pen = CKpModuleMathematics::create();
    ASSERT_EQ(pen->PutPresentation(board.ip()), S_OK);

    // Cancel records nothing.
    const int before = board.undoable();
    {
        DialogsInUse use(std::make_shared<CFormulaEditDialogs>(&insertFraction));
        kp::numerion::SetMathEditDialogs(std::make_shared<CFormulaEditDialogs>([](kp::formula::CFormulaDlg& dlg) {
            insertFraction(dlg);
            return false;
        }));
        pen->EditPrimitiveItem(formula.get());
    }
    EXPECT_EQ(board.undoable(), before);
    EXPECT_EQ(objectOf<CKpMathToolExpressions>(formula.get())->tree().GetRoot(), nullptr);

    {
        DialogsInUse use(std::make_shared<CFormulaEditDialogs>(&insertFraction));
        ASSERT_EQ(pen->EditPrimitiveItem(formula.get()), S_OK);
    }
    ASSERT_EQ(board.undoable(), before + 1);
    // An OK that gave back what was there records nothing more.
    {
        DialogsInUse use(std::make_shared<CFormulaEditDialogs>([](kp::formula::CFormulaDlg&) { return true; }));
        pen->EditPrimitiveItem(formula.get());
    }
    ASSERT_EQ(board.undoable(), before + 1);
    EXPECT_EQ(board.lastName(), QStringLiteral("Item_Content_Change"));
    EXPECT_EQ(rightKind(formula.get()), QStringLiteral("NT_DIVISION"));
    const int32_t editedWidth = objectOf<CKpMathToolExpressions>(formula.get())->m_width;
    EXPECT_EQ(idsOf(board.last()), (KpNetIDList{board.slideId(), netIdOf(formula.get())}));

    // The peer's board takes the edited formula over.
    ASSERT_EQ(peer.receive(published(board.last())), S_OK);
    EXPECT_EQ(rightKind(twin.get()), QStringLiteral("NT_DIVISION"));
    EXPECT_EQ(objectOf<CKpMathToolExpressions>(twin.get())->m_width, editedWidth);

    // Undo gives back the empty formula, redo the edited one.
    ASSERT_EQ(board.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(objectOf<CKpMathToolExpressions>(formula.get())->tree().GetRoot(), nullptr);
    ASSERT_EQ(board.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(rightKind(formula.get()), QStringLiteral("NT_DIVISION"));

    // A command file keeps both forms.
    auto* own = dynamic_cast<CKpCommandItemContentChange*>(board.last());
    ASSERT_NE(own, nullptr);
    IKpCommand* read = throughFile(board, reader, board.last());
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<CKpCommandItemContentChange*>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Before(), own->Before());
    EXPECT_EQ(back->After(), own->After());
}

TEST(ContentEditStep, BadRecordsAndTextsAreRefusedOrChangeNothing) {
    MathBoard board;
    kp::ComPtr<IKpPrimitiveItem> formula = board.add(QStringLiteral("KpMathToolExpressions"));
    kp::ComPtr<IKpCommand> command;
    ASSERT_EQ(board.presentation->commandBuffer()->CreateCommandByName(QStringLiteral("Item_Content_Change"),
                                                                        command.put()),
              S_OK);
    auto change = kp::query<IKpContentChangeCommand>(command.get());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->SetContentChange(nullptr, QStringLiteral("<x/>")), E_INVALIDARG);
    EXPECT_EQ(change->SetContentChange(formula.get(), QString()), E_INVALIDARG);
    // An item on no slide of the board is refused.
    kp::ComPtr<IKpPrimitiveItem> loose;
    board.presentation->CreateItemByName(QStringLiteral("KpMathToolExpressions"), loose.put());
    EXPECT_EQ(change->SetContentChange(loose.get(), QStringLiteral("<x/>")), E_INVALIDARG);

    // Records without the item's ids or without its content after the edit.
    const QString slideId = QString::number(board.slideId());
    const QString itemId = QString::number(netIdOf(formula.get()));
    const QString records[] = {
        QStringLiteral("<Item_Content_Change Name=\"Item_Content_Change\" IDs=\"%1\" After=\"&lt;a/&gt;\"/>")
            .arg(slideId),
        QStringLiteral("<Item_Content_Change Name=\"Item_Content_Change\" IDs=\"%1,%2\"/>").arg(slideId, itemId)};
    for (const QString& record : records) {
        kp::ComPtr<IKpCommand> c;
        board.presentation->commandBuffer()->CreateCommandByName(QStringLiteral("Item_Content_Change"), c.put());
        kp::xml::Document document = kp::xml::Document::fromXml(record);
        EXPECT_EQ(c->FromXmlElement(document, document.documentElement(), LoadFileOption(loadBaseInformation)),
                  E_INVALIDARG)
            << record.toStdString();
    }

    // A received text that does not read, or holds another kind of item,
    // leaves the formula as it was.
    auto* formulaObject = objectOf<CKpMathToolExpressions>(formula.get());
    CBinTree tree;
    makeFormula(tree, 6);
    formulaObject->SetFormula(tree);
    auto receiveAfter = [&](const QString& after) {
        board.receive(QStringLiteral("<Item_Content_Change Name=\"Item_Content_Change\" NetID=\"5\" "
                                     "IDs=\"%1,%2\" After=\"%3\"/>")
                          .arg(slideId, itemId, after));
    };
    for (const QString& after :
         {QStringLiteral("&lt;KpMathToolExpressions"), QStringLiteral("&lt;KpMath2DGeoSegment/&gt;")}) {
        receiveAfter(after);
        ASSERT_TRUE(formulaObject->tree().GetRoot()) << after.toStdString();
    }
    // A damaged tree reads as an empty formula, which the item takes.
    receiveAfter(QStringLiteral("&lt;KpMathToolExpressions ArtObj_BTree=&quot;!!&quot;/&gt;"));
    EXPECT_EQ(formulaObject->tree().GetRoot(), nullptr);
}

TEST(ContentEditStep, TheFormulaPageRunsTheEditorOnItsItem) {
    MathBoard board;
    kp::ComPtr<IKpPrimitiveItem> formula = board.add(QStringLiteral("KpMathToolExpressions"));
    int runs = 0;
    DialogsInUse use(std::make_shared<CFormulaEditDialogs>([&](kp::formula::CFormulaDlg& dlg) {
        ++runs;
        return insertFraction(dlg);
    }));
    auto page = kp::numerion::CKpMathToolExpressionsPropPage::create();
    EXPECT_EQ(page->InitDialog(), 0);  // no item
    // An item of another kind is not edited by this page.
    kp::ComPtr<IKpPrimitiveItem> segment = board.add(QStringLiteral("KpMath2DGeoSegment"));
    IUnknown* segmentOnly[] = {segment.get()};
    page->SetObjects(1, segmentOnly);
    EXPECT_EQ(page->InitDialog(), 1);
    EXPECT_EQ(runs, 0);

    const int before = board.undoable();
    IUnknown* objects[] = {board.ip(), formula.get()};
    ASSERT_EQ(page->SetObjects(2, objects), S_OK);
    QWidget host;
    const QRect area(0, 0, 200, 100);
    ASSERT_EQ(page->Activate(reinterpret_cast<intptr_t>(&host), &area, true), S_OK);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rightKind(formula.get()), QStringLiteral("NT_DIVISION"));
    EXPECT_EQ(board.undoable(), before + 1);
    EXPECT_EQ(board.lastName(), QStringLiteral("Item_Content_Change"));
    page->Deactivate();
    EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
}

TEST(ContentEditStep, TheFormulasPropertiesHaveTheirCaptions) {
    auto item = formulaItem();
    const struct {
        DISPID id;
        const char* caption;
    } cases[] = {{5201, "Width"}, {5202, "Height"}, {5203, "Formula"}};
    for (const auto& c : cases) {
        QString caption;
        EXPECT_EQ(item->GetPropertyDisplayName(c.id, &caption), S_OK) << c.id;
        EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.id;
    }
    QString none = QStringLiteral("kept");
    for (DISPID id : {5200, 5204, 4000, -1}) EXPECT_EQ(item->GetPropertyDisplayName(id, &none), E_FAIL) << id;
    EXPECT_EQ(none, QStringLiteral("kept"));
    EXPECT_EQ(item->GetPropertyDisplayName(5201, nullptr), E_POINTER);
}

// --- the segment settings dialog ---------------------------------------------------------------

class CountingPainter : public kp::ComObject<CountingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PaintScreen(IKpPrimitiveItem*, LONG, float, float, float, float) override { return S_OK; }
    HRESULT UpdateScreen(LONG, float x, float y, float w, float h) override {
        ++updates;
        area = QRectF(x, y, w, h);
        return S_OK;
    }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
    int updates = 0;
    QRectF area;
};

template <class W>
W* control(CLineAPane& pane, int id) {
    W* w = pane.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

struct SegmentPane : ::testing::Test {
    MathBoard board;
    kp::ComPtr<IKpPrimitiveItem> item = board.add(QStringLiteral("KpMath2DGeoSegment"));
    CKpMath2DGeoSegment* segment = item ? objectOf<CKpMath2DGeoSegment>(item.get()) : nullptr;
    kp::ComPtr<CountingPainter> painter = CountingPainter::create();

    void SetUp() override {
        ASSERT_TRUE(segment);
        segment->setPt(CKpMath2DGeoSegment::P1, QPoint(0, 0));
        segment->setPt(CKpMath2DGeoSegment::P2, QPoint(200, 0));
        segment->m_drawZd = 1;
        segment->m_drawP1 = 1;
        segment->m_names[0] = QStringLiteral("M");
        segment->m_drawPx = 1;
        segment->m_drawP2 = 1;
        segment->setControlEvent(CKpMath2DGeoSegment::HandleCenter, 300, 200);
        segment->setControlEvent(CKpMath2DGeoSegment::HandleRotateCenter, 0, 0);
        item->put_DefaultCreatingPainter(painter.get());
    }
    // Runs the dialog as the maths pen does, with `drive` acting in it.
    IMathEditDialogs::Result run(const std::function<bool(CLineAPane&)>& drive) {
        return kp::numerion::EditGeoSegmentItem(item.get(), nullptr, drive);
    }
};

TEST_F(SegmentPane, EveryControlWritesThroughAndRepaints) {
    ASSERT_EQ(segment->m_controlX.size(), 5);
    const auto result = run([&](CLineAPane& pane) {
        pane.show();
        EXPECT_EQ(pane.windowTitle(), QStringLiteral("Geometric segment setting"));
        EXPECT_TRUE(control<QCheckBox>(pane, 18001)->isChecked());
        EXPECT_EQ(control<QLineEdit>(pane, 2001)->text(), QStringLiteral("M"));
        EXPECT_EQ(control<QComboBox>(pane, 1004)->currentText(), QStringLiteral("cm"));
        EXPECT_FALSE(control<QCheckBox>(pane, 18025)->isVisibleTo(&pane));

        // Clearing "Display midpoint" clears its mark in the dialog and in the segment.
        control<QCheckBox>(pane, 18001)->click();
        EXPECT_EQ(segment->m_drawZd, 0);
        EXPECT_EQ(segment->m_drawP1, 0);
        EXPECT_FALSE(control<QCheckBox>(pane, 18015)->isChecked());
        // Clearing the parallel line drops its handles with its mark.
        control<QCheckBox>(pane, 18002)->click();
        EXPECT_EQ(segment->m_drawPx, 0);
        EXPECT_EQ(segment->m_drawP2, 0);
        EXPECT_EQ(segment->m_controlX.size(), 2);
        EXPECT_EQ(segment->m_screenY.size(), 2);

        // Each keystroke relabels and repaints the whole slide.
        QLineEdit* label = control<QLineEdit>(pane, 2001);
        label->clear();
        int updates = painter->updates;
        label->insert(QStringLiteral("A"));
        EXPECT_EQ(segment->m_names[0], QStringLiteral("A"));
        EXPECT_GT(painter->updates, updates);
        updates = painter->updates;
        label->insert(QStringLiteral("B"));
        EXPECT_EQ(segment->m_names[0], QStringLiteral("AB"));
        EXPECT_GT(painter->updates, updates);
        EXPECT_EQ(painter->area, QRectF(0, 0, 12800, 10240));

        // "Show length" set rebuilds the bound points; cleared it does not.
        const QList<QPointF> plain = segment->m_boundPoints;
        control<QCheckBox>(pane, 18020)->click();
        EXPECT_EQ(segment->m_drawCd, 1);
        const QList<QPointF> withLength = segment->m_boundPoints;
        EXPECT_NE(withLength, plain);
        control<QCheckBox>(pane, 18020)->click();
        EXPECT_EQ(segment->m_drawCd, 0);
        EXPECT_EQ(segment->m_boundPoints, withLength);

        control<QComboBox>(pane, 1004)->setCurrentIndex(2);
        EXPECT_EQ(segment->m_unit, 2);
        control<QComboBox>(pane, 1001)->setCurrentText(QStringLiteral("Milli"));
        EXPECT_EQ(segment->m_prec, 3);
        control<QCheckBox>(pane, 18027)->click();
        EXPECT_EQ(segment->m_endMarks, 1);
        return true;
    });
    EXPECT_EQ(result, IMathEditDialogs::Ok);
    EXPECT_EQ(segment->m_names[0], QStringLiteral("AB"));
}

TEST_F(SegmentPane, CancelPutsBackWhatTheSegmentHad) {
    segment->m_unit = 3;  // a stored "mm": no entry of the list
    const kp::numerion::GeoSegmentSettings original = kp::numerion::SegmentSettingsOf(*segment);
    const auto result = run([&](CLineAPane& pane) {
        EXPECT_EQ(control<QComboBox>(pane, 1004)->currentIndex(), -1);
        control<QCheckBox>(pane, 18002)->click();
        control<QLineEdit>(pane, 2003)->setText(QStringLiteral("P"));
        // The unit stays until the user picks one.
        EXPECT_EQ(segment->m_unit, 3);
        EXPECT_EQ(segment->m_controlX.size(), 2);
        return false;
    });
    EXPECT_EQ(result, IMathEditDialogs::Cancel);
    EXPECT_EQ(kp::numerion::SegmentSettingsOf(*segment), original);
    EXPECT_EQ(segment->m_controlX.size(), 5);
}

TEST_F(SegmentPane, OkThroughThePenIsOneUndoStepEvenWhenTheSegmentIsDeletedMeanwhile) {
    auto pen = CKpModuleMathematics::create();
    ASSERT_EQ(pen->PutPresentation(board.ip()), S_OK);
    const int before = board.undoable();
    {
        DialogsInUse use(std::make_shared<CFormulaEditDialogs>(kp::numerion::FormulaDialogRunner{},
                                                               [&](CLineAPane& pane) {
                                                                   board.slide()->put_NeedUpdateRect(VARIANT_FALSE);
                                                                   control<QCheckBox>(pane, 18001)->click();
                                                                   // The slide's picture is drawn again at once.
                                                                   VARIANT_BOOL again = VARIANT_FALSE;
                                                                   board.slide()->get_NeedUpdateRect(&again);
                                                                   EXPECT_TRUE(again);
                                                                   return true;
                                                               }));
        ASSERT_EQ(pen->EditPrimitiveItem(item.get()), S_OK);
    }
    ASSERT_EQ(board.undoable(), before + 1);
    EXPECT_EQ(segment->m_drawZd, 0);
    QRectF placed;
    segment->GetBoundRect(&placed);
    ASSERT_EQ(board.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(segment->m_drawZd, 1);
    EXPECT_EQ(segment->m_drawP1, 1);
    // The segment stays where it is.
    QRectF back;
    segment->GetBoundRect(&back);
    EXPECT_EQ(back.center(), placed.center());
    ASSERT_EQ(board.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(segment->m_drawZd, 0);

    // The segment deleted while its dialog is open: the dialog still writes
    // to the held segment and nothing breaks.
    kp::ComPtr<IKpPrimitiveItem> held = item;
    DialogsInUse deleting(std::make_shared<CFormulaEditDialogs>(kp::numerion::FormulaDialogRunner{},
                                                                [&](CLineAPane& pane) {
                                                                    EXPECT_EQ(board.range({held.get()})->Delete(),
                                                                              S_OK);
                                                                    item.reset();
                                                                    control<QCheckBox>(pane, 18027)->click();
                                                                    return true;
                                                                }));
    EXPECT_EQ(pen->EditPrimitiveItem(held.get()), S_OK);
    EXPECT_EQ(segment->m_endMarks, 1);
    EXPECT_TRUE(board.shown().empty());
}

} // namespace

namespace {

QString storedOf(IKpPrimitiveItem* item) {
    QString text;
    if (auto storage = kp::query<IKpStorage>(item)) storage->ToString(saveBaseInformation, &text);
    return text;
}

// The first canvas point over the item's bounds (widened) where the
// adjustments answer the handle, searched row by row.
std::optional<QPointF> handlePoint(IKpPrimitiveItem* item, int32_t handle) {
    kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(item);
    if (!adjustments) return std::nullopt;
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    for (float py = y - 20; py <= y + h + 20; py += 1)
        for (float px = x - 20; px <= x + w + 20; px += 1) {
            int32_t found = -1;
            if (SUCCEEDED(adjustments->FindAdjuster(px, py, &found)) && found == handle) return QPointF(px + 9, py + 9);
        }
    return std::nullopt;
}

} // namespace

// The plane figures and the plots are reshaped by their handles through the
// canvas's selection, as the solids are: the item answers the canvas's
// adjustment interface, the drag changes the figure (not its place alone),
// it is one undo step that puts the figure back, and a peer's board takes
// the same figure over.
TEST(ContentEditStep, AHandleDragReshapesTheFigureInOneUndoStepThatAPeerTakes) {
    const struct {
        const char* type;
        int32_t handle;
    } kinds[] = {{"KpMath2DCircle", 0},    {"KpMath2DSegment", 1},          {"KpMath2DTriangle", 2},
                 {"KpMath2DRectangle", 0}, {"KpMathToolCoordinateFunct", 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        MathBoard board, peer;
        peer.slide()->SetNetID(board.slideId());
        const QString type = QString::fromLatin1(k.type);
        kp::ComPtr<IKpPrimitiveItem> item = board.add(type);
        ASSERT_TRUE(item);
        kp::ComPtr<IKpPrimitiveItem> twin = peer.add(type, netIdOf(item.get()));
        ASSERT_TRUE(twin);
        // Away from the page's corner, as a figure drawn on the page stands.
        for (IKpPrimitiveItem* figure : {item.get(), twin.get()}) {
            kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(figure);
            ASSERT_TRUE(transform);
            transform->BeginTransform(translateTransform, 0);
            transform->Translate(150, 120, 0);
            transform->EndTransform(translateTransform, 0);
        }
        kp::ComPtr<IKpAdjustments> adjustments = kp::query<IKpAdjustments>(item.get());
        ASSERT_TRUE(adjustments) << "the item answers the canvas's adjustment interface";
        int32_t handles = 0;
        adjustments->GetAdjusterCount(&handles);
        ASSERT_GT(handles, k.handle);
        const std::optional<QPointF> at = handlePoint(item.get(), k.handle);
        ASSERT_TRUE(at);

        auto selection = CKpSelection::create();
        selection->SetPresentation(board.presentation.get());
        ASSERT_EQ(selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
        const QString before = storedOf(item.get());
        float x0 = 0, y0 = 0, w0 = 0, h0 = 0;
        item->GetBoundingBox(&x0, &y0, &w0, &h0);
        const int steps = board.undoable();
        ASSERT_EQ(selection->PenDown(float(at->x()), float(at->y())), CKpSelection::AdjustMode);
        selection->PenMove(float(at->x() + 12), float(at->y() + 9));
        selection->PenUp(float(at->x() + 25), float(at->y() + 18));
        const QString after = storedOf(item.get());
        EXPECT_NE(after, before);
        float x1 = 0, y1 = 0, w1 = 0, h1 = 0;
        item->GetBoundingBox(&x1, &y1, &w1, &h1);
        EXPECT_TRUE(std::fabs(w1 - w0) > 2 || std::fabs(h1 - h0) > 2) << "reshaped, not moved: " << w0 << "x" << h0
                                                                      << " -> " << w1 << "x" << h1;
        ASSERT_EQ(board.undoable(), steps + 1) << "one undo step";
        EXPECT_EQ(board.lastName(), QStringLiteral("Item_Content_Change"));

        ASSERT_EQ(peer.receive(published(board.last())), S_OK);
        EXPECT_EQ(storedOf(twin.get()).toStdString(), after.toStdString()) << "the peer's figure";

        ASSERT_EQ(board.ip()->UndoCommand(), S_OK);
        EXPECT_EQ(storedOf(item.get()), before);
        ASSERT_EQ(board.ip()->RedoCommand(), S_OK);
        EXPECT_EQ(storedOf(item.get()), after);
    }
}
