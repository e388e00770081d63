/*
 * Keeps integer and text settings in memory, reads them from a JSON file and writes the whole set
 * back through a temp file renamed over the old one. Opening resolves links, works out whether the
 * file may be written, clears abandoned temp files and then loads. Changes touch only memory and
 * raise dirty_; flushing, which opening another file and destruction also do when there are
 * unsaved changes, turns that into a write. A store marked read-only or not writable refuses to
 * write, so a damaged original that could not be preserved stays on disk.
 */
#include "engine/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/json_lines.h"
#include "engine/log.h"

namespace eng {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Checks keys and texts before they are stored, because nlohmann's dump() throws on invalid UTF-8
// and flush() would then fail on a value accepted long before. An empty string is valid.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read:
        // a lone 0xC3 at the end gives i + 1 == size.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values beyond Unicode. The bytes C0 AF decode to
        // 0x2F, below the two-byte minimum 0x80, so they fail although their bit patterns look
        // right.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// Writes all of `data` to `fd`, riding out short writes and signals.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // Nothing was written when the call was interrupted, so the same offset is tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// `file` with every symbolic link along the chain followed (up to a bound, against loops); a
/// dangling link gives the path it names, so the first write creates that file.
fs::path followLinks(const fs::path& file) {
    fs::path p = file;
    std::error_code ec;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hop) {
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link counts from the folder holding the link, not the working directory:
        // /home/u/a.json pointing to ../cfg/b.json gives /home/cfg/b.json.
        p = (link.is_absolute() ? link : p.parent_path() / link).lexically_normal();
    }
    return p;
}

/// A file nobody may write (the owner took the write bits away), or one this process may not.
bool isReadOnlyFile(const fs::path& file, const fs::file_status& st) {
    // A missing file is not a regular one, so it does not count as read-only and a first save can
    // create it.
    if (!fs::is_regular_file(st)) return false;
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Both tests are needed: access() succeeds for root even with no write bits set. The check
    // matters because rename() needs write permission on the folder only, and would replace a
    // read-only file.
    return (st.permissions() & anyWrite) == fs::perms::none || ::access(file.c_str(), W_OK) != 0;
}

}  // namespace

// Last chance to save; the result is dropped, so a caller that must know about a failure has to
// call flush() itself.
SettingsStore::~SettingsStore() {
    if (dirty_) flush();
}

fs::path SettingsStore::tempPathFor(const fs::path& file) {
    // One temp file per process: two games saving at once never write into each other's.
    fs::path t = file;
    // += appends to the file name without a separator, so settings.json in process 4242 becomes
    // settings.json.tmp-4242 in the same folder, which keeps the later rename within one file
    // system.
    t += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    return t;
}

// Returns true for a missing file, which simply starts empty, and false for a folder, a damaged
// file or one with skipped entries. The flush must come first, while path_ and target_ still name
// the previous file.
bool SettingsStore::open(const fs::path& path) {
    if (dirty_) flush();
    path_ = path;
    target_ = followLinks(path);
    values_.clear();
    dirty_ = false;
    writable_ = true;
    readOnly_ = false;
    lastWriteError_.clear();
    std::error_code ec;
    const fs::file_status st = fs::status(target_, ec);
    if (fs::is_directory(st)) {
        readOnly_ = true;
        logError(path.string(), ": is a folder, not a settings file; left alone, and settings are not saved");
        return false;
    }
    if (isReadOnlyFile(target_, st)) {
        readOnly_ = true;
        logInfo(path.string(), ": the file is read-only; settings changed in this session are not saved");
    }
    if (!readOnly_) removeStaleTemps();
    return load(path);
}

void SettingsStore::removeStaleTemps() const {
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const std::string prefix = target_.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most keep std::stol in range, so a strange file name cannot make it
        // throw; names with anything but digits after the prefix are not ours to delete.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // Signal 0 delivers nothing and only probes the process. ESRCH alone proves that it is
        // gone; a refusal for lack of permission means that it exists.
        const long pid = std::stol(digits);
        // A live process (or one we may not signal) may still be writing its temp file.
        if (pid <= 0 || pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm))
            logInfo(path_.string(), ": removed ", it->path().string(), ", left by an unfinished save");
    }
}

