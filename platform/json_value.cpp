/*
 * Turns JSON text into a tree of Json values and back. Reading is recursive descent over one view
 * with a shared position: Document reads one value, Value guards the depth, and Inner picks the
 * form by the first character and calls Value again for elements and members. Each step leaves the
 * position just past what it read, and a syntax fault leaves as a JsonError with the offset
 * reached. Writing walks the tree the same way and appends to one string.
 */
#include "platform/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/json_text.h"

namespace lumetra {

namespace {

class Reader {
 public:
  // Keeps only a view: the text must outlive the reader.
  explicit Reader(std::string_view text) : s_(text) {}

  Json Document() {
    Json value = Value();
    // Blanks may follow the value, nothing else may: "1 2" fails at offset 2.
    Blanks();
    if (pos_ != s_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw JsonError("JSON: " + why + " at offset " + std::to_string(pos_));
  }
  void Blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
      ++pos_;
  }
  // Skips blanks but does not consume the character it returns. Afterwards pos_ is inside the
  // text, which Inner and Number rely on when they index or step without a check.
  char Peek() {
    Blanks();
    if (pos_ >= s_.size()) Fail("unexpected end");
    return s_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  void Word(std::string_view w) {
    // substr stops at the end of the text, so a cut "tru" compares unequal instead of reading past
    // it. For "truex" the word passes and the caller fails at the x.
    if (s_.substr(pos_, w.size()) != w) Fail("bad word");
    pos_ += w.size();
  }

  Json Value() {
    // Bounds the recursion, and so the stack. The outermost value counts as 1 and scalars count
    // too: 200 nested empty arrays pass, a number inside the 200th fails.
    if (++depth_ > kMaxJsonDepth) Fail("values nested too deep");
    Json v = Inner();
    --depth_;
    return v;
  }

  Json Inner() {
    Json v;
    const char c = Peek();
    if (c == '{') {
      v.kind = Json::Kind::Object;
      ++pos_;
      if (Peek() == '}') {
        ++pos_;
        return v;
      }
      // The empty object is handled above, so a name is required on each round; that is what
      // rejects a comma before the closing brace.
      for (;;) {
        if (Peek() != '"') Fail("expected a member name");
        std::string key = String();
        Expect(':');
        // A repeated name overwrites the earlier value, so the last one wins. The map sorts by
        // name: the order in the text is not kept.
        v.members[key] = Value();
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::Kind::Array;
      ++pos_;
      if (Peek() == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.items.push_back(Value());
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::Kind::String;
      v.text = String();
      return v;
    }
    if (c == 't' || c == 'f') {
      v.kind = Json::Kind::Bool;
      v.boolean = c == 't';
      Word(c == 't' ? "true" : "false");
      return v;
    }
    if (c == 'n') {
      Word("null");
      return v;
    }
    // Any other character lands here too; Number then fails with "expected digits".
    return Number();
  }

  Json Number() {
    const size_t start = pos_;
    if (s_[pos_] == '-') ++pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      if (pos_ == from) Fail("expected digits");
    };
    // A leading zero stands alone: "01" is read as 0, and the 1 left over makes the caller fail.
    if (pos_ < s_.size() && s_[pos_] == '0')
      ++pos_;
    else
      digits();
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      digits();
    }
    Json v;
    v.kind = Json::Kind::Number;
    // strtod needs a terminated string, hence the copy. A number too large, such as 1e999, becomes
    // infinity, which AppendJson writes as null.
    v.number = std::strtod(std::string(s_.substr(start, pos_ - start)).c_str(), nullptr);
    return v;
  }

  std::string String() {
    ++pos_;  // the quote
    std::string out;
    while (pos_ < s_.size()) {
      // Unsigned, because with a signed char the bytes of UTF-8 text would be negative and fail
      // the control character test.
      const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      // A backslash as the last byte is reported as an unterminated string.
      if (pos_ >= s_.size()) break;
      const char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          unsigned code = Hex4();
          // A surrogate pair is one character; a lone surrogate is none.
          if (code >= 0xD800 && code <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("bad surrogate pair");
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
          }
          if (code < 0x80) {
            out.push_back(static_cast<char>(code));
          } else if (code < 0x800) {
            // The lead byte holds the top bits, each later byte six more: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          }
          break;
        }
        default:
          Fail("bad escape");
      }
    }
    Fail("unterminated string");
  }

  unsigned Hex4() {
    if (pos_ + 4 > s_.size()) Fail("short \\u escape");
    const std::string hex(s_.substr(pos_, 4));
    // strtoul alone would also take blanks or a sign, so the four digits are checked first.
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail("bad \\u escape");
    pos_ += 4;
    return static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
  }

  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
  auto it = members.find(key);
  if (it == members.end()) throw JsonError("JSON: no member " + key);
  return it->second;
}

const Json& Json::Get(const std::string& key) const {
  // One shared null, so that a reference can be returned for a missing member; it lives as long as
  // the program.
  static const Json kNull;
  auto it = members.find(key);
  return it == members.end() ? kNull : it->second;
}

Json& Json::Set(const std::string& key, Json value) {
  // Only the kind changes: items or text set earlier stay in the value but are no longer written.
  kind = Kind::Object;
  Json& slot = members[key];
  slot = std::move(value);
  return slot;
}

Json& Json::Push(Json value) {
  kind = Kind::Array;
  items.push_back(std::move(value));
  // The reference holds only until the next Push, which may move the items; one returned by Set
  // survives later calls of Set.
  return items.back();
}

Json ParseJson(std::string_view text) { return Reader(text).Document(); }

void AppendJson(std::string& out, const Json& value) {
  switch (value.kind) {
    case Json::Kind::Null:
      out += "null";
      return;
    case Json::Kind::Bool:
      out += value.boolean ? "true" : "false";
      return;
    case Json::Kind::Number: {
      char text[32];
      // JSON has no infinity or NaN, so these become null. Whole numbers below 9.0e15, where a
      // double is still exact, print as integers: 3.0 gives 3. The rest get 17 digits, enough to
      // read the same double back: 0.1 gives 0.10000000000000001.
      const double n = value.number;
      if (!std::isfinite(n))
        out += "null";
      else if (n == std::floor(n) && std::fabs(n) < 9.0e15)
        out.append(text, std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n)));
      else
        out.append(text, std::snprintf(text, sizeof text, "%.17g", n));
      return;
    }
    case Json::Kind::String:
      AppendJsonString(out, value.text, JsonBytes::FileName);
      return;
    case Json::Kind::Array: {
      out += '[';
      for (size_t i = 0; i < value.items.size(); ++i) {
        if (i) out += ',';
        AppendJson(out, value.items[i]);
      }
      out += ']';
      return;
    }
    case Json::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.members) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key, JsonBytes::FileName);
        out += ':';
        AppendJson(out, member);
      }
      out += '}';
      return;
    }
  }
}

std::string WriteJson(const Json& value) {
  std::string out;
  AppendJson(out, value);
  return out;
}

}  // namespace lumetra
