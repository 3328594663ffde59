#pragma once

#include "platform/UserDialogs.h"

#include <QStringList>

namespace songrack {

// Stands in for the modal dialogs: the open dialogs answer from queues
// (an empty answer is a cancel), and every message is recorded instead of
// waiting for a click.
class FakeDialogs : public UserDialogs {
public:
    QString openFileName(QWidget*, const QString& filter) override
    {
        filters.append(filter);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString existingFolder(QWidget*) override
    {
        ++folderDialogs;
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    void message(QWidget*, const QString& text) override { messages.append(text); }

    QStringList openAnswers;
    QStringList folderAnswers;
    int folderDialogs = 0;
    QStringList filters;
    QStringList messages;
};

} // namespace songrack
