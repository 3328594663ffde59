/*
 * Builds the colour dialog's three bars, number boxes and captions at places that the control
 * table gives in twips. Each bar's valueChanged calls barChanged with its index. barChanged
 * updates that bar's box and hands the colour from all three bars to the callback given at
 * construction.
 */
#include "ui/ColourDialog.h"

#include "ui/ControlTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace songrack {

ColourDialog::ColourDialog(std::function<void(const QColor&)> applyColour)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , applyColour_(std::move(applyColour))
{
    setObjectName(QLatin1String(controls::ColourDialog.objectName));
    setWindowTitle(tr("Colour"));
    // Closing destroys the dialog and its children, so the bars' values are lost.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(controls::ColourDialogWidth), twipsToPixels(controls::ColourDialogHeight));

    // These arrays share the order red, green, blue with bars, and each must have at least as many
    // entries as bars.
    const controls::Control* barPlaces[] = { &controls::RedBar, &controls::GreenBar, &controls::BlueBar };
    const controls::Control* valuePlaces[] = { &controls::RedValue, &controls::GreenValue, &controls::BlueValue };
    const controls::Control* captionPlaces[] = { &controls::RedCaption, &controls::GreenCaption,
                                                 &controls::BlueCaption };
    const QString captionTexts[] = { tr("R"), tr("G"), tr("B") };
    const QString names[] = { tr("Red"), tr("Green"), tr("Blue") };
    for (size_t i = 0; i < bars.size(); ++i) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QLatin1String(barPlaces[i]->objectName));
        bar->setGeometry(barPlaces[i]->pixels());
        // 0 to 255 matches a QColor component.
        bar->setRange(0, 255);
        bar->setSingleStep(1);
        bar->setPageStep(16);
        // Set before the connection below, so building the dialog calls no callback.
        bar->setValue(0);
        // A change comes after an arrow, a trough click, a key and at the
        // end of a thumb drag; the drag itself is not followed.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setAccessibleName(names[i]);
        // i is captured by value; with this as the context, the connection ends when the dialog is
        // destroyed.
        connect(bar, &QScrollBar::valueChanged, this, [this, i] { barChanged(static_cast<int>(i)); });
        bars[i] = bar;
    }
    for (size_t i = 0; i < valueBoxes.size(); ++i) {
        // No signal of the boxes is connected here, so typing in one changes no bar.
        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QLatin1String(valuePlaces[i]->objectName));
        box->setGeometry(valuePlaces[i]->pixels());
        box->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));
        box->setAccessibleName(names[i]);
        valueBoxes[i] = box;
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        auto* l = new QLabel(captionTexts[i], this);
        l->setObjectName(QLatin1String(captionPlaces[i]->objectName));
        l->setGeometry(captionPlaces[i]->pixels());
        captions[i] = l;
    }

    // Tab goes through the three bars, then the three boxes; the captions take no part.
    QWidget* order[] = { bars[0], bars[1], bars[2], valueBoxes[0], valueBoxes[1], valueBoxes[2] };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void ColourDialog::barChanged(int index)
{
    const auto i = static_cast<size_t>(index);
    valueBoxes[i]->setText(QString::number(bars[i]->value()));
    // Every change sends all three values: moving red to 200 while green and blue are 0 sends
    // QColor(200, 0, 0).
    applyColour_(QColor(bars[0]->value(), bars[1]->value(), bars[2]->value()));
}

} // namespace songrack
