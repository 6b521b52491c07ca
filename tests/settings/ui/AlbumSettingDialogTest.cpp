// The Album Setting dialog driven as the user drives it, on the offscreen
// platform: what each template brings to the General page, the output folder
// line, "Generate album" with every answer to the not-empty question and
// every refusal, the Options page's values and in-place editing, and the
// keyboard. Every check that matters ends on the configuration object or on
// the disk, so a page that shows the right thing but stores another fails.

#include "settings/ui/AlbumSettingDialog.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/ImagePreviewStatic.h"
#include "settings/ui/OptionsPage.h"

#include "settings/AlbumSettings.h"
#include "settings/ConfigStore.h"

#include "tests/support/TestPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

using namespace kestor;

namespace {

// The title every message box request must carry, checked at the not-empty question and at each
// refusal.
const QString kTitle = QStringLiteral("Brackenly Web Album");

// Stands in for the user at every message box: keeps what was shown and
// answers from a list (Ok once the list is used up).
struct PromptLog {
    // Every request, in the order the dialog made them.
    std::vector<MessageRequest> Requests;
    // Answers are used front first, one per request.
    std::deque<QMessageBox::StandardButton> Answers;
    // Runs while a request is being answered, before the answer is returned, so a test can act as
    // if the box were still up.
    std::function<void()> WhileShown;

    MessagePrompt Prompt() {
        // The lambda captures this, so the log must outlive the dialog. Setup holds both, and
        // replacing the log by assignment keeps the address the prompt writes to.
        return [this](QWidget*, const MessageRequest& request) {
            Requests.push_back(request);
            if (WhileShown) WhileShown();
            // With no answers left, every request gets Ok, which is all the Ok-only refusal
            // messages need.
            if (Answers.empty()) return QMessageBox::Ok;
            const QMessageBox::StandardButton answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
    QStringList Texts() const {
        QStringList texts;
        for (const MessageRequest& request : Requests)
            texts << request.Text;
        return texts;
    }
};

// Makes the parent folders first, and returns true only when the file opened and every byte was
// written.
bool WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What AddTemplate lays out for one template folder; Preview asks for a 40x30 "preview.jpg".
struct TemplateFiles {
    const char* Name;
    const char* Descriptor; // nullptr: no "tempcfg.dat"
    QStringList Styles;     // files under "styles"; a trailing "/" makes a folder
    bool Preview;
};

// Three templates of the test's own: one with everything, one with nothing,
// one with odd values.
const TemplateFiles kTemplates[] = {
    {"tables",
     "[template_Config]\nRowItems=0\nColumnItems=4\nExifInfo=1\nMainImgWidth=800\n"
     "ThumbImgWidth=180\n",
     {"Blue.css", "green.css", "notes.txt", "folder.css/"},
     true},
    {"bare", nullptr, {}, false},
    {"sized",
     "[template_Config]\nRowItems=2\nMainImgWidth=1000\nThumbImgWidth=90\n",
     {"only.css"},
     false},
};
// Indices into kTemplates and, because Setup adds the templates in this order, into
// config.Templates and the template list.
enum { Tables = 0, Bare = 1, Sized = 2 };

// Today's local date in the "_MM.DD.YYYY" form the dialog appends after the template name.
QString DateSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "_%m.%d.%Y", &local);
    return QString::fromLatin1(text);
}

// The settings of a user who has used none of the templates yet, with an
// output location on the scratch disk.
struct Setup {
    // Starts from the defaults, then adds the three templates. TemplatePath needs its trailing
    // "/", and AddSubFolder 0 makes the output folder the location plus "/" unless a test ticks
    // the box.
    Setup() {
        SetConfigDefaults(config);
        root = scratch.filePath("templates");
        for (const TemplateFiles& files : kTemplates)
            AddTemplate(files);
        config.TemplatePath = root.toStdString() + "/";
        // The "web" folder is not created; tests that need it full call FillFolder.
        config.Location = scratch.filePath("web").toStdString();
        config.AddSubFolder = 0;
        config.StyleName = "GREEN";
    }
    void AddTemplate(const TemplateFiles& files) {
        const QString folder = root + "/" + files.Name;
        QDir().mkpath(folder);
        if (files.Descriptor) WriteText(folder + "/tempcfg.dat", files.Descriptor);
        for (const QString& style : files.Styles) {
            if (style.endsWith('/'))
                QDir().mkpath(folder + "/styles/" + style);
            else
                WriteText(folder + "/styles/" + style, "body {}\n");
        }
        if (files.Preview) WriteTestPicture((folder + "/preview.jpg").toStdString(), 40, 30);
        // Only the name is set, so every template starts unconfigured with zero rows.
        TemplateInfo info;
        info.Name = files.Name;
        config.Templates.push_back(info);
    }
    std::unique_ptr<AlbumSettingDialog> Open() {
        // The dialog works on s.config, which the tests read back afterwards, and the prompt is
        // installed right after construction.
        auto dialog = std::make_unique<AlbumSettingDialog>(config);
        dialog->SetMessagePrompt(prompts.Prompt());
        return dialog;
    }
    QString Web() const { return scratch.filePath("web"); }

