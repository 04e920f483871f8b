/*
 * Builds the object tree by recursive descent, with the first token of an object current when its
 * reading starts. Arrays, dictionaries and streams get the tokenizer through their own Parse;
 * simple values are taken from the token, and the tokenizer is then moved on. A number needs up to
 * two more tokens to tell it from an object header or a reference, and the tokenizer is set back
 * when it is neither. An object header leaves its numbers in the tokenizer, where the strings read
 * after it pick them up.
 */
#include "vyk/htoffice/pdf/PDFObjectParser.h"

#include <string>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"

namespace vyk {

namespace {

// Counts one level for as long as a ParsePDFObject call lasts. The count lives in the tokenizer,
// so nested calls share it, and the destructor lowers it on an exception too. An indirect object
// takes one level and its content another.
class TNestingGuard {
 public:
  explicit TNestingGuard(TPDFTokenizer& T) : FTokenizer(T) {
    if (++FTokenizer.FNesting > kPdfMaxObjectNesting) {
      // A constructor that throws gets no destructor call, so the level is taken back here.
      --FTokenizer.FNesting;
      const int64_t offset = static_cast<int64_t>(T.Position()) - static_cast<int64_t>(T.FBase);
      throw EHtOfficeFileCorrupted("Incorrect PDF (objects nested deeper than " +
                                   std::to_string(kPdfMaxObjectNesting) + " levels at offset " +
                                   std::to_string(offset) + ")");
    }
  }
  ~TNestingGuard() { --FTokenizer.FNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  TPDFTokenizer& FTokenizer;
};

// n is read: n g obj, n g R, or the number n alone with g left as the current token.
std::unique_ptr<TPDFObject> ParseNumberOrReference(TPDFTokenizer& T, IPDFDocument* Document) {
  // Both forms are kept because the next token replaces them: object numbers use the integer, a
  // plain number the floating-point value.
  const int64_t n = T.Current().IntValue;
  const double value = T.Current().FloatValue;
  if (!T.NextToken() || T.Current().Kind != tkNumber) return std::make_unique<TPDFNumberObject>(Document, value);
  const int64_t g = T.Current().IntValue;
  const double gValue = T.Current().FloatValue;
  const size_t afterG = T.Position();
  if (T.NextToken()) {
    if (T.Current().Kind == tkObj) {
      auto indirect = std::make_unique<TPDFIndirectObject>(Document);
      indirect->FObjNum = static_cast<uint32_t>(n);
      indirect->FGenNum = static_cast<uint32_t>(g);
      T.NextToken();
      // Must come before the content is parsed, since strings inside it copy these numbers and
      // need them for decryption.
      T.FObjNum = static_cast<uint32_t>(n);
      T.FGenNum = static_cast<uint32_t>(g);
      indirect->FContent = ParsePDFObject(T, Document);
      // Deliberately not on a reference, whose number names its target: "3 0 obj 2 0 R
      // endobj" stamped so would point at itself.
      if (indirect->FContent && indirect->FContent->Kind() != TPDFKind::Ref) {
        indirect->FContent->FObjNum = indirect->FObjNum;
        indirect->FContent->FGenNum = indirect->FGenNum;
      }
      // Normally past endobj; which keyword it is does not matter.
      T.NextToken();
      return indirect;
    }
    if (T.Current().Kind == tkRef) {
      auto ref = std::make_unique<TPDFObjectRef>(Document, static_cast<uint32_t>(n), static_cast<uint32_t>(g));
      T.NextToken();
      return ref;
    }
  }
  // Two numbers: the next read starts at g again, so [1 2 3] gives three numbers. The
  // position moved back, so the end of the data is not reached any more.
  T.SetPosition(afterG);
  T.FEof = false;
  TPDFToken& current = T.Current();
  // Makes g the current token again, as if nothing after it had been read. In [1 2 3] the first
  // call looks as far as 3, returns 1 and leaves 2 current; the last finds the bracket after 3 and
  // returns without going back. The text pointers are cleared because they belong to the token
  // looked at last.
  current.Kind = tkNumber;
  current.IntValue = g;
  current.FloatValue = gValue;
  current.TextStart = current.TextEnd = nullptr;
  return std::make_unique<TPDFNumberObject>(Document, value);
}

}  // namespace

std::unique_ptr<TPDFObject> ParsePDFObject(TPDFTokenizer& T, IPDFDocument* Document) {
  TNestingGuard guard(T);
  while (T.Current().Kind == tkComment)
    if (!T.NextToken()) return nullptr;
  switch (T.Current().Kind) {
    case tkString: {
      // The bytes are moved out of the token, so this has to happen before NextToken puts another
      // in its place.
      auto text = std::make_unique<TPDFStringObject>(Document, std::move(T.Current().Bytes));
      text->FObjNum = T.FObjNum;
      text->FGenNum = T.FGenNum;
      T.NextToken();
      return text;
    }
    case tkHexString: {
      auto text = std::make_unique<TPDFHexString>(Document, std::move(T.Current().Bytes));
      text->FObjNum = T.FObjNum;
      text->FGenNum = T.FGenNum;
      T.NextToken();
      return text;
    }
    case tkArrayStart: {
      auto array = std::make_unique<TPDFArray>(Document);
      array->Parse(T);
      return array;
    }
    case tkName: {
      auto name = std::make_unique<TPDFNameObject>(Document, std::move(T.Current().Name));
      T.NextToken();
      return name;
    }
    case tkNumber:
      return ParseNumberOrReference(T, Document);
    case tkDictStart: {
      auto dictionary = std::make_unique<TPDFDictionary>(Document);
      dictionary->Parse(T);
      // Only the token after the dictionary tells whether it stands alone or describes a stream;
      // in the second case the stream object takes it over.
      if (T.Current().Kind != tkStream) return dictionary;
      auto stream = std::make_unique<TPDFStreamObject>(Document, std::move(dictionary));
      stream->Parse(T);
      return stream;
    }
    case tkStream:
      // A stream keyword that follows its dictionary is handled above, so one met here has no
      // dictionary to describe its data.
      throw EHtOfficeFileCorrupted(std::string_view("Incorrect PDF"));
    case tkNull:
      T.NextToken();
      return nullptr;
    case tkTrue:
    case tkFalse: {
      auto value = std::make_unique<TPDFBooleanObject>(Document, T.Current().Kind == tkTrue);
      T.NextToken();
      return value;
    }
    // These tokens stay current, so that the caller still sees the end of its own object. For "5 0
    // obj endobj" the content is null, endobj is still current, and the NextToken after the
    // content passes it. A null result therefore does not mean that the tokenizer has moved.
    case tkArrayEnd:
    case tkDictEnd:
    case tkEndStream:
    case tkObj:
    case tkEndObj:
    case tkRef:
      return nullptr;
    default:
      // An unknown token is passed over, so that a caller reading on does not meet it again.
      T.NextToken();
      return nullptr;
  }
}

}  // namespace vyk
