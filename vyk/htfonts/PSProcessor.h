// TPSProcessor: the small PostScript interpreter that runs Type 1 font programs (and
// PDF calculator functions), with its operand items, stack, arrays, strings and
// dictionaries. Booleans are names, operators cannot be redefined, a name bound to
// anything but a procedure does nothing when run, and eexec sections are read in their
// binary form only. Every run stays within the budgets below; breaking one raises
// EPSException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htfonts/PSTokenizer.h"

namespace vyk {

class EPSException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// --- budgets ---
// Operand stack depth.
inline constexpr size_t kPSMaxStackDepth = 65536;
// Dictionary stack depth.
inline constexpr size_t kPSMaxDictStackDepth = 256;
// Nesting of procedures, operators that run procedures, and eexec sections.
inline constexpr int32_t kPSMaxCallDepth = 100;
// Items run (and elements copied) by one call of Execute, ExecuteArray or LoadFont.
inline constexpr int64_t kPSMaxSteps = 5'000'000;
// Elements of one array, bytes of one string.
inline constexpr int64_t kPSMaxObjectLength = 1 << 22;
// Bytes the arrays, strings and dictionaries of one processor may take together.
inline constexpr int64_t kPSMaxMemory = int64_t{128} << 20;

enum TPSItemKind : uint8_t {
  pkNumber = 0,
  pkString = 1,
  pkProcedure = 2,
  pkArray = 3,
  pkName = 4,  // literal; booleans are the names true and false
  pkExecutableName = 5,
  pkDictionary = 6,
  pkFile = 7,
  pkMark = 8,
  pkOpenArray = 9,
  pkOpenProcedure = 10,
};

class TPSProcessor;
class TPSStackItem;
// Items are shared: the stack, arrays, dictionary entries and element lists hold
// references, and a change made to an item shows everywhere.
using IPSStackItem = std::shared_ptr<TPSStackItem>;
using TPSStackItemArray = std::vector<IPSStackItem>;

// Arrays, string buffers and dictionaries made while a program runs; the processor owns
// them all and frees them with itself.
class TPSObject {
 public:
  virtual ~TPSObject() = default;
};

class TPSStackItem {
 public:
  TPSStackItem(TPSProcessor* AProcessor, uint8_t AKind) : Processor(AProcessor), Kind(AKind) {}

  // A number as text with at most four decimals; a string's bytes; a name's text;
  // empty for every other kind.
  std::string AsString() const;
  // Number rounded half to even, held to the 32-bit range.
  int32_t AsInteger() const;
  // Copies kind, text, bytes, number, object and element list.
  void Assign(const TPSStackItem& Item);
  // Appends an item made from a token to the element list.
  void AddToken(const TPSToken& Token);

  TPSProcessor* Processor;
  uint8_t Kind;
  std::string Text;
  std::vector<uint8_t> Data;
  double Number = 0;
  TPSStackItemArray Items;
  TPSObject* Object = nullptr;  // not owned
};

class TPSArray : public TPSObject {
 public:
  // N number items of value 0 (made when first read).
  TPSArray(TPSProcessor* AProcessor, int32_t N);
  // The element; grows the array to Index + 1 elements when Index is at or past its
  // end. A negative index or one past the length limit raises EPSException.
  IPSStackItem GetItem(int32_t Index);
  void SetItem(int32_t Index, IPSStackItem Item);
  size_t Count() const { return Items.size(); }

  TPSProcessor* Processor;
  TPSStackItemArray Items;  // a null slot stands for the number 0

 private:
  void Reach(int32_t Index);
};

class TPSString : public TPSObject {
 public:
  explicit TPSString(size_t Size) : Data(Size, 0) {}
  std::vector<uint8_t> Data;
  size_t Filled = 0;  // bytes readstring has filled
};

struct TPSDictionaryItem {
  std::string Name;
  IPSStackItem Value;
  int32_t Index = -1;  // the font reader numbers glyphs with it
};

class TPSDictionary : public TPSObject {
 public:
  explicit TPSDictionary(TPSProcessor* AProcessor) : Processor(AProcessor) {}

  TPSDictionaryItem* FindItem(std::string_view Name);
  // The entry's value, null when absent.
  IPSStackItem Find(std::string_view Name);
  IPSStackItem GetValue(std::string_view Name) { return Find(Name); }
  // The entry's number, or Default when there is no entry.
  double GetNumber(std::string_view Name, double Default);
  // A new name gets Item itself. An existing entry keeps its value item and kind and
  // takes the part of Item that Item's kind uses.
  void SetValue(std::string_view Name, const IPSStackItem& Item);
  size_t Count() const { return Entries.size(); }
  TPSDictionaryItem& Entry(size_t Index) { return *Entries[Index]; }

  TPSProcessor* Processor;

 private:
  std::vector<std::unique_ptr<TPSDictionaryItem>> Entries;  // in the order defined
  std::unordered_map<std::string, TPSDictionaryItem*> Index;
};

// The operand stack; offsets count from the top (0 the top, -1 below it).
class TPSStack {
 public:
  explicit TPSStack(TPSProcessor* AProcessor) : Processor(AProcessor) {}

