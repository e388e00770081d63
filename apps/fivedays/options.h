#pragma once
// Command-line options of the game executable.
#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool help = false;
    bool hash = false;
    std::string scene;      // empty: the first scene of the build list
    long long frames = -1;  // -1: run until closed
    double dt = 0.02;       // fixed frame time in headless runs
    uint64_t seed = 1;
    std::string prefs;  // empty: the per-user settings file
    std::string record;
    std::string recordAudio;  // a WAV of the game's mixed sound
    std::string input;
    std::string content = "";        // empty: the content folder found next to the executable or here
    std::vector<std::string> dumps;  // objects to print as JSON lines at exit
    std::string bot;                 // headless: a pilot bot plays instead of the input devices
    // Desktop window
    bool gles = false;               // OpenGL ES 3.0 context (the phone's path) instead of GL 3.3 core
    std::string screenshot;          // PNG written after the last of --frames frames (fixed --dt)
    int width = 1280, height = 720;  // --size WxH
};

/// Parses argv; false with a message in `error` on a bad option or value.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usageText();