    // The temporary folder and everything under it are removed when Setup is destroyed.
    QTemporaryDir scratch;
    QString root;
    CKesConfig config;
    PromptLog prompts;
};

QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

QString PropertyName(const QTableWidget* table, int row) {
    return table->item(row, 0)->text();
}

// A full folder: a file, a sub-folder with a file, and a hidden folder that
// cleaning leaves alone.
void FillFolder(const QString& folder) {
    WriteText(folder + "/old.htm", "old");
    WriteText(folder + "/main/old.jpg", "old");
    WriteText(folder + "/.keep/notes", "kept");
}

// Clicks the centre of the row's Value cell and returns the editor that took focus, or null when
// no QLineEdit opened.
QLineEdit* OpenValueEditor(QTableWidget* table, int row) {
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

} // namespace

class AlbumSettingDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test depends on StartImaging succeeding first.
    void initTestCase() { QVERIFY(StartImaging()); }
    void OpeningShowsTheStoredSettingsOnTheGeneralPage();
    void ChoicesSwitchThePages();
    void EachTemplateBringsItsSizesStylesLayoutAndPreview_data();
    void EachTemplateBringsItsSizesStylesLayoutAndPreview();
    void OutputFolderLineFollowsLocationSubFolderAndTemplate_data();
    void OutputFolderLineFollowsLocationSubFolderAndTemplate();
    void BrowseMakesTheChosenFolderTheLocation();
    void GenerateStoresBothPagesAndCreatesTheFolder();
    void ChosenSizesComeBackWhenTheDialogReopens();
    void ATemplateWithoutLayoutStores255();
    void NotEmptyFolderAnswers_data();
    void NotEmptyFolderAnswers();
    void RefusalsShowTheirMessageAndStayOpen_data();
    void RefusalsShowTheirMessageAndStayOpen();
    void CleaningIsRefusedForTheHomeFolderAndTheAlbumsPhotos();
    void ExitEscapeAndTheCloseBoxApplyNothing();
    void OptionsShowPlaceholdersAndTheTemplatesExif();
    void QualityIsStoredWithinItsBounds_data();
    void QualityIsStoredWithinItsBounds();
    void EncodingIsStoredAsChosenOrLeftAlone();
    void PropertyValuesAreEditedInPlace();
    void KeyboardDrivesTheWholeDialog();
    void EveryControlHasItsNameForScreenReaders();
    void ShippedTemplatesOpenWithTheirPreviews();

    // Not a test: with KESTOR_SCREENS_DIR set, saves both pages' pictures
    // with the shipped templates.
    void screenshot() {
        // Uses the real settings and templates from LoadConfig's default locations, not a Setup.
        const QString folder = qEnvironmentVariable("KESTOR_SCREENS_DIR");
        if (folder.isEmpty()) QSKIP("KESTOR_SCREENS_DIR is not set");
        CKesConfig config;
        QVERIFY(LoadConfig(config).IsOk());
        config.Location = "/home/ann/My_Album";
        config.AlbumTitle = "Harbour walk";
        AlbumSettingDialog dialog(config);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(folder + "/album-setting-general.png"));
        dialog.ShowPage(AlbumSettingDialog::OptionsPageIndex);
        QVERIFY(dialog.grab().save(folder + "/album-setting-options.png"));
    }
};

// Sized is stored as current with the sub-folder ticked, so the output line is the location, then
// "/sized", then today's suffix. Opening asks nothing.
void AlbumSettingDialogTest::OpeningShowsTheStoredSettingsOnTheGeneralPage() {
    Setup s;
    s.config.AlbumTitle = "Summer";
    s.config.TemplateIndex = Sized;
    s.config.AddSubFolder = 1;
    auto dialog = s.Open();
    GeneralPage* general = dialog->General();

    QCOMPARE(dialog->windowTitle(), QString("Album Setting"));
    QCOMPARE(dialog->Banner()->text(), QString("Click 'Generate album' button to start"));
    QCOMPARE(dialog->GenerateButton()->accessibleName(), QString("Generate album"));
    QVERIFY(dialog->GenerateButton()->isDefault());
    QCOMPARE(dialog->ExitButton()->accessibleName(), QString("Exit"));
    QCOMPARE(dialog->ChoiceList()->count(), 2);
    QCOMPARE(dialog->ChoiceList()->item(0)->text(), QString("General"));
    QCOMPARE(dialog->ChoiceList()->item(1)->text(), QString("Options"));
    QCOMPARE(dialog->ChoiceList()->currentRow(), 0);
    QCOMPARE(dialog->PageArea()->currentWidget(), general);

    QCOMPARE(Entries(general->TemplateList()), QStringList({"tables", "bare", "sized"}));
    QCOMPARE(general->TemplateList()->currentIndex(), int(Sized));
    QCOMPARE(general->TitleEdit()->text(), QString("Summer"));
    QCOMPARE(general->LocationEdit()->text(), s.Web());
    QVERIFY(general->SubFolderBox()->isChecked());
    QCOMPARE(general->SubFolderBox()->text().remove('&'),
             QString("Add tmplate name and date as sub-folder"));
    QCOMPARE(general->OutputFolderLine()->text(), s.Web() + "/sized" + DateSuffix());
    QVERIFY(general->OutputFolderLine()->isReadOnly());
    QCOMPARE(Entries(general->ImageSizeList()),
             QStringList({"400x400", "512x512", "640x640", "800x800", "1024x1024"}));
    QCOMPARE(Entries(general->ThumbnailSizeList()),
             QStringList({"90x90", "120x120", "160x160", "180x180", "240x240"}));
    // Opening changes nothing in the store but the template's descriptor values.
    QCOMPARE(s.config.OutputFolder, std::string());
    QCOMPARE(s.config.Templates[Sized].Configured, 0);
    QCOMPARE(s.config.Templates[Sized].DefaultRowItems, 2);
    QVERIFY(s.prompts.Requests.empty());
}

