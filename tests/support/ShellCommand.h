#pragma once
// Running a program from a test through the shell: kestor-cli itself, and the
// real peers the tests compare with (exiftool, unzip, Python's zipfile).

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandResult {
    int status = -1;    // the exit code; -1 when the command did not exit normally
    std::string output; // what it wrote on stdout
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// stdout and stderr together.
inline CommandResult RunCommandWithErrors(const std::string& command) {
    return RunCommand(command + " 2>&1");
}

// One shell word, whatever the text holds.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
