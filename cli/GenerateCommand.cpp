// `kestor-cli generate`: makes an album from a folder of photos or a project
// file, applying the options the way the Album Setting pages apply their
// controls, then runs the same generation session as the desktop program.

#include "CommandRegistry.h"
#include "GenerationProgressView.h"
#include "InterruptWatch.h"

#include "album/AlbumHistory.h"
#include "album/AlbumProject.h"
#include "album/ProjectFile.h"
#include "generation/GenerationSession.h"
#include "platform/PathText.h"
#include "settings/AlbumSettings.h"
#include "settings/ConfigStore.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace kestor {

namespace fs = std::filesystem;

namespace {

// Parsed command-line values. The optional fields stay empty when their option is not given, so
// the value from the configuration or the template is kept. Jobs stays 0 when --jobs is absent,
// because its range check only runs on a value that was given.
struct GenerateOptions {
    std::string Source;
    bool NoSubfolders = false;
    std::string Project;
    std::string Template;
    std::string TemplateRoot;
    std::string Style;
    bool NoStyle = false;
    std::string Out;
    std::optional<std::string> Title;
    std::optional<int> ImageSize;
    std::optional<int> ThumbSize;
    std::optional<int> Rows;
    std::optional<int> Columns;
    std::optional<int> Quality;
    std::optional<std::string> Watermark;
    std::optional<std::string> Charset;
    unsigned Jobs = 0;
    bool Clean = false;
    bool Full = false;
    bool NoHistory = false;
    bool Timings = false;
};

// A bad option or input: reported, exit code 2.
struct BadInput {
    std::string message;
};

// Prints the message with the subcommand's prefix and hands back the exit code, so a caller can
// write `return Fail(...)` in one step.
int Fail(const std::string& message, int code) {
    std::cerr << "kestor-cli generate: " << message << "\n";
    return code;
}

// Fills `album` from the project file when one is named, and otherwise from the source folder.
// Either way it then refuses an album with no photos, for example a folder whose photos all sit in
// sub-folders when --no-subfolders is given.
void BuildAlbum(const GenerateOptions& options, AlbumProject& album) {
    if (options.Project.empty() && options.Source.empty())
        throw BadInput{"give the photos with --source or --project"};
    if (!options.Project.empty()) {
        if (Status loaded = LoadProject(album, options.Project); !loaded)
            throw BadInput{"cannot read the album project " + options.Project + ": " +
                           loaded.Text()};
    } else {
        // The error_code overload is used so that a path that cannot be examined is reported as a
        // missing folder instead of throwing filesystem_error.
        std::error_code error;
        if (!fs::is_directory(options.Source, error))
            throw BadInput{"no such folder: " + options.Source};
        album.ImportFolder(EnsureTrailingSeparator(options.Source), !options.NoSubfolders);
    }
    if (album.AlbumImageCount() == 0) throw BadInput{"the album holds no photos"};
}

// Returns an index into config.Templates. Giving --template-root replaces the template path even
// without --template. A named template that is not catalogued but has a folder under that root is
// appended with only its Name set, so the search below can find it.
size_t ChooseTemplate(const GenerateOptions& options, CKesConfig& config) {
    if (!options.TemplateRoot.empty()) {
        config.TemplatePath = EnsureTrailingSeparator(options.TemplateRoot);
        if (!options.Template.empty()) {
            bool catalogued = false;
            for (const TemplateInfo& info : config.Templates)
                catalogued = catalogued || info.Name == options.Template;
            std::error_code error;
            if (!catalogued && fs::is_directory(config.TemplatePath + options.Template, error)) {
                TemplateInfo info;
                info.Name = options.Template;
                config.Templates.push_back(info);
            }
        }
    }
    // Without --template, the configured template is used if CurrentTemplate accepts it. Otherwise
    // there is nothing to fall back to.
    if (options.Template.empty()) {
        if (CurrentTemplate(config)) return static_cast<size_t>(config.TemplateIndex);
        throw BadInput{"no template is installed"};
    }
    // Template names match exactly and case-sensitively, and the first match wins. Style names
    // below match without regard to case.
    for (size_t i = 0; i < config.Templates.size(); ++i)
        if (config.Templates[i].Name == options.Template) return i;
    throw BadInput{"unknown template: " + options.Template};
}

// --no-style yields an empty style, and no --style keeps the template's chosen one. A requested
// style is matched without case and returned in the template's own spelling: "dark" finds "Dark",
// and "Dark" is what is used.
std::string ChooseStyle(const GenerateOptions& options, const TemplateChoice& choice) {
    if (options.NoStyle) return std::string();
    if (options.Style.empty()) return choice.Style;
    for (const std::string& style : choice.Styles)
        if (strcasecmp(style.c_str(), options.Style.c_str()) == 0) return style;
    throw BadInput{"the template has no style " + options.Style};
}

// An unrequested count keeps `current`. A template whose default is kNoLayoutCount has no such
// count, so any request is refused. Requests must lie in 1..255: --rows 0 or --rows 300 is
// refused.
int ChooseLayoutCount(const std::optional<int>& requested, int current, int templateDefault,
                      const char* what) {
    if (!requested) return current;
    if (templateDefault == kNoLayoutCount)
        throw BadInput{std::string("the template takes no ") + what + " count"};
    if (*requested < 1 || *requested > 255)
        throw BadInput{std::string(what) + " must be a whole number from 1 to 255"};
    return *requested;
}

// Starts from the template's values for today's date and then overlays the options. The size
// checks also cover sizes taken from the template, not only the ones typed. The style is resolved
// first, so a bad --style is reported before a bad size.
GeneralPageValues GeneralValues(const GenerateOptions& options, const CKesConfig& config,
                                size_t index, const TemplateChoice& choice) {
    const TemplateInfo& info = config.Templates[index];
    GeneralPageValues values = TemplateGeneralValues(config, index, choice, LocalToday());
    if (options.Title) values.Title = *options.Title;
    values.Style = ChooseStyle(options, choice);
    values.MainImgWidth = options.ImageSize ? *options.ImageSize : choice.MainImgWidth;
    values.ThumbImgWidth = options.ThumbSize ? *options.ThumbSize : choice.ThumbImgWidth;
    if (!IsImageSizeChoice(values.MainImgWidth))
        throw BadInput{"--image-size must be one of 400, 512, 640, 800, 1024"};
    if (!IsThumbnailSizeChoice(values.ThumbImgWidth))
        throw BadInput{"--thumb-size must be one of 90, 120, 160, 180, 240"};
    values.Rows = ChooseLayoutCount(options.Rows, info.RowItems, info.DefaultRowItems, "row");
    values.Columns =
        ChooseLayoutCount(options.Columns, info.ColumnItems, info.DefaultColumnItems, "column");
    if (!options.Out.empty()) values.OutputFolder = EnsureTrailingSeparator(options.Out);
    return values;
}

// Starts from the configured options page. The encoding is cleared before the search, so an
// unmatched --charset leaves it empty and is refused. A match stores the table's spelling, not the
// user's.
OptionsPageValues OptionsValues(const GenerateOptions& options, const CKesConfig& config) {
    OptionsPageValues values = CurrentOptions(config);
    if (options.Charset) {
        values.Encoding.reset();
        for (const char* encoding : kEncodings)
            if (strcasecmp(encoding, options.Charset->c_str()) == 0) values.Encoding = encoding;
        if (!values.Encoding) throw BadInput{"unknown character set: " + *options.Charset};
    }
    if (options.Watermark) values.WaterMark = *options.Watermark;
    if (options.Quality) {
        if (*options.Quality < 0 || *options.Quality > 100)
            throw BadInput{"--quality must be from 0 to 100"};
        values.Quality = *options.Quality;
    }
    return values;
}

// Polls the running session every 100 ms, redrawing progress on stderr. `told` makes the first
// interrupt request cancellation and print its notice only once. The watch lives in an optional so
// it can be destroyed after Join, before the final progress line or newline is written.
GenerationOutcome RunWithProgress(GenerationSession& session) {
    session.Start();
    GenerationProgressView view(session.Progress(), stderr);
    // The first Ctrl-C asks the run to stop after the photos and the page in
    // progress; the second ends the program at once.
    std::optional<InterruptWatch> ctrlC(std::in_place, "\nkestor-cli generate: interrupted\n");
    bool told = false;
    while (!session.HasEnded()) {
        if (ctrlC->Interrupted() && !told) {
            session.RequestCancel();
            std::cerr << "\nkestor-cli generate: stopping after the photos in progress "
                         "(Ctrl-C again quits at once)\n";
            told = true;
        }
        view.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    GenerationOutcome outcome = session.Join();
    ctrlC.reset();
    // A cancelled run skips the finished progress display and only ends the current progress line.
    if (!outcome.Cancelled)
        view.Finish();
    else
        std::fputc('\n', stderr);
    return outcome;
}

// The heading uses the SkippedPhotos count. The list prints each entry in Skipped, with a reason
// line only when the reason is non-empty.
void ReportSkippedPhotos(const GenerationOutcome& outcome) {
    if (outcome.SkippedPhotos <= 0) return;
    std::cerr << "kestor-cli generate: " << outcome.SkippedPhotos
              << " photo(s) could not be read and were left out:\n";
    for (const SkippedPhoto& photo : outcome.Skipped) {
        std::cerr << "  " << photo.Path << "\n";
        if (!photo.Reason.empty()) std::cerr << "    " << photo.Reason << "\n";
    }
}

// Loads the history afresh and lets the session add this album. A damage notice is printed whether
// or not recording succeeded. A failed write only warns; Generate still exits with kExitOk.
void RecordInHistory(const GenerationSession& session) {
    AlbumHistory history;
    history.LoadHistory();
    const bool recorded = session.RecordInHistory(history);
    if (!history.DamageNotice().empty()) std::cerr << history.DamageNotice() << "\n";
    if (!recorded)
        std::cerr << "kestor-cli generate: could not write the album history " << history.Path()
                  << "\n";
}

// Validates every input inside one try block before any session exists, so a bad option exits with
// code 2 having touched nothing. After that come applying the settings, preparing the output
// folder, running, and reporting. Only the final index path goes to stdout; everything else goes
// to stderr.
int Generate(const GenerateOptions& options) {
    // A damaged photo makes the image library print a page of decoder warnings;
    // the run reports the photos it left out in one line instead.
    ::setenv("VIPS_WARNING", "0", 0);
    CKesConfig config;
    LoadConfig(config).Ignore(); // no template is reported when one is chosen
    AlbumProject album;
    GeneralPageValues general;
    OptionsPageValues pageOptions;
    try {
        BuildAlbum(options, album);
        size_t index = ChooseTemplate(options, config);
        TemplateChoice choice = LoadTemplateChoice(config, index);
        general = GeneralValues(options, config, index, choice);
        pageOptions = OptionsValues(options, config);
    } catch (const BadInput& bad) {
        return Fail(bad.message, kExitBadInput);
    }
    GenerationSession session(album, config, GenerationOptions{options.Jobs, options.Full});
    session.SetProjectFile(options.Project);
    CleanAnswer answer = options.Clean ? CleanAnswer::Yes : CleanAnswer::No;
    // The callback ignores its argument and gives the same answer to every question: Yes with
    // --clean, otherwise No.
    Status applied = session.ApplySettings(general, pageOptions,
                                           [answer](const std::string&) { return answer; });
    if (!applied)
        return Fail(applied.Text().empty() ? "the settings were not accepted" : applied.Text(),
                    kExitBadInput);
    // Refused before anything is written: the folder is another run's, or
    // holds the album's photos or files that are not Kestor's to replace.
    std::string refusal = session.PrepareOutput();
    if (!refusal.empty()) return Fail(refusal, kExitBadInput);

    GenerationOutcome outcome = RunWithProgress(session);
    // Cancellation is checked first, so an interrupted run exits with 130 and not with the failure
    // code.
    if (outcome.Cancelled) return Fail("interrupted", kExitInterrupted);
    if (outcome.Failed()) return Fail(outcome.ErrorText(), kExitFailed);
    ReportSkippedPhotos(outcome);
    if (!outcome.RecordNotice.empty())
        std::cerr << "kestor-cli generate: " << outcome.RecordNotice << "\n";
    // Both timing lines appear only with --timings.
    if (options.Timings)
        std::fprintf(stderr, "kestor-cli generate: images %.3f s, pages %.3f s\n",
                     outcome.ImageSeconds, outcome.PageSeconds);
    if (options.Timings)
        std::fprintf(stderr, "kestor-cli generate: %d photo(s) kept from the last run\n",
                     outcome.KeptPhotos);
    if (!options.NoHistory) RecordInHistory(session);
    // Printed last and alone on stdout, as OutputFolder followed by "index.htm", so a script can
    // capture the album's entry page.
    std::cout << config.OutputFolder << "index.htm\n";
    return kExitOk;
}

// A static object, so the command is added to CliCommands() during static initialisation. The
// options live in a shared_ptr because CLI11 writes parsed values into them after setup returns,
// and the returned action then reads them.
CommandRegistration registration{{
    "generate",
    "Generate a web album from a folder of photos or an album project",
    [](CLI::App& sub) {
        auto options = std::make_shared<GenerateOptions>();
        auto* source = sub.add_option("--source", options->Source, "Folder of photos");
        auto* project = sub.add_option("--project", options->Project, "Album project file (.kpj)");
        // Giving both --source and --project is a parse error, and --no-subfolders is accepted
        // only together with --source.
        source->excludes(project);
        sub.add_flag("--no-subfolders", options->NoSubfolders, "Leave the source's sub-folders out")
            ->needs(source);
        sub.add_option("--template", options->Template, "Template name");
        sub.add_option("--template-root", options->TemplateRoot, "Folder holding the templates");
        auto* style = sub.add_option("--style", options->Style, "Style of the template");
        sub.add_flag("--no-style", options->NoStyle, "Use no style")->excludes(style);
        sub.add_option("--out", options->Out, "Output folder");
        sub.add_option("--title", options->Title, "Album title");
        sub.add_option("--image-size", options->ImageSize, "Main image size (400 ... 1024)");
        sub.add_option("--thumb-size", options->ThumbSize, "Thumbnail size (90 ... 240)");
        sub.add_option("--rows", options->Rows, "Rows of thumbnails per index page");
        sub.add_option("--columns", options->Columns, "Columns of thumbnails per index page");
        sub.add_option("--quality", options->Quality, "JPEG quality of the main images (0-100)");
        sub.add_option("--watermark", options->Watermark, "Text stamped on the main images");
        sub.add_option("--charset", options->Charset, "Character set of the pages");
        // CLI::Range is checked only when --jobs is given: --jobs 0 or --jobs 300 is rejected at
        // parse time.
        sub.add_option("--jobs", options->Jobs, "Photos processed at once (default: cores)")
            ->check(CLI::Range(1u, 256u));
        sub.add_flag("--clean", options->Clean, "Empty a non-empty output folder first");
        sub.add_flag("--full", options->Full,
                     "Make every image again, even those the last run into the folder left as "
                     "they should be");
        sub.add_flag("--no-history", options->NoHistory, "Do not record the album in the history");
        sub.add_flag("--timings", options->Timings, "Print the time of the image and page stages");
        return [options] { return Generate(*options); };
    },
}};

} // namespace

} // namespace kestor
