// Whole-file reading and writing of text and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Reads a whole text file, its encoding told by its first bytes: FF FE (UTF-16
// LE), FE FF (UTF-16 BE), a zero second byte (UTF-16 LE without a mark), EF BB BF
// (UTF-8), else the ANSI code page. Raises EFOpenError when it cannot be opened.
String HtLoadTextFile(std::u16string_view FileName);
std::string HtFileToRaw(std::u16string_view FileName);

// Create or truncate the file; raise EFCreateError when that fails.
void HtSaveTextFileUTF16(std::u16string_view Text, std::u16string_view FileName);
void HtSaveBytesToFile(const std::vector<uint8_t>& Bytes, std::u16string_view FileName);
void HtSaveRawToFile(std::string_view Raw, std::u16string_view FileName);

// The decoding of HtLoadTextFile, for bytes already in memory.
String HtDecodeTextBytes(std::string_view bytes);

}  // namespace vyk
