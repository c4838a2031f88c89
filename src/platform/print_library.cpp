// Loading the print library by the name the build found it under.
#include "platform/print_library.h"

#include <dlfcn.h>

#include <type_traits>

bool LoadPrintLibrary(PrintLibrary& library) { return LoadPrintLibrary(library, KELVANOR_PRINT_LIBRARY); }

// On false the struct may be partly filled, so its pointers are for use only after true. StartJob
// loads into a fresh one and keeps it only on success.
bool LoadPrintLibrary(PrintLibrary& library, const char* soname) {
  // Never unloaded: it keeps per-thread state whose destructors live in it.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  bool complete = true;
  // The cast takes its type from the member passed in, so nothing checks that the name string
  // belongs to that member: the two must be kept in step by hand.
  const auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
    // Once one name is missing, complete stays false, though the remaining names are still looked
    // up.
    complete = complete && function != nullptr;
  };
  find(library.Server, "cupsServer");
  find(library.Port, "ippPort");
  find(library.Encryption, "cupsEncryption");
  find(library.Connect, "httpConnect2");
  find(library.Reconnect, "httpReconnect2");
  find(library.SetTimeout, "httpSetTimeout");
  find(library.FlushWrite, "httpFlushWrite");
  find(library.Close, "httpClose");
  find(library.GetStatus, "httpGetStatus");
  find(library.GetNamedDest, "cupsGetNamedDest");
  find(library.FreeDests, "cupsFreeDests");
  find(library.CreateJob, "cupsCreateJob");
  find(library.StartDocument, "cupsStartDocument");
  find(library.WriteRequestData, "cupsWriteRequestData");
  find(library.FinishDocument, "cupsFinishDocument");
  return complete;
}