// The dialog is shown at a fixed size so item rectangles are real. Clicking an item's centre
// switches the stacked page, and only one page is visible at a time.
void AlbumSettingDialogTest::ChoicesSwitchThePages() {
    Setup s;
    auto dialog = s.Open();
    dialog->resize(800, 600);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QListWidget* choices = dialog->ChoiceList();
    // One entry per quarter of the list's height.
    const QRect general = choices->visualItemRect(choices->item(0));
    const QRect options = choices->visualItemRect(choices->item(1));
    QCOMPARE(options.top() - general.top(), choices->viewport()->height() / 4);

    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, options.center());
    QVERIFY(dialog->Options()->isVisible());
    QVERIFY(!dialog->General()->isVisible());
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, general.center());
    QVERIFY(dialog->General()->isVisible());
    QVERIFY(!dialog->Options()->isVisible());
}

// Each row gives the expected size entries, the style list and its selection, the row and column
// texts with whether each edit is enabled, whether a preview shows, and the EXIF box state.
void AlbumSettingDialogTest::EachTemplateBringsItsSizesStylesLayoutAndPreview_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("rowsEnabled");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<bool>("columnsEnabled");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("exif");
    // Rows of 0 read as 3; the stored style "GREEN" is found ignoring case;
    // files that are not style sheets and folders are no styles.
    QTest::newRow("everything") << int(Tables) << "800x800"
                                << "180x180" << QStringList({"Blue", "green"}) << "green"
                                << "3" << true << "4" << true << true << true;
    // No descriptor, no styles, no preview: 640 and 160, both edits off.
    QTest::newRow("nothing") << int(Bare) << "640x640"
                             << "160x160" << QStringList() << ""
                             << "255" << false << "255" << false << false << false;
    // A size that is not in the list gives the middle one; one edit off.
    QTest::newRow("odd values") << int(Sized) << "640x640"
                                << "90x90" << QStringList({"only"}) << "only"
                                << "2" << true << "255" << false << false << false;
}

void AlbumSettingDialogTest::EachTemplateBringsItsSizesStylesLayoutAndPreview() {
    QFETCH(int, index);
    Setup s;
    // Every template is reached by switching from another one, as the user
    // does, so what the previous template showed must all be replaced.
    s.config.TemplateIndex = index == Tables ? Bare : Tables;
    auto dialog = s.Open();
    GeneralPage* page = dialog->General();
    // Text typed before the switch must survive it.
    page->TitleEdit()->setText("Typed before the switch");
    page->TemplateList()->setCurrentIndex(index);

    // QTEST compares against the named column of the current data row.
    QTEST(page->ImageSizeList()->currentText(), "image");
    QTEST(page->ThumbnailSizeList()->currentText(), "thumbnail");
    QTEST(Entries(page->StyleList()), "styles");
    QTEST(page->StyleList()->currentText(), "style");
    QFETCH(QStringList, styles);
    // The style list is enabled only when the template has styles.
    QCOMPARE(page->StyleList()->isEnabled(), !styles.isEmpty());
    QTEST(page->RowsEdit()->text(), "rows");
    QTEST(page->RowsEdit()->isEnabled(), "rowsEnabled");
    QTEST(page->ColumnsEdit()->text(), "columns");
    QTEST(page->ColumnsEdit()->isEnabled(), "columnsEnabled");
    QTEST(page->Preview()->HasPicture(), "preview");
    QTEST(dialog->Options()->ExifBox()->isChecked(), "exif");
    // The EXIF box follows the template and is never open to the user.
    QVERIFY(!dialog->Options()->ExifBox()->isEnabled());
    QCOMPARE(page->TitleEdit()->text(), QString("Typed before the switch"));
}

void AlbumSettingDialogTest::OutputFolderLineFollowsLocationSubFolderAndTemplate_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected"); // "<date>" stands for today's suffix
    QTest::newRow("unticked") << "/srv/web" << false << int(Tables) << "/srv/web/";
    QTest::newRow("already closed") << "/srv/web/" << false << int(Tables) << "/srv/web/";
    QTest::newRow("empty") << "" << false << int(Tables) << "";
    QTest::newRow("ticked") << "/srv/web" << true << int(Tables) << "/srv/web/tables<date>";
    QTest::newRow("other template") << "/srv/web" << true << int(Sized) << "/srv/web/sized<date>";
    QTest::newRow("ticked, empty") << "" << true << int(Bare) << "bare<date>";
}

