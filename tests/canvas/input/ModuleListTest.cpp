// The module template's defaults, the module list's start, its pen records
// and the tool switching rules with their remembered tools.
#include "InputTestKit.h"

#include "canvas/input/KpBuiltinModules.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Output variables are seeded with values the call must overwrite, so a method that returns
// without writing its result is caught.
TEST(ModuleTemplate, DefaultsPresentationOnceBranchAndClone) {
    DocumentFixture f;
    kp::ComPtr<CKpRecordingModule<7>> module = CKpRecordingModule<7>::create();
    IKpPresentation* first = f.ip();
    EXPECT_EQ(module->PutPresentation(first), S_OK);
    // The cast pointer is only a different non-null address, not a real presentation. The refusal
    // therefore has to come before anything is called through it, and the first presentation stays
    // bound.
    EXPECT_EQ(module->PutPresentation(reinterpret_cast<IKpPresentation*>(module.get())), E_FAIL);
    EXPECT_EQ(module->presentation(), first);

    // The recording module notes the parameter text and passes the call on to the template's
    // default, which takes the command number as the branch. That is why 245 comes back from
    // get_ModuleBranchID.
    EXPECT_EQ(module->OnProcessCommand(245, KpVariant(QStringLiteral("Pixel"))), S_OK);
    ULONG id = 0, branch = 0;
    module->get_ModuleID(&id);
    module->get_ModuleBranchID(&branch);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(branch, 245u);

    // A clone carries the constructor's branch and no presentation.
    kp::ComPtr<IKpModule> clone;
    ASSERT_EQ(module->Clone(clone.put()), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_NE(static_cast<IKpModule*>(module.get()), clone.get());
    // The variable still holds 245 from the original, so 0 shows that the clone did not copy the
    // branch.
    clone->get_ModuleBranchID(&branch);
    EXPECT_EQ(branch, 0u);
    // A module accepts a presentation once, so success here proves that the clone started unbound.
    EXPECT_EQ(clone->PutPresentation(first), S_OK);

    ULONG next = 99;
    EXPECT_EQ(module->AfterPenUpIsNeedSwitchModule(&next, nullptr, nullptr), S_OK);
    EXPECT_EQ(next, 0u);
    // The same object also answers as an item builder. Its default reports S_OK with a null item,
    // so a caller has to test the pointer and not just the result code.
    kp::ComPtr<IKpItemBuilder> builder = kp::query<IKpItemBuilder>(static_cast<IKpModule*>(module.get()));
    ASSERT_TRUE(builder);
    IKpPrimitiveItem* item = nullptr;
    EXPECT_EQ(builder->GetSupportItem(QStringLiteral("KpSmoothStroke"), &item), S_OK);
    EXPECT_EQ(item, nullptr);

    // The built-in stand-in has no working cursor.
    kp::ComPtr<CKpModulePlaceholder> holder = CKpModulePlaceholder::create();
    holder->SetIds(2, 0);
    // The failing call still clears its output: 5 becomes 0.
    intptr_t cursor = 5;
    EXPECT_EQ(holder->get_ModuleCursor(&cursor), E_FAIL);
    EXPECT_EQ(cursor, 0);
}

// Pens start on clones of tool 1, each with its own selection and render property, so state held
// by one pen's module cannot leak into another's or into the prototype.
TEST(ModuleList, StartRegistersToolsAndGivesEveryPenItsOwnClone) {
    InputFixture f;
    std::vector<ULONG> ids;
    for (const auto& m : f.modules->prototypes()) {
        ULONG id = 0;
        m->get_ModuleID(&id);
        ids.push_back(id);
    }
    // Load order of the served tools, then pan and zoom (16) and paste (8).
    EXPECT_EQ(ids, (std::vector<ULONG>{1, 3, 4, 2, 6, 7, 26, 10, 9, 16, 8}));

    int32_t pens = 0;
    f.modules->GetDevicePenCount(&pens);
    EXPECT_EQ(pens, 11);
    IKpModule* prototype = nullptr;
    ASSERT_EQ(f.modules->FindModules(1, VARIANT_FALSE, &prototype), S_OK);
    ASSERT_TRUE(prototype);
    // Seeding the set with the prototype makes the insertion below fail for a pen that holds the
    // prototype itself, as well as for two pens that share a clone.
    std::set<IKpModule*> seen{prototype};
    for (int pen = 0; pen < 11; ++pen) {
        CKpMultiPen* record = f.modules->pen(pen);
        ASSERT_TRUE(record && record->module && record->selection && record->renderProperty) << pen;
        EXPECT_TRUE(seen.insert(record->module.get()).second) << "pen " << pen << " shares its module";
        EXPECT_EQ(f.moduleOf(pen), 1u);
        // E_FAIL is the answer of a module that already has a presentation, so it serves here as
        // the test for being bound.
        EXPECT_EQ(record->module->PutPresentation(f.ip()), E_FAIL) << "a clone is bound to the presentation";
    }
    // Id 12 is not in the list. The lookup still returns S_OK and reports the miss through a null
    // pointer, so the pointer starts out non-null.
    IKpModule* none = reinterpret_cast<IKpModule*>(1);
    EXPECT_EQ(f.modules->FindModules(12, VARIANT_TRUE, &none), S_OK);
    EXPECT_EQ(none, nullptr);

    // Pen arguments: -1 the current pen, an index, else a bound device id.
    kp::ComPtr<IKpSelection> a, b;
    EXPECT_EQ(f.modules->get_Selection(-1, a.put()), S_OK);
    EXPECT_EQ(a.get(), static_cast<IKpSelection*>(f.modules->pen(0)->selection.get()));
    EXPECT_EQ(f.modules->get_Selection(4711, b.put()), E_FAIL);
    // The same device id fails before this call and resolves to pen 1 after it: the first binding
    // skips pen 0.
    f.modules->BindDevicePen(4711, false);
    EXPECT_EQ(f.modules->get_Selection(4711, b.put()), S_OK);
    EXPECT_EQ(b.get(), static_cast<IKpSelection*>(f.modules->pen(1)->selection.get()));
    // Valid indices run from 0 to 10, so 11 is one past the end. Among negative numbers only -1
    // has a meaning; the others are refused and not taken as the current pen.
    EXPECT_EQ(f.modules->SetPenCursor(11, 1), E_FAIL);
    EXPECT_EQ(f.modules->SetPenCursor(-2, 1), E_FAIL);
    EXPECT_EQ(f.modules->SetPenCursor(-100, 1), E_FAIL);
    EXPECT_EQ(f.presentation->modules(), static_cast<IKpModules*>(f.modules.get()));
}

// When the maker fails, the list is still created but its pens are unusable. Direct calls report
// E_FAIL, while routing a message still returns S_OK, so the empty log is the evidence that no
// module was reached.
TEST(ModuleList, PensWithoutARenderPropertyAreNeverUsed) {
    InputFixture f([](IKpRenderProperty** p) {
        *p = nullptr;
        return E_FAIL;
    });
    kp::ComPtr<IKpSelection> selection;
    EXPECT_EQ(f.modules->get_Selection(0, selection.put()), E_FAIL);
    EXPECT_EQ(f.modules->ProcessSwitchModule(2, 0, KpVariant(), 0), E_FAIL);
    EXPECT_EQ(f.route(CKpModules::MouseDown, mouseText(5, 5)), S_OK);
    EXPECT_TRUE(moduleLog().isEmpty());
}

// One call of ProcessSwitchModule and the result it must give. A null parameter becomes an empty
// variant, which is not the same as a text.
struct SwitchStep {
    LONG pen;
    ULONG id;
    ULONG branch;
    const char16_t* parameter; // null: empty variant
    HRESULT result;
};
// A run of switches, an optional step back, and the tool and branch pen 0 must end on. In the
// cases below, type 0 returns to the last stroke tool, 1 to the last eraser and 2 to the previous
// tool.
struct SwitchCase {
    const char* name;
    std::vector<SwitchStep> steps;
    int backType; // -1: none, else Switch2PreCommand(pen 0, type)
    ULONG wantId;
    ULONG wantBranch;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchTable : public ::testing::TestWithParam<SwitchCase> {};

// The steps build up the remembered tools in order, so a case depends on its whole sequence. Each
// case gets a fresh fixture whose pens start on tool 1, branch 0.
TEST_P(SwitchTable, EndsOnTheRememberedTool) {
    InputFixture f;
    const SwitchCase& c = GetParam();
    for (const SwitchStep& s : c.steps) {
        const KpVariant parameter = s.parameter ? KpVariant(QString::fromUtf16(s.parameter)) : KpVariant();
        EXPECT_EQ(f.modules->ProcessSwitchModule(s.id, s.branch, parameter, s.pen), s.result)
            << c.name << " switching to " << s.id;
    }
    if (c.backType >= 0) f.modules->Switch2PreCommand(0, PreCommandType(c.backType), KpVariant(QString()));
    EXPECT_EQ(f.moduleOf(0), c.wantId) << c.name;
    EXPECT_EQ(f.branchOf(0), c.wantBranch) << c.name;
}

// For example, the maths case goes 2, 26, 7 and steps back to 6, because 26 was stored as
// selection. The pan case goes 2, 16, 6 and steps back to 2, because 16 left no trace. An unknown
// tool and a mode text both leave the pen on tool 1, although the second returns S_OK.
INSTANTIATE_TEST_SUITE_P(
    Switching, SwitchTable,
    ::testing::Values(
        SwitchCase{"eraser branch kept", {{0, 7, 245, nullptr, S_OK}, {0, 2, 0, nullptr, S_OK}}, 1, 7, 245},
        SwitchCase{"stroke tool kept", {{0, 2, 0, nullptr, S_OK}, {0, 6, 0, nullptr, S_OK}}, 0, 2, 0},
        SwitchCase{"previous tool", {{0, 6, 0, nullptr, S_OK}, {0, 9, 0, nullptr, S_OK}}, 2, 6, 0},
        SwitchCase{"maths recognition remembered as selection",
                   {{0, 2, 0, nullptr, S_OK}, {0, 26, 0, nullptr, S_OK}, {0, 7, 244, nullptr, S_OK}}, 2, 6, 0},
        SwitchCase{"unknown tool", {{0, 13, 0, nullptr, E_FAIL}}, -1, 1, 0},
        SwitchCase{"input mode text only", {{0, 2, 0, u"FHZTB", S_OK}}, -1, 1, 0},
        SwitchCase{"pan is never remembered",
                   {{0, 2, 0, nullptr, S_OK}, {0, 16, 1, nullptr, S_OK}, {0, 6, 0, nullptr, S_OK}}, 2, 2, 0}));

// Asking for the current tool and branch without a parameter must keep the module object and
// whatever state it holds. With a parameter, the module is made anew even if id and branch are the
// same, so pointers to the old one must not be kept across such a switch.
TEST(ModuleList, SameSwitchKeepsTheModuleAParameterRemakesIt) {
    InputFixture f;
    IKpModule* before = f.modules->pen(0)->module.get();
    EXPECT_EQ(f.modules->ProcessSwitchModule(1, 0, KpVariant(), 0), S_OK);
    EXPECT_EQ(f.modules->pen(0)->module.get(), before);
    EXPECT_EQ(f.modules->ProcessSwitchModule(7, 245, KpVariant(QStringLiteral("Circle_Unchange")), 0), S_OK);
    // The cast relies on loadTestModule, which serves the tool with id 7 as this recording class.
    auto* eraser = static_cast<CKpRecordingModule<7>*>(f.modules->pen(0)->module.get());
    EXPECT_EQ(eraser->lastParameter, QStringLiteral("Circle_Unchange"));
    EXPECT_EQ(f.modules->ProcessSwitchModule(7, 245, KpVariant(QStringLiteral("Pixel")), 0), S_OK);
    EXPECT_NE(static_cast<IKpModule*>(eraser), f.modules->pen(0)->module.get());
}

TEST(ModuleList, IdlePensFollowTheSwitchingPenAWritingPenKeepsItsTool) {
    InputFixture f;
    // Pen 3 is down through a board pen; every other pen follows pen 0.
    f.modules->pen(3)->writing = 1;
    kp::ComPtr<IKpRenderProperty> look;
    f.modules->GetPenRenderProperty(0, look.put());
    // This has to change pen 0's live property, not a copy: the loop below expects the colour on
    // pen 0 too, and nothing hands the look back.
    look->SetDrawColor(0xFF112233u);
    ASSERT_EQ(f.modules->ProcessSwitchModule(2, 0, KpVariant(), 0), S_OK);
    for (int pen = 0; pen < 11; ++pen) {
        EXPECT_EQ(f.moduleOf(pen), pen == 3 ? 1u : 2u) << pen;
        kp::ComPtr<IKpRenderProperty> other;
        f.modules->GetPenRenderProperty(pen, other.put());
        ULONG colour = 0;
        other->GetDrawColor(&colour);
        if (pen != 3) EXPECT_EQ(colour, 0xFF112233u) << pen;
    }
    // The writing pen itself cannot be switched.
    EXPECT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 3), S_FALSE);

    // A tool only one pen may use: followers hold a stand-in.
    f.modules->pen(3)->writing = 0;
    ASSERT_EQ(f.modules->ProcessSwitchModule(9, 0, KpVariant(), 0), S_OK);
    intptr_t cursor = 0;
    EXPECT_EQ(f.modules->pen(5)->module->get_ModuleCursor(&cursor), E_FAIL);
    EXPECT_EQ(f.moduleOf(5), 9u);
}