// Fills values_ and returns false if anything was lost, even when the remaining entries were
// loaded. Every path through damaged() returns before the first entry is stored, so a file is
// either rejected whole or read entry by entry.
bool SettingsStore::load(const fs::path& path) {
    const std::string name = path.string();
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) {
        if (fs::exists(tempPathFor(path), ec))
            logInfo(name, ": no settings file, only an unfinished ", tempPathFor(path).string(), "; starting empty");
        return true;
    }
    if (fs::exists(tempPathFor(path), ec))
        logInfo(name, ": ignoring unfinished write ", tempPathFor(path).string(), " (it will be replaced)");

    // Moving the file away frees its name for the next save. dirty_ stays false, so no new file
    // appears until a setting changes. If the move fails, setAside() has already cleared
    // writable_, which blocks flush().
    auto damaged = [&](const std::string& why) {
        if (readOnly_) {
            logError(name, ": ", why, "; left as it is (nothing is saved) and the store starts empty");
            return false;
        }
        const fs::path aside = setAside(false);
        if (aside.empty())
            logError(name, ": ", why, "; could not move it aside, so it will not be overwritten this session");
        else
            logError(name, ": ", why, "; moved it to ", aside.string(), " and started with defaults");
        return false;
    };

    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in || fs::is_directory(st)) return damaged("cannot be read");
        std::ostringstream buf;
        buf << in.rdbuf();
        if (in.bad()) return damaged("cannot be read");
        text = buf.str();
    }

    // The bounded reader: a file nested past kMaxJsonDepth is damaged like any other bad JSON.
    std::string parseError;
    std::optional<JsonDoc> parsed = parseJsonWithLines(text, parseError);
    if (!parsed) return damaged("is not valid JSON (" + parseError + ")");
    json doc = std::move(parsed->root);
    if (!doc.is_object()) return damaged("top level is not an object");

    bool clean = true;
    auto badEntry = [&](const std::string& what) {
        logWarn(name, ": ", what, "; skipped");
        clean = false;
    };
    // A flat object: each member an integer or a text. Files of the first layout
    // ({"version": 1, "ints": {...}, "strings": {...}}) are read the same way and saved flat.
    bool oldLayout = false;
    // A flat file may have its own "version" key, so the old layout also needs at most three
    // members and an "ints" or "strings" object. {"version": 3, "vol": 7} has neither and stays
    // flat.
    if (const auto ver = doc.find("version"); ver != doc.end() && ver->is_number_integer() && doc.size() <= 3) {
        const auto ints = doc.find("ints"), strings = doc.find("strings");
        const bool sections =
            (ints == doc.end() || ints->is_object()) && (strings == doc.end() || strings->is_object());
        if (sections && (ints != doc.end() || strings != doc.end())) {
            json flat = json::object();
            // Texts go in first and integers second, so a key present in both sections ends up as
            // the integer. The version number is not carried over.
            if (strings != doc.end()) flat.update(*strings);
            if (ints != doc.end()) flat.update(*ints);
            doc = std::move(flat);
            oldLayout = true;
        }
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const json& v = *it;
        // nlohmann parses non-negative integers as unsigned, so the two kinds are tested apart.
        // Read as signed, 18446744073709551615 would turn into -1 and pass; here it is refused, as
        // is 2147483648. Fractions, booleans, null and nested values fail too.
        const bool fits =
            (v.is_number_integer() && !v.is_number_unsigned() &&
             v.get<long long>() >= std::numeric_limits<int>::min() &&
             v.get<long long>() <= std::numeric_limits<int>::max()) ||
            (v.is_number_unsigned() &&
             v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max()));
        if (fits)
            values_[it.key()] = static_cast<int>(v.get<long long>());
        else if (v.is_string())
            values_[it.key()] = v.get<std::string>();
        else
            badEntry("key " + quoteShort(json(it.key())) + " is neither an integer in range nor a text (" +
                     quoteShort(v) + ")");
    }
    if (!clean) {
        // A copy rather than a move: the original stays in place until the cleaned store has
        // replaced it.
        const fs::path copy = setAside(true);
        if (copy.empty()) {
            writable_ = false;
            logError(name, ": could not keep a copy of the original; it will not be overwritten this session");
        } else {
            logWarn(name, ": original kept as ", copy.string());
            // Save the cleaned store, so the next start neither warns again nor keeps another copy.
            dirty_ = true;
        }
    }
    if (oldLayout && clean) dirty_ = true;  // rewritten in the flat layout at the next flush
    return clean;
}

