// The forgiving byte-level reader of the node model. It is tuned to read back what
// the writer produces; on any other input it builds whatever tree its word rules
// give and never fails. No DTD, external entity or character set is ever resolved.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

#include "base/xFileUtil.h"
#include "base/xXML.h"
#include "platform/rtl/CodePage.h"

namespace base {

namespace {

// Turns XML text into a TxmlNode tree in three layers: ReadChar steps through the input, ReadWord,
// ReadTagName and ReadAttributes cut it into pieces, and NextToken makes tokens of them from which
// Parse builds nodes. The layers share two pieces of state: FLastChar, the current character that
// the next reader starts on, and FPrevWord, characters already taken that belong to the front of
// the next word. Each reader must leave both right for its successor. Files are read whole before
// parsing, so a failed read leaves the old tree in place.
bool IsSeparator(char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == ' ' || c == '/' || c == '>'; }

// LoadFromFile tests the size after each chunk, so its data string reaches at most 4194304 +
// 1048576 = 5242880 bytes before it throws.
constexpr size_t kReadChunk = 1048576;

}  // namespace

void TBufferedString::WriteChar(char c) {
  // FString.size() is the room available and FPosition the length in use. The first character
  // written to a new buffer of default size makes room for 16384, and Clear keeps that room.
  if (FPosition >= FString.size()) FString.resize(FString.size() + FBuffer);
  FString[FPosition++] = c;
}

void TBufferedString::WriteString(std::string_view s) {
  // With 16380 bytes in use and 10 to add, the room grows to 16390 + 16384 = 32774. The replace
  // below then swaps equal lengths and leaves the size alone.
  if (FPosition + s.size() > FString.size()) FString.resize(FPosition + s.size() + FBuffer);
  FString.replace(FPosition, s.size(), s);
  FPosition += s.size();
}

bool XmlFileExists(const String& fileName) {
  // A name that is there but is not a folder exists (also when it cannot be opened).
  struct stat st;
  const std::string path = platform::StringToUtf8(fileName);
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  // lstat describes the name itself, so a plain file or folder is settled here and only a link
  // needs the second call, which follows it to its target.
  if (!S_ISLNK(st.st_mode)) return !S_ISDIR(st.st_mode);
  if (stat(path.c_str(), &st) != 0) return errno != ENOENT;  // a link loop exists, a dangling link not
  return !S_ISDIR(st.st_mode);
}

TxmlParser::TxmlParser(TxmlNode* root) : FRoot(root) {
  // A root passed in stays the caller's: FOwnedRoot is then empty and ReleaseRoot returns null.
  if (!FRoot) {
    FOwnedRoot = std::make_unique<TxmlNode>();
    FOwnedRoot->SetName("Root");
    FRoot = FOwnedRoot.get();
  }
}

TxmlParser::~TxmlParser() = default;

// FRoot keeps pointing at the released node, so the parser may be used afterwards only while the
// new owner keeps that node alive.
TxmlNode* TxmlParser::ReleaseRoot() { return FOwnedRoot.release(); }

// FEOF is set by the attempt to read past the last character, not by reading that character, so
// the last one is still processed. On failure FLastChar keeps its old value, and callers must go
// by the result.
bool TxmlParser::ReadChar() {
  if (FEOF) return false;
  if (FPos >= FInput.size()) {
    FEOF = true;
    return false;
  }
  FLastChar = FInput[FPos++];
  return true;
}

std::string TxmlParser::ReadWord() {
  FWordBuf.Clear();
  FWordBuf.WriteString(FPrevWord);
  FPrevWord.clear();
  for (;;) {
    const char c = FLastChar;
    if (c == '<') {
      // Text ends before "<", which stays the current character, so the next call starts with the
      // tag.
      if (!FWordBuf.GetIsEmpty()) return FWordBuf.GetData();
      if (ReadChar()) {
        if (FLastChar == '/') return "</";
        // The character after "<" is already consumed; ReadTagName takes it from FPrevWord as the
        // first one of the name.
        FPrevWord.assign(1, FLastChar);
      }
      return "<";
    }
    if (c == '/') {
      if (ReadChar()) {
        if (FLastChar == '>') {
          // Text in front of "/>" is returned first. The slash waits in FPrevWord while ">" stays
          // current, and the next call joins them into "/>".
          FPrevWord = "/";
          return FWordBuf.GetData();
        }
        FWordBuf.WriteChar('/');
        FWordBuf.WriteChar(FLastChar);
      } else {
        FWordBuf.WriteChar('/');
        return FWordBuf.GetData();
      }
    } else if (c == '>') {
      if (FWordBuf.IsChar('/')) {
        FWordBuf.WriteChar('>');
        ReadChar();
        return FWordBuf.GetData();
      }
      if (FWordBuf.GetIsEmpty()) return ">";
      return FWordBuf.GetData();
    } else {
      FWordBuf.WriteChar(c);
    }
    if (!ReadChar()) return FWordBuf.GetData();
  }
}

std::string TxmlParser::ReadTagName() {
  FTagBuf.Clear();
  FTagBuf.WriteString(FPrevWord);
  FPrevWord.clear();
  while (ReadChar()) {
    const char c = FLastChar;
    if (c == '?') {
      FTagBuf.Clear();
      FTagBuf.WriteChar('?');
      break;
    }
    // Dashes are tested before the check for a lone "!" below; otherwise "<!--" would be read as a
    // declaration. In a name such as "my-tag" the dash is simply kept.
    if (c == '-') {
      FTagBuf.WriteChar('-');
      if (FTagBuf.IsString("!--")) break;
      continue;
    }
    if (IsSeparator(c)) break;
    if (FTagBuf.IsChar('?') || FTagBuf.IsChar('!')) break;
    FTagBuf.WriteChar(c);
  }
  return FTagBuf.GetData();
}

// Starts on the opening quote and stops on the closing one, which the caller's loop steps past.
// Line breaks become spaces, so CR LF gives two; entities stay undecoded. Without a closing quote
// the value runs to the end of input.
std::string TxmlParser::ReadQuoted() {
  FQuotedBuf.Clear();
  while (ReadChar()) {
    char c = FLastChar;
    if (c == '"') break;
    if (c == '\r' || c == '\n') c = ' ';
    FQuotedBuf.WriteChar(c);
  }
  return FQuotedBuf.GetData();
}

// For b="v", word still holds "b" when the quote arrives and serves as the name. For b=v the "="
// copies "b" to name, and word is refilled with the value until a separator adds the pair. A word
// with no "=" after it adds nothing.
void TxmlParser::ReadAttributes(TStrAttrHash* list) {
  if (FEOF) return;
  TBufferedString& word = FValueBuf;
  TBufferedString& name = FNameBuf;
  word.Clear();
  name.Clear();
  bool afterSeparator = false;
  bool afterEquals = false;
  do {
    const char c = FLastChar;
    if (c == '"' && afterEquals) {
      std::string value = ReadQuoted();
      if (list) list->Add(word.View(), platform::AnsiToString(value));
      word.Clear();
      afterSeparator = afterEquals = false;
    } else if (IsSeparator(c)) {
      const bool wasSeparator = afterSeparator;
      afterSeparator = true;
      bool countsAsSeparator = true;
      bool ended = false;
      if (c == '/') {
        if (ReadChar()) {
          if (FLastChar == '>') {
            FPrevWord = "/";  // the next word is "/>"
            ended = true;
          } else {
            // A slash not followed by ">" is ordinary text, so the unquoted value in b=x/y is read
            // as "x/y".
            if (wasSeparator) word.Clear();
            word.WriteChar('/');
            word.WriteChar(FLastChar);
            countsAsSeparator = false;
            afterSeparator = false;
          }
        }
      } else if (c == '>') {
        ended = true;
        ReadChar();
      }
      if (countsAsSeparator && !wasSeparator && afterEquals) {
        if (list) list->Add(name.View(), platform::AnsiToString(word.View()));
        afterEquals = false;
        word.Clear();
      }
      if (ended) return;
    } else if (c == '=' && !afterEquals) {
      // Counting "=" as a separator makes the first character of an unquoted value clear the name
      // out of word, and keeps spaces between "=" and the value from adding an empty one.
      afterSeparator = afterEquals = true;
      name.Clear();
      name.CopyBuf(word);
    } else {
      if (afterSeparator) word.Clear();
      afterSeparator = false;
      word.WriteChar(c);
    }
  } while (ReadChar());
}

std::string TxmlParser::ReadComment() {
  TBufferedString& text = FQuotedBuf;
  text.Clear();
  while (ReadChar()) {
    if (FLastChar != '-') {
      text.WriteChar(FLastChar);
      continue;
    }
    std::string look;
    while (look.size() < 2 && ReadChar()) look += FLastChar;
    if (look == "->") {
      // Steps past ">" so that the next word starts on the character after the comment.
      ReadChar();
      return text.GetData();
    }
    text.WriteChar('-');
    text.WriteString(look);
  }
  return text.GetData();
}

void TxmlParser::NextToken(TxmlToken& token) {
  token.TokenType = TxmlTokenType::xtNone;
  token.Value.clear();
  if (FCurAttrHash) {
    FCurAttrHash->Clear();
  } else {
    // Parse moves the list into a node that has attributes, so a new one is needed then; otherwise
    // the old list is emptied and used again.
    FCurAttrHash = std::make_unique<TStrAttrHash>();
  }
  while (!FEOF && token.TokenType == TxmlTokenType::xtNone) {
    std::string word = ReadWord();
    if (word == "<") {
      std::string name = ReadTagName();
      if (name == "?" || name == "!") {
        // Declarations, processing instructions and document types leave no node.
        ReadAttributes(FCurAttrHash.get());
        // The encoding is only recorded: values are converted with AnsiToString whatever it says.
        if (const TAttrRec* enc = FCurAttrHash->GetAttr("encoding")) FEncoding = platform::StringToAnsi(enc->Value);
        FCurAttrHash->Clear();
      } else if (name == "!--") {
        token.TokenType = TxmlTokenType::xtComment;
        token.Value = ReadComment();
      } else {
        token.TokenType = TxmlTokenType::xtTag;
        token.Value = std::move(name);
        ReadAttributes(FCurAttrHash.get());
      }
    } else if (word == "/>") {
      token.TokenType = TxmlTokenType::xtEndTag;
      token.Value = "/>";
    } else if (word == "</") {
      token.TokenType = TxmlTokenType::xtEndTag;
      token.Value = ReadTagName();
      ReadAttributes(nullptr);
    } else if (!IsBlankText(word)) {
      token.TokenType = TxmlTokenType::xtText;
      token.Value = word;
      // ReadWord returns a lone ">" without consuming it, so without this step the same word would
      // come back forever.
      if (word == ">") ReadChar();
    }
  }
}

// The elements read become children of FRoot, which keeps its own name; the outermost element of a
// document is thus a child, not the root itself.
void TxmlParser::Parse() {
  FRoot->Clear();
  TxmlNode* current = FRoot;
  int depth = 0;
  TxmlToken token;
  // An end tag can close several levels at once, so the depth is counted anew from the parents
  // instead of being lowered by one.
  auto depthOf = [this](TxmlNode* node) {
    int d = 0;
    for (; node && node != FRoot; node = node->FParent) ++d;
    return d;
  };
  for (;;) {
    NextToken(token);
    if (token.TokenType == TxmlTokenType::xtNone) break;
    // An empty name ends the reading. Deliberately not an empty comment: reading
    // goes on after "<!---->".
    if (token.Value.empty() && token.TokenType != TxmlTokenType::xtComment) break;
    switch (token.TokenType) {
      case TxmlTokenType::xtTag: {
        // FRoot is depth 0, so 256 nested elements are built and the 257th start tag ends the
        // reading; the nodes made so far stay in the tree.
        if (depth >= kMaxDepth) {
          FCurAttrHash.reset();
          return;  // nesting beyond any settings file: stop as at the end of input
        }
        // The constructor appends the node to current's children, which own it, so the plain new
        // needs no matching delete here.
        TxmlNode* child = new TxmlNode(current);
        child->FName = token.Value;
        if (FCurAttrHash->Count() > 0) child->FAttr = std::move(FCurAttrHash);
        current = child;
        ++depth;
        break;
      }
      case TxmlTokenType::xtEndTag: {
        if (token.Value == "/>") {
          current->FValid = true;
          current = current == FRoot ? FRoot : current->FParent;
        } else {
          TxmlNode* node = current;
          // Looks outward for the nearest open element of that name. In <a><b></a> the tag closes
          // a, and b stays marked as not closed.
          while (node && !platform::AnsiSameText(node->FName, token.Value)) {
            node = node == FRoot ? nullptr : node->FParent;
          }
          if (node) {
            node->FValid = true;
            current = node == FRoot ? FRoot : node->FParent;
          } else {
            current = nullptr;
          }
        }
        // The reading never climbs out of the tree it fills.
        if (!current) current = FRoot;
        depth = depthOf(current);
        break;
      }
      case TxmlTokenType::xtComment: {
        TxmlNode* comment = new TxmlNode(current);
        comment->FNodeType = TxmlNodeType::xnComment;
        comment->FValid = true;
        comment->FValue = platform::AnsiToString(token.Value);
        break;
      }
      // Later text replaces earlier text: <a>x<b/>y</a> leaves a with the value "y". The text is
      // stored with its entities still undecoded.
      case TxmlTokenType::xtText: current->FValue = platform::AnsiToString(token.Value); break;
      case TxmlTokenType::xtNone: break;
    }
  }
  FCurAttrHash.reset();
}

void TxmlParser::LoadFromText(std::string_view text) {
  FInput = text;
  FPos = 0;
  FEOF = false;
  FLastChar = 0;
  FPrevWord.clear();
  ReadChar();
  Parse();
  // FInput is only a view of the caller's text, which has to live until Parse returns; it is
  // dropped here so that no pointer to it remains.
  FInput = {};
}

void TxmlParser::LoadFromStream(std::istream& stream) {
  std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  LoadFromText(data);
}

void TxmlParser::LoadFromFile(const String& fileName) {
  if (!XmlFileExists(fileName)) return;
  std::ifstream in(std::filesystem::path(platform::StringToUtf8(fileName)), std::ios::binary);
  if (!in) {
    // errno is saved first because building the message may change it.
    int err = errno;
    throw platform::EInOutError(u"Cannot open file \"" + fileName + u"\". " + SysErrorText(err), err);
  }
  std::string data;
  std::string chunk(kReadChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually falls short and puts the stream in a failed state, yet gcount still
    // gives the bytes it delivered, so they are appended before the loop tests the stream again.
    data.append(chunk.data(), static_cast<size_t>(in.gcount()));
    // Counted while reading, so a file that grows or lies about its size is caught too.
    if (data.size() > static_cast<size_t>(kMaxFileBytes))
      throw platform::EInOutError(u"Cannot read file \"" + fileName + u"\". The file is larger than " +
                                      platform::AsciiToString(std::to_string(kMaxFileBytes)) + u" bytes.",
                                  EFBIG);
  }
  // Reaching the end also stops the loop; only bad() tells a real read error from that.
  if (in.bad()) {
    int err = errno;
    throw platform::EInOutError(u"Cannot read file \"" + fileName + u"\". " + SysErrorText(err), err);
  }
  LoadFromText(data);
}

void TxmlParser::SaveToFile(const String& fileName) { FRoot->SaveToFile(fileName, {}, kDefaultWriteOptions); }

std::unique_ptr<TxmlNode> LoadXmlRoot(const String& fileName) {
  TxmlParser parser;
  parser.LoadFromFile(fileName);
  // The raw pointer passes straight into the new owner. If the loading throws, the parser still
  // owns the root and frees it.
  return std::unique_ptr<TxmlNode>(parser.ReleaseRoot());
}

}  // namespace base
