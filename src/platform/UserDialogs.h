#pragma once

#include <QString>

class QWidget;

namespace songrack {

// The modal dialogs the program shows: the open dialogs and message boxes.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // The chosen file, or an empty string when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& filter) = 0;
    // The chosen folder, or an empty string when the user cancels.
    virtual QString existingFolder(QWidget* parent) = 0;
    // A message box with an OK button only.
    virtual void message(QWidget* parent, const QString& text) = 0;
};

} // namespace songrack
