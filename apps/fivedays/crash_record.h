#pragma once
// What a crash leaves behind: on a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL) or a
// sanitizer report the game writes the options it was run with, the settings it started from and
// the input record so far to fivedays-crash-<pid>.input (in $TMPDIR, else the working directory,
// else /tmp) and names the file on stderr; `--input` of that file with the options it states
// plays the same frames again. Everything the handler writes is prepared beforehand or read from
// memory with write(2), which is safe in a signal handler.
#include <string>

namespace eng {
class Input;
}

namespace crash {

/// Arms the handlers. `header` is the first line of the file (the options and settings); the
/// record is taken from `input`'s memory record (which it starts keeping) at the moment of the
/// crash; `replayCommand` is what stderr suggests to replay it (the file's name is appended).
void arm(eng::Input& input, const std::string& header, const std::string& replayCommand);

/// FIVEDAYS_CRASH_AT_FRAME=N (or N:abort, N:use-after-free) in the environment: crashes after
/// input frame N (a signal, an abort, a write to freed memory), to test the handlers. Call once per frame; does nothing
/// when the variable is unset.
void crashIfAsked(const eng::Input& input);

}  // namespace crash
