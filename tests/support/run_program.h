// Runs a program as a child process, its output through files so nothing blocks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
  int code = -1;  // the exit code, 128 + the signal when killed, -1 when it never ran
  std::string out, err;
};

// The whole file at path; empty when it cannot be read.
std::string slurp(const std::string& path);

// Starts args[0] with args, stdout to the file out and stderr to err. Under
// emulator when it is not empty (a cross build's programs run under it).
// extraEnv entries come before the current environment. Returns the process
// id, 0 when it cannot start.
pid_t startProgram(std::vector<std::string> args, const std::string& out, const std::string& err,
                   const std::string& emulator = "", const std::vector<std::string>& extraEnv = {});

// Waits for pid (when it started) and reads what it wrote to out and err.
Outcome finishProgram(pid_t pid, const std::string& out, const std::string& err);

}  // namespace testing_support
