// formSearch driven offscreen: the procedure list filled at the first drop-down,
// the two options and their settings, and the search text it leaves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "reports_ui/form_search.h"
#include "tests/ui/fake_main_window_link.h"

namespace lumetra::test {

TEST(SearchWindow, ListFilledAtTheFirstDropDownAndAnEntryPicked) {
  ToolsProject project;
  Session& s = project.link.session_;
  // A text from an earlier search is planted here so that the check after the constructor proves
  // the form cleared it, and not merely that nothing had ever been set.
  s.SearchText = "LEFT OVER";
  formSearch form(project.link);
  EXPECT_EQ(form.windowTitle().toStdString(), "Lumetra 96  -  Procedure Search");
  EXPECT_TRUE(s.SearchText.empty());  // no search unless Begin Search is pressed
  EXPECT_EQ(form.Option(0)->text(), "&Match Case");
  EXPECT_EQ(form.Option(1)->text(), "Match &Whole Word Only");
  EXPECT_EQ(form.Button(0)->text(), "Begin &Search");
  EXPECT_FALSE(form.Button(0)->isEnabled());
  EXPECT_EQ(form.ProcedureList()->count(), 0);

  form.show();
  // The form reads the procedures when the drop-down opens, so the popup has to be shown before
  // the entries are counted. Afterwards the gauge is hidden but keeps its last value, which is how
  // the 100 percent can still be read.
  form.ProcedureList()->showPopup();
  form.ProcedureList()->hidePopup();
  EXPECT_FALSE(form.SearchStatus()->isVisible());
  EXPECT_EQ(form.SearchStatus()->FloodPercent(), 100);
  std::vector<std::string> entries;
  for (int i = 0; i < form.ProcedureList()->count(); ++i)
    entries.push_back(form.ProcedureList()->itemText(i).toStdString());
  // Entries are "file procedure", grouped by file. Neither the files nor their procedures are
  // sorted by name: MAIN.FRM stands before CUSTOMER.FRM, and PadRight before ItemCount.
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "MAIN.FRM cmdAdd_Click", "MAIN.FRM Form_Load", "MAIN.FRM OrderTotal",
                         "CUSTOMER.FRM Form_Unload", "CUSTOMER.FRM txtName_KeyPress",
                         "UTIL.BAS AddOrderLine", "UTIL.BAS PadRight", "UTIL.BAS ItemCount",
                         "UTIL.BAS ClearOrders", "UTIL.BAS FormatLine"}));
  // A second drop-down does not fill it again.
  form.ProcedureList()->showPopup();
  form.ProcedureList()->hidePopup();
  EXPECT_EQ(form.ProcedureList()->count(), 10);

  form.ProcedureList()->setCurrentIndex(1);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is raised
  // by hand.
  emit form.ProcedureList()->activated(1);
  EXPECT_TRUE(form.Button(0)->isEnabled());
  QTest::mouseClick(form.Button(0), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The entry "MAIN.FRM Form_Load" is turned round into procedure(file), the label form used in a
  // trace, and put in capitals because case is not being matched.
  EXPECT_EQ(s.SearchText, "FORM_LOAD(MAIN.FRM)");
}

TEST(SearchWindow, TypedTextOptionsAndTheirSettings) {
  ToolsProject project;
  Session& s = project.link.session_;
  // The settings have to be on disk before the form is made, because its constructor sets the two
  // boxes from them: -1 is on, 0 is off.
  WriteBytes(project.dir / "LUMTR96.INI",
             "[Procedure Search]\r\nMatch Case=-1\r\nMatch Whole Word=0\r\n");
  {
    formSearch form(project.link);
    EXPECT_TRUE(form.Option(0)->isChecked());
    EXPECT_FALSE(form.Option(1)->isChecked());
    form.show();
    QTest::keyClicks(form.ProcedureList()->lineEdit(), "Order");
    EXPECT_TRUE(form.Button(0)->isEnabled());
    // Setting an option keeps what was typed.
    form.Option(1)->setChecked(true);
    // The option reaches the session as soon as the box changes, without waiting for Begin Search.
    EXPECT_TRUE(s.MatchWholeWord);
    EXPECT_EQ(form.ProcedureList()->currentText().toStdString(), "Order");
    form.ProcedureList()->lineEdit()->clear();
    EXPECT_FALSE(form.Button(0)->isEnabled());
    QTest::keyClicks(form.ProcedureList()->lineEdit(), "Order");
    form.cmdSearch_Click(0);
    EXPECT_EQ(s.SearchText, "Order");  // match case on: as typed
  }
  // The file is read only after the block has destroyed the form, so the check holds whether the
  // form saves at the change or at its end.
  std::string ini = ReadBytes(project.dir / "LUMTR96.INI");
  EXPECT_NE(ini.find("Match Whole Word=-1"), std::string::npos) << ini;

  {
    formSearch form(project.link);
    form.Option(0)->setChecked(false);
    QTest::keyClicks(form.ProcedureList()->lineEdit(), "Order");
    form.cmdSearch_Click(0);
    EXPECT_EQ(s.SearchText, "ORDER");  // case ignored: in capitals
  }
  {
    formSearch form(project.link);
    QTest::keyClicks(form.ProcedureList()->lineEdit(), "Order");
    form.cmdSearch_Click(2);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The session held "ORDER" from the block before. The constructor emptied it, and cancelling
    // does not put the typed "Order" in its place.
    EXPECT_TRUE(s.SearchText.empty());
  }
  {
    // The close box (Esc here) leaves the empty text of the opening.
    formSearch form(project.link);
    form.show();
    QTest::keyClicks(form.ProcedureList()->lineEdit(), "Order");
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(s.SearchText.empty());
  }
  ini = ReadBytes(project.dir / "LUMTR96.INI");
  // Match Case was switched off two forms ago; the forms opened since then have kept it off.
  EXPECT_NE(ini.find("Match Case=0"), std::string::npos) << ini;
}

}  // namespace lumetra::test
