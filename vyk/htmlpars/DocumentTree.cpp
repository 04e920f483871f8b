#include "vyk/htmlpars/DocumentTree.h"

#include "vyk/htmlpars/HtNode.h"

namespace vyk {

namespace {

// N itself, or the first (Forward) or last node of the document inside the anonymous box
// N; none for an empty box. Anonymous boxes nest a few levels at most (a table, its row
// group, row and cell), so the descent is shallow.
THtNode* DocumentNodeAt(THtNode* N, bool Forward) {
  if (!N->AnonymousBox) return N;
  const int32_t n = N->Count();
  for (int32_t k = 0; k < n; ++k)
    if (THtNode* r = DocumentNodeAt(N->GetNode(Forward ? k : n - 1 - k), Forward)) return r;
  return nullptr;
}

THtNode* DocumentSibling(const THtNode* N, bool Forward) {
  for (const THtNode* n = N; n; n = n->Parent()) {
    for (THtNode* s = Forward ? n->NextSibling() : n->PreviousSibling(); s;
         s = Forward ? s->NextSibling() : s->PreviousSibling())
      if (THtNode* r = DocumentNodeAt(s, Forward)) return r;
    if (!n->Parent() || !n->Parent()->AnonymousBox) return nullptr;
  }
  return nullptr;
}

THtNode* DocumentChild(const THtNode* N, bool Forward) {
  const int32_t n = N ? N->Count() : 0;
  for (int32_t k = 0; k < n; ++k)
    if (THtNode* r = DocumentNodeAt(N->GetNode(Forward ? k : n - 1 - k), Forward)) return r;
  return nullptr;
}

}  // namespace

THtNode* HtDocumentParent(const THtNode* N) {
  THtNode* p = N ? N->Parent() : nullptr;
  while (p && p->AnonymousBox) p = p->Parent();
  return p;
}

THtNode* HtPreviousDocumentSibling(const THtNode* N) { return N ? DocumentSibling(N, false) : nullptr; }

THtNode* HtNextDocumentSibling(const THtNode* N) { return N ? DocumentSibling(N, true) : nullptr; }

THtNode* HtFirstDocumentChild(const THtNode* N) { return DocumentChild(N, true); }

THtNode* HtLastDocumentChild(const THtNode* N) { return DocumentChild(N, false); }

}  // namespace vyk
