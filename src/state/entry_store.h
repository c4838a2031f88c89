// The Catalogue's entries and where they live: fixed-size records in large blocks that never
// move, with short names inside the record and long ones in a shared store of bytes, so that a
// directory of a million files costs little more than its names.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

constexpr char MarkUntagged = ' ';
constexpr char MarkTagged = 16;

// A link between entries: the position of the entry in its store.
using EntryLink = std::uint32_t;
constexpr EntryLink NoEntry = UINT32_MAX;

struct FileEntry {
  // The host name, whole; the screens show it in 12 cells (selection/host_names.h).
  std::string_view Name() const { return {NameLength <= InlineName ? Text.Inline : Text.Far, NameLength}; }
  std::int64_t Size = 0;
  EntryLink Next = NoEntry;
  EntryLink Prev = NoEntry;
  std::int32_t Index = 0;
  char Mark = MarkUntagged;

 private:
  friend class EntryStore;
  static constexpr std::size_t InlineName = 16;
  std::uint16_t NameLength = 0;
  union {
    char Inline[InlineName];
    const char* Far;
  } Text{};
};
static_assert(std::is_trivially_destructible_v<FileEntry>);

class EntryStore {
 public:
  EntryStore();
  ~EntryStore();
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // A new entry at the end, in no ring yet; it keeps its place until the store is cleared.
  FileEntry& emplace_back();
  FileEntry& operator[](EntryLink position) { return Blocks[position >> BlockShift].get()[position & BlockMask]; }
  const FileEntry& operator[](EntryLink position) const {
    return Blocks[position >> BlockShift].get()[position & BlockMask];
  }
  EntryLink size() const { return Count; }
  bool empty() const { return Count == 0; }
  void clear();

  // The entry a link names; nothing for NoEntry.
  FileEntry* Follow(EntryLink link) { return link == NoEntry ? nullptr : &(*this)[link]; }
  const FileEntry* Follow(EntryLink link) const { return link == NoEntry ? nullptr : &(*this)[link]; }
  // Names of up to 16 bytes stay in the entry; longer ones are copied into the store's bytes.
  void SetName(FileEntry& entry, std::string_view name);

 private:
  static constexpr unsigned BlockShift = 14;
  static constexpr EntryLink BlockMask = (EntryLink{1} << BlockShift) - 1;
  static constexpr std::size_t NameBlockBytes = std::size_t{64} * 1024;
  struct FreeBlock {
    void operator()(FileEntry* block) const;
  };
  const char* KeepName(std::string_view name);

  std::vector<std::unique_ptr<FileEntry, FreeBlock>> Blocks;
  EntryLink Count = 0;
  std::vector<std::unique_ptr<char[]>> NameBlocks;
  char* CurrentNames = nullptr;
  std::size_t NameBlockUsed = 0;
};
