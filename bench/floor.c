/* The floor for this job: a minimal C program that reads config.qdr and one
   line of standard input and writes the same DOOR.SYS and the same standard
   output as kestrin does with both handles redirected. Benchmarks only. */
#include <stdio.h>
#include <string.h>

static unsigned char decode(unsigned char b) {
    if (b & 1) return (unsigned char)((b + 1) / 2);
    return (unsigned char)(b % 4 == 0 ? b / 2 : b / 2 + 1);
}

int main(int argc, char** argv) {
    unsigned char rec[204] = {0};
    char sysop[33], name[256], path[512];
    size_t n = 0, i;
    FILE* f = fopen("config.qdr", "rb");
    if (f) {
        fread(rec, 1, sizeof rec, f);
        fclose(f);
    }
    for (i = 172; i < 204 && rec[i] != ' '; ++i) sysop[n++] = (char)decode(rec[i]);
    sysop[n] = 0;
    printf(
        "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n"
        "What name will you use for the game? ");
    if (!fgets(name, sizeof name, stdin)) return 0;
    name[strcspn(name, "\r\n")] = 0;
    printf("%s\r\n", name);
    snprintf(path, sizeof path, "%sDOOR.SYS", argc > 1 ? argv[1] : "");
    f = fopen(path, "wb");
    if (!f) return 0;
    fprintf(f, "COM0:\r\n0\r\n0\r\n0\r\n0\r\nY\r\nN\r\nN\r\nN\r\n%s\r\nNowhere, Special\r\n", name);
    for (i = 0; i < 6; ++i) fputs("0\r\n", f);
    fputs("30000\r\n500\r\nGR\r\n", f);
    for (i = 0; i < 14; ++i) fputs("0\r\n", f);
    fprintf(f, "%s\r\n%s\r\n", sysop, name);
    for (i = 0; i < 16; ++i) fputs("0\r\n", f);
    fclose(f);
    return 0;
}
