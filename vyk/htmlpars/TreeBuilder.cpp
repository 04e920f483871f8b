// The HTML tree builder: THtmlNode::InternalParse pulls items from THtmlParser and
// builds the node's subtree, repairing real-world markup on the way (void elements,
// implied parents and cells, content moved out of tables, misnested formatting
// re-opened, repeated body and html merged, SVG-only tags outside SVG, a depth limit).
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/HtmlTagTable.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

using Tags = std::initializer_list<std::u16string_view>;

// Deeper nesting is not opened: a start tag met below this level closes the node
// and its parent (the node on which parsing started is level 1).
constexpr int32_t kMaxNestingLevel = 256;

// A tag name that is never registered, so the element-class table answers its class
// for unregistered tags.
constexpr std::u16string_view kUnregisteredTag = u"vyk-unregistered-tag-sentinel-4b6f2b";

constexpr std::array<std::u16string_view, 29> kClosesParagraphTags = {
    u"address", u"article", u"aside",  u"blockquote", u"center",  u"details", u"dir",     u"div",
    u"dl",      u"fieldset", u"figcaption", u"figure", u"footer", u"header",  u"hgroup",  u"menu",
    u"nav",     u"ol",      u"p",      u"pre",        u"section", u"summary", u"ul",      u"h1",
    u"h2",      u"h3",      u"h4",     u"h5",         u"h6"};
template <size_t N>
bool In(std::u16string_view Tag, const std::array<std::u16string_view, N>& List) {
  for (std::u16string_view t : List)
    if (t == Tag) return true;
  return false;
}

THtmlNode* AsHtml(THtNode* Node) { return static_cast<THtmlNode*>(Node); }

bool IsVoidTag(THtTagInfo Tag, const THtmlParser& HP) {
  return Tag.Has(tfVoid) || (HP.Tokenizer->BrowserMode && Tag.Has(tfBrowserVoid));
}

// An end tag that may close a repeated body or html on its way up.
bool HtEndTagPassesRoot(THtTagInfo EndTag, THtmlNode* Node) {
  if (EndTag.Id == tagBody || EndTag.Id == tagHtml || !Node->Parent() || EndTag.Has(tfFormat)) return false;
  return Node->IsRepeatedRoot();
}

template <class... Ids>
bool IsOneOf(THtTagId Id, Ids... Of) {
  return ((Id == Of) || ...);
}

constexpr std::array<std::u16string_view, 7> kTableScopeTags = {u"td",    u"th",    u"tr",      u"table",
                                                                 u"tbody", u"thead", u"colgroup"};

// Whether Node's subtree holds, outside nested tables, a start tag that looks for an
// ancestor Target without crossing tables (a block looks for a "p" to close, an "a"
// for an "a") and meets no Target of its own on the way up to Node.
template <size_t N>
bool SeesPastTable(THtNode* Node, const std::array<std::u16string_view, N>& Closers, std::u16string_view Target) {
  if (Node->Tag() == Target) return false;
  std::vector<THtNode*> stack;
  for (int32_t i = 0; i < Node->Count(); ++i) stack.push_back(Node->GetNode(i));
  while (!stack.empty()) {
    THtNode* d = stack.back();
    stack.pop_back();
    const String& t = d->Tag();
    if (In(t, Closers)) return true;
    if (t == Target || In(t, kTableScopeTags)) continue;
    for (int32_t i = 0; i < d->Count(); ++i) stack.push_back(d->GetNode(i));
  }
  return false;
}

