// Small trees and walks shared by the formula model tests.
#pragma once

#include "plugins/mathematics/formula/model/BinTree.h"

#include <functional>
#include <vector>

namespace kp::formula::test {

inline void preorder(CNode* n, const std::function<void(CNode*)>& visit) {
    if (!n) return;
    visit(n);
    preorder(n->GetLeft(), visit);
    preorder(n->GetRight(), visit);
}

inline std::vector<CNode*> nodesOf(CNode* root) {
    std::vector<CNode*> out;
    preorder(root, [&](CNode* n) { out.push_back(n); });
    return out;
}

// A variable node showing the text.
inline CNode* variable(CBinTree& t, const QString& text) {
    CNode* v = t.CreateNode(QStringLiteral("NT_VARIABLE"));
    v->SetDisplayText(text);
    return v;
}

inline CNode* binary(CBinTree& t, const QString& kind, CNode* l, CNode* r) {
    CNode* n = t.CreateNode(kind);
    delete n->DetachLeft();
    delete n->DetachRight();
    n->SetLeft(l);
    n->SetRight(r);
    return n;
}

} // namespace kp::formula::test
