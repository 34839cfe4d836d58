#include "app/command_line.h"

int main(int argc, char** argv) { return tessaline::app::RunProgram(argc, argv); }
