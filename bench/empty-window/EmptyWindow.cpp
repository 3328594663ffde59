// The yardstick for start-up figures: an empty Qt Widgets window of the
// compact window's size, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(229, 56);
    window.show();
    return app.exec();
}
