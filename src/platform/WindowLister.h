#pragma once

#include <QList>
#include <QStringList>
#include <optional>

namespace songrack {

// Lists the titles of every top-level window of every process, visible or
// not. Windows without a title are left out; titles are cut to 255
// characters.
class WindowLister {
public:
    using WindowId = quint32;
    struct TitledWindow {
        WindowId id = 0;
        QString title;
    };

    virtual ~WindowLister() = default;

    // Every titled top-level window.
    virtual QList<TitledWindow> topLevelWindows() = 0;
    // One window's title now, as a scan would give it; nothing when the
    // window is gone or has no title. Much cheaper than a scan: a watch can
    // keep asking the window it found until that window goes.
    virtual std::optional<QString> titleOf(WindowId id) = 0;

    QStringList topLevelTitles()
    {
        QStringList titles;
        for (const TitledWindow& w : topLevelWindows())
            titles.append(w.title);
        return titles;
    }
};

} // namespace songrack
