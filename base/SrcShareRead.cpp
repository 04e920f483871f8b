#include "base/SrcShareRead.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/String.h"

namespace base {

bool CanShareRead(std::u16string_view fileName) {
  if (fileName.empty()) return false;
  std::string path = platform::StringToUtf8(fileName);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool writerOpen = false;
  // A writer that opens the file while we hold the lease makes the kernel signal
  // the holder; the default SIGIO would end the program, SIGURG is ignored.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) fcntl(fd, F_SETLEASE, F_UNLCK);
  else writerOpen = errno == EAGAIN;
  close(fd);
  return writerOpen;
}

}  // namespace base
