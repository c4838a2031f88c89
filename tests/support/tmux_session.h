// End-to-end tests on a real terminal: the built program in a pane of a private tmux server, its
// screen read back cell by cell with colours, its exit code and the terminal's modes before and
// after the run.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codepage/cp437.h"

namespace e2e {

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and gives what it printed.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

inline bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One cell of a captured pane.
struct SeenCell {
  std::string Glyph = " ";
  int Fg = 39, Bg = 49;  // SGR codes; 39 and 49 are the terminal's defaults
  bool Blink = false;
};

// A pane captured with its colours (capture-pane -p -e), split into cells.
class Capture {
 public:
  explicit Capture(const std::string& text) {
    std::vector<SeenCell> row;
    int fg = 39, bg = 49;
    bool blink = false;
    for (std::size_t i = 0; i < text.size();) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b == '\n') {
        Rows.push_back(row);
        row.clear();
        ++i;
      } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';')) ++j;
        if (j < text.size() && text[j] == 'm') Sgr(text.substr(i + 2, j - i - 2), fg, bg, blink);
        i = j + 1;
      } else {
        const std::size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        row.push_back(SeenCell{text.substr(i, length), fg, bg, blink});
        i += length;
      }
    }
    if (!row.empty()) Rows.push_back(row);
  }

  // Cells past the last one tmux wrote in a row read as blanks in the default colours.
  SeenCell At(int column, int row) const {
    if (row < 1 || row > static_cast<int>(Rows.size()) || column < 1 ||
        column > static_cast<int>(Rows[row - 1].size())) {
      return SeenCell{};
    }
    return Rows[row - 1][column - 1];
  }

  std::string Text(int column, int row, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += At(column + i, row).Glyph;
    return out;
  }

  std::string Row(int row) const { return Text(1, row, 200); }

  // The glyphs of a run of cells against code page 437 codes, and their colours.
  ::testing::AssertionResult Has(int column, int row, std::string_view codes, int fg, int bg) const {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const SeenCell c = At(column + static_cast<int>(i), row);
      const std::string& want = Cp437GlyphUtf8(static_cast<std::uint8_t>(codes[i]));
      const bool blank = want == " ";
      if (c.Glyph != want || c.Bg != bg || (!blank && c.Fg != fg)) {
        return ::testing::AssertionFailure()
               << "cell " << column + i << "," << row << " shows \"" << c.Glyph << "\" " << c.Fg << "/" << c.Bg
               << ", expected \"" << want << "\" " << fg << "/" << bg << "\n"
               << Dump();
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::string Dump() const {
    std::string out;
    for (std::size_t r = 0; r < Rows.size(); ++r) out += Text(1, static_cast<int>(r) + 1, 80) + "|\n";
    return out;
  }

 private:
  static void Sgr(const std::string& params, int& fg, int& bg, bool& blink) {
    std::vector<int> n;
    std::stringstream in(params);
    std::string field;
    while (std::getline(in, field, ';')) n.push_back(field.empty() ? 0 : std::stoi(field));
    if (n.empty()) n.push_back(0);
    for (std::size_t k = 0; k < n.size(); ++k) {
      const int p = n[k];
      if (p == 0)
        fg = 39, bg = 49, blink = false;
      else if (p == 5)
        blink = true;
      else if (p == 25)
        blink = false;
      else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39)
        fg = p;
      else if ((p >= 40 && p <= 47) || p == 49)
        bg = p;
      else if (p >= 100 && p <= 107)
        bg = p - 60;
      else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5)
        k += 2;
    }
  }
  std::vector<std::vector<SeenCell>> Rows;
};

// A private tmux server (own socket, no configuration) with one pane of a fixed size. The pane's
// command runs in an empty directory of its own; the run's exit code, its process id and `stty -g`
// before and after it land in files beside that directory.
class TmuxSession {
 public:
  TmuxSession(int columns, int rows) {
    char name[] = "/tmp/kelvanor-e2e-XXXXXX";
    Dir = ::mkdtemp(name);
    std::filesystem::create_directory(Dir / "cwd");
    Socket = (Dir / "tmux.sock").string();
    // A placeholder pane first, so that the program starts only after the options below are set.
    Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s e2e 'sleep 600'");
    Tmux("set -g status off");
    Tmux("set -g remain-on-exit on");
    Tmux("set -g remain-on-exit-format ''");
  }

  ~TmuxSession() {
    Tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }

  std::string Tmux(const std::string& args) const {
    return Shell("env -u TMUX tmux -S " + Quote(Socket) + " " + args + " 2>&1");
  }

  // Starts the program in the pane through a small script that notes what the test checks.
  void Run(const std::string& program) {
    std::ofstream script(Dir / "run.sh");
    script << "cd cwd\n"
              "stty -g > ../before\n"
              "sh -c 'echo $$ > ../pid; exec \"$0\"' "
           << Quote(program)
           << "\n"
              "echo $? > ../code.tmp\n"
              "stty -g > ../after\n"
              "mv ../code.tmp ../code\n";
    script.close();
    Tmux("respawn-pane -k -t e2e -c " + Quote(Dir.string()) + " 'sh run.sh'");
  }

  Capture Screen() const { return Capture(Tmux("capture-pane -p -e -t e2e")); }

  // Waits until the condition holds or the deadline passes; the deadline is a wait, not a measure.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(15)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  bool WaitForText(int row, const std::string& text) {
    return WaitFor([&] { return Screen().Row(row).find(text) != std::string::npos; });
  }

  // The exit code once the run has ended.
  std::optional<int> WaitForExit() {
    if (!WaitFor([&] { return std::filesystem::exists(Dir / "code"); })) return std::nullopt;
    return std::stoi(ReadFile(Dir / "code"));
  }

  pid_t ProgramPid() {
    WaitFor([&] { return !ReadFile(Dir / "pid").empty(); });
    return static_cast<pid_t>(std::stol(ReadFile(Dir / "pid")));
  }

  // Keys as tmux names them; each call reaches the program as its own read.
  void Keys(const std::string& keys) { Tmux("send-keys -t e2e " + keys); }

  std::string Before() const { return ReadFile(Dir / "before"); }
  std::string After() const { return ReadFile(Dir / "after"); }
  std::pair<int, int> Cursor() const {
    const std::string at = Tmux("display -p -t e2e '#{cursor_x} #{cursor_y}'");
    std::stringstream in(at);
    int x = -1, y = -1;
    in >> x >> y;
    return {x + 1, y + 1};
  }

  std::filesystem::path Dir;

 private:
  std::string Socket;
};

}  // namespace e2e
