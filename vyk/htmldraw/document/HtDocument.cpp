#include "vyk/htmldraw/document/HtDocument.h"

#include <algorithm>
#include <vector>

#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htdictionary.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/DocAnimation.h"
#include "vyk/htmldraw/document/FormValuesList.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/table/AnonymousTables.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlani/AnimatedProperty.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSelfStyles.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/element/DoctypeSniffing.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htmlpars/TokenType.h"
#include "vyk/htmlcss/HtQuoteData.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

using namespace std::string_view_literals;

HT_NODE_CLASS_IMPL(THtDocument, TElement);

namespace {

// Enough text to tell the script of a document by.
constexpr size_t kLocaleSampleLength = 0x100000;

bool HoldsNoText(const THtNode* N) {
  switch (N->TagType) {
    case htScript:
    case htStyle:
    case htComment:
    case htDirective:
    case htCData:
      return true;
    default:
      return N->Tag() == u"script"sv || N->Tag() == u"style"sv;
  }
}

// The text of the nodes in document order, scripts, styles, comments and declarations
// left out, until the sample is long enough (the last node's text is taken whole).
String LocaleTextSample(THtDocument* Doc) {
  String sample;
  for (THtNode* n = Doc->NextNode(); n && sample.size() < kLocaleSampleLength;) {
    if (HoldsNoText(n)) {
      n = n->Last()->NextNode();
      continue;
    }
    sample += n->Content();
    n = n->NextNode();
  }
  return sample;
}

// The document's lang attribute, else its body's.
String LocaleLanguage(THtDocument* Doc) {
  String lang = Doc->GetAttribute(u"lang");
  if (lang.empty() && Doc->BodyElement && Doc->BodyElement != Doc) lang = Doc->BodyElement->GetAttribute(u"lang");
  return lang;
}

}  // namespace

THtDocument::THtDocument() : Encoding(heUTF16) {
  if (!ElementClassTable()) RegisterDefaultElementClasses();
  Document = this;
  Container = this;
  BodyElement = this;
  for (auto& list : FWeightLists) list = std::make_unique<TCSSWeightList>();
  FSelfStyles = std::make_unique<TSelfStyles>();
  Selection = std::make_unique<TDocSelection>(this);
  Styles = std::make_unique<TCSSStyleSheet>();
  if (TBaseElementStyle* s = BaseStyle()) s->FDisplay = dsBlock;
}

THtDocument::~THtDocument() {
  Destroying = true;
  // The whole tree goes: the top elements' line blocks, like every other element's, skip
  // the unlinking from chains whose other blocks are freed before them (a pseudo-element's
  // text in the same flow).
  SetFlag(efDestroying, true);
  ReleaseDrawnMarkLog();
  if (FEverSubscribed)
    if (TAnimationThread* t = DocAnimationThreadIfExists()) t->UnregisterDoc(this);
  {
    // The thread is done with the document from here on.
    std::lock_guard<std::mutex> guard(FAnimationLock);
    FAnimatedStyles.clear();
  }
  if (THtGlobal* g = HtGlobalIfExists()) g->UnsubscribeLoads(this);
  // The elements let go of the cached own sheets and of the selection first; the
  // document's own node too, before the caches that hold their sheets go.
  FNodes.reset();
  ClearSelfStyle();
  delete Before();
  SetBefore(nullptr);
  delete After();
  SetAfter(nullptr);
  Document = nullptr;
}

TSelfStyles& THtDocument::HintSheets() {
  // Most documents hold a few different hints (a table's cells repeat theirs).
  constexpr int32_t kHintSheetsCapacity = 16;
  if (!FHintSheets) FHintSheets = std::make_unique<TSelfStyles>(kHintSheetsCapacity);
  return *FHintSheets;
}

THtImages* THtDocument::Images() {
  if (!FImages) FImages = std::make_unique<THtImages>();
  return FImages.get();
}

// --- parsing

void THtDocument::Parse(const String& HTML) { Parse(HTML, heDefault, 0); }

