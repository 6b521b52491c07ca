#pragma once
// kestor-cli's subcommands. Each <Name>Command.cpp defines one and registers it
// with a static CommandRegistration, so adding a command touches no other file.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kestor {

struct CliCommand {
    std::string name;
    std::string description;
    // Adds the subcommand's options to `sub` and returns the action to run when
    // the subcommand was chosen; the action's result is the exit code.
    std::function<std::function<int()>(CLI::App& sub)> setup;
};

std::vector<CliCommand>& CliCommands();

struct CommandRegistration {
    explicit CommandRegistration(CliCommand command) {
        CliCommands().push_back(std::move(command));
    }
};

// Exit codes shared by all subcommands.
enum CliExit : int {
    kExitOk = 0,
    kExitFailed = 1,
    kExitBadInput = 2,
    kExitInterrupted = 130,
};

} // namespace kestor
