#pragma once
// The "Options" page of Album Setting: the page encoding, the template's EXIF
// display (shown, never changed here), the page properties with their
// placeholders and the main image quality. Applied through the settings core
// every time the album is generated, whether the page was shown or not.
// "Rebuild all images" is kept in the profile (SettingsProfile), not in the
// album settings: it decides how a run works, not what it makes.

#include "settings/AlbumSettings.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kestor {

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(CKesConfig& config, QWidget* parent = nullptr);

    // Ticks "EXIF Info" as template `index` asks.
    void ShowExifInfo(int index);

    // The values the controls hold, as the core applies them.
    OptionsPageValues Values() const;
    void Apply();

    // The "Value" cell of the property row named `key`; empty when there is none.
    QString PropertyValue(const QString& key) const;

    QComboBox* EncodingList() const { return encoding_; }
    QCheckBox* ExifBox() const { return exif_; }
    QTableWidget* PropertyList() const { return properties_; }
    QLineEdit* QualityEdit() const { return quality_; }
    QCheckBox* FullRegenerationBox() const { return fullRegeneration_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayOut();
    void ShowValues(const OptionsPageValues& values);
    void AddProperty(const QString& key, const std::string& value);
    void EditValueCell(int row, int column);
    void KeepValueColumnCurrent(int row, int column);
    void FitColumns();

    CKesConfig& config_;
    QComboBox* encoding_ = nullptr;
    QCheckBox* exif_ = nullptr;
    QTableWidget* properties_ = nullptr;
    QLineEdit* quality_ = nullptr;
    QCheckBox* fullRegeneration_ = nullptr;
};

} // namespace kestor
