/*
 * Passes the command line to ts::runMain and returns its result.
 */
#include "app/Game.hpp"

int main(int argc, char** argv) { return ts::runMain(argc, argv); }
