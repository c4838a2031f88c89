// Fitting host names, which may be long and UTF-8, into the 12 cells the screens give them.
#include "selection/host_names.h"

#include "codepage/cp437.h"

namespace {
std::string PadTo12(std::string name) {
  if (name.size() < NameCells) name.append(NameCells - name.size(), ' ');
  return name;
}
}  // namespace

std::string ScreenName(std::string_view hostName) {
  std::string name = HostNameToCp437(hostName);
  while (name.size() > NameCells && name.back() == ' ') name.pop_back();  // padding, not content
  if (name.size() <= NameCells) return PadTo12(std::move(name));
  // Keep a short extension whole; otherwise the last three characters.
  std::size_t tail = 3;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 5) {
    tail = name.size() - dot;
  }
  const std::size_t head = NameCells - 1 - tail;
  return name.substr(0, head) + NameCutMarker + name.substr(name.size() - tail);
}

std::string ReportName(std::string_view hostName) { return PadTo12(HostNameToCp437(hostName)); }
