// Standard output of lumetra-cli. Text for people goes through Out/Outf (or the
// ostream of OutStream) and leaves in the encoding --encoding chose: UTF-8 with LF
// line ends unless Windows-1252 with CR LF was asked for. A patch, whose bytes must
// be those of the sources, goes through OutRaw. Standard error stays UTF-8 with LF:
// it is read on the terminal.
#pragma once

#include <cstdio>
#include <ostream>
#include <string_view>

#include "platform/output_encoding.h"

namespace lumetra::cli {

// The encoding of standard output and of the report files a command writes.
OutputEncoding OutEncoding();
void SetOutEncoding(OutputEncoding encoding);

void Out(std::string_view text);
[[gnu::format(printf, 1, 2)]] void Outf(const char* format, ...);
// To standard output as Outf does, or to stderr (UTF-8) for any other stream.
[[gnu::format(printf, 2, 3)]] void OutfTo(std::FILE* to, const char* format, ...);
void OutRaw(std::string_view bytes);
// Text to stderr, UTF-8 with LF.
void Err(std::string_view text);
// An ostream over standard output in the chosen encoding (for writers of ostreams).
std::ostream& OutStream();
// Everything written out; false when a write to standard output failed.
bool FinishOut();

// The progress of a long command as one updating line on stderr: "lumetra-cli:
// COMMAND: 42%". Shown only when stderr is a terminal, without --quiet, and once
// the command has run about a second (LUMETRA_PROGRESS_AFTER_MS sets the wait);
// any other output first clears it, and FinishOut ends it.
void ShowProgress(const char* command, int percent);
void SetQuiet(bool quiet);

}  // namespace lumetra::cli
