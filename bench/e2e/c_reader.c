/* The plain C reference for the receive throughput: opens the line raw, sends 'T', reads
 * COUNT bytes with read() into one buffer, sends 'A'.
 *   c_reader DEVICE COUNT */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        fprintf(stderr, "usage: c_reader DEVICE COUNT\n");
        return 64;
    }
    const long nCount = atol(argv[2]);
    const int fd = open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0) {
        perror(argv[1]);
        return 2;
    }
    struct termios tio;
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIFLUSH);
    static unsigned char buf[65536];
    if (write(fd, "T", 1) != 1)
        return 2;
    long nRead = 0;
    while (nRead < nCount) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return 2;
        nRead += n;
    }
    if (write(fd, "A", 1) != 1)
        return 2;
    tcdrain(fd);
    close(fd);
    return 0;
}
