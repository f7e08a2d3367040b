/*
 * Puts a thin layer between SQLite and its default VFS. xOpen places a File in front of the real
 * file's memory, and the methods in kMethods forward to that real file. Opens, writes, syncs and
 * stronger locks first ask fail(), which counts them against the armed fault and may return its
 * code instead. The armed state is shared by all connections and guarded by one mutex. install()
 * must run before a database is opened, because files opened earlier do not pass through here.
 */
#include "tests/support/faulty_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace testing_support {

namespace {

// The prefix and failure count outlive disarm(), which clears just the flag. Matching calls are
// counted only while the flag is on.
struct Armed {
  bool on = false;
  Fault fault{FaultOp::OPEN};
  std::string prefix;
  int calls = 0;
  int failures = 0;
};

std::mutex gMutex;
Armed gArmed;
sqlite3_vfs* gReal = nullptr;
// SQLite keeps the pointer it is given at registration, so this must live as long as the process.
sqlite3_vfs gVfs;

// SQLite sees this as a sqlite3_file, so base must stay the first member for the casts to work.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps it valid until the file closes
};

// A null name, which SQLite uses for temporary files, and an empty prefix both count as not
// watched.
bool watched(const char* name) {
  std::lock_guard lock(gMutex);
  return name && !gArmed.prefix.empty() &&
         std::strncmp(name, gArmed.prefix.c_str(), gArmed.prefix.size()) == 0;
}

// The code to fail with, or SQLITE_OK.
int fail(FaultOp op, bool isWatched) {
  if (!isWatched) return SQLITE_OK;
  // watched() has released the mutex by now; holding it across both calls would deadlock, as
  // std::mutex is not recursive.
  std::lock_guard lock(gMutex);
  if (!gArmed.on || gArmed.fault.op != op) return SQLITE_OK;
  const int n = ++gArmed.calls;
  // With nth = 3, calls 1 and 2 pass and call 3 fails; call 4 passes again unless forever is set.
  if (n == gArmed.fault.nth || (gArmed.fault.forever && n > gArmed.fault.nth)) {
    ++gArmed.failures;
    return gArmed.fault.code;
  }
  return SQLITE_OK;
}

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
bool isWatched(sqlite3_file* f) { return watched(reinterpret_cast<File*>(f)->name); }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (int rc = fail(FaultOp::WRITE, isWatched(f))) return rc;
  return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  if (int rc = fail(FaultOp::SYNC, isWatched(f))) return rc;
  return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
  // Shared locks, taken for reading, pass uncounted, so a LOCK fault hits the steps towards
  // writing.
  if (level > SQLITE_LOCK_SHARED) {
    if (int rc = fail(FaultOp::LOCK, isWatched(f))) return rc;
  }
  return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // The WAL writer lock: what another process holding the save would block.
  if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE)) {
    if (int rc = fail(FaultOp::LOCK, isWatched(f))) return rc;
  }
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), o, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), o, p);
}

const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  File* f = reinterpret_cast<File*>(file);
  // SQLite closes a file after a failed open only if pMethods is set, so it stays null until there
  // is a real file to close.
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->name = name;
  if (int rc = fail(FaultOp::OPEN, watched(name))) return rc;
  const int rc = gReal->xOpen(gReal, name, f->real, flags, outFlags);
  // Tests pMethods and not rc: a real open that failed but set its methods must still be closed
  // through the wrapper.
  if (f->real->pMethods) f->base.pMethods = &kMethods;
  return rc;
}

}  // namespace

void FaultyVfs::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The default must be looked up before the wrapper is registered, or it would find itself and
    // recurse.
    gReal = sqlite3_vfs_find(nullptr);
    gVfs = *gReal;
    gVfs.iVersion = gReal->iVersion;
    // SQLite allocates this many bytes per file: File first, then the real VFS's own data at f +
    // 1.
    gVfs.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
    gVfs.zName = "faulty";
    gVfs.pAppData = nullptr;
    gVfs.xOpen = xOpen;
    sqlite3_vfs_register(&gVfs, 1);
  });
}

void FaultyVfs::arm(const Fault& fault, const std::string& pathPrefix) {
  std::lock_guard lock(gMutex);
  // Replaces the whole state, so both counters start again from zero.
  gArmed = Armed{true, fault, pathPrefix, 0, 0};
}

void FaultyVfs::disarm() {
  std::lock_guard lock(gMutex);
  gArmed.on = false;
}

int FaultyVfs::failures() {
  std::lock_guard lock(gMutex);
  return gArmed.failures;
}

}  // namespace testing_support
