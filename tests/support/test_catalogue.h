// Catalogues built by hand for the report tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/program.h"
#include "support/temp_directory.h"

struct TestFile {
  std::string Name;
  std::int64_t Size = 1;
  bool Tagged = true;
};

// Linked into a ring in P.CatalogueStore as the catalogue stage links it (EntryCount one above
// the number of entries, names padded to 12); TaggedCount and TaggedBytes follow the marks.
inline void MakeCatalogue(Program& P, const std::vector<TestFile>& files) {
  P.CatalogueStore.clear();
  P.TaggedCount = 0;
  P.TaggedBytes = 0;
  for (const TestFile& f : files) {
    FileEntry& e = P.CatalogueStore.emplace_back();
    std::string name = f.Name;
    if (name.size() < 12) name.append(12 - name.size(), ' ');
    P.CatalogueStore.SetName(e, name);
    e.Size = f.Size;
    e.Index = static_cast<std::int32_t>(P.CatalogueStore.size());
    e.Mark = f.Tagged ? MarkTagged : MarkUntagged;
    if (f.Tagged) ++P.TaggedCount, P.TaggedBytes = AddSizes(P.TaggedBytes, f.Size);
  }
  const EntryLink n = P.CatalogueStore.size();
  for (EntryLink i = 0; i < n; ++i) {
    P.CatalogueStore[i].Next = (i + 1) % n;
    if (i > 0) P.CatalogueStore[i].Prev = i - 1;
  }
  P.FirstEntry = n > 0 ? &P.CatalogueStore[0] : nullptr;
  P.CurrentEntry = nullptr;
  P.EntryCount = static_cast<std::int32_t>(n + 1);
}

// FILE0001.ZIP, FILE0002.ZIP, ...: file k holds 14040 * k bytes, k minutes at 234 characters
// per second.
inline std::vector<TestFile> NumberedFiles(int count) {
  std::vector<TestFile> files;
  for (int k = 1; k <= count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "FILE%04d.ZIP", k);
    files.push_back({name, 14040 * std::int64_t{k}});
  }
  return files;
}
