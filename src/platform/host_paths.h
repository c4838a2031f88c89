// Names typed in capitals meet a host whose file system tells letter case apart: directory parts
// and output names are resolved to what the host already holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A directory part ("/" and "\" both separate components) as the host spells it: "" for the
// current directory, otherwise ending in "/". Each component is taken as typed when it names a
// directory, otherwise the first entry of its parent that names one in another letter case.
// Nothing when a component names no directory; error is then the host's number.
std::optional<std::string> ResolveHostDirectory(std::string_view typed, int& error);

// An output file name resolved the same way: its directory part as above, then an existing entry
// of exactly that name, or else the first one that differs only in letter case (not a directory).
// Where nothing resolves, the name as given, so a new file gets the name the user gave it.
std::string ResolveOutputName(std::string_view name);
