// A unified diff of one source file that the formatter would change, as `git apply`
// and `patch -p1` take it in the project directory: the lines carry their own line
// ends (CR LF in a Visual Basic source) and their Windows-1252 bytes unchanged, so
// the diff is bytes, not text for the terminal.
#pragma once

#include <string>
#include <vector>

namespace lumetra::cli {

// The diff of before and after (the same number of lines; lineEnds as the file
// has them), with three lines of context, for the file at relativePath ("/"
// separators) below the directory the patch is applied in.
std::string SourceDiff(const std::string& relativePath, const std::vector<std::string>& before,
                       const std::vector<std::string>& after,
                       const std::vector<std::string>& lineEnds);

}  // namespace lumetra::cli
