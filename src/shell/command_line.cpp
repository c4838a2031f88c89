// Options in the GNU manner, on standard output and standard error; the screens need none of it.
#include "shell/command_line.h"

#include <cstdio>
#include <string_view>

namespace {
// Answers the command line before the program proper begins. A lone --help or --version is written
// to standard output, no argument at all gives an empty result so that the caller goes on, and
// anything else gets one line on standard error and UsageExitCode. AnswerCommandLine makes that
// choice and hands the two long texts to Say, which reports whether they really got out.
constexpr std::string_view Usage =
    "Usage: kelvanor [--help | --version]\n"
    "Tag files for sending over a modem or serial line and estimate their transfer time.\n"
    "\n"
    "Kelvanor works in the current directory: it keeps its four defaults in KELVANOR.CFG there,\n"
    "lists the files that match the file spec, and for the files you tag shows the transfer\n"
    "minutes at your rate on the screen, writes them to SENDTIME.TXT, or prints them; then it\n"
    "writes the send list (FILES.LST by default), one tagged file per line. It needs a terminal\n"
    "of at least 80 x 25.\n"
    "\n"
    "Keys:\n"
    "  about screen     any key goes on\n"
    "  Your Defaults    Up, Down choose an item; Enter edits it or, on Continue, goes on;\n"
    "                   Esc ends the program; Y or N answers the save question\n"
    "  editors          type, Backspace rubs out, Enter ends; Left, Right choose the report\n"
    "  No Files Found   Left, Right choose Reenter or Exit; Enter confirms\n"
    "  file list        Up, Down move; Space tags or untags; Esc finishes (report, send list)\n"
    "  screen report    any key shows the next page\n"
    "  everywhere       Ctrl-C ends at once, writing nothing more (exit code 255)\n"
    "\n"
    "Exit codes: 0 done; 2 a command line it does not take; 254 no terminal; 255 Ctrl-C;\n"
    "any other number is the run-time error of that number (101 a write failed, 103 a file\n"
    "could not be opened, 160 the printer failed). Ended by a signal, it dies by that signal.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

constexpr std::string_view Version = "kelvanor 2.0\n";

// A full count from fwrite may only mean that the bytes reached the stream's buffer; the flush
// pushes them out, so a failed write shows up here while the exit code can still tell of it.
bool Say(std::FILE* to, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), to) == text.size() && std::fflush(to) == 0;
}
}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return std::nullopt;
  const std::string_view first = argv[1];
  if (argc == 2 && (first == "--help" || first == "--version")) {
    // A full disk or a closed pipe is a failure too, not a silent success.
    return Say(stdout, first == "--help" ? Usage : Version) ? 0 : 1;
  }
  // Names the first argument that is neither option: "--help list.txt" complains of 'list.txt',
  // and "--version -x" of '-x'.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") continue;
    std::fprintf(stderr, "kelvanor: %s '%s'; try 'kelvanor --help'\n",
                 argument.starts_with("-") ? "unknown option" : "unexpected argument", argv[i]);
    return UsageExitCode;
  }
  // Reached only when every argument is one of the two options and there are at least two, as in
  // "--help --version" or "--help --help".
  std::fprintf(stderr, "kelvanor: give --help or --version alone; try 'kelvanor --help'\n");
  return UsageExitCode;
}
