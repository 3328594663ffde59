// What screen readers and other assistive tools hear of the main window:
// a control that shows text is named by what it shows and described by its
// tool tip, one that shows none (a picture button, a check box, the knob and
// its track) is named by its tool tip, a text field by the caption beside it;
// the volume knob is a slider with its level, and the hidden helper controls
// are left out.

#include "app/MainWindow.h"
#include "volume/KnobMath.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace songrack {
namespace {

// The knob's position on its track as the level it stands for, 0 to 65535.
int knobLevel(const MainWindow& window)
{
    const float left = window.state().knobLeft;
    if (const std::optional<std::int32_t> word = levelForKnobPosition(left))
        return *word & 0xFFFF;
    return left < knob::ZeroPosition ? 0 : 0xFFFF;
}

class VolumeKnobAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit VolumeKnobAccessible(QWidget* knob)
        : QAccessibleWidget(knob, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(currentValue().toInt());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        auto* window = qobject_cast<MainWindow*>(widget()->window());
        if (!window)
            return 0;
        // The level is read when first wanted: this is such a time.
        window->ensureVolumeKnobPlaced();
        return knobLevel(*window);
    }
    // The level changes only by dragging the knob, which writes it on release.
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return 0xFFFF; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return knob::UnitsPerPixel; }
};

// The window without the helper controls that live below its lowest edge:
// they hold state for the program, not for the people using it.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(MainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const
    {
        const auto* window = static_cast<const MainWindow*>(widget());
        const MainWindowControls& ui = window->ui();
        const QWidget* helpers[] = { ui.indexList, ui.spareText, ui.playerWindowSeenBox, ui.focusSinkButton };
        QList<QWidget*> shown;
        for (QObject* o : window->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && std::find(std::begin(helpers), std::end(helpers), w) == std::end(helpers))
                shown.append(w);
        }
        return shown;
    }
};

QAccessibleInterface* songrackAccessibleFactory(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<MainWindow*>(object))
        return new MainWindowAccessible(window);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget) {
        if (auto* window = qobject_cast<MainWindow*>(widget->parentWidget()))
            if (widget == window->ui().volumeKnob)
                return new VolumeKnobAccessible(widget);
    }
    return nullptr;
}

// A control that shows no text is named by its tool tip.
void nameByToolTip(QWidget* widget)
{
    widget->setAccessibleName(widget->toolTip());
}

// A control that shows text is named by that text, which the toolkit reads
// afresh each time (the position, the count and the panel buttons' arrows
// change); what it is for is its description: its tool tip, else purpose.
void describe(QWidget* widget, const QString& purpose = {})
{
    widget->setAccessibleDescription(purpose.isEmpty() ? widget->toolTip() : purpose);
}

// A text field is named by the caption beside it; its tool tip, where it
// has one, describes it.
void nameByCaption(QLineEdit* field, QLabel* caption)
{
    caption->setBuddy(field);
    field->setAccessibleName(caption->text());
    field->setAccessibleDescription(field->toolTip());
}

} // namespace

void MainWindow::describeForAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(songrackAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);

    setAccessibleName(QStringLiteral("Songrack"));
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.previousButton, ui_.playButton, ui_.nextButton,
                                                        ui_.stopButton, ui_.openListButton, ui_.bmpFlagBox,
                                                        ui_.midiFlagBox, ui_.volumeTrack, ui_.volumeKnob })
        nameByToolTip(w);
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.pictureButton, ui_.scoreButton, ui_.listPanelButton,
                                                        ui_.playerPanelButton, ui_.shuffleButton, ui_.loopButton,
                                                        ui_.positionLabel, ui_.songCountLabel })
        describe(w);
    // These two have no tool tip to describe them.
    describe(ui_.minimiseButton, tr("Minimise"));
    describe(ui_.colourButton, tr("Background colour"));
    ui_.songList->setAccessibleName(tr("List"));
    ui_.volumeKnob->setAccessibleDescription(tr("0 to 65535"));

    nameByCaption(ui_.titleField, ui_.detailCaptions[0]);
    nameByCaption(ui_.genreField, ui_.detailCaptions[1]);
    nameByCaption(ui_.artistField, ui_.detailCaptions[2]);
    nameByCaption(ui_.bpmField, ui_.detailCaptions[3]);
    nameByCaption(ui_.playerField, ui_.detailCaptions[4]);
    nameByCaption(ui_.levelField, ui_.levelCaption);
}

} // namespace songrack