// The expected line comes out as follows: unticked adds one "/" unless the location already ends
// in one, an empty location stays empty, and ticked with an empty location gives the name and date
// with no leading "/".
void AlbumSettingDialogTest::OutputFolderLineFollowsLocationSubFolderAndTemplate() {
    QFETCH(QString, location);
    QFETCH(bool, ticked);
    QFETCH(int, index);
    QFETCH(QString, expected);
    Setup s;
    s.config.AddSubFolder = ticked ? 0 : 1; // the click below turns it round
    auto dialog = s.Open();
    dialog->show();
    GeneralPage* page = dialog->General();
    page->TemplateList()->setCurrentIndex(index);
    page->LocationEdit()->setText("");
    // Typed key by key after clearing the edit, as a user types.
    QTest::keyClicks(page->LocationEdit(), location);
    // x=4 puts the click on the box's indicator at the left.
    QTest::mouseClick(page->SubFolderBox(), Qt::LeftButton, {},
                      QPoint(4, page->SubFolderBox()->height() / 2));
    QCOMPARE(page->SubFolderBox()->isChecked(), ticked);
    QCOMPARE(page->OutputFolderLine()->text(), expected.replace("<date>", DateSuffix()));
}

// The folder chooser is injected, and it is asked with the title and the current location as its
// start. A returned folder becomes the location and, with the sub-folder unticked, the output
// line. An empty return, a cancel, keeps the previous location.
void AlbumSettingDialogTest::BrowseMakesTheChosenFolderTheLocation() {
    Setup s;
    auto dialog = s.Open();
    GeneralPage* page = dialog->General();
    QStringList asked;
    QString answer = "/srv/chosen";
    page->SetFolderChooser([&](QWidget*, const QString& title, const QString& start) {
        asked << title << start;
        return answer;
    });
    page->BrowseButton()->click();
    QCOMPARE(asked, QStringList({"Please select a folder", s.Web()}));
    QCOMPARE(page->LocationEdit()->text(), QString("/srv/chosen"));
    QCOMPARE(page->OutputFolderLine()->text(), QString("/srv/chosen/"));

    answer.clear(); // the user cancelled the chooser
    page->BrowseButton()->click();
    QCOMPARE(page->LocationEdit()->text(), QString("/srv/chosen"));
}

// With the sub-folder ticked the output folder is new, so no question is asked and the folder is
// created. Image index 4 is "1024x1024" and thumbnail index 0 is "90x90". Style index 0 is "Blue"
// because styles are the ".css" file names without the extension.
void AlbumSettingDialogTest::GenerateStoresBothPagesAndCreatesTheFolder() {
    Setup s;
    s.config.AddSubFolder = 1;
    auto dialog = s.Open();
    GeneralPage* page = dialog->General();
    page->TitleEdit()->setText("Trip to the sea");
    page->TemplateList()->setCurrentIndex(Tables);
    page->ImageSizeList()->setCurrentIndex(4);
    page->ThumbnailSizeList()->setCurrentIndex(0);
    page->StyleList()->setCurrentIndex(0);
    page->RowsEdit()->setText("6");
    page->ColumnsEdit()->setText("7");
    const QString folder = page->OutputFolderLine()->text();
    // The Options page is never shown: it is applied from what it opened with.
    dialog->GenerateButton()->click();

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(s.prompts.Requests.empty());
    QVERIFY(QFileInfo(folder).isDir());
    const CKesConfig& c = s.config;
    // The stored folder gets a trailing "/" that the line does not show.
    QCOMPARE(c.OutputFolder, folder.toStdString() + "/");
    QCOMPARE(c.TemplateIndex, int(Tables));
    QCOMPARE(c.StyleName, std::string("Blue"));
    QCOMPARE(c.AlbumTitle, std::string("Trip to the sea"));
    QCOMPARE(c.MainImgWidth, 1024);
    QCOMPARE(c.MainImgHeight, 1024);
    QCOMPARE(c.ThumbImgWidth, 90);
    QCOMPARE(c.ThumbImgHeight, 90);
    QCOMPARE(c.AddSubFolder, 1);
    QCOMPARE(c.Location, s.Web().toStdString());
    QCOMPARE(c.Templates[Tables].RowItems, 6);
    QCOMPARE(c.Templates[Tables].ColumnItems, 7);
    QCOMPARE(c.Templates[Tables].Configured, 1);
    // The placeholders of the watermark and the link target are stored empty;
    // the other values as shown.
    QCOMPARE(ConfigProperty(c, "WaterMark"), std::string());
    QCOMPARE(ConfigProperty(c, "URL1Value"), std::string());
    QCOMPARE(ConfigProperty(c, "URL1Name"), std::string("home"));
    QCOMPARE(ConfigProperty(c, "ShowGenerator"), std::string("1"));
    QCOMPARE(ConfigProperty(c, "CharSet"), std::string("utf-8"));
    QCOMPARE(c.ImageQuality, 75);
}

