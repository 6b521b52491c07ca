// kestor-cli: Kestor without its windows. Drives the same core as the desktop
// program: reading picture information, generating albums, packing and uploading.

#include "CommandRegistry.h"
#include "KestorVersion.h"

#include <algorithm>
#include <iostream>

using namespace kestor;

namespace kestor {

// A function-local static, so registrations in other files can append to it during static
// initialization, whatever order those files are initialized in.
std::vector<CliCommand>& CliCommands() {
    static std::vector<CliCommand> commands;
    return commands;
}

} // namespace kestor

int main(int argc, char** argv) {
    CLI::App app{"kestor-cli: build static web photo albums from folders of photos"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kestor-cli " KESTOR_VERSION);

    auto& commands = CliCommands();
    // Sorting by name lists the subcommands alphabetically, whatever order the registrations ran
    // in.
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });

    std::function<int()> action;
    for (CliCommand& command : commands) {
        CLI::App* sub = app.add_subcommand(command.name, command.description);
        auto run = command.setup(*sub);
        // The callback only records which command was chosen; the command itself runs after
        // parsing, outside the try.
        sub->callback([&action, run] { action = run; });
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, version or error text, and returns 0 for --help and --version.
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitBadInput;
    }
    return action ? action() : kExitBadInput;
}
