#pragma once

// Line speeds of any rate (14400 baud has no termios constant): set and read
// through the kernel's termios2 interface.

namespace lumi::player {

// Sets the input and output speed of the serial line `fd`; false on failure.
bool SetLineSpeed(int fd, int baud);
// The output speed of the serial line `fd`, or -1.
int LineSpeed(int fd);

}  // namespace lumi::player