// A dialog that generated stores its sizes in s.config, and a new dialog on the same config shows
// them again for the current template.
void AlbumSettingDialogTest::ChosenSizesComeBackWhenTheDialogReopens() {
    Setup s;
    s.config.TemplateIndex = Sized;
    {
        // The inner scope destroys the first dialog before the second opens.
        auto dialog = s.Open();
        dialog->General()->ThumbnailSizeList()->setCurrentText("180x180");
        dialog->General()->ImageSizeList()->setCurrentText("400x400");
        dialog->General()->StyleList()->setCurrentText("only");
        dialog->Generate();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    auto again = s.Open();
    QCOMPARE(again->General()->ThumbnailSizeList()->currentText(), QString("180x180"));
    QCOMPARE(again->General()->ImageSizeList()->currentText(), QString("400x400"));
    // Another template that was never used still shows its own suggestions.
    again->General()->TemplateList()->setCurrentIndex(Tables);
    QCOMPARE(again->General()->ThumbnailSizeList()->currentText(), QString("180x180"));
    QCOMPARE(again->General()->ImageSizeList()->currentText(), QString("800x800"));
}

// Bare has no descriptor, so it stores rows and columns of 255, no style, and the middle size
// entries 640 and 160.
void AlbumSettingDialogTest::ATemplateWithoutLayoutStores255() {
    Setup s;
    s.config.TemplateIndex = Bare;
    auto dialog = s.Open();
    dialog->Generate();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(s.config.Templates[Bare].RowItems, 255);
    QCOMPARE(s.config.Templates[Bare].ColumnItems, 255);
    QCOMPARE(s.config.StyleName, std::string());
    QCOMPARE(s.config.MainImgWidth, 640);
    QCOMPARE(s.config.ThumbImgWidth, 160);
}

void AlbumSettingDialogTest::NotEmptyFolderAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("filesKept");
    QTest::newRow("yes cleans") << int(QMessageBox::Yes) << int(QDialog::Accepted) << false;
    QTest::newRow("no overwrites") << int(QMessageBox::No) << int(QDialog::Accepted) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(QDialog::Rejected) << true;
    QTest::newRow("box closed") << int(QMessageBox::NoButton) << int(QDialog::Rejected) << true;
}

