/*
 * Backs the album settings pages: fixed tables of offered image widths, thumbnail widths and page
 * encodings, reading a template's choices from its folder, deriving the output folder, and writing
 * the General and Options pages back into CKesConfig. ApplyGeneralPage checks the template, layout
 * and output folder, asks through its callback whether to clean a non-empty folder, and only then
 * commits the page's values. CurrentOptions and ApplyOptionsPage map empty properties to shown
 * defaults and back.
 */
#include "AlbumSettings.h"

#include "CleanRefusal.h"
#include "ConfigStore.h"
#include "TemplateDescriptor.h"

#include "platform/DirectoryListing.h"
#include "platform/OutputFolderLock.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

// Index 2 of each table (640 and 160) is the fallback ChoiceOrMiddle uses, so a saved width of 700
// shows as 640.
const int kImageSizes[5] = {400, 512, 640, 800, 1024};
const int kThumbnailSizes[5] = {90, 120, 160, 180, 240};

// CurrentOptions matches the stored CharSet against these names ignoring case and keeps the
// table's spelling.
const char* const kEncodings[41] = {
    "iso-8859-1",     "DIN_66003",    "NS_4551-1",    "SEN_850200_B", "_autodetect",
    "_autodetect_kr", "big5",         "csISO2022JP",  "euc-kr",       "gb2312",
    "hz-gb-2312",     "ibm852",       "ibm866",       "irv",          "iso-2022-jp",
    "iso-2022-kr",    "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",
    "iso-8859-6",     "iso-8859-7",   "iso-8859-8",   "koi8-r",       "ks_c_5601",
    "shift-jis",      "unicode",      "unicodeFEFF",  "utf-7",        "utf-8",
    "windows-1250",   "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255",   "windows-1256", "windows-1257", "windows-874",  "x-euc",
    "x-user-defined",
};

namespace {

// Anything not in the list selects the middle entry, as the pages do.
int ChoiceOrMiddle(const int (&choices)[5], int width) {
    return std::find(std::begin(choices), std::end(choices), width) != std::end(choices)
               ? width
               : choices[2];
}

bool FolderHoldsAnything(const std::string& folder) {
    return !ListDirectory(folder).empty();
}

// Deletes the files of `folder` and, recursively, its sub-folders whose name
// does not begin with "." (version control and the like stay). True when the
// folder was left empty and removed.
bool DeleteFolderContents(const std::string& folder) {
    std::string base = EnsureTrailingSeparator(folder);
    bool everythingDeleted = true;
    for (const DirectoryEntry& entry : ListDirectory(base)) {
        std::error_code error;
        std::string path = base + entry.Name;
        // A symbolic link is removed as a file even when it points to a folder, so the recursion
        // never follows it out of the tree.
        if (!entry.IsDirectory || fs::is_symlink(path, error)) {
            fs::remove(path, error); // a link to a folder goes, its target stays
            if (error) everythingDeleted = false;
        } else if (entry.Name[0] == '.' || !DeleteFolderContents(path)) {
            everythingDeleted = false;
        }
    }
    if (!everythingDeleted) return false;
    std::error_code error;
    return fs::remove(base, error) && !error;
}

} // namespace

bool IsImageSizeChoice(int width) {
    return std::find(std::begin(kImageSizes), std::end(kImageSizes), width) !=
           std::end(kImageSizes);
}

bool IsThumbnailSizeChoice(int width) {
    return std::find(std::begin(kThumbnailSizes), std::end(kThumbnailSizes), width) !=
           std::end(kThumbnailSizes);
}

std::vector<std::string> ListTemplateStyles(const std::string& templateFolder) {
    std::vector<std::string> styles;
    for (const DirectoryEntry& entry : ListDirectory(templateFolder + "styles")) {
        if (entry.IsDirectory) continue;
        size_t dot = entry.Name.rfind('.');
        // Only files in the "styles" sub-folder ending in ".css" in any case count, and the style
        // is the name without it: "Dark.CSS" gives "Dark"; names with no dot are skipped.
        if (dot == std::string::npos || strcasecmp(entry.Name.c_str() + dot, ".css") != 0) continue;
        styles.push_back(entry.Name.substr(0, dot));
    }
    return styles;
}

