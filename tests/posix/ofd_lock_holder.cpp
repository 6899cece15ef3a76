// Another node of the board on the Linux host, for the lock tests of the
// Windows build under wine: holds byte 407 of a file with an
// open-file-description lock (F_OFD_SETLK), as the Linux build and dosemu2
// do, says so with one "L" on standard output (or "E" when it cannot), and
// lets go when it ends: after MS milliseconds, or when its standard input
// ends (MS 0).
//
// Usage: deskmail_ofd_lock_holder FILE MS
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int fd = ::open(argv[1], O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 407;
  lock.l_len = 1;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    (void)!::write(1, "E", 1);
    return 1;
  }
  (void)!::write(1, "L", 1);
  const unsigned long ms = std::strtoul(argv[2], nullptr, 10);
  if (ms > 0) {
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    ::nanosleep(&wait, nullptr);
  } else {
    char c = 0;
    while (::read(0, &c, 1) == 1) {
    }
  }
  return 0;  // the lock goes with the process
}
