/*
 * Keeps "name=value" lines in step with a document's inputs in both directions. Refill reads the
 * inputs into lines through SetValue, which ends in Put, and Put pushes a line's value back out to
 * the inputs. FFilling breaks that loop while Refill runs.
 */
#include "vyk/htmldraw/document/FormValuesList.h"

#include <stdexcept>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BaseInputElement.h"

namespace vyk {

using platform::String;

namespace {

String NameOf(const String& Line) {
  const size_t eq = Line.find(u'=');
  return eq == String::npos ? Line : Line.substr(0, eq);
}

}  // namespace

String TFormValuesList::Names(int32_t Index) const {
  const String& line = Strings(Index);
  return line.find(u'=') == String::npos ? String() : NameOf(line);
}

String TFormValuesList::ValueFromIndex(int32_t Index) const {
  const String& line = Strings(Index);
  const size_t eq = line.find(u'=');
  // Only the first "=" splits, so "a=b=c" gives the value "b=c".
  return eq == String::npos ? String() : line.substr(eq + 1);
}

int32_t TFormValuesList::IndexOfName(const String& Name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FStrings[size_t(i)].find(u'=') != String::npos && platform::SameText(NameOf(FStrings[size_t(i)]), Name))
      return i;
  return -1;
}

String TFormValuesList::Values(const String& Name) const {
  const int32_t i = IndexOfName(Name);
  return i < 0 ? String() : ValueFromIndex(i);
}

void TFormValuesList::SetValue(const String& Name, const String& Value) {
  int32_t i = IndexOfName(Name);
  if (i < 0) {
    // Put accepts only existing indexes, so an empty line is appended first for it to overwrite.
    FStrings.emplace_back();
    i = Count() - 1;
  }
  Put(i, Name + u"=" + Value);
}

void TFormValuesList::Put(int32_t Index, const String& S) {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("TFormValuesList: list index out of bounds");
  FStrings[size_t(Index)] = S;
  if (FFilling || !FDocument) return;
  const String name = Names(Index), value = ValueFromIndex(Index);
  // A line such as "abc" or "=abc" is stored but reaches no input.
  if (name.empty()) return;
  for (THtNode* n = FDocument; n; n = n->NextNode())
    if (auto* input = dynamic_cast<TBaseInputElement*>(n); input && platform::SameText(input->GetAttribute(u"name"), name))
      input->SetValue(value);
}

void TFormValuesList::Refill() {
  Clear();
  if (!FDocument) return;
  FFilling = true;
  try {
    for (THtNode* n = FDocument; n; n = n->NextNode()) {
      auto* input = dynamic_cast<TBaseInputElement*>(n);
      if (!input) continue;
      const String name = input->GetAttribute(u"name");
      // Inputs sharing a name share one line, and the last in document order wins.
      if (!name.empty()) SetValue(name, input->Value());
    }
  } catch (...) {
    // Left set, the flag would stop later Put calls from updating the inputs.
    FFilling = false;
    throw;
  }
  FFilling = false;
}

}  // namespace vyk
