#pragma once
// The "General" page of Album Setting: title, template with its preview,
// location and output folder, image and thumbnail sizes, rows and columns and
// the style. It shows what the settings core chooses for a template and hands
// the controls' values back to the core when the album is to be generated;
// nothing reaches the configuration before that.

#include "settings/AlbumSettings.h"
#include "widgets/MessagePrompt.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestor {

class ImagePreviewStatic;

// Why `folder` must not be emptied before a run over the album (it holds the
// album's photos or project file, or is a folder never emptied), as a message
// for the user, or empty when it may be: the answer "Yes" is refused then.
using CleanRefusalCheck = std::function<std::string(const std::string& folder)>;

// Asks for a folder: (parent, title, start folder) -> the chosen folder, or
// empty when the user cancelled.
using FolderChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(CKesConfig& config, QWidget* parent = nullptr);

    // Replaces the folder chooser of "browse..." (tests answer it themselves).
    void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    // The values the controls hold, as the core applies them.
    GeneralPageValues Values() const;

    // Applies the page to the configuration, with its messages shown through
    // `prompt`. Fails when refused (the template's rows and columns may have
    // been stored all the same); the message has then been shown.
    Status Apply(const MessagePrompt& prompt, const CleanRefusalCheck& cleanRefusal);

    // "browse...": a chosen folder becomes the location.
    void Browse();

    QLineEdit* TitleEdit() const { return title_; }
    QComboBox* TemplateList() const { return template_; }
    QLineEdit* LocationEdit() const { return location_; }
    QPushButton* BrowseButton() const { return browse_; }
    ImagePreviewStatic* Preview() const { return preview_; }
    QComboBox* ImageSizeList() const { return images_; }
    QComboBox* ThumbnailSizeList() const { return thumbnails_; }
    QLineEdit* RowsEdit() const { return rows_; }
    QLineEdit* ColumnsEdit() const { return columns_; }
    QComboBox* StyleList() const { return style_; }
    QCheckBox* SubFolderBox() const { return addSubFolder_; }
    QLineEdit* OutputFolderLine() const { return output_; }

Q_SIGNALS:
    // Another template was loaded into the page (its record now holds what
    // its descriptor says).
    void TemplateLoaded(int index);

private:
    void CreateControls();
    void LayOut();
    void Connect();
    void FillTemplates();
    void TemplateChosen(int index);
    void LoadTemplate(int index);
    void ShowStyles(const TemplateChoice& choice);
    void ShowLayoutNumbers(const TemplateInfo& info);
    void UpdateOutputFolder();
    std::string SelectedTemplateName() const;
    bool CheckLayoutNumbers(const MessagePrompt& prompt);
    CleanAnswer AskToClean(const MessagePrompt& prompt, const CleanRefusalCheck& cleanRefusal,
                           const std::string& question, std::string& refusal);

    CKesConfig& config_;
    FolderChooser chooser_;
    int loadedTemplate_ = -1;
    QLineEdit* title_ = nullptr;
    QComboBox* template_ = nullptr;
    QLineEdit* location_ = nullptr;
    QPushButton* browse_ = nullptr;
    ImagePreviewStatic* preview_ = nullptr;
    QComboBox* images_ = nullptr;
    QComboBox* thumbnails_ = nullptr;
    QLineEdit* rows_ = nullptr;
    QLineEdit* columns_ = nullptr;
    QComboBox* style_ = nullptr;
    QCheckBox* addSubFolder_ = nullptr;
    QLineEdit* output_ = nullptr;
};

} // namespace kestor