TEST(ModuleList, WritingStateDrawItemsAndPensSame) {
    InputFixture f;
    // Seeded with -1, which is VARIANT_TRUE, so the first check passes only if the call writes its
    // answer.
    VARIANT_BOOL writing = -1;
    f.modules->IsWriting(&writing);
    EXPECT_EQ(writing, VARIANT_FALSE);
    f.route(CKpModules::BoardDown, boardText(7, 10, 10));
    f.modules->IsWriting(&writing);
    EXPECT_EQ(writing, VARIANT_TRUE);
    f.route(CKpModules::BoardUp, boardText(7, 10, 10));
    f.modules->IsWriting(&writing);
    EXPECT_EQ(writing, VARIANT_FALSE);

    // Eleven draw-item slots: the twelfth item is listed but has no slot.
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 12; ++i) items.push_back(f.addProbe(float(i), 0));
    for (int i = 0; i < 11; ++i) EXPECT_EQ(f.modules->AddDrawItem(items[size_t(i)].get()), S_OK);
    // E_FAIL here does not mean that nothing happened: the item has joined the list, which now
    // holds 12, and still has to be removed. Removing it a second time is harmless and returns
    // S_OK.
    EXPECT_EQ(f.modules->AddDrawItem(items[11].get()), E_FAIL);
    EXPECT_EQ(f.modules->drawItems().size(), 12u);
    EXPECT_EQ(f.modules->RemoveDrawItem(items[11].get()), S_OK);
    EXPECT_EQ(f.modules->RemoveDrawItem(items[11].get()), S_OK);
    EXPECT_EQ(f.modules->drawItems().size(), 11u);

    EXPECT_TRUE(f.modules->pensSame());
    f.modules->SetPensSame(VARIANT_FALSE);
    EXPECT_FALSE(f.modules->pensSame());
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), and it does not turn the setting on.
    f.modules->SetPensSame(5);
    EXPECT_FALSE(f.modules->pensSame());
    f.modules->SetPensSame(VARIANT_TRUE);
    EXPECT_TRUE(f.modules->pensSame());
}

