/*
 * Hands the command line to runProgram and returns its result.
 */
#include "Program.h"

int main(int argc, char** argv)
{
    return tarvonel::runProgram(argc, argv);
}
