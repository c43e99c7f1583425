// lumetra-cli lsp: the language server on standard input and output, for an
// editor's language client (one process per editor session).
#include <csignal>
#include <cstdio>

#include "app/cli/command_registry.h"
#include "lsp/rpc_channel.h"
#include "lsp/server.h"

namespace lumetra::cli {

namespace {

int RunLsp(const CliArgs& args) {
  if (!args.empty()) return UsageError("unexpected argument " + args[0]);
  // A client that goes away ends the session through the input's end, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  lsp::RpcChannel channel(0, 1);
  lsp::Server server(channel);
  return server.Run();
}

const CliCommand kLsp{
    "lsp", "", {}, "the language server for editors, on standard input/output", RunLsp};

}  // namespace

}  // namespace lumetra::cli
