#pragma once

#include <QAbstractListModel>

#include <vector>

namespace songrack {

// A list of whole numbers shown as their decimal text, one row each. Rows
// are made when a view asks for them: a thousand numbers cost a few
// kilobytes, where a thousand list items cost some hundreds.
class NumberListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setNumbers(std::vector<int> numbers);
    const std::vector<int>& numbers() const { return numbers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<int> numbers_;
};

} // namespace songrack
