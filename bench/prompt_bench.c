/* Peak memory and start-up of whole runs, for bench/summary.sh: for each
   program, interleaved round by round so that the machine's drift falls on
   all alike,
     - a run with both handles redirected (standard input from IN, standard
       output and error to /dev/null, no controlling terminal): its peak RSS;
     - a run on a fresh 80 x 25 pseudo-terminal of its own: the time from
       the fork to the prompt's "game?" on the terminal, then "Ace" and
       Enter typed, and the run's peak RSS.
   A terminal's answer to primary device attributes (CSI c) is given, as
   every terminal gives one. Prints one line per program: its name, then the
   medians of redirected RSS (kB), RSS at the prompt (kB) and microseconds to
   the prompt. Benchmarks only.
     prompt_bench RUNS IN PREFIX NAME=PROGRAM...   (in the game folder) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void fail(const char* what, const char* program) {
    fprintf(stderr, "prompt_bench: %s: %s\n", program, what);
    exit(1);
}

static long long nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long ended(pid_t pid, const char* program) {
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) fail("wait4", program);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the run failed", program);
    return usage.ru_maxrss;
}

static long redirected(const char* program, const char* in, const char* prefix) {
    pid_t pid = fork();
    if (pid == 0) {
        int input = open(in, O_RDONLY), null = open("/dev/null", O_WRONLY);
        setsid();
        dup2(input, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program, program, prefix, (char*)0);
        _exit(127);
    }
    return ended(pid, program);
}

static void atPrompt(const char* program, const char* prefix, long* rss, long* us) {
    struct winsize size = {25, 80, 0, 0};
    char seen[1 << 16], chunk[4096];
    size_t have = 0;
    int master, answered = 0;
    long long start = nowNs();
    pid_t pid = forkpty(&master, NULL, NULL, &size);
    if (pid < 0) fail("forkpty", program);
    if (pid == 0) {
        execl(program, program, prefix, (char*)0);
        _exit(127);
    }
    for (;;) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) fail("no prompt within 5 s", program);
        ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) fail("the terminal closed before the prompt", program);
        if (have + (size_t)n > sizeof seen) have = 0;
        memcpy(seen + have, chunk, (size_t)n);
        have += (size_t)n;
        if (!answered && (memmem(seen, have, "\033[c", 3) || memmem(seen, have, "\033[0c", 4))) {
            answered = 1;
            if (write(master, "\033[?62;22c", 9) != 9) fail("answer", program);
        }
        if (memmem(seen, have, "game?", 5)) break;
    }
    *us = (nowNs() - start) / 1000;
    if (write(master, "Ace\r", 4) != 4) fail("typing", program);
    for (;;) { /* to the end: a read fails once the run has closed the terminal */
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1 || read(master, chunk, sizeof chunk) <= 0) break;
    }
    *rss = ended(pid, program);
    close(master);
}

static int byValue(const void* a, const void* b) {
    long x = *(const long*)a, y = *(const long*)b;
    return (x > y) - (x < y);
}

static long median(long* values, int n) {
    qsort(values, (size_t)n, sizeof *values, byValue);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: prompt_bench RUNS IN PREFIX NAME=PROGRAM...\n");
        return 2;
    }
    int runs = atoi(argv[1]), programs = argc - 4;
    const char *in = argv[2], *prefix = argv[3];
    long* figures = calloc((size_t)(programs * 3 * runs), sizeof(long));
    if (runs < 1 || !figures) return 2;
    for (int r = 0; r < runs; ++r) {
        for (int p = 0; p < programs; ++p) {
            const char* program = strchr(argv[4 + p], '=') + 1;
            long* f = figures + (size_t)(p * 3 * runs);
            f[r] = redirected(program, in, prefix);
            atPrompt(program, prefix, &f[runs + r], &f[2 * runs + r]);
        }
    }
    for (int p = 0; p < programs; ++p) {
        long* f = figures + (size_t)(p * 3 * runs);
        printf("%.*s %ld %ld %ld\n", (int)(strchr(argv[4 + p], '=') - argv[4 + p]), argv[4 + p],
               median(f, runs), median(f + runs, runs), median(f + 2 * runs, runs));
    }
    return 0;
}