// AddSubFolder 0 points the output folder at the filled "web" folder, so Generate asks one
// question. Yes cleans and accepts, No keeps the files and accepts, and Cancel or a closed box
// (NoButton) rejects. The hidden ".keep" folder survives every answer.
void AlbumSettingDialogTest::NotEmptyFolderAnswers() {
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(bool, filesKept);
    Setup s;
    FillFolder(s.Web());
    // Only the first request is answered from the list; any later one would get Ok.
    s.prompts.Answers = {QMessageBox::StandardButton(answer)};
    auto dialog = s.Open();
    dialog->General()->RowsEdit()->setText("9");
    // The Options value is set without that page ever being shown.
    dialog->Options()->QualityEdit()->setText("55");
    // A second press while the question is up must not ask again.
    s.prompts.WhileShown = [&] { dialog->GenerateButton()->click(); };
    dialog->GenerateButton()->click();

    // One request despite the nested press shows that Generate does not ask again while the
    // question is up.
    QCOMPARE(s.prompts.Requests.size(), size_t(1));
    const MessageRequest& question = s.prompts.Requests[0];
    QCOMPARE(question.Title, kTitle);
    QCOMPARE(question.Icon, QMessageBox::Question);
    QCOMPARE(question.Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(question.Text,
             QString::fromStdString(CleanFolderQuestion(s.Web().toStdString() + "/")));
    // The second comparison pins the exact wording, so any change to CleanFolderQuestion fails
    // here as well.
    QCOMPARE(question.Text, "The output folder --- " + s.Web() +
                                "/\nis not empty, do you want to clean the folder before "
                                "processing ?\n\nclick 'yes' will delete all the files in that "
                                "folder\nclick 'no' will overwrite the same files.");
    QCOMPARE(dialog->result(), result);
    QCOMPARE(QFileInfo::exists(s.Web() + "/old.htm"), filesKept);
    QCOMPARE(QFileInfo::exists(s.Web() + "/main/old.jpg"), filesKept);
    QVERIFY(QFileInfo::exists(s.Web() + "/.keep/notes"));
    const bool accepted = result == QDialog::Accepted;
    QCOMPARE(s.config.OutputFolder, accepted ? s.Web().toStdString() + "/" : std::string());
    QCOMPARE(s.config.Templates[Tables].Configured, accepted ? 1 : 0);
    // Whatever the answer, the rows are stored and the Options page applied.
    QCOMPARE(s.config.Templates[Tables].RowItems, 9);
    QCOMPARE(s.config.ImageQuality, 55);
}

// "<web>" stands for the Setup's "web" folder. Rows of 0 or empty give the range message and keep
// the dialog open.
void AlbumSettingDialogTest::RefusalsShowTheirMessageAndStayOpen_data() {
    QTest::addColumn<QString>("location"); // "<blocked>": a folder below a plain file
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");
    const QString range = "Please enter an integer between 1 and 255.";
    QTest::newRow("no folder") << ""
                               << "3" << QStringList({"Invalide directory"})
                               << int(QDialog::Rejected);
    QTest::newRow("cannot create")
        << "<blocked>"
        << "3" << QStringList({"Fail to create the directory:\n<blocked>/"})
        << int(QDialog::Rejected);
    QTest::newRow("rows 0") << "<web>"
                            << "0" << QStringList({range}) << int(QDialog::Rejected);
    QTest::newRow("rows empty") << "<web>"
                                << "" << QStringList({range}) << int(QDialog::Rejected);
    // Out of range but not 0: the framework's message, then the page goes on.
    QTest::newRow("rows 300") << "<web>"
                              << "300" << QStringList({range}) << int(QDialog::Accepted);
}

void AlbumSettingDialogTest::RefusalsShowTheirMessageAndStayOpen() {
    QFETCH(QString, location);
    QFETCH(QString, rows);
    QFETCH(QStringList, messages);
    QFETCH(int, result);
    Setup s;
    // blocked lies below "file", a plain file, so making that folder must fail.
    const QString blocked = s.scratch.filePath("file/below");
    WriteText(s.scratch.filePath("file"), "a plain file");
    location.replace("<blocked>", blocked).replace("<web>", s.Web());
    messages.replaceInStrings("<blocked>", blocked);
    auto dialog = s.Open();
    dialog->show();
    dialog->General()->LocationEdit()->setText(location);
    dialog->General()->RowsEdit()->setText(rows);
    dialog->Generate();

    // Each case expects exactly its listed messages, each with the shared title and only an Ok
    // button.
    QCOMPARE(s.prompts.Texts(), messages);
    // Refused input stays on screen to be put right.
    QCOMPARE(dialog->isVisible(), result == QDialog::Rejected);
    for (const MessageRequest& request : s.prompts.Requests) {
        QCOMPARE(request.Title, kTitle);
        QCOMPARE(request.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(dialog->result(), result);
    // An output folder is stored only when the dialog accepts.
    QCOMPARE(s.config.OutputFolder.empty(), result == QDialog::Rejected);
}

// HOME points at a filled folder under scratch. Each case answers Yes to the not-empty question,
// so the second request must be the refusal, and nothing may be deleted. For the first two
// locations the injected check returns nothing, so the refusal comes from the home-folder rule;
// the second location holds home. For "web" the injected check supplies the refusal, naming the
// photo, and is asked once with the folder plus "/".
void AlbumSettingDialogTest::CleaningIsRefusedForTheHomeFolderAndTheAlbumsPhotos() {
    Setup s;
    const QString home = s.scratch.filePath("home");
    FillFolder(home);
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    struct Case {
        QString Location;
        QString Photo; // what the caller's check finds in the folder
    };
    const Case cases[] = {
        {home, QString()},
        {s.scratch.path(), QString()}, // holds the home folder
        {s.Web(), s.Web() + "/main/old.jpg"},
    };
    FillFolder(s.Web());
    for (const Case& c : cases) {
        s.prompts = PromptLog();
        s.prompts.Answers = {QMessageBox::Yes};
        auto dialog = s.Open();
        QStringList checked;
        dialog->SetCleanRefusalCheck([&](const std::string& folder) {
            checked << QString::fromStdString(folder);
            if (c.Photo.isEmpty()) return std::string();
            return "Cleaning " + folder + " would delete " + c.Photo.toStdString();
        });
        dialog->General()->LocationEdit()->setText(c.Location);
        dialog->Generate();

        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The question comes first and the refusal second.
        QCOMPARE(s.prompts.Requests.size(), size_t(2));
        const QString refusal = s.prompts.Requests[1].Text;
        QVERIFY2(refusal.contains(c.Location), qPrintable(refusal));
        if (!c.Photo.isEmpty()) {
            QVERIFY2(refusal.contains(c.Photo), qPrintable(refusal));
            QCOMPARE(checked, QStringList({c.Location + "/"}));
        }
        QVERIFY(QFileInfo::exists(home + "/old.htm"));
        QVERIFY(QFileInfo::exists(s.Web() + "/old.htm"));
        QCOMPARE(s.config.OutputFolder, std::string());
    }
    // Puts the real HOME back for the tests that follow.
    qputenv("HOME", realHome);
}

// Exit, Escape and closing the window all reject and hide the dialog. Edits on both pages are
// dropped, and no folder is created.
void AlbumSettingDialogTest::ExitEscapeAndTheCloseBoxApplyNothing() {
    const std::function<void(AlbumSettingDialog&)> ends[] = {
        [](AlbumSettingDialog& d) { d.ExitButton()->click(); },
        [](AlbumSettingDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](AlbumSettingDialog& d) { d.close(); },
    };
    for (const auto& end : ends) {
        Setup s;
        auto dialog = s.Open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->General()->TitleEdit()->setText("Not stored");
        dialog->General()->RowsEdit()->setText("8");
        dialog->Options()->QualityEdit()->setText("10");
        end(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(s.config.AlbumTitle, std::string("My Album"));
        QCOMPARE(s.config.Templates[Tables].RowItems, 3); // the descriptor's, read at opening
        QCOMPARE(s.config.ImageQuality, 75);
        QVERIFY(!QFileInfo::exists(s.Web()));
    }
}

// All four properties are stored empty and shown as their placeholders, and quality 42 is shown as
// stored.
void AlbumSettingDialogTest::OptionsShowPlaceholdersAndTheTemplatesExif() {
    Setup s;
    s.config.Properties["WaterMark"] = "";
    s.config.Properties["URL1Name"] = "";
    s.config.Properties["URL1Value"] = "";
    s.config.Properties["ShowGenerator"] = "";
    s.config.ImageQuality = 42;
    auto dialog = s.Open();
    OptionsPage* page = dialog->Options();
    QTableWidget* table = page->PropertyList();
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Property"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Value"));
    const QStringList names = {"WaterMark", "URL1Name", "URL1Value", "ShowGenerator"};
    const QStringList shown = {"<click here to add WaterMark>", "home",
                               QString::fromLatin1(DefaultHomeUrl), "0"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(PropertyName(table, row), names[row]);
        QCOMPARE(table->item(row, 1)->text(), shown[row]);
    }
    QCOMPARE(page->QualityEdit()->text(), QString("42"));
    // 41 entries, matching kEncodings one for one.
    QCOMPARE(Entries(page->EncodingList()).size(), 41);
    for (int i = 0; i < 41; ++i)
        QCOMPARE(page->EncodingList()->itemText(i), QString::fromLatin1(kEncodings[i]));
    QCOMPARE(page->EncodingList()->itemText(0), QString("iso-8859-1"));
    QCOMPARE(page->EncodingList()->itemText(40), QString("x-user-defined"));

    // EXIF follows the template chosen on the General page.
    QVERIFY(page->ExifBox()->isChecked());
    dialog->General()->TemplateList()->setCurrentIndex(Bare);
    QVERIFY(!page->ExifBox()->isChecked());

    // Applied as shown: "ShowGenerator" keeps its placeholder, the two
    // display placeholders become empty.
    dialog->Generate();
    QCOMPARE(ConfigProperty(s.config, "ShowGenerator"), std::string("0"));
    QCOMPARE(ConfigProperty(s.config, "URL1Name"), std::string("home"));
    QCOMPARE(ConfigProperty(s.config, "WaterMark"), std::string());
    QCOMPARE(ConfigProperty(s.config, "URL1Value"), std::string());
}

// A typed quality above 100 is stored as 70, including a number too big for an int. 0 and 100 are
// kept, and "8a0" arrives as 80.
void AlbumSettingDialogTest::QualityIsStoredWithinItsBounds_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("150") << "150" << 70;
    QTest::newRow("101") << "101" << 70;
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("huge") << "99999999999999" << 70;
    QTest::newRow("letters refused") << "8a0" << 80;
}

void AlbumSettingDialogTest::QualityIsStoredWithinItsBounds() {
    QFETCH(QString, typed);
    Setup s;
    auto dialog = s.Open();
    QLineEdit* quality = dialog->Options()->QualityEdit();
    quality->clear();
    QTest::keyClicks(quality, typed); // digits only: letters do not get in
    dialog->Generate();
    QTEST(s.config.ImageQuality, "stored");
}

// An encoding found in the list ignoring case is stored in the list's spelling, so "UTF-8" is
// shown as entry 29 and stored as "utf-8". One not found selects nothing and stays as stored.
void AlbumSettingDialogTest::EncodingIsStoredAsChosenOrLeftAlone() {
    struct Case {
        const char* Stored;
        int Shown;            // the entry selected at opening; -1 for none
        const char* Chosen;   // what the user picks; nullptr picks nothing
        const char* Expected; // "CharSet" afterwards
    };
    const Case cases[] = {
        {"UTF-8", 29, nullptr, "utf-8"},     // found ignoring case
        {"klingon", -1, nullptr, "klingon"}, // no entry: left as it was
        {"iso-8859-1", 0, "windows-1251", "windows-1251"},
    };
    for (const Case& c : cases) {
        Setup s;
        s.config.Properties["CharSet"] = c.Stored;
        auto dialog = s.Open();
        QComboBox* list = dialog->Options()->EncodingList();
        // -1 means the list opens with no selection.
        QCOMPARE(list->currentIndex(), c.Shown);
        if (c.Chosen) list->setCurrentText(c.Chosen);
        dialog->Generate();
        QCOMPARE(ConfigProperty(s.config, "CharSet"), std::string(c.Expected));
    }
}

// The dialog is shown at a fixed size and made active, so clicks and focus behave as they do for a
// user.
void AlbumSettingDialogTest::PropertyValuesAreEditedInPlace() {
    Setup s;
    s.config.Properties["WaterMark"] = "(c) me";
    auto dialog = s.Open();
    dialog->resize(800, 600);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->ShowPage(AlbumSettingDialog::OptionsPageIndex);
    QTableWidget* table = dialog->Options()->PropertyList();
    // "Property" a third of the list, "Value" the rest.
    QCOMPARE(table->columnWidth(0), table->viewport()->width() / 3);
    // The value column fills the rest, allowing one pixel for rounding.
    QVERIFY(table->columnWidth(0) + table->columnWidth(1) >= table->viewport()->width() - 1);

    // A click on a name edits nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(1, 0)).center());
    // No editor takes focus, so the name column cannot be edited.
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));

    // Back to the placeholder: stored empty. Enter ends the edit only.
    QLineEdit* editor = OpenValueEditor(table, 0);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "<click here to add WaterMark>");
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the editor's commit run before the value is read. The dialog stays open, so Return did
    // not reach the default Generate button.
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Options()->PropertyValue("WaterMark"),
             QString("<click here to add WaterMark>"));

    // Escape cancels the edit, not the dialog.
    editor = OpenValueEditor(table, 1);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "lost");
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Options()->PropertyValue("URL1Name"), QString("home"));

    // Typing on a row edits its value, from the keyboard alone.
    table->setFocus();
    table->setCurrentCell(1, 0);
    // A printable key on the current row opens the value editor with that key already typed, so
    // "s" plus "tart" makes "start".
    QTest::keyClick(table, 's');
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, "tart");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit is committed by a queued call
    QCOMPARE(dialog->Options()->PropertyValue("URL1Name"), QString("start"));

    // WaterMark, set back to its placeholder, is stored empty.
    dialog->Generate();
    QCOMPARE(ConfigProperty(s.config, "WaterMark"), std::string());
    QCOMPARE(ConfigProperty(s.config, "URL1Name"), std::string("start"));
}