void THtDocument::Parse(const String& HTML, THtmlEncoding AEncoding, int32_t ACodepage) {
  if (Count() > 0) throw EHtmlParserException(u"THtDOcument.Parse should be called only once");
  ResetStyle(false);
  Selection->Clear();
  FNextIndex = 1;
  Index = 0;
  NeedRecalc = true;
  FQuirksMode = QuirksModeSelector != qmDocType;
  switch (QuirksModeSelector) {
    case qmAuto: {
      String doctype;
      if (ExtractDoctype(HTML, doctype)) FQuirksMode = false;
      LineBoxQuirks = IsQuirksDocument(HTML);
      break;
    }
    case qmDocType:
      LineBoxQuirks = false;
      break;
    case qmQuirks:
      LineBoxQuirks = true;
      break;
  }
  const bool caseSensitive = ReadPrologue(HTML);
  Painting = true;
  try {
    THtmlParser HP(THtBorrowedText{HTML});
    HP.Encoding = AEncoding;
    HP.Codepage = uint32_t(ACodepage);
    HP.Root = this;
    HP.GlobalRoot = this;
    HP.SetCaseSensitive(caseSensitive);
    InternalParse(&HP);
    Encoding = HP.Encoding;
    Codepage = int32_t(HP.Codepage);
  } catch (...) {
    Painting = false;
    throw;
  }
  Painting = false;
  NormalizeTree();
  if (FontLocale.empty() && HtCJKLocaleHook) {
    const THtFontClass fonts = GetCanvasClass()->FontClass();
    if (fonts && fonts->LocaleSensitive())
      FontLocale = HtCJKLocaleHook(LocaleTextSample(this), LocaleLanguage(this), uint32_t(Codepage));
  }
  if (FQuirksMode)
    if (TCSSStyleSheet* quirks = DefaultStyleSheet()) Styles->Assign(*quirks);
  ReadStyleElements();
  ReadImports();
  if (Styles->CustomFonts && Styles->CustomFonts->Count() > 0) LoadCustomFonts();
  CalcStyle(Styles.get());
  if (FRootFlow) FRootFlow->Reset();
  if (ScriptAdapter) ScriptAdapter->Compile();
}

void THtDocument::NormalizeTree() {
  if (TElement* title = From(FindNode(u"title"))) Title = title->GetInnerText();
  // The single html element gives the document its attributes and children.
  THtNode* html = nullptr;
  int32_t elements = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* c = ChildNodes(i);
    if (HtAsTextElement(c) || c->TagType == htComment || c->TagType == htDirective || c->Tag().empty()) continue;
    ++elements;
    html = c;
  }
  if (elements == 1 && html->Tag() == u"html") {
    CopyAttributesFrom(html);
    if (HasAttribute(u"class")) {
      if (GetAttribute(u"class").find(u' ') != String::npos) SetFlag(efMultiClass, true);
      ParseClassNames();
      StyleChanged(true);
    }
    SetTag(u"html");
    static_cast<THtmlNode*>(html)->MoveChildrentoParent(true);
    DeleteChild(html);
  }
  BodyElement = Tag() == u"body" ? this : From(NodebyName(u"body"));
  if (!BodyElement) BodyElement = From(NodebyName(u"html/body"));
  int32_t others = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* c = ChildNodes(i);
    if (!HtAsTextElement(c) &&
        !HtStrInArray(c->Tag(), {u"!", u"head", u"style", u"meta", u"report-objects", u"script"}))
      ++others;
  }
  if (BodyElement && BodyElement != this && others > 1) BodyElement = nullptr;
  if (!BodyElement) {
    if (Tag().empty()) {
      SetTag(u"body");
      BodyElement = this;
    } else {
      // A new last child takes everything but the head's kind of content, in order.
      auto* body = From(AddChild(GetElementClass(u"body", nullptr)));
      body->SetTag(u"body");
      for (int32_t i = Count() - 2; i >= 0; --i) {
        THtNode* c = ChildNodes(i);
        if (HtStrInArray(c->Tag(), {u"head", u"style", u"script", u"meta", u"link"})) continue;
        GetNodes()->RemoveItem(c);
        body->GetNodes()->Insert(0, c);
        c->SetParent(body);
      }
      BodyElement = body;
      RenumberIndexes();
    }
  }
  if (BodyElement && Tag().empty() && !FindNode(u"html")) SetTag(u"html");
  if (Tag().empty()) SetTag(u"html");
}

