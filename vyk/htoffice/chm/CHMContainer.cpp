/*
 * Converts compiled help to HTML, either one topic of a help file that is already open or all
 * topics of a file, one after another. The kind of stream decides: a topic window brings its
 * owning document along, and any other stream is loaded as a help file of its own. Both ways end
 * in ConvertTopic, which parses a topic, embeds its style sheets and pictures, rewrites its links
 * and removes scripts. For a whole file the topic set must be filled before the first conversion,
 * since links between topics become anchors according to it.
 */
#include "vyk/htoffice/chm/CHMContainer.h"

#include <set>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/LinkTargets.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/chm/CHMDocument.h"
#include "vyk/htoffice/chm/CHMLinks.h"
#include "vyk/htoffice/chm/StreamClone.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

namespace {

// The charset named in the page's own meta element comes first; when there is none, or its
// decoding throws EInOutError, the bytes are read in the ANSI code page.
String DecodeTopic(const uint8_t* Bytes, size_t Size) {
  const std::string_view raw(reinterpret_cast<const char*>(Bytes), Size);
  if (const uint32_t codePage = HtSniffMetaCharset(Bytes, static_cast<int32_t>(Size))) {
    try {
      return platform::DecodeCodePage(static_cast<int>(codePage), raw);
    } catch (const platform::EInOutError&) {
    }
  }
  return platform::AnsiToString(raw);
}

bool IsTopicName(std::u16string_view Key) {
  return Key.ends_with(u".htm") || Key.ends_with(u".html");
}

// The entry a style sheet or picture names: resolved against the topic's folder first,
// then as written (the help file's root).
const TCHMContentObject* Resource(TCHMDocument& Document, std::u16string_view Topic, std::u16string_view Name) {
  if (!Name.empty() && Name[0] == u'\\') Name.remove_prefix(1);
  const String resolved = CHMResourcePath(Topic, Name);
  if (!resolved.empty())
    if (const TCHMContentObject* e = Document.FindEntry(resolved)) return e;
  String root;
  if (!ResolveTopicPath(u"", Name, root) || root.empty()) return nullptr;
  return Document.FindEntry(root);
}

}  // namespace

const char16_t* const TCHMContainer::kLightTextPrelude =
    u"#main {color: #eee} a:link {color:lightsteelblue;}a:link:visited{color:lightsteelblue}";

HT_OFFICE_DOCUMENT_CLASS_IMPL(TCHMContainer, THtOfficeDocument);

void TCHMContainer::ParseDocument() {
  if (auto* window = dynamic_cast<TStreamClone*>(Stream)) {
    // Only a topic window of an open help file is converted.
    auto* document = dynamic_cast<TCHMDocument*>(window->Owner());
    if (!document) return;
    String text;
    if (auto* bytes = dynamic_cast<platform::TMemoryStream*>(window->Source())) {
      // The window's size and the source's byte count can differ, and the smaller one bounds the
      // read. A source that is no memory stream leaves the text empty.
      const size_t size = std::min(bytes->Bytes().size(), static_cast<size_t>(window->GetSize()));
      text = DecodeTopic(bytes->Bytes().data(), size);
    }
    Html.Add(ConvertTopic(*document, window->Name, text, false));
    return;
  }
  ConvertHelpFile();
}

// Deliberately beyond topic windows: a help file given as a file or a stream converts as
// all its topics, which the conversion program asks for.
void TCHMContainer::ConvertHelpFile() {
  TCHMDocument document(Stream, false, FileName);
  document.Load();
  std::vector<String> topics;
  std::set<String> seen;
  for (const String& key : document.TOCKeys()) {
    TObject* item = nullptr;
    if (!document.TOC().TryGetValue(key, item)) continue;
    String local = static_cast<TCHMTOCItem*>(item)->Local;
    // Contents entries may point into a topic. Without the fragment or query, "a.htm#x" and
    // "a.htm#y" name the same path, and the topic is written once.
    const size_t cut = local.find_first_of(u"#?");
    if (cut != String::npos) local.erase(cut);
    String path;
    // The insertion stands last in the chain, so seen takes only paths that resolve and exist. A
    // repeated topic keeps the place of its first entry.
    if (!ResolveTopicPath(u"", local, path) || !document.FindEntry(path) || !seen.insert(path).second) continue;
    topics.push_back(path);
  }
  // Without a table of contents: the topics in the directory's order.
  if (topics.empty())
    for (const String& key : document.EntryKeys())
      if (IsTopicName(key) && !key.starts_with(u"::") && seen.insert(key).second) topics.push_back(key);
  if (topics.empty())
    throw EHtOfficeFileNoContent(std::string_view("The help file has no readable content: it lists no topic."));
  // Must precede the loop: ConvertTopic looks link targets up here, including topics that come
  // later in the output.
  FTopics = std::move(seen);
  int32_t written = 0;
  for (const String& topic : topics) {
    // The check runs before a topic is written, so Truncated is set only when a topic is really
    // left over, not when the count just meets the limit.
    if (written >= MaxParts || written >= kMaxTopics) {
      Truncated = true;
      break;
    }
    const TCHMContentObject* entry = document.FindEntry(topic);
    const THtBytes bytes = document.ReadEntry(entry);
    const String html = ConvertTopic(document, entry->Name, DecodeTopic(bytes.data(), bytes.size()), true);
    // This id is what the "#" links written by ConvertTopic point to.
    Html.Add(u"<div class=\"part chm_topic\" id=\"" + HtEscapeHTML(topic) + u"\">");
    Html.Add(html);
    Html.Add(u"</div>");
    ++written;
  }
}

