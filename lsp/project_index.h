// What the language server knows of one project: its source files and their
// procedures, the cross reference's items with the places that refer to them, and
// the figures of the project's last traced run. Built once on load; the trace part
// again when LUMTR96.DAT changes, the rest when a source is saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/procedure_list.h"
#include "model/session.h"
#include "sourcetools/reformat.h"

namespace lumetra::lsp {

struct IndexedFile {
  std::string name;  // as the project file lists it
  std::filesystem::path path;
  bool notText = false;  // a form not saved as text
  std::vector<SourceProcedure> procedures;
};

// A place of a project: a file (index into the project's files) and a 0-based line.
struct XrefPlace {
  uint32_t file = 0;
  int32_t line = 0;
};

struct XrefItem {
  enum class Kind { Constant, Variable, Procedure } kind = Kind::Variable;
  enum class Scope { Global, Module, Procedure } scope = Scope::Global;
  std::string name;       // as declared ("Counter", "Name[Let]")
  std::string key;        // the bare name lower-cased ("counter", "name")
  std::string procedure;  // the declaring procedure of a procedure-level item
  XrefPlace declared;
  std::vector<XrefPlace> references;  // in the order the cross reference found them
  bool unreferenced = false;          // as the cross reference lists unreferenced items
};

struct RunFigures {
  long long calls = 0, totalMs = 0, selfMs = 0;
  std::vector<std::pair<std::string, long long>> callers;  // label, calls from it; most first
};

class ProjectIndex {
 public:
  ProjectIndex() = default;
  ~ProjectIndex();
  ProjectIndex(const ProjectIndex&) = delete;
  ProjectIndex& operator=(const ProjectIndex&) = delete;
  // false with the text for the user when the project or a source cannot be read.
  bool Load(const std::filesystem::path& projectFile, unsigned threads, std::string& error);
  // The trace's figures again (none when there is no trace or it cannot be read).
  // Returns whether the trace file changed since it was last read.
  bool TraceChanged() const;
  void LoadTrace();

  const std::filesystem::path& ProjectFile() const { return session_.ProjectFile; }
  const Session& session() const { return session_; }
  const std::vector<IndexedFile>& files() const { return files_; }
  const std::vector<XrefItem>& items() const { return items_; }
  ProcedureSyntax syntax() const { return syntax_; }
  const ReformatKeywords& keywords() const { return keywords_; }
  // The file of the project at path (any case of its name), -1 when none.
  int FindFile(const std::filesystem::path& path) const;
  // Items whose bare name is key (lower case).
  const std::vector<uint32_t>* ItemsNamed(std::string_view key) const;
  const std::vector<uint32_t>& ItemsDeclaredIn(uint32_t file) const { return byFile_[file]; }

  bool HasTrace() const;
  // The run's figures of a procedure of file (nullptr when the run never entered it).
  const RunFigures* Figures(uint32_t file, std::string_view labelName) const;
  // Left out of tracing by the project's exception list.
  bool IsExcluded(uint32_t file, const SourceProcedure& procedure) const;

 private:
  void BuildXrefItems(unsigned threads);
  void ReadTrace();  // on the trace thread, or after it ended
  void WaitForTrace() const;
  mutable std::thread traceThread_;
  Session session_;
  ProjectKind kind_;
  ProcedureSyntax syntax_;
  ReformatKeywords keywords_;
  std::vector<IndexedFile> files_;
  std::unordered_map<std::string, uint32_t> fileByName_;  // upper-cased name -> file
  std::unordered_map<std::string, uint32_t> fileByPath_;  // as listed and real path -> file
  std::vector<XrefItem> items_;
  std::unordered_map<std::string, std::vector<uint32_t>> byKey_;
  std::vector<std::vector<uint32_t>> byFile_;
  bool hasTrace_ = false;
  std::unordered_map<std::string, RunFigures> figures_;  // "FILE LABEL", upper-cased
  struct Stamp {
    bool exists = false;
    long long size = 0, modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::filesystem::path& file);
  Stamp traceStamp_;
};

// The key of an item's bare name: the leading name of text, lower-cased
// ("Name[Let]" and "a()" give "name" and "a").
std::string ItemKey(std::string_view text);

}  // namespace lumetra::lsp
