/*
 * Builds the General page, fills the template list from the configuration and loads the configured
 * template, whose preview, image and thumbnail sizes, styles and row and column counts come from
 * LoadTemplateChoice and the template record. Changing the location, the sub-folder box or the
 * template recomputes the read-only output folder through ComputeOutputFolder. Nothing is written
 * to the configuration until Apply, which reads every control through Values and passes them to
 * ApplyGeneralPage, answering its clean-folder question with a message box and the optional
 * refusal check.
 */
#include "settings/ui/GeneralPage.h"

#include "settings/ui/ImagePreviewStatic.h"
#include "settings/ui/PageControls.h"

#include "platform/PathText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <climits>
#include <ctime>

namespace kestor {

namespace {

// Inclusive bounds the rows and columns edits must hold to pass the range check; outside them the
// user gets RangeMessage.
constexpr int kLayoutNumberMin = 1;
constexpr int kLayoutNumberMax = 255;

// Caption of a square size: 640 gives "640x640".
QString SizeText(int width) {
    return QStringLiteral("%1x%1").arg(width);
}

// Each item shows the square caption and carries the width as its data, which SelectSize looks up
// and Values reads back.
void FillSizes(QComboBox* list, const int (&sizes)[5]) {
    for (int width : sizes)
        list->addItem(SizeText(width), width);
}

// A width not in the list makes findData return -1, which leaves no current item, so Values then
// reads 0 from the empty data.
void SelectSize(QComboBox* list, int width) {
    list->setCurrentIndex(list->findData(width));
}

// Digits only, with an empty text allowed; the edit is as wide as five digits plus 12 pixels.
QLineEdit* MakeNumberEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return edit;
}

// The edit's text read as a number, as the page always has: what is not a
// number reads as 0, which refuses the page without a message.
int ReadNumber(const QLineEdit* edit) {
    // Parsed as 64-bit so a number above INT_MAX is clamped: "99999999999" reads INT_MAX, while an
    // empty text or a value beyond 64 bits reads 0.
    bool ok = false;
    const qlonglong value = edit->text().trimmed().toLongLong(&ok);
    if (!ok) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// "0", "256" and an empty text all fail here, although ReadNumber reads the first two as numbers.
bool InLayoutRange(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok && value >= kLayoutNumberMin && value <= kLayoutNumberMax;
}

QString RangeMessage() {
    return QStringLiteral("Please enter an integer between %1 and %2.")
        .arg(kLayoutNumberMin)
        .arg(kLayoutNumberMax);
}

// The default chooser: the native folder dialog, which returns an empty string when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

} // namespace

// The order matters: templates are listed before LoadTemplate selects one, and signals are
// connected last, so filling and selecting here neither call TemplateChosen nor recompute the
// folder before the location and box are set.
GeneralPage::GeneralPage(CKesConfig& config, QWidget* parent)
    : QWidget(parent), config_(config), chooser_(ChooseFolder) {
    CreateControls();
    LayOut();
    FillTemplates();
    LoadTemplate(config_.TemplateIndex);
    title_->setText(FromUtf8(config_.AlbumTitle));
    location_->setText(FromUtf8(config_.Location));
    // Only the stored value 1 checks the box.
    addSubFolder_->setChecked(config_.AddSubFolder == 1);
    UpdateOutputFolder();
    Connect();
}

void GeneralPage::CreateControls() {
    title_ = new QLineEdit(this);
    template_ = new QComboBox(this);
    location_ = new QLineEdit(this);
    // Room for a usual folder path; the page grows with the dialog.
    location_->setMinimumWidth(location_->fontMetrics().averageCharWidth() * 36);
    browse_ = new QPushButton(tr("&browse..."), this);
    browse_->setAccessibleName(VisibleText(browse_->text()));
    // Enter anywhere on the page generates the album; Space presses this one.
    browse_->setAutoDefault(false);
    preview_ = new ImagePreviewStatic(this);
    preview_->setAccessibleName(tr("Template preview"));
    images_ = new QComboBox(this);
    // kImageSizes and kThumbnailSizes each hold five widths, as FillSizes takes.
    FillSizes(images_, kImageSizes);
    thumbnails_ = new QComboBox(this);
    FillSizes(thumbnails_, kThumbnailSizes);
    rows_ = MakeNumberEdit(this);
    rows_->setAccessibleName(tr("Rows"));
    columns_ = MakeNumberEdit(this);
    columns_->setAccessibleName(tr("Columns"));
    style_ = new QComboBox(this);
    addSubFolder_ = new QCheckBox(tr("A&dd tmplate name and date as sub-folder"), this);
    addSubFolder_->setAccessibleName(VisibleText(addSubFolder_->text()));
    output_ = new QLineEdit(this);
    // The output folder is only derived, never typed.
    output_->setReadOnly(true);
}

void GeneralPage::LayOut() {
    auto* sizes = new QGridLayout;
    sizes->addWidget(MakeCaption(tr("&Images"), images_, this), 0, 0);
    sizes->addWidget(images_, 0, 1);
    sizes->addWidget(MakeCaption(tr("T&humbnails"), thumbnails_, this), 1, 0);
    sizes->addWidget(thumbnails_, 1, 1);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(rows_);
    numbers->addWidget(new QLabel(QStringLiteral("x"), this));
    numbers->addWidget(columns_);
    numbers->addStretch();
    // Built by hand with the rows edit as buddy, so its shortcut lands on rows, the first of the
    // pair.
    auto* rowsCaption = new QLabel(tr("&Row x Column: ("), this);
    rowsCaption->setBuddy(rows_);
    sizes->addWidget(rowsCaption, 2, 0);
    sizes->addLayout(numbers, 2, 1);
    sizes->addWidget(MakeCaption(tr("&Style"), style_, this), 3, 0);
    sizes->addWidget(style_, 3, 1);
    sizes->setColumnStretch(1, 1);
    // Row 4 takes the spare height so the size rows stay at the top beside the preview.
    sizes->setRowStretch(4, 1);

    auto* group = new QGroupBox(tr("Layout"), this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(preview_, 0, Qt::AlignTop);
    groupLayout->addSpacing(8);
    groupLayout->addLayout(sizes, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeCaption(tr("Album &title:"), title_, this), 0, 0);
    grid->addWidget(title_, 0, 1, 1, 2);
    grid->addWidget(MakeCaption(tr("Album te&mplate:"), template_, this), 1, 0);
    grid->addWidget(template_, 1, 1);
    grid->addWidget(MakeCaption(tr("&Location:"), location_, this), 2, 0);
    grid->addWidget(location_, 2, 1);
    grid->addWidget(browse_, 2, 2);
    grid->addWidget(group, 3, 0, 1, 3);
    grid->addWidget(MakeCaption(tr("&Output folder:"), output_, this), 4, 0);
    grid->addWidget(addSubFolder_, 4, 1, 1, 2);
    grid->addWidget(output_, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);

    // The keyboard follows the page from top to bottom, left to right.
    QWidget::setTabOrder(title_, template_);
    QWidget::setTabOrder(template_, location_);
    QWidget::setTabOrder(location_, browse_);
    QWidget::setTabOrder(browse_, images_);
    QWidget::setTabOrder(images_, thumbnails_);
    QWidget::setTabOrder(thumbnails_, rows_);
    QWidget::setTabOrder(rows_, columns_);
    QWidget::setTabOrder(columns_, style_);
    QWidget::setTabOrder(style_, addSubFolder_);
    QWidget::setTabOrder(addSubFolder_, output_);
}

void GeneralPage::Connect() {
    // Only a change of template goes through TemplateChosen; location edits and box clicks just
    // recompute the output folder.
    connect(template_, &QComboBox::currentIndexChanged, this, &GeneralPage::TemplateChosen);
    connect(location_, &QLineEdit::textChanged, this, &GeneralPage::UpdateOutputFolder);
    connect(addSubFolder_, &QCheckBox::clicked, this, &GeneralPage::UpdateOutputFolder);
    connect(browse_, &QPushButton::clicked, this, &GeneralPage::Browse);
}

void GeneralPage::FillTemplates() {
    for (const TemplateInfo& info : config_.Templates)
        template_->addItem(FromUtf8(info.Name));
}

void GeneralPage::TemplateChosen(int index) {
    // A list of one template never reloads it: there is nothing else to show.
    if (template_->count() <= 1 || index == loadedTemplate_) return;
    LoadTemplate(index);
    UpdateOutputFolder();
}

void GeneralPage::LoadTemplate(int index) {
    // An index out of range, -1 included, leaves the page as it was and emits nothing.
    if (index < 0 || static_cast<size_t>(index) >= config_.Templates.size()) return;
    const size_t chosen = static_cast<size_t>(index);
    // Recorded before setCurrentIndex so the signal that call raises returns early in
    // TemplateChosen.
    loadedTemplate_ = index;
    template_->setCurrentIndex(index);
    const TemplateInfo& info = config_.Templates[chosen];
    // The preview is preview.jpg in the template's folder under TemplatePath; a file that cannot
    // be read empties it.
    preview_->SetPictureFromFile(config_.TemplatePath + info.Name + "/preview.jpg");
    const TemplateChoice choice = LoadTemplateChoice(config_, chosen);
    SelectSize(images_, choice.MainImgWidth);
    SelectSize(thumbnails_, choice.ThumbImgWidth);
    ShowStyles(choice);
    ShowLayoutNumbers(info);
    // OptionsPage listens and refreshes its EXIF box for this template.
    Q_EMIT TemplateLoaded(index);
}

void GeneralPage::ShowStyles(const TemplateChoice& choice) {
    style_->clear();
    for (const std::string& style : choice.Styles)
        style_->addItem(FromUtf8(style));
    // A template with no styles disables the list, and Values then reports an empty style.
    style_->setEnabled(!choice.Styles.empty());
    // A style not among the choices leaves the list with no current item.
    style_->setCurrentIndex(style_->findText(FromUtf8(choice.Style), Qt::MatchExactly));
}

void GeneralPage::ShowLayoutNumbers(const TemplateInfo& info) {
    rows_->setText(QString::number(info.RowItems));
    // A count of kNoLayoutCount disables the edit but its number is still shown.
    rows_->setEnabled(info.RowItems != kNoLayoutCount);
    columns_->setText(QString::number(info.ColumnItems));
    columns_->setEnabled(info.ColumnItems != kNoLayoutCount);
}

std::string GeneralPage::SelectedTemplateName() const {
    const int index = template_->currentIndex();
    // An empty name when no template is selected.
    if (index < 0 || static_cast<size_t>(index) >= config_.Templates.size()) return std::string();
    return config_.Templates[static_cast<size_t>(index)].Name;
}

void GeneralPage::UpdateOutputFolder() {
    // Derived from the location as typed, the box, the selected template name and LocalToday, so
    // the folder shown is the one Values hands on.
    output_->setText(
        FromUtf8(ComputeOutputFolder(location_->text().toStdString(), addSubFolder_->isChecked(),
                                     SelectedTemplateName(), LocalToday())));
    // A long folder does not fit the line: the tip shows it whole.
    output_->setToolTip(output_->text());
}

void GeneralPage::Browse() {
    const QString folder = chooser_(this, tr("Please select a folder"), location_->text());
    // A cancelled chooser keeps the current location.
    if (folder.isEmpty()) return;
    location_->setText(folder);
    // setText emits no textChanged when the same folder is chosen again, so the folder is
    // refreshed here as well.
    UpdateOutputFolder();
}

GeneralPageValues GeneralPage::Values() const {
    GeneralPageValues values;
    values.Title = title_->text().toStdString();
    values.Location = location_->text().toStdString();
    const int index = template_->currentIndex();
    // No current template is passed as Templates.size(), an index past the end rather than a
    // negative one.
    values.TemplateIndex = index < 0 ? config_.Templates.size() : static_cast<size_t>(index);
    values.Style = style_->isEnabled() ? style_->currentText().toStdString() : std::string();
    values.MainImgWidth = images_->currentData().toInt();
    values.ThumbImgWidth = thumbnails_->currentData().toInt();
    values.Rows = ReadNumber(rows_);
    values.Columns = ReadNumber(columns_);
    values.AddSubFolder = addSubFolder_->isChecked();
    // The output folder goes on as displayed, already derived.
    values.OutputFolder = output_->text().toStdString();
    return values;
}

// The range message is shown once, for the first edit out of range; the page
// then goes on with what the edits hold, and a 0 among them refuses it.
bool GeneralPage::CheckLayoutNumbers(const MessagePrompt& prompt) {
    // Rows are checked before columns, so with both out of range the focus and selection land on
    // rows.
    for (QLineEdit* edit : {rows_, columns_}) {
        if (InLayoutRange(edit)) continue;
        ShowSettingsError(prompt, this, RangeMessage());
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

CleanAnswer GeneralPage::AskToClean(const MessagePrompt& prompt,
                                    const CleanRefusalCheck& cleanRefusal,
                                    const std::string& question, std::string& refusal) {
    MessageRequest request;
    request.Icon = QMessageBox::Question;
    request.Title = QString::fromLatin1(kSettingsMessageTitle);
    request.Text = FromUtf8(question);
    request.Buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.DefaultButton = QMessageBox::Yes;
    const QMessageBox::StandardButton answer = prompt(this, request);
    if (answer == QMessageBox::No) return CleanAnswer::No;
    if (answer != QMessageBox::Yes) return CleanAnswer::Cancel; // Cancel, Escape, close box
    // With no refusal check set, Yes stands.
    if (!cleanRefusal) return CleanAnswer::Yes;
    // The check gets the displayed output folder with a trailing separator; a non-empty reason
    // turns Yes into Cancel and stays in refusal for Apply to show.
    refusal = cleanRefusal(EnsureTrailingSeparator(output_->text().toStdString()));
    return refusal.empty() ? CleanAnswer::Yes : CleanAnswer::Cancel;
}

Status GeneralPage::Apply(const MessagePrompt& prompt, const CleanRefusalCheck& cleanRefusal) {
    // Run for its message and focus only; whether the page is refused is left to ApplyGeneralPage.
    CheckLayoutNumbers(prompt);
    std::string refusal;
    // AskToClean is the core's question callback; refusal is captured by reference so a refused
    // Yes can be reported below.
    Status applied = ApplyGeneralPage(config_, Values(), [&](const std::string& question) {
        return AskToClean(prompt, cleanRefusal, question, refusal);
    });
    if (applied) return applied;
    // The core's own message comes first, then the reason a clean was refused; with neither,
    // nothing more is shown.
    const std::string& message = applied.Text().empty() ? refusal : applied.Text();
    if (!message.empty()) ShowSettingsError(prompt, this, FromUtf8(message));
    return applied;
}

} // namespace kestor
