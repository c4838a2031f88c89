// The send list: the full name of every tagged file, one per line, for a communications program.
#include "reports/send_list.h"

#include <cctype>

#include "platform/host_paths.h"
#include "platform/text_file.h"
#include "reports/estimate.h"
#include "reports/reports.h"

namespace {
// A colon elsewhere is part of a host file name.
bool HasDrive(std::string_view spec) {
  return spec.size() >= 2 && spec[1] == ':' && std::isalpha(static_cast<unsigned char>(spec[0]));
}
}  // namespace

std::string SendListPrefix(std::string_view SearchSpec, std::string_view SearchDirectory) {
  std::size_t length = 0;
  if (const std::size_t cut = SearchSpec.find_last_of("\\/"); cut != std::string_view::npos) {
    length = cut + 1;
  } else if (HasDrive(SearchSpec)) {
    length = 2;
  }
  const std::string_view typed = SearchSpec.substr(0, length);
  // The search found the directory under another spelling: name it as the host does, so that
  // every line opens.
  if (!SearchDirectory.empty() && SearchDirectory != typed) return std::string(SearchDirectory);
  return std::string(typed);
}

void WriteSendList(Program& P) {
  TextFile list(P.Io);
  // The editor gives capitals: an existing directory or list spelt otherwise on the host is used.
  list.OpenForWriting(ResolveOutputName(P.Settings.SendListName.str()));
  const std::string prefix = SendListPrefix(P.SearchSpec, P.SearchDirectory);
  WalkCatalogue(P, [&](const FileEntry& entry) { list.WriteLine(std::string(prefix).append(entry.Name())); });
  list.Flush();
  list.Close();
}
