#include "vyk/htmldraw/document/DocLocalFiles.h"

#include <atomic>
#include <climits>
#include <fstream>
#include <string_view>
#include <vector>

#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

namespace {

namespace fs = std::filesystem;

std::atomic<int32_t> RefusedLocalFiles{0};

bool StartsWithNoCase(std::u16string_view S, std::u16string_view Head) {
  if (S.size() < Head.size()) return false;
  for (size_t i = 0; i < Head.size(); ++i) {
    char16_t c = S[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != Head[i]) return false;
  }
  return true;
}

// The real folder Text names, empty when it does not exist.
fs::path RealFolder(const fs::path& Folder) {
  std::error_code ec;
  fs::path real = fs::canonical(Folder, ec);
  if (ec || !fs::is_directory(real, ec)) return {};
  return real;
}

// The folder of the document's own file. A file named without a folder ("page.html", as
// given on a command line) lies in the working directory; an address with a scheme has
// no local folder.
fs::path DocumentFolder(const String& CurrentFile) {
  if (CurrentFile.empty()) return {};
  const fs::path folder = fs::path(platform::StringToUtf8(CurrentFile)).parent_path();
  if (!folder.empty()) return folder;
  return CurrentFile.find(u':') == String::npos ? fs::path(".") : fs::path();
}

bool IsInside(const fs::path& File, const fs::path& Folder) {
  auto f = File.begin();
  for (auto d = Folder.begin(); d != Folder.end(); ++d, ++f) {
    // A trailing separator leaves an empty last element.
    if (d->empty() && std::next(d) == Folder.end()) break;
    if (f == File.end() || *f != *d) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> HtAllowedLocalFile(const THtDocument* Doc, const String& Name) {
  if (!Doc) return std::nullopt;
  std::u16string_view name = Name;
  while (!name.empty() && (name.front() == u' ' || name.front() == u'\t')) name.remove_prefix(1);
  if (StartsWithNoCase(name, u"file://")) {
    name.remove_prefix(7);
    // "file://localhost/x" names "/x" as well.
    if (StartsWithNoCase(name, u"localhost/")) name.remove_prefix(9);
  }
  String text(name);
  for (char16_t& c : text)
    if (c == u'\\') c = u'/';
  // Schemes and drives, network paths, and names holding a NUL are never local files here.
  if (text.empty() || text.find(u':') != String::npos || text.starts_with(u"//") || text.find(u'\0') != String::npos)
    return std::nullopt;

  std::vector<fs::path> roots;
  if (fs::path r = RealFolder(DocumentFolder(Doc->CurrentFile)); !r.empty()) roots.push_back(r);
  for (const String& folder : Doc->AllowedFolders)
    if (fs::path r = RealFolder(fs::path(platform::StringToUtf8(folder))); !r.empty()) roots.push_back(r);
  if (roots.empty()) return std::nullopt;

  fs::path file(platform::StringToUtf8(text));
  if (file.is_relative()) file = roots.front() / file;
  std::error_code ec;
  // Resolves "..", "." and every symbolic link on the way, the file's own included.
  const fs::path real = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
  for (const fs::path& root : roots)
    if (IsInside(real, root)) return real;
  if (RefusedLocalFiles.load(std::memory_order_relaxed) < INT32_MAX)
    RefusedLocalFiles.fetch_add(1, std::memory_order_relaxed);
  return std::nullopt;
}

int32_t TakeRefusedLocalFileCount() { return RefusedLocalFiles.exchange(0); }

THtBytes HtReadAllowedFile(const THtDocument* Doc, const String& Name) {
  const std::optional<fs::path> file = HtAllowedLocalFile(Doc, Name);
  if (!file) return {};
  std::error_code ec;
  const uintmax_t size = fs::file_size(*file, ec);
  if (ec || size > kMaxDocumentFileBytes) return {};
  std::ifstream in(*file, std::ios::binary);
  if (!in) return {};
  THtBytes bytes(static_cast<size_t>(size), 0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

bool HtBytesArePicture(const THtBytes& Bytes) {
  if (THtImage::IsImageData(Bytes) || THtImage::IsWEBP(Bytes) || THtImage::IsMetafile(Bytes)) return true;
  if (!THtImage::IsSVG(Bytes)) return false;
  // An XML text is a picture only when it holds an svg element.
  const std::string_view text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  return text.find("<svg") != std::string_view::npos || text.find("<SVG") != std::string_view::npos ||
         text.find(":svg") != std::string_view::npos;
}

}  // namespace vyk
