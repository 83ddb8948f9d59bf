// Formula items lay out and draw their tree at every paint: a 10 x 10 matrix
// of fractions and a 200-term sum, laid out and drawn on a picture (goal:
// under 5 ms each).
#include "bench/support/OffscreenMain.h"
#include "plugins/mathematics/formula/model/BinTree.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace kp::formula;

namespace {

// Makes a node of the given kind with exactly these two children. Children that CreateNode may
// have put there are detached and deleted first; deleting null does nothing, so a kind without
// them needs no test. Either child may be null, which ends a chain.
CNode* attach(CBinTree& t, const char* kind, CNode* l, CNode* r) {
    CNode* n = t.CreateNode(kind);
    delete n->DetachLeft();
    delete n->DetachRight();
    n->SetLeft(l);
    n->SetRight(r);
    return n;
}

CNode* var(CBinTree& t, const QString& text) {
    CNode* v = t.CreateNode("NT_VARIABLE");
    v->SetDisplayText(text);
    return v;
}

void matrixOfFractions(CBinTree& t) {
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* lines = nullptr;
    // Both loops run backwards because each new node becomes the head of its chain, so row 0 and
    // column 0 end up first. Elements are chained through their right child with the fraction on
    // the left; lines are chained through their left child with their elements on the right. The
    // matrix comes to 411 nodes: 100 elements of four nodes each, 10 lines and the matrix itself.
    for (int row = 9; row >= 0; --row) {
        CNode* elements = nullptr;
        for (int col = 9; col >= 0; --col)
            elements = attach(t, "NT_ELEMENT",
                              attach(t, "NT_DIVISION", var(t, QString::number(row)), var(t, QString::number(col))),
                              elements);
        lines = attach(t, "NT_LINE", lines, elements);
    }
    t.ReplaceNode(root->GetRight(), attach(t, "NT_MATRIX", lines, nullptr));
}

void longSum(CBinTree& t) {
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* chain = var(t, "a199");
    // Nests to the right, a0 + (a1 + (... + a199)), giving 199 plus nodes over 200 variables. The
    // tree is thus 200 levels deep, which also exercises deep nesting in layout and drawing.
    for (int i = 198; i >= 0; --i) chain = attach(t, "NT_PLUS", var(t, QStringLiteral("a%1").arg(i)), chain);
    t.ReplaceNode(root->GetRight(), chain);
}

void layoutAndDraw(benchmark::State& state, void (*build)(CBinTree&)) {
    CBinTree t;
    build(t);
    QImage image(4000, 1200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        PainterCanvas canvas(&p);
        // The layout comes first and its rectangle is handed to Draw, so each pass times both,
        // along with setting up the painter and canvas.
        const FormulaRect r = t.GetTreeRect(canvas);
        t.Draw(canvas, r, true);
        benchmark::DoNotOptimize(r);
    }
}

void BM_MatrixOfFractions10x10(benchmark::State& state) { layoutAndDraw(state, matrixOfFractions); }
void BM_Sum200Terms(benchmark::State& state) { layoutAndDraw(state, longSum); }

BENCHMARK(BM_MatrixOfFractions10x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum200Terms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen<QGuiApplication>(argc, argv); }
