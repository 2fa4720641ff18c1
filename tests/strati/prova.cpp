// One include, compiled against one library's published headers.
#include ZTR_PROVA_INTESTAZIONE

int main() { return 0; }
