#pragma once

#include "platform/UserDialogs.h"

namespace songrack {

// The open dialog and message boxes as Qt widgets, modal to their parent.
class QtUserDialogs : public UserDialogs {
public:
    // filter is in the "description|patterns|description|patterns" form
    // with patterns separated by ';' ("*.sdt;*.spq"). The dialog shows each
    // description as it stands and matches its patterns without regard to
    // case, as users of lists named LIST.SDT expect.
    QString openFileName(QWidget* parent, const QString& filter) override;
    QString existingFolder(QWidget* parent) override;
    // No icon, an OK button, the application's name as the window title and
    // the text shown as plain text (paths may hold '<' and '&').
    void message(QWidget* parent, const QString& text) override;

    // The "description (patterns);;..." form of such a filter, with every
    // pattern made case-insensitive ("*.sdt" -> "*.[sS][dD][tT]"). A
    // description without a pattern after it is dropped.
    static QString qtNameFilters(const QString& filter);
};

} // namespace songrack
