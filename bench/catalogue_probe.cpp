// Builds the Catalogue of one directory, as the program does after Enter on the file spec, and
// says how many entries it holds and the process's peak memory; bench/catalogue_*.sh time it as a
// whole process against find.
// Usage: catalogue_probe DIR [FILESPEC, default *.*]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "console/scripted_backend.h"
#include "selection/selection.h"
#include "state/program.h"

int main(int argc, char** argv) {
  if (argc < 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: catalogue_probe DIR [FILESPEC]\n");
    return 2;
  }
  ScriptedBackend screen;
  Program P(screen);
  P.SearchSpec = argc > 2 ? argv[2] : "*.*";
  try {
    BuildCatalogue(P);
  } catch (const ScriptExhausted&) {
    std::fprintf(stderr, "catalogue_probe: nothing matches\n");
    return 1;
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("entries %d peak_rss_kib %ld\n", P.EntryCount - 1, usage.ru_maxrss);
  return 0;
}
