/*
 * Passes the command line to runUpdater and returns its result as the exit code.
 */
#include "Program.h"

int main(int argc, char** argv)
{
    return tarvonel::update::runUpdater(argc, argv);
}