void THtDocument::RenumberIndexes() {
  FNextIndex = 1;
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (TElement* e = From(n)) e->Index = GenIndex();
}

void THtDocument::ReadStyleElements() {
  // CSS Cascade 4, 6.5: later sheets of the document win. Unlike style elements, read
  // after the whole document, the linked sheets were read while the tags were, so a
  // link's rules lost to a style element before it (Acid2's linked sheet left its
  // picture red); they are read here in their place.
  std::vector<TPendingLinkedSheet> pending;
  pending.swap(FPendingLinkedSheets);
  const auto readLink = [&](const THtNode* Link) {
    for (TPendingLinkedSheet& p : pending)
      if (p.Link == Link) {
        ParseLinkedSheet(p.Text, p.BaseURL);
        p.Link = nullptr;
      }
  };
  // The tag first: the ancestor walk and the attribute look-up are only for style elements.
  for (THtNode* n = NextNode(); n; n = n->NextNode()) {
    if (!pending.empty() && n->Tag() == u"link"sv) readLink(n);
    if (n->Tag() != u"style"sv || n->HasParentTag(u"noscript"sv)) continue;
    const String media = n->GetAttribute(u"media");
    if (!media.empty() && !CSSKeywordIs(media, u"all") && !CSSKeywordIs(media, u"screen")) continue;
    if (const String text = HtStyleElementSheetText(n); !text.empty()) ParseStyles(text);
  }
  // Links no longer in the tree keep their sheets, after the others.
  for (const TPendingLinkedSheet& p : pending)
    if (p.Link) ParseLinkedSheet(p.Text, p.BaseURL);
}

void THtDocument::ReadImports() {
  // The imports listed now; those read before their importing sheet are skipped.
  const std::vector<String> imports = Styles->Imports();
  for (const String& href : imports) ReadImport(href);
}

void THtDocument::ParseSheetAt(const String& Text, const String& BaseURL) {
  const String url = Styles->URL;
  Styles->URL = BaseURL;
  try {
    Styles->Parse(Text);
  } catch (...) {
    Styles->URL = url;
    throw;
  }
  Styles->URL = url;
}

void THtDocument::ReadImport(const String& Href) {
  if (std::find(FReadImports.begin(), FReadImports.end(), Href) != FReadImports.end()) return;
  FReadImports.push_back(Href);
  const String text = FetchSheet(Href, nullptr, Encoding, uint32_t(Codepage));
  if (text.empty()) return;
  const size_t listed = Styles->Imports().size();
  ParseSheetAt(text, Href);
  // The sheets an imported sheet imports in turn are not followed.
  const std::vector<String>& all = Styles->Imports();
  FReadImports.insert(FReadImports.end(), all.begin() + std::ptrdiff_t(std::min(listed, all.size())), all.end());
}

namespace {

// Whether Text holds "@import" in any letter case: only then its imports are looked for.
bool MayImport(const String& Text) {
  for (size_t at = Text.find(u'@'); at != String::npos; at = Text.find(u'@', at + 1))
    if (CSSKeywordIs(std::u16string_view(Text).substr(at + 1, 6), u"import")) return true;
  return false;
}

}  // namespace

// CSS Cascade 4, 6.4: the rules of an imported sheet come before those of the sheet that
// imports it, in the order of the @import rules. The sheet is parsed once on its own to
// list them; they are read (once each, one level deep) before the sheet's own rules.
void THtDocument::ReadImportsOf(const String& Text, const String& BaseURL) {
  if (!Styles || !MayImport(Text)) return;
  TCSSStyleSheet listing;
  listing.URL = BaseURL;
  listing.Parse(Text);
  for (const String& href : listing.Imports()) ReadImport(href);
}

void THtDocument::ParseLinkedSheet(const String& Text, const String& BaseURL, const THtNode* Link) {
  if (Link && Painting) {
    FPendingLinkedSheets.push_back({Link, Text, BaseURL});
    return;
  }
  ReadImportsOf(Text, BaseURL);
  ParseSheetAt(Text, BaseURL);
}

