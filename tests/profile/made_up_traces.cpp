#include "tests/profile/made_up_traces.h"

namespace lumetra::test {

namespace {

// Main calls Fact, which calls itself twice more; each level does some work.
void Recursion(MadeUpTrace& t) {
  t.Enter("Main(MAIN.FRM)", 0)
      .Enter("Fact(MATH.BAS)", 10, {{"N=", "3"}})
      .Enter("Fact(MATH.BAS)", 20, {{"N=", "2"}})
      .Enter("Fact(MATH.BAS)", 30, {{"N=", "1"}})
      .Leave("Fact(MATH.BAS)", 35)
      .Leave("Fact(MATH.BAS)", 45)
      .Leave("Fact(MATH.BAS)", 60)
      .Leave("Main(MAIN.FRM)", 100);
}

// The program stops inside Save, called from cmdSave_Click: neither exits.
void LeftOpen(MadeUpTrace& t) {
  t.Enter("Form_Load(MAIN.FRM)", 0)
      .Leave("Form_Load(MAIN.FRM)", 40)
      .Enter("cmdSave_Click(MAIN.FRM)", 100)
      .Enter("Save(FILES.BAS)", 110, {{"Path=", "C:\\DATA\\A.DAT"}})
      .Enter("Log(FILES.BAS)", 120)
      .Leave("Log(FILES.BAS)", 125);
}

// Form_Load of two forms, one showing the other.
void SameNames(MadeUpTrace& t) {
  t.Enter("Form_Load(MAIN.FRM)", 0)
      .Enter("Form_Load(ABOUT.FRM)", 5)
      .Leave("Form_Load(ABOUT.FRM)", 25)
      .Leave("Form_Load(MAIN.FRM)", 30);
}

void Empty(MadeUpTrace&) {}

// An error leaves Parse without its exit; Load's exit closes it.
void ErrorInCallee(MadeUpTrace& t) {
  t.Enter("Load(DATA.BAS)", 0).Enter("Parse(DATA.BAS)", 10).Leave("Load(DATA.BAS)", 50);
}

// The program run twice without clearing the trace.
void TwoRuns(MadeUpTrace& t) {
  t.Enter("Form_Load(MAIN.FRM)", 0).Enter("Init(MAIN.FRM)", 0);  // the first run crashes here
  t.Restart();
  t.Enter("Form_Load(MAIN.FRM)", 1000).Leave("Form_Load(MAIN.FRM)", 1030);
}

}  // namespace

const std::vector<NamedTrace>& SharedTraces() {
  static const std::vector<NamedTrace> traces = {
      {"Recursion", Recursion}, {"LeftOpen", LeftOpen},           {"SameNames", SameNames},
      {"Empty", Empty},         {"ErrorInCallee", ErrorInCallee}, {"TwoRuns", TwoRuns}};
  return traces;
}

std::filesystem::path DemoTrace() {
  return std::filesystem::path(LUMETRA_SOURCE_DIR) / "examples/demo/LUMTR96.DAT";
}

}  // namespace lumetra::test
