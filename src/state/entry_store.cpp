// Blocks of Catalogue entries and the bytes of their long names.
#include "state/entry_store.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

void EntryStore::FreeBlock::operator()(FileEntry* block) const { ::operator delete(block); }

EntryStore::EntryStore() = default;
EntryStore::~EntryStore() = default;

FileEntry& EntryStore::emplace_back() {
  // EntryCount, one above the number of entries, must stay a 32-bit number.
  if (Count >= static_cast<EntryLink>(INT32_MAX - 1)) throw std::bad_alloc();
  const EntryLink slot = Count & BlockMask;
  if (slot == 0 && (Count >> BlockShift) == Blocks.size()) {
    // Raw memory: pages of a block reach the process only as entries are written into them.
    std::unique_ptr<FileEntry, FreeBlock> block(
        static_cast<FileEntry*>(::operator new(sizeof(FileEntry) << BlockShift)));
    Blocks.push_back(std::move(block));  // owned before the list grows, which may fail too
  }
  FileEntry* entry = new (&Blocks[Count >> BlockShift].get()[slot]) FileEntry();
  ++Count;
  return *entry;
}

void EntryStore::clear() {
  Blocks.clear();
  NameBlocks.clear();
  Count = 0;
  CurrentNames = nullptr;
  NameBlockUsed = 0;
}

void EntryStore::SetName(FileEntry& entry, std::string_view name) {
  if (name.size() > UINT16_MAX) throw std::length_error("file name too long");
  if (name.size() <= FileEntry::InlineName) {
    std::memcpy(entry.Text.Inline, name.data(), name.size());
  } else {
    entry.Text.Far = KeepName(name);
  }
  entry.NameLength = static_cast<std::uint16_t>(name.size());
}

const char* EntryStore::KeepName(std::string_view name) {
  // A name longer than a quarter block gets a block of its own, and the current one goes on.
  if (name.size() > NameBlockBytes / 4) {
    std::unique_ptr<char[]> own(new char[name.size()]);
    std::memcpy(own.get(), name.data(), name.size());
    NameBlocks.push_back(std::move(own));
    return NameBlocks.back().get();
  }
  if (CurrentNames == nullptr || name.size() > NameBlockBytes - NameBlockUsed) {
    std::unique_ptr<char[]> block(new char[NameBlockBytes]);
    NameBlocks.push_back(std::move(block));
    CurrentNames = NameBlocks.back().get();
    NameBlockUsed = 0;
  }
  char* at = CurrentNames + NameBlockUsed;
  std::memcpy(at, name.data(), name.size());
  NameBlockUsed += name.size();
  return at;
}