void THtDocument::ParseStyles(const String& Text) {
  ReadImportsOf(Text, Styles ? Styles->URL : String());
  // Equal style texts of all documents are parsed once.
  TSelfStyles* shared = SharedStyles ? SharedDocStyles() : nullptr;
  if (!shared) {
    Styles->Parse(Text);
    return;
  }
  TCSSStyleSheet* sheet = shared->FindSS(Text);
  if (!sheet) {
    auto parsed = std::make_unique<TCSSStyleSheet>();
    parsed->Parse(Text);
    sheet = shared->AddSS(Text, parsed.release());
  }
  Styles->Assign(*sheet);
}

// --- styles

bool THtDocument::CalcStyle(TCSSStyleSheet* Sheet) {
  if (!Sheet || Painting) return false;
  // The root element styles this record too: a flex root keeps its display when the pass
  // does not style the root again (paged, it turned into a block and left its items at
  // the page's top left).
  if (TBaseElementStyle* s = BaseStyle(); s && s->FDisplay != dsFlex) s->FDisplay = dsBlock;
  if (!HasFlag(efStyleCalculated)) {
    FRunningElements.clear();
    FPageNumberBoxes.clear();
    FPageNumberFirst = 0;
  }
  if (HasNodeRareData())
    for (TCSSCounter& c : EnsureNodeRareData().Counters)
      if (c.Name == u"footnote") c.Value = 0;
  bool result;
  {
    std::lock_guard<std::recursive_mutex> guard(FLayoutLock);
    FStylingNow = true;
    TakeAnimatedStyles();
    const uint8_t outerTextFontPass = FTextFontPass;
    FTextFontPass = Sheet == Styles.get() && SameTextFontSettings() ? 2 : 1;
    Sheet->TestMediaSets(Media, ClientWidth, DeviceWidth, ClientHeight, ClientHeight);
    try {
      result = TElement::CalcStyle(Sheet);
      // The table boxes the displays ask for, then the style of what they moved. Bounded:
      // the elements built have the classes their displays need and are not queued again.
      for (int32_t round = 0; round < 2 && !FTableDisplayQueue.empty(); ++round)
        if (BuildAnonymousTables(this)) result = TElement::CalcStyle(Sheet) || true;
      FTableDisplayQueue.clear();
      if (FUsesQuotes) ResolveQuotes();
    } catch (...) {
      FStylingNow = false;
      FTextFontPass = outerTextFontPass;
      FTextFontSettings.Seen = false;
      throw;
    }
    FStylingNow = false;
    FTextFontPass = outerTextFontPass;
    NoteTextFontSettings();
  }
  // A step the animation thread took meanwhile asks for the next pass.
  Changed = AnimatedStylesPending();
  return result;
}

bool THtDocument::SameTextFontSettings() const {
  const TTextFontSettings& s = FTextFontSettings;
  const void* customFonts = Styles ? Styles->CustomFonts.get() : nullptr;
  return s.Seen && s.Scale == FontScale && s.Fonts == GetFontCollection() && s.Sheet == Styles.get() &&
         s.CustomFonts == customFonts && s.CustomFontLoads == FCustomFontLoads && s.Locale == FontLocale &&
         s.DefaultFontName == FDefaultFontName;
}

void THtDocument::NoteTextFontSettings() {
  TTextFontSettings& s = FTextFontSettings;
  s.Seen = true;
  s.Scale = FontScale;
  s.Fonts = GetFontCollection();
  s.Sheet = Styles.get();
  s.CustomFonts = Styles ? Styles->CustomFonts.get() : nullptr;
  s.CustomFontLoads = FCustomFontLoads;
  s.Locale = FontLocale;
  s.DefaultFontName = FDefaultFontName;
}

void THtDocument::FindContainer() {
  if (Container == this) return;
  Container = this;
  UpdateFontSize();
}

void THtDocument::ResetStyle(bool Value) {
  TElement::ResetStyle(Value);
  if (TBaseElementStyle* s = BaseStyle(); s && FDefaultFontSize != 0) s->IntFontSize = FDefaultFontSize;
}

