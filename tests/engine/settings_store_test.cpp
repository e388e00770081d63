/*
 * Drives SettingsStore against real files in a temporary folder and checks its values, its dirty
 * state, the files left on disk and the lines logged. The fixture gives each test its own folder
 * and log capture; a test writes raw text or makes a store write, then opens another store or
 * reads the bytes to see what reached the disk. A store saves on flush and again when it is
 * destroyed, so the inner braces mark where pending values go out before the next step reads the
 * file. Table tests share one folder, so each pass has to leave it ready for the next.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/settings_store.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file. Where that
// difference matters, check that the file exists before comparing its text.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns. Existing content is replaced, and a failed open is not reported.
void writeAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// Fresh folder per test and captured log lines.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps tests that run at the same time in separate processes
        // out of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("settings_store_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Process ids get reused, so a folder left by an earlier run could carry the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        oldSink_ = setLogSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override {
        // Goes first, so that nothing logged later reaches a fixture that is about to end.
        setLogSink(std::move(oldSink_));
        std::error_code ec;
        // Entries of a folder without write permission cannot be deleted, so permission comes back
        // before the removal. The error code keeps a failure here from throwing out of the
        // cleanup.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    /// True if some captured line contains every one of `parts`.
    bool logged(std::initializer_list<std::string> parts) const {
        // The parts must all be on the same line; parts spread over two lines do not count. An
        // empty list matches as soon as one line was captured.
        for (const std::string& line : lines_) {
            bool all = true;
            for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string dump() const {
        std::string s;
        for (const std::string& l : lines_) s += l + "\n";
        return s;
    }

    // SetUp creates the folder but not the settings file, so a test starts with nothing at that
    // path.
    fs::path dir_, file_;
    std::vector<std::string> lines_;
    // The sink that was installed before the test, held here until TearDown puts it back.
    LogSink oldSink_;
};

}  // namespace

// One file carries the awkward values together: both ends of the int range, quotes and a newline,
// non-ASCII text and an empty key. A second store then has to read them from disk, which shows
// that writing and reading agree.
TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
    {
        SettingsStore s;
        EXPECT_TRUE(s.open(file_));  // no file yet: empty and fine
        EXPECT_FALSE(s.hasKey("volume"));
        EXPECT_EQ(s.getInt("volume", 7), 7);
        s.setInt("volume", 80);
        s.setInt("min", INT_MIN);
        s.setInt("max", INT_MAX);
        s.setString("name", "Ada \"the\" player\n");
        s.setString("ключ/🙂~", "значение");
        s.setString("", "empty key");
        s.setInt("doomed", 1);
        s.setString("switches", "was a string");
        s.setInt("switches", 3);  // a key holds one kind at a time
        EXPECT_TRUE(s.isDirty());
        EXPECT_TRUE(s.flush());
        EXPECT_FALSE(s.isDirty());
        // Deleted after the flush, so the file still holds this key here. Only the save at the
        // closing brace can remove it, which the reopened store checks.
        s.deleteKey("doomed");
        // No explicit flush: closing the store saves what is pending.
    }
    SettingsStore s;
    EXPECT_TRUE(s.open(file_));
    EXPECT_EQ(s.getInt("volume"), 80);
    EXPECT_EQ(s.getInt("min"), INT_MIN);
    EXPECT_EQ(s.getInt("max"), INT_MAX);
    EXPECT_EQ(s.getString("name"), "Ada \"the\" player\n");
    EXPECT_EQ(s.getString("ключ/🙂~"), "значение");
    EXPECT_EQ(s.getString(""), "empty key");
    EXPECT_FALSE(s.hasKey("doomed"));
    EXPECT_EQ(s.getInt("switches"), 3);
    EXPECT_EQ(s.getString("switches", "def"), "def");  // wrong kind reads the default
    // The reverse mismatch: an int read of a string key also gives the caller's default.
    EXPECT_EQ(s.getInt("name", -1), -1);
    EXPECT_FALSE(s.isDirty());
    // Covers both stores, including the first open with no file: a normal run logs nothing.
    EXPECT_TRUE(lines_.empty()) << dump();

    // Deleting everything has to reach the disk as well, so another store opens the same path
    // after the flush.
    s.deleteAll();
    EXPECT_TRUE(s.flush());
    SettingsStore again;
    again.open(file_);
    EXPECT_FALSE(again.hasKey("volume"));
}

// A store becomes dirty only when a call changes what it holds. Each case runs on a freshly opened
// store whose file has volume 80 and name Ada, and states whether its one call should leave
// something to save.
TEST_F(SettingsStoreTest, WritingWhatIsThereChangesNothing) {
    {
        SettingsStore s;
        s.open(file_);
        s.setInt("volume", 80);
        s.setString("name", "Ada");
        ASSERT_TRUE(s.flush());
    }
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // store to work on as its argument.
        void (*op)(SettingsStore&);
        bool dirty;
    };
    const Case cases[] = {
        {"same int", [](SettingsStore& s) { s.setInt("volume", 80); }, false},
        {"same string", [](SettingsStore& s) { s.setString("name", "Ada"); }, false},
        {"delete missing key", [](SettingsStore& s) { s.deleteKey("nope"); }, false},
        {"other int", [](SettingsStore& s) { s.setInt("volume", 81); }, true},
        {"int over string", [](SettingsStore& s) { s.setInt("name", 0); }, true},
        {"string that looks like the int", [](SettingsStore& s) { s.setString("volume", "80"); }, true},
        {"delete key", [](SettingsStore& s) { s.deleteKey("name"); }, true},
        {"delete all", [](SettingsStore& s) { s.deleteAll(); }, true},
    };
    for (const Case& c : cases) {
        SettingsStore s;
        s.open(file_);
        c.op(s);
        EXPECT_EQ(s.isDirty(), c.dirty) << c.what;
        // Only the clean cases are flushed here, so a changed value is not written by this step.
        if (!c.dirty) {
            // A clean flush must not touch the disk: take the file away and it stays away.
            const fs::path moved = dir_ / "moved.json";
            // With the file gone, a flush that wrote anyway would create it again and be noticed
            // even if the bytes were identical.
            fs::rename(file_, moved);
            EXPECT_TRUE(s.flush());
            EXPECT_FALSE(fs::exists(file_)) << c.what;
            fs::rename(moved, file_);
        }
        // Leave the file as it was for the next case.
        s.open(dir_ / "scratch.json");
    }
    // With no keys there is nothing to delete, so deleteAll leaves the store clean, unlike the
    // "delete all" case above.
    SettingsStore empty;
    empty.open(dir_ / "none.json");
    empty.deleteAll();
    EXPECT_FALSE(empty.isDirty());
}

// The settings file is replaced by way of a temp file, so a save that stops halfway must leave the
// old values readable. The levels differ on purpose: 3 is in the real file, 4 in the half-written
// temp file and 5 in the later save, so the number read tells which file it came from.
TEST_F(SettingsStoreTest, KillBetweenWriteAndRenameKeepsTheOldFile) {
    {
        SettingsStore s;
        s.open(file_);
        s.setInt("level", 3);
        ASSERT_TRUE(s.flush());
    }
    const std::string original = readAll(file_);
    // What a kill mid-save leaves behind: a half-written temp file next to the intact original.
    writeAll(SettingsStore::tempPathFor(file_), "{\"level\":4");

    SettingsStore s;
    EXPECT_TRUE(s.open(file_));
    EXPECT_EQ(s.getInt("level"), 3);
    // A broken temp file is not damage to the settings file, so nothing is set aside.
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt"));
    EXPECT_EQ(readAll(file_), original);

    s.setInt("level", 5);
    ASSERT_TRUE(s.flush());
    // The next save works despite the leftover at its temp path, and nothing remains there
    // afterwards.
    EXPECT_FALSE(fs::exists(SettingsStore::tempPathFor(file_)));
    SettingsStore again;
    EXPECT_TRUE(again.open(file_));
    EXPECT_EQ(again.getInt("level"), 5);
}

// A file that cannot be used as a whole is renamed to a free name, and the store starts empty.
TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideNotLost) {
    // Some of these do not parse, while the array, the string and null are valid JSON whose top
    // value is not an object. Both kinds count as damaged.
    const std::string cases[] = {
        "this is not json", "",
        "{\"a\":1",  // cut off
        "[1, 2, 3]",        "\"just a string\"",
        "{\"a\":1,}",       "null",
    };
    for (const std::string& text : cases) {
        // A fresh folder makes the set-aside names start at ".corrupt" again for every text.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        lines_.clear();
        // Twice in a row: the second damaged file must not replace the first one set aside.
        const std::string asideNames[] = {file_.string() + ".corrupt", file_.string() + ".corrupt.1"};
        // The first pass takes ".corrupt". The second finds that name in use and has to move on to
        // ".corrupt.1".
        for (const std::string& aside : asideNames) {
            writeAll(file_, text);
            SettingsStore s;
            EXPECT_FALSE(s.open(file_)) << text;
            // The cut-off text does contain "a":1, but no value may be rescued from a file that
            // fails as a whole.
            EXPECT_FALSE(s.hasKey("a")) << text;
            EXPECT_EQ(s.getInt("a", 9), 9);
            // Starting empty is not a change to save, so closing this store has nothing to write.
            EXPECT_FALSE(s.isDirty());
            EXPECT_FALSE(fs::exists(file_)) << "damaged file left in place: " << text;
            // Stops the test here, because a missing file would read as empty and match the empty
            // text.
            ASSERT_TRUE(fs::exists(aside)) << text;
            EXPECT_EQ(readAll(aside), text);
            EXPECT_TRUE(logged({file_.string(), aside})) << text << "\n" << dump();
        }
        EXPECT_EQ(readAll(file_.string() + ".corrupt"), text);  // the first one is untouched

        // The store works normally afterwards.
        SettingsStore s;
        s.open(file_);
        s.setInt("a", 1);
        ASSERT_TRUE(s.flush());
        SettingsStore again;
        EXPECT_TRUE(again.open(file_));
        EXPECT_EQ(again.getInt("a"), 1);
    }
}

// Here the file is an object, so the entries are judged one by one: ints and strings stay, the
// others are dropped and logged.
TEST_F(SettingsStoreTest, BadEntriesAreSkippedAndTheRestKept) {
    // 3000000000 is above the largest 32-bit int, 2147483647, so "big" is refused rather than
    // wrapped or clamped. The other bad entries are neither whole numbers nor strings.
    const std::string text = R"({
  "good": 3, "s": "ok", "big": 3000000000, "half": 1.5, "flag": true, "list": [1, 2], "nothing": null
})";
    writeAll(file_, text);
    SettingsStore s;
    // False means that something was wrong with the file, not that the store is empty: the good
    // entries are loaded.
    EXPECT_FALSE(s.open(file_));
    EXPECT_EQ(s.getInt("good"), 3);
    EXPECT_EQ(s.getString("s"), "ok");
    for (const char* key : {"big", "half", "flag", "list", "nothing"}) {
        EXPECT_FALSE(s.hasKey(key)) << key;
        // The key is searched for with its quotes, so a short name cannot match inside some other
        // word of the line.
        EXPECT_TRUE(logged({file_.string(), std::string("\"") + key + "\""})) << key << "\n" << dump();
    }
    // The original, bad entries and all, is kept before anything overwrites it.
    EXPECT_EQ(readAll(file_.string() + ".corrupt"), text);

    s.setInt("good", 4);
    ASSERT_TRUE(s.flush());
    // Comparing parsed values keeps key order and whitespace out of the test. The dropped entries
    // must be absent, not just unreadable.
    EXPECT_EQ(nlohmann::json::parse(readAll(file_)), nlohmann::json::parse(R"({"good": 4, "s": "ok"})"));
}

// A failed save must lose nothing: the value stays pending, later flushes try again, and the log
// is not filled while the problem lasts.
TEST_F(SettingsStoreTest, FailedWriteLogsStaysDirtyAndRetries) {
    struct Case {
        const char* what;
        // Set for cases that rely on permission bits, which do not hold root back.
        bool needsNonRoot;
        void (*breakIt)(const fs::path& folder);
        void (*fixIt)(const fs::path& folder);
    };
    const Case cases[] = {
        {"folder replaced by a file", false,
         [](const fs::path& f) {
             // With a plain file where the folder was, no path below it can be created, whoever
             // runs the test.
             fs::remove_all(f);
             writeAll(f, "not a folder");
         },
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directories(f);
         }},
        {"read-only folder", true,
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec); },
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_all); }},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root writes anywhere
        // A subfolder is broken instead of the fixture's own folder, which TearDown still needs.
        const fs::path folder = dir_ / "data";
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.json";
        lines_.clear();

        SettingsStore s;
        s.open(file);
        s.setInt("level", 2);
        // Comes after open and setInt, so the store already has a value pending when saving
        // becomes impossible.
        c.breakIt(folder);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_FALSE(s.flush()) << c.what;
            EXPECT_TRUE(s.isDirty()) << c.what;
        }
        // Three failed flushes must give exactly one line with the file's path.
        EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                                [&](const std::string& l) { return l.find(file.string()) != std::string::npos; }),
                  1)
            << "one line per problem, not one per frame: " << c.what << "\n"
            << dump();

        c.fixIt(folder);
        // The same store saves level 2 without a new setInt, so the value came through the failed
        // attempts.
        EXPECT_TRUE(s.flush()) << c.what << "\n" << dump();
        EXPECT_FALSE(s.isDirty());
        SettingsStore again;
        again.open(file);
        EXPECT_EQ(again.getInt("level"), 2) << c.what;
        // Both stores are clean by now, so their destructors have nothing to write into the
        // removed folder.
        fs::remove_all(folder);
    }
}

TEST_F(SettingsStoreTest, BadEntriesAreCopiedAsideOnceThenTheCleanStoreIsSaved) {
    writeAll(file_, R"({"good": 3, "half": 1.5})");
    {
        SettingsStore s;
        EXPECT_FALSE(s.open(file_));
        // Unlike a wholly damaged file, this one leaves the store dirty: memory holds only "good",
        // the file still has "half" too. That lets the closing brace write the cleaned version.
        EXPECT_TRUE(s.isDirty());
    }  // saved clean at exit
    EXPECT_TRUE(fs::exists(file_.string() + ".corrupt"));
    SettingsStore again;
    // The file now has only the good entry, so this open succeeds and has no reason to make a
    // second copy.
    EXPECT_TRUE(again.open(file_));
    EXPECT_EQ(again.getInt("good"), 3);
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt.1")) << "no new copy on every start";
}

// The older layout nests values by kind under "ints" and "strings". Nothing is set or flushed
// inside the braces, yet the file is flat afterwards, so loading this layout is enough to get it
// rewritten. The text "12" must stay a string on the way.
TEST_F(SettingsStoreTest, FirstLayoutFilesAreReadAndSavedFlat) {
    writeAll(file_, R"({"version": 1, "ints": {"DiffData": 3}, "strings": {"beforeTime": "12"}})");
    {
        SettingsStore s;
        EXPECT_TRUE(s.open(file_));
        EXPECT_EQ(s.getInt("DiffData"), 3);
        EXPECT_EQ(s.getString("beforeTime"), "12");
    }
    // The "version" entry must not turn into a setting, so exact equality matters here.
    EXPECT_EQ(nlohmann::json::parse(readAll(file_)), nlohmann::json::parse(R"({"DiffData": 3, "beforeTime": "12"})"));
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt"));
}

// What is at the settings path decides what a save may do: a folder is never moved or written,
// a read-only file is read but never written (said once), a link is followed and the file it
// leads to is written, the link kept.
TEST_F(SettingsStoreTest, SavesRespectWhatIsAtThePath) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        // Expected result of every flush; isReadOnly must report the opposite.
        bool saves;
        const char* said;  // logged once at open, or nothing
        void (*check)(const fs::path& file);
    };
    const Case cases[] = {
        {"folder",
         [](const fs::path& f) {
             fs::create_directories(f);
             // A file inside the folder shows that the folder was neither moved aside nor emptied.
             writeAll(f / "mine.txt", "keep");
         },
         false, "is a folder, not a settings file",
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_directory(f));
             EXPECT_EQ(readAll(f / "mine.txt"), "keep");
             EXPECT_FALSE(fs::exists(fs::path(f.string() + ".corrupt")));
         }},
        {"read-only file",
         [](const fs::path& f) {
             writeAll(f, "{\"level\": 1}");
             // The surrounding folder stays writable, so a rename over this file would succeed.
             // The store has to respect the file's own permission.
             fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         false, "read-only", [](const fs::path& f) { EXPECT_EQ(readAll(f), "{\"level\": 1}"); }},
        {"read-only damaged file",
         [](const fs::path& f) {
             writeAll(f, "{broken");
             // Damage does not override the read-only rule: the file is neither renamed nor
             // replaced.
             fs::permissions(f, fs::perms::owner_read);
         },
         false, "read-only",
         [](const fs::path& f) {
             EXPECT_EQ(readAll(f), "{broken");
             EXPECT_FALSE(fs::exists(fs::path(f.string() + ".corrupt")));
         }},
        {"link to a file in another folder",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path() / "real");
             writeAll(f.parent_path() / "real" / "settings.json", "{\"level\": 1}");
             // A relative target is resolved from the link's own folder, so this leads to
             // real/settings.json beside it.
             fs::create_symlink("real/settings.json", f);
         },
         true, nullptr,
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f)));
             SettingsStore again;
             // Opened by its real path, so level 2 proves that the target was written, not a new
             // file in place of the link.
             again.open(f.parent_path() / "real" / "settings.json");
             EXPECT_EQ(again.getInt("level"), 2);
         }},
        {"link to a damaged file",
         [](const fs::path& f) {
             fs::create_directories(f.parent_path() / "real");
             writeAll(f.parent_path() / "real" / "settings.json", "{broken");
             fs::create_symlink("real/settings.json", f);
         },
         true, nullptr,
         [](const fs::path& f) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f)));
             // The set-aside name comes from the file the link leads to, so the copy lies beside
             // the target.
             EXPECT_EQ(readAll(f.parent_path() / "real" / "settings.json.corrupt"), "{broken");
             SettingsStore again;
             again.open(f);
             EXPECT_EQ(again.getInt("level"), 2);
         }},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir_ / "case";
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.json";
        c.make(file);
        lines_.clear();
        {
            SettingsStore s;
            s.open(file);
            s.setInt("level", 2);
            // Where saving is refused, each attempt must report false; where it is allowed, the
            // later flushes have nothing to write and still report true.
            for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(s.flush(), c.saves) << c.what;
            EXPECT_EQ(s.isReadOnly(), !c.saves) << c.what;
            EXPECT_EQ(s.getInt("level"), 2) << c.what << ": the game goes on with the value";
        }
        // Counted over the open, three flushes and the closing of the store, so a message repeated
        // per attempt would fail.
        if (c.said) {
            EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                                    [&](const std::string& l) { return l.find(c.said) != std::string::npos; }),
                      1)
                << c.what << "\n"
                << dump();
        }
        // Runs after the store is destroyed, so whatever its last save did is checked too.
        c.check(file);
        std::error_code ec;
        fs::permissions(file, fs::perms::owner_all, ec);
        fs::remove_all(folder);
    }
}

// A kill during a save leaves <file>.tmp-<pid>; the next start removes those whose process is gone
// and leaves the temp files of running processes (and other files) alone.
TEST_F(SettingsStoreTest, TempFilesOfEndedProcessesAreRemoved) {
    const pid_t dead = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers
    // copied from the test process.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    // Until it is waited for, an ended child still occupies its process id and would look alive.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string base = file_.string();
    // One id belonged to a process that has just ended, the other is far above the ids that
    // systems hand out.
    const std::vector<std::string> gone = {base + ".tmp-" + std::to_string(dead), base + ".tmp-999999999"};
    // Kept for different reasons: the parent process is running, "abc" is no process id, ".tmp"
    // has none, and the last file belongs to another settings file although its process is gone.
    const std::vector<std::string> kept = {base + ".tmp-" + std::to_string(::getppid()), base + ".tmp-abc",
                                           base + ".tmp", (dir_ / "other.json.tmp-999999999").string()};
    for (const auto& p : gone) writeAll(p, "{\"half\":");
    for (const auto& p : kept) writeAll(p, "{\"half\":");
    writeAll(file_, "{\"level\": 3}");
    SettingsStore s;
    EXPECT_TRUE(s.open(file_));
    EXPECT_EQ(s.getInt("level"), 3);
    // Opening the store is the only step in between, so the removal happens there without a save.
    for (const auto& p : gone) EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}
