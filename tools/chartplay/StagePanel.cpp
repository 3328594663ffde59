#include "StagePanel.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

namespace chartplay {

StagePanel::StagePanel(const QString& title, const QString& picturePath, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , picturePath_(picturePath)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
}

void StagePanel::loadPicture()
{
    if (picturePath_.isEmpty())
        return;
    QImageReader reader(picturePath_);
    reader.setAutoTransform(true);
    // A stage picture is a small thing; a huge file is shown as the panel.
    if (reader.size().isValid() && qint64(reader.size().width()) * reader.size().height() > 16'000'000)
        return;
    picture_ = reader.read();
    update();
}

void StagePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture_);
        return;
    }
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(40, 30, 80));
    g.setColorAt(1, QColor(10, 60, 90));
    p.fillRect(rect().adjusted(6, 6, -6, -6), g);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, title_.trimmed());
    f.setPointSizeF(font().pointSizeF() * 0.8);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignBottom | Qt::AlignRight,
               QCoreApplication::translate("chartplay::StagePanel", "STAGE"));
}

} // namespace chartplay
