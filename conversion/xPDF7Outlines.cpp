// TOutlineStore: a document's outline tree kept in a pointer tree while pages move.
#include <map>
#include <set>

#include "conversion/ItemContainers/IcPointerTree.h"
#include "conversion/ItemContainers/ItemHandler.h"
#include "conversion/xPDF7.h"

namespace conversion {

namespace {

// One handler for every store, made on first use; freed at shut-down.
TIcItemHandler* gOutlineHandler = nullptr;

void FreeOutlineItem(void* PItem) {
  delete static_cast<TPDFOutline*>(TIcPointerTree::Pointer(PItem));
  TIcPointerTree::SetPointer(PItem, nullptr);
}

TIcItemHandler* OutlineHandler() {
  if (gOutlineHandler == nullptr) {
    gOutlineHandler = new TIcItemHandler;
    gOutlineHandler->SetItemSize(8);
    gOutlineHandler->SetOnInitItem(InitPointerItem);
    gOutlineHandler->SetOnFreeItem(FreeOutlineItem);
    gOutlineHandler->SetOnCopyItem(CopyPointerItem);
  }
  return gOutlineHandler;
}

// Named limit: a damaged outline chain that loops is read once.
constexpr size_t kMaxOutlines = 100000;

}  // namespace

void FinalizeOutlineStore() {
  if (gOutlineHandler != nullptr) FreeHandlerDeferred(gOutlineHandler);
}

TOutlineStore::TOutlineStore(TxPDF* PDF) : FPDF(PDF), FTree(std::make_unique<TIcPointerTree>(OutlineHandler())) {
  std::set<int> seen;
  // Depth first: (outline id, parent item) pairs still to read, siblings kept in order.
  struct Pending {
    int id;
    void* parent;
  };
  std::vector<Pending> stack;
  const int first = FPDF->GetFirstOutline();
  if (first > 0) stack.push_back({first, nullptr});
  while (!stack.empty() && seen.size() < kMaxOutlines) {
    const Pending cur = stack.back();
    stack.pop_back();
    if (cur.id <= 0 || !seen.insert(cur.id).second) continue;
    auto* rec = new TPDFOutline;
    rec->Title = platform::Utf8ToString(FPDF->OutlineTitle(cur.id));
    rec->Page = FPDF->GetOutlinePage(cur.id);
    rec->HasTarget = FPDF->GetOutlineDestinationXYZ(cur.id, rec->LeftIsNull, rec->TopIsNull, rec->Left, rec->Top) != 0;
    void* item = FTree->InsertItemChildLast(cur.parent);
    TIcPointerTree::SetPointer(item, rec);
    // The sibling comes after this item's children.
    const int next = FPDF->GetNextOutline(cur.id);
    if (next > 0) stack.push_back({next, cur.parent});
    const int child = FPDF->GetFirstChildOutline(cur.id);
    if (child > 0) stack.push_back({child, item});
  }
}

TOutlineStore::~TOutlineStore() = default;

int32_t TOutlineStore::Count() const { return FTree->Count(); }

void TOutlineStore::Restore() {
  FPDF->SelectPage(1);
  // Positions count from the bottom left.
  FPDF->SetOrigin(0);
  const double height = FPDF->PageHeight();
  std::map<void*, int> ids;  // item -> new outline id
  for (void* item = FTree->PFirstItem(); item != nullptr; item = TIcTree::PNextItem(item)) {
    const auto* rec = static_cast<const TPDFOutline*>(TIcPointerTree::Pointer(item));
    void* parentItem = TIcTree::PParentItem(item);
    const auto parent = ids.find(parentItem);
    const int parentId = parent != ids.end() ? parent->second : 0;
    const int id = FPDF->NewOutline(parentId, platform::StringToUtf8(rec->Title), rec->Page, height);
    ids[item] = id;
    if (id > 0 && rec->HasTarget)
      FPDF->SetOutlineDestinationXYZ(id, rec->LeftIsNull, rec->TopIsNull, rec->Left, rec->Top);
  }
}

}  // namespace conversion
