// The keyword search the rewriters run on every line: keyed on the keyword's first
// non-blank character, it must find exactly what std::string_view::find finds.
#include <gtest/gtest.h>

#include "model/source_lines.h"

namespace lumetra {
namespace {

TEST(LineContains, AgreesWithPlainFind) {
  struct Case {
    const char* line;
    const char* what;
  } cases[] = {
      {"Call A: Sub B ()", " Sub "},  // keyed on the S, blank before it
      {"Sub B ()", " Sub "},          // no blank before: not there
      {" Sub ", " Sub "},             // the whole line
      {"x Sub", " Sub "},             // cut off at the end
      {"S Sub Sub ", " Sub "},        // first key character a false start
      {"SSSub ", " Sub "},            //
      {"  End Sub", "End Sub"},       // key character at offset 0
      {"End Su", "End Sub"},          // shorter than the keyword
      {"", "End Sub"},                //
      {"a   b", "   "},               // a keyword of blanks only
      {"ab", "   "},                  //
      {"x = y ' End Function", "End Function"},
      {"anything", ""},  // the empty keyword is everywhere
  };
  for (const Case& c : cases) {
    const bool expected = std::string_view(c.line).find(c.what) != std::string_view::npos;
    EXPECT_EQ(LineContains(c.line, c.what), expected)
        << '"' << c.line << "\" / \"" << c.what << '"';
  }
}

}  // namespace
}  // namespace lumetra
