#include "vyk/htoffice/docx/DOCXAltChunk.h"

namespace vyk {

namespace {

// Per thread: conversions on other threads are documents of their own.
thread_local int32_t gAltChunkDepth = 0;

}  // namespace

TAltChunkConverter AltChunkConverter;

int32_t DocxAltChunkDepth() { return gAltChunkDepth; }

TDocxAltChunkScope::TDocxAltChunkScope() { ++gAltChunkDepth; }

TDocxAltChunkScope::~TDocxAltChunkScope() { --gAltChunkDepth; }

}  // namespace vyk
