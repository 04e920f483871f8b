#include "vyk/htmldraw/document/ElementClassTable.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/ElementClasses.h"

namespace vyk {

namespace {

std::mutex TableLock;
std::atomic<TElementClasses*> Table{nullptr};

TElementClasses* EnsureTable() {
  if (TElementClasses* t = Table.load(std::memory_order_acquire)) return t;
  auto* t = new TElementClasses();
  Table.store(t, std::memory_order_release);
  return t;
}

void Register(TElementClasses* T, std::u16string_view Tag, THtNodeClass Class) {
  String key(Tag);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  T->AddObject(new THtElementClassContainer(key, Class));
  if (key == u"*") T->UnknownTagClass = Class;
  if (key.empty()) T->TextNodeClass = Class;
}

}  // namespace

TElementClasses* ElementClassTable() { return Table.load(std::memory_order_acquire); }

void RegisterElementClass(std::u16string_view Tag, THtNodeClass Class) {
  std::lock_guard<std::mutex> guard(TableLock);
  Register(EnsureTable(), Tag, Class);
}

void RegisterDefaultElementClasses() {
  std::lock_guard<std::mutex> guard(TableLock);
  TElementClasses* t = EnsureTable();
  t->DefaultClass = &TElement::ClassInfo;
  Register(t, u"", &TTextElement::ClassInfo);
  Register(t, u"br", &TTextElement::ClassInfo);
  Register(t, u"wbr", &TTextElement::ClassInfo);
  Register(t, u"*", &TElement::ClassInfo);
  Register(t, u"doc-section", &TPageBreakElement::ClassInfo);
}

void FreeElementClassTable() {
  std::lock_guard<std::mutex> guard(TableLock);
  delete Table.exchange(nullptr);
}

void InitializeHtmlDraw() {
  RegisterDefaultElementClasses();
  // Text is measured at the document's font scale and within its layout budget.
  TTextLayoutSeams& seams = TextLayoutSeams();
  seams.FontScale = [](THtDocument* Doc) { return Doc->FontScale; };
  seams.HasLayoutBudget = [](THtDocument* Doc) { return Doc->LayoutBudgetMS != 0; };
  seams.LayoutBudgetSpent = [](THtDocument* Doc) { return Doc->LayoutBudgetSpent(); };
}

void FinalizeHtmlDraw() { FreeElementClassTable(); }

bool OfClassNamed(const THtNode* Node, const char* Name) {
  for (const THtNodeClassInfo* c = Node->ClassType(); c; c = c->Parent)
    if (std::strcmp(c->ClassName, Name) == 0) return true;
  return false;
}

bool ExactlyOfClassNamed(const THtNode* Node, const char* Name) {
  return std::strcmp(Node->ClassType()->ClassName, Name) == 0;
}

}  // namespace vyk
