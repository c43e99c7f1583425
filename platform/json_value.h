// JSON values read and written: a strict reader (RFC 8259: no trailing commas, no
// comments, escapes checked, UTF-8 passed through, \u escapes and surrogate pairs
// as UTF-8) and a writer. Strings hold UTF-8. The language server reads its
// messages with it; the tests read the exports back.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Text that is not one JSON value; what() names the fault and its byte offset.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  Json() = default;
  Json(bool b) : kind(Kind::Bool), boolean(b) {}
  Json(int n) : kind(Kind::Number), number(n) {}
  Json(long long n) : kind(Kind::Number), number(static_cast<double>(n)) {}
  Json(double n) : kind(Kind::Number), number(n) {}
  Json(const char* s) : kind(Kind::String), text(s) {}
  Json(std::string s) : kind(Kind::String), text(std::move(s)) {}
  static Json Object() {
    Json v;
    v.kind = Kind::Object;
    return v;
  }
  static Json Array() {
    Json v;
    v.kind = Kind::Array;
    return v;
  }

  const Json& operator[](const std::string& key) const;  // throws JsonError when missing
  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // The member, or a null value when there is none (or this is no object).
  const Json& Get(const std::string& key) const;
  bool IsNull() const { return kind == Kind::Null; }
  bool IsString() const { return kind == Kind::String; }
  bool IsNumber() const { return kind == Kind::Number; }
  bool IsObject() const { return kind == Kind::Object; }
  bool IsArray() const { return kind == Kind::Array; }
  // The number as a whole number, fallback when this is no number.
  long long Int(long long fallback = 0) const {
    return kind == Kind::Number ? static_cast<long long>(number) : fallback;
  }
  Json& Set(const std::string& key, Json value);  // makes this an object
  Json& Push(Json value);                         // makes this an array
};

// Throws JsonError. Values nest at most kMaxJsonDepth deep.
inline constexpr int kMaxJsonDepth = 200;
Json ParseJson(std::string_view text);
// The value as compact JSON text; integral numbers without a fraction.
std::string WriteJson(const Json& value);
void AppendJson(std::string& out, const Json& value);

}  // namespace lumetra
