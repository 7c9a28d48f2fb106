#include <cstdio>

int standinVersion();
const char* standinPatches();

int main()
{
    std::printf ("version %d, patches %s\n", standinVersion(), standinPatches());
}
