#pragma once
// What the Album Setting pages do with their values, without the widgets: the
// template choice with its descriptor, the output folder, the clean-folder
// question's effects and applying both pages to the configuration. The desktop
// dialog and kestor-cli both go through these.

#include "engine/KesConfig.h"
#include "platform/Failure.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestor {

// The "Images" and "Thumbnails" choice lists (width = height).
extern const int kImageSizes[5];
extern const int kThumbnailSizes[5];
// The "Encoding" list of the Options page, in its order.
extern const char* const kEncodings[41];
constexpr size_t kEncodingCount = 41;

bool IsImageSizeChoice(int width);
bool IsThumbnailSizeChoice(int width);

// What loading a template preselects on the General page.
struct TemplateChoice {
    int MainImgWidth = 640;          // one of kImageSizes
    int ThumbImgWidth = 160;         // one of kThumbnailSizes
    std::vector<std::string> Styles; // base names of the template's style sheets
    std::string Style;               // the preselected style; empty when there is none
};

// Loads template `index` of the catalogue: reads its "tempcfg.dat" into the
// template's record (rows and columns only while not configured), preselects
// the sizes (the saved ones once the template is configured) and the style.
TemplateChoice LoadTemplateChoice(CKesConfig& config, size_t index);

// The style sheets of a template folder: base names of "styles/*.css", in
// listing order.
std::vector<std::string> ListTemplateStyles(const std::string& templateFolder);

// The output folder line: the location, then "/" unless empty or present,
// then, with addSubFolder, the template name and the date as "_%m.%d.%Y".
std::string ComputeOutputFolder(const std::string& location, bool addSubFolder,
                                const std::string& templateName, const std::tm& localDate);
std::string ComputeOutputFolder(const CKesConfig& config); // for the current template, today

// Today in the local time zone, the date an output sub-folder is named after.
std::tm LocalToday();

enum class CleanAnswer { Yes, No, Cancel };

// The question asked when the output folder is not empty.
std::string CleanFolderQuestion(const std::string& folder);

// "Yes" to the clean question: deletes every file of the folder and every
// sub-folder whose name does not begin with "." (then the folder itself when it
// is left empty). Refuses the folders CleanRefusal names (`templateRoot` is the
// configured template root) and a folder that another Kestor run is writing
// into (both Refused, with the text to show).
Status CleanOutputFolder(const std::string& folder, const std::string& templateRoot);

struct GeneralPageValues {
    std::string Title;
    std::string Location;
    size_t TemplateIndex = 0;
    std::string Style; // empty when the template has no styles
    int MainImgWidth = 640;
    int ThumbImgWidth = 160;
    int Rows = 0;
    int Columns = 0;
    bool AddSubFolder = true;
    std::string OutputFolder; // the output folder line
};

// The General page as it stands when template `index` is chosen: the style and
// sizes of `choice` (LoadTemplateChoice for that index), the template's rows
// and columns, the configuration's title, location and sub-folder choice, and
// the output folder those make on `date`. An index past the last template
// (none chosen) gives only the configuration's part; applying it says that no
// template is installed. The desktop program and kestor-cli both start here.
GeneralPageValues TemplateGeneralValues(const CKesConfig& config, size_t index,
                                        const TemplateChoice& choice, const std::tm& date);

// Applies the General page. `ask` answers the not-empty question (it is only
// asked when the folder holds something). A failure's text is empty when
// nothing is to be shown: the user cancelled (FailureCode::Cancelled), or the
// page has shown its own message about a row or column count of 0.
Status ApplyGeneralPage(CKesConfig& config, const GeneralPageValues& values,
                        const std::function<CleanAnswer(const std::string& question)>& ask);

struct OptionsPageValues {
    std::optional<std::string> Encoding; // none selected: "CharSet" unchanged
    std::string WaterMark;
    std::string Url1Name;
    std::string Url1Value;
    std::string ShowGenerator;
    int Quality = 75;
};

// The Options page's values as it shows them when opened.
OptionsPageValues CurrentOptions(const CKesConfig& config);

// Applies the Options page (without measuring the template's icons, which
// needs the image library: see MeasureTemplateIcons).
void ApplyOptionsPage(CKesConfig& config, const OptionsPageValues& values);

} // namespace kestor
