/*
 * Flattens the cross-reference tables into rows and formats a row as CSV or JSON. The walk goes
 * through the tables the filter selects in a fixed order and hands the callback a declared row for
 * each item it gives, followed by that item's references. Items are numbered across those tables,
 * and the cutting of ranges uses the same table list, so the runs between the cuts, taken in
 * order, give the same rows as one full walk. Rows only view the tables, which must stay unchanged
 * meanwhile.
 */
#include "reports/xref_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/json_text.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// The extension is compared in upper case; whatever does not end in ".FRM" counts as a module.
std::string_view ScopeOfFile(const std::string& file) {
  return EndsWith(UCase(file), ".FRM") ? "form" : "module";
}

// scopes runs parallel to tables.files, so e.file indexes both. Kind 5 is a procedure; the other
// kinds are declarations, with 1 and 2 global, 3 at file level and the rest inside a procedure.
XrefRow DeclaredRow(const XrefTables& tables, const std::vector<std::string_view>& scopes,
                    const XrefEntry& e) {
  XrefRow row;
  const std::string& file = tables.files[e.file];
  if (e.kind == 5) {
    row.name = e.procedure;
    row.kind = "procedure";
    row.scope = scopes[e.file];
  } else {
    const std::string_view declaration = e.Declaration(file);
    // "MAX = 10" gives the name "MAX" and makes the item a constant. Without " = " the whole text
    // is the name, and only kind 1 is still a constant.
    const size_t equals = declaration.find(" = ");
    row.name = TrimView(declaration.substr(0, equals));
    row.kind = e.kind == 1 || equals != std::string_view::npos ? "constant" : "variable";
    row.scope = e.kind <= 2 ? "global" : (e.kind == 3 ? scopes[e.file] : "procedure");
    if (e.kind == 4) row.procedure = e.procedure;
  }
  row.file = file;
  if (e.kind == 5) row.procedure = e.procedure;
  row.line = e.declaredLine;
  row.role = "declared";
  row.references = e.references.size();
  switch (e.use) {
    case XrefUse::Interface:
      row.use = "interface";
      break;
    case XrefUse::Implements:
      row.use = "implements";
      break;
    case XrefUse::Events:
      row.use = "events";
      break;
    default:
      break;
  }
  return row;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a "b" becomes "a ""b""".
void AppendCsvField(std::string& out, std::string_view text) {
  bool quote = false;
  for (char c : text) quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

namespace {
// The tables of the filter, in report order.
std::vector<const std::vector<XrefEntry>*> RowTables(const XrefTables& tables,
                                                     const XrefRowFilter& filter) {
  // The order of these pushes fixes both the report order and the item numbers, so ranges are only
  // meaningful with the same variables and procedures settings.
  std::vector<const std::vector<XrefEntry>*> list;
  if (filter.variables) {
    list.push_back(&tables.GlobalDeclarations);
    list.push_back(&tables.ModuleDeclarations);
    list.push_back(&tables.ProcedureDeclarations);
  }
  if (filter.procedures) list.push_back(&tables.ProcedureTable);
  return list;
}
}  // namespace

size_t ForEachXrefRowBetween(const XrefTables& tables, const XrefRowFilter& filter, size_t from,
                             size_t to, const std::function<void(const XrefRow&)>& fn) {
  size_t items = 0;
  std::vector<std::string_view> scopes;  // "form" or "module", file by file
  scopes.reserve(tables.files.size());
  for (const std::string& file : tables.files) scopes.push_back(ScopeOfFile(file));
  size_t at = 0;  // the first item of the table
  for (const std::vector<XrefEntry>* entries : RowTables(tables, filter)) {
    const size_t size = entries->size();
    // Clips the range to this table. With tables of 3 and 5 items, items 2 to 5 (from 2, to 6)
    // give index 2 of the first and 0 to 2 of the second; a table outside the range gives begin >=
    // end and is passed over.
    const size_t begin = std::max(from, at), end = std::min(to, at + size);
    for (size_t i = begin; i < end; ++i) {
      const XrefEntry& e = (*entries)[i - at];
      // A skipped item still uses up its number, but is not counted in the result.
      if (filter.unreferencedOnly && (!e.references.empty() || e.use != XrefUse::None)) continue;
      // Event procedures are called by Visual Basic: never listed as unreferenced.
      if (filter.unreferencedOnly && e.kind == 5 && e.procedure.find('_') != std::string::npos)
        continue;
      ++items;
      XrefRow row = DeclaredRow(tables, scopes, e);
      fn(row);
      // The same row is reused for the references: name, kind, scope, count and use stay those of
      // the declared item, and only the role and the place change. A callback that keeps a row
      // must copy it.
      row.role = "referenced";
      for (const XrefReference& r : e.references) {
        // This from hides the range's from inside the loop only; begin for the next table again
        // uses the parameter.
        const XrefReferrer& from = tables.referrers[r.referrer];
        row.file = tables.files[from.file];
        row.procedure = from.procedure;
        row.line = from.FileLine(r);
        fn(row);
      }
    }
    at += size;
  }
  return items;
}

size_t ForEachXrefRow(const XrefTables& tables, const XrefRowFilter& filter,
                      const std::function<void(const XrefRow&)>& fn) {
  // The largest size_t as the upper end lets each table's own size set the limit.
  return ForEachXrefRowBetween(tables, filter, 0, static_cast<size_t>(-1), fn);
}

// Weighs each item as one row plus its references and never splits an item, so one with many
// references can make a long run. Four items without references in 2 parts give 0, 2, 4. There are
// at most `parts` runs, and no items give just 0, which is no run at all. The weights ignore
// unreferencedOnly, so such runs may give fewer rows.
std::vector<size_t> XrefRowCuts(const XrefTables& tables, const XrefRowFilter& filter,
                                size_t parts) {
  const auto list = RowTables(tables, filter);
  size_t items = 0, rows = 0;
  for (const std::vector<XrefEntry>* entries : list) {
    items += entries->size();
    for (const XrefEntry& e : *entries) rows += 1 + e.references.size();
  }
  parts = std::max<size_t>(parts, 1);
  std::vector<size_t> cuts{0};
  size_t item = 0, done = 0;
  for (const std::vector<XrefEntry>* entries : list) {
    for (const XrefEntry& e : *entries) {
      // A cut before the item that passes the next share of the rows.
      if (done * parts >= rows * cuts.size() && item > cuts.back()) cuts.push_back(item);
      done += 1 + e.references.size();
      ++item;
    }
  }
  if (cuts.back() != items) cuts.push_back(items);
  return cuts;
}

// The column order must match AppendXrefCsvLine. The row's use has no column here.
std::string XrefCsvHeader() { return "name,kind,scope,file,procedure,line,role,references"; }

void AppendXrefCsvLine(std::string& out, const XrefRow& r) {
  // Room for any 64-bit count (20 digits) or a signed line number, so to_chars cannot run out of
  // space.
  char number[24];
  AppendCsvField(out, r.name);
  // Kind, scope and role are fixed words set in this code, without commas or quotes, so they skip
  // the quoting.
  out.append(",").append(r.kind).append(",").append(r.scope).append(",");
  AppendCsvField(out, r.file);
  out += ',';
  AppendCsvField(out, r.procedure);
  out += ',';
  out.append(number, std::to_chars(number, number + sizeof number, r.line).ptr);
  out.append(",").append(r.role).append(",");
  out.append(number, std::to_chars(number, number + sizeof number, r.references).ptr);
}

std::string XrefCsvLine(const XrefRow& r) {
  std::string out;
  out.reserve(96);
  AppendXrefCsvLine(out, r);
  return out;
}

// Name, file and procedure go through JsonString, which supplies their quotes; the fixed words are
// quoted here and the numbers stay bare.
std::string XrefJsonLine(const XrefRow& r) {
  std::string out = "{\"name\":" + JsonString(r.name);
  out.append(",\"kind\":\"").append(r.kind).append("\",\"scope\":\"").append(r.scope);
  out.append("\",\"file\":").append(JsonString(r.file));
  out.append(",\"procedure\":").append(JsonString(r.procedure));
  out.append(",\"line\":").append(std::to_string(r.line));
  out.append(",\"role\":\"").append(r.role);
  out.append("\",\"references\":").append(std::to_string(r.references));
  if (!r.use.empty()) out.append(",\"use\":\"").append(r.use).append("\"");
  out.append("}");
  return out;
}

}  // namespace lumetra
