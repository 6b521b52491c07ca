#pragma once
// "Album Setting": the user's last look at the settings before an album is
// generated. The "Choices" list on the left switches between the General and
// Options pages; "Generate album" applies General, then Options, to the
// configuration and ends the dialog with Accepted only when General accepted
// its input. "Exit", Escape and the close box apply nothing.

#include "settings/ui/GeneralPage.h"
#include "widgets/MessagePrompt.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kestor {

class ChoiceEntryDelegate;
class OptionsPage;

class AlbumSettingDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { GeneralPageIndex = 0, OptionsPageIndex = 1 };

    explicit AlbumSettingDialog(CKesConfig& config, QWidget* parent = nullptr);

    // Where the message boxes go (tests answer them themselves).
    void SetMessagePrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }
    // Refuses to clean an output folder that holds the album's own photos or
    // project file, or that is never to be emptied.
    void SetCleanRefusalCheck(CleanRefusalCheck check) { cleanRefusal_ = std::move(check); }

    // "Generate album": both pages applied, then the dialog ends.
    void Generate();
    void ShowPage(Page page);

    GeneralPage* General() const { return general_; }
    OptionsPage* Options() const { return options_; }
    QListWidget* ChoiceList() const { return choices_; }
    QStackedWidget* PageArea() const { return pages_; }
    QLabel* Banner() const { return banner_; }
    QPushButton* GenerateButton() const { return generate_; }
    QPushButton* ExitButton() const { return exit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeChoices();
    QWidget* MakeBanner();
    void FitChoiceEntries();

    MessagePrompt prompt_;
    CleanRefusalCheck cleanRefusal_;
    bool applying_ = false;
    QListWidget* choices_ = nullptr;
    ChoiceEntryDelegate* choiceDelegate_ = nullptr;
    QLabel* banner_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    GeneralPage* general_ = nullptr;
    OptionsPage* options_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace kestor
