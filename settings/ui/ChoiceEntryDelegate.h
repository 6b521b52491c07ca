#pragma once
// Draws the entries of the Album Setting "Choices" list: each entry owns a
// cell of a fixed size (a quarter of the list), with its icon and caption
// centred in it rather than stuck to the cell's top.

#include <QSize>
#include <QStyledItemDelegate>

namespace kestor {

class ChoiceEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetCellSize(QSize size) { cell_ = size; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QSize cell_;
};

} // namespace kestor
