/*
 * Binds the HTTP client class to a parser: one registration call describes the class, then each
 * property and method is added to the script class it returns. Property routines read and write
 * the client's own fields directly, so values set by a script are what a later request on that
 * object finds. Request methods forward to the client, with body text turned into UTF-8 bytes
 * first.
 */
#include "vyk/htscriptparse/ScriptInetClass.h"

#include "platform/rtl/Variant.h"
#include "vyk/htinet/HtInetClient.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

using TClient = THtInetClient;

// A string member readable and writable by scripts.
void StringField(TScriptClass* C, const char16_t* Name, String TClient::*Member) {
  // The routines capture the member pointer and no object; the client arrives as O on each call,
  // so one pair serves every instance.
  C->RegisterProperty(Name, u"string", HtNativeRoutineOf([Member](TClient* O) { return O->*Member; }),
                      HtNativeRoutineOf([Member](TClient* O, const String& V) { O->*Member = V; }), String(), false);
}

// A secret scripts may set but not read: reading it raises.
void WriteOnlyField(TScriptClass* C, const char16_t* Name, String TClient::*Member) {
  // Built here and copied into the getter, which outlives this function's locals.
  const String message = String(Name) + u" cannot be read";
  // The getter only throws, so its String return type must be spelled out: deduced, it would be
  // void and not fit a string property.
  C->RegisterProperty(Name, u"string",
                      HtNativeRoutineOf([message](TClient*) -> String { throw EHtScriptException(message); }),
                      HtNativeRoutineOf([Member](TClient* O, const String& V) { O->*Member = V; }), String(), false);
}

// A script's text as the body's bytes: UTF-8, as the default content type says.
std::string BodyBytes(const String& Query) { return platform::StringToUtf8(Query); }

}  // namespace

void HtRegisterInetClient(THtScriptParser& Parser) {
  const THtNativeClass* native = HtRegisterNativeClass<THtInetClient>(u"THtInetClient", u"htinet");
  // The stated TObject* return type makes the constructor routine hand back the root class pointer
  // instead of a THtInetClient*.
  TScriptClass* c =
      Parser.RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new THtInetClient; }), native);
  StringField(c, u"LastHost", &TClient::LastHost);
  StringField(c, u"LastPath", &TClient::LastPath);
  StringField(c, u"LastURL", &TClient::LastURL);
  c->RegisterProperty(u"TimeOut", u"Integer", HtNativeRoutineOf([](TClient* O) { return O->TimeOut; }),
                      HtNativeRoutineOf([](TClient* O, int32_t V) { O->TimeOut = V; }), String(), false);
  WriteOnlyField(c, u"User", &TClient::User);
  WriteOnlyField(c, u"Password", &TClient::Password);
  StringField(c, u"Referer", &TClient::Referer);
  StringField(c, u"ContentType", &TClient::ContentType);
  StringField(c, u"ResponseContentType", &TClient::ResponseContentType);
  c->RegisterProperty(u"ResponseCode", u"Cardinal", HtNativeRoutineOf([](TClient* O) { return O->ResponseCode; }),
                      HtNativeRoutineOf([](TClient* O, uint32_t V) { O->ResponseCode = V; }), String(), false);
  c->RegisterMethod(u"Get(const AURL: string): string",
                    HtNativeRoutineOf([](TClient* O, const String& Url) { return O->Get(Url); }), false);
  c->RegisterMethod(u"GetBytes(const AURL: string): TBytes",
                    HtNativeRoutineOf([](TClient* O, const String& Url) { return O->GetBytes(Url); }), false);
  c->RegisterMethod(u"Post(const AURL, query, AContentType: string): string",
                    HtNativeRoutineOf([](TClient* O, const String& Url, const String& Query, const String& Type) {
                      // Type is passed on beside the body and does not affect its encoding: "é"
                      // goes out as the two bytes C3 A9 whatever Type says.
                      return O->Post(Url, BodyBytes(Query), Type);
                    }),
                    false);
  c->RegisterMethod(u"Delete(const AURL, query, AContentType: string): string",
                    HtNativeRoutineOf([](TClient* O, const String& Url, const String& Query, const String& Type) {
                      return O->Delete(Url, BodyBytes(Query), Type);
                    }),
                    false);
}

}  // namespace vyk
