#pragma once
// What the host's stamps can prove about a file or directory being unchanged since it was read.
// Two reads that see the same stamps (device, inode, size, modification and change times with
// nanoseconds) saw the same content, except where a change came within the clock tick of the
// stamps themselves: the kernel stamps with a coarse clock. A reader marks such a stamp racy and
// looks at the content again; a writer can instead mark the stamp as its own (MarkOurs).
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

namespace zel::platform::posix {

struct Signature {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

bool operator==(const timespec& a, const timespec& b);
bool operator<(const timespec& a, const timespec& b);
bool operator==(const Signature& a, const Signature& b);

Signature SignatureOf(const struct stat& st);

// The clock the kernel stamps files with.
timespec CoarseNow();

// Whether an entry stamped `s`, read from `readStart` on (the clock before the read), can have
// changed again within the same tick without any visible difference in its stamps. Stamps of
// whole seconds suggest a file system that keeps no more than that (or two seconds), so those get
// a window of two seconds.
bool IsRacy(const Signature& s, const timespec& readStart);

// After a change the stamps are as new as the kernel clock, so a second change within the same
// tick would leave them as they are. Setting the modification time of the open file or directory
// `fd` back by a nanosecond gives it stamps that no later change can produce: any change after
// this one sets the time to the clock again. `st` is the status after the change and becomes the
// status after the marking. False where that cannot be done (no rights to set times, or a file
// system that keeps no nanoseconds): then the stamps prove nothing until the next read.
bool MarkOurs(int fd, struct stat& st);

} // namespace zel::platform::posix
