// Client side of the Kestrova converter's type library: its identifiers, the
// interface IKestrovaX, and the creator class that goes through the registration.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/rtl/String.h"

namespace frontend {

using platform::String;
using platform::com::BSTR;
using platform::com::ComPtr;
using platform::com::GUID;
using platform::com::HRESULT;

inline constexpr GUID LIBID_Kestrova = {0x77A873DB, 0x781D, 0x4A7C, {0xB1, 0x75, 0x4B, 0x98, 0x7D, 0x12, 0xE1, 0x6C}};
inline constexpr GUID IID_IKestrovaX = {0x713D0E8F, 0x4853, 0x4D50, {0x9A, 0xB2, 0x8D, 0x8D, 0xDD, 0x17, 0x19, 0xB2}};
inline constexpr GUID CLASS_KestrovaX = {0x07D6CA34, 0x07F9, 0x4C4A, {0xA5, 0x5D, 0xD8, 0x32, 0xE3, 0xDC, 0xF8, 0x61}};

inline constexpr char16_t kKestrovaProgID[] = u"Kestrova.KestrovaX";

// Seventeen operations after the seven of IDispatch; this program calls Convert
// (slot 7) and GetLastErrorText (slot 11). The others belong to the converter.
struct IKestrovaX : platform::com::IDispatch {
  virtual HRESULT Convert(BSTR source, BSTR destination, BSTR parameters) = 0;
  virtual HRESULT Operation2() = 0;
  virtual HRESULT Operation3() = 0;
  virtual HRESULT Operation4() = 0;
  virtual HRESULT GetLastErrorText(BSTR* text) = 0;
  virtual HRESULT Operation6() = 0;
  virtual HRESULT Operation7() = 0;
  virtual HRESULT Operation8() = 0;
  virtual HRESULT Operation9() = 0;
  virtual HRESULT Operation10() = 0;
  virtual HRESULT Operation11() = 0;
  virtual HRESULT Operation12() = 0;
  virtual HRESULT Operation13() = 0;
  virtual HRESULT Operation14() = 0;
  virtual HRESULT Operation15() = 0;
  virtual HRESULT Operation16() = 0;
  virtual HRESULT Operation17() = 0;

 protected:
  ~IKestrovaX() = default;
};

// The calls with their status test: a failing status raises the COM error.
void KestrovaConvert(IKestrovaX* converter, std::u16string_view source, std::u16string_view destination,
                     std::u16string_view parameters);
String KestrovaGetLastErrorText(IKestrovaX* converter);

class CoKestrovaX {
 public:
  CoKestrovaX() = delete;
  // Through the registration on this machine.
  static ComPtr<IKestrovaX> Create();
  // Through the registration on a named machine.
  static ComPtr<IKestrovaX> CreateRemote(std::u16string_view machineName);
};

// Asks an object for IKestrovaX; raises "Interface not supported" when it has none.
ComPtr<IKestrovaX> AsKestrovaX(const ComPtr<platform::com::IUnknown>& object);

}  // namespace frontend
