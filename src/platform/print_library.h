// The print library, loaded only when a report goes to the printer: most runs never print, and
// loading it with everything it needs was most of the program's start-up.
#pragma once

#include <cups/cups.h>

struct PrintLibrary {
  decltype(&::cupsServer) Server = nullptr;
  decltype(&::ippPort) Port = nullptr;
  decltype(&::cupsEncryption) Encryption = nullptr;
  decltype(&::httpConnect2) Connect = nullptr;
  decltype(&::httpReconnect2) Reconnect = nullptr;
  decltype(&::httpSetTimeout) SetTimeout = nullptr;
  decltype(&::httpFlushWrite) FlushWrite = nullptr;
  decltype(&::httpClose) Close = nullptr;
  decltype(&::httpGetStatus) GetStatus = nullptr;
  decltype(&::cupsGetNamedDest) GetNamedDest = nullptr;
  decltype(&::cupsFreeDests) FreeDests = nullptr;
  decltype(&::cupsCreateJob) CreateJob = nullptr;
  decltype(&::cupsStartDocument) StartDocument = nullptr;
  decltype(&::cupsWriteRequestData) WriteRequestData = nullptr;
  decltype(&::cupsFinishDocument) FinishDocument = nullptr;
};

// Loads the library the program was built against (or the one named) and finds each function in
// it; false when the library or any of them is missing.
bool LoadPrintLibrary(PrintLibrary& library);
bool LoadPrintLibrary(PrintLibrary& library, const char* soname);