// Focus starts on the title edit. Tab walks each page's controls, then Generate, Exit and the
// choice list, and comes back round. Alt with a label's letter moves the focus.
void AlbumSettingDialogTest::KeyboardDrivesTheWholeDialog() {
    Setup s;
    auto dialog = s.Open();
    dialog->resize(800, 600);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    GeneralPage* g = dialog->General();
    OptionsPage* o = dialog->Options();
    QCOMPARE(QApplication::focusWidget(), g->TitleEdit());

    // Tab follows the layout, on each page, through the buttons and round.
    auto walk = [&](QWidget* from, int steps) {
        QList<QWidget*> seen;
        from->setFocus();
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        return seen;
    };
    const QList<QWidget*> general = {g->TemplateList(),        g->LocationEdit(),
                                     g->BrowseButton(),        g->ImageSizeList(),
                                     g->ThumbnailSizeList(),   g->RowsEdit(),
                                     g->ColumnsEdit(),         g->StyleList(),
                                     g->SubFolderBox(),        g->OutputFolderLine(),
                                     dialog->GenerateButton(), dialog->ExitButton(),
                                     dialog->ChoiceList(),     g->TitleEdit()};
    QCOMPARE(walk(g->TitleEdit(), general.size()), general);
    dialog->ShowPage(AlbumSettingDialog::OptionsPageIndex);
    const QList<QWidget*> options = {o->PropertyList(),        o->QualityEdit(),
                                     o->FullRegenerationBox(), dialog->GenerateButton(),
                                     dialog->ExitButton(),     dialog->ChoiceList(),
                                     o->EncodingList()};
    // Starting from the encoding list, the walk comes back to it after seven tabs.
    QCOMPARE(walk(o->EncodingList(), options.size()), options);

    // Mnemonics reach the controls of the page on show.
    QTest::keyClick(dialog.get(), Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), o->QualityEdit());
    dialog->ShowPage(AlbumSettingDialog::GeneralPageIndex);
    QTest::keyClick(dialog.get(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), g->LocationEdit());
    QTest::keyClick(dialog.get(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog->ChoiceList());

    // Enter generates, wherever the focus is but on Exit.
    g->TitleEdit()->setFocus();
    QTest::keyClicks(g->TitleEdit(), " by keyboard");
    QTest::keyClick(g->TitleEdit(), Qt::Key_Return);
    // Accepted with no question because the "web" folder does not exist yet.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(s.config.AlbumTitle, std::string("My Album by keyboard"));
    QCOMPARE(s.config.OutputFolder, s.Web().toStdString() + "/");
}

