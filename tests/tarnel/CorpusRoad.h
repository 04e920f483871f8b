// A real document end to end, as the corpus suites run it: through the conversion
// program to HTML and to PDF within a budget, or refused with the reader's error
// naming its cause (never an assertion). A converted PDF is sound to qpdf and embeds
// every font it uses; the HTML loads in the HTML document and its words come back
// from the PDF in order. The word helpers compare the sides.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"

namespace tarnel::tests {

// Words of Text, letter case folded; blanks of every kind end a word, zero-width
// spaces are left out.
std::vector<std::string> Words(const platform::String& Text);

// The HTML's words as the document loaded for print gives them.
std::vector<std::string> HtmlWords(const std::filesystem::path& Html);

// pdftotext -raw of Pdf (the order of drawing).
std::vector<std::string> PdfWords(const std::filesystem::path& Pdf);

// The share of A's words that B holds in the same order, to two decimals.
double InOrder(const std::vector<std::string>& A, const std::vector<std::string>& B);

enum class EOutcome { Encrypted, Corrupted, NothingToShow };

// A file not converted to both destinations, with the words its refusal gives.
// NothingToShow: the HTML is written, the PDF is not (a body without text or picture).
struct TRefusal {
  const char* File;
  EOutcome Outcome;
  const char* Cause;
};

// A file whose PDF holds fewer of the HTML's words in order than the suite's floor,
// with the share it reaches meanwhile.
struct TTextShortfall {
  const char* File;
  double Min;
  const char* Reason;
};

struct TCorpusRules {
  std::span<const TRefusal> Refused;
  std::span<const TTextShortfall> Shortfalls;
  // The share of the HTML's words the PDF holds in order.
  double MinWordsInOrder;
  // Seconds a file may take to one destination.
  int BudgetSeconds;
  // Each conversion runs under strace: it opens no file outside the source, the
  // destination's folder, the fonts and the program's own resources, and connects nowhere.
  bool Traced = false;
};

// What a run traced by strace -f -e trace=%file,connect (into Log) touched that it may
// not: the paths outside Allowed (prefixes, and the folders on the way to them; the
// system's libraries, the fonts and fontconfig's files, the program's private temporary
// folder are always allowed) and every connection; a line each.
std::vector<std::string> TraceStrays(const std::filesystem::path& Log, const std::vector<std::string>& Allowed);

// The ASAN_OPTIONS of a traced child: Inherited (the environment's, or null) with leak
// detection off. The leak checker stops the program's threads through ptrace, which
// strace holds already, and ends every traced run with a fatal error.
std::string TracedAsanOptions(const char* Inherited);

// The assignments (shell words for env, each followed by a space) a traced child needs
// in this build: in the AddressSanitizer build its ASAN_OPTIONS; empty in the others.
std::string TracedSanitizerEnv();

// The command (shell words) that runs the conversion program under
// strace into Log, in a sanitizer build with the options that tracing needs.
std::string TraceWrapper(const std::filesystem::path& Log);

const TRefusal* FindRefusal(const TCorpusRules& Rules, const std::string& File);

// Converts File to both destinations in Dir and checks the outcome Rules give it.
void CheckCorpusFile(const std::filesystem::path& File, const ::tests::TempDir& Dir, const TCorpusRules& Rules);

// Every row of Rules names one of Files, and no shortfall is refused too.
void CheckRulesNameFiles(const std::vector<std::filesystem::path>& Files, const TCorpusRules& Rules);
// The files of the corpus folders named (../shared/corpus/<folder>), sorted; none when
// the corpus is absent.
std::vector<std::filesystem::path> CorpusFilesIn(std::initializer_list<const char*> Folders);

}  // namespace tarnel::tests
