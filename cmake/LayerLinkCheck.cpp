// The program each engine layer is linked into, whole, with only the layers below it: it runs
// nothing; that it links is the check (see engine/CMakeLists.txt).
int main() { return 0; }
