// The authoring program. Its windows arrive with the work window; until then the
// program starts its application object and ends cleanly.
#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