// The tool stays through the down and changes with the up. The log shows a single up, so the
// selection tool that takes over does not receive the same event again.
TEST(ModuleList, OneShotToolGoesBackToSelectionAfterItsPenUp) {
    InputFixture f;
    ASSERT_EQ(f.modules->ProcessSwitchModule(10, 0, KpVariant(), 0), S_OK);
    f.route(CKpModules::MouseDown, mouseText(5, 5));
    EXPECT_EQ(f.moduleOf(0), 10u);
    f.route(CKpModules::MouseUp, mouseText(6, 6));
    EXPECT_EQ(f.moduleOf(0), 6u);
    EXPECT_EQ(moduleLog(), (QStringList{"P0 down 5,5 -0.5", "P0 up 6,6 -0.5"}));
}

} // namespace

namespace {

TEST(ModuleList, PenLookPreviewDeviceTypeAndReset) {
    InputFixture f;
    // A look given to every pen reaches each of them.
    kp::ComPtr<IKpRenderProperty> look;
    f.modules->GetPenRenderProperty(4, look.put());
    look->SetWidth(9.0f);
    // Here -1 addresses every pen, while in get_Selection it means the current one. The look comes
    // from pen 4, and each pen must end up with its width and with a saved text of its properties.
    ASSERT_EQ(f.modules->SetPenRenderProperty(-1, look.get()), S_OK);
    for (int pen = 0; pen < 11; ++pen) {
        kp::ComPtr<IKpRenderProperty> p;
        f.modules->GetPenRenderProperty(pen, p.put());
        float width = 0;
        p->GetWidth(&width);
        EXPECT_FLOAT_EQ(width, 9.0f) << pen;
        EXPECT_FALSE(f.modules->pen(pen)->savedRenderText.isEmpty());
    }
    // 42 is neither a pen index nor a bound device id.
    EXPECT_EQ(f.modules->SetPenRenderProperty(42, look.get()), E_FAIL);

    QImage preview;
    for (ULONG id : {3u, 6u, 7u, 16u})
        EXPECT_EQ(f.modules->GetPenModulePreviewBitmap(80, 20, id, 0, look.get(), &preview), E_FAIL) << id;
    // Tool 1 is not among the refused ids above, so the zero width is what gives E_INVALIDARG.
    EXPECT_EQ(f.modules->GetPenModulePreviewBitmap(0, 20, 1, 0, look.get(), &preview), E_INVALIDARG);

    // 7 puts the board into input mode 1 and the core into its second layout.
    struct Restore {
        // SetDeviceType changes globals that later tests would inherit. A destructor puts them
        // back even when a failing ASSERT leaves the test early.
        ~Restore() {
            kp::input::g_coreLayout = 1;
            kp::input::g_singleTouchGesture = 0;
        }
    } restore;
    // An unknown device type is accepted without effect: the result is S_OK and the input mode
    // stays 0.
    EXPECT_EQ(f.modules->SetDeviceType(12345), S_OK);
    EXPECT_EQ(f.modules->inputMode(), 0);
    EXPECT_EQ(f.modules->SetDeviceType(7), S_OK);
    EXPECT_EQ(f.modules->inputMode(), 1);
    EXPECT_EQ(kp::input::g_coreLayout, 0);
    EXPECT_EQ(kp::input::g_singleTouchGesture, 1);

    // Tools that must not outlive a change of slide go back to selection.
    ASSERT_EQ(f.modules->ProcessSwitchModule(26, 0, KpVariant(), 0), S_OK);
    f.modules->ResetPenModules();
    EXPECT_EQ(f.moduleOf(0), 6u);
    // The presentation's own helpers now reach the real list.
    f.modules->pen(2)->selection->AddPrimitiveItem(VARIANT_TRUE, f.addProbe(1, 1).get(), 1);
    f.presentation->ClearAllPenSelections();
    // Starts at 5 so that the 0 expected below has to come from Count.
    LONG count = 5;
    f.modules->pen(2)->selection->Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(f.presentation->IsPenWriting());
}

} // namespace

