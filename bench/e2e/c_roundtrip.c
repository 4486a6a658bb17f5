/* The plain C reference for the round trip: COUNT times, writes an 8-byte packet and waits
 * with poll() and read() until its 8 bytes have come back.
 *   c_roundtrip DEVICE COUNT */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const unsigned char kPacket[8] = {0x02, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x03};

int main(int argc, char* argv[])
{
    if (argc != 3) {
        fprintf(stderr, "usage: c_roundtrip DEVICE COUNT\n");
        return 64;
    }
    const long nCount = atol(argv[2]);
    const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        perror(argv[1]);
        return 2;
    }
    struct termios tio;
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIFLUSH);
    for (long i = 0; i < nCount; ++i) {
        if (write(fd, kPacket, sizeof kPacket) != (ssize_t)sizeof kPacket)
            return 2;
        unsigned char buf[sizeof kPacket];
        size_t nGot = 0;
        while (nGot < sizeof buf) {
            struct pollfd pfd = {fd, POLLIN, 0};
            if (poll(&pfd, 1, 5000) <= 0)
                return 2;
            const ssize_t n = read(fd, buf + nGot, sizeof buf - nGot);
            if (n > 0)
                nGot += (size_t)n;
        }
        if (memcmp(buf, kPacket, sizeof kPacket) != 0)
            return 1;
    }
    close(fd);
    return 0;
}
