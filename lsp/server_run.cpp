// The project's last run in the code: a lens over each procedure header with its
// calls and times, and the hover on a header with its callers.
#include "lsp/server.h"
#include "lsp/source_words.h"
#include "platform/cp1252.h"
#include "platform/vb_value.h"

namespace lumetra::lsp {

namespace {

constexpr const char* kDot = " \xB7 ";  // a middle dot between the figures, in Windows-1252

// Any count but 1 takes the plural, 0 included.
std::string CallsText(long long calls) {
  return IntText(calls) + (calls == 1 ? " call" : " calls");
}

// One call of 20 ms in all, 5 of them its own, reads "1 call · 20 ms · self 5 ms". The text is
// Windows-1252 because of the dot, so callers must convert it before it goes into a response.
std::string FiguresText(const RunFigures& f) {
  return CallsText(f.calls) + kDot + IntText(f.totalMs) + " ms" + kDot + "self " +
         IntText(f.selfMs) + " ms";
}

}  // namespace

Json Server::CodeLenses(const Document& doc) {
  Json lenses = Json::Array();
  if (!doc.project || doc.file < 0 || !doc.project->HasTrace()) return lenses;
  const uint32_t file = static_cast<uint32_t>(doc.file);
  for (const SourceProcedure& p : doc.procedures) {
    std::string title;
    // Figures come first, so a procedure with recorded calls shows them whatever the exclusions
    // say. Only one without figures is explained, either as excluded or as not reached.
    if (const RunFigures* f = doc.project->Figures(file, p.labelName))
      title = FiguresText(*f);
    else if (doc.project->IsExcluded(file, p))
      title = "excluded from tracing";
    else
      title = "not reached in the last run";
    Json lens;
    lens.Set("range", Range(doc.utf8[p.headerLine], p.headerLine, p.nameColumn,
                            p.nameColumn + p.name.size()));
    // Set gives back the stored object, so the fields set next land inside the lens.
    Json& command = lens.Set("command", Json::Object());
    command.Set("title", Cp1252ToUtf8(title));
    command.Set("command", "");
    lenses.Push(std::move(lens));
  }
  return lenses;
}

Json Server::Hover(const Document& doc, const Params& position) {
  const int line = static_cast<int>(position["line"].Int());
  if (!doc.project || doc.file < 0 || line < 0 || static_cast<size_t>(line) >= doc.utf8.size())
    return Json();
  const uint32_t file = static_cast<uint32_t>(doc.file);
  const std::string& fileName = doc.project->files()[file].name;
  std::string text;
  Json range;
  // On a procedure's header line the run's figures win wherever the cursor stands, and the column
  // is not looked at. The range still covers just the procedure's name.
  for (const SourceProcedure& p : doc.procedures) {
    if (p.headerLine != line) continue;
    text = "**" + p.labelName + "** (" + fileName + ")\n\n";
    if (!doc.project->HasTrace()) {
      text += "No trace of a run.";
    } else if (const RunFigures* f = doc.project->Figures(file, p.labelName)) {
      text += FiguresText(*f) + " in the last run";
      // The heading is written only when there are callers to list under it.
      if (!f->callers.empty()) {
        text += "\n\nCalled from:";
        for (const auto& [caller, calls] : f->callers)
          text += "\n- " + caller + ": " + CallsText(calls);
      }
    } else if (doc.project->IsExcluded(file, p)) {
      text += "Excluded from tracing.";
    } else {
      text += "Not reached in the last run.";
    }
    range = Range(doc.utf8[line], line, p.nameColumn, p.nameColumn + p.name.size());
    break;
  }
  // Text is still empty only when no procedure header is on this line, so the name under the
  // cursor is tried next.
  if (text.empty()) {
    // A name of the cross reference: what it is and how often it is referred to.
    const size_t column =
        CharIndex(doc.utf8[line], static_cast<int>(position["character"].Int()), encoding_);
    const XrefItem* item = ItemAt(doc, line, column);
    if (!item) return Json();
    const char* kind = item->kind == XrefItem::Kind::Procedure  ? "procedure"
                       : item->kind == XrefItem::Kind::Constant ? "constant"
                                                                : "variable";
    const char* scope = item->scope == XrefItem::Scope::Global      ? "global"
                        : item->scope == XrefItem::Scope::Procedure ? "procedure level"
                                                                    : "module level";
    // The declaring file's index is checked before use; one outside the project's files leaves the
    // name blank.
    const std::string declaredIn = item->declared.file < doc.project->files().size()
                                       ? doc.project->files()[item->declared.file].name
                                       : "";
    text = "**" + item->name + "**: " + kind;
    if (item->kind != XrefItem::Kind::Procedure) text += std::string(", ") + scope;
    text += ", declared in " + declaredIn + " line " + IntText(item->declared.line + 1) + "; " +
            IntText(static_cast<long long>(item->references.size())) +
            (item->references.size() == 1 ? " reference" : " references");
    // ItemAt found an item, so there is a name at this column, and the same search gives its span
    // for the range.
    const Span span = NameAt(doc.bytes[line], column);
    range = Range(doc.utf8[line], line, span.first, span.second);
  }
  Json hover;
  Json& contents = hover.Set("contents", Json::Object());
  contents.Set("kind", "markdown");
  // The pieces are joined as Windows-1252 and converted once here; converting a part earlier would
  // encode its accented letters twice.
  contents.Set("value", Cp1252ToUtf8(text));
  hover.Set("range", std::move(range));
  return hover;
}

}  // namespace lumetra::lsp
