// Fills an empty directory with files for the benchmarks: varied random 8.3 names or 30-character
// names, each file sparse (a size from 1 to 99,999 bytes, no data written), so a million of them
// cost inodes but no disk. The same count and kind always give the same names.
// Usage: make_fixture DIR COUNT [short|long]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_fixture DIR COUNT [short|long]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long count = std::atol(argv[2]);
  const bool longNames = argc > 3 && std::string(argv[3]) == "long";
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  static const char Small[] = "abcdefghijklmnopqrstuvwxyz0123456789-";
  static const char* const Extensions[] = {"TXT", "ZIP", "DAT", "EXE", "COM", "BAS", "DOC", "GIF", "ARC", "LZH"};
  std::mt19937_64 random(static_cast<unsigned long>(count) * 2 + longNames);
  std::unordered_set<std::string> made;
  while (static_cast<long>(made.size()) < count) {
    std::string name;
    if (longNames) {
      for (int i = 0; i < 26; ++i) name += Small[random() % (sizeof Small - 1)];
      name += ".dat";
    } else {
      const int stem = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < stem; ++i) name += Letters[random() % (sizeof Letters - 1)];
      name += '.';
      name += Extensions[random() % 10];
    }
    if (!made.insert(name).second) continue;
    const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(1 + random() % 99999)) != 0) {
      std::perror(name.c_str());
      return 1;
    }
    ::close(fd);
  }
  return 0;
}
