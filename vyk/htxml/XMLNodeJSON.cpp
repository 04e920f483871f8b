// JSON into THtXMLNode trees and back: objects become elements whose scalar
// members are attributes, arrays become elements flagged IsArray with one child
// per item.
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/JSON.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

[[noreturn]] void Raise(std::string_view Message) { throw EHtJSONParserException(Message); }

constexpr std::string_view kTokenExpected = "Incorrect JSON, token expected.";

bool IsScalar(THtJSONTokenType Type) { return Type == jtString || Type == jtValue || Type == jtInt || Type == jtFloat; }

// An array item read from a scalar: a "value" element that holds only its text.
bool IsScalarItem(const THtXMLNode* N) {
  if (N->Tag() != u"value" || N->IsArray()) return false;
  if (N->Attributes() && N->Attributes()->Count() > 0) return false;
  // Untagged children are text that GetValue joins in, so only a tagged child rules the item out.
  for (int32_t i = 0; i < N->Count(); ++i)
    if (!N->ChildNodeList()->GetNode(i)->Tag().empty()) return false;
  return true;
}

}  // namespace

// Returns with the current token on the last one of the value, the scalar itself or the closing
// bracket, and the caller steps past it. An object with a = 1 and b = an object with c = 2 becomes
// an element with attribute a and a child "b" with attribute c.
void THtXMLNode::ReadJSON(THtJSONParser* Parser) {
  THtJSONTokenizer& tokenizer = *Parser->Tokenizer;
  // A reference to the tokenizer's live token: each NextNSToken changes what it shows, so anything
  // needed later, such as FIsArray, is taken before moving on.
  const THtJSONToken& token = tokenizer.Token;
  FIsArray = token.CType == jtArrayStart;
  if (IsScalar(token.CType)) {
    SetValue(token.Text);
    return;
  }
  if (!tokenizer.NextNSToken()) Raise(kTokenExpected);
  // Scalars have returned above, so only arrays and objects count. The level lives in the parser
  // and is thus shared by the nested calls.
  if (Parser->Level > kHtJSONMaxLevel) Raise("JSON contains too many nested nodes");
  ++Parser->Level;
  if (FIsArray) {
    // A node made for a named member already has its tag and keeps it; this names a root that has
    // none.
    if (FTag.empty()) SetTag(u"array");
    // An empty array stands on its end token already and skips the loop. The items 1 and an empty
    // object give a "value" child with text 1 and an "object" child.
    while (token.CType != jtArrayEnd) {
      if (IsScalar(token.CType))
        Add(u"value")->SetValue(token.Text);
      else if (token.CType == jtObjectStart)
        Add(u"object")->ReadJSON(Parser);
      else if (token.CType == jtArrayStart)
        Add(u"array")->ReadJSON(Parser);
      else
        Raise(kTokenExpected);
      tokenizer.NextNSToken();
      if (token.CType == jtComma) {
        tokenizer.NextNSToken();
        // No trailing comma.
        if (tokenizer.Eof || token.CType == jtArrayEnd) Raise(kTokenExpected);
      } else if (token.CType != jtArrayEnd) {
        Raise(kTokenExpected);
      }
      if (tokenizer.Eof) Raise(kTokenExpected);
    }
  } else {
    if (FTag.empty()) SetTag(u"object");
    while (token.CType != jtObjectEnd) {
      if (token.CType != jtIdent && token.CType != jtString) Raise(kTokenExpected);
      switch (Parser->NextNameValue()) {
        case jtObjectStart:
        case jtArrayStart:
          Add(Parser->Name)->ReadJSON(Parser);
          break;
        default:
          if (Parser->Name.empty()) Raise(kTokenExpected);
          // An attribute holds only text, so the difference between the number 1 and the string
          // "1" is lost, and WriteJSON writes both in quotes.
          SetAttr(Parser->Name, token.Text);
          break;
      }
      tokenizer.NextNSToken();
      if (token.CType == jtComma) {
        tokenizer.NextNSToken();
        if (tokenizer.Eof || token.CType == jtObjectEnd) Raise("Name/Value expected after comma");
      } else if (token.CType != jtObjectEnd) {
        Raise(kTokenExpected);
      }
      if (tokenizer.Eof) Raise(kTokenExpected);
    }
  }
  --Parser->Level;
}

