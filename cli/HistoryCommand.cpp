// `kestor-cli history [--json]`: the albums generated so far, newest first.

#include "CommandRegistry.h"

#include "album/AlbumHistory.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>

namespace kestor {

namespace {

std::string LocalTime(int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Titles and folders are bytes as they were typed or found on disk, and an
// old or damaged history may hold any bytes at all; JSON must be UTF-8, so
// what cannot be read as UTF-8 shows as U+FFFD.
nlohmann::ordered_json RecordJson(const CAlbumRecord& record) {
    nlohmann::ordered_json entry;
    entry["title"] = RepairUtf8(record.Title);
    entry["generatedTime"] = record.GeneratedTime;
    entry["outputFolder"] = RepairUtf8(record.OutputFolder);
    entry["startPage"] = RepairUtf8(record.StartPage);
    entry["pictureCount"] = record.PictureCount;
    return entry;
}

int ShowHistory(bool json) {
    AlbumHistory history;
    history.LoadHistory();
    if (!history.DamageNotice().empty()) std::cerr << history.DamageNotice() << "\n";
    const auto& records = history.Records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (json) {
            std::cout << RecordJson(*it).dump() << "\n";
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

} // namespace

} // namespace kestor
