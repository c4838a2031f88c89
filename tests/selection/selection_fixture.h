// A program on the scripted backend working in a private temporary directory, with the helpers
// the selection tests share: fixture files, the directory's own order, and a walk of the ring.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/directory_order.h"
#include "support/screen_test.h"
#include "support/temp_directory.h"

namespace fs = std::filesystem;

struct NameAndSize {
  std::string Name;
  std::int64_t Size;
  bool operator==(const NameAndSize&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const NameAndSize& n) {
    return out << "{\"" << n.Name << "\", " << n.Size << "}";
  }
};

class SelectionTest : public ScreenTest {
 protected:
  InTempDirectory Here{"selection"};
  const fs::path& Root = Here.Path();

  static void MakeFile(const fs::path& path, std::size_t size) { std::ofstream(path) << std::string(size, 'x'); }

  // The Catalogue by its Next links, checked against every invariant of a built ring on the way.
  std::vector<NameAndSize> Walk() { return Walk(P); }
  static std::vector<NameAndSize> Walk(const Program& run) {
    std::vector<NameAndSize> seen;
    const FileEntry* first = run.FirstEntry;
    if (first == nullptr) {
      ADD_FAILURE() << "no Catalogue";
      return seen;
    }
    const FileEntry* e = first;
    const FileEntry* before = nullptr;
    for (int k = 1; k <= run.EntryCount - 1; ++k) {
      EXPECT_EQ(e->Index, k);
      EXPECT_EQ(e->Mark, ' ') << k;
      EXPECT_NE(e->Size, 0) << k;
      EXPECT_GE(e->Name().size(), 12u) << k;
      if (k > 1) {
        EXPECT_EQ(run.CatalogueStore.Follow(e->Prev), before) << k;
      }
      seen.push_back({std::string(e->Name()), e->Size});
      before = e;
      e = run.CatalogueStore.Follow(e->Next);
    }
    EXPECT_EQ(e, first) << "the last entry's Next is not FirstEntry";
    return seen;
  }
};