// Where a node moved out of a table goes, starting with the table's parent: past
// every node that its start tag, or one inside it that the table kept apart, would
// close there (an "a" in an "a", a block in a "p"), so that reading the written tree
// puts everything in the same place.
THtNode* HolderAfterTable(THtNode* Moved, THtNode* Holder, const THtmlParser& HP) {
  static constexpr std::array<std::u16string_view, 1> kP = {u"p"};
  static constexpr std::array<std::u16string_view, 1> kA = {u"a"};
  const String& tag = Moved->Tag();
  const bool closesP = SeesPastTable(Moved, kClosesParagraphTags, u"p");
  const bool closesA = SeesPastTable(Moved, kA, u"a");
  static constexpr std::array<std::u16string_view, 1> kDd = {u"dd"};
  static constexpr std::array<std::u16string_view, 1> kDl = {u"dl"};
  const bool closesDd = SeesPastTable(Moved, kDd, u"dd");
  for (;;) {
    if (!HtIsHtmlNode(Holder) || Holder == HP.Root) return Holder;
    THtNode* close = AsHtml(Holder)->ImplyParent(tag, HP.Root);
    if (!close && closesP) close = Holder->AncestorWithTag(kP, HP.Root, false);
    if (!close && closesA) close = Holder->AncestorWithTag(kA, HP.Root, false);
    // A "dd" outside a "dl" closes the "dd" it stands in.
    if (!close && closesDd && !Holder->ChildOfAncestor(kDl, HP.Root))
      close = Holder->AncestorWithTag(kDd, HP.Root, false);
    if (!close && ((Holder->Tag() == u"option"sv && (tag == u"option"sv || tag == u"optgroup"sv)) ||
                   (Holder->Tag() == u"optgroup"sv && tag == u"optgroup"sv)))
      close = Holder;
    if (!close || close == HP.Root || !close->Parent()) return Holder;
    Holder = close->Parent();
  }
}

// Content the table's finish moved to the end of its parent (from index First on)
// goes on to where HolderAfterTable places it. The places are found first: they depend
// on the parent's ancestors only, which no move changes. Then the parent's list gives
// the nodes up in one pass, where a search and a shift per node would grow with the
// square of their number.
void PlaceMovedContent(THtNode* Parent, int32_t First, const THtmlParser& HP) {
  std::vector<int32_t> at;
  std::vector<std::pair<THtNode*, THtNode*>> moves;
  for (int32_t i = First; i < Parent->Count(); ++i) {
    THtNode* node = Parent->GetNode(i);
    THtNode* holder = HolderAfterTable(node, Parent, HP);
    if (holder == Parent) continue;
    at.push_back(i);
    moves.emplace_back(node, holder);
  }
  Parent->GetNodes()->ExtractPositions(at);
  for (const auto& [node, holder] : moves) holder->AddNode(node);
}

// Where the ancestor searches of a start tag stop: before Root, and in a fragment
// before its context's parent, so that the context's tag counts as a parent's would.
THtmlNode* SearchStop(const THtmlParser& HP) {
  if (!HP.FragmentContext || !HP.Root) return HP.Root;
  THtNode* parent = HP.Root->Parent();
  if (!parent) return nullptr;
  return HtIsHtmlNode(parent) ? AsHtml(parent) : HP.Root;
}

bool IsHtmlBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\f' || C == u'\r' || C == u' '; }

// Text in a table outside its cells that holds more than blanks: WHATWG HTML's "in
// table text" moves such text out of the table, with the content around it.
bool IsStrayTableText(const THtNode* Node) {
  if (!Node->Tag().empty() || Node->TagType == htCData) return false;
  for (char16_t c : Node->Content())
    if (!IsHtmlBlank(c)) return true;
  return false;
}

// The table that Node, complete now, leaves because it may not stand where it stands:
// its parent table, or the table of its parent row (only from a row the table's finish
// cleans: its own or its sections'). Nil when Node may stay, and when leaving would take
// it out of the node the text is read into.
THtNode* TableToLeave(THtNode* Node, const THtmlParser& HP) {
  THtNode* parent = Node->Parent();
  if (!parent) return nullptr;
  THtNode* table = nullptr;
  if (parent->Tag() == u"table"sv && parent->Parent() && (!Node->StaysInTable() || IsStrayTableText(Node))) {
    table = parent;
  } else if (parent->Tag() == u"tr"sv && !Node->StaysInTableSection()) {
    table = Node->UpTo(u"table");
    if (table && !table->Parent()) table = nullptr;
    THtNode* rowHolder = parent->Parent();
    const bool cleaned = rowHolder == table || (rowHolder && rowHolder->Parent() == table &&
                                                IsOneOf(HtTagInfo(rowHolder->Tag()).Id, tagTbody, tagThead, tagTfoot));
    if (!cleaned) table = nullptr;
  }
  if (table && HP.Root && (table == HP.Root || !table->HasAsParent(HP.Root))) table = nullptr;
  return table;
}