void THtDocument::ResolveQuotes() {
  // Document order, skipping what is not displayed: ::before, the children, ::after.
  int32_t depth = 0;
  const auto render = [&](TStyledHTMLNode* Node) {
    TElement* box = From(Node);
    THtQuoteData* quotes = box ? box->ElementRareData().QuoteData.get() : nullptr;
    if (!quotes || !box->BaseStyle() || box->BaseStyle()->Display() == dsNone) return;
    quotes->Depth = depth;
    const String text = quotes->Render(depth);
    if (text == quotes->Applied) return;
    quotes->Applied = text;
    box->SetContent(text);
    if (TTextElement* t = box->Count() > 0 ? HtAsTextElement(box->ChildNodes(0)) : nullptr) {
      t->SetContent(text);
      t->PrepareTextContent();
    }
  };
  struct TStep {
    TElement* E;
    int32_t Child;
  };
  std::vector<TStep> stack{{this, -1}};
  while (!stack.empty()) {
    TStep& top = stack.back();
    TElement* e = top.E;
    if (top.Child < 0) {
      if (e->BaseStyle() && e->BaseStyle()->Display() == dsNone) {
        stack.pop_back();
        continue;
      }
      render(e->Before());
    }
    ++top.Child;
    if (top.Child < e->Count()) {
      if (TElement* c = From(e->ChildNodes(top.Child)); c && !HtAsTextElement(c)) stack.push_back({c, -1});
      continue;
    }
    render(e->After());
    stack.pop_back();
  }
}

// --- what the elements report

void THtDocument::SetLayoutBudgetMS(uint32_t MS) {
  LayoutBudgetMS = MS;
  FLayoutBudgetStart = HtExportTickCount();
  LayoutTimedOut = false;
}

bool THtDocument::LayoutBudgetSpent() {
  if (LayoutBudgetMS == 0) return false;
  // Unsigned difference: a wrap of the tick in between does no harm.
  if (!LayoutTimedOut && HtExportTickCount() - FLayoutBudgetStart > LayoutBudgetMS) LayoutTimedOut = true;
  return LayoutTimedOut;
}

void THtDocument::ElementDestroyed(TElement* E) {
  if (Selection && (Selection->StartElement == E || Selection->EndElement == E)) Selection->Clear();
  if (SizingElement == E) SizingElement = nullptr;
  if (DragElement == E) DragElement = nullptr;
  if (ActiveTable == E) ActiveTable = nullptr;
  if (Event.Target == E) Event.Target = nullptr;
  std::erase(FDragChain, E);
  // Hover and press move to the nearest ancestor that stays.
  const auto survivor = [E](TElement* Held) {
    if (Held != E) return Held;
    TElement* p = E->GetParent();
    while (p && p->HasFlag(efDestroying)) p = p->GetParent();
    return p;
  };
  FHoverElement = survivor(FHoverElement);
  FPressedElement = survivor(FPressedElement);
  {
    std::lock_guard<std::mutex> guard(FEventLock);
    for (std::vector<THtElementEvent>* queue : {&FElementEvents, &FDispatchQueue})
      for (THtElementEvent& ev : *queue) {
        if (ev.E == E) ev.E = nullptr;
        if (ev.Target == E) ev.Target = nullptr;
      }
  }
  DeleteElementAnimations(E, nullptr);
  {
    std::lock_guard<std::mutex> guard(FAnimationLock);
    std::erase(FAnimatedStyles, E);
  }
  // Kept pointers must not outlive the element.
  std::erase(FTransitionElements, E);
  std::erase(FRunningElements, E);
  if (const auto at = std::find(FPageNumberBoxes.begin(), FPageNumberBoxes.end(), E); at != FPageNumberBoxes.end()) {
    if (size_t(at - FPageNumberBoxes.begin()) < FPageNumberFirst) --FPageNumberFirst;
    FPageNumberBoxes.erase(at);
  }
  if (!FTableDisplayQueue.empty())
    std::erase_if(FTableDisplayQueue, [E](const std::pair<TElement*, TDisplayStyle>& Q) { return Q.first == E; });
  for (size_t i = FPageFootNotes.size(); i-- > 0;)
    if (FPageFootNotes[i] == E) {
      FPageFootNotes.erase(FPageFootNotes.begin() + ptrdiff_t(i));
      if (i < FFootNoteWindows.size()) FFootNoteWindows.erase(FFootNoteWindows.begin() + ptrdiff_t(i));
    }
  std::erase_if(FMarginUndo, [E](const THtMarginUndo& U) { return U.E == E; });
  std::erase(PrintedFootNotes, E);
  std::erase_if(FFootNoteCarry, [E](const THtFootNoteCarry& C) { return C.E == E; });
  std::erase_if(FWrapPins, [E](const THtWrapPin& P) { return P.M == E || P.Cont == E || P.Anchor == E; });
  if (FDocSection == E) FDocSection = nullptr;
  if (CurrentSection == E) CurrentSection = nullptr;
  if (OnElementDeleted) OnElementDeleted(this, E);
  NeedRecalc = true;
  // The flows may still name the element's boxes: only a layout that builds them anew
  // may run, not one over the boxes there are.
  FLayoutChanged = true;
}

