// Memory running out at any allocation of a Catalogue build gives run-time error 203.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "selection/selection.h"
#include "selection_fixture.h"

// This file's own operator new and delete pair malloc with free; the compiler cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Allocations left before one fails; negative: none fails. Only the test below arms it.
long AllocationsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (AllocationsBeforeFailure >= 0 && AllocationsBeforeFailure-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using OutOfMemoryTest = SelectionTest;

TEST_F(OutOfMemoryTest, EveryFailedAllocationOfTheBuildIsRunTimeError203) {
  // Long names, so that names are allocations of their own too.
  for (int i = 0; i < 20; ++i) MakeFile("a-rather-long-file-name-" + std::to_string(i) + ".dat", 1 + i);
  int failures = 0;
  for (long n = 0; n < 100000; ++n) {
    Program run(Keys);
    run.SearchSpec = "*.DAT";
    Keys.StandardOutput.clear();
    int code = -1;
    AllocationsBeforeFailure = n;
    try {
      BuildCatalogue(run);
    } catch (const ProgramExit& end) {
      code = end.Code;
    }
    const bool failedOne = AllocationsBeforeFailure < 0;
    AllocationsBeforeFailure = -1;
    if (!failedOne) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(Walk(run).size(), 20u);
      break;
    }
    ++failures;
    ASSERT_EQ(code, 203) << "allocation " << n;
    EXPECT_EQ(Keys.StandardOutput.substr(0, 21), "Runtime error 203 at ") << n;
  }
  std::printf("%d allocations of the build each failed once\n", failures);
  // The entry block, the store of long names and the search's own buffers each allocate.
  EXPECT_GE(failures, 3);
}

}  // namespace
