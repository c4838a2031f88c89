// How the send list names a file.
#pragma once

#include <string>
#include <string_view>

// The directory part of SearchSpec (through its last "\", "/" or drive colon), or the directory
// as the host spells it when the search reached it by another spelling.
std::string SendListPrefix(std::string_view SearchSpec, std::string_view SearchDirectory);