TemplateChoice LoadTemplateChoice(CKesConfig& config, size_t index) {
    TemplateChoice choice;
    // An index past the end returns an empty choice; otherwise the template's descriptor is read
    // and applied to its entry in config.
    if (index >= config.Templates.size()) return choice;
    TemplateInfo& info = config.Templates[index];
    std::string folder = config.TemplatePath + info.Name + "/";
    TemplateDescriptor descriptor = ReadTemplateDescriptor(folder);
    ApplyTemplateDescriptor(descriptor, info);

    // A template already applied through the General page keeps the widths saved in config; a
    // fresh one starts from its descriptor's widths.
    int mainWidth = info.Configured ? config.MainImgWidth : descriptor.MainImgWidth;
    int thumbWidth = info.Configured ? config.ThumbImgWidth : descriptor.ThumbImgWidth;
    choice.MainImgWidth = ChoiceOrMiddle(kImageSizes, mainWidth);
    choice.ThumbImgWidth = ChoiceOrMiddle(kThumbnailSizes, thumbWidth);

    choice.Styles = ListTemplateStyles(folder);
    if (choice.Styles.empty()) return choice;
    choice.Style = choice.Styles.front();
    // The style saved in config wins when the template has it, compared ignoring case; otherwise
    // the first listed style is used.
    for (const std::string& style : choice.Styles)
        if (strcasecmp(style.c_str(), config.StyleName.c_str()) == 0) choice.Style = style;
    return choice;
}

std::string ComputeOutputFolder(const std::string& location, bool addSubFolder,
                                const std::string& templateName, const std::tm& localDate) {
    std::string folder = location;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!addSubFolder) return folder;
    char date[32];
    // Appends "_" plus month, day and four-digit year joined by dots to the template name; without
    // a sub-folder the result is the location with a trailing '/', and an empty location gives an
    // empty string.
    std::strftime(date, sizeof date, "_%m.%d.%Y", &localDate);
    return folder + templateName + date;
}

std::string ComputeOutputFolder(const CKesConfig& config) {
    const TemplateInfo* chosen = CurrentTemplate(config);
    // With no current template the sub-folder is the date suffix alone.
    std::string name = chosen ? chosen->Name : std::string();
    return ComputeOutputFolder(config.Location, config.AddSubFolder != 0, name, LocalToday());
}

std::tm LocalToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

GeneralPageValues TemplateGeneralValues(const CKesConfig& config, size_t index,
                                        const TemplateChoice& choice, const std::tm& date) {
    GeneralPageValues values;
    values.Title = config.AlbumTitle;
    values.Location = config.Location;
    values.AddSubFolder = config.AddSubFolder != 0;
    // An out-of-range index is clamped to the template count, one past the end, which
    // ApplyGeneralPage then rejects as NotFound.
    values.TemplateIndex = std::min(index, config.Templates.size());
    if (index >= config.Templates.size()) return values;
    const TemplateInfo& info = config.Templates[index];
    values.Style = choice.Style;
    values.MainImgWidth = choice.MainImgWidth;
    values.ThumbImgWidth = choice.ThumbImgWidth;
    values.Rows = info.RowItems;
    values.Columns = info.ColumnItems;
    values.OutputFolder =
        ComputeOutputFolder(values.Location, values.AddSubFolder, info.Name, date);
    return values;
}

std::string CleanFolderQuestion(const std::string& folder) {
    return "The output folder --- " + folder +
           "\nis not empty, do you want to clean the folder before processing ?\n\n"
           "click 'yes' will delete all the files in that folder\n"
           "click 'no' will overwrite the same files.";
}

Status CleanOutputFolder(const std::string& folder, const std::string& templateRoot) {
    // A non-empty refusal text blocks the clean; the lock, held until return, refuses a folder it
    // reports as busy.
    std::string refusal = CleanRefusal(folder, templateRoot);
    if (!refusal.empty()) return MakeFailure(FailureCode::Refused, refusal);
    OutputFolderLock lock(folder);
    if (lock.IsBusy()) return MakeFailure(FailureCode::Refused, OutputFolderBusyMessage(folder));
    // What cannot be deleted stays, as a hand-made file would: the clean is a
    // courtesy before generation, which overwrites what it makes anyway.
    DeleteFolderContents(folder);
    return Status::Ok();
}

