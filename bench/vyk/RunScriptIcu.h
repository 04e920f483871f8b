// ICU's common library for the script runner, opened the first time a text needs it
// (case mapping beyond ASCII, code pages). Nearly no script does: loaded at every start,
// ICU and the shared C++ runtime it brings cost more than an empty script's run.
// The runner's own definitions of the ICU functions the library calls forward to the
// real ones; the executable exports none of them (RunScriptIcu.map), so ICU's calls
// among its own functions stay inside ICU. Included by RunScript.cpp only. A function missing here
// links to ICU itself, and the runner's link check then reports ICU loaded at start.
#pragma once

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>

#include "platform/rtl/LazyLibrary.h"

namespace {

constinit platform::TLazyLibrary gIcuUc(TESSIVO_ICU_UC_SONAME);

// The real function of that (version-suffixed) name; a runner without ICU stops here,
// as it would have failed to start had ICU been linked.
template <class F>
F* RealIcu(const char* Name) {
  if (F* f = gIcuUc.Function<F>(Name)) return f;
  std::fprintf(stderr, "cannot load %s from %s\n", Name, gIcuUc.SoName());
  std::abort();
}

#define TESSIVO_ICU_NAME(f) TESSIVO_ICU_NAME_TEXT(f)
#define TESSIVO_ICU_NAME_TEXT(f) #f
#define TESSIVO_ICU_REAL(f) static decltype(&f) const real = RealIcu<decltype(f)>(TESSIVO_ICU_NAME(f))

}  // namespace

extern "C" {

int32_t u_strCaseCompare(const UChar* S1, int32_t Length1, const UChar* S2, int32_t Length2, uint32_t Options,
                         UErrorCode* Error) {
  TESSIVO_ICU_REAL(u_strCaseCompare);
  return real(S1, Length1, S2, Length2, Options, Error);
}

int32_t u_strToLower(UChar* Dest, int32_t Capacity, const UChar* Src, int32_t Length, const char* Locale,
                     UErrorCode* Error) {
  TESSIVO_ICU_REAL(u_strToLower);
  return real(Dest, Capacity, Src, Length, Locale, Error);
}

int32_t u_strToUpper(UChar* Dest, int32_t Capacity, const UChar* Src, int32_t Length, const char* Locale,
                     UErrorCode* Error) {
  TESSIVO_ICU_REAL(u_strToUpper);
  return real(Dest, Capacity, Src, Length, Locale, Error);
}

UChar32 u_foldCase(UChar32 C, uint32_t Options) {
  TESSIVO_ICU_REAL(u_foldCase);
  return real(C, Options);
}

UChar32 u_tolower(UChar32 C) {
  TESSIVO_ICU_REAL(u_tolower);
  return real(C);
}

UChar32 u_toupper(UChar32 C) {
  TESSIVO_ICU_REAL(u_toupper);
  return real(C);
}

UConverter* ucnv_open(const char* Name, UErrorCode* Error) {
  TESSIVO_ICU_REAL(ucnv_open);
  return real(Name, Error);
}

void ucnv_close(UConverter* Converter) {
  TESSIVO_ICU_REAL(ucnv_close);
  real(Converter);
}

void ucnv_reset(UConverter* Converter) {
  TESSIVO_ICU_REAL(ucnv_reset);
  real(Converter);
}

int32_t ucnv_toUChars(UConverter* Converter, UChar* Dest, int32_t Capacity, const char* Src, int32_t Length,
                      UErrorCode* Error) {
  TESSIVO_ICU_REAL(ucnv_toUChars);
  return real(Converter, Dest, Capacity, Src, Length, Error);
}

// The callbacks the library names by address: ICU is handed its own, which it may tell
// apart from others, and hands them back as the runner's.
void UCNV_TO_U_CALLBACK_STOP(const void* Context, UConverterToUnicodeArgs* Args, const char* Units, int32_t Length,
                             UConverterCallbackReason Reason, UErrorCode* Error) {
  TESSIVO_ICU_REAL(UCNV_TO_U_CALLBACK_STOP);
  real(Context, Args, Units, Length, Reason, Error);
}

void UCNV_TO_U_CALLBACK_SUBSTITUTE(const void* Context, UConverterToUnicodeArgs* Args, const char* Units,
                                   int32_t Length, UConverterCallbackReason Reason, UErrorCode* Error) {
  TESSIVO_ICU_REAL(UCNV_TO_U_CALLBACK_SUBSTITUTE);
  real(Context, Args, Units, Length, Reason, Error);
}

void ucnv_setToUCallBack(UConverter* Converter, UConverterToUCallback Action, const void* Context,
                         UConverterToUCallback* OldAction, const void** OldContext, UErrorCode* Error) {
  TESSIVO_ICU_REAL(ucnv_setToUCallBack);
  static UConverterToUCallback const stop =
      RealIcu<decltype(UCNV_TO_U_CALLBACK_STOP)>(TESSIVO_ICU_NAME(UCNV_TO_U_CALLBACK_STOP));
  static UConverterToUCallback const substitute =
      RealIcu<decltype(UCNV_TO_U_CALLBACK_SUBSTITUTE)>(TESSIVO_ICU_NAME(UCNV_TO_U_CALLBACK_SUBSTITUTE));
  if (Action == UCNV_TO_U_CALLBACK_STOP) Action = stop;
  if (Action == UCNV_TO_U_CALLBACK_SUBSTITUTE) Action = substitute;
  real(Converter, Action, Context, OldAction, OldContext, Error);
  if (OldAction && *OldAction == stop) *OldAction = UCNV_TO_U_CALLBACK_STOP;
  if (OldAction && *OldAction == substitute) *OldAction = UCNV_TO_U_CALLBACK_SUBSTITUTE;
}

}  // extern "C"
