// The language server driven as a client drives it: the answers on the demo
// project, positions after Windows-1252 letters in both encodings, protocol
// faults answered without an exit, a project that fails to load, the trace
// watched, diagnostics, and formatting that matches the format command.
#include <gtest/gtest.h>

#include <algorithm>

#include "lsp/lsp_text.h"
#include "model/project_file.h"
#include "platform/cp1252.h"
#include "sourcetools/reformat.h"
#include "tests/lsp/lsp_client.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using test::LspClient;

// Tests work on a copy in a temporary directory, so they can move the demo's files about and
// compare the tree before and after.
fs::path CopyDemo(const test::TempDir& dir) {
  test::CopyTree(fs::path(LUMETRA_SOURCE_DIR) / "examples/demo", dir / "demo");
  return dir / "demo";
}

std::vector<std::string> Names(const Json& symbols) {
  std::vector<std::string> names;
  for (const Json& s : symbols.items) names.push_back(s["name"].text);
  return names;
}

// Gives a location's start as "file:line:character", both numbers zero-based as in the protocol.
// The directory is dropped, so expected values do not depend on where the temporary copy lies.
std::string Where(const Json& location) {
  const Json& start = location["range"]["start"];
  return fs::path(lsp::PathOfUri(location["uri"].text)).filename().string() + ":" +
         std::to_string(start["line"].Int()) + ":" + std::to_string(start["character"].Int());
}

TEST(LspServer, AnswersOnTheDemo) {
  test::TempDir dir;
  const fs::path demo = CopyDemo(dir);
  const auto before = test::Snapshot(demo);
  LspClient client;
  const Json init = client.Initialize(demo);
  // The client offered no encodings here, and UTF-16 is the protocol's default.
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"].text, "utf-16");
  const std::string util = client.Open(demo / "INVUTIL.BAS");
  const std::string main = client.Open(demo / "INVMAIN.FRM");

  const Json symbols = client.Request("textDocument/documentSymbol", LspClient::At(util))["result"];
  // The order matters below: index 0 is FindItem and index 3 AdjustStock, in the symbols and again
  // in the lenses.
  EXPECT_EQ(Names(symbols),
            (std::vector<std::string>{"FindItem", "StockValue", "StockStatus", "AdjustStock",
                                      "ReorderQuantity", "FormatMoney"}));
  EXPECT_EQ(symbols.items[3]["kind"].Int(), 6);   // a Sub
  EXPECT_EQ(symbols.items[0]["kind"].Int(), 12);  // a Function
  const Json mainSymbols =
      client.Request("textDocument/documentSymbol", LspClient::At(main))["result"];
  // Kind 24 is the protocol's Event: an event handler is told apart from an ordinary Sub.
  bool handler = false;
  for (const Json& s : mainSymbols.items)
    if (s["name"].text == "Form_Load") handler = s["kind"].Int() == 24;
  EXPECT_TRUE(handler) << WriteJson(mainSymbols);

  // ItemCount on "If Index < 1 Or Index > ItemCount Then Exit Sub" (INVUTIL.BAS).
  const Json definition =
      client.Request("textDocument/definition", LspClient::At(util, 35, 30))["result"];
  EXPECT_EQ(Where(definition), "INVGLOB.BAS:16:7");

  Json refs = LspClient::At(util, 34, 6);  // the header of AdjustStock
  // With the declaration included, the procedure's own header is the first place expected and the
  // call in the form the second.
  refs.Set("context", Json::Object()).Set("includeDeclaration", true);
  std::vector<std::string> places;
  const Json references = client.Request("textDocument/references", refs)["result"];
  for (const Json& l : references.items) places.push_back(Where(l));
  EXPECT_EQ(places, (std::vector<std::string>{"INVUTIL.BAS:34:4", "INVMAIN.FRM:129:4"}));

  const Json highlights =
      client.Request("textDocument/documentHighlight", LspClient::At(util, 35, 30))["result"];
  // The same position as in the definition request, but a highlight covers this document alone, so
  // the declaration in INVGLOB.BAS is not among the three.
  EXPECT_EQ(highlights.items.size(), 3u) << WriteJson(highlights);

  std::vector<std::string> lenses;
  const Json lensList = client.Request("textDocument/codeLens", LspClient::At(util))["result"];
  for (const Json& l : lensList.items) lenses.push_back(l["command"]["title"].text);
  // One lens for each procedure. This is an ASSERT because the lines after it index into the list.
  ASSERT_EQ(lenses.size(), 6u);
  EXPECT_EQ(lenses[0], "not reached in the last run");
  EXPECT_EQ(lenses[3], "6 calls \xC2\xB7 8 ms \xC2\xB7 self 8 ms");

  const Json hover = client.Request("textDocument/hover", LspClient::At(util, 34, 6))["result"];
  // The hover names the caller behind the 6 calls that the lens of AdjustStock counts.
  EXPECT_NE(hover["contents"]["value"].text.find("Called from:\n- MoveStock(INVMAIN.FRM): 6 calls"),
            std::string::npos)
      << hover["contents"]["value"].text;

  // FindItem is never called: a hint marked unnecessary.
  bool hinted = false;
  // These were published while the two files were opened and have waited in others since. Severity
  // 4 is the protocol's Hint and tag 1 its Unnecessary.
  for (const Json& n : client.Taken("textDocument/publishDiagnostics"))
    for (const Json& d : n["params"]["diagnostics"].items)
      if (d["message"].text == "The procedure FindItem is never referenced.")
        hinted = d["severity"].Int() == 4 && d["tags"].items.size() == 1 &&
                 d["tags"].items[0].Int() == 1;
  EXPECT_TRUE(hinted);

  // A lower-case query has to find names that hold "Stock" at the start or further in. Other
  // matches are allowed, so the test looks for two names and does not compare the whole list.
  Json query;
  query.Set("query", "stock");
  const std::vector<std::string> found = Names(client.Request("workspace/symbol", query)["result"]);
  EXPECT_NE(std::find(found.begin(), found.end(), "MoveStock"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "StockValue"), found.end());

  // The response to shutdown must carry a result member even though there is nothing to report.
  EXPECT_TRUE(client.Request("shutdown").Has("result"));
  // Exit only sets the state that Exited reports; the server lives in this process, which has to
  // go on.
  client.Notify("exit", Json());
  EXPECT_TRUE(client.server().Exited());
  EXPECT_EQ(test::Snapshot(demo), before);  // the server wrote nothing
}