Status ApplyGeneralPage(CKesConfig& config, const GeneralPageValues& values,
                        const std::function<CleanAnswer(const std::string&)>& ask) {
    if (values.TemplateIndex >= config.Templates.size())
        return MakeFailure(FailureCode::NotFound, "No template is installed.");
    TemplateInfo& info = config.Templates[values.TemplateIndex];
    // Rows and columns are written to the template before the folder checks, so they stay changed
    // even when a later step fails.
    if (values.Rows == 0 || values.Columns == 0) return MakeFailure(FailureCode::Invalid, "");
    info.RowItems = values.Rows;
    info.ColumnItems = values.Columns;

    if (values.OutputFolder.empty()) return MakeFailure(FailureCode::Invalid, "Invalide directory");
    std::string folder = EnsureTrailingSeparator(values.OutputFolder);
    std::error_code error;
    // Errors from creating the folder are not reported by themselves; the is_directory check
    // decides whether it can be used.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        return MakeFailure(FailureCode::Unwritable, "Fail to create the directory:\n" + folder);
    // Only a non-empty folder triggers the question: Cancel aborts with Cancelled, No goes on and
    // lets generation overwrite, Yes cleans first and aborts if the clean is refused; the
    // remaining config fields are untouched on every abort.
    if (FolderHoldsAnything(folder)) {
        CleanAnswer answer = ask(CleanFolderQuestion(folder));
        if (answer == CleanAnswer::Cancel) return MakeFailure(FailureCode::Cancelled, "");
        if (answer == CleanAnswer::Yes) {
            if (Status cleaned = CleanOutputFolder(folder, config.TemplatePath); !cleaned)
                return cleaned;
        }
    }

    config.TemplateIndex = static_cast<int32_t>(values.TemplateIndex);
    config.StyleName = values.Style;
    config.AlbumTitle = values.Title;
    config.MainImgWidth = config.MainImgHeight = values.MainImgWidth;
    config.ThumbImgWidth = config.ThumbImgHeight = values.ThumbImgWidth;
    config.AddSubFolder = values.AddSubFolder ? 1 : 0;
    // OutputFolder is stored with its trailing separator, and Configured makes later
    // LoadTemplateChoice calls use these widths.
    config.OutputFolder = folder;
    config.Location = values.Location;
    info.Configured = 1;
    return Status::Ok();
}

OptionsPageValues CurrentOptions(const CKesConfig& config) {
    OptionsPageValues values;
    std::string charset = ConfigProperty(config, "CharSet");
    for (const char* encoding : kEncodings)
        if (strcasecmp(encoding, charset.c_str()) == 0) values.Encoding = encoding;
    auto orPlaceholder = [](std::string value, const char* placeholder) {
        return value.empty() ? std::string(placeholder) : value;
    };
    values.WaterMark = orPlaceholder(ConfigProperty(config, "WaterMark"), DefaultWaterMark);
    values.Url1Name = orPlaceholder(ConfigProperty(config, "URL1Name"), "home");
    values.Url1Value = orPlaceholder(ConfigProperty(config, "URL1Value"), DefaultHomeUrl);
    values.ShowGenerator = orPlaceholder(ConfigProperty(config, "ShowGenerator"), "0");
    values.Quality = config.ImageQuality;
    return values;
}

void ApplyOptionsPage(CKesConfig& config, const OptionsPageValues& values) {
    if (values.Encoding) config.Properties["CharSet"] = *values.Encoding;
    // The defaults CurrentOptions shows for an empty watermark and home URL are stored back as
    // empty, so an untouched default stays empty; URL1Name and ShowGenerator are stored as shown.
    config.Properties["WaterMark"] = values.WaterMark == DefaultWaterMark ? "" : values.WaterMark;
    config.Properties["URL1Name"] = values.Url1Name;
    config.Properties["URL1Value"] = values.Url1Value == DefaultHomeUrl ? "" : values.Url1Value;
    config.Properties["ShowGenerator"] = values.ShowGenerator;
    // Quality outside 0..100 becomes 70, e.g. 150 gives 70 while 0 and 100 are kept.
    config.ImageQuality = values.Quality > 100 || values.Quality < 0 ? 70 : values.Quality;
}

} // namespace kestor
