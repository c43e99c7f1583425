// What every writer of a work file (a new text written beside its target, then
// renamed over it) shares: complete writes, the mode of a new file, and a lock that
// marks a work file as being written. The lock lets the clean-up of work files a
// killed run left behind tell them from those a running program still writes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace lumetra {

// 0, or the errno of the write that failed (EINTR retried, short writes resumed).
int WriteFully(int fd, const char* data, size_t size);
// 0666 less the process's umask: the mode a file created anew gets.
mode_t NewFileMode();
// Marks the open work file as being written until fd is closed (an advisory lock;
// on a file system without locks nothing is marked).
void MarkWorkFileInUse(int fd);
// The work file is held by a writer that is still running.
bool WorkFileInUse(const std::filesystem::path& file);

}  // namespace lumetra
