/*
 * Builds, as one string, the XMP packet that repeats a document's information and states its PDF/A
 * part and conformance, and gives access to the built-in colour profile. The packet is put
 * together from the inside out: properties first, then one description block per namespace, then
 * the outer wrapper. Text from the document passes through XmpEscape exactly once, before it is
 * wrapped, because the wrapping helpers insert what they get unchanged. No state is kept between
 * calls.
 */
#include "tarnel/PdfArchive.h"

#include "platform/rtl/String.h"
#include "tarnel/PdfCatalog.h"
#include "tarnel/PdfDateTime.h"
#include "tarnel/PdfDocument.h"

namespace tarnel {

namespace {

constexpr uint8_t kSrgbProfile[] = {
#include "tarnel/SrgbProfile.inc"
};

struct TLevelId {
  const char* Part;
  const char* Conformance;
};

// pdfa2B gives "2" and "B". pdfaNone, or a value outside the list, gives two empty strings, and
// XmpPacket then still writes both pdfaid elements, without content.
TLevelId IdOf(TPdfALevel Level) {
  switch (Level) {
    case pdfa1A: return {"1", "A"};
    case pdfa1B: return {"1", "B"};
    case pdfa2A: return {"2", "A"};
    case pdfa2B: return {"2", "B"};
    case pdfa3A: return {"3", "A"};
    case pdfa3B: return {"3", "B"};
    case pdfaNone: break;
  }
  return {"", ""};
}

// Absent dates give empty elements.
std::string XmpDate(vyk::TDateTime Value) { return Value == 0 ? std::string() : Iso8601Text(Value) + "Z"; }

// Value goes in raw, since Listed passes finished markup here. Plain text must be escaped by the
// caller.
std::string Element(std::string_view Name, const std::string& Value) {
  std::string out = "<";
  out.append(Name).append(">").append(Value).append("</").append(Name).append(">");
  return out;
}

// One-item "rdf:Alt" or "rdf:Seq" in the default language.
std::string Listed(std::string_view Name, std::string_view Kind, std::u16string_view Value) {
  std::string inner = "<rdf:";
  inner.append(Kind).append("><rdf:li xml:lang=\"x-default\">").append(XmpEscape(Value)).append("</rdf:li></rdf:");
  inner.append(Kind).append(">");
  return Element(Name, inner);
}

// Namespace must be the prefix that the element names in Body use, as this is where it is
// declared. Uri is not escaped, so it has to be fit for a quoted attribute.
std::string Description(std::string_view Namespace, std::string_view Uri, const std::string& Body) {
  std::string out = "<rdf:Description rdf:about=\"\" xmlns:";
  out.append(Namespace).append("=\"").append(Uri).append("\">").append(Body).append("</rdf:Description>");
  return out;
}

}  // namespace

// The span views a static array, so it stays valid for the whole run and the caller frees nothing.
std::span<const uint8_t> PdfOutputProfile() { return kSrgbProfile; }

std::string XmpEscape(std::u16string_view Text) {
  std::u16string clean;
  clean.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    // Must come before the control test below, which would turn U+0000 into a space instead of
    // dropping it.
    if (c == 0) continue;
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
      clean += u' ';
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      clean += c;
      // Steps over the low half, so the next round does not take it for a lone surrogate.
      clean += Text[++i];
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
      clean += u' ';
    } else if (c == u'&') {
      clean += u"&amp;";
    } else if (c == u'<') {
      clean += u"&lt;";
    } else if (c == u'>') {
      clean += u"&gt;";
    } else {
      clean += c;
    }
  }
  return platform::StringToUtf8(clean);
}

std::string XmpPacket(const TPdfInfo& Info, TPdfALevel Level) {
  const TLevelId id = IdOf(Level);
  // The begin attribute holds U+FEFF as three UTF-8 bytes, which tells a packet scanner the
  // encoding; the id is the fixed one of the XMP standard.
  std::string x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
  x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Tarnel\">";
  x += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
  x += Description("xmp", "http://ns.adobe.com/xap/1.0/",
                   Element("xmp:CreateDate", XmpDate(Info.CreationDate())) +
                       Element("xmp:ModifyDate", XmpDate(Info.ModDate())) +
                       Element("xmp:CreatorTool", XmpEscape(Info.Creator())));
  x += Description("dc", "http://purl.org/dc/elements/1.1/",
                   Listed("dc:title", "Alt", Info.Title()) + Listed("dc:creator", "Seq", Info.Author()) +
                       Listed("dc:description", "Alt", Info.Subject()));
  x += Description("pdf", "http://ns.adobe.com/pdf/1.3/",
                   Element("pdf:Keywords", XmpEscape(Info.Keywords())) +
                       Element("pdf:Producer", XmpEscape(kPdfProducer)));
  x += Description("pdfaid", "http://www.aiim.org/pdfa/ns/id/",
                   Element("pdfaid:part", id.Part) + Element("pdfaid:conformance", id.Conformance));
  x += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  return x;
}

}  // namespace tarnel
