/*
 * Passes the command line and standard streams to runRoadcrew() and returns its status.
 */
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) { return rc::runRoadcrew(argc, argv, std::cout, std::cerr); }
