/* The direct floor for this job: the same reads and writes as floor.c, made
   with open, read and write themselves (no stdio buffers, no stat of a
   stream). It reads config.qdr and one line of standard input and writes the
   same DOOR.SYS and the same standard output as kestrin does with both
   handles redirected. Benchmarks only. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static unsigned char decode(unsigned char b) {
    if (b & 1) return (unsigned char)((b + 1) / 2);
    return (unsigned char)(b % 4 == 0 ? b / 2 : b / 2 + 1);
}

static size_t put(char* to, size_t at, const char* s) {
    size_t n = strlen(s);
    memcpy(to + at, s, n);
    return at + n;
}

int main(int argc, char** argv) {
    static const char banner[] =
        "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n"
        "What name will you use for the game? ";
    unsigned char rec[204] = {0};
    char sysop[33], name[256], path[512], drop[2048];
    size_t n = 0, i, at = 0;
    ssize_t got;
    int fd = open("config.qdr", O_RDONLY);
    if (fd >= 0) {
        if (read(fd, rec, sizeof rec) < 0) return 1;
        close(fd);
    }
    for (i = 172; i < 204 && rec[i] != ' '; ++i) sysop[n++] = (char)decode(rec[i]);
    sysop[n] = 0;
    if (write(1, banner, sizeof banner - 1) < 0) return 1;
    got = read(0, name, sizeof name - 1);
    if (got <= 0) return 0;
    name[got] = 0;
    name[strcspn(name, "\r\n")] = 0;
    at = put(drop, 0, name);
    at = put(drop, at, "\r\n");
    if (write(1, drop, at) < 0) return 1;

    at = put(drop, 0, "COM0:\r\n0\r\n0\r\n0\r\n0\r\nY\r\nN\r\nN\r\nN\r\n");
    at = put(drop, at, name);
    at = put(drop, at, "\r\nNowhere, Special\r\n");
    for (i = 0; i < 6; ++i) at = put(drop, at, "0\r\n");
    at = put(drop, at, "30000\r\n500\r\nGR\r\n");
    for (i = 0; i < 14; ++i) at = put(drop, at, "0\r\n");
    at = put(drop, at, sysop);
    at = put(drop, at, "\r\n");
    at = put(drop, at, name);
    at = put(drop, at, "\r\n");
    for (i = 0; i < 16; ++i) at = put(drop, at, "0\r\n");
    n = strlen(argc > 1 ? argv[1] : "");
    memcpy(path, argc > 1 ? argv[1] : "", n);
    memcpy(path + n, "DOOR.SYS", 9);
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 0;
    if (write(fd, drop, at) < 0) return 1;
    close(fd);
    return 0;
}
