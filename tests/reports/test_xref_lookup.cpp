// The hash indexes, the fast sort and files parsed side by side give exactly the
// reports of the linear first-match search over tables sorted by the Shell sort.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "reports/xref_tables.h"
#include "reports/xref_work_file.h"
#include "tests/reports/xref_test_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;
using test::TempDir;

// A seeded project of clashing names: the same procedure names in several files,
// variables declared in different case (Total, TOTAL), procedure-level variables
// named like globals and procedures, arrays beside scalars.
void WriteClashingProject(const fs::path& dir, unsigned seed) {
  // Reseeding on each call makes the text depend on the seed alone, so calls with the same seed
  // for different directories write the same project.
  std::srand(seed);
  const char* names[] = {"Total", "TOTAL", "Count", "Pick", "Items", "items", "Run", "x"};
  auto name = [&] { return std::string(names[std::rand() % 8]); };
  std::string mak;
  for (int f = 0; f < 4; ++f) {
    // Even numbers give modules and odd ones forms: M0.BAS, F1.FRM, M2.BAS, F3.FRM.
    const std::string file = (f % 2 ? "F" : "M") + std::to_string(f) + (f % 2 ? ".FRM" : ".BAS");
    mak += file + "\r\n";
    std::string text = "Option Explicit\r\n";
    if (f == 0)
      text += "Global " + name() + "\r\nGlobal " + name() + "(5)\r\nGlobal Const " + name() +
              " = 1\r\n";
    text += "Dim " + name() + ", " + name() + "\r\n";
    for (int p = 0; p < 5; ++p) {
      // Five procedures share the suffixes 0, 1, 2, 0, 1, so a file may declare the same procedure
      // twice, or twice in different case.
      text += "Sub " + name() + std::to_string(p % 3) + " (" + name() + " As Integer)\r\n";
      text += "    Dim " + name() + "\r\n";
      // The last operand takes a suffix from 0 to 2 like the procedures, so a name such as Pick1
      // can hit a procedure of this or another file.
      for (int l = 0; l < 6; ++l)
        text += "    " + name() + " = " + name() + "(" + name() + ") + " + name() +
                std::to_string(l % 3) + "\r\n";
      text += "End Sub\r\n";
    }
    test::WriteBytes(dir / file, text);
  }
  test::WriteBytes(dir / "CLASH.MAK", mak);
}

TEST(XrefLookup, HashIndexesGiveTheLinearSearchesReports) {
  struct Project {
    std::string fixture, mak;
  };
  const Project projects[] = {{"xref/basic", "XREF.MAK"},         {"vb3_basic", "ORDERS.MAK"},
                              {"vb4_basic", "INVENT.VBP"},        {"vb6", "Shop.vbp"},
                              {"xref/vb6", "Stock.vbp"},          {"xref/members", "Members.vbp"},
                              {"xref/arrays", "Arrays.vbp"},      {"xref/activex_dll", "Api.vbp"},
                              {"xref/reserved_names", "Doc.vbp"}, {"", "CLASH.MAK"}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (const Project& p : projects) {
      // A fixture does not change with the seed, so it runs once; only the generated project,
      // marked by an empty fixture name, runs for all six seeds.
      if (!p.fixture.empty() && seed > 1) continue;
      // Each run leaves its work files beside its project under the same names, so the three runs
      // need directories of their own.
      TempDir linear, hashed, threaded;
      fs::path a = linear.path(), b = hashed.path(), c = threaded.path();
      if (p.fixture.empty()) {
        for (const fs::path& d : {a, b, c}) WriteClashingProject(d, seed);
      } else {
        a = test::CopyFixture(p.fixture, a);
        b = test::CopyFixture(p.fixture, b);
        c = test::CopyFixture(p.fixture, c);
      }
      test::RunXref(a / p.mak, /*linearLookup=*/true);
      test::RunXref(b / p.mak, /*linearLookup=*/false);
      test::RunXref(c / p.mak, /*linearLookup=*/false, /*threads=*/3);
      for (const char* work : {kProceduresWorkFile, kVariablesWorkFile}) {
        // Whole files are compared, so a difference in order or layout fails as well as a missing
        // reference.
        EXPECT_EQ(ReadBytes(a / work), ReadBytes(b / work))
            << p.mak << " seed " << seed << " " << work;
        EXPECT_EQ(ReadBytes(a / work), ReadBytes(c / work))
            << p.mak << " seed " << seed << " " << work;
      }
    }
  }
}

TEST(XrefLookup, FastSortKeepsTheShellSortsOrder) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::srand(seed);
    std::vector<XrefEntry> table;
    const int n = 1 + std::rand() % 60;
    const bool ties = seed % 2 == 0;
    for (int i = 0; i < n; ++i) {
      XrefEntry e;
      // With ties, v is 0 to 11 and yields just eight texts: 3 gives TOTAL1, while 4 and 5 both
      // give Total1. Without ties the numbers reach 99999 and seldom repeat.
      const int v = std::rand() % (ties ? 12 : 100000);
      e.text = "4F.BAS P " + std::string(v % 3 == 0 ? "TOTAL" : "Total") +
               std::to_string(ties ? v / 3 : v);
      e.declaredLine = i;  // tells equal texts apart
      table.push_back(e);
    }
    // Both sorts start from the same input order, which the outcome for equal texts may depend on.
    std::vector<XrefEntry> shell = table, fast = table;
    SortShortRecordArray(shell.size(), shell);
    SortXrefTable(fast);
    ASSERT_EQ(shell.size(), fast.size());
    for (size_t i = 0; i < shell.size(); ++i) {
      EXPECT_EQ(shell[i].text, fast[i].text) << "seed " << seed;
      // A Shell sort is not stable, so equal texts may leave their input order; the fast sort must
      // arrive at that same arrangement, not merely at a sorted one.
      EXPECT_EQ(shell[i].declaredLine, fast[i].declaredLine) << "seed " << seed;
    }
  }
}

TEST(XrefLookup, DifferentCaseIsOneKeyAndTheFirstSortedEntryIsFound) {
  TempDir temp;
  test::WriteBytes(temp / "CASE.BAS", test::Lines({"Global TOTAL", "Global Total", "Sub Run ()",
                                                   "    Total = 1", "End Sub"}));
  test::WriteBytes(temp / "CASE.MAK", test::Lines({"CASE.BAS"}));
  const XrefTables tables = test::RunXref(temp / "CASE.MAK");
  ASSERT_EQ(tables.GlobalDeclarations.size(), 2u);
  size_t referenced = 0;
  // The sum over both entries shows that the one use is booked once; with the check of entry 0 it
  // follows that the second entry gets nothing.
  for (const XrefEntry& e : tables.GlobalDeclarations) referenced += e.references.size();
  EXPECT_EQ(referenced, 1u);
  EXPECT_EQ(tables.GlobalDeclarations[0].references.size(), 1u);
}

}  // namespace
}  // namespace lumetra
