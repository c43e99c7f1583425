// A strict JSON reader for the export tests (RFC 8259: no trailing commas, no
// comments, escapes checked, UTF-8 passed through). Throws std::runtime_error with
// the offset of the first fault.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::test {

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json& operator[](const std::string& key) const;  // throws when missing
  bool Has(const std::string& key) const { return members.count(key) != 0; }
};

Json ParseJson(std::string_view text);

}  // namespace lumetra::test
