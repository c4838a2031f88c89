// Fitting host names, which may be long and UTF-8, into the 12 cells the screens give them.
#include "selection/host_names.h"

#include "codepage/cp437.h"

namespace {
constexpr std::size_t StemEndKept = 3;

std::string PadTo12(std::string name) {
  if (name.size() < NameCells) name.append(NameCells - name.size(), ' ');
  return name;
}
}  // namespace

std::string ScreenName(std::string_view hostName) {
  std::string name = HostNameToCp437(hostName);
  while (name.size() > NameCells && name.back() == ' ') name.pop_back();  // padding, not content
  if (name.size() <= NameCells) return PadTo12(std::move(name));
  // An extension of up to four characters stays whole; the stem keeps its start and its last
  // characters, where the names of a series differ (IMG_~000.jpg, IMG_~001.jpg).
  std::size_t extension = 0;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 5) {
    extension = name.size() - dot;
  }
  const std::size_t stemCells = NameCells - extension;
  const std::size_t head = stemCells - 1 - StemEndKept;
  const std::size_t stemEnd = name.size() - extension - StemEndKept;
  return name.substr(0, head) + NameCutMarker + name.substr(stemEnd);
}

std::string ReportName(std::string_view hostName) { return PadTo12(HostNameToCp437(hostName)); }
