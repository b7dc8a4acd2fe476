#include <cstdio>

// The terminal host comes with the synchronization run; until then the program only says so.
int main() {
    std::fputs("vantro-cli: not built yet\n", stderr);
    return 2;
}