// Moves Node out of Table to where its written form reads back.
void LeaveTable(THtNode* Node, THtNode* Table, const THtmlParser& HP) {
  Node->Parent()->GetNodes()->RemoveItem(Node);
  HolderAfterTable(Node, Table->Parent(), HP)->AddNode(Node);
}

}  // namespace

THtmlNode* THtmlNode::ImplyParent(std::u16string_view T, THtmlNode* Stop) {
  const THtTagId n = HtTagInfo(FTag).Id;
  const THtTagInfo t = HtTagInfo(T);
  auto ancestor = [&](Tags List, bool AcrossTables) {
    return AsHtml(AncestorWithTag(TagList(List.begin(), List.size()), Stop, AcrossTables));
  };
  auto childOf = [&](Tags List) { return AsHtml(ChildOfAncestor(TagList(List.begin(), List.size()), Stop)); };

  if (n == tagHead && !t.Has(tfHeadContent)) return ancestor({u"head"}, false);
  if (IsOneOf(t.Id, tagHtml, tagHead, tagBody) && IsOneOf(n, tagTable, tagTbody, tagThead, tagTfoot, tagTr))
    return ancestor({u"table"}, true);
  if (n == tagTr && !IsOneOf(t.Id, tagTr, tagTbody, tagThead, tagTfoot, tagCaption, tagTd, tagTh, tagFont))
    return ancestor({u"table"}, true);
  if (t.Id == tagThead || t.Id == tagTbody) return childOf({u"table"});
  if (t.Id == tagTr) {
    if (THtmlNode* node = childOf({u"thead", u"tbody", u"tfoot", u"table"})) return node;
    if (IsOneOf(n, tagThead, tagTbody, tagTfoot, tagTable)) return nullptr;
    return ancestor({u"tr"}, true);
  }
  if (t.Id == tagTd || t.Id == tagTh) return childOf({u"tr"});
  if (t.Id == tagTable) {
    if (n == tagTable) return this;
    if (IsOneOf(n, tagTbody, tagThead, tagTfoot)) return ancestor({u"table"}, true);
    return nullptr;
  }
  if (T.starts_with(u't')) return nullptr;
  if (t.Id == tagLi) {
    THtmlNode* list = childOf({u"ul", u"ol"});
    if (!list) return nullptr;
    THtNode* item = nullptr;
    if (ListItemInCell(item)) {
      if (list->Parent()) list->Parent()->HasCellItems = true;
      return AsHtml(item);
    }
    return list;
  }
  if (t.Id == tagDt) return childOf({u"dl"});
  if (t.Id == tagDd) {
    if (THtmlNode* node = childOf({u"dl"})) return node;
    return ancestor({u"dd"}, false);
  }
  if (t.Id == tagBody) return ancestor({u"head"}, false);
  if (t.Id == tagA) return ancestor({u"a"}, false);
  if (t.Has(tfClosesP)) return ancestor({u"p"}, false);
  return nullptr;
}

bool THtmlNode::IsRepeatedRoot() {
  if (!FParent) return false;
  if (FTag == u"body"sv) {
    if (FParent->Tag() == u"foreignobject"sv) return false;
    return HasParentTag(u"body"sv) || Root()->Tag() == u"body"sv;
  }
  if (FTag == u"html"sv) return HasParentTag(u"html"sv) || HasParentTag(u"body"sv);
  return false;
}

bool THtmlNode::InsideSvg() { return FTag == u"svg"sv || HasParentTag(u"svg"sv); }

