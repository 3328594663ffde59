#pragma once

#include <QLineEdit>

namespace songrack {

// A text box with a plain one-pixel grey border and one pixel of room on
// either side of the text: the look of the style sheet
// "QLineEdit { padding: 0px 1px; border: 1px solid #808080; }", pixel for
// pixel, drawn directly. A style sheet per box would bring in the toolkit's
// style-sheet machinery, which took about a fifth of the start-up.
class BorderedLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit BorderedLineEdit(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace songrack
