// Typing into a formula of 300 nodes in the editor's control: each keystroke
// goes to the node, the formula is laid out again and the control repainted
// (goal: under 16 ms a keystroke).
#include "bench/support/OffscreenMain.h"
#include "plugins/mathematics/formula/editor/FormulaCtrl.h"
#include "plugins/mathematics/formula/model/BinTree.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace kp::formula;

// A node stripped of the children CreateNode may have given it, so the caller can hang its own on
// both sides without leaving the old ones behind.
CNode* bare(CBinTree& t, const char* kind) {
    CNode* n = t.CreateNode(QLatin1String(kind));
    delete n->DetachLeft();
    delete n->DetachRight();
    return n;
}

CNode* var(CBinTree& t, const QString& text) {
    CNode* v = bare(t, "NT_VARIABLE");
    v->SetDisplayText(text);
    return v;
}

// Counts a subtree, with null as zero.
int count(const CNode* n) { return n ? 1 + count(n->GetLeft()) + count(n->GetRight()) : 0; }

// Sums of fractions, 300 nodes: ((a0/b0 + a1/b1) + ...), with the first
// numerator the node typed into.
CNode* build(CBinTree& t, CNode** typed) {
    CNode* root = t.NewTree(QStringLiteral("NT_BEGIN"));
    *typed = var(t, QStringLiteral("a"));
    CNode* sum = bare(t, "NT_DIVISION");
    sum->SetLeft(*typed);
    sum->SetRight(var(t, QStringLiteral("b")));
    // Each round adds four nodes, an operator over a three-node fraction, so the sum grows 3, 7,
    // 11 and so on to 295, where 295 + 5 passes the limit. The old sum becomes the left child each
    // time, which leaves the typed node at the deepest end of the left chain.
    for (int i = 1; count(sum) + 5 <= 299; ++i) {
        CNode* fraction = bare(t, "NT_DIVISION");
        fraction->SetLeft(var(t, QStringLiteral("a%1").arg(i)));
        fraction->SetRight(var(t, QStringLiteral("b%1").arg(i)));
        CNode* plus = bare(t, i % 2 ? "NT_PLUS" : "NT_MINUS");
        plus->SetLeft(sum);
        plus->SetRight(fraction);
        sum = plus;
    }
    // The child that came with the new tree is deleted before the sum takes its place; ApplyFormat
    // then runs on the fully linked tree.
    delete root->DetachRight();
    root->SetRight(sum);
    t.ApplyFormat(nullptr);
    return root;
}

void BM_TypeIntoA300NodeFormula(benchmark::State& state) {
    CBinTree tree;
    CNode* typed = nullptr;
    build(tree, &typed);
    state.counters["nodes"] = count(tree.GetRoot());
    // Declared after the tree, so it is destroyed before the tree it points to.
    CFormulaCtrl control;
    control.resize(1000, 400);
    control.SetTree(&tree);
    control.show();
    // Lets the events of showing the control run before the typing starts, outside the timed loop.
    QApplication::processEvents();
    tree.SetSelection(typed, 1);
    // This first key goes to the viewport with the node selected and has to open the in-place
    // edit; the timed keys go straight to that edit.
    QTest::keyClick(control.viewport(), Qt::Key_A);
    CFormulaInPlaceEdit* edit = control.inPlaceEdit();
    if (!edit) {
        state.SkipWithError("no in-place edit opened");
        return;
    }
    int typedCount = 0;
    for (auto _ : state) {
        QTest::keyClick(edit, Qt::Key_X);
        // Resets the text every 16 keys with the clock stopped. After a reset it grows from one
        // letter to 17 at most, so the cost of a key doesn't rise with the number of iterations.
        if (++typedCount % 16 == 0) {
            state.PauseTiming();
            edit->setText(QStringLiteral("a"));
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypeIntoA300NodeFormula)->Unit(benchmark::kMillisecond);

} // namespace

// The control is a widget, so this needs a QApplication where the drawing benchmarks manage with a
// QGuiApplication.
int main(int argc, char** argv) { return kpbench::RunOffscreen<QApplication>(argc, argv); }
