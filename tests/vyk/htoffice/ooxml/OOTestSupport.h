// Helpers of the package tests: the fixtures of tests/data/office/ooxml, packages
// opened by the base reader in text mode, and a package's entries as a readable map.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace tests::office {

inline std::filesystem::path OoxmlFixture(const std::string& Name) { return DataDir() / "office" / "ooxml" / Name; }

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& File) {
  const std::string text = ReadFileText(File);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> AsBytes(const std::string& Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); }

// A base reader over Bytes, loaded in text mode (no image converter is needed).
inline std::unique_ptr<vyk::TOODocument> OpenPackage(const std::vector<uint8_t>& Bytes,
                                                     const std::u16string& Password = {},
                                                     vyk::THtPasswordEvent OnPassword = nullptr) {
  auto doc = std::make_unique<vyk::TOODocument>();
  doc->SetTextMode(true);
  doc->Password = Password;
  doc->OnPassword = std::move(OnPassword);
  doc->LoadFromBytes(Bytes);
  return doc;
}

// Every entry's name and inflated bytes.
inline std::map<std::string, std::string> EntriesOf(const platform::TZipArchive& Zip) {
  std::map<std::string, std::string> out;
  for (int64_t i = 0; i < Zip.Count(); ++i) {
    const std::vector<uint8_t> data = Zip.Read(i, uint64_t{1} << 30);
    out[Zip.Entry(i).Name] = std::string(data.begin(), data.end());
  }
  return out;
}

inline std::map<std::string, std::string> EntriesOf(const std::vector<uint8_t>& ZipBytes) {
  platform::TMemoryStream stream(ZipBytes);
  platform::TZipArchive zip(stream);
  return EntriesOf(zip);
}

}  // namespace tests::office