// Every widget of the dialog's own window that takes tab focus needs a non-empty accessible name
// with no mnemonic "&". At least 17 are expected, so a dialog that has lost controls fails too.
void AlbumSettingDialogTest::EveryControlHasItsNameForScreenReaders() {
    Setup s;
    auto dialog = s.Open();
    int controls = 0;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (widget->window() != dialog.get() || !(widget->focusPolicy() & Qt::TabFocus)) continue;
        ++controls;
        // The class name identifies the widget that failed.
        QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        QVERIFY2(!widget->accessibleName().contains('&'), qPrintable(widget->accessibleName()));
    }
    QVERIFY(controls >= 17);
    QCOMPARE(dialog->General()->LocationEdit()->accessibleName(), QString("Location:"));
    QCOMPARE(dialog->Options()->QualityEdit()->accessibleName(), QString("Main image quality :"));
}

// Uses the shipped templates from the default locations. Each must show a preview, at least one
// style and an enabled rows edit.
void AlbumSettingDialogTest::ShippedTemplatesOpenWithTheirPreviews() {
    CKesConfig config;
    QVERIFY(LoadConfig(config).IsOk());
    QVERIFY(config.Templates.size() >= 3);
    AlbumSettingDialog dialog(config);
    GeneralPage* page = dialog.General();
    for (size_t i = 0; i < config.Templates.size(); ++i) {
        page->TemplateList()->setCurrentIndex(static_cast<int>(i));
        const QString name = QString::fromStdString(config.Templates[i].Name);
        QCOMPARE(page->TemplateList()->currentText(), name);
        QVERIFY2(page->Preview()->HasPicture(), qPrintable(name));
        QVERIFY2(page->StyleList()->count() > 0, qPrintable(name));
        QVERIFY2(page->RowsEdit()->isEnabled(), qPrintable(name));
    }
}

// Creates the QApplication and runs every private slot above as a test.
QTEST_MAIN(AlbumSettingDialogTest)
#include "AlbumSettingDialogTest.moc"
