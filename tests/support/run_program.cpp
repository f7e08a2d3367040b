/*
 * Runs a child process with its output sent to two files, then collects its exit code and that
 * text. startProgram() returns without waiting; finishProgram() waits first and reads afterwards,
 * so it must be given the same two paths.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

std::string slurp(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

pid_t startProgram(std::vector<std::string> args, const std::string& out, const std::string& err,
                   const std::string& emulator, const std::vector<std::string>& extraEnv) {
  if (!emulator.empty()) args.insert(args.begin(), emulator);
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must not change or grow from here on.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = extraEnv;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path to the program.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Outcome finishProgram(pid_t pid, const std::string& out, const std::string& err) {
  Outcome run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    // A child killed by signal 9 gives 137.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

}  // namespace testing_support
