// The document's own tree seen through the boxes the layout adds to it (anonymous table
// boxes, THtNode::AnonymousBox): such a box stands for the children it holds. Selector
// matching and the markup writers walk the tree this way, so that a box made round an
// element changes neither what its neighbours are nor what is written.
#pragma once

namespace vyk {

class THtNode;

// The nearest ancestor the document has.
THtNode* HtDocumentParent(const THtNode* N);
// The sibling before or after N in the document's tree: an anonymous box counts as its
// children, and past the end of one the walk goes on beside it.
THtNode* HtPreviousDocumentSibling(const THtNode* N);
THtNode* HtNextDocumentSibling(const THtNode* N);
// The first and last child of N in the document's tree.
THtNode* HtFirstDocumentChild(const THtNode* N);
THtNode* HtLastDocumentChild(const THtNode* N);

}  // namespace vyk
