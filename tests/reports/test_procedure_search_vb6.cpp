// The procedure search list of a VB6 project: every kind of source, property
// procedures by the names their trace labels carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/session.h"
#include "reports/procedure_search.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

TEST(ProcedureSearchVB6, ListsEveryKindOfSourceByItsLabels) {
  test::TempDir dir;
  Session session;
  session.SetProject(test::CopyFixture("vb6", dir.path()) / "Shop.vbp");
  test::RecordingHost host;
  const std::vector<std::string> entries = LoadSearchProcedures(session, host);
  EXPECT_EQ(entries.size(), 26u);
  for (const char* wanted :
       {"clsItem.cls Name[Get]", "clsItem.cls Name[Let]", "clsItem.cls Describe",
        "ctlGrid.ctl picCells_MouseDown", "modLf.Bas Twice", "frmMain.frm Form_Load"})
    EXPECT_NE(std::find(entries.begin(), entries.end(), wanted), entries.end()) << wanted;
  // The entry finds the rows of that property procedure's trace label.
  EXPECT_EQ(SearchTextFor("clsItem.cls Name[Let]", true, true), "Name[Let](clsItem.cls)");
  EXPECT_EQ(SearchTextFor("modLf.Bas Twice", false, true), "TWICE(MODLF.BAS)");
  // In a VB3 or VB4 project such a text is searched as typed.
  EXPECT_EQ(SearchTextFor("clsItem.cls Name", true), "clsItem.cls Name");
}

}  // namespace
}  // namespace lumetra
