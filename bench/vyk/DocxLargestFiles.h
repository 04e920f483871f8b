// The ten largest packages of the corpus's docx folder by file size, the files of the
// DOCX text-mode benchmarks (in process and as whole processes).
#pragma once

#include <filesystem>

namespace bench {

inline constexpr const char* kDocxLargestFiles[] = {
    "document_issue_51265_3.docx", "document_bug65649.docx",       "document_issue_51265_2.docx",
    "integration_stress015.docx",  "integration_stress018.docx",   "integration_stress010.docx",
    "document_Bug51170.docx",      "integration_stress011.docx",   "document_VariousPictures.docx",
    "document_MultipleBodyBug.docx",
};

inline std::filesystem::path DocxCorpusFile(const char* File) {
  return std::filesystem::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx" / File;
}

}  // namespace bench
