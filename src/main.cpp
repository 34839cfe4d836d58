#include "app/command_line.h"
#include "platform/posix/standard_streams.h"

int main(int argc, char** argv) {
  tessaline::platform::posix::OpenStandardStreams();
  return tessaline::app::RunProgram(argc, argv);
}