void THtXMLNode::LoadJSON(const String& JSON) {
  THtJSONParser parser(JSON);
  if (!parser.Tokenizer || !parser.Tokenizer->NextNSToken()) Raise("JSON is empty");
  THtJSONTokenizer& tokenizer = *parser.Tokenizer;
  const THtJSONToken& token = tokenizer.Token;
  ReadJSON(&parser);
  // With no further token, the last one seen tells whether the text broke off after a comma, colon
  // or opening bracket.
  if (!tokenizer.NextNSToken()) {
    switch (token.CType) {
      case jtComma:
      case jtObjectStart:
      case jtArrayStart:
      case jtColon:
        Raise("JSON is not terminated properly");
      default:
        return;
    }
  }
  switch (token.CType) {
    case jtComma: {
      // A list of top-level objects: what was read becomes the first item.
      auto first = std::make_unique<THtXMLNode>();
      // The copy must be made before this node is renamed and emptied below.
      first->Assign(this);
      SetTag(u"array");
      // GetNodes makes the list when there is none, which the direct use of FNodes below relies
      // on.
      GetNodes()->Clear();
      if (FAttributes) FAttributes->Clear();
      first->FParent = this;
      FNodes->Add(first.release());
      tokenizer.NextNSToken();
      while (!tokenizer.Eof) {
        // After the first value only further objects are accepted, and a comma must be followed by
        // another one.
        if (token.CType != jtObjectStart) Raise(kTokenExpected);
        Add(u"object")->ReadJSON(&parser);
        if (!tokenizer.NextNSToken()) break;
        if (token.CType == jtComma) {
          tokenizer.NextNSToken();
          if (tokenizer.Eof || token.CType != jtObjectStart) Raise(kTokenExpected);
        }
      }
      return;
    }
    case jtSpace:
    case jtComment:
      return;
    default:
      Raise("JSON is not terminated properly");
  }
}

String THtXMLNode::JSON() const {
  TFastString fs;
  WriteJSON(fs);
  return fs.AsString();
}

void THtXMLNode::WriteJSON(TFastString& FS) const {
  if (TagType == htComment || TagType == htDirective || TagType == htCData || FTag.empty()) return;
  if (FIsArray) {
    FS.Add(u"[\r\n");
    for (int32_t i = 0; i < Count(); ++i) {
      const auto* child = static_cast<const THtXMLNode*>(FNodes->GetNode(i));
      // Items read from scalars keep their value (as a string, as attributes do).
      if (IsScalarItem(child))
        FS.AddChar(u'"').Add(HtJSONEscape(child->GetValue())).AddChar(u'"');
      else
        child->WriteJSON(FS);
      FS.Add(u",\r\n");
    }
    // Each item was followed by a comma, CR and LF; these 3 characters go after the last one.
    if (Count() > 0) FS.DeletefromEnd(3);
    FS.Add(u"]\r\n");
    return;
  }
  FS.Add(u"{\r\n");
  bool any = false;
  if (FAttributes)
    for (int32_t i = 0; i < FAttributes->Count(); ++i) {
      FS.AddChar(u'"').Add(HtJSONEscape(FAttributes->GetName(i))).Add(u"\":\"");
      FS.Add(HtJSONEscape(FAttributes->GetValue(i))).Add(u"\",");
      any = true;
    }
  for (int32_t i = 0; i < Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(FNodes->GetNode(i));
    // A member needs a name, so untagged text children of an object are left out.
    if (child->FTag.empty()) continue;
    FS.AddChar(u'"').Add(HtJSONEscape(child->FTag)).Add(u"\":");
    child->WriteJSON(FS);
    FS.AddChar(u',');
    any = true;
  }
  // Without a member the last character is the line feed after the opening brace, not a comma, so
  // nothing may be removed.
  if (any) FS.DeletefromEnd(1);
  FS.AddChar(u'}');
}

}  // namespace vyk
