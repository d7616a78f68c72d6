#include "platform/posix/FileStamp.h"

namespace zel::platform::posix {
namespace {

// The stamp a moment before `t`.
timespec JustBefore(timespec t) {
  if (t.tv_nsec > 0) return {t.tv_sec, t.tv_nsec - 1};
  return {t.tv_sec - 1, 999999999};
}

} // namespace

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
bool operator==(const Signature& a, const Signature& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
         a.changed == b.changed;
}

Signature SignatureOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool IsRacy(const Signature& s, const timespec& readStart) {
  const timespec stamp = s.modified < s.changed ? s.changed : s.modified;
  if (stamp.tv_nsec == 0) return readStart.tv_sec < stamp.tv_sec + 2;
  return !(stamp < readStart);
}

bool MarkOurs(int fd, struct stat& st) {
  const timespec ours = JustBefore(st.st_mtim);
  const timespec times[2] = {{0, UTIME_OMIT}, ours};
  if (::futimens(fd, times) != 0 || ::fstat(fd, &st) != 0) return false;
  return st.st_mtim == ours;
}

} // namespace zel::platform::posix
