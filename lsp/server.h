// The language server: one process per editor session, speaking JSON-RPC over a
// channel. It answers from the project model, the cross reference, the formatter
// and the profile of the project's last run, and never writes a file: formatting
// gives edits for the client to apply. A message it cannot take gets an error
// response; nothing a client sends ends it but "exit" or the end of its input.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/lsp_text.h"
#include "lsp/project_index.h"
#include "platform/json_value.h"

namespace lumetra::lsp {

class RpcChannel;

// The protocol's error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;

// An open document: the client's text, and the same as Windows-1252 bytes (one
// byte per character) for the engines.
struct Document {
  std::string uri;
  std::filesystem::path path;
  std::vector<std::string> utf8, bytes;
  std::vector<SourceProcedure> procedures;  // read from the text as it stands
  ProjectIndex* project = nullptr;
  int file = -1;          // index into the project's files
  std::string loadError;  // why its project could not be loaded, when it could not
};

class Server {
 public:
  explicit Server(RpcChannel& channel);
  ~Server();
  // Reads and answers messages until "exit" or the input's end; the exit status
  // (0 after a shutdown request, else 1).
  int Run();
  // One message's text (for the tests, which drive the server without framing).
  void Handle(std::string_view body);
  // Reads again the traces that changed, asking the client to refresh its lenses.
  void CheckTraces();
  bool Exited() const { return exited_; }

 private:
  using Params = Json;
  Json Dispatch(const std::string& method, const Params& params, bool& handled);
  void Notify(const std::string& method, const Params& params);
  void Respond(const Json& id, Json result);
  void RespondError(const Json& id, int code, const std::string& message);
  void SendNotification(const std::string& method, Json params);
  void SendRequest(const std::string& method, Json params);
  void ShowMessage(int type, const std::string& text);

  // Lifecycle and documents (server.cpp).
  Json Initialize(const Params& params);
  void DidOpen(const Params& params);
  void DidChange(const Params& params);
  void DidSave(const Params& params);
  void DidClose(const Params& params);
  ProjectIndex* ProjectFor(const std::filesystem::path& file);
  ProjectIndex* LoadProject(const std::filesystem::path& projectFile);
  void Attach(Document& doc);
  Document* DocumentOf(const Params& params);

  // Requests (server_requests.cpp, server_run.cpp).
  Json DocumentSymbols(const Document& doc);
  Json WorkspaceSymbols(const std::string& query);
  Json Definition(const Document& doc, const Params& position);
  Json References(const Document& doc, const Params& params);
  Json Highlights(const Document& doc, const Params& position);
  Json Formatting(const Document& doc, int firstLine, int lastLine);
  Json CodeLenses(const Document& doc);
  Json Hover(const Document& doc, const Params& position);
  void PublishDiagnostics(const Document& doc);

  // Helpers shared by the requests.
  const XrefItem* ItemAt(const Document& doc, int line, size_t column) const;
  Json Position(std::string_view utf8Line, int line, size_t chars) const;
  Json Range(std::string_view utf8Line, int line, size_t from, size_t to) const;
  // The ranges of an item's places in one line of a project file (the whole names
  // as they stand outside literals and comments).
  std::vector<Json> PlaceRanges(const ProjectIndex& project, XrefPlace place,
                                const std::string& key);
  // A line of a project file: from the client's text when it is open, else from the
  // disk (read once per request); empty past the end.
  struct LineText {
    std::string bytes, utf8;
  };
  LineText LineAt(const ProjectIndex& project, uint32_t file, int line);
  const Document* OpenDocument(const ProjectIndex& project, uint32_t file) const;
  Json Location(const ProjectIndex& project, uint32_t file, Json range) const;

  RpcChannel& channel_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  bool initialized_ = false, shutdown_ = false, exited_ = false;
  bool lensRefresh_ = false;  // the client takes workspace/codeLens/refresh
  int margin_ = 0, step_ = 3;
  std::filesystem::path root_;
  std::vector<std::unique_ptr<ProjectIndex>> projects_;
  std::map<std::filesystem::path, std::string> failed_;  // project file -> why
  std::map<std::string, Document> documents_;            // by URI
  // Lines of files that are not open, read for one request at a time.
  std::map<std::pair<const ProjectIndex*, uint32_t>, std::vector<std::string>> diskLines_;
  long long nextRequestId_ = 1;
  std::chrono::steady_clock::time_point lastTraceCheck_;
};

}  // namespace lumetra::lsp
