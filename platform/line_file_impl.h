/*
 * Runs fn between opening the reader and committing the rewriter; if fn throws, nothing is
 * committed.
 */
#pragma once

namespace lumetra {

template <class Fn>
bool RewriteLines(const std::filesystem::path& file, Fn&& fn) {
  LineReader reader(file);
  if (reader.IsBinaryForm()) return false;
  LineRewriter writer(file, reader.Style());
  fn(reader, writer);
  writer.Commit();
  return true;
}

}  // namespace lumetra
