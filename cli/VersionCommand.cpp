// `kestor-cli version`: the program's version, for scripts and bug reports.

#include "CommandRegistry.h"
#include "KestorVersion.h"

#include <iostream>

namespace kestor {

namespace {

CommandRegistration registration{{
    "version",
    "Print the version of kestor-cli",
    [](CLI::App&) {
        return [] {
            std::cout << "kestor-cli " KESTOR_VERSION "\n";
            return kExitOk;
        };
    },
}};

} // namespace

} // namespace kestor