namespace {

// The product's order: the presentation goes and takes its module list with
// it, while pens still hold selected items and one is mid-gesture.
TEST(ModuleList, GoesAwayWithItsPresentation) {
    // Rounds 0 and 2 let the list go with its presentation, and round 1 keeps it alive. The last
    // round shows that a fresh pair still works after an orphaned list has been released.
    for (int round = 0; round < 3; ++round) {
        // Despite the name, this is an owning reference: in round 1 it alone keeps the list alive
        // past the inner scope.
        kp::ComPtr<CKpModules> weak;
        {
            // InputFixture would not do here, because its destructor detaches the list and calls
            // finalRelease before the presentation goes. Locals die in reverse order, so the item
            // and list references are dropped first and the presentation last.
            DocumentFixture f;
            f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            kp::ComPtr<CKpModules> modules = CKpModules::CreateFor(f.presentation.get(), &loadTestModule);
            auto item = f.addProbe(10, 10);
            modules->pen(2)->selection->AddPrimitiveItem(VARIANT_TRUE, item.get(), 1);
            modules->pen(2)->selection->PressItem(12, 12);
            // No matching up follows, so pen 5 is still down when everything is torn down.
            modules->MessageRouting(CKpModules::BoardDown, boardText(5, 1, 1));
            if (round == 1) weak = modules; // the list outlives the presentation
        }
        if (weak) {
            // With the presentation gone, entry points must fail cleanly instead of reaching
            // through it, even for the pen that was left mid-gesture.
            EXPECT_EQ(weak->MessageRouting(CKpModules::BoardMove, boardText(5, 2, 2)), E_FAIL);
            EXPECT_EQ(weak->ProcessSwitchModule(2, 0, KpVariant(), 0), E_FAIL);
            kp::ComPtr<IKpSelection> selection;
            EXPECT_EQ(weak->get_Selection(0, selection.put()), E_FAIL);
            weak.reset();
        }
    }
}

} // namespace

