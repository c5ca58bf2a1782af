// Kept apart from the sources that include <termios.h>: the kernel's termios
// structures clash with the C library's.

#include "player/SerialSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace lumi::player {

bool SetLineSpeed(int fd, int baud) {
    if (fd < 0 || baud <= 0) return false;
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

int LineSpeed(int fd) {
    termios2 t{};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0) return -1;
    return static_cast<int>(t.c_ospeed);
}

}  // namespace lumi::player
