#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace songrack {

// The small colour dialog: three bars set the red, green and blue of the
// main window's background. A tool window without an owner, created on
// first use and discarded when closed; nothing is kept.
class ColourDialog : public QWidget {
    Q_OBJECT

public:
    explicit ColourDialog(std::function<void(const QColor&)> applyColour);

    void sc_Change(int index);

    std::array<QScrollBar*, 3> sc {};
    std::array<QLineEdit*, 3> t {};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

private:
    std::function<void(const QColor&)> applyColour_;
};

} // namespace songrack
