// An SQLite VFS for fault tests: wraps the default one, becomes the default,
// and fails the Nth open, write, sync or lock of files under a path (once, or
// from then on) with the code asked for.
#pragma once

#include <string>

namespace testing_support {

enum class FaultOp { OPEN, WRITE, SYNC, LOCK };

struct Fault {
  FaultOp op;
  int nth = 1;           // the first matching call after arm() is 1
  bool forever = false;  // every call from the Nth on fails
  int code = 10;         // SQLITE_IOERR
};

class FaultyVfs {
 public:
  static void install();  // once per process; idempotent
  // Only files whose path starts with pathPrefix are affected.
  static void arm(const Fault& fault, const std::string& pathPrefix);
  static void disarm();
  static int failures();  // calls failed since arm()
};

}  // namespace testing_support
