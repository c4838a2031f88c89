// Texts with a declared maximum length: longer values are cut on assignment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Keeps a string of at most MaxLength bytes. The constructors and assignments that take a value
// all end in the string_view assignment, the one place that cuts, so a Text<3> given "abcde" holds
// "abc".
template <std::size_t MaxLength>
class Text {
 public:
  Text() = default;
  Text(std::string_view value) { *this = value; }             // NOLINT: implicit by design
  Text(const char* value) : Text(std::string_view(value)) {}  // NOLINT

  Text& operator=(std::string_view value) {
    Value.assign(value.substr(0, MaxLength));
    return *this;
  }
  Text& operator=(const char* value) { return *this = std::string_view(value); }
  Text& operator=(const std::string& value) { return *this = std::string_view(value); }

  const std::string& str() const { return Value; }
  operator std::string_view() const { return Value; }  // NOLINT
  std::size_t size() const { return Value.size(); }
  bool empty() const { return Value.empty(); }
  static constexpr std::size_t Capacity = MaxLength;

  // Compares the value as cut: a Text<3> set from "abcde" equals "abc" but not "abcde".
  friend bool operator==(const Text& a, std::string_view b) { return a.Value == b; }

 private:
  std::string Value;
};
