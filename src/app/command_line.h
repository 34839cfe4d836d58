#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1.h"
#include "batch/batch_run.h"

namespace tessaline::app {

inline constexpr int kExitUsage = 2;
inline constexpr std::string_view kProgramName = "tessaline-works";

// What the command line asks for.
struct CommandLine {
  enum class Action { Window, Batch, Undo, AskUndo, Help, Version, UsageError };

  Action action = Action::Window;
  // The window's start-up paths (file: URLs already turned into paths),
  // made absolute as a drop's paths are.
  std::vector<std::string> paths;
  batch::BatchRequest batch;
  // The options every Qt program takes, with their values, for the window's
  // application object to read: the program's own name first.
  std::vector<std::string> qtArguments;
  // Help and Version: what to print. UsageError: the one-line complaint.
  std::string text;
};

// Reads the arguments, the program's own name first, as the bytes they are:
// no application object and no display is needed, and a path that is not
// UTF-8 comes through unchanged. Qt's own options are set aside for the
// window, whatever the action.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Where a test takes the place of the real window's surroundings.
struct RunHooks {
  std::function<Form1Options()> windowOptions;
  // Runs once the window has taken its start-up paths.
  std::function<void(Form1&)> started;
};

// The whole program for these arguments: a window only when one is asked
// for. Gives the process's exit code.
int RunProgram(int argc, char** argv, const RunHooks& hooks = {});

}  // namespace tessaline::app
