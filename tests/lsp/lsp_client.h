// A language client for the server tests: the server's output goes to a file the
// client reads back after each message, split into responses, notifications and
// the server's own requests.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lsp/lsp_text.h"
#include "lsp/rpc_channel.h"
#include "lsp/server.h"
#include "platform/cp1252.h"
#include "platform/json_value.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

// Runs the server inside the test's process. Send hands a message straight to Handle and then
// reads back what has been written to the file so far, so anything the server writes at another
// time turns up with the next Send.
class LspClient {
 public:
  LspClient() {
    const std::string out = (dir_ / "out").string();
    fd_ = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // No input descriptor: messages go in through Handle, and the channel serves only for output.
    channel_ = std::make_unique<lsp::RpcChannel>(-1, fd_);
    server_ = std::make_unique<lsp::Server>(*channel_);
  }
  ~LspClient() { ::close(fd_); }

  // The messages the server sent for text.
  std::vector<Json> Send(const std::string& text) {
    server_->Handle(text);
    return Take();
  }
  std::vector<Json> SendMessage(const Json& message) { return Send(WriteJson(message)); }

  // A request's response (the other messages go to `others`).
  Json Request(const std::string& method, Json params = Json()) {
    Json m;
    m.Set("jsonrpc", "2.0");
    m.Set("id", ++id_);
    m.Set("method", method);
    // Null parameters are left out of the message altogether, not sent as null.
    if (!params.IsNull()) m.Set("params", std::move(params));
    Json response;
    for (Json& got : SendMessage(m)) {
      // The server numbers its own requests too, so an equal id is not enough: only a message
      // without a method is a response. Ids start at 1, so the default of -1 matches none. With no
      // match the caller gets a null Json.
      if (got.Get("id").Int(-1) == id_ && !got.Has("method"))
        response = std::move(got);
      else
        others.push_back(std::move(got));
    }
    return response;
  }
  void Notify(const std::string& method, Json params) {
    Json m;
    m.Set("jsonrpc", "2.0");
    m.Set("method", method);
    m.Set("params", std::move(params));
    for (Json& got : SendMessage(m)) others.push_back(std::move(got));
  }

  // initialize with rootUri root (and the client's encodings, options), then
  // initialized.
  Json Initialize(const std::filesystem::path& root, bool utf8 = false, Json options = Json(),
                  bool lensRefresh = false) {
    Json params;
    params.Set("rootUri", lsp::UriOfPath(root));
    Json& caps = params.Set("capabilities", Json::Object());
    if (utf8)
      caps.Set("general", Json::Object()).Set("positionEncodings", Json::Array()).Push("utf-8");
    if (lensRefresh)
      caps.Set("workspace", Json::Object())
          .Set("codeLens", Json::Object())
          .Set("refreshSupport", true);
    if (!options.IsNull()) params.Set("initializationOptions", std::move(options));
    Json result = Request("initialize", std::move(params));
    Notify("initialized", Json::Object());
    return result;
  }
  // Opens a file with its text on disk (Windows-1252) as the client holds it (UTF-8).
  std::string Open(const std::filesystem::path& file) {
    const std::string uri = lsp::UriOfPath(file);
    Json params;
    Json& doc = params.Set("textDocument", Json::Object());
    doc.Set("uri", uri);
    doc.Set("languageId", "vb");
    doc.Set("version", 1);
    doc.Set("text", Cp1252Text(ReadBytes(file)));
    Notify("textDocument/didOpen", std::move(params));
    return uri;
  }
  static Json At(const std::string& uri, int line = -1, int character = 0) {
    Json params;
    params.Set("textDocument", Json::Object()).Set("uri", uri);
    if (line >= 0) {
      Json& p = params.Set("position", Json::Object());
      p.Set("line", line);
      p.Set("character", character);
    }
    return params;
  }
  // The notifications of method among `others`, taken out.
  std::vector<Json> Taken(const std::string& method) {
    std::vector<Json> found, rest;
    // Both lists keep the order of arrival. What is taken is gone from others, so a call whose
    // result is dropped clears the earlier messages.
    for (Json& m : others) (m.Get("method").text == method ? found : rest).push_back(std::move(m));
    others = std::move(rest);
    return found;
  }
  lsp::Server& server() { return *server_; }
  std::vector<Json> others;

 private:
  static std::string Cp1252Text(const std::string& bytes) { return Cp1252ToUtf8(bytes); }
  // Reads the whole file, then empties it and rewinds. The channel writes through the same
  // descriptor and so shares its offset; without the rewind its next write would start past a gap
  // of zero bytes.
  std::vector<Json> Take() {
    std::vector<Json> messages;
    std::string all;
    ::lseek(fd_, 0, SEEK_SET);
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) all.append(chunk, n);
    ::ftruncate(fd_, 0);
    ::lseek(fd_, 0, SEEK_SET);
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = all.find("\r\n\r\n", at);
      // "Content-Length: " is 16 characters, and the length must be the only header. For
      // "Content-Length: 17" at 0, end is 18, the number is the two characters from 16, the body
      // starts at 22 and the next message at 39.
      const size_t length = std::stoul(all.substr(at + 16, end - at - 16));
      messages.push_back(ParseJson(std::string_view(all).substr(end + 4, length)));
      at = end + 4 + length;
    }
    return messages;
  }
  TempDir dir_;
  int fd_ = -1;
  std::unique_ptr<lsp::RpcChannel> channel_;
  // Declared after channel_, on which it is built, so that it is destroyed first.
  std::unique_ptr<lsp::Server> server_;
  int id_ = 0;
};

}  // namespace lumetra::test
