#include "ui/ColourDialog.h"

#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace songrack {

ColourDialog::ColourDialog(std::function<void(const QColor&)> applyColour)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , applyColour_(std::move(applyColour))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("色変更"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(3525), twipsToPixels(750));

    for (int i = 0; i < 3; ++i) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QStringLiteral("sc_%1").arg(i));
        bar->setGeometry(twipsRect(0, 240 * i, 2895, 255));
        bar->setRange(0, 255);
        bar->setSingleStep(1);
        bar->setPageStep(16);
        bar->setValue(0);
        // Change comes after an arrow, a trough click, a key and at the end
        // of a thumb drag; the drag itself is not followed.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::StrongFocus);
        connect(bar, &QScrollBar::valueChanged, this, [this, i] { sc_Change(i); });
        sc[static_cast<size_t>(i)] = bar;
    }
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QStringLiteral("t_%1").arg(i));
        box->setGeometry(twipsRect(2880, 240 * i, 375, 270));
        box->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));
        t[static_cast<size_t>(i)] = box;
    }
    const auto label = [this](const char* name, const QString& caption, QRect place) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("R"), twipsRect(3360, 30, 120, 180));
    Label2 = label("Label2", QStringLiteral("G"), twipsRect(3360, 280, 120, 180));
    Label3 = label("Label3", QStringLiteral("B"), twipsRect(3360, 520, 120, 180));

    QWidget* order[] = { sc[0], sc[1], sc[2], t[0], t[1], t[2] };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void ColourDialog::sc_Change(int index)
{
    t[static_cast<size_t>(index)]->setText(QString::number(sc[static_cast<size_t>(index)]->value()));
    applyColour_(QColor(sc[0]->value(), sc[1]->value(), sc[2]->value()));
}

} // namespace songrack
