// Helpers of the DOCX reader tests: small packages built from WordprocessingML strings,
// and readers over them in text mode or HTML mode.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htoffice/docx/DOCXDocument.h"

namespace tests::office {

inline const std::string kWNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

// A main part whose w:body holds Body.
inline std::string DocumentPart(const std::string& Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document" + kWNs + "><w:body>" + Body +
         "</w:body></w:document>";
}

inline std::string Para(const std::string& Text) { return "<w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p>"; }

// A package of the main part and Extra entries.
inline std::vector<uint8_t> DocxBytes(const std::string& MainPart, std::vector<TZipTestEntry> Extra = {}) {
  Extra.insert(Extra.begin(), TZipTestEntry{"word/document.xml", MainPart, false, true});
  const std::string zip = ZipArchiveBytes(Extra);
  return std::vector<uint8_t>(zip.begin(), zip.end());
}

struct TDocxLimits {
  int32_t MaxRows = INT32_MAX;
  int32_t MaxParts = INT32_MAX;
  bool FormControls = false;
  bool EmbedImages = true;
};

inline std::unique_ptr<vyk::TDOCXDocument> LoadDocx(const std::vector<uint8_t>& Bytes, bool TextMode,
                                                   const TDocxLimits& Limits = {}) {
  auto doc = std::make_unique<vyk::TDOCXDocument>();
  doc->SetTextMode(TextMode);
  doc->MaxRows = Limits.MaxRows;
  doc->MaxParts = Limits.MaxParts;
  doc->EditableFormFields = Limits.FormControls;
  doc->EmbedImages = Limits.EmbedImages;
  doc->LoadFromBytes(Bytes);
  return doc;
}

// The HTML of a main part with body Body, read with Limits.
inline std::string BodyHtml(const std::string& Body, const TDocxLimits& Limits = {}) {
  return platform::StringToUtf8(LoadDocx(DocxBytes(DocumentPart(Body)), false, Limits)->GetHTML());
}

// What tinycss2 refuses of the declaration texts (one a line, through css_check.py);
// empty when it parses them all. Stem names the scratch file.
inline std::string TinycssRefusals(const std::set<std::string>& Texts, const std::string& Stem) {
  namespace fs = std::filesystem;
  const fs::path list = fs::temp_directory_path() / (Stem + "-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(list);
    for (const std::string& text : Texts)
      if (!text.empty()) out << text << "\n";
  }
  const std::string refused =
      CommandOutput("/usr/bin/python3 '" + (DataDir() / "office" / "docx" / "css_check.py").string() + "' '" +
                    list.string() + "' 2>&1");
  fs::remove(list);
  return refused;
}

}  // namespace tests::office
