/*
 * Builds the Album Setting dialog: an icon list on the left whose current row drives a stacked
 * area holding the General and Options pages, with a banner above the pages and the Generate and
 * Exit buttons below. General's TemplateLoaded signal refreshes the EXIF box on Options, so both
 * pages follow the same template. The dialog filters resize events of the list's viewport and
 * recomputes each entry's cell from the viewport height. Generate applies General and then Options
 * to the shared configuration and accepts only when General succeeds; Exit rejects.
 */
#include "settings/ui/AlbumSettingDialog.h"

#include "settings/ui/ChoiceEntryDelegate.h"
#include "settings/ui/OptionsPage.h"
#include "settings/ui/PageControls.h"
#include "widgets/AppIcons.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestor {

namespace {

// The two choices each take a quarter of the list's height.
constexpr int kChoiceRowsPerList = 4;
// Square edge, in pixels, of the icons drawn in the choices list.
constexpr int kChoiceIconSize = 32;

// Edits a copy of the list's palette and sets it back: a mid-grey background with white text, and
// a darker grey behind the selected entry.
void PaintChoicesGrey(QListWidget* list) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(128, 128, 128));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(72, 72, 72));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    list->setPalette(palette);
}

} // namespace

// prompt_ starts as the modal message boxes; SetMessagePrompt can replace it before Generate runs.
AlbumSettingDialog::AlbumSettingDialog(CKesConfig& config, QWidget* parent)
    : QDialog(parent), prompt_(ModalMessagePrompt()) {
    setWindowTitle(tr("Album Setting"));

    // Created in the order the keyboard walks them: choices, page, buttons.
    QWidget* choices = MakeChoices();
    pages_ = new QStackedWidget(this);
    general_ = new GeneralPage(config, pages_);
    options_ = new OptionsPage(config, pages_);
    pages_->addWidget(general_);
    pages_->addWidget(options_);
    // As the default button, Generate is pressed by Enter on any control that does not take Enter
    // itself.
    generate_ = new QPushButton(tr("&Generate album"), this);
    generate_->setAccessibleName(VisibleText(generate_->text()));
    generate_->setDefault(true);
    exit_ = new QPushButton(tr("E&xit"), this);
    exit_->setAccessibleName(VisibleText(exit_->text()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(generate_);
    buttons->addWidget(exit_);
    auto* right = new QVBoxLayout;
    right->addWidget(MakeBanner());
    right->addWidget(pages_, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(choices);
    middle->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Only the list drives the stack; ShowPage sets both, so a page chosen in code keeps the list
    // in step.
    connect(choices_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
    connect(general_, &GeneralPage::TemplateLoaded, options_, &OptionsPage::ShowExifInfo);
    connect(generate_, &QPushButton::clicked, this, &AlbumSettingDialog::Generate);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog opens on General with the title edit focused, whatever page was current before.
    ShowPage(GeneralPageIndex);
    general_->TitleEdit()->setFocus();
}

QWidget* AlbumSettingDialog::MakeChoices() {
    auto* box = new QWidget(this);
    choices_ = new QListWidget(box);
    choices_->setViewMode(QListView::IconMode);
    choices_->setFlow(QListView::TopToBottom);
    choices_->setMovement(QListView::Static);
    choices_->setWrapping(false);
    choices_->setSpacing(0);
    choices_->setIconSize(QSize(kChoiceIconSize, kChoiceIconSize));
    choices_->setSelectionMode(QAbstractItemView::SingleSelection);
    choices_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    choices_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Twice the caption 'Options' plus 24 pixels: a caption 45 pixels wide gives a list 114 pixels
    // wide, which fits with both scroll bars off.
    choices_->setFixedWidth(
        choices_->fontMetrics().horizontalAdvance(QStringLiteral("Options")) * 2 + 24);
    PaintChoicesGrey(choices_);
    choiceDelegate_ = new ChoiceEntryDelegate(choices_);
    choices_->setItemDelegate(choiceDelegate_);
    choices_->addItem(new QListWidgetItem(AppIcon(QStringLiteral("album")), tr("General")));
    choices_->addItem(new QListWidgetItem(AppIcon(QStringLiteral("property")), tr("Options")));
    // Filtering the viewport rather than the list lets eventFilter see every resize of the area
    // the entries are laid out in, the first showing included.
    choices_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeCaption(tr("&Choices"), choices_, box));
    layout->addWidget(choices_, 1);
    return box;
}

QWidget* AlbumSettingDialog::MakeBanner() {
    // The banner's text doubles as its accessible name; a 10 point font becomes 12 point bold on
    // the Base colour.
    banner_ = new QLabel(tr("Click 'Generate album' button to start"), this);
    banner_->setAccessibleName(banner_->text());
    QFont font = banner_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    banner_->setFont(font);
    banner_->setFrameShape(QFrame::StyledPanel);
    banner_->setMargin(8);
    banner_->setBackgroundRole(QPalette::Base);
    banner_->setAutoFillBackground(true);
    return banner_;
}

bool AlbumSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the choices viewport refit the entries; every event then goes on to
    // QDialog::eventFilter, whose answer is returned.
    if (watched == choices_->viewport() && event->type() == QEvent::Resize) FitChoiceEntries();
    return QDialog::eventFilter(watched, event);
}

void AlbumSettingDialog::FitChoiceEntries() {
    const QSize area = choices_->viewport()->size();
    // Each cell spans the full width and a quarter of the height: a 120 x 400 viewport gives 120 x
    // 100 cells. The delegate's size hint and the grid get the same size so the view lays entries
    // in the cells the delegate paints into.
    const QSize cell(area.width(), area.height() / kChoiceRowsPerList);
    choiceDelegate_->SetCellSize(cell);
    choices_->setGridSize(cell);
}

void AlbumSettingDialog::ShowPage(Page page) {
    // setCurrentRow emits nothing when the row is already current, so the stack is set explicitly
    // as well.
    choices_->setCurrentRow(page);
    pages_->setCurrentIndex(page);
}

void AlbumSettingDialog::Generate() {
    // One apply per press, however often the button is clicked meanwhile.
    if (applying_) return;
    applying_ = true;
    // A false Status means General refused its input and has already shown why.
    const Status general = general_->Apply(prompt_, cleanRefusal_);
    // The Options page is applied whatever General answered.
    options_->Apply();
    // Cleared on both outcomes, so a press after a refused General applies again.
    applying_ = false;
    // A refused folder or count keeps the dialog open, so the user can put it
    // right without filling in both pages again; Exit leaves.
    if (general) accept();
}

} // namespace kestor
