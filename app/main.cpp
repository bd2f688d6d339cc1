#include <cstdio>

int main() {
    std::puts("plivon for SharePoint Server: the user interface is not built yet.");
    return 0;
}
