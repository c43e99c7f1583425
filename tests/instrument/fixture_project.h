// A fixture project copied into a temporary directory and scanned, with a program
// directory that holds the master trace modules: what every operation needs to run
// as the windows and the CLI run it.
#pragma once

#include <filesystem>
#include <string>

#include "instrument/trace_module.h"
#include "instrument/trace_module32.h"
#include "model/column_table.h"
#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

struct FixtureProject {
  TempDir dir;
  std::filesystem::path project;  // the copy's directory
  Session session;

  FixtureProject(const std::string& fixture, const std::string& projectName, bool scan = true) {
    namespace fs = std::filesystem;
    project = CopyFixture(fixture, dir.path());
    const fs::path program = dir / "program";
    fs::create_directory(program);
    for (const char* master : {kTraceModuleName, kTraceModule32Master})
      fs::copy_file(fs::path(LUMETRA_BIN_DIR) / master, program / master);
    session.programDirectory = program;
    session.configDirectory = program;
    session.SetProject(project / projectName);
    session.columns = DefaultColumnTable();
    session.headings = DefaultHeadingsCollection();
    session.projectKind.vb4Entries = ProjectIsVB4(session.ProjectFile);
    if (scan) {
      RecordingHost scanHost;
      ScanProject(session, scanHost);
    }
  }

  std::filesystem::path File(const std::string& name) const { return project / name; }
  std::string Read(const std::string& name) const { return ReadBytes(project / name); }
};

}  // namespace lumetra::test
