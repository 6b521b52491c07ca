#pragma once
// The image information pane: the selected picture's file facts and camera
// data as a two-column property list, one group row per caption with its named
// rows below. Descriptions show as tool tips on the names.

#include "engine/ImageInfo.h"
#include "imaging/ImageInfoTexts.h"

#include <QString>
#include <QWidget>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace kestor {

class ImageInfoPane : public QWidget {
    Q_OBJECT
public:
    explicit ImageInfoPane(QWidget* parent = nullptr);

    // Fills the values from `info` and repaints the list at once.
    void ShowImageInfo(const ImageInfo& info);

    // What the pane shows, for the bar and for tests: the caption of group
    // `group` (0 "General", 1 the camera group), and the value of the row
    // named `rowName` (empty when there is no such row).
    QString GroupCaption(int group) const;
    QString RowValue(const QString& rowName) const;
    QTreeWidget* List() const { return list_; }

private:
    void BuildRows(const std::vector<ImageInfoGroup>& groups);
    void ShowTexts(const std::vector<ImageInfoGroup>& groups);
    QTreeWidgetItem* FindRow(const QString& rowName) const;

    QTreeWidget* list_;
};

} // namespace kestor
