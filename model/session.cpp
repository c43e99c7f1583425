#include "model/session.h"

namespace lumetra {

void Session::SetProject(const std::filesystem::path& projectFile) {
  ProjectFile = projectFile;
  if (projectFile.empty()) {
    projectDirectory.clear();
    traceFile.clear();
    vb4TitlePrefix.clear();
    return;
  }
  projectDirectory = projectFile.parent_path();
  traceFile = projectDirectory / "LUMTR96.DAT";
  // The VB4 environment's title starts with the project name: "DEMO - Microsoft ...".
  vb4TitlePrefix = projectFile.stem().string() + " - ";
}

}  // namespace lumetra
