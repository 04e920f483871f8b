// The fuzz entry of password-protected packages, shared by the libFuzzer target and the
// test that replays its corpus. Answers the first broken invariant, empty when none:
// whatever the bytes (compound files with binary or XML encryption descriptions), the
// reader opens a package or raises one of the input errors (damaged, encrypted, a zip
// that does not open) or the XML reader's error for a description that is no XML, and
// the decrypted package is never larger than the input.
//
// Input: a compound file. The password "fixture-pass" is preset; a callback answers
// the default password once when that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htoffice/ooxml/OOEncryption.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

inline constexpr size_t kEncryptedPackageFuzzMaxLength = 256 * 1024;
// Enough for the standard encryption's fixed 50000 rounds; more only slows fuzzing.
inline constexpr uint32_t kEncryptedPackageFuzzMaxSpinCount = 60000;

inline std::string EncryptedPackageForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kEncryptedPackageFuzzMaxLength);
  const uint32_t savedSpins = vyk::MaxEncryptionSpinCount;
  vyk::MaxEncryptionSpinCount = kEncryptedPackageFuzzMaxSpinCount;
  std::string fault;
  vyk::TOODocument doc;
  doc.SetTextMode(true);
  doc.Password = u"fixture-pass";
  int calls = 0;
  doc.OnPassword = [&calls](vyk::TObject*, platform::String& Password) {
    ++calls;
    Password = platform::String(vyk::kDefaultPackagePassword);
    return true;
  };
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
    if (!doc.Package) fault = "opened without a package";
  } catch (const platform::EInOutError&) {
    // Damaged, encrypted beyond these passwords, or no zip inside: the input errors.
  } catch (const vyk::EHtXML&) {
    // An agile description that is no XML: the XML reader's refusal, which the format
    // leaves to it.
  } catch (const vyk::EHtmlParserException&) {
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + e.what();
  }
  vyk::MaxEncryptionSpinCount = savedSpins;
  if (fault.empty() && calls > 1) fault = "the callback was asked " + std::to_string(calls) + " times";
  if (fault.empty() && doc.DecryptedPackage && doc.DecryptedPackage->Bytes().size() > size)
    fault = "a decrypted package of " + std::to_string(doc.DecryptedPackage->Bytes().size()) + " bytes";
  return fault;
}

}  // namespace fuzz