void THtDocument::NotePrintedFootNote(TElement* E) {
  if (std::find(PrintedFootNotes.begin(), PrintedFootNotes.end(), E) == PrintedFootNotes.end())
    PrintedFootNotes.push_back(E);
}

void THtDocument::AddElementEvent(TElement* E, const String& EventName, uint32_t Shift) {
  AddElementEvent(E, Event.Target, EventName, Shift);
}

void THtDocument::AddElementEvent(TElement* E, TElement* Target, const String& EventName, uint32_t Shift) {
  std::lock_guard<std::mutex> guard(FEventLock);
  FElementEvents.push_back({E, Target, EventName, Shift});
}

void THtDocument::AddRunningElement(TElement* E) {
  // A footnote is placed by the footnote area, not as a band.
  if (const TBaseElementStyle* s = E->BaseStyle(); s && s->FindProp(cspFloat, false) && s->Float() == fFootNote) return;
  if (std::find(FRunningElements.begin(), FRunningElements.end(), E) == FRunningElements.end())
    FRunningElements.push_back(E);
}

void THtDocument::AddPageNumberBox(TElement* E) {
  if (FRefreshingPageNumbers) return;
  if (std::find(FPageNumberBoxes.begin(), FPageNumberBoxes.end(), E) == FPageNumberBoxes.end())
    FPageNumberBoxes.push_back(E);
}

void THtDocument::AddAnimation(std::unique_ptr<TAbstractAnimation> Animation) {
  {
    std::lock_guard<std::mutex> guard(FAnimationLock);
    FAnimations.push_back(std::move(Animation));
  }
  SubscribeToAnimation();
}

void THtDocument::DeleteElementAnimations(TElement* E, TAbstractAnimation* Except) {
  std::lock_guard<std::mutex> guard(FAnimationLock);
  EraseAnimations([&](const TAbstractAnimation* A) { return A != Except && A->Element == E; });
}

void THtDocument::RemoveAnimation(TAbstractAnimation* A) {
  if (!A) return;
  std::lock_guard<std::mutex> guard(FAnimationLock);
  EraseAnimations([A](const TAbstractAnimation* B) { return B == A; });
}

void THtDocument::RemoveKeyframeRuns(const TObject* Animation) {
  if (!Animation) return;
  std::lock_guard<std::mutex> guard(FAnimationLock);
  EraseAnimations([Animation](const TAbstractAnimation* A) {
    return A->Animation == Animation && dynamic_cast<const TAnimatedElement*>(A);
  });
}

void THtDocument::EraseAnimations(const std::function<bool(const TAbstractAnimation*)>& Which) {
  std::erase_if(FAnimations, [&](const std::unique_ptr<TAbstractAnimation>& a) {
    if (!Which(a.get())) return false;
    // The transition reads its value from the animation no longer.
    if (auto* t = dynamic_cast<TCSSTransition*>(a->Transition); t && t->Running == a.get()) {
      t->Running = nullptr;
      t->SetActive(false);
    }
    return true;
  });
}

String THtDocument::GetSelectedHTML() {
  if (!Selection || Selection->Empty() || !BodyElement) return {};
  TFastString FS(4096);
  FSelectedOnly = true;
  try {
    BodyElement->FastInnerHTML(FS);
  } catch (...) {
    FSelectedOnly = false;
    throw;
  }
  FSelectedOnly = false;
  return FS.AsString();
}

}  // namespace vyk
