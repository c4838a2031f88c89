// The terminal's whole output stream, recorded on a pseudo-terminal of 80 x 25 and replayed into
// a small model of the screen, so a test can tell what was on the terminal at any moment of the
// run, also what the next update replaced at once.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codepage/cp437.h"

namespace e2e {

// One cell as the terminal shows it: a code page 437 code and the SGR colour codes.
struct ModelCell {
  std::uint8_t Code = ' ';
  int Fg = 39, Bg = 49;
  bool Blink = false;
};

// What a terminal of 80 x 25 does with the sequences the program sends: cursor moves, SGR,
// the scrolling region, index, reverse index, inserted and deleted lines, autowrap.
class ScreenModel {
 public:
  void Feed(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (State == Csi) return CsiByte(b);
    if (State == Esc) {
      State = Text;
      if (b == '[') {
        State = Csi, Params.clear();
      } else if (b == 'D') {
        Index();
      } else if (b == 'M') {
        ReverseIndex();
      }
      return;
    }
    if (Utf8Left > 0) {
      Utf8Code = (Utf8Code << 6) | (b & 0x3F);
      if (--Utf8Left == 0) Glyph(Utf8Code);
      return;
    }
    switch (b) {
      case 0x1B: State = Esc; return;
      case '\r': Column = 1, PendingWrap = false; return;
      case '\n': Index(); return;
      case '\b':
        if (Column > 1) --Column;
        PendingWrap = false;
        return;
      default: break;
    }
    if (b < 0x20) return;
    if (b >= 0xF0) {
      Utf8Left = 3, Utf8Code = b & 0x07;
    } else if (b >= 0xE0) {
      Utf8Left = 2, Utf8Code = b & 0x0F;
    } else if (b >= 0xC0) {
      Utf8Left = 1, Utf8Code = b & 0x1F;
    } else {
      Glyph(b);
    }
  }

  const ModelCell& At(int column, int row) const { return Cells[(row - 1) * 80 + (column - 1)]; }

  // The codes of a run of cells, all in the given colours (SGR codes) and blink.
  bool Shows(int column, int row, std::string_view codes, int fg, int bg, bool blink) const {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const ModelCell& c = At(column + static_cast<int>(i), row);
      if (c.Code != static_cast<std::uint8_t>(codes[i]) || c.Fg != fg || c.Bg != bg || c.Blink != blink) return false;
    }
    return true;
  }
  bool ShowsText(int column, int row, std::string_view codes) const {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (At(column + static_cast<int>(i), row).Code != static_cast<std::uint8_t>(codes[i])) return false;
    }
    return true;
  }

  std::string Dump() const {
    std::string out;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) out += Cp437GlyphUtf8(At(column, row).Code);
      out += "|\n";
    }
    return out;
  }

 private:
  enum { Text, Esc, Csi } State = Text;

  ModelCell& Cell(int column, int row) { return Cells[(row - 1) * 80 + (column - 1)]; }

  void Glyph(char32_t code) {
    if (PendingWrap) Column = 1, Index();
    PendingWrap = false;
    Cell(Column, Row) = ModelCell{UnicodeToCp437(code).value_or('?'), Fg, Bg, Blink};
    if (Column < 80) {
      ++Column;
    } else if (Wrap) {
      PendingWrap = true;
    }
  }

  // Moves the rows of [top, bottom] by one: up (the top row leaves) or down.
  void Shift(int top, int bottom, bool up) {
    if (up) {
      for (int row = top; row < bottom; ++row) std::copy_n(&Cell(1, row + 1), 80, &Cell(1, row));
    } else {
      for (int row = bottom; row > top; --row) std::copy_n(&Cell(1, row - 1), 80, &Cell(1, row));
    }
    std::fill_n(&Cell(1, up ? bottom : top), 80, ModelCell{' ', Fg, Bg, false});
  }
  void Index() {
    if (Row == Bottom) {
      Shift(Top, Bottom, true);
    } else if (Row < 25) {
      ++Row;
    }
  }
  void ReverseIndex() {
    if (Row == Top) {
      Shift(Top, Bottom, false);
    } else if (Row > 1) {
      --Row;
    }
  }

  int Param(std::size_t i, int otherwise) const {
    if (i >= Numbers.size() || Numbers[i] == 0) return otherwise;
    return Numbers[i];
  }

  void CsiByte(unsigned char b) {
    if (b < 0x40) {
      Params += static_cast<char>(b);
      return;
    }
    State = Text;
    Numbers.clear();
    const bool priv = !Params.empty() && Params[0] == '?';
    std::string current;
    for (char c : priv ? Params.substr(1) : Params) {
      if (c == ';') {
        Numbers.push_back(current.empty() ? 0 : std::stoi(current));
        current.clear();
      } else {
        current += c;
      }
    }
    Numbers.push_back(current.empty() ? 0 : std::stoi(current));
    if (priv) {
      if (Param(0, 0) == 7) Wrap = b == 'h';
      return;
    }
    const int n = Param(0, 1);
    PendingWrap = false;
    switch (b) {
      case 'H': Row = std::clamp(Param(0, 1), 1, 25), Column = std::clamp(Param(1, 1), 1, 80); break;
      case 'A': Row = std::max(Row - n, 1); break;
      case 'B': Row = std::min(Row + n, 25); break;
      case 'C': Column = std::min(Column + n, 80); break;
      case 'D': Column = std::max(Column - n, 1); break;
      case 'G': Column = std::clamp(n, 1, 80); break;
      case 'm': Sgr(); break;
      case 'r': Top = Param(0, 1), Bottom = Param(1, 25), Row = 1, Column = 1; break;
      case 'L':
        for (int i = 0; i < n; ++i) Shift(Row, Bottom, false);
        break;
      case 'M':
        for (int i = 0; i < n; ++i) Shift(Row, Bottom, true);
        break;
      case 'J':
        if (Param(0, 0) == 2) std::fill(std::begin(Cells), std::end(Cells), ModelCell{' ', Fg, Bg, false});
        break;
      default: break;  // other sequences change nothing the tests look at
    }
  }

  void Sgr() {
    for (std::size_t i = 0; i < Numbers.size(); ++i) {
      const int p = Numbers[i];
      if (p == 0) {
        Fg = 39, Bg = 49, Blink = false;
      } else if (p == 5) {
        Blink = true;
      } else if (p == 25) {
        Blink = false;
      } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) {
        Fg = p;
      } else if ((p >= 40 && p <= 47) || p == 49) {
        Bg = p;
      }
    }
  }

  ModelCell Cells[80 * 25];
  int Column = 1, Row = 1, Top = 1, Bottom = 25;
  int Fg = 39, Bg = 49;
  bool Blink = false, Wrap = true, PendingWrap = false;
  std::string Params;
  std::vector<int> Numbers;
  int Utf8Left = 0;
  char32_t Utf8Code = 0;
};

