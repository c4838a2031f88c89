// The program-wide state record: every stage reads and writes these fields and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/io_state.h"
#include "platform/printer.h"
#include "state/entry_store.h"
#include "state/text.h"

struct SettingsRecord {
  Text<20> FileSpec;
  Text<20> SendListName;
  Text<20> ReportLocation;
  std::int16_t CharsPerSecond = 0;
};

// Sizes add up saturating at the largest 64-bit value: no total is ever negative or undefined.
constexpr std::int64_t AddSizes(std::int64_t sum, std::int64_t size) {
  return sum > INT64_MAX - size ? INT64_MAX : sum + size;
}

struct Program {
  explicit Program(ConsoleBackend& backend) : Screen(backend, Io) {
    // Standard output and the screen are one device: what a stage sends there is drawn on the
    // grid, or the next update would paint over it.
    if (backend.StandardOutputIsScreen()) {
      Io.StandardOutputToScreen = [this](std::string_view bytes) {
        for (char c : bytes) Screen.WriteChar(static_cast<unsigned char>(c));
      };
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  IoState Io;  // holds PendingIoError; declared before Screen, which refers to it
  Console Screen;
  PrinterChannel PrinterDevice;

  SettingsRecord Settings;
  bool ConfigMissing = false;
  Text<20> SearchSpec;
  // The directory the search reached, as the host spells it ("" or ending in "/").
  std::string SearchDirectory;

  // The Catalogue. Entries live in CatalogueStore (stable addresses) until the program ends; their
  // Next and Prev are positions in it.
  EntryStore CatalogueStore;
  FileEntry* FirstEntry = nullptr;
  FileEntry* CurrentEntry = nullptr;
  std::int32_t EntryCount = 0;

  std::int32_t TaggedCount = 0;
  std::int64_t TaggedBytes = 0;
};
