// What VB accepts of the lines Lumetra writes, checked over a project directory:
// no line longer than 1023 characters, no statement of more than 25 physical lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "instrument/trace_module.h"
#include "platform/vb_value.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

inline void ExpectLinesVBAccepts(const std::filesystem::path& dir) {
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    const std::string ext = UCase(file.path().extension().string());
    if (ext != ".BAS" && ext != ".FRM" && ext != ".CLS" && ext != ".CTL") continue;
    const std::string text = ReadBytes(file.path());
    int continued = 0;
    size_t number = 0;
    for (size_t at = 0; at < text.size(); ++number) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
      EXPECT_LE(line.size(), kLongestLine) << file.path().filename() << " line " << number + 1;
      const bool goesOn = line.size() >= 2 && line.substr(line.size() - 2) == " _";
      continued = goesOn ? continued + 1 : 0;
      EXPECT_LE(continued, kMostContinuations) << file.path().filename() << " line " << number + 1;
    }
  }
}

}  // namespace lumetra::test
