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

    // A bar's value has changed: its number box and the colour follow.
    void barChanged(int index);

    // Red, green, blue.
    std::array<QScrollBar*, 3> bars {};
    std::array<QLineEdit*, 3> valueBoxes {};
    std::array<QLabel*, 3> captions {};

private:
    std::function<void(const QColor&)> applyColour_;
};

} // namespace songrack