// A child process on a pseudo-terminal of 80 x 25 that is its controlling terminal; everything
// it sends there is kept and replayed into Screen.
class PtySession {
 public:
  // The child runs body in directory and ends with its result.
  PtySession(const std::string& directory, const std::function<int()>& body) {
    Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) return;
    const std::string slave = ::ptsname(Master);
    const winsize size{25, 80, 0, 0};
    ::ioctl(Master, TIOCSWINSZ, &size);
    Child = ::fork();
    if (Child == 0) {
      ::setsid();
      const int tty = ::open(slave.c_str(), O_RDWR);
      if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(121);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
      if (tty > 2) ::close(tty);
      if (::chdir(directory.c_str()) != 0) ::_exit(122);
      ::_exit(body());
    }
  }
  ~PtySession() {
    if (Child > 0 && !Status) {
      ::kill(Child, SIGKILL);
      ::waitpid(Child, nullptr, 0);
    }
    if (Master >= 0) ::close(Master);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  static std::function<int()> Program(const std::string& path) {
    return [path] {
      ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      return 127;
    };
  }

  bool Started() const { return Child > 0; }
  void Send(std::string_view bytes) { [[maybe_unused]] ssize_t ignored = ::write(Master, bytes.data(), bytes.size()); }

  // Reads what the child sends until the model satisfies the condition (checked after every
  // byte, so a state that lasted only until the next update counts), the child has ended and
  // sent everything, or the deadline passes.
  bool ReadUntil(const std::function<bool(const ScreenModel&)>& condition,
                 std::chrono::seconds deadline = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      while (Replayed < Stream.size()) {
        Screen.Feed(Stream[Replayed++]);
        if (condition(Screen)) return true;
      }
      if (!ReadSome() && Ended()) return false;
      if (std::chrono::steady_clock::now() > until) return false;
    }
  }

  // Everything the child sends until it ends; its exit code, or nothing after the deadline.
  std::optional<int> ReadToExit(std::chrono::seconds deadline = std::chrono::seconds(20)) {
    ReadUntil([](const ScreenModel&) { return false; }, deadline);
    for (auto until = std::chrono::steady_clock::now() + deadline; !Ended();) {
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      ::usleep(10000);
    }
    if (!WIFEXITED(*Status)) return std::nullopt;
    return WEXITSTATUS(*Status);
  }

  // What the child has sent within 20 ms; false when nothing came.
  bool ReadSome() {
    pollfd fd{Master, POLLIN, 0};
    if (::poll(&fd, 1, 20) <= 0) return false;
    char buffer[65536];
    const ssize_t got = ::read(Master, buffer, sizeof buffer);
    if (got <= 0) return false;  // EIO once the child has closed its side
    Stream.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  bool Ended() {
    if (!Status) {
      int status = 0;
      if (::waitpid(Child, &status, WNOHANG) == Child) Status = status;
    }
    return Status.has_value();
  }

  ScreenModel Screen;
  std::string Stream;

 private:
  int Master = -1;
  pid_t Child = -1;
  std::optional<int> Status;
  std::size_t Replayed = 0;
};

}  // namespace e2e
