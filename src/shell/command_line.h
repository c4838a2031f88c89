// The command line: --help and --version, answered without a terminal; anything else is refused.
#pragma once

#include <optional>

// The exit code when the command line ends the program before it starts; nothing when it runs.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

// Exit code for a command line the program does not take.
constexpr int UsageExitCode = 2;