// Moves or copies the file to the first free name: settings.json.corrupt, then
// settings.json.corrupt.1 and so on. Returns the new path, or an empty one on failure, and then
// clears writable_ so that flush() cannot overwrite the only copy.
fs::path SettingsStore::setAside(bool keepOriginal) {
    std::error_code ec;
    fs::path target;
    for (int n = 0; n < 10000; ++n) {
        target = target_;
        target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        // Looks at the link itself, so a dangling link also counts as a taken name.
        if (!fs::exists(fs::symlink_status(target, ec))) break;
        // Cleared after each taken name, so an empty path after the loop means that all 10000 were
        // in use.
        target.clear();
    }
    if (target.empty()) {
        writable_ = false;
        return {};
    }
    if (keepOriginal)
        fs::copy_file(target_, target, fs::copy_options::none, ec);
    else
        fs::rename(target_, target, ec);
    if (ec) {
        logError(path_.string(), ": cannot ", keepOriginal ? "copy" : "rename", " to ", target.string(), ": ",
                 ec.message());
        writable_ = false;
        return {};
    }
    return target;
}

// A key that holds a text gives def as well; nothing is converted.
int SettingsStore::getInt(std::string_view key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void SettingsStore::setInt(std::string_view key, int value) { set(key, value); }

void SettingsStore::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(value)) {
        logWarn(path_.string(), ": value for key \"", key, "\" is not valid UTF-8; not stored");
        return;
    }
    set(key, std::string(value));
}

// Shared by both setters. An equal value leaves dirty_ alone and so causes no write, but the
// comparison includes the type: the text "5" replaces the integer 5.
void SettingsStore::set(std::string_view key, Value value) {
    if (!isValidUtf8(key)) {
        logWarn(path_.string(), ": key is not valid UTF-8; not stored");
        return;
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        if (it->second == value) return;
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

// The next flush writes an empty object; the file itself is not removed.
void SettingsStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// True means nothing is left to save or the store has no file. dirty_ is cleared only after a
// successful write, so after a failure the next call tries again with the current values.
bool SettingsStore::flush() {
    if (!dirty_) return true;
    if (path_.empty()) return true;  // memory-only store
    if (readOnly_) return false;     // said so once at open
    if (!writable_) {
        reportWriteFailure("the damaged original could not be moved aside, so it is not overwritten");
        return false;
    }
    json doc = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = std::get<std::string>(value);
    }

    std::string error;
    if (!writeFile(doc.dump(2) + "\n", error)) {
        reportWriteFailure(error);
        return false;
    }
    if (!lastWriteError_.empty()) logInfo(path_.string(), ": saved after earlier failure");
    lastWriteError_.clear();
    dirty_ = false;
    return true;
}

// Repeated flushes with the same error log it once. A different error is logged again, and a
// successful save clears the memory, so a later recurrence is reported too.
void SettingsStore::reportWriteFailure(const std::string& error) {
    if (error == lastWriteError_) return;
    lastWriteError_ = error;
    logError(path_.string(), ": cannot save settings: ", error, "; will retry");
}

// The target changes only at the rename, so a failure before it leaves the old file whole, and a
// reader sees either the old contents or the new, never a mix.
bool SettingsStore::writeFile(const std::string& contents, std::string& error) const {
    const fs::path tmp = tempPathFor(target_);
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::error_code ec;
    if (target_.has_parent_path()) {
        fs::create_directories(dir, ec);
        if (ec) {
            error = "cannot create folder " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = writeAll(fd, contents);
    // Saved at once, because close() and unlink() below may change errno.
    int err = errno;
    // The data must reach the disk before the rename does; otherwise a power cut could leave the
    // new name on an empty or partial file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // Runs after a failed write too, to release the descriptor, but an earlier error takes
    // precedence over one from close().
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        error = "cannot write " + tmp.string() + ": " + errnoText(err);
        ::unlink(tmp.c_str());
        return false;
    }
    // Renames over target_, not path_: renaming onto a symbolic link would replace the link
    // instead of the file it points to.
    if (::rename(tmp.c_str(), target_.c_str()) != 0) {
        error = "cannot rename " + tmp.string() + " over it: " + errnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable. The data is already in place, so a failure here is only logged.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) != 0)
            logWarn(path_.string(), ": fsync of folder ", dir.string(), " failed: ", errnoText(errno));
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