// InsideSvg without the walk when no svg element is open below the parse's root and
// none holds the root.
bool THtmlNode::InsideSvgDuringParse(THtmlParser& HP) {
  if (HP.OpenTags.MayBeOpen(tagSvg)) return InsideSvg();
  return HP.Root && HP.Root->InsideSvg();
}

// False when ImplyParent's rules can find nothing to close for T because none of the
// elements they look for is open (only rules 9 to 14 look up the tree unbounded).
bool THtmlNode::MayImplyParent(std::u16string_view T, const THtmlParser& HP) const {
  return MayImplyParent(HtTagInfo(FTag), HtTagInfo(T), T, HP);
}

bool THtmlNode::MayImplyParent(THtTagInfo Own, THtTagInfo TInfo, std::u16string_view T, const THtmlParser& HP) const {
  const THtOpenTags& open = HP.OpenTags;
  if (Own.Id == tagHead || Own.Id == tagTr || T.starts_with(u't') || IsOneOf(TInfo.Id, tagHtml, tagHead, tagBody))
    return true;
  switch (TInfo.Id) {
    case tagLi: return open.MayBeOpen(tagUl) || open.MayBeOpen(tagOl);
    case tagDt: return open.MayBeOpen(tagDl);
    case tagDd: return open.MayBeOpen(tagDl) || open.MayBeOpen(tagDd);
    case tagA: return open.MayBeOpen(tagA);
    default: return TInfo.Has(tfClosesP) && open.MayBeOpen(tagP);
  }
}

bool THtmlNode::InRawContainer() {
  for (THtNode* node = this; node; node = node->Parent())
    if (HtTagInfo(node->Tag()).Has(tfRawContainer)) return true;
  return false;
}

void THtmlNode::MergeRepeatedRoot(THtmlParser* HP) {
  if (!HP->ParseStart || !IsRepeatedRoot() || InRawContainer()) return;
  THtNode* target = nullptr;
  for (THtNode* node = FParent; node; node = node->Parent())
    if (node->Tag() == FTag) target = node;
  if (!target) return;
  THtNode* start = HP->ParseStart;
  if (start != target && !target->HasAsParent(start)) return;
  if (const THtAttributes* attributes = HP->Attributes.get()) {
    for (int32_t i = 0; i < attributes->Count(); ++i) {
      const THtAttribute* entry = attributes->GetItem(i);
      if (target->HasAttribute(entry->Name)) continue;
      if (!target->Attributes()) target->CreateAttributes();
      target->SetAttribute(entry->Name, entry->Value);
      int32_t index;
      if (target->Attributes()->Find(entry->Name, index)) target->Attributes()->GetItem(index)->Valueless = entry->Valueless;
    }
  }
  HP->Attributes.reset();
}

THtmlNode* THtmlNode::ReopenMisnested(THtmlParser* HP) {
  THtObjectList& stack = *HP->IncorrectStack;
  THtNode* entry = static_cast<THtNode*>(stack.Last());
  THtNode* child = CreateChild(entry->ClassType());
  child->SetTag(entry->Tag());
  child->TagType = entry->TagType;
  child->CopyAttributesFrom(entry);
  stack.Delete(stack.Count() - 1);
  return AsHtml(child);
}

