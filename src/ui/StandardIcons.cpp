/*
 * Builds icons from PNGs read through readPng rather than the toolkit's image plugins.
 * standardIcon answers the five icons in the table from the toolkit's own resource pictures when
 * the theme is hicolor and the layout is left-to-right, and asks the style in every other case.
 * applicationIcon registers the library's resources once, then loads the program's two icon sizes.
 */
#include "ui/StandardIcons.h"

#include "ui/PngImage.h"

#include <QPixmap>
#include <QGuiApplication>

// The icon's pictures are compiled into the core library; a library's
// resources are registered only when asked for by name.
static void registerOwnResources()
{
    // Kept outside namespace songrack because Q_INIT_RESOURCE cannot be used inside a namespace.
    Q_INIT_RESOURCE(songrack);
}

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
    // Right-to-left layouts go to the style, as do any other theme and any icon not in the table.
    if (QIcon::themeName() == QLatin1String("hicolor") && QGuiApplication::layoutDirection() != Qt::RightToLeft) {
        for (const BuiltIn& b : builtIns) {
            if (b.which != which)
                continue;
            QIcon icon;
            for (int size : b.sizes) {
                const QString file =
                    QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(b.name)).arg(size);
                const QImage image = readPng(file);
                // A missing picture reads as a null, 0 by 0 image, so any mismatch drops the
                // partly built icon and asks the style instead.
                if (image.size() != QSize(size, size))
                    return style->standardIcon(which);
                icon.addPixmap(QPixmap::fromImage(image));
            }
            return icon;
        }
    }
    return style->standardIcon(which);
}

QIcon applicationIcon()
{
    // A static local runs the registration only once, on the first call.
    static const bool registered = (registerOwnResources(), true);
    Q_UNUSED(registered);
    QIcon icon;
    for (const QString& file : { QStringLiteral(":/songrack/songrack-32.png"), QStringLiteral(":/songrack/songrack-128.png") }) {
        const QImage image = readPng(file);
        // A picture readPng rejects is still added by path, for the toolkit's own reader to load.
        if (image.isNull())
            icon.addFile(file);
        else
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace songrack
