/* The plain TCP reference for the round trip over a device server: connects to HOST:PORT
 * (a raw TCP port of ser2net), then COUNT times writes an 8-byte packet and waits with
 * poll() and read() until its 8 bytes have come back.
 *   c_tcp_roundtrip HOST PORT COUNT */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static const unsigned char kPacket[8] = {0x02, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x03};

int main(int argc, char* argv[])
{
    if (argc != 4) {
        fprintf(stderr, "usage: c_tcp_roundtrip HOST PORT COUNT\n");
        return 64;
    }
    const long nCount = atol(argv[3]);
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* pAddr = NULL;
    if (getaddrinfo(argv[1], argv[2], &hints, &pAddr) != 0) {
        fprintf(stderr, "%s: unknown host\n", argv[1]);
        return 2;
    }
    const int fd = socket(pAddr->ai_family, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, pAddr->ai_addr, pAddr->ai_addrlen) != 0) {
        perror("connect");
        return 2;
    }
    freeaddrinfo(pAddr);
    const int nOne = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
    for (long i = 0; i < nCount; ++i) {
        if (write(fd, kPacket, sizeof kPacket) != (ssize_t)sizeof kPacket) {
            perror("write");
            return 2;
        }
        size_t nGot = 0;
        while (nGot < sizeof kPacket) {
            struct pollfd pfd = {fd, POLLIN, 0};
            if (poll(&pfd, 1, 10000) <= 0) {
                fprintf(stderr, "no echo\n");
                return 2;
            }
            unsigned char buf[64];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                fprintf(stderr, "connection closed\n");
                return 2;
            }
            nGot += (size_t)n;
        }
    }
    close(fd);
    return 0;
}
