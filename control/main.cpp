/*
 * Passes the command line to mainprog as strings.
 */
#include "control/runctl.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // argv[0] stays in as element 0.
    mainprog(std::vector<std::string>(argv, argv + argc));
}