namespace {

// An item that names the text tool as its editor.
class CKpEditableProbe : public CKpProbeItem {
public:
    // Each output pointer may be null and is then skipped.
    HRESULT GetEditModuleInfo(ULONG* id, ULONG* branch, KpVariant* parameter) override {
        if (id) *id = editor;
        if (branch) *branch = 0;
        if (parameter) *parameter = KpVariant(QStringLiteral("edit"));
        return S_OK;
    }
    // Left public so that a test can name another tool on an item already in use.
    ULONG editor = 9;
};

// Editing switches pen 0 to the tool the item names and then passes the item to that tool's
// module. An item without an editor fails and leaves the pen on tool 1.
TEST(ModuleList, AnItemIsEditedByTheToolItNames) {
    InputFixture f;
    kp::ComPtr<IKpPrimitiveItem> plain = f.addProbe(1, 1);
    EXPECT_EQ(f.modules->ModuleEditPrimitiveItem(plain.get()), E_FAIL) << "names no editor";
    EXPECT_EQ(f.moduleOf(0), 1u);

    auto* editable = new CKpEditableProbe;
    static_cast<IKpPrimitiveItem*>(editable)->AddRef(); // the one reference, held by item
    kp::ComPtr<IKpPrimitiveItem> item = kp::ComPtr<IKpPrimitiveItem>::adopt(static_cast<IKpPrimitiveItem*>(editable));
    // The recording module logs this id, which shows that the very item, and not just the switch,
    // reached tool 9.
    item->put_NetID(4242);
    ASSERT_EQ(f.modules->ModuleEditPrimitiveItem(item.get()), S_OK);
    EXPECT_EQ(f.moduleOf(0), 9u);
    EXPECT_EQ(moduleLog(), QStringList{"M9 edit 4242"});
    // The raw pointer stays valid because item still holds the reference.
    editable->editor = 13; // a tool this list does not have
    EXPECT_EQ(f.modules->ModuleEditPrimitiveItem(item.get()), E_FAIL);
}

} // namespace
