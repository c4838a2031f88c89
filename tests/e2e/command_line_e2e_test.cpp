// The command line with no terminal at all: --help and --version answer, anything else is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace {

// Runs the built program without a controlling terminal and checks its exit code and what it wrote
// to each stream. RunWithoutTerminal forks a child whose output goes to two files, waits for it to
// end, then returns the files' contents and the exit code in an Outcome for the tests to compare.
// An ExitCode still at -1 means that the fork or the wait failed, or that a signal ended the
// child.
struct Outcome {
  int ExitCode = -1;
  std::string Out, Err;
};

// The program in a session of its own (no controlling terminal), standard input from /dev/null.
Outcome RunWithoutTerminal(const std::vector<std::string>& arguments) {
  const TempDirectory dir("options");
  const std::string out = (dir.Path() / "out").string(), err = (dir.Path() / "err").string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed setup step leaves with 97, 98 or 99, codes that no test here expects, so it can't
    // pass for an answer from the program.
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(97);
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(99);
    std::vector<char*> argv{const_cast<char*>(KELVANOR_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(KELVANOR_BINARY, argv.data());
    ::_exit(98);
  }
  Outcome result;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  result.Out = FileBytes(out);
  result.Err = FileBytes(err);
  return result;
}

TEST(CommandLineE2eTest, HelpAndVersionAnswerOnStandardOutput) {
  const Outcome help = RunWithoutTerminal({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Err, "");
  for (const char* part : {"Usage: kelvanor", "current directory", "KELVANOR.CFG", "SENDTIME.TXT", "FILES.LST", "Space",
                           "Esc", "Ctrl-C", "Exit codes", "--version"}) {
    EXPECT_NE(help.Out.find(part), std::string::npos) << part << " missing from:\n" << help.Out;
  }
  const Outcome version = RunWithoutTerminal({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "kelvanor 2.0\n");
  EXPECT_EQ(version.Err, "");
}

TEST(CommandLineE2eTest, AnythingElseIsRefusedWithOneLineNamingHelp) {
  // Each option counts only when it stands alone, so even the two valid ones together are refused.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"-x"}, {"--verbose"}, {"-"}, {"somefile"}, {"--help", "--version"}, {"--version", "-q"}}) {
    const Outcome refused = RunWithoutTerminal(arguments);
    EXPECT_EQ(refused.ExitCode, 2) << arguments.back();
    EXPECT_EQ(refused.Out, "") << arguments.back();
    EXPECT_NE(refused.Err.find("--help"), std::string::npos) << refused.Err;
    // The first newline must also be the last byte. An empty Err would pass here, since npos
    // equals 0 - 1 in size_t, but the check for --help above rules that out.
    EXPECT_EQ(refused.Err.find('\n'), refused.Err.size() - 1) << "not one line: " << refused.Err;
  }
}

TEST(CommandLineE2eTest, WithNoArgumentsItStillWantsItsTerminal) {
  const Outcome plain = RunWithoutTerminal({});
  EXPECT_EQ(plain.ExitCode, 254);
  EXPECT_EQ(plain.Out, "");
}

}  // namespace
