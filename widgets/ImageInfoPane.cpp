/*
 * Shows image information as a two-column tree of bold group rows, each with its selectable named
 * rows beneath. The constructor creates every group and row item once, from EmptyImageInfoTexts.
 * After that, ShowImageInfo only rewrites captions and values by position and never adds or
 * removes items. The formatter's output must therefore keep the layout the tree was built with, or
 * values land in the wrong rows. Callers' lookups match rows by the text in the name column.
 */
#include "widgets/ImageInfoPane.h"

#include <QFont>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestor {

namespace {

enum Column { NameColumn = 0, ValueColumn = 1 };

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Group items are enabled but not selectable; only the tool tip is set here, and ShowTexts writes
// the caption text.
QTreeWidgetItem* MakeGroupItem(const ImageInfoGroup& group) {
    auto* item = new QTreeWidgetItem();
    QFont bold = item->font(NameColumn);
    bold.setBold(true);
    item->setFont(NameColumn, bold);
    item->setToolTip(NameColumn, Text(group.Description));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The row's name and tool tip stay fixed from here on, and the value column stays blank until
// ShowTexts fills it.
QTreeWidgetItem* MakeRowItem(const ImageInfoRow& row) {
    auto* item = new QTreeWidgetItem();
    item->setText(NameColumn, Text(row.Name));
    item->setToolTip(NameColumn, Text(row.Description));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

ImageInfoPane::ImageInfoPane(QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this)) {
    // The layout makes the list fill the pane whatever size its bar gives it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Property"), tr("Value")});
    list_->setAccessibleName(tr("Image Info"));
    list_->setRootIsDecorated(true);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    BuildRows(EmptyImageInfoTexts());
}

void ImageInfoPane::BuildRows(const std::vector<ImageInfoGroup>& groups) {
    for (const ImageInfoGroup& group : groups) {
        QTreeWidgetItem* groupItem = MakeGroupItem(group);
        for (const ImageInfoRow& row : group.Rows)
            groupItem->addChild(MakeRowItem(row));
        list_->addTopLevelItem(groupItem);
        // These are set only after the item joins the tree, because Qt ignores spanning and
        // expansion on an item that has no tree.
        groupItem->setFirstColumnSpanned(true);
        groupItem->setExpanded(true);
    }
    // Fills in the captions and values that building the items left unset.
    ShowTexts(groups);
}

// The formatter always gives the same groups and rows in the same order, so
// only the captions and values change.
void ImageInfoPane::ShowTexts(const std::vector<ImageInfoGroup>& groups) {
    // Clamping to both counts skips surplus entries on either side rather than indexing past the
    // end, e.g. 2 tree groups and 3 formatted groups update only 2.
    const int groupCount = std::min(list_->topLevelItemCount(), static_cast<int>(groups.size()));
    for (int g = 0; g < groupCount; ++g) {
        const ImageInfoGroup& group = groups[static_cast<size_t>(g)];
        QTreeWidgetItem* groupItem = list_->topLevelItem(g);
        groupItem->setText(NameColumn, Text(group.Caption));
        const int rowCount = std::min(groupItem->childCount(), static_cast<int>(group.Rows.size()));
        for (int r = 0; r < rowCount; ++r)
            groupItem->child(r)->setText(ValueColumn,
                                         Text(group.Rows[static_cast<size_t>(r)].Value));
    }
}

void ImageInfoPane::ShowImageInfo(const ImageInfo& info) {
    ShowTexts(FormatImageInfo(info));
    // repaint draws at once instead of waiting for the event loop, as update would.
    list_->viewport()->repaint();
}

QString ImageInfoPane::GroupCaption(int group) const {
    QTreeWidgetItem* item = list_->topLevelItem(group);
    // An index outside the top-level items gives a null item, and so an empty caption.
    return item ? item->text(NameColumn) : QString();
}

// A linear scan over groups in order that returns the first row whose name matches, so a later row
// with the same name is never found.
QTreeWidgetItem* ImageInfoPane::FindRow(const QString& rowName) const {
    for (int g = 0; g < list_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* groupItem = list_->topLevelItem(g);
        for (int r = 0; r < groupItem->childCount(); ++r)
            if (groupItem->child(r)->text(NameColumn) == rowName) return groupItem->child(r);
    }
    return nullptr;
}

QString ImageInfoPane::RowValue(const QString& rowName) const {
    QTreeWidgetItem* row = FindRow(rowName);
    return row ? row->text(ValueColumn) : QString();
}

} // namespace kestor
