// What the cross-reference tests share: running the scanner and the writer on a
// project with a fixed heading time and path, and reading work files back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "reports/xref_tables.h"

namespace lumetra::test {

// Scans projectFile and writes the work files beside it; the headings show
// "C:\XREF\XREF.MAK" and 9:05 AM, December 22, 2026. Fails the test on a cancel.
XrefTables RunXref(const std::filesystem::path& projectFile, bool linearLookup = false,
                   unsigned threads = 1);

// A work file's records, each the flag and the line ("0\=0", "1   Form_Load 3").
std::vector<std::string> WorkFileRecords(const std::filesystem::path& file);
// The records joined by "\n", a form feed shown as "<FF>".
std::string WorkFileText(const std::filesystem::path& file);

// The report as the disk destination writes it, width 80, lines joined by "\n".
std::string PrintedReport(const std::filesystem::path& workFile, bool unreferencedOnly);

// Compares text with tests/fixtures/xref/golden/<name>; LUMETRA_UPDATE_GOLDEN=1
// writes the golden file instead.
void ExpectGolden(const std::string& name, const std::string& text);

}  // namespace lumetra::test
