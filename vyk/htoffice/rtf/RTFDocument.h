// RTF files as one flowing document: the whole input through TRTFProcessor, written
// as plain text in text mode, else as the running headers and footers and the body in
// HTML, with the style sheet of the first section's page and the body font.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeDocument.h"

namespace vyk {

class TRTFProcessor;

class TRTFDocument : public THtOfficeDocument {
  HT_OFFICE_DOCUMENT_CLASS(TRTFDocument)
 public:
  static constexpr bool kHasTextMode = true;
  static constexpr bool kHasFixedLayout = false;

  // Bytes searched for the "{\rtf" signature.
  static constexpr size_t kSignatureWindow = 252;

  String StylesCss;
  // Pixels; 48 until \margt, \margr, \margb and \margl.
  int32_t MarginTop = 48;
  int32_t MarginRight = 48;
  int32_t MarginBottom = 48;
  int32_t MarginLeft = 48;
  // Twips; 0 until \paperw and \paperh.
  int32_t PaperWidth = 0;
  int32_t PaperHeight = 0;
  // Converted as an alternative-format chunk of a DOCX document: no page geometry.
  bool Embedded = false;
  bool NoRtfSignature = false;
  // Stored pictures; the index is the picture's name.
  std::vector<THtBytes> Pictures;

  // In text mode the plain text that the load wrote.
  String AsText(const THtTextCallback& OnText) override;
  THtBytes GetPicture(int32_t Index) override;
  String GetStyles() override { return StylesCss; }

 protected:
  void ParseDocument() override;

 private:
  void WriteRtfText(TRTFProcessor& Processor);
  void WriteRtfHtml(TRTFProcessor& Processor);
};

// Not registered yet: the paragraph writer comes first.
class TRTFConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
