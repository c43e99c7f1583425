// lumetra-cli: the engines' operations from a shell.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/command_registry.h"

namespace lumetra::cli {

namespace {
std::vector<const CliCommand*>& Registry() {
  static std::vector<const CliCommand*> commands;
  return commands;
}
}  // namespace

CliCommand::CliCommand(const char* n, const char* u, const char* s, CliRun r)
    : name(n), usage(u), summary(s), run(r) {
  Registry().push_back(this);
}

const std::vector<const CliCommand*>& Commands() { return Registry(); }

CliOptions& Options() {
  static CliOptions options;
  return options;
}

static void Usage(std::FILE* to) {
  std::fprintf(to, "usage: lumetra-cli [--ide] COMMAND ARGS...\n\ncommands:\n");
  for (const CliCommand* c : Commands()) std::fprintf(to, "  %-44s %s\n", c->usage, c->summary);
}

}  // namespace lumetra::cli

int main(int argc, char** argv) {
  using namespace lumetra::cli;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    if (std::strcmp(argv[i], "--ide") == 0) {
      Options().ide = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "lumetra-cli: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 1;
    }
  }
  if (i >= argc) {
    Usage(stderr);
    return 1;
  }
  for (const CliCommand* c : Commands()) {
    if (std::strcmp(c->name, argv[i]) == 0) {
      CliArgs args(argv + i + 1, argv + argc);
      try {
        return c->run(args);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
    }
  }
  std::fprintf(stderr, "lumetra-cli: unknown command %s\n", argv[i]);
  Usage(stderr);
  return 1;
}
