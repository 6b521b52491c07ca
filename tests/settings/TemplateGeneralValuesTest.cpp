// The General page's values when a template is chosen, which the desktop
// program's saved settings and kestor-cli both start from.

#include "settings/AlbumSettings.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace kestor;

namespace {

struct ChoiceCase {
    const char* Name;
    size_t Index;
    bool AddSubFolder;
    std::string Style;
    int Rows;
    std::string OutputFolder;
};

class TemplateGeneralValuesTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    static CKesConfig Config(bool addSubFolder) {
        CKesConfig config;
        config.AlbumTitle = "Summer";
        config.Location = "/albums/web";
        config.AddSubFolder = addSubFolder ? 1 : 0;
        config.TemplateIndex = 0; // the saved choice, not the one asked about
        TemplateInfo first;
        first.Name = "modern";
        first.RowItems = first.ColumnItems = 4;
        TemplateInfo second;
        second.Name = "frames";
        second.RowItems = second.ColumnItems = kNoLayoutCount;
        config.Templates = {first, second};
        return config;
    }
    static std::tm MidsummerDay() {
        std::tm date{};
        date.tm_year = 2026 - 1900;
        date.tm_mon = 5;
        date.tm_mday = 21;
        return date;
    }
};

} // namespace

TEST_P(TemplateGeneralValuesTest, TakeTheChosenTemplatesPartsAndTheConfigurationsRest) {
    const ChoiceCase& c = GetParam();
    const CKesConfig config = Config(c.AddSubFolder);
    TemplateChoice choice;
    choice.MainImgWidth = 800;
    choice.ThumbImgWidth = 120;
    choice.Styles = {"dark", "light"};
    choice.Style = "light";

    const GeneralPageValues values = TemplateGeneralValues(config, c.Index, choice, MidsummerDay());

    EXPECT_EQ(values.TemplateIndex, c.Index);
    EXPECT_EQ(values.Title, "Summer");
    EXPECT_EQ(values.Location, "/albums/web");
    EXPECT_EQ(values.AddSubFolder, c.AddSubFolder);
    EXPECT_EQ(values.Style, c.Style);
    EXPECT_EQ(values.Rows, c.Rows);
    EXPECT_EQ(values.Columns, c.Rows);
    EXPECT_EQ(values.OutputFolder, c.OutputFolder);
    if (c.Index < config.Templates.size()) {
        EXPECT_EQ(values.MainImgWidth, 800);
        EXPECT_EQ(values.ThumbImgWidth, 120);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TemplateGeneralValuesTest,
    ::testing::Values(ChoiceCase{"SavedTemplate", 0, true, "light", 4,
                                 "/albums/web/modern_06.21.2026"},
                      // The folder is named after the template asked about, not the saved one.
                      ChoiceCase{"OtherTemplate", 1, true, "light", kNoLayoutCount,
                                 "/albums/web/frames_06.21.2026"},
                      ChoiceCase{"NoSubFolder", 1, false, "light", kNoLayoutCount, "/albums/web/"},
                      // None chosen: nothing of a template, and applying says none is installed.
                      ChoiceCase{"NoneChosen", 2, true, "", 0, ""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.Name; });
