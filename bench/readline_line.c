/* A comparison baseline for bench/input_bench.sh: one line read with GNU
   readline at the same prompt. Not part of the program. */
#include <readline/readline.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    char* line = readline("What name will you use for the game? ");
    if (line) {
        FILE* f = fopen("line.txt", "w");
        if (f) {
            fputs(line, f);
            fclose(f);
        }
        free(line);
    }
    return 0;
}
