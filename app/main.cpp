// Entry point for platforms whose programs start at main(). Ruvo takes no
// arguments.
#include "program.h"

int main() { ruvo::runProgram(); }
