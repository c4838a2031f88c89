// The wildcard matcher against a plain recursive one, on any pattern and host name: both must
// agree, and so must the comparison of names without regard to case. The reference derives code
// page 437's letter pairs from Unicode itself, so the matcher's own table is checked too.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "codepage/cp437.h"
#include "platform/name_pattern.h"

namespace {

// A capital's small letter: ASCII, Latin-1 capitals and Greek capitals lie 0x20 below theirs.
std::uint8_t ReferenceFold(std::uint8_t code) {
  if (code >= 'A' && code <= 'Z') return static_cast<std::uint8_t>(code + 32);
  const char32_t u = Cp437ToUnicode(code);
  if (code < 128) return code;
  const bool latin = u >= 0xC0 && u <= 0xDE && u != 0xD7;
  const bool greek = u >= 0x391 && u <= 0x3A9;
  if (!latin && !greek) return code;
  return UnicodeToCp437(u + 0x20).value_or(code);
}

std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(ReferenceFold(static_cast<std::uint8_t>(c)));
  return text;
}

// What the editors would have typed: a UTF-8 text beyond ASCII in its code page 437 form.
std::string Typed(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  return ascii || !DecodeUtf8(text) ? std::string(text) : HostNameToCp437(text);
}

class Reference {
 public:
  Reference(std::string pattern, std::string name) : Pattern(std::move(pattern)), Name(std::move(name)) {}
  bool Match(std::size_t p, std::size_t n) {
    const auto key = std::make_pair(p, n);
    if (const auto seen = Memo.find(key); seen != Memo.end()) return seen->second;
    bool result;
    if (p == Pattern.size()) {
      result = n == Name.size();
    } else if (Pattern[p] == '*') {
      result = Match(p + 1, n) || (n < Name.size() && Match(p, n + 1));
    } else {
      result = n < Name.size() && (Pattern[p] == '?' || Pattern[p] == Name[n]) && Match(p + 1, n + 1);
    }
    return Memo[key] = result;
  }

 private:
  std::string Pattern, Name;
  std::map<std::pair<std::size_t, std::size_t>, bool> Memo;
};

bool ReferenceMatches(std::string_view pattern, std::string_view hostName) {
  if (pattern.empty() || hostName.empty()) return false;
  if (hostName[0] == '.' && pattern[0] != '.') return false;
  const std::string p = Folded(Typed(pattern));
  const std::string n = Folded(HostNameToCp437(hostName));
  if (Reference(p, n).Match(0, 0)) return true;
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" && Reference(p.substr(0, p.size() - 2), n).Match(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how long the pattern is; the rest is the host name.
  const std::size_t patternLength = std::min<std::size_t>(data[0] % 33, size - 1);
  const std::string_view pattern(reinterpret_cast<const char*>(data + 1), patternLength);
  const std::string_view name(reinterpret_cast<const char*>(data + 1 + patternLength),
                              std::min<std::size_t>(size - 1 - patternLength, 255));
  if (NameMatchesPattern(pattern, name) != ReferenceMatches(pattern, name)) std::abort();
  const bool same = Folded(Typed(pattern)) == Folded(HostNameToCp437(name));
  if (SameNameIgnoringCase(pattern, name) != same) std::abort();
  return 0;
}
