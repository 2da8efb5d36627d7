// Unicode entry point of the Windows GUI executable (linked with -municode).
// Ruvo takes no arguments.
#include "program.h"

int wmain(int, wchar_t**) { ruvo::runProgram(); }
