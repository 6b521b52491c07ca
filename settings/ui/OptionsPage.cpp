/*
 * Builds the Options page: an encoding list, a disabled EXIF box that follows the loaded template,
 * a two-column table of four named properties whose values are edited in place, the main image
 * quality and a rebuild-all box. The page shows what CurrentOptions reads from the configuration
 * and the rebuild choice from SettingsProfile. Apply writes encoding, property values and quality
 * back through ApplyOptionsPage, and stores the rebuild choice in the profile only when it
 * changed. Table rows are found by their key text, so ShowValues and Values must use the same
 * keys.
 */
#include "settings/ui/OptionsPage.h"

#include "settings/SettingsProfile.h"
#include "settings/ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace kestor {

namespace {

// Columns of the properties table: the key on the left, the editable value on the right.
enum Column { PropertyColumn = 0, ValueColumn = 1 };

// A value longer than this is cut: the page has always kept values this short.
constexpr int kMaxValueLength = 259;
// A quality too large to read is out of range like any other above 100.
constexpr int kQualityOutOfRange = 101;

// An empty text reads 0 and "150" reads 150; a text that does not parse, or "99999999999", reads
// 101.
int ReadQuality(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value > INT_MAX) return kQualityOutOfRange;
    return static_cast<int>(value);
}

} // namespace

OptionsPage::OptionsPage(CKesConfig& config, QWidget* parent) : QWidget(parent), config_(config) {
    CreateControls();
    LayOut();
    ShowValues(CurrentOptions(config_));
    ShowExifInfo(config_.TemplateIndex);
}

void OptionsPage::CreateControls() {
    encoding_ = new QComboBox(this);
    for (const char* encoding : kEncodings)
        encoding_->addItem(QString::fromLatin1(encoding));
    // Up to 16 encodings show before the drop-down scrolls.
    encoding_->setMaxVisibleItems(16);

    exif_ = new QCheckBox(tr("EXIF Info"), this);
    exif_->setAccessibleName(exif_->text());
    // Disabled: it only reports the template's EXIF setting and Values never reads it.
    exif_->setEnabled(false);

    properties_ = new QTableWidget(0, 2, this);
    properties_->setAccessibleName(tr("Properties"));
    properties_->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    properties_->verticalHeader()->hide();
    properties_->setShowGrid(true);
    properties_->setSelectionBehavior(QAbstractItemView::SelectRows);
    properties_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a value edits it (below); from the keyboard F2 or typing does.
    properties_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // Tab leaves the list for the next control instead of walking its cells.
    properties_->setTabKeyNavigation(false);
    properties_->horizontalHeader()->setStretchLastSection(true);
    properties_->horizontalHeader()->setSectionsClickable(false);
    // Resizes of the table's viewport reach eventFilter, which refits the key column.
    properties_->viewport()->installEventFilter(this);
    // The edit triggers leave out clicks, so a click on a value opens its editor here.
    connect(properties_, &QTableWidget::cellClicked, this, &OptionsPage::EditValueCell);
    connect(properties_, &QTableWidget::currentCellChanged, this,
            &OptionsPage::KeepValueColumnCurrent);

    quality_ = new QLineEdit(this);
    quality_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), quality_));
    quality_->setAlignment(Qt::AlignRight);
    quality_->setMaximumWidth(quality_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              12);

    fullRegeneration_ = new QCheckBox(tr("Re&build all images"), this);
    fullRegeneration_->setAccessibleName(tr("Rebuild all images"));
    fullRegeneration_->setToolTip(
        tr("Make every image again on each run. Otherwise a run into a folder "
           "generated before keeps the images whose photo and settings did not change; "
           "the album comes out the same either way."));
}

void OptionsPage::LayOut() {
    auto* top = new QGridLayout;
    top->addWidget(MakeCaption(tr("&Encoding"), encoding_, this), 0, 0);
    top->addWidget(encoding_, 0, 1);
    top->addWidget(exif_, 1, 1);
    top->setColumnStretch(2, 1);

    auto* quality = new QHBoxLayout;
    quality->addWidget(MakeCaption(tr("Main image &quality :"), quality_, this));
    quality->addWidget(quality_);
    quality->addWidget(new QLabel(QStringLiteral("%"), this));
    quality->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(properties_, 1);
    layout->addLayout(quality);
    layout->addWidget(fullRegeneration_);

    QWidget::setTabOrder(encoding_, properties_);
    QWidget::setTabOrder(properties_, quality_);
    QWidget::setTabOrder(quality_, fullRegeneration_);
}

