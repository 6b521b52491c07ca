/*
 * Gives every list entry the cell set by SetCellSize, the style's own size until one is set, and
 * paints the entry's content at its natural size centred in that cell.
 */
#include "settings/ui/ChoiceEntryDelegate.h"

namespace kestor {

QSize ChoiceEntryDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    return cell_.isValid() ? cell_ : QStyledItemDelegate::sizeHint(option, index);
}

void ChoiceEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QSize content = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem centred = option;
    // Bounded to the cell so content larger than the cell never spills outside it.
    centred.rect = QRect(QPoint(0, 0), content.boundedTo(option.rect.size()));
    centred.rect.moveCenter(option.rect.center());
    QStyledItemDelegate::paint(painter, centred, index);
}

} // namespace kestor
