#include "platform/com/ComError.h"

#include <gtest/gtest.h>

using namespace platform::com;

TEST(ComError, StatusTextsAndTheFallback) {
  EXPECT_EQ(HResultText(REGDB_E_CLASSNOTREG), u"Class not registered");
  EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80070005)), u"Access is denied.");
  EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80041234)), u"");
  EXPECT_EQ(HResultMessage(E_FAIL), u"Unspecified error");
  EXPECT_EQ(HResultMessage(static_cast<HRESULT>(0x80041234)), u"OLE error 80041234");
  try {
    OleCheck(static_cast<HRESULT>(0x8007045A));
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), u"OLE error 8007045A");
    EXPECT_EQ(e.ErrorCode, static_cast<HRESULT>(0x8007045A));
  }
  EXPECT_NO_THROW(OleCheck(S_FALSE));
}

TEST(ComError, CallStatusUsesTheObjectsDescriptionOnlyWhenOffered) {
  // No object: the status's own text.
  try {
    CheckCallStatus(E_NOTIMPL, nullptr, IID_IUnknown);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), u"Not implemented");
  }
  // Error information left by someone is not taken without the object saying so.
  SetErrorInfo(0, CreateErrorInfo(u"stale").Get());
  try {
    CheckCallStatus(E_FAIL, nullptr, IID_IUnknown);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), u"Unspecified error");
  }
  SetErrorInfo(0, nullptr);
}
