// The floor for Songrack's start-up figures: the least a window with
// Songrack's content costs. A Qt Widgets window of the compact size that
// shows Japanese text in the IPA gothic face at the program's pixel size,
// and a list of 999 rows as a 999-song list fills it. No sound server, no
// session bus, no X connection of its own, no icons: whatever songrack costs
// beyond this is its own doing.
//
//   content_floor [ROWS]   (999 by default)
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 999;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    QFont font;
    font.setFamilies({ QStringLiteral("IPAPGothic") });
    font.setPixelSize(11);
    window.setFont(font);

    auto* text = new QLabel(QStringLiteral("詳細↓ ランダム"), &window);
    text->setGeometry(3, 3, 225, 14);
    auto* list = new QListWidget(&window);
    list->setGeometry(3, 19, 225, 55);
    for (int i = 1; i <= rows; ++i)
        list->addItem(QStringLiteral("Song %1").arg(i));
    list->setCurrentRow(0);

    window.resize(231, 77);
    window.show();
    return app.exec();
}
