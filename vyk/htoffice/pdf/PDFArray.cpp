/*
 * Keeps the items of a PDF array, reads them from tokens and writes them back. Parse fills the
 * list and leaves a slot empty where an item could not be made, so later items keep their index.
 * Lookups and setters go through references, while text and output use the items as stored.
 */
#include "vyk/htoffice/pdf/PDFArray.h"

#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htpdf/PDFWriter.h"

namespace vyk {

TPDFObject* TPDFArray::Items(size_t Index) const { return PdfResolve(Raw(Index)); }

void TPDFArray::Add(std::unique_ptr<TPDFObject> Object) { FItems.push_back(std::move(Object)); }

void TPDFArray::AddNumber(double Value) { Add(std::make_unique<TPDFNumberObject>(FDocument, Value)); }

void TPDFArray::AddName(std::string_view Value) { Add(std::make_unique<TPDFNameObject>(FDocument, std::string(Value))); }

void TPDFArray::AddRef(const TPDFObject* Target) {
  // The target's numbers are copied now, so it must already have them; a null target gives the
  // reference 0 0.
  Add(std::make_unique<TPDFObjectRef>(FDocument, Target ? Target->FObjNum : 0, Target ? Target->FGenNum : 0));
}

void TPDFArray::SetNumberAt(size_t Index, double Value) {
  if (Index >= FItems.size()) {
    FItems.resize(Index + 1);
    FItems[Index] = std::make_unique<TPDFNumberObject>(FDocument);
  }
  // Goes through Items: where the slot holds a reference, the object it leads to changes and the
  // slot stays a reference.
  if (TPDFObject* item = Items(Index)) item->SetNumber(Value);
}

void TPDFArray::SetNameAt(size_t Index, std::string_view Value) {
  if (Index >= FItems.size()) {
    FItems.resize(Index + 1);
    FItems[Index] = std::make_unique<TPDFNameObject>(FDocument);
  }
  if (TPDFObject* item = Items(Index)) item->SetString(Value);
}

// Deliberately the items as stored: resolved, a reference could lead back to the array
// itself and the text would never end.
std::string TPDFArray::AsString() {
  std::string text = "[";
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) text += ',';
    if (TPDFObject* item = Raw(i)) text += item->AsString();
  }
  return text + "]";
}

void TPDFArray::WriteTo(THtPDFWriter& Writer) {
  Writer.Name("[");
  for (const std::unique_ptr<TPDFObject>& item : FItems) {
    // The null keeps the items after it at their index when the file is read again.
    if (item) item->WriteTo(Writer);
    else Writer.Name("null ");
  }
  Writer.Name("]");
}

void TPDFArray::Parse(TPDFTokenizer& Tokenizer) {
  if (!Tokenizer.NextToken()) return;
  while (!Tokenizer.FEof && Tokenizer.Current().Kind != tkArrayEnd) {
    Tokenizer.ResetHistory();
    const size_t before = Tokenizer.Position();
    FItems.push_back(ParsePDFObject(Tokenizer, FDocument));
    // A stray R, obj, >> or endobj is stepped over.
    if (Tokenizer.Position() == before) Tokenizer.NextToken();
  }
  Tokenizer.NextToken();
}

}  // namespace vyk