THtmlNode* THtmlNode::InternalParse(THtmlParser* HP) {
  THtmlParser& hp = *HP;
  ++hp.FStackLevel;
  if (!hp.ParseStart) hp.ParseStart = this;
  if (!hp.RepeatCurrent) {
    // This node is opened by the current start tag.
    if (!hp.Tag.empty() && FTag.empty()) SetTag(hp.Tag);
    TagType = hp.TagType;
    if (FTag == u"body"sv || FTag == u"html"sv) MergeRepeatedRoot(HP);
    ParseAttributes(HP);
    if (hp.TagClosed) return nullptr;
  }
  // Mostly the node the current start tag opens: its lists are known already.
  const THtTagInfo own = FTag == hp.Tag ? hp.TagInfo : HtTagInfo(FTag);
  // This node stays open until this call returns.
  struct TOpenCount {
    int32_t* Counter;
    explicit TOpenCount(int32_t* C) : Counter(C) { ++*Counter; }
    ~TOpenCount() { --*Counter; }
  } openCount(hp.OpenTags.Counter(own, FTag));

  THtObjectList& stack = *hp.IncorrectStack;
  THtmlNode* answer = nullptr;

  // The ancestor searches of start tags stop here; in a fragment nothing closes the
  // context, so an answer naming it closes nothing.
  THtmlNode* const stop = SearchStop(hp);
  auto notContext = [&hp](THtmlNode* Node) { return hp.FragmentContext && Node == hp.Root ? nullptr : Node; };
  const bool tableOrRow = own.Id == tagTable || own.Id == tagTr;
  // Content that may not stand in a table leaves it as soon as it is complete, so that
  // what leaves keeps the order it was read in (before: at the table's finish, after
  // what had left at its own end tag).
  auto leaveWhenStray = [&](THtNode* child) {
    if (!tableOrRow || child->Parent() != this) return;
    if (THtNode* table = TableToLeave(child, hp)) LeaveTable(child, table, hp);
  };
  // Runs a nested parse; true when its answer closes this node too.
  auto nested = [&](THtmlNode* child) {
    THtmlNode* r = child->InternalParse(HP);
    --hp.FStackLevel;
    if (r && r->Parent() != this) {
      answer = r;
      return true;
    }
    leaveWhenStray(child);
    return false;
  };
  auto classFor = [&](std::u16string_view Tag) { return GetElementClass(Tag, hp.GlobalRoot); };
  // A child of the tree's class for Tag, tagged and of the item's type.
  auto makeChild = [&](THtNode* parent, std::u16string_view ClassTag, const String& Tag, THTMLTokenType Type) {
    THtNodeClass cls = classFor(ClassTag);
    if (!cls) return static_cast<THtmlNode*>(nullptr);
    THtNode* child = parent->CreateChild(cls);
    if (!Tag.empty()) child->SetTag(Tag);
    child->TagType = Type;
    return AsHtml(child);
  };

  while (hp.NextItem()) {
    // --- end tags ---
    if (hp.IsCloseTag && hp.TagType == htIdent) {
      const String& tag = hp.Tag;
      // A fragment's context stays open: its end tag in the text closes nothing.
      if (tag == FTag && hp.FragmentContext && this == hp.Root) continue;
      if (tag == FTag) {
        for (int32_t i = stack.Count() - 1; i >= 0; --i)
          if (static_cast<THtNode*>(stack[i])->HasAsParent(this)) stack.Delete(i);
        // Deliberately what the table's finish would keep stays here too: the tree must
        // not depend on whether an element ended with its end tag. Content that may not
        // stand in a table goes after it.
        if (THtNode* table = TableToLeave(this, hp)) LeaveTable(this, table, hp);
        break;
      }
      for (int32_t i = stack.Count() - 1; i >= 0; --i)
        if (static_cast<THtNode*>(stack[i])->Tag() == tag) stack.Delete(i);
      const int32_t noted = stack.Count();
      const THtTagInfo endTag = hp.TagInfo;
      const bool rowTag = IsOneOf(endTag.Id, tagTr, tagTd, tagTh);
      THtNode* found = nullptr;
      // No open element has the tag: the walk could find nothing.
      for (THtNode* node = hp.OpenTags.MayBeOpen(endTag, tag) ? this : nullptr; node;) {
        if (hp.FragmentContext && node == hp.Root) break;
        const String& t = node->Tag();
        const THtTagInfo info = HtTagInfo(t);
        if ((rowTag || endTag.Id == tagP) && info.Id == tagTable) break;
        if (!rowTag && endTag.Id != tagTable && IsOneOf(info.Id, tagTable, tagTr, tagTd, tagTh)) break;
        if (endTag.Id == tagSpan && info.Id == tagDiv) break;
        if ((info.Id == tagBody || info.Id == tagHtml) && !HtEndTagPassesRoot(endTag, AsHtml(node))) break;
        if (t == tag) {
          found = node;
          break;
        }
        if (info.Has(tfFormat)) stack.Add(node);
        // The parse's Root bounds the walk: an end tag never closes what lies above it.
        if (node == hp.Root) break;
        node = node->Parent();
      }
      if (found) {
        // Formatting does not leak out of a cell or a table: re-opened in the row or
        // beside the table it would stand where no start tag can put it.
        const THtTagInfo foundTag = HtTagInfo(found->Tag());
        if (foundTag.Has(tfTableBarrier) || foundTag.Id == tagTfoot || foundTag.Id == tagCaption)
          while (stack.Count() > noted) stack.Delete(stack.Count() - 1);
        answer = AsHtml(found);
        break;
      }
      while (stack.Count() > noted) stack.Delete(stack.Count() - 1);
      continue;
    }

    // --- misnested formatting waiting to be re-opened ---
    if (stack.Count() > 0) {
      THtmlNode* child = ReopenMisnested(HP);
      hp.RepeatCurrent = true;
      if (nested(child)) break;
      continue;
    }

    switch (hp.TagType) {
      case htIdent:
      case htString:
        break;
      case htScript:
      case htStyle:
        if (THtmlNode* child = makeChild(this, hp.Tag, hp.Tag, hp.TagType)) {
          child->SetContent(hp.Value);
          child->ParseAttributes(HP);
        }
        continue;
      case htComment:
      case htDirective: {
        const String tag = hp.TagType == htComment ? u"!" : u"?";
        if (THtmlNode* child = makeChild(this, tag, tag, hp.TagType)) {
          child->SetContent(hp.Value);
          child->ParseAttributes(HP);
        }
        continue;
      }
      case htCData:
        if (THtmlNode* child = makeChild(this, u"", String(), htCData)) child->SetContent(hp.Value);
        continue;
      default:
        // Declarations such as DOCTYPE are dropped.
        continue;
    }

    // --- start tags and text ---
    const String& tag = hp.Tag;
    const THtTagInfo ti = hp.TagInfo;
    if (!tag.empty()) {
      if (IsVoidTag(ti, hp)) {
        hp.TagClosed = true;
      } else {
        const bool tableLike = IsOneOf(own.Id, tagTable, tagThead, tagTbody);
        // An implied row and cell open only with room for the cell to take the p: a
        // cell past the limit would hand its row back here, which makes another, and so on.
        if (tableLike && ti.Id == tagP && hp.FStackLevel + 2 > kMaxNestingLevel && FParent) {
          hp.RepeatCurrent = true;
          if (own.Id == tagTable && this != hp.Root) FixTableOnClose(hp);
          return Parent();
        }
        if (tableLike && (ti.Id == tagTd || ti.Id == tagTh)) {
          THtmlNode* row = makeChild(this, u"tr", u"tr", htIdent);
          if (row) {
            hp.RepeatCurrent = true;
            if (nested(row)) break;
            continue;
          }
        } else if (tableLike && ti.Id == tagP) {
          THtmlNode* row = makeChild(this, u"tr", u"tr", htIdent);
          THtmlNode* cell = row ? makeChild(row, u"td", u"td", htIdent) : nullptr;
          if (cell) {
            hp.RepeatCurrent = true;
            // The implied row is a level of its own: uncounted, each such row would
            // let the tree grow one level past the depth limit.
            ++hp.FStackLevel;
            bool closes;
            {
              const TOpenCount rowOpen(hp.OpenTags.Counter(HtTagInfo(u"tr"), u"tr"));
              closes = nested(cell);
            }
            --hp.FStackLevel;
            // The implied row is not on the call chain, so an answer closing the cell or
            // the row ends here; passed on, it would close everything up to the root.
            if (closes && (answer == cell || answer == row)) {
              answer = nullptr;
              continue;
            }
            if (closes) break;
            continue;
          }
        }
        THtmlNode* close = nullptr;
        // An option or optgroup start tag ends an open option, an optgroup one an open
        // optgroup, in every mode (WHATWG HTML 13.2.6.4.7, "in body": "option" and
        // "optgroup" start tags), so that unclosed options are siblings.
        if ((own.Id == tagOption && (ti.Id == tagOption || ti.Id == tagOptgroup)) ||
            (own.Id == tagOptgroup && ti.Id == tagOptgroup)) {
          close = this;
        } else if (ti.Id == tagTd) {
          static constexpr std::array<std::u16string_view, 1> kRow = {u"tr"};
          if (hp.OpenTags.MayBeOpen(tagTr)) close = AsHtml(ChildOfAncestor(kRow, stop));
        } else if (ti.Id == tagTr && own.Id == tagTr) {
          close = this;
        } else if (own.Id == tagTr && IsOneOf(ti.Id, tagP, tagSpan, tagUl, tagDiv)) {
          // Block content in a row goes into its last cell.
          THtmlNode* cell = nullptr;
          for (int32_t i = Count() - 1; i >= 0 && !cell; --i) {
            THtNode* c = GetNode(i);
            if (c->Tag() == u"td"sv || c->Tag() == u"th"sv) cell = AsHtml(c);
          }
          if (cell) {
            hp.RepeatCurrent = true;
            if (nested(cell)) break;
            continue;
          }
        } else if (MayImplyParent(own, ti, tag, hp)) {
          close = ImplyParent(tag, stop);
        }
        close = notContext(close);
        if (!close && hp.FStackLevel > kMaxNestingLevel) close = Parent();
        if (close) {
          // The parent that stays open sees this start tag again; this node is closed
          // without its finish.
          hp.RepeatCurrent = true;
          if (own.Id == tagTable && this != hp.Root) FixTableOnClose(hp);
          return close;
        }
      }
    }

    // --- the child ---
    if (tag.empty()) {
      if (THtmlNode* child = makeChild(this, u"", String(), hp.TagType)) {
        child->SetContent(hp.Value);
        leaveWhenStray(child);
      }
      continue;
    }
    THtNode* holder = this;
    THtNode* table = nullptr;
    if (hp.TagClosed && ti.Id != tagTr && own.Id == tagTbody && FParent && FParent->Tag() == u"table"sv &&
        FParent->Parent() && (!hp.Root || (this != hp.Root && FParent != hp.Root))) {
      // A void element met directly in a table body stands just before the table, when
      // that lies inside the node the text is read into.
      table = FParent;
      holder = table->Parent();
    }
    std::u16string_view classTag = tag;
    if (ti.Has(tfSvgOnly) && !InsideSvgDuringParse(hp)) classTag = kUnregisteredTag;
    THtmlNode* child = makeChild(holder, classTag, tag, htIdent);
    if (!child) continue;
    if (table) {
      THtNodeList* nodes = holder->GetNodes();
      nodes->Move(nodes->Count() - 1, nodes->IndexOf(table));
    }
    if (!HtIsHtmlNode(child)) {
      // A class that cannot parse gets the tag alone.
      if (THtAttributes* a = hp.Attributes.get()) a->Clear();
      continue;
    }
    if (nested(child)) break;
  }

  // Only a table has anything to fix; content never leaves the node the text is read into.
  if (own.Id == tagTable && this != hp.Root) FixTableOnClose(hp);
  // A fragment's context was parsed before: it is not finished again.
  if (!(hp.FragmentContext && this == hp.Root)) AfterParse();
  return answer;
}

// Deliberately also for a table that a later start tag closes: the tree must not
// depend on whether the table ended with its end tag.
void THtmlNode::FixTableOnClose(THtmlParser& HP) {
  THtNode* tableParent = FTag == u"table"sv ? FParent : nullptr;
  const int32_t firstMoved = tableParent ? tableParent->Count() : 0;
  FixTableContent();
  if (tableParent) PlaceMovedContent(tableParent, firstMoved, HP);
}

}  // namespace vyk
