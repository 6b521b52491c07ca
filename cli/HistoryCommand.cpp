// `kestor-cli history [--json]`: the albums generated so far, newest first.

#include "CommandRegistry.h"

#include "album/AlbumHistory.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>

namespace {

std::string LocalTime(int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

int ShowHistory(bool json) {
    AlbumHistory history;
    history.LoadHistory();
    const auto& records = history.Records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (json) {
            nlohmann::ordered_json entry;
            entry["title"] = it->Title;
            entry["generatedTime"] = it->GeneratedTime;
            entry["outputFolder"] = it->OutputFolder;
            entry["startPage"] = it->StartPage;
            entry["pictureCount"] = it->PictureCount;
            std::cout << entry.dump() << "\n";
        } else {
            std::cout << LocalTime(it->GeneratedTime) << "  " << it->PictureCount << " pictures  "
                      << it->Title << "\n    " << it->OutputFolder << it->StartPage << "\n";
        }
    }
    if (!json && records.empty()) std::cout << "No album has been generated yet.\n";
    return kExitOk;
}

CommandRegistration registration{{
    "history",
    "List the generated albums, newest first",
    [](CLI::App& sub) {
        auto json = std::make_shared<bool>(false);
        sub.add_flag("--json", *json, "One JSON object per album");
        return [json] { return ShowHistory(*json); };
    },
}};

}  // namespace
