// The send list: the full name of every tagged file, one per line, for a communications program.
#include "platform/text_file.h"
#include "reports/estimate.h"
#include "reports/reports.h"
#include "reports/send_list.h"

std::string SendListPrefix(std::string_view SearchSpec, std::string_view SearchDirectory) {
  const std::size_t cut = SearchSpec.find_last_of("\\/:");
  const std::string_view typed = cut == std::string_view::npos ? std::string_view() : SearchSpec.substr(0, cut + 1);
  // The search found the directory under another spelling: name it as the host does, so that
  // every line opens.
  if (!SearchDirectory.empty() && SearchDirectory != typed) return std::string(SearchDirectory);
  return std::string(typed);
}

void WriteSendList(Program& P) {
  TextFile list(P.Io);
  list.OpenForWriting(P.Settings.SendListName.str());
  const std::string prefix = SendListPrefix(P.SearchSpec, P.SearchDirectory);
  WalkCatalogue(P, [&](const FileEntry& entry) { list.WriteLine(prefix + entry.Name); });
  list.Flush();
  list.Close();
}
