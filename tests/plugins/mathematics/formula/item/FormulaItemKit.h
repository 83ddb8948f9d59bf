// Formula items and trees for the formula item's tests and benchmark.
#pragma once

#include "plugins/mathematics/formula/item/KpMathToolExpressions.h"

#include <QImage>
#include <QPainter>

namespace kptest {

using kp::formula::CBinTree;
using kp::formula::CNode;
using kp::numerion::CKpMathToolExpressions;

// The new node has no parent yet, so the caller has to hang it in the tree with SetLeft or
// SetRight.
inline CNode* formulaVariable(CBinTree& t, const QString& text) {
    CNode* v = t.CreateNode(QStringLiteral("NT_VARIABLE"));
    v->SetDisplayText(text);
    return v;
}

// A formula of about `nodes` nodes: x0 / x1 + x2 + ... under the start node.
inline void makeFormula(CBinTree& t, int nodes) {
    CNode* root = t.NewTree(QStringLiteral("NT_BEGIN"));
    CNode* division = t.CreateNode(QStringLiteral("NT_DIVISION"));
    // Whatever operands the new node already holds are detached and deleted, which frees both
    // slots for the real ones. Deleting null is harmless.
    delete division->DetachLeft();
    delete division->DetachRight();
    division->SetLeft(formulaVariable(t, QStringLiteral("a")));
    division->SetRight(formulaVariable(t, QStringLiteral("b")));
    CNode* sum = division;
    // The start node, the division, a and b make 4 nodes, and each pass adds a plus and a
    // variable. For 9 the loop runs with i = 4, 6 and 8 and gives 10 nodes: ((a / b + x4) + x6) +
    // x8.
    for (int i = 4; i < nodes; i += 2) {
        CNode* plus = t.CreateNode(QStringLiteral("NT_PLUS"));
        delete plus->DetachLeft();
        delete plus->DetachRight();
        plus->SetLeft(sum);
        plus->SetRight(formulaVariable(t, QStringLiteral("x%1").arg(i)));
        sum = plus;
    }
    delete root->DetachRight();
    root->SetRight(sum);
}

inline kp::ComPtr<CKpMathToolExpressions> formulaItem(int nodes = 0) {
    kp::ComPtr<CKpMathToolExpressions> item = CKpMathToolExpressions::create();
    // With 0 nodes SetFormula is not called, and the item stays as create() made it, with an empty
    // formula.
    if (item && nodes > 0) {
        CBinTree t;
        makeFormula(t, nodes);
        item->SetFormula(t);
    }
    return item;
}

// The item painted on white at its place.
inline QImage paintFormula(CKpMathToolExpressions& item, int width = 400, int height = 200) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    static_cast<IKpPrimitiveItem*>(&item)->PerformItemPaint(&painter, 0, 0, float(width), float(height));
    painter.end();
    return image;
}

} // namespace kptest
