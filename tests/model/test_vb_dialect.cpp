// Which Visual Basic a project is for, the VB5/6 source entries and procedure
// headers, and the load scan of a VB6 project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/vb_dialect.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Checks how a project's Visual Basic version and bitness are worked out and what follows from
// them. DetectProjectKind goes by the project's lines, the forms and classes they name and an
// optional LUMTR96.INI; the resulting ProjectKind selects the rules for source entries and,
// through SyntaxFor, those for procedure headers. ReadSourceEntries and ScanProject are not handed
// a kind and have to find it themselves. Tables of single lines and small projects written to
// temporary directories cover the rules, and a copied VB6 fixture is scanned at the end.
TEST(VBDialect, DetectionFromTheProjectAndItsSources) {
  // The values are the version, whether the project is 32-bit, and whether LUMTR96.INI overrode
  // the detection. This test never writes that file, so the last one stays false.
  const ProjectKind vb3{VBVersion::VB3, false, false};
  const ProjectKind vb4{VBVersion::VB4, false, false};
  const ProjectKind vb56{VBVersion::VB56, true, false};
  const ProjectKind vb4x32{VBVersion::VB4, true, false};
  // A .MAK name does not settle the version: with Form= and Module= entries, or a form saying
  // VERSION 4.00, the project is VB4. A .VBP with modules alone, or with its form missing, falls
  // back to VB4. Its bits then come from names: OLEPRO32.DLL, a SYSTEM32 path, ExeName32 or Path32
  // give 32-bit, while COMDLG16.OCX leaves it at 16.
  const struct Case {
    const char* name;
    const char* projectFile;
    std::string project;
    std::string form;  // FORM1.FRM's text, when there is one
    ProjectKind expected;
  } cases[] = {
      {"a .MAK is VB3 whatever it lists", "P.MAK", test::Lines({"Type=Exe", "FORM1.FRM"}),
       "VERSION 5.00\r\n", vb3},
      {"VB5-only key", "P.VBP", test::Lines({"Type=Exe", "Module=M; M.BAS"}), "", vb56},
      {"VB5-only key, any case", "p.vbp", test::Lines({"Module=M; M.BAS", "compatiblemode=\"0\""}),
       "", vb56},
      {"VB4 form", "P.VBP", test::Lines({"Form=FORM1.FRM"}), "VERSION 4.00\r\nBegin Form F\r\n",
       vb4},
      {"VB5 form", "P.VBP", test::Lines({"Form=FORM1.FRM"}), "VERSION 5.00\r\n", vb56},
      {"VB6 class", "P.VBP", test::Lines({"Class=C; FORM1.FRM"}), "VERSION 1.0 CLASS\r\n", vb56},
      {"VB4 form after a class", "P.VBP", test::Lines({"Class=C; CLASS1.CLS", "Form=FORM1.FRM"}),
       "VERSION 4.00\r\n", vb4},
      {"modules only", "P.VBP", test::Lines({"Module=M; M.BAS", "Name=\"P\""}), "", vb4},
      {"form missing", "P.VBP", test::Lines({"Form=NONE.FRM"}), "", vb4},
      {".MAK in VB4's form", "P.MAK", test::Lines({"Form=FORM1.FRM", "Module=M; M.BAS"}), "", vb4},
      {".MAK of a VB4 form", "P.MAK", test::Lines({"FORM1.FRM"}), "VERSION 4.00\r\n", vb4},
      {".MAK of a VB3 form", "P.MAK", test::Lines({"FORM1.FRM"}), "VERSION 2.00\r\n", vb3},
      {"32-bit control", "P.VBP",
       test::Lines({"Form=FORM1.FRM",
                    "Object={F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.0#0; "
                    "comdlg32.ocx"}),
       "VERSION 4.00\r\n", vb4x32},
      {"32-bit library", "P.VBP",
       test::Lines({"Module=M; M.BAS",
                    "Reference=*\\G{00020430-0000-0000-C000-000000000046}#1.0#0#C:\\WIN\\"
                    "SYSTEM\\OLEPRO32.DLL#Standard OLE Types"}),
       "", vb4x32},
      {"library under SYSTEM32", "P.VBP",
       test::Lines(
           {"Module=M; M.BAS", "Reference=*\\G{0}#2.0#0#C:\\WINDOWS\\SYSTEM32\\STDOLE2.TLB#OLE"}),
       "", vb4x32},
      {"ExeName32", "P.VBP", test::Lines({"Module=M; M.BAS", "ExeName32=\"P.EXE\""}), "", vb4x32},
      {"Path32", "P.MAK", test::Lines({"Module=M; M.BAS", "Path32=\"C:\\VB\""}), "", vb4x32},
      {"16-bit control", "P.VBP",
       test::Lines({"Module=M; M.BAS",
                    "Object={F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.0#0; "
                    "COMDLG16.OCX"}),
       "", vb4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new directory, so a FORM1.FRM from an earlier row cannot decide a later
    // one.
    test::TempDir dir;
    test::WriteBytes(dir / c.projectFile, c.project);
    if (!c.form.empty()) test::WriteBytes(dir / "FORM1.FRM", c.form);
    // One row lists this class ahead of a VERSION 4.00 form and expects VB4, although a class
    // header alone gives VB5/6 in the row before it. The form's version outweighs the class.
    test::WriteBytes(dir / "CLASS1.CLS", "VERSION 1.0 CLASS\r\n");
    EXPECT_EQ(DetectProjectKind(dir / c.projectFile), c.expected);
  }
}

TEST(VBDialect, TheProjectsSettingOverridesTheDetection) {
  // F.FRM is never written, so detection has only the project's own lines: Form= gives 16-bit VB4
  // and Type= gives VB5/6. Bits=32 then changes just the bits, version=6 brings 32-bit with it,
  // and Version=4 takes the Type= project down to 16-bit VB4.
  const struct Case {
    const char* projectFile;
    std::string project;
    std::string ini;
    ProjectKind expected;
  } cases[] = {
      {"P.VBP",
       test::Lines({"Form=F.FRM"}),
       "[Visual Basic Project]\r\nBits=32\r\n",
       {VBVersion::VB4, true, true}},
      {"P.VBP",
       test::Lines({"Form=F.FRM"}),
       "[visual basic project]\r\nversion=6\r\n",
       {VBVersion::VB56, true, true}},
      {"P.VBP",
       test::Lines({"Type=Exe"}),
       "[Visual Basic Project]\r\nVersion=4\r\n",
       {VBVersion::VB4, false, true}},
      // The same as detected is no override; a VB3 project stays 16-bit; nonsense is ignored.
      {"P.VBP",
       test::Lines({"Type=Exe"}),
       "[Visual Basic Project]\r\nVersion=5\r\n",
       {VBVersion::VB56, true, false}},
      {"P.MAK",
       test::Lines({"F.FRM"}),
       "[Visual Basic Project]\r\nBits=32\r\n",
       {VBVersion::VB3, false, false}},
      {"P.MAK",
       test::Lines({"F.FRM"}),
       "[Visual Basic Project]\r\nVersion=7\r\nBits=8\r\n",
       {VBVersion::VB3, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    test::TempDir dir;
    test::WriteBytes(dir / c.projectFile, c.project);
    // The settings belong to one project and are found beside its file, so both go into the same
    // directory.
    test::WriteBytes(dir / "LUMTR96.INI", c.ini);
    EXPECT_EQ(DetectProjectKind(dir / c.projectFile), c.expected);
  }
  EXPECT_EQ(ProjectKindText({VBVersion::VB56, true, false}), "Visual Basic 5/6, 32-bit");
  EXPECT_EQ(ProjectKindText({VBVersion::VB4, true, true}),
            "Visual Basic 4, 32-bit (set in LUMTR96.INI)");
  // A default ProjectKind is 16-bit VB3; the source entry test below relies on this for its vb3
  // value.
  EXPECT_EQ(ProjectKindText({}), "Visual Basic 3, 16-bit");
}

TEST(VBDialect, TheScanSaysWhatTheDetectionWentBy) {
  const struct {
    const char* project;
    const char* expected;
  } cases[] = {
      {"vb4_any_case/CIRCLE.VBP", "Visual Basic 4, 32-bit: lists COMDLG32.OCX"},
      {"vb4_basic/INVENT.VBP", "Visual Basic 4, 16-bit: FORM1.FRM says VERSION 4.00"},
      {"vb6/Shop.vbp", "Visual Basic 5/6, 32-bit: has Type="},
      {"vb3_basic/ORDERS.MAK", "Visual Basic 3, 16-bit"},
  };
  // The text is made from the kind alone, so detection has to hand on what it went by along with
  // the version.
  for (const auto& c : cases)
    EXPECT_EQ(ProjectKindExplained(DetectProjectKind(test::FixturePath(c.project))), c.expected);
}

// VB4 and later write extensions in any case; VB3 writes capitals, and its lower-case
// entries are the ones a programmer left out.
TEST(VBDialect, SourceEntriesByTheRulesOfTheProjectsKind) {
  const ProjectKind vb3{}, vb4{VBVersion::VB4, false, false};
  // The key counts as a whole: IconForm= ends in Form= and names a .bas, yet is no source. The VB4
  // rules also take a bare name such as main.frm, but a class is a source under neither kind.
  const struct {
    const char* line;
    bool vb3, vb4;
  } cases[] = {
      {"Form=a_circl.Frm", false, true},
      {"Module=Util; UTIL.Bas", false, true},
      {"Module=Util; util.bas", false, true},
      {"main.frm", false, true},
      {"MAIN.FRM", true, true},
      {"Class=Thing; THING.CLS", false, false},
      {"IconForm=\"frm.bas\"", false, false},
      {"RelatedDoc=readme.bas", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsProjectSourceEntry(vb3, c.line), c.vb3) << c.line;
    EXPECT_EQ(IsProjectSourceEntry(vb4, c.line), c.vb4) << c.line;
  }
}

// The first line with the key Type decides, its value trimmed; a component is a
// DLL or a control, in any case.
TEST(VBDialect, TheProjectTypeLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string type;
    bool component;
  };
  // Type must be the key itself: Type.frm as a value, or #Type=x further along a Reference line,
  // gives an empty type. So does a project without lines, and an empty type is no component.
  const Case cases[] = {
      {{"Type=OleDll", "Form=A.frm"}, "OleDll", true},
      {{"Form=A.frm", " type = Control "}, "Control", true},
      {{"Type=Exe", "Type=OleDll"}, "Exe", false},
      {{"Type=OleExe"}, "OleExe", false},
      {{"Form=Type.frm", "Reference=*\\G{0}#2.0#0#Type=x"}, "", false},
      {{}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ProjectTypeOf(c.lines), c.type);
    EXPECT_EQ(IsComponentType(ProjectTypeOf(c.lines)), c.component);
  }
}

TEST(VBDialect, VB56SourceEntries) {
  // Key and extension have to agree, so Module= with a .cls is refused. A bare name, which the VB4
  // rules accept, is refused here for want of a key.
  const struct {
    const char* line;
    bool source;
  } cases[] = {
      {"Form=frmMain.frm", true},
      {"Form=..\\Shared\\frmAbout.FRM", true},
      {"Module=modMain; modMain.bas", true},
      {"Module=modLf; modLf.Bas", true},
      {"Class=clsItem; clsItem.cls", true},
      {"UserControl=ctlGrid.ctl", true},
      {"PropertyPage=ppgGeneral.pag", true},
      {"UserDocument=docMain.dob", true},
      {"usercontrol=CTLGRID.CTL", true},
      {"Form=frmMain.frx", false},  // the binary part of a form
      {"Module=modMain; modMain.cls", false},
      {"Designer=dsrReport.Dsr", false},
      {"ResFile32=\"Shop.res\"", false},
      {"RelatedDoc=readme.bas", false},
      {"Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE", false},
      {"frmMain.frm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsVB56SourceEntry(c.line), c.source) << c.line;
}

TEST(VBDialect, VB56ProcedureHeaders) {
  // nameStart counts from 1: in Sub Main() the keyword and the blank take columns 1 to 4, so the
  // name begins at 5. Modifiers may come in different orders but not twice, lower-case keywords
  // are refused, Property needs Get, Let or Set, and a name must follow.
  const struct {
    const char* line;
    int nameStart;  // 0: not a procedure
    ProcedureType type;
  } cases[] = {
      {"Sub Main()", 5, ProcedureType::Sub},
      {"Private Sub Form_Load()", 13, ProcedureType::Sub},
      {"Friend Function Describe() As String", 17, ProcedureType::Function},
      {"Public Static Function NextId() As Long", 24, ProcedureType::Function},
      {"Static Friend Sub Reset()", 19, ProcedureType::Sub},
      {"Private Static Friend Sub X()", 27, ProcedureType::Sub},
      {"Property Get Name() As String", 14, ProcedureType::Property},
      {"Public Property Let Name(ByVal V As String)", 21, ProcedureType::Property},
      {"Friend Property Set Owner(ByVal V As Object)", 21, ProcedureType::Property},
      {"Public Sub Describe(ByRef Rec As ItemRecord, _", 12, ProcedureType::Sub},
      {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", 0, {}},
      {"Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)", 0, {}},
      {"Public Event Changed(ByVal What As String)", 0, {}},
      {"Public Enum ItemKind", 0, {}},
      {"Private Type ItemRecord", 0, {}},
      {"Implements IComparable", 0, {}},
      {"Public Property Name() As String", 0, {}},
      {"Static Counter As Long", 0, {}},
      {"private sub Form_Load()", 0, {}},
      {"Public Public Sub X()", 0, {}},
      {"Subtotal = 1", 0, {}},
      {"Public Sub ", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting at -1 shows that the call itself stores the 0 expected for a line that is no
    // header.
    int16_t nameStart = -1;
    ProcedureType type = ProcedureType::Sub;
    EXPECT_EQ(IsVB56ProcedureStart(c.line, nameStart, &type), c.nameStart != 0);
    EXPECT_EQ(nameStart, c.nameStart);
    if (c.nameStart != 0) {
      EXPECT_EQ(type, c.type);
    }
  }
  // The VB3/VB4 rules stay as they were: no Friend, no Property.
  const ProcedureSyntax vb4 = SyntaxFor({VBVersion::VB4, true, false});
  int16_t nameStart = 0;
  EXPECT_FALSE(vb4.IsStart("Property Get Name()", nameStart));
  EXPECT_FALSE(vb4.IsStart("Friend Sub Reset()", nameStart));
  EXPECT_FALSE(vb4.BeginsEnd("End Property"));
  EXPECT_FALSE(vb4.IsAttributeLine("Attribute Name.VB_UserMemId = 0"));
  const ProcedureSyntax vb6 = SyntaxFor({VBVersion::VB56, true, false});
  EXPECT_TRUE(vb6.BeginsEnd("End Property"));
  EXPECT_TRUE(vb6.BeginsExit("Exit Property"));
  // End Property stands after Then here, where a look at the start of the line alone would miss
  // it.
  EXPECT_TRUE(vb6.ContainsEnd("If X Then End Property"));
  EXPECT_TRUE(vb6.IsAttributeLine("Attribute Name.VB_UserMemId = 0"));
}

TEST(VBDialect, SourceEntriesOfEachKindOfProject) {
  test::TempDir dir;
  const fs::path vb6 = test::CopyFixture("vb6", dir.path());
  std::vector<std::string> names;
  for (const SourceEntry& e : ReadSourceEntries(vb6 / "Shop.vbp")) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"frmMain.frm", "modUtil.bas", "clsItem.cls",
                                             "ctlGrid.ctl", "modLf.Bas"}));

  // In a VB3 project a lower-case entry is still no source; in a VB4 one it is, and
  // a class is not.
  test::WriteBytes(dir / "P.MAK", test::Lines({"MAIN.FRM", "util.bas", "CLASS1.CLS"}));
  // Only MAIN.FRM counts. This read has to come before MAIN.FRM is written below: once that form
  // says VERSION 4.00, the .MAK would be taken for VB4 and util.bas would count as well.
  ASSERT_EQ(ReadSourceEntries(dir / "P.MAK").size(), 1u);
  test::WriteBytes(dir / "Q.VBP",
                   test::Lines({"Form=MAIN.FRM", "Class=C; CLASS1.CLS", "Module=U; util.bas"}));
  test::WriteBytes(dir / "MAIN.FRM", "VERSION 4.00\r\n");
  const auto vb4 = ReadSourceEntries(dir / "Q.VBP");
  ASSERT_EQ(vb4.size(), 2u);
  EXPECT_EQ(vb4[0].name, "MAIN.FRM");
  EXPECT_EQ(vb4[1].name, "util.bas");
}

TEST(VBDialect, TheScanOfAVB6Project) {
  test::TempDir dir;
  const fs::path project = test::CopyFixture("vb6", dir.path()) / "Shop.vbp";
  Session session;
  session.SetProject(project);
  test::RecordingHost host;
  // The scan takes its project from the session, so SetProject comes first. It leaves the kind and
  // the counts there too, and the checks below mean nothing unless it succeeded.
  ASSERT_TRUE(ScanProject(session, host));
  EXPECT_EQ(session.projectKind, (ProjectKind{VBVersion::VB56, true, false}));
  // The streamed text is evaluated only when the check fails, so messages[0] is not touched on an
  // empty list.
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  const ScanResults& scan = session.scan;
  // Property procedures count; Declare, Event, Enum and Type do not.
  EXPECT_EQ(scan.ProcedureCount, 26);
  // picCells_MouseDown has four parameters over two lines.
  EXPECT_EQ(scan.MaxPassedVariables, 4);
  // Stops the test before the indexing below can run past the end. The lists run in parallel:
  // index 2 is the class in LeadingLines and ProcedureLines alike.
  ASSERT_EQ(scan.FileNames.size(), 5u);
  // The form's designer block and attributes lead up to Option Explicit.
  EXPECT_EQ(scan.FileNames[0], "frmMain.frm");
  EXPECT_EQ(scan.LeadingLines[0], 41);
  EXPECT_EQ(scan.LeadingLines[2], 13);  // the class header
  // Every procedure line is counted, End Property included.
  EXPECT_EQ(scan.ProcedureLines[2], 28);
}

}  // namespace
}  // namespace lumetra
