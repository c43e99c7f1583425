#include "model/source_holders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "model/project_rewrite.h"
#include "platform/safe_rewrite.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

// /proc/PID/comm, "" when it cannot be read.
std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The pid /proc/locks gives for a held lock on the inode (not one waited for),
// -1 when it names none. A line: "1: FLOCK  ADVISORY  WRITE 4242 08:02:1234 0 EOF"
// (the device's numbers in hex, the inode's in decimal).
long PidFromProcLocks(const struct stat& file) {
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long>(file.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string id, kind, mode, access, device;
    long pid = -1;
    if (!(fields >> id >> kind >> mode >> access >> pid >> device)) continue;
    if (device == want && pid > 0) return pid;
  }
  return -1;
}

// A process other than this one with the file open: the lock's maker may have
// ended and left it to a child (flock(1) does), so the open files are looked at.
long PidWithFileOpen(const struct stat& file) {
  std::error_code ec;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", ec)) {
    const std::string name = process.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(name);
    if (pid == ::getpid()) continue;
    std::error_code fdError;
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
      struct stat st {};
      if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == file.st_dev &&
          st.st_ino == file.st_ino)
        return pid;
    }
  }
  return -1;
}

std::string Holder(long pid, const struct stat& file) {
  if (pid <= 0 || pid == ::getpid() || ProcessName(pid).empty()) pid = PidWithFileOpen(file);
  const std::string name = pid > 0 ? ProcessName(pid) : std::string();
  if (name.empty()) return "Another Program";
  return name + " (Process " + std::to_string(pid) + ")";
}

}  // namespace

std::string LockHolder(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  // A record lock of another process on any part of the file.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
    return Holder(probe.l_pid > 0 ? probe.l_pid : PidFromProcLocks(st), st);
  // A flock lock: ours is refused while another one is held.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK ? Holder(PidFromProcLocks(st), st) : std::string();
  ::flock(fd, LOCK_UN);
  return {};
}

std::string SourceRewriteRefusal(const std::vector<SourceEntry>& entries) {
  for (const SourceEntry& entry : entries) {
    if (IsReadOnlySource(entry.path)) continue;
    const fs::path dir = RealTarget(entry.path).parent_path();
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
      return "Cannot Rewrite Project File " + entry.name + ": Its Directory " + dir.string() +
             " Does Not Let Lumetra Create Files.";
    if (const std::string holder = LockHolder(entry.path); !holder.empty())
      return "Project File " + entry.name + " Is Locked By " + holder + "; Close It There First.";
  }
  return {};
}

}  // namespace lumetra
