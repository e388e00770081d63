#pragma once
/// The player's persistent settings and small saved values (volume, last level, best time ...).
///
/// One key space: a key holds either an int or a string; setting the other kind replaces it.
/// Keys and string values are UTF-8. Everything lives in memory; flush() writes the file, and
/// the engine calls it at the end of every frame and at exit, so it only touches the disk when
/// something changed.
///
/// File: a flat JSON object, key -> integer or text: {"DiffData": 3, "beforeTime": "1700000000000"}
/// (so a run can be set up by writing the file by hand).
/// - missing file: empty store.
/// - a file that cannot be read or parsed, or whose top level is not an object: moved aside to
///   <file>.corrupt (then .corrupt.1, .corrupt.2 ...), logged, and the store starts empty.
/// - a single entry of another type (1.5, true, a list, an int out of range ...): logged with file
///   and key and skipped; the file is first copied aside as above so the entry is kept.
/// - a folder at the path: left alone, logged, and nothing is saved this session.
/// - a read-only file: read, logged once, and nothing is saved this session (the game goes on).
/// - a symbolic link: followed; the file it leads to is read, written and (if damaged) moved aside.
/// Writes are atomic: <file>.tmp-<pid> in the same folder, fsync, rename over the file, fsync
/// folder. A kill at any point leaves either the old or the new file; a temp file left by a
/// process that is no longer running is removed when the store opens.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace eng {

class SettingsStore {
public:
    /// A store with no file: works in memory, flush() writes nothing.
    SettingsStore() = default;
    /// Flushes pending changes.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Loads `path` (see the file rules above), after flushing anything pending for the previous
    /// file. Returns false if the file was damaged in any way (the store is still usable).
    bool open(const std::filesystem::path& path);
    const std::filesystem::path& path() const { return path_; }
    /// The file that is written: `path()` with symbolic links followed.
    const std::filesystem::path& target() const { return target_; }
    /// True when the file is read-only or not a file: nothing is saved this session.
    bool isReadOnly() const { return readOnly_; }

    int getInt(std::string_view key, int def = 0) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    /// True when memory differs from what was last loaded or written.
    bool isDirty() const { return dirty_; }
    /// Writes the file if dirty. On failure logs (once per distinct problem, since this runs
    /// every frame), stays dirty and tries again next call. Returns true when nothing is pending.
    bool flush();

    /// Shorthand for the temp and aside names next to `file`.
    static std::filesystem::path tempPathFor(const std::filesystem::path& file);

private:
    using Value = std::variant<int, std::string>;

    void set(std::string_view key, Value value);
    bool load(const std::filesystem::path& path);
    /// Moves (or copies) the damaged file out of the way; returns the new name, empty on failure.
    std::filesystem::path setAside(bool keepOriginal);
    bool writeFile(const std::string& contents, std::string& error) const;
    /// Removes temp files next to the target that processes no longer running left behind.
    void removeStaleTemps() const;
    void reportWriteFailure(const std::string& error);

    std::filesystem::path path_;
    std::filesystem::path target_;  // path_ with symbolic links followed
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    /// False when a damaged file could not be moved aside: writing would destroy it.
    bool writable_ = true;
    /// True for a read-only file or a folder at the path: the store never writes (said once at open).
    bool readOnly_ = false;
    std::string lastWriteError_;
};

}  // namespace eng
