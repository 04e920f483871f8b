#include "vyk/htoffice/ooxml/OORelations.h"

#include <string>

namespace vyk {

HT_NODE_CLASS_IMPL(TOORelations, THtXMLNode);

namespace {

constexpr std::u16string_view kParent = u"../";

String Number(uint32_t N) {
  const std::string digits = std::to_string(N);
  return String(digits.begin(), digits.end());
}

// The folder without its trailing "/".
std::u16string_view Base(const String& Folder) {
  std::u16string_view base = Folder;
  if (base.ends_with(u'/')) base.remove_suffix(1);
  return base;
}

// Drops the last component (everything from the last "/" on; all without one).
std::u16string_view Up(std::u16string_view Path) {
  const size_t slash = Path.rfind(u'/');
  return slash == std::u16string_view::npos ? std::u16string_view() : Path.substr(0, slash);
}

}  // namespace

uint32_t TOORelations::RelIdNumber(std::u16string_view Id) {
  if (Id.size() < 4 || Id.size() > 12 || !Id.starts_with(u"rId") || Id[3] == u'0') return 0;
  uint32_t n = 0;
  for (char16_t c : Id.substr(3)) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + static_cast<uint32_t>(c - u'0');
  }
  return n;
}

String TOORelations::Target(std::u16string_view RelID) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = GetNode(i);
    if (child->HasAttribute(u"Id") && child->GetAttribute(u"Id") == RelID) return child->GetAttribute(u"Target");
  }
  return {};
}

String TOORelations::GetFileName(std::u16string_view RelID) const {
  const String target = Target(RelID);
  return target.empty() ? target : RelativetoAbsolute(target);
}

String TOORelations::RelativetoAbsolute(std::u16string_view RelativePath) const {
  if (RelativePath.starts_with(u'/')) return String(RelativePath.substr(1));
  std::u16string_view base = Base(Folder);
  while (RelativePath.starts_with(kParent)) {
    RelativePath.remove_prefix(kParent.size());
    base = Up(base);
  }
  return base.empty() ? String(RelativePath) : String(base) + u"/" + String(RelativePath);
}

String TOORelations::AbsolutetoRelative(std::u16string_view AbsolutePath) const {
  std::u16string_view folder = Base(Folder);
  String prefix;
  const auto inside = [&](std::u16string_view F) {
    return AbsolutePath.size() > F.size() && AbsolutePath.starts_with(F) && AbsolutePath[F.size()] == u'/';
  };
  while (!folder.empty() && !inside(folder)) {
    folder = Up(folder);
    prefix = String(kParent) + prefix;
  }
  return folder.empty() ? prefix + String(AbsolutePath) : prefix + String(AbsolutePath.substr(folder.size() + 1));
}

bool TOORelations::IndexIsCurrent() const {
  const int32_t count = Count();
  if (UsedCapacity == 0 || count != SnapshotCount || static_cast<uint32_t>(count) >= UsedCapacity) return false;
  if (count == 0) return true;
  const THtNode* last = GetNode(count - 1);
  return last == SnapshotLast && last->GetAttribute(u"Id") == SnapshotLastId;
}

void TOORelations::Mark(uint32_t Number) {
  if (Number >= 1 && Number <= UsedCapacity) Used[Number] = 1;
}

void TOORelations::TakeSnapshot() {
  SnapshotCount = Count();
  SnapshotLast = SnapshotCount > 0 ? GetNode(SnapshotCount - 1) : nullptr;
  SnapshotLastId = SnapshotLast ? SnapshotLast->GetAttribute(u"Id") : String();
}

void TOORelations::RebuildIndex() {
  UsedCapacity = 2 * static_cast<uint32_t>(Count()) + 16;
  Used.assign(UsedCapacity + 1, 0);
  for (int32_t i = 0; i < Count(); ++i) Mark(RelIdNumber(GetNode(i)->GetAttribute(u"Id")));
  NextFree = 1;
  while (NextFree <= UsedCapacity && Used[NextFree]) ++NextFree;
  TakeSnapshot();
}

String TOORelations::GenRelID() {
  if (!IndexIsCurrent()) RebuildIndex();
  if (NextFree <= UsedCapacity) return u"rId" + Number(NextFree);
  // Every number of the index is in use: the first id no child has.
  for (uint32_t n = 1;; ++n) {
    const String id = u"rId" + Number(n);
    bool used = false;
    for (int32_t i = 0; i < Count() && !used; ++i) used = GetNode(i)->GetAttribute(u"Id") == id;
    if (!used) return id;
  }
}

THtXMLNode* TOORelations::AddRelation(std::u16string_view Type, std::u16string_view ATarget, std::u16string_view Id) {
  const bool wasCurrent = IndexIsCurrent();
  THtXMLNode* child = Add(u"Relationship");
  child->SetAttr(u"Type", Type);
  child->SetAttr(u"Target", ATarget);
  child->SetAttr(u"Id", Id);
  if (!wasCurrent) {
    UsedCapacity = 0;
    return child;
  }
  Mark(RelIdNumber(Id));
  while (NextFree <= UsedCapacity && Used[NextFree]) ++NextFree;
  TakeSnapshot();
  return child;
}

}  // namespace vyk