void OptionsPage::ShowValues(const OptionsPageValues& values) {
    encoding_->setCurrentIndex(
        values.Encoding ? encoding_->findText(FromUtf8(*values.Encoding), Qt::MatchExactly) : -1);
    // Each call appends a row, so the keys appear once only because ShowValues runs once, from the
    // constructor.
    AddProperty(QStringLiteral("WaterMark"), values.WaterMark);
    AddProperty(QStringLiteral("URL1Name"), values.Url1Name);
    AddProperty(QStringLiteral("URL1Value"), values.Url1Value);
    AddProperty(QStringLiteral("ShowGenerator"), values.ShowGenerator);
    quality_->setText(QString::number(values.Quality));
    // The rebuild choice comes from the profile, not from the configuration.
    fullRegeneration_->setChecked(SettingsProfile().FullRegeneration());
}

void OptionsPage::AddProperty(const QString& key, const std::string& value) {
    const int row = properties_->rowCount();
    properties_->insertRow(row);
    auto* name = new QTableWidgetItem(key);
    // Without ItemIsEditable the key cell cannot be edited, only selected.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    properties_->setItem(row, PropertyColumn, name);
    properties_->setItem(row, ValueColumn, new QTableWidgetItem(FromUtf8(value)));
}

void OptionsPage::ShowExifInfo(int index) {
    const bool valid = index >= 0 && static_cast<size_t>(index) < config_.Templates.size();
    // Checked only for a valid index whose template stores ExifInfo 1; the constructor shows the
    // configured template before any TemplateLoaded arrives.
    exif_->setChecked(valid && config_.Templates[static_cast<size_t>(index)].ExifInfo == 1);
}

void OptionsPage::EditValueCell(int row, int column) {
    if (column != ValueColumn) return;
    // Clicks on a key are left alone; KeepValueColumnCurrent then moves the current cell to its
    // value.
    properties_->editItem(properties_->item(row, ValueColumn));
}

// Only the values can be edited, so the keyboard stays on them.
void OptionsPage::KeepValueColumnCurrent(int row, int column) {
    // A row of -1 arrives when there is no current cell.
    if (row < 0 || column != PropertyColumn) return;
    properties_->setCurrentCell(row, ValueColumn);
}

bool OptionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == properties_->viewport() && event->type() == QEvent::Resize) FitColumns();
    return QWidget::eventFilter(watched, event);
}

// "Property" takes a third of the list, "Value" the rest.
void OptionsPage::FitColumns() {
    // A 300-pixel viewport gives the key column 100 pixels; the stretched last section takes the
    // rest.
    properties_->setColumnWidth(PropertyColumn, properties_->viewport()->width() / 3);
}

QString OptionsPage::PropertyValue(const QString& key) const {
    for (int row = 0; row < properties_->rowCount(); ++row)
        if (properties_->item(row, PropertyColumn)->text() == key)
            return properties_->item(row, ValueColumn)->text();
    // A key not in the table reads as an empty value.
    return QString();
}

OptionsPageValues OptionsPage::Values() const {
    OptionsPageValues values;
    const int encoding = encoding_->currentIndex();
    // No current encoding leaves Encoding unset rather than empty.
    if (encoding >= 0) values.Encoding = encoding_->itemText(encoding).toStdString();
    auto value = [this](const char* key) {
        // The cut counts UTF-16 characters and happens before the conversion to UTF-8.
        return PropertyValue(QString::fromLatin1(key)).left(kMaxValueLength).toStdString();
    };
    values.WaterMark = value("WaterMark");
    values.Url1Name = value("URL1Name");
    values.Url1Value = value("URL1Value");
    values.ShowGenerator = value("ShowGenerator");
    values.Quality = ReadQuality(quality_);
    return values;
}

void OptionsPage::Apply() {
    ApplyOptionsPage(config_, Values());
    SettingsProfile profile;
    // The profile is written only when the box differs from what it holds.
    if (profile.FullRegeneration() == fullRegeneration_->isChecked()) return;
    // Not kept, the choice is lost for later runs only: this run reads it
    // back, and a run that keeps images comes out the same as a full one.
    profile.SetFullRegeneration(fullRegeneration_->isChecked());
}

} // namespace kestor