  size_t Count() const { return Items.size(); }
  // "PS stack index out of bounds" below the bottom (or above the top).
  const IPSStackItem& Peek(int64_t Offset) const;
  // EHtFontException "Pop from empty PS stack" on an empty stack.
  IPSStackItem Pop();
  TPSStackItem& Push(uint8_t Kind);
  void PushItem(IPSStackItem Item);
  TPSStackItem& PushText(uint8_t Kind, std::string Text);
  TPSStackItem& PushNumber(uint8_t Kind, double Number);
  void Clear() { Items.clear(); }

  TPSProcessor* Processor;
  TPSStackItemArray Items;
};

class TPSProcessor;
using TPSCommandHandler = void (*)(TPSProcessor&);

struct TPSCommandRec {
  const char* Name;
  TPSCommandHandler Handler;
};

// The operator table, built once on first use and only read afterwards.
const std::unordered_map<std::string_view, TPSCommandHandler>& PSCommands();
// The operators in the order they are registered.
std::vector<TPSCommandRec> PSCommandList();

class TPSProcessor {
 public:
  explicit TPSProcessor(std::vector<uint8_t> AData);
  ~TPSProcessor();
  TPSProcessor(const TPSProcessor&) = delete;
  TPSProcessor& operator=(const TPSProcessor&) = delete;

  // Runs the program from its first byte to its end.
  void Execute();
  void ExecuteItem(const IPSStackItem& Item);
  // Every element of the item's element list, in order.
  void ExecuteArray(const IPSStackItem& Item);
  // Execute, then collects and decrypts the font parts into the results below.
  void LoadFont();
  void ClearStack() { Stack.Clear(); }
  // Registers an object the processor frees; returns it.
  template <class T>
  T* AddObject(std::unique_ptr<T> Object) {
    T* p = Object.get();
    OwnedObjects.push_back(std::move(Object));
    return p;
  }
  // Counts Bytes against kPSMaxMemory.
  void Charge(int64_t Bytes);
  // Counts Steps against kPSMaxSteps.
  void Step(int64_t Steps = 1);
  TPSStackItem& PushBool(bool Value);
  IPSStackItem NewItem(uint8_t Kind) { return std::make_shared<TPSStackItem>(this, Kind); }
  TPSDictionary* NewDictionary();
  // Decrypts an eexec section from the tokenizer's cursor and runs it.
  void ExecuteEexec();
  void PushDict(TPSDictionary* Dict);
  void PopDict();
  // Charstring decryption with the key of the Type 1 format, dropping LenIV leading
  // bytes; a negative LenIV leaves the bytes as they are.
  static void DecryptCharString(std::vector<uint8_t>& Data, int32_t LenIV);

  std::vector<uint8_t> Program;  // the bytes the top tokenizer runs over
  std::vector<TPSDictionary*> DictStack;
  TPSDictionary* CurrentDict = nullptr;
  std::vector<TPSDictionary*> EndedDicts;  // in the order end took them
  TPSTokenizer* Tokenizer = nullptr;
  TPSStack Stack{this};
  TPSDictionary* SystemDict = nullptr;
  TPSDictionary* FontDirectory = nullptr;
  bool PushProcedures = false;

  // --- results of LoadFont ---
  TPSDictionary* FontDict = nullptr;
  TPSDictionary* FontInfoDict = nullptr;
  TPSDictionary* PrivateDict = nullptr;
  TPSDictionary* CharStringsDict = nullptr;
  TPSArray* EncodingArray = nullptr;
  TPSArray* SubrsArray = nullptr;
  TPSArray* OtherSubrsArray = nullptr;
  std::string EncodingName;

 private:
  void Run(TPSTokenizer& Source);
  void EnterTopLevel();

  std::unique_ptr<TPSTokenizer> FMainTokenizer;
  std::vector<std::unique_ptr<TPSObject>> OwnedObjects;
  int32_t FCallDepth = 0;
  int64_t FSteps = 0;
  int64_t FMemory = 0;
  friend class TPSCallGuard;
};

// Holds the call depth for a nested run; the outermost one starts a fresh step count.
class TPSCallGuard {
 public:
  explicit TPSCallGuard(TPSProcessor& P);
  ~TPSCallGuard() { --FProcessor.FCallDepth; }
  TPSCallGuard(const TPSCallGuard&) = delete;
  TPSCallGuard& operator=(const TPSCallGuard&) = delete;

 private:
  TPSProcessor& FProcessor;
};

// The dictionary, array or string object an item holds; EPSException naming What when
// it holds none of that class.
TPSDictionary* PSDictionaryOf(const TPSStackItem& Item, std::string_view What);
TPSArray* PSArrayOf(const TPSStackItem& Item, std::string_view What);
TPSString* PSStringOf(const TPSStackItem& Item, std::string_view What);

}  // namespace vyk