TEST(LspServer, ColumnsAfterWindows1252Letters) {
  // "    MsgBox "Café €" & Str$(Total)": Total starts at character 27; in UTF-8
  // "é" takes two bytes and "€" three.
  test::TempDir dir;
  test::WriteBytes(dir / "P.MAK", test::Lines({"M.BAS"}));
  test::WriteBytes(dir / "M.BAS",
                   test::Lines({"Option Explicit", "Global Total As Integer", "Sub Show ()",
                                "    MsgBox \"Caf\xE9 \x80\" & Str$(Total)", "End Sub"}));
  // The encoding is settled once, in initialize, so each one needs a client of its own.
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "utf-8" : "utf-16");
    LspClient client;
    const Json init = client.Initialize(dir.path(), utf8);
    EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"].text, utf8 ? "utf-8" : "utf-16");
    const std::string uri = client.Open(dir / "M.BAS");
    // In UTF-8 the one extra byte of "é" and the two of "€" move the column from 27 to 30. The
    // request below asks two characters further on, inside the word, and the answers must still
    // give the word's start.
    const int column = utf8 ? 30 : 27;
    EXPECT_EQ(Where(client.Request("textDocument/definition",
                                   LspClient::At(uri, 3, column + 2))["result"]),
              "M.BAS:1:7");
    // Asked from the declaration but without counting it, so the single use in Show is left. Its
    // range ends five columns on, since Total is five ASCII letters in either encoding.
    Json refs = LspClient::At(uri, 1, 8);
    refs.Set("context", Json::Object()).Set("includeDeclaration", false);
    const Json found = client.Request("textDocument/references", refs)["result"];
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(Where(found.items[0]), "M.BAS:3:" + std::to_string(column));
    EXPECT_EQ(found.items[0]["range"]["end"]["character"].Int(), column + 5);
  }
  // chars counts whole characters, and the other two numbers are the columns expected for it. For
  // "€ x" and 2 characters that is 2 UTF-16 units, but 3 + 1 = 4 bytes.
  const struct {
    const char* line;
    size_t chars;
    int utf16, utf8;
  } columns[] = {
      {"abc", 2, 2, 2},
      {"caf\xC3\xA9!", 5, 5, 6},
      {"\xE2\x82\xAC x", 2, 2, 4},
      {"\xF0\x9F\x98\x80x", 2, 3, 5},  // a character outside the BMP: two UTF-16 units
      {"ab", 9, 2, 2},                 // past the end: the line's end
  };
  for (const auto& c : columns) {
    EXPECT_EQ(lsp::ClientColumn(c.line, c.chars, lsp::PositionEncoding::Utf16), c.utf16) << c.line;
    EXPECT_EQ(lsp::ClientColumn(c.line, c.chars, lsp::PositionEncoding::Utf8), c.utf8) << c.line;
    // The way back from a column cannot restore an index past the end: 9 in "ab" became column 2,
    // which gives 2 again.
    const size_t index = c.chars == 9 ? 2 : c.chars;
    EXPECT_EQ(lsp::CharIndex(c.line, c.utf16, lsp::PositionEncoding::Utf16), index) << c.line;
    EXPECT_EQ(lsp::CharIndex(c.line, c.utf8, lsp::PositionEncoding::Utf8), index) << c.line;
  }
  // A character that Windows-1252 lacks becomes one question mark, not one for each of its four
  // bytes.
  EXPECT_EQ(lsp::Utf8ToCp1252Lossy("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "caf\xE9 \x80 ?");
  // "#" has to be escaped in a URI, where it would otherwise begin the fragment. A URI that is not
  // a file's gives an empty path.
  EXPECT_EQ(lsp::PathOfUri("file:///a%20b/C%23.BAS"), fs::path("/a b/C#.BAS"));
  EXPECT_EQ(lsp::UriOfPath("/a b/C#.BAS"), "file:///a%20b/C%23.BAS");
  EXPECT_EQ(lsp::PathOfUri("http://x/y"), fs::path());
}

TEST(LspServer, ProtocolFaultsGetErrorsNotAnExit) {
  test::TempDir dir;
  const fs::path demo = CopyDemo(dir);
  LspClient client;
  // Gives 0 unless exactly one message came back, so silence or an additional message does not
  // pass for the expected error.
  const auto code = [&](const std::string& text) {
    const std::vector<Json> got = client.Send(text);
    return got.size() == 1 ? got[0]["error"]["code"].Int() : 0;
  };
  // Sent before initialize, when the server must turn down even a method it knows.
  EXPECT_EQ(code(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})"),
            lsp::kServerNotInitialized);
  client.Initialize(demo);
  const std::string util = client.Open(demo / "INVUTIL.BAS");
  // The first two texts are not JSON. The next three parse but are no valid request: an array, an
  // id that is an object, and a message with no method. The last is well formed but names an
  // unknown method.
  const struct {
    const char* text;
    long long code;
  } cases[] = {
      {"{bad", lsp::kParseError},
      {"", lsp::kParseError},
      {"[1,2]", lsp::kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":{},"method":"x"})", lsp::kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":2})", lsp::kInvalidRequest},
      {R"({"jsonrpc":"2.0","id":3,"method":"no/such"})", lsp::kMethodNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(code(c.text), c.code) << c.text;
  // Parameters that are not what the method takes.
  Json noPosition = LspClient::At(util);
  // At without a line leaves out the position that a definition request needs.
  EXPECT_EQ(client.Request("textDocument/definition", noPosition)["error"]["code"].Int(),
            lsp::kInvalidParams);
  // A notification that cannot be taken is passed over; unknown ones too.
  EXPECT_TRUE(
      client.Send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":1})").empty());
  EXPECT_TRUE(client.Send(R"({"jsonrpc":"2.0","method":"$/unknown"})").empty());
  EXPECT_FALSE(client.server().Exited());
  // After all these faults an ordinary request is still answered in full.
  EXPECT_EQ(client.Request("textDocument/codeLens", LspClient::At(util))["result"].items.size(),
            6u);
  // Shutdown changes the state: the request that has just worked is now refused as invalid.
  client.Request("shutdown");
  EXPECT_EQ(client.Request("textDocument/codeLens", LspClient::At(util))["error"]["code"].Int(),
            lsp::kInvalidRequest);
}

TEST(LspServer, FramingPassesOverBrokenHeaders) {
  // The pipe stands in for the client's end. It holds three header blocks: one without a length,
  // one whose length is no number, and a good one with a second header after its length.
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const std::string body = R"({"jsonrpc":"2.0","method":"exit"})";
  const std::string text = "Content-Type: x\r\n\r\n" + std::string("Content-Length: abc\r\n\r\n") +
                           "Content-Length: " + std::to_string(body.size()) +
                           "\r\nContent-Type: application/vscode-jsonrpc\r\n\r\n" + body;
  // The text is small enough for the pipe's buffer, so it can be written whole before anyone
  // reads. Closing the write end afterwards is what lets the last Next report End.
  ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(in[1]);
  lsp::RpcChannel channel(in[0], -1);
  std::string got;
  // Each broken block costs one call and is consumed up to its blank line, so the third call
  // starts exactly at the good header.
  EXPECT_EQ(channel.Next(got, 1000), lsp::RpcChannel::Read::Broken);
  EXPECT_EQ(channel.Next(got, 1000), lsp::RpcChannel::Read::Broken);
  EXPECT_EQ(channel.Next(got, 1000), lsp::RpcChannel::Read::Message);
  EXPECT_EQ(got, body);
  EXPECT_EQ(channel.Next(got, 1000), lsp::RpcChannel::Read::End);
  ::close(in[0]);
}

TEST(LspServer, AProjectThatFailsToLoadIsReported) {
  test::TempDir dir;
  // MISSING.BAS is listed but never written, which makes the load fail although M.BAS itself is
  // sound.
  test::WriteBytes(dir / "P.MAK", test::Lines({"M.BAS", "MISSING.BAS"}));
  test::WriteBytes(dir / "M.BAS", test::Lines({"Sub A ()", "End Sub"}));
  LspClient client;
  client.Initialize(dir.path());
  const std::vector<Json> shown = client.Taken("window/showMessage");
  ASSERT_EQ(shown.size(), 1u);
  // Type 1 is the protocol's Error.
  EXPECT_EQ(shown[0]["params"]["type"].Int(), 1);
  EXPECT_NE(shown[0]["params"]["message"].text.find("P.MAK"), std::string::npos);
  // The failure is told twice: as a message when the project is loaded, and as an error among the
  // diagnostics of a file opened later.
  const std::string uri = client.Open(dir / "M.BAS");
  const std::vector<Json> published = client.Taken("textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 1u);
  bool reported = false;
  for (const Json& d : published[0]["params"]["diagnostics"].items)
    reported = reported || (d["severity"].Int() == 1 &&
                            d["message"].text.find("cannot load the project") != std::string::npos);
  EXPECT_TRUE(reported) << WriteJson(published[0]);
  // The file's own procedures are still there.
  EXPECT_EQ(Names(client.Request("textDocument/documentSymbol", LspClient::At(uri))["result"]),
            std::vector<std::string>{"A"});
}

TEST(LspServer, LensesFollowTheTraceFile) {
  test::TempDir dir;
  const fs::path demo = CopyDemo(dir);
  // With the trace file moved away the server starts without a run to report, so there are no
  // lenses at first.
  fs::rename(demo / "LUMTR96.DAT", dir / "saved.dat");
  LspClient client;
  // The protocol lets a server send the refresh request only to a client that declares support for
  // it.
  client.Initialize(demo, false, Json(), /*lensRefresh=*/true);
  const std::string util = client.Open(demo / "INVUTIL.BAS");
  EXPECT_TRUE(client.Request("textDocument/codeLens", LspClient::At(util))["result"].items.empty());
  // Nothing has changed yet. What CheckTraces writes is read by the next Send, so the count of one
  // further down covers the requests of both calls.
  client.server().CheckTraces();
  EXPECT_TRUE(client.Taken("workspace/codeLens/refresh").empty());
  fs::copy_file(dir / "saved.dat", demo / "LUMTR96.DAT");
  client.server().CheckTraces();
  // The refresh request reaches the client with the next message the server sends.
  const Json lenses = client.Request("textDocument/codeLens", LspClient::At(util))["result"];
  EXPECT_EQ(client.Taken("workspace/codeLens/refresh").size(), 1u);
  ASSERT_EQ(lenses.items.size(), 6u);
  // Index 1 is StockValue, the second procedure of the file.
  EXPECT_EQ(lenses.items[1]["command"]["title"].text,
            "10 calls \xC2\xB7 16 ms \xC2\xB7 self 16 ms");
}

TEST(LspServer, DiagnosticsOfTheText) {
  test::TempDir dir;
  test::WriteBytes(dir / "P.MAK", test::Lines({"M.BAS"}));
  test::WriteBytes(dir / "M.BAS", test::Lines({"Option Explicit", "Sub A ()", "End Sub"}));
  LspClient client;
  client.Initialize(dir.path());
  const std::string uri = client.Open(dir / "M.BAS");
  std::string text = "Sub A ()\n    x = 1 _\n";
  for (int i = 0; i < 24; ++i) text += "      + 1 _\n";
  text += "      + 1\n    y = \"" + std::string(1020, 'a') + "\"\nEnd Sub\n";
  Json change = LspClient::At(uri);
  // Changes the version inside the existing textDocument object, so the uri set by At stays. Open
  // sent version 1.
  change.members["textDocument"].Set("version", 2);
  // A change without a range replaces the whole text of the document.
  change.Set("contentChanges", Json::Array()).Push(Json::Object()).Set("text", text);
  // Throws away what opening the file published, so that only the answer to the change is counted.
  client.Taken("textDocument/publishDiagnostics");
  client.Notify("textDocument/didChange", change);
  const std::vector<Json> published = client.Taken("textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 1u);
  std::vector<std::pair<long long, long long>> got;  // line, severity
  for (const Json& d : published[0]["params"]["diagnostics"].items)
    got.emplace_back(d["range"]["start"]["line"].Int(), d["severity"].Int());
  // The order within the message is not part of the check.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<long long, long long>>{{0, 2}, {1, 1}, {27, 1}}))
      << WriteJson(published[0]);
}

// Every fixture's formatted files, through the server and through the format
// command's in-memory pass, give the same lines; a range gives the same edits
// within it and none outside.
TEST(LspServer, FormattingMatchesTheFormatCommand) {
  std::vector<fs::path> projects;
  for (const fs::path& root :
       {fs::path(LUMETRA_FIXTURES), fs::path(LUMETRA_SOURCE_DIR) / "examples"})
    for (const auto& dir : fs::directory_iterator(root))
      if (dir.is_directory())
        for (const auto& f : fs::directory_iterator(dir.path())) {
          // The comparison is exact, so each spelling is listed; a mixed one such as ".Mak" is not
          // picked up.
          const std::string ext = f.path().extension().string();
          if (ext == ".MAK" || ext == ".VBP" || ext == ".vbp" || ext == ".mak")
            projects.push_back(f.path());
        }
  // Without this floor, and the one on files at the end, a wrong directory would let the test pass
  // with nothing compared.
  ASSERT_GE(projects.size(), 10u);
  int files = 0;
  for (const fs::path& project : projects) {
    SCOPED_TRACE(project.string());
    LspClient client;
    Json options;
    // Names the project file outright, since a directory can hold more than one.
    options.Set("project", project.string());
    client.Initialize(project.parent_path(), false, options);
    // The direct pass takes its keywords from the settings file beside the project and its syntax
    // from the project's kind; the server has to arrive at the same ones by itself.
    const ReformatKeywords keywords =
        ReadReformatSettings(project.parent_path() / "LUMTR96.INI").keywords;
    const ProcedureSyntax syntax = SyntaxFor(DetectProjectKind(project));
    for (const SourceEntry& entry : ReadSourceEntries(project)) {
      std::vector<std::string> before, after;
      // Files the format pass does not take are left out and not counted.
      if (!FormatFileInMemory(entry.path, keywords, 0, 3, before, after, syntax)) continue;
      ++files;
      const std::string uri = client.Open(entry.path);
      std::vector<std::string> lines = lsp::SplitLines(Cp1252ToUtf8(test::ReadBytes(entry.path)));
      const Json edits = client.Request("textDocument/formatting", LspClient::At(uri))["result"];
      // The edits are on one line each and do not overlap: applied from the last.
      for (auto e = edits.items.rbegin(); e != edits.items.rend(); ++e) {
        const Json& range = (*e)["range"];
        // An edit shifts only the text to its right, so working backwards keeps the columns of the
        // edits still to come valid.
        std::string& line = lines[range["start"]["line"].Int()];
        const size_t from = range["start"]["character"].Int(), to = range["end"]["character"].Int();
        line = line.substr(0, from) + (*e)["newText"].text + line.substr(to);
      }
      // Brought to the length of after, so the comparison is of what the lines hold.
      lines.resize(after.size());
      for (std::string& line : lines) line = lsp::Utf8ToCp1252Lossy(line);
      EXPECT_EQ(lines, after) << entry.name;

      Json range = LspClient::At(uri);
      Json& r = range.Set("range", Json::Object());
      Json& start = r.Set("start", Json::Object());
      start.Set("line", 2);
      start.Set("character", 0);
      Json& end = r.Set("end", Json::Object());
      end.Set("line", 6);
      end.Set("character", 0);
      const Json some = client.Request("textDocument/rangeFormatting", range)["result"];
      std::vector<std::string> inRange;
      for (const Json& e : edits.items)
        if (e["range"]["start"]["line"].Int() >= 2 && e["range"]["start"]["line"].Int() <= 5)
          inRange.push_back(WriteJson(e));
      // Compared as JSON text, so the position, the new text and the order of the edits all have
      // to agree.
      std::vector<std::string> given;
      for (const Json& e : some.items) given.push_back(WriteJson(e));
      EXPECT_EQ(given, inRange) << entry.name;
    }
  }
  EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace lumetra
