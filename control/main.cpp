#include <cstdio>

int main()
{
    std::puts(" VARDEL   Release  00.10");
    return 0;
}
