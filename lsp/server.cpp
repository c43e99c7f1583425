/*
 * Runs the server's message loop and keeps the open documents tied to their projects. Run takes
 * one message at a time; Handle checks it against the initialize and shutdown state, then passes
 * requests to Dispatch, whose result or exception becomes the response, and notifications to
 * Notify, which answers nothing. Opening a document attaches it to a project, loading that project
 * if needed, and later requests work on the stored text and that project. Documents hold plain
 * pointers to indexes owned by projects_, so an index has to outlive the documents attached to it.
 */
#include "lsp/server.h"

#include <algorithm>

#include "lsp/rpc_channel.h"
#include "model/project_file.h"
#include "platform/cp1252.h"
#include "platform/parallel.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra::lsp {

namespace {

constexpr int kPollMs = 500;  // how often the traces are looked at when idle

bool IsProjectFileName(const fs::path& path) {
  const std::string ext = UCase(path.extension().string());
  return ext == ".VBP" || ext == ".MAK";
}

// The project files of a directory, by name.
std::vector<fs::path> ProjectFilesIn(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (IsProjectFileName(it->path()) && it->is_regular_file(ec)) found.push_back(it->path());
  // Directory order is unspecified; sorting makes the choice of the first project file the same
  // each time.
  std::sort(found.begin(), found.end());
  return found;
}

// Reads just the project's entry list, which is cheaper than loading an index for each candidate.
// A project file that cannot be read counts as not listing the file, so the search goes on to the
// next one. The equivalence test catches one file reached by two spellings or through a link.
bool ProjectLists(const fs::path& projectFile, const fs::path& file) {
  try {
    std::error_code ec;
    EntryFilter filter;
    filter.skipTraceModule = false;
    for (const SourceEntry& entry : ReadSourceEntries(projectFile, filter))
      if (entry.path == file || fs::equivalent(entry.path, file, ec)) return true;
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

Server::Server(RpcChannel& channel)
    : channel_(channel), lastTraceCheck_(std::chrono::steady_clock::now()) {}

Server::~Server() = default;

// A timeout needs no branch of its own: it falls through to the trace check. The check goes by
// elapsed time and not by the timeout, so a client that sends messages without pause does not hold
// it off. The exit code is 0 only if a shutdown request came before the exit notification or the
// end of the input.
int Server::Run() {
  std::string body;
  while (!exited_) {
    const RpcChannel::Read read = channel_.Next(body, kPollMs);
    if (read == RpcChannel::Read::End) break;
    if (read == RpcChannel::Read::Broken)
      RespondError(Json(), kParseError, "A message without a usable Content-Length header.");
    if (read == RpcChannel::Read::Message) Handle(body);
    if (std::chrono::steady_clock::now() - lastTraceCheck_ >= std::chrono::milliseconds(kPollMs))
      CheckTraces();
  }
  return shutdown_ ? 0 : 1;
}

void Server::Handle(std::string_view body) {
  Json message;
  try {
    message = ParseJson(body);
  } catch (const JsonError& e) {
    RespondError(Json(), kParseError, e.what());
    return;
  }
  if (!message.IsObject()) {
    RespondError(Json(), kInvalidRequest, "A message is a JSON object.");
    return;
  }
  // An absent id also passes as null here, so whether the message is a request is decided further
  // down by Has. An explicit null id therefore still gets an answer.
  const Json& id = message.Get("id");
  const bool validId = id.IsNull() || id.IsString() || id.IsNumber();
  const Json& method = message.Get("method");
  if (!method.IsString()) {
    // A response to a request of ours (codeLens refresh) needs nothing.
    if (message.Has("id") && (message.Has("result") || message.Has("error"))) return;
    RespondError(validId ? id : Json(), kInvalidRequest, "A request names its method.");
    return;
  }
  if (!validId) {
    RespondError(Json(), kInvalidRequest, "An id is a number or a string.");
    return;
  }
  const bool isRequest = message.Has("id");
  const std::string& name = method.text;
  const Json& params = message.Get("params");
  if (!isRequest) {
    try {
      Notify(name, params);
    } catch (const std::exception&) {
      // A notification has no answer: one that cannot be taken is passed over.
    }
    return;
  }
  // The order of these two tests matters for the error code: before initialize the client hears
  // that the server is not initialized, and after shutdown every request is refused, a second
  // initialize included.
  if (!initialized_ && name != "initialize") {
    RespondError(id, kServerNotInitialized, "The server is not initialized.");
    return;
  }
  if (shutdown_) {
    RespondError(id, kInvalidRequest, "The server has been shut down.");
    return;
  }
  // A JsonError raised while a handler picks its parameters apart is blamed on the client as
  // invalid params; other exceptions count as internal errors. Either way the request gets its one
  // response and the loop goes on.
  try {
    bool handled = true;
    Json result = Dispatch(name, params, handled);
    if (!handled)
      RespondError(id, kMethodNotFound, "No method " + name + ".");
    else
      Respond(id, std::move(result));
  } catch (const JsonError& e) {
    RespondError(id, kInvalidParams, e.what());
  } catch (const std::exception& e) {
    RespondError(id, kInternalError, e.what());
  }
  // Emptied after failed requests too, so that nothing kept for one request is carried into the
  // next.
  diskLines_.clear();
}

Json Server::Dispatch(const std::string& method, const Params& params, bool& handled) {
  if (method == "initialize") return Initialize(params);
  if (method == "shutdown") {
    shutdown_ = true;
    return Json();
  }
  if (method == "workspace/symbol") return WorkspaceSymbols(params.Get("query").text);
  Document* doc = DocumentOf(params);
  // The handlers below dereference doc without a test, so each method that does so must be
  // answered in this block when doc is null. An unknown textDocument method matches neither list
  // and falls through to the unhandled case at the end.
  const bool documentMethod = method.rfind("textDocument/", 0) == 0;
  if (documentMethod && !doc) {
    // A document the client did not open (or not a file): nothing to say of it.
    static const char* const kLists[] = {
        "textDocument/documentSymbol",    "textDocument/references",
        "textDocument/documentHighlight", "textDocument/formatting",
        "textDocument/rangeFormatting",   "textDocument/codeLens"};
    for (const char* list : kLists)
      if (method == list) return Json::Array();
    if (method == "textDocument/definition" || method == "textDocument/hover") return Json();
  }
  if (method == "textDocument/documentSymbol") return DocumentSymbols(*doc);
  if (method == "textDocument/definition") return Definition(*doc, params["position"]);
  if (method == "textDocument/references") return References(*doc, params);
  if (method == "textDocument/documentHighlight") return Highlights(*doc, params["position"]);
  if (method == "textDocument/formatting") return Formatting(*doc, 0, INT32_MAX);
  if (method == "textDocument/rangeFormatting") {
    const Json& range = params["range"];
    const long long first = range["start"]["line"].Int();
    long long last = range["end"]["line"].Int();
    // A range ending at a line's start leaves that line out.
    if (last > first && range["end"]["character"].Int() == 0) --last;
    return Formatting(*doc, static_cast<int>(first), static_cast<int>(last));
  }
  if (method == "textDocument/codeLens") return CodeLenses(*doc);
  if (method == "textDocument/hover") return Hover(*doc, params["position"]);
  handled = false;
  return Json();
}

// The exit notification is obeyed in any state, or a client that gives up before initialize could
// not end the loop. Others count only between initialize and shutdown, and unknown ones are
// dropped silently.
void Server::Notify(const std::string& method, const Params& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen")
    DidOpen(params);
  else if (method == "textDocument/didChange")
    DidChange(params);
  else if (method == "textDocument/didSave")
    DidSave(params);
  else if (method == "textDocument/didClose")
    DidClose(params);
}

void Server::Respond(const Json& id, Json result) {
  Json message;
  message.Set("jsonrpc", "2.0");
  message.Set("id", id);
  message.Set("result", std::move(result));
  channel_.Send(WriteJson(message));
}

void Server::RespondError(const Json& id, int code, const std::string& text) {
  Json message;
  message.Set("jsonrpc", "2.0");
  message.Set("id", id);
  Json& error = message.Set("error", Json::Object());
  error.Set("code", code);
  error.Set("message", DisplayText(text));
  channel_.Send(WriteJson(message));
}

void Server::SendNotification(const std::string& method, Json params) {
  Json message;
  message.Set("jsonrpc", "2.0");
  message.Set("method", method);
  message.Set("params", std::move(params));
  channel_.Send(WriteJson(message));
}

// The counter keeps the ids of the server's own requests distinct. Nothing waits for the reply:
// Handle recognises it by its lack of a method and drops it.
void Server::SendRequest(const std::string& method, Json params) {
  Json message;
  message.Set("jsonrpc", "2.0");
  message.Set("id", "lumetra-" + std::to_string(nextRequestId_++));
  message.Set("method", method);
  if (!params.IsNull()) message.Set("params", std::move(params));
  channel_.Send(WriteJson(message));
}

void Server::ShowMessage(int type, const std::string& text) {
  Json params;
  params.Set("type", type);
  params.Set("message", DisplayText(text));
  SendNotification("window/showMessage", std::move(params));
}

Json Server::Initialize(const Params& params) {
  initialized_ = true;
  const Json& general = params.Get("capabilities").Get("general");
  for (const Json& e : general.Get("positionEncodings").items)
    if (e.text == "utf-8") encoding_ = PositionEncoding::Utf8;
  lensRefresh_ =
      params.Get("capabilities").Get("workspace").Get("codeLens").Get("refreshSupport").boolean;

  // The three sources of the root are tried in turn, each only while root_ is still empty: the
  // URI, the plain path, then the first workspace folder that gives a path.
  if (params.Get("rootUri").IsString()) root_ = PathOfUri(params.Get("rootUri").text);
  if (root_.empty() && params.Get("rootPath").IsString()) root_ = params.Get("rootPath").text;
  if (root_.empty())
    for (const Json& folder : params.Get("workspaceFolders").items)
      if (root_.empty()) root_ = PathOfUri(folder.Get("uri").text);

  const Json& options = params.Get("initializationOptions");
  if (options.Get("margin").IsNumber())
    margin_ = static_cast<int>(std::clamp<long long>(options.Get("margin").Int(), 0, kMaxSpacing));
  if (options.Get("step").IsNumber())
    step_ = static_cast<int>(std::clamp<long long>(options.Get("step").Int(), 0, kMaxSpacing));
  fs::path named;
  if (options.Get("project").IsString() && !options.Get("project").text.empty()) {
    named = options.Get("project").text;
    if (named.is_relative() && !root_.empty()) named = root_ / named;
  }
  if (!named.empty()) {
    LoadProject(named);
  } else if (!root_.empty()) {
    // With several project files in the root none is picked here; the choice waits until a
    // document is opened and ProjectFor can see which one lists it. A project that fails to load
    // does not fail the initialize request.
    const std::vector<fs::path> found = ProjectFilesIn(root_);
    if (found.size() == 1) LoadProject(found.front());
  }

  Json result;
  Json& caps = result.Set("capabilities", Json::Object());
  caps.Set("positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16");
  Json& sync = caps.Set("textDocumentSync", Json::Object());
  sync.Set("openClose", true);
  sync.Set("change", 1);  // the whole text on every change
  sync.Set("save", Json::Object()).Set("includeText", false);
  for (const char* provider :
       {"documentSymbolProvider", "workspaceSymbolProvider", "definitionProvider",
        "referencesProvider", "documentHighlightProvider", "documentFormattingProvider",
        "documentRangeFormattingProvider", "hoverProvider"})
    caps.Set(provider, true);
  caps.Set("codeLensProvider", Json::Object()).Set("resolveProvider", false);
  Json& info = result.Set("serverInfo", Json::Object());
  info.Set("name", "lumetra-cli lsp");
  return result;
}

// Gives the one index of a project file, loading it on first use, or nullptr when it cannot be
// loaded. A failure is remembered in failed_, so the user is told once and not for every document
// opened; DidSave clears that memory to allow another attempt.
ProjectIndex* Server::LoadProject(const fs::path& projectFile) {
  std::error_code ec;
  // The canonical path is the identity of a project, so two spellings of it share one index. The
  // weak form also accepts a path that does not exist, which is reported below.
  fs::path real = fs::weakly_canonical(projectFile, ec);
  if (ec) real = projectFile;
  for (const auto& p : projects_)
    if (p->ProjectFile() == real) return p.get();
  if (failed_.count(real)) return nullptr;
  auto index = std::make_unique<ProjectIndex>();
  std::string error;
  const unsigned threads = WorkerCount();
  if (!fs::is_regular_file(real, ec)) {
    error = "Cannot Find " + projectFile.string() + ".";
  } else if (!index->Load(real, threads, error)) {
    if (error.empty()) error = "The project could not be read.";
  } else {
    projects_.push_back(std::move(index));
    return projects_.back().get();
  }
  failed_[real] = error;
  ShowMessage(1, "Lumetra cannot load the project " + real.string() + ": " + error);
  return nullptr;
}

// The project of a file: a loaded one that lists it, else the nearest project file
// in its directory or above it (one that lists it first).
ProjectIndex* Server::ProjectFor(const fs::path& file) {
  for (const auto& p : projects_)
    if (p->FindFile(file) >= 0) return p.get();
  // For /a/b/c/x.bas with root /a this looks in /a/b/c, /a/b and /a, then stops. For a file
  // outside the root it climbs to the top directory, which is its own parent and ends the walk.
  for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    const std::vector<fs::path> found = ProjectFilesIn(dir);
    for (const fs::path& candidate : found)
      if (ProjectLists(candidate, file)) return LoadProject(candidate);
    // No project here lists the file, yet the nearest still serves it. The caller then gets a
    // project in which FindFile gives -1.
    if (!found.empty()) return LoadProject(found.front());
    if (dir == root_ || dir == dir.parent_path()) break;
  }
  return nullptr;
}

// Sets project, file and loadError together. A non-null project does not imply a valid file index,
// so code that uses file must test for -1 first.
void Server::Attach(Document& doc) {
  doc.project = ProjectFor(doc.path);
  doc.file = doc.project ? doc.project->FindFile(doc.path) : -1;
  doc.loadError.clear();
  if (doc.project) return;
  // The nearest project above the file that failed to load.
  size_t nearest = 0;
  for (const auto& [projectFile, why] : failed_) {
    // The closing slash keeps /w/app from matching /w/apple/x.bas. If projects in /w and /w/app
    // both failed, a file in /w/app matches prefixes of 3 and 7 characters, and the longer one
    // supplies the message.
    const std::string dir = projectFile.parent_path().string() + "/";
    if (doc.path.string().rfind(dir, 0) == 0 && dir.size() > nearest) {
      nearest = dir.size();
      doc.loadError = "Lumetra cannot load the project " + projectFile.string() + ": " + why;
    }
  }
}

Document* Server::DocumentOf(const Params& params) {
  const Json& uri = params.Get("textDocument").Get("uri");
  if (!uri.IsString()) return nullptr;
  const auto found = documents_.find(uri.text);
  return found == documents_.end() ? nullptr : &found->second;
}

namespace {

// Replaces all that is derived from the text at once. utf8 and bytes hold the same lines under the
// same indexes, so a line number is good for both; columns can differ, since a character may take
// several bytes in UTF-8 but one in the code page.
void SetText(Document& doc, std::string_view text, ProcedureSyntax syntax) {
  doc.utf8 = SplitLines(text);
  doc.bytes.clear();
  doc.bytes.reserve(doc.utf8.size());
  for (const std::string& line : doc.utf8) doc.bytes.push_back(Utf8ToCp1252Lossy(line));
  doc.procedures = ReadProcedures(doc.bytes, syntax);
}

}  // namespace

void Server::DidOpen(const Params& params) {
  const Json& item = params["textDocument"];
  Document doc;
  doc.uri = item["uri"].text;
  doc.path = PathOfUri(doc.uri);
  if (doc.path.empty()) return;
  // Attaching comes before the text is set because the project decides the syntax by which
  // procedures are read.
  Attach(doc);
  SetText(doc, item["text"].text, doc.project ? doc.project->syntax() : ProcedureSyntax{});
  // The diagnostics must come from the stored document, as doc has been moved from. Opening a URI
  // again replaces its earlier entry.
  Document& stored = documents_[doc.uri] = std::move(doc);
  PublishDiagnostics(stored);
}

void Server::DidChange(const Params& params) {
  Document* doc = DocumentOf(params);
  if (!doc) return;
  const Json& changes = params["contentChanges"];
  if (changes.items.empty()) return;
  // Each change carries the full text, as the announced sync mode asks, so the last one alone
  // gives the final state.
  SetText(*doc, changes.items.back()["text"].text,
          doc->project ? doc->project->syntax() : ProcedureSyntax{});
  PublishDiagnostics(*doc);
}

void Server::DidSave(const Params& params) {
  Document* doc = DocumentOf(params);
  if (!doc) return;
  // A saved source changes the cross reference: the project is read again, and a
  // project that failed may load now.
  ProjectIndex* project = doc->project;
  if (project) {
    std::string error;
    const unsigned threads = WorkerCount();
    if (!project->Load(project->ProjectFile(), threads, error))
      ShowMessage(
          1, "Lumetra cannot load the project " + project->ProjectFile().string() + ": " + error);
  } else {
    // Forgetting the failures is what lets Attach below try those projects again.
    failed_.clear();
  }
  // Refreshes the documents of the project just read and those without one; documents of other
  // projects are passed over. Attaching again is needed because a new file list can shift the
  // indexes or drop the file, and the procedures are read again because the syntax may differ now.
  for (auto& [uri, open] : documents_) {
    if (open.project != project && open.project) continue;
    Attach(open);
    open.procedures =
        ReadProcedures(open.bytes, open.project ? open.project->syntax() : ProcedureSyntax{});
    PublishDiagnostics(open);
  }
}

void Server::DidClose(const Params& params) {
  Document* doc = DocumentOf(params);
  if (!doc) return;
  Json clear;
  // An empty list makes the client remove what it still shows for the document.
  clear.Set("uri", doc->uri);
  clear.Set("diagnostics", Json::Array());
  SendNotification("textDocument/publishDiagnostics", std::move(clear));
  documents_.erase(doc->uri);
}

// Goes through all projects before asking for a refresh, so several changed traces cost the client
// one request. Clients that did not announce refresh support are not asked, though the new figures
// are loaded all the same.
void Server::CheckTraces() {
  lastTraceCheck_ = std::chrono::steady_clock::now();
  bool changed = false;
  for (const auto& p : projects_) {
    if (!p->TraceChanged()) continue;
    p->LoadTrace();
    changed = true;
  }
  if (changed && lensRefresh_ && initialized_ && !shutdown_)
    SendRequest("workspace/codeLens/refresh", Json());
}

}  // namespace lumetra::lsp
