// A save file seen from outside the store, as another program sees it: its
// bytes, a value, its integrity, SQL run on it.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>

namespace testing_support {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// The settings table as older stores declared it: a NULL key is allowed.
inline constexpr const char* kOlderSettingsTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL);";

// Runs sql on the file through plain SQLite; a refusal fails the test.
void execSql(const std::string& path, const std::string& sql);

// Read-only through the plain unix VFS; on a full disk, where no -shm can be
// made, the file as it stands. nullptr when it cannot be read.
sqlite3* openOutside(const std::string& path);
std::optional<std::string> inFile(const std::string& path, const char* key);
std::string integrityOf(const std::string& path);  // "ok" when whole

}  // namespace testing_support