String TCHMContainer::ConvertTopic(TCHMDocument& Document, const String& Topic, const String& Text, bool Whole) {
  THtmlNode root;
  root.Parse(Text, true);
  // Nodes are gathered first and changed afterwards, because retagging, filling and deleting them
  // during the walk would alter the tree being walked.
  std::vector<THtNode*> sheets, links, scripts, pictures;
  std::vector<THtNode*> stack{&root};
  while (!stack.empty()) {
    THtNode* node = stack.back();
    stack.pop_back();
    const String tag = platform::LowerCase(node->Tag());
    if (tag == u"link" && platform::LowerCase(node->GetAttribute(u"rel")) == u"stylesheet") sheets.push_back(node);
    else if (tag == u"a" && !node->GetAttribute(u"href").empty()) links.push_back(node);
    else if (tag == u"script") scripts.push_back(node);
    else if (tag == u"img") pictures.push_back(node);
    // Children are pushed last to first so that they pop in document order; the style sheets
    // depend on it, as later rules override earlier ones.
    for (int32_t i = node->Count() - 1; i >= 0; --i) stack.push_back(node->ChildNodes(i));
  }
  for (THtNode* node : sheets) {
    const TCHMContentObject* entry = Resource(Document, Topic, node->GetAttribute(u"href"));
    if (!entry) continue;
    const String css = Document.ReadEntryText(entry);
    if (css.empty()) continue;
    // The link element turns into a style element in place, which keeps its position in the
    // cascade. Its old attributes, such as rel and href, have no meaning there. A sheet that is
    // not found or is empty keeps its link element.
    node->SetTag(u"style");
    if (node->Attributes()) node->Attributes()->Clear();
    // The prelude goes first, so the topic's own rules win over it where specificity is equal.
    static_cast<THtmlNode*>(node)->SetInnerHTML(LightText ? kLightTextPrelude + TCSSStyleSheet::LighttoDark(css) : css);
  }
  for (THtNode* node : links) {
    const TCHMLink link = RewriteCHMLink(node->GetAttribute(u"href"), Topic, FileName);
    if (link.Kind == TCHMLinkKind::clPlain) {
      // The anchor keeps its text and only stops being a link.
      node->Attributes()->ClearAttr(u"href");
    } else if (Whole && link.Kind == TCHMLinkKind::clTopic && FTopics.count(platform::LowerCase(link.Target))) {
      // Only a whole-file conversion has the other topics in the same output; a single topic
      // window keeps the rewritten address for them.
      node->SetAttr(u"href", u"#" + platform::LowerCase(link.Target));
    } else {
      node->SetAttr(u"href", link.Href);
    }
  }
  for (THtNode* node : scripts) node->Parent()->DeleteChild(node);
  // Nor event handlers, nor script addresses in what the links do not rewrite.
  HtDropScriptMarkup(&root);
  // Pictures follow the removal of script markup, so the data addresses written here do not pass
  // through it. A picture without an entry or without bytes keeps its src.
  for (THtNode* node : pictures) {
    const TCHMContentObject* entry = Resource(Document, Topic, node->GetAttribute(u"src"));
    if (!entry) continue;
    const THtBytes bytes = Document.ReadEntry(entry);
    if (!bytes.empty()) node->SetAttr(u"src", u"data:image/bitmap;base64," + HtBase64Encode(bytes));
  }
  if (!Whole) return root.GetOuterHTML();
  // A part holds the topic's style elements and its body.
  String out;
  // The list was gathered as link elements; those embedded above now carry the style tag, and the
  // rest are left out of the part.
  for (THtNode* node : sheets)
    if (platform::LowerCase(node->Tag()) == u"style") out += static_cast<THtmlNode*>(node)->GetOuterHTML();
  auto* body = static_cast<THtmlNode*>(root.FindNode(u"body"));
  // A topic parsed without a body element gives everything under the root.
  out += body ? body->GetInnerHTML() : root.GetInnerHTML();
  return out;
}

const THtClassInfo* TCHMConverterInt::DocumentClass() { return &TCHMContainer::ClassInfo; }

}  // namespace vyk
