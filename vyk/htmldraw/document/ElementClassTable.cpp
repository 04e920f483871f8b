#include "vyk/htmldraw/document/ElementClassTable.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelfStyles.h"
#include "vyk/htmldraw/document/ControlElement.h"
#include "vyk/htmldraw/document/DetailsElement.h"
#include "vyk/htmldraw/document/DocAnimation.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/MarkupRenderer.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/BidiResolve.h"
#include "vyk/htmldraw/text/BlockLines.h"
#include "vyk/htmldraw/text/Columns.h"
#include "vyk/htmldraw/text/FlexMemo.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htmldraw/text/LineClamp.h"
#include "vyk/htmldraw/text/LineFloats.h"
#include "vyk/htmldraw/text/LineMetrics.h"
#include "vyk/htmldraw/text/LinePaging.h"
#include "vyk/htmldraw/text/TabStops.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"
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
  Register(t, u"details", &TDetailsElement::ClassInfo);
  // Tables: the table model's own classes; row groups, columns and captions are plain
  // elements the table reads.
  Register(t, u"table", &TTableElement::ClassInfo);
  Register(t, u"tr", &TTableRow::ClassInfo);
  Register(t, u"td", &TTableCell::ClassInfo);
  Register(t, u"th", &TTableCell::ClassInfo);
  for (const char16_t* tag : {u"thead", u"tbody", u"tfoot", u"col", u"colgroup", u"caption"})
    Register(t, tag, &TElement::ClassInfo);
  Register(t, u"img", &TImageElement::ClassInfo);
  Register(t, u"iframe", &TIFrameElement::ClassInfo);
  Register(t, u"control", &TControlElement::ClassInfo);
}

void FreeElementClassTable() {
  std::lock_guard<std::mutex> guard(TableLock);
  delete Table.exchange(nullptr);
}

namespace {

std::unique_ptr<TSelfStyles> SelfStyles;
std::unique_ptr<TSelfStyles> DocStyles;
int32_t StartCount = 0;

// Shut-down goes on whatever one step raises.
template <class F>
void Quietly(F&& Step) {
  try {
    Step();
  } catch (...) {
  }
}

// The flow E's runs were built into: the nearest ancestor's own flow.
TFlow* RunFlowOf(TElement* E) {
  for (TElement* p = E->GetParent(); p; p = p->GetParent())
    if (p->SelfFlow) return p->SelfFlow.get();
  return nullptr;
}

}  // namespace

TSelfStyles* SharedSelfStyles() { return SelfStyles.get(); }
TSelfStyles* SharedDocStyles() { return DocStyles.get(); }

void InitializeHtmlDraw() {
  if (StartCount++ > 0) return;
  HtGlobalStartup();
  SelfStyles = std::make_unique<TSelfStyles>();
  DocStyles = std::make_unique<TSelfStyles>();
  if (!ElementClassTable()) RegisterDefaultElementClasses();
  // Text is measured at the document's font scale and within its layout budget.
  TTextLayoutSeams& seams = TextLayoutSeams();
  seams.FontScale = [](THtDocument* Doc) { return Doc->FontScale; };
  seams.HasLayoutBudget = [](THtDocument* Doc) { return Doc->LayoutBudgetMS != 0; };
  seams.LayoutBudgetSpent = [](THtDocument* Doc) { return Doc->LayoutBudgetSpent(); };
  // Every own-block update breaks its flow into lines.
  ElementLayoutSeams().CalcLines = [](TFlow* Flow, bool MeasureOnly) { return Flow->CalcLines(MeasureOnly); };
  // Lines with right-to-left content resolve and reorder their runs.
  InstallBidiLineSeams();
  // A relative box keeps its place beside a pinned table while the pin holds.
  ElementLayoutSeams().WrapPinOn = [](TElement* E) { return E->Document && E->Document->WrapPinOn(E); };
  // Block children on lines of their own are laid out where the line builder meets them.
  LineBuilderSeams().PlaceBlockLine = PlaceBlockLine;
  // Out-of-flow boxes lay themselves out where a line meets their runs, and take their
  // places from their runs once the line is placed.
  LineBuilderSeams().CalcLayout = [](TElement* E) { return E->CalcLayout(); };
  // Floats took theirs when the line breaker met them, and stay there.
  LineBuilderSeams().PositionFromLine = [](TElement* E, THtLineBlock*) {
    const TBaseElementStyle* s = E->BaseStyle();
    if (s && (s->Float() == fLeft || s->Float() == fRight)) return;
    E->PositionFromLine(RunFlowOf(E));
  };
  InstallLineFloats();
  InstallLinePaging();
  // Tab runs jump to tab stops, line-clamp cuts its owner, and finished lines move into
  // columns and turn for vertical writing.
  InstallTabRuns();
  InstallLineClamp();
  InstallColumns();
  // Flex containers lay their items out in flex lines, through the flex memo.
  InstallFlexLayout();
  // The run painter paints the search, selection and spell marks of text.
  InstallTextPaint();
  // Lines meet the document's footnote areas and wrap pins while paging.
  LineMetricsSeams().AddFootNote = [](THtDocument* Doc, TElement* E) { Doc->AddFootNote(E); };
  LineBreakerSeams().ForgetWrapPins = [](TElement* Owner) {
    if (Owner->Document) Owner->Document->ForgetWrapPins(Owner);
  };
  LineBuilderSeams().RecordWrapPin = [](TFlow* Flow, TElement* E) {
    if (E->Document) E->Document->RecordWrapPin(Flow, E);
  };
  LineBuilderSeams().ApplyWrapPin = [](TFlow* Flow, TElement* E, float Y, float& BandTop) {
    THtDocument* doc = E->Document;
    const int32_t pin = doc ? doc->ApplyWrapPins(Flow, E, Y) : -1;
    if (pin < 0) return false;
    BandTop = doc->FWrapPins[size_t(pin)].BandTop;
    return true;
  };
  HtGlobal()->RegisterVirtualImageSource(u"_resource", std::make_unique<THtVirtualImageRes>());
  // The image converter renders markup through the document.
  HtRegisterMarkupRenderer(std::make_shared<THtDocumentMarkupRenderer>());
}

void FinalizeHtmlDraw() {
  if (StartCount == 0 || --StartCount > 0) return;
  // The threads go before what they use: the clock before the class table and the
  // style stores, the image loader before the service.
  Quietly([] { HtRegisterMarkupRenderer(nullptr); });
  Quietly(StopDocAnimationThread);
  Quietly(FreeElementClassTable);
  Quietly([] { SelfStyles.reset(); });
  Quietly([] { DocStyles.reset(); });
  Quietly([] {
    if (THtGlobal* g = HtGlobalIfExists()) g->StopLoader();
  });
  Quietly(HtGlobalShutdown);
}

bool OfClassNamed(const THtNode* Node, const char* Name) {
  for (const THtNodeClassInfo* c = Node->ClassType(); c; c = c->Parent)
    if (std::strcmp(c->ClassName, Name) == 0) return true;
  return false;
}

bool ExactlyOfClassNamed(const THtNode* Node, const char* Name) {
  return std::strcmp(Node->ClassType()->ClassName, Name) == 0;
}

}  // namespace vyk
