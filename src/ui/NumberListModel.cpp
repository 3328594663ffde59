/*
 * Serves a vector of ints as a flat list. setNumbers replaces the whole vector between reset
 * signals, and data formats a row as decimal text only when a view asks for it.
 */
#include "ui/NumberListModel.h"

namespace songrack {

void NumberListModel::setNumbers(std::vector<int> numbers)
{
    beginResetModel();
    numbers_ = std::move(numbers);
    endResetModel();
}

int NumberListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(numbers_.size());
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(numbers_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return QString::number(numbers_[static_cast<size_t>(index.row())]);
    return {};
}

} // namespace songrack
