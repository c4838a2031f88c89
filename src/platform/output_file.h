// Where a named output is written. A regular file, or a name not taken yet, gets a new file beside
// it that takes the name only when everything was written; a FIFO or a device is written in place.
// Of the links an output name leads through, only the running user's own are followed.
#pragma once

#include <functional>
#include <string>

#include "platform/host_handles.h"

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // 0, or the host's error number. With keepOld nothing is going to be written (an error is
  // already pending): an existing file is left as it is, a missing one is created empty.
  int Open(const std::string& path, bool keepOld);
  int Descriptor() const { return File.Get(); }
  // Closes through `close`; a new file then takes the name. 0, or the host's error number.
  int Commit(const std::function<int(int)>& close);
  // Closes; a new file is removed and the old one stays as it was.
  void Discard();

 private:
  int OpenInPlace(int flags);
  int CreateBeside();

  UniqueFd Directory;
  std::string Name;  // in Directory, every link followed
  UniqueFd File;
  std::string NewName;  // the new file in Directory; empty when writing in place
};
