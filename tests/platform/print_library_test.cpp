// The print library is found by the name the build took from it, with every function the printer
// channel calls; a library that is not there is told apart.
#include "platform/print_library.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintLibraryTest, LoadsWithEveryFunctionOrSaysItCannot) {
  PrintLibrary cups;
  ASSERT_TRUE(LoadPrintLibrary(cups));
  EXPECT_NE(cups.Server(), nullptr);  // called through the loaded library
  PrintLibrary missing;
  EXPECT_FALSE(LoadPrintLibrary(missing, "libkelvanor-no-such-library.so.9"));
}

}  // namespace
