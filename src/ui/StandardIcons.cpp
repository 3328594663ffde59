#include "ui/StandardIcons.h"

#include <QFile>
#include <QGuiApplication>

namespace songrack {
namespace {

// The toolkit's own pictures of the icons the window uses, by size.
struct BuiltIn {
    QStyle::StandardPixmap which;
    const char* name;
    std::initializer_list<int> sizes;
};

const BuiltIn builtIns[] = {
    { QStyle::SP_MediaSkipBackward, "media-skip-backward", { 16, 32 } },
    { QStyle::SP_MediaPlay, "media-play", { 16, 32 } },
    { QStyle::SP_MediaSkipForward, "media-skip-forward", { 16, 32 } },
    { QStyle::SP_MediaStop, "media-stop", { 16, 32 } },
    { QStyle::SP_DialogOpenButton, "standardbutton-open", { 16, 32, 128 } },
};

} // namespace

QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    if (QIcon::themeName() == QLatin1String("hicolor") && QGuiApplication::layoutDirection() != Qt::RightToLeft) {
        for (const BuiltIn& b : builtIns) {
            if (b.which != which)
                continue;
            QIcon icon;
            for (int size : b.sizes) {
                const QString file =
                    QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(b.name)).arg(size);
                if (!QFile::exists(file))
                    return style->standardIcon(which);
                icon.addFile(file, QSize(size, size));
            }
            return icon;
        }
    }
    return style->standardIcon(which);
}

} // namespace songrack
